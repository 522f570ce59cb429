/*
 * Paints canvas trees into a pixel buffer in software. Letterbox works out the scale and offsets
 * between canvas and pixels, CanvasPainter carries that mapping to the graphics, and DrawTree
 * walks each object tree, handing down a fade and a clip that each level may change. Render and
 * Signature share Draw; the second attaches a recorder to the painter. In a full draw the canvases
 * are updated before their size is read, and the background is filled before the trees are drawn
 * over it.
 */
#include "engine/ui/SoftwareRenderer.h"

#include <algorithm>
#include <cmath>

#include "engine/GameObject.h"
#include "engine/ParticleSystem.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Mask.h"

namespace engine {

// ---------------------------------------------------------------- letterbox

Letterbox Letterbox::Fit(int width, int height) {
    Letterbox b;
    if (width <= 0 || height <= 0) return b;
    const Vector2 canvas = Canvas::Size();
    b.width = canvas.x;
    b.height = canvas.y;
    if (width <= 0 || height <= 0) return b;
    // The smaller ratio makes the whole canvas fit: 1000 x 500 units in 800 x 600 pixels give 0.8
    // and not 1.2, so the canvas is 400 pixels high with 100 above and below.
    b.scale = std::min(width / canvas.x, height / canvas.y);
    // 300 x 200 units in 100 x 67 pixels scale by a third, leaving 0.33 of a pixel in height, so
    // scaleY becomes 67 / 200 and fills it.
    b.scaleX = width - canvas.x * b.scale < 1 ? width / canvas.x : b.scale;
    b.scaleY = height - canvas.y * b.scale < 1 ? height / canvas.y : b.scale;
    b.offsetX = (width - canvas.x * b.scaleX) * 0.5f;
    b.offsetY = (height - canvas.y * b.scaleY) * 0.5f;
    return b;
}

Vector2 Letterbox::ToPixel(Vector2 c) const { return {offsetX + c.x * scaleX, offsetY + (height - c.y) * scaleY}; }

Vector2 Letterbox::ToCanvas(Vector2 p) const {
    if (scaleX <= 0 || scaleY <= 0) return {};
    return {(p.x - offsetX) / scaleX, height - (p.y - offsetY) / scaleY};
}

IntRect Letterbox::CanvasArea() const {
    return {static_cast<int>(std::lround(offsetX)), static_cast<int>(std::lround(offsetY)),
            static_cast<int>(std::lround(offsetX + width * scaleX)), static_cast<int>(std::lround(offsetY + height * scaleY))};
}

// ---------------------------------------------------------------- canvas painter

Shape CanvasPainter::ShapeFor(const RectTransform& rt) const {
    auto c = rt.GetWorldCorners();
    Vector2 p0 = box_.ToPixel({c[0].x, c[0].y});
    Vector2 p1 = box_.ToPixel({c[1].x, c[1].y});
    Vector2 p2 = box_.ToPixel({c[2].x, c[2].y});
    Vector2 p3 = box_.ToPixel({c[3].x, c[3].y});
    Shape s;
    s.center = {(p0.x + p2.x) * 0.5f, (p0.y + p2.y) * 0.5f};
    s.halfSize = {Vector2::Distance(p0, p3) * 0.5f, Vector2::Distance(p0, p1) * 0.5f};
    // Direction of the rectangle's bottom edge in canvas space (y up): its turn on screen.
    float dx = c[3].x - c[0].x, dy = c[3].y - c[0].y;
    s.rotation = (dx == 0 && dy == 0) ? 0.f : std::atan2(dy, dx);
    return s;
}

void CanvasPainter::Dot(Vector2 canvasPoint, float radius, const Color& c) {
    // The floor of 0.75 pixel keeps dots from vanishing in small targets.
    painter_.FillCircle(box_.ToPixel(canvasPoint), std::max(0.75f, radius * box_.scale), c);
}

// ---------------------------------------------------------------- renderer

void SoftwareRenderer::Render(PixelBuffer& target) { Draw(target, nullptr); }

uint64_t SoftwareRenderer::Signature(PixelBuffer& target) {
    // Width and height go into separate halves of the seed, so resizing changes the signature's
    // start; an empty target returns the seed alone.
    uint64_t signature = 0xCBF29CE484222325ull ^ (uint64_t(target.width()) << 32) ^ uint64_t(target.height());
    Draw(target, &signature);
    return signature;
}

void SoftwareRenderer::Draw(PixelBuffer& target, uint64_t* signature) {
    drawCount_ = 0;
    if (target.empty()) return;
    if (updateCanvases_) Canvas::ForceUpdateCanvases();
    Painter painter(target);
    // Attached before Clear, so that the bar colour too is painted through the recording painter.
    painter.SetRecorder(signature);
    painter.Clear(bars_);
    Letterbox box = Letterbox::Fit(target.width(), target.height());
    IntRect area = box.CanvasArea().Intersect(painter.fullRect());
    painter.FillRect(area, background_);
    CanvasPainter cp(painter, box);
    // The fade starts from the parent, as DrawTree multiplies in the groups on the canvas object
    // itself; starting at the object would count them twice.
    for (Canvas* c : Canvas::CanvasesInDrawOrder()) DrawTree(*c->gameObject(), cp, CanvasGroup::GroupAlpha(c->gameObject()->parent()), area, true);
}

// Does not clear the target or reset drawCount_, which goes on adding up.
void SoftwareRenderer::RenderCanvas(const Canvas& canvas, PixelBuffer& target) {
    if (target.empty() || !canvas.gameObject()) return;
    if (updateCanvases_) Canvas::ForceUpdateCanvases();
    Painter painter(target);
    Letterbox box = Letterbox::Fit(target.width(), target.height());
    CanvasPainter cp(painter, box);
    DrawTree(*canvas.gameObject(), cp, CanvasGroup::GroupAlpha(canvas.gameObject()->parent()),
             box.CanvasArea().Intersect(painter.fullRect()), true);
}

void SoftwareRenderer::DrawTree(const GameObject& go, CanvasPainter& cp, float alpha, const IntRect& clip, bool isRootOfPass) {
    if (!go.activeInHierarchy() || go.IsDestroyPending()) return;
    // One look at each component (the casts are what a walk over a still screen costs): the
    // canvas, the groups' alpha, the masks, and what draws, in component order.
    const Canvas* canvas = nullptr;
    bool hideOwn = false;
    bool clips = false;
    struct Drawable {
        const Graphic* graphic;
        const ParticleSystem* particles;
    };
    // The first eight drawables need no heap allocation; later ones go to the vector, which is
    // drawn after the array, so component order holds.
    Drawable own[8];
    std::vector<Drawable> more;
    int owned = 0;
    for (auto& comp : go.components()) {
        Component* c = comp.get();
        const bool pending = c->IsDestroyPending();
        if (auto* g = dynamic_cast<const Graphic*>(c)) {
            if (c->enabled() && !pending) (owned < 8 ? own[owned++] : more.emplace_back()) = Drawable{g, nullptr};
        } else if (auto* cv = dynamic_cast<const Canvas*>(c)) {
            if (!canvas && !pending) canvas = cv;
        } else if (auto* group = dynamic_cast<const CanvasGroup*>(c)) {
            // Gathered before anything draws, so a group listed after a graphic still fades it;
            // 0.5 inside 0.5 gives 0.25.
            if (!pending && group->enabled()) alpha *= group->alpha();
        } else if (auto* m = dynamic_cast<const Mask*>(c)) {
            if (c->enabled()) {
                clips = true;
                if (!m->showMaskGraphic()) hideOwn = true;
            }
        } else if (dynamic_cast<const RectMask2D*>(c)) {
            if (c->enabled()) clips = true;
        } else if (auto* ps = dynamic_cast<const ParticleSystem*>(c)) {
            if (c->enabled() && !pending) (owned < 8 ? own[owned++] : more.emplace_back()) = Drawable{nullptr, ps};
        }
    }
    // A nested canvas that sorts by itself is drawn in its own pass.
    if (canvas && !isRootOfPass && canvas->overrideSorting()) return;
    if (canvas && !canvas->enabled()) return;
    if (alpha <= 0.002f) return;
    // Set anew for each object, because an earlier sibling's subtree may have left a narrower
    // clip.
    cp.painter().SetClip(clip);
    auto draw = [&](const Drawable& d) {
        if (d.graphic) {
            if (hideOwn) return;
            d.graphic->Draw(cp, alpha);
            ++drawCount_;
        } else if (drawParticles_) {
            DrawParticles(*d.particles, cp, alpha);
        }
    };
    for (int i = 0; i < owned; ++i) draw(own[i]);
    for (const Drawable& d : more) draw(d);
    if (go.children().empty()) return;
    // A mask narrows the clip for children, not for the object's own graphics.
    IntRect inner = clip;
    if (clips) {
        if (auto* rt = dynamic_cast<RectTransform*>(go.transform())) {
            Rect r = rt->worldRect();
            // Pixel y runs down, so yMax gives the upper edge. Rounding outwards keeps partly
            // covered pixels: 10.4 to 20.2 becomes 10 to 21.
            Vector2 a = cp.letterbox().ToPixel({r.xMin(), r.yMax()});
            Vector2 b = cp.letterbox().ToPixel({r.xMax(), r.yMin()});
            inner = inner.Intersect({static_cast<int>(std::floor(a.x)), static_cast<int>(std::floor(a.y)),
                                     static_cast<int>(std::ceil(b.x)), static_cast<int>(std::ceil(b.y))});
        }
        if (inner.empty()) return;
    }
    for (auto& ch : go.children()) DrawTree(*ch, cp, alpha, inner, false);
}

void SoftwareRenderer::DrawParticles(const ParticleSystem& ps, CanvasPainter& cp, float alpha) {
    const bool local = ps.main.simulationSpace == ParticleSystemSimulationSpace::Local;
    const Transform* t = ps.transform();
    for (const auto& p : ps.particles()) {
        // Local particles follow the system's transform; the positions of others are used as they
        // stand.
        Vector3 pos = local && t ? t->TransformPoint(p.position) : p.position;
        Color c = ps.GetCurrentColor(p);
        c.a *= alpha;
        float size = ps.GetCurrentSize(p);
        if (local && t) size *= std::fabs(t->lossyScale().x);
        // Half the size is the radius, with a floor of 2 canvas units: size 3 gives 1.5 and is
        // drawn as 2.
        cp.Dot({pos.x, pos.y}, std::max(size * 0.5f, 2.f), c);
        ++drawCount_;
    }
}

}  // namespace engine
