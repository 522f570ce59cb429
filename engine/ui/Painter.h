#pragma once
// Anti-aliased 2D drawing into a PixelBuffer: shapes described by signed distance in their own
// frame (rounded boxes, ellipses, polygons, hearts, strokes, outlines), an optional fill mask of
// the kind images use (horizontal, vertical or radial share of the image), glyphs, and a clip
// rectangle.  Coordinates are pixels with y downwards; a shape's own frame has y upwards.
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/Math.h"
#include "engine/ui/Font.h"
#include "engine/ui/PixelBuffer.h"

namespace engine {

struct IntRect {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // x1, y1 exclusive
    bool empty() const { return x1 <= x0 || y1 <= y0; }
    IntRect Intersect(const IntRect& o) const {
        return {std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
    }
};

// A colour darkened by the factor f, and one moved the share t towards white (alpha kept).
Color Shade(const Color& c, float f);
Color Lighten(const Color& c, float t);

enum class ShapeKind {
    Box,        // rounded box (radius 0: sharp)
    Ellipse,
    Polygon,    // closed polygon, any shape (points in the frame, units of pixels)
    Heart,
    Strokes,    // round-capped line segments (points taken in pairs), width = stroke
    Gear,
};

enum class MaskKind { None, Horizontal, Vertical, Radial360 };

struct FillMask {
    MaskKind kind = MaskKind::None;
    float amount = 1;
    int origin = 0;        // Horizontal: 0 left, 1 right; Vertical: 0 bottom, 1 top; Radial: 0 bottom, 1 right, 2 top, 3 left
    bool clockwise = true;
    Vector2 halfSize{};    // the image's half size (pixels); the mask is laid over the whole image
};

struct Shape {
    ShapeKind kind = ShapeKind::Box;
    Vector2 center{};       // pixels of the target, y down: the image's centre
    float rotation = 0;     // radians, anticlockwise on screen
    Vector2 offset{};       // of this part from the image centre, in the frame (y up), pixels
    Vector2 halfSize{};     // of this part, pixels
    float radius = 0;       // Box: corner radius; Gear: tooth depth
    float corners[4] = {-1, -1, -1, -1};  // Box: top-left, top-right, bottom-right, bottom-left radii (< 0: radius)
    float cutAbove = 1e9f;  // parts of the shape above this height of the frame are cut away
    float stroke = 0;       // > 0: only an outline of this width (Strokes: the line width)
    int teeth = 8;          // Gear
    std::vector<Vector2> points;  // Polygon / Strokes, in the part's frame
    Color color = Color::white();
    FillMask mask;
};

class Painter {
public:
    explicit Painter(PixelBuffer& target);
    PixelBuffer& target() { return *target_; }

    // Recording: from now on every call below folds what it would draw into `*signature` and
    // leaves the pixels alone (null: draw again).  Two passes over the same picture give the same
    // signature; a change of shape, colour, glyph, clip or shading gives another one.
    void SetRecorder(uint64_t* signature) { recorder_ = signature; }

    void SetClip(const IntRect& clip);
    const IntRect& clip() const { return clip_; }
    IntRect fullRect() const { return {0, 0, target_->width(), target_->height()}; }

    void Clear(const Color& c);
    void FillRect(const IntRect& r, const Color& c);
    void Draw(const Shape& shape);
    void FillCircle(Vector2 center, float radius, const Color& c);
    // The shape's coverage coloured per pixel by `shade`, given the pixel's place in the shape's
    // rectangle (u, v in 0..1, v upwards, before rotation); the shape's own colour is not used.
    // What materials draw with (the fill mask is ignored).
    void DrawShaded(const Shape& shape, const std::function<Color(float u, float v)>& shade);
    // Glyph at a pen position on the baseline (pixels).
    void DrawGlyph(const GlyphBitmap& glyph, int penX, int baselineY, const Color& c);

private:
    void Record(const void* data, size_t size);
    void Record(const Shape& s);
    PixelBuffer* target_;
    IntRect clip_;
    uint64_t* recorder_ = nullptr;
};

}  // namespace engine
