#pragma once
// Draws the interface trees into an RGBA buffer of any size: the canvas (of Canvas::Size()) is
// scaled to fit and centred (letterboxed), the bars outside it keep the bar colour.  Graphics draw in tree
// order (see Canvas.h); masks clip their subtrees; canvas groups fade them; particle systems in a
// tree draw as dots.  Texts draw with the text faces (Font.h), whatever the target's size: a
// headless frame and the window's frame come from this same code.
#include <functional>

#include "engine/Math.h"
#include "engine/ui/Painter.h"
#include "engine/ui/PixelBuffer.h"

namespace engine {

class Canvas;
class GameObject;
class RectTransform;
class ParticleSystem;

// Where the canvas (of the size it has when Fit runs) lies in a target of a given size.
struct Letterbox {
    float width = 0, height = 0;  // the canvas, in canvas units
    float scale = 1;    // pixels per canvas unit
    // Per axis: the same as `scale`, except that an axis the canvas misses filling by less than
    // a pixel is stretched to fill it (no hairline bar from rounding).
    float scaleX = 1, scaleY = 1;
    float offsetX = 0;  // pixel position of the canvas' left edge
    float offsetY = 0;  // pixel position of the canvas' top edge
    static Letterbox Fit(int width, int height);
    // Canvas point (y up, origin bottom-left) to target pixel (y down), and back.
    Vector2 ToPixel(Vector2 canvas) const;
    Vector2 ToCanvas(Vector2 pixel) const;
    IntRect CanvasArea() const;
};

// What graphics draw with: the painter and the canvas-to-pixel mapping.
class CanvasPainter {
public:
    CanvasPainter(Painter& painter, const Letterbox& box) : painter_(painter), box_(box) {}
    Painter& painter() { return painter_; }
    const Letterbox& letterbox() const { return box_; }

    // A base shape covering the rectangle of `rt` (centre, half size, rotation in pixels).
    Shape ShapeFor(const RectTransform& rt) const;
    // A dot at a canvas point with a radius in canvas units.
    void Dot(Vector2 canvasPoint, float radius, const Color& c);

private:
    Painter& painter_;
    Letterbox box_;
};

class SoftwareRenderer {
public:
    SoftwareRenderer() = default;
    // Colour of the canvas area where nothing is drawn, and of the bars beside it.
    void SetBackground(const Color& c) { background_ = c; }
    void SetBarColor(const Color& c) { bars_ = c; }
    // Bring the trees up to date (Canvas::ForceUpdateCanvases) before drawing; on by default.
    void SetUpdateCanvases(bool on) { updateCanvases_ = on; }
    // Draw the particle systems (confetti, sparkles); on by default.  Off, the picture holds the
    // screens' own graphics only, as they stand beneath the passing effects.
    void SetDrawParticles(bool on) { drawParticles_ = on; }

    // Draws every canvas in order into the target (its size decides the letterbox).
    void Render(PixelBuffer& target);
    // What Render would draw into a target of this size, as a signature, without drawing: the
    // same walk over the trees with the painter recording.  A window redraws only when it changes.
    uint64_t Signature(PixelBuffer& target);
    // Draws one canvas' tree only, over what the target holds.
    void RenderCanvas(const Canvas& canvas, PixelBuffer& target);

    // Count of graphics drawn by the last Render (for tests and the benchmark).
    int lastDrawCount() const { return drawCount_; }

private:
    void Draw(PixelBuffer& target, uint64_t* signature);
    void DrawTree(const GameObject& go, CanvasPainter& cp, float alpha, const IntRect& clip, bool isRootOfPass);
    void DrawParticles(const ParticleSystem& ps, CanvasPainter& cp, float alpha);
    Color background_{0.93f, 0.94f, 0.96f, 1};
    Color bars_{0.08f, 0.08f, 0.1f, 1};
    bool updateCanvases_ = true;
    bool drawParticles_ = true;
    int drawCount_ = 0;
};

}  // namespace engine
