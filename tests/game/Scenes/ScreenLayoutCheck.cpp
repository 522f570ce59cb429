/*
 * Inspects the screen as it stands and returns sentences on what a player would stumble over, such
 * as controls that cannot be tapped, covered texts and poor contrast. A Checker lists the drawn
 * graphics once, when it is built, finds the open modal in that list, and its rules then work from
 * both, casting live rays where taps matter. The screen must therefore hold still while a Checker
 * exists. CheckTexts has to run before CheckCanvas and CheckContrast, which read the ink
 * rectangles it leaves behind. For several window sizes, the canvas rules run once for each canvas
 * shape and the tap rules for each window.
 */
#include "support/ScreenLayoutCheck.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <sstream>

#include "Scenes/SpriteLooks.h"
#include "Scripts/ContainerCtrl.h"
#include "Scripts/ContentCtrl.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/Utf8.h"
#include "engine/ui/SoftwareRenderer.h"
#include "engine/ui/UI.h"
#include "support/ObjectPath.h"

namespace LayoutCheck {

using namespace engine;

namespace {

// The canvas as the screen under check lays it out (Canvas::SetScreenSize).
float CanvasW() { return Canvas::Size().x; }
// Asked anew at each call, because ScreenShape changes the canvas size between one check and the
// next.
float CanvasH() { return Canvas::Size().y; }

// One drawn graphic, in drawing order.
struct Drawn {
    // Plain pointers into the scene: an entry is good only as long as its object and graphic
    // exist.
    GameObject* go = nullptr;
    Graphic* graphic = nullptr;
    Rect rect;          // world rectangle, clipped by masks
    Rect clip;          // what the masks above it let through
    int order = 0;      // place in drawing order
    float alpha = 0;    // canvas groups x colour alpha
};

using ObjectPath::IsInside;
using ObjectPath::PathOf;

// Rectangles that only touch do not intersect: 0..10 and 10..20 give the empty rectangle. That one
// lies at the origin, so test the result's area before using its position.
Rect Intersect(const Rect& a, const Rect& b) {
    float x0 = std::max(a.xMin(), b.xMin()), y0 = std::max(a.yMin(), b.yMin());
    float x1 = std::min(a.xMax(), b.xMax()), y1 = std::min(a.yMax(), b.yMax());
    if (x1 <= x0 || y1 <= y0) return {};
    return {x0, y0, x1 - x0, y1 - y0};
}
float Area(const Rect& r) { return r.width * r.height; }
// The tolerance absorbs rounding in the layout: with the default, an inner edge at -0.4 still
// counts as inside an outer edge at 0.
bool Contains(const Rect& outer, const Rect& inner, float tol = 0.5f) {
    return inner.xMin() >= outer.xMin() - tol && inner.yMin() >= outer.yMin() - tol && inner.xMax() <= outer.xMax() + tol &&
           inner.yMax() <= outer.yMax() + tol;
}
// A negative amount shrinks the rectangle: 0..100 grown by -8 becomes 8..92. CheckTexts uses this
// to get the inside of a frame.
Rect Grow(const Rect& r, float by) { return {r.x - by, r.y - by, r.width + 2 * by, r.height + 2 * by}; }
bool CoversCanvas(const Rect& r) { return r.xMin() <= 1 && r.yMin() <= 1 && r.xMax() >= CanvasW() - 1 && r.yMax() >= CanvasH() - 1; }

std::string Describe(const Rect& r) {
    std::ostringstream s;
    s.setf(std::ios::fixed);
    s.precision(0);
    s << "(" << r.xMin() << ".." << r.xMax() << " x " << r.yMin() << ".." << r.yMax() << ")";
    return s.str();
}

// A frame (an outline) paints only a band along its edge: what lies well inside it stays seen.
constexpr float kFrameBand = 8;
bool IsFrame(const Image& img) { return IsFrameSprite(img.sprite()); }

// Arrows point at things (the guide's hand, the hint): they overlap their target on purpose.
bool IsPointer(const Image& img) { return IsPointerSprite(img.sprite()); }

// A scene's own canvas (a popup's canvas of its own, which only sorts it, is part of the popup).
bool IsRootCanvas(const GameObject* go) {
    auto* c = go->GetComponent<Canvas>();
    return c && c->isRootCanvas();
}

// A mask that is switched off does not clip, so it is not counted. Walk then clips to the object's
// rectangle, whatever shape the mask's picture has.
bool HasMask(const GameObject* go) {
    for (auto& c : go->components())
        if (c->enabled() && (dynamic_cast<const Mask*>(c.get()) || dynamic_cast<const RectMask2D*>(c.get()))) return true;
    return false;
}

// The graphics in the order the renderer draws them (see SoftwareRenderer::DrawTree).
void Walk(GameObject* go, float alpha, const Rect& clip, bool root, std::vector<Drawn>& out) {
    // Returning here drops the whole subtree, since children are reached only through their
    // parent.
    if (!go->activeInHierarchy() || go->IsDestroyPending()) return;
    if (auto* c = go->GetComponent<Canvas>()) {
        // A nested canvas with its own sorting is not drawn at this place in the tree. DrawList
        // starts a separate walk at such a canvas with root set, and following it here as well
        // would list its graphics twice.
        if (!root && c->overrideSorting()) return;
        if (!c->enabled()) return;
    }
    // Groups multiply down the tree: a group at 0.5 inside another at 0.5 leaves its children at
    // 0.25.
    for (auto* g : go->GetComponents<CanvasGroup>())
        if (g->enabled()) alpha *= g->alpha();
    // A subtree faded out this far is left out altogether, so a popup hidden only by its group's
    // alpha counts neither as a modal nor as a set of controls.
    if (alpha <= 0.002f) return;
    auto* rt = dynamic_cast<RectTransform*>(go->transform());
    for (auto& comp : go->components()) {
        if (!comp->enabled() || comp->IsDestroyPending()) continue;
        auto* g = dynamic_cast<Graphic*>(comp.get());
        if (!g || !rt) continue;
        Drawn d;
        d.go = go;
        d.graphic = g;
        d.rect = Intersect(rt->worldRect(), clip);
        d.clip = clip;
        // The list is shared by the walks of all canvases, so the order keeps rising from one
        // canvas to the next and equals the entry's index in the list.
        d.order = static_cast<int>(out.size());
        d.alpha = alpha * g->color().a * g->tint().a;
        // A text with nothing to show keeps its entry, since it may still take taps, but with
        // alpha 0 the rules about visible things pass it by.
        if (auto* t = dynamic_cast<Text*>(g); t && t->VisibleText().empty()) d.alpha = 0;
        // Graphics of no size, or wholly cut away by a mask, never enter the list, so no rule sees
        // them.
        if (Area(d.rect) > 0) out.push_back(d);
    }
    // The mask narrows the clip for the children only; the object's own graphics were listed above
    // with the clip that came from its parents.
    Rect inner = clip;
    if (rt && HasMask(go)) inner = Intersect(clip, rt->worldRect());
    for (auto& ch : go->children()) Walk(ch.get(), alpha, inner, false, out);
}

std::vector<Drawn> DrawList() {
    // Positions and sizes are read right after this, so pending layout work has to be finished
    // first.
    Canvas::ForceUpdateCanvases();
    std::vector<Drawn> out;
    const Rect everything{-1e6f, -1e6f, 2e6f, 2e6f};
    // A canvas may start partway down a tree, so the alpha begins with that of the groups above
    // it. The clip begins wide open, from -1e6 to 1e6 both ways, so that nothing is cut until a
    // mask is met.
    for (Canvas* c : Canvas::CanvasesInDrawOrder()) Walk(c->gameObject(), CanvasGroup::GroupAlpha(c->gameObject()->parent()), everything, true, out);
    return out;
}

// An object the player taps: a button, toggle, slider, input field, or an event trigger with a
// press or click entry.
bool IsControl(const GameObject* go) {
    for (auto& c : go->components()) {
        if (!c->isActiveAndEnabled()) continue;
        // A greyed-out Selectable is still a control here, because only its being active and
        // enabled is asked for, not whether it can be used.
        if (dynamic_cast<const Selectable*>(c.get())) return true;
        if (auto* t = dynamic_cast<const EventTrigger*>(c.get()))
            for (auto& e : t->triggers)
                if (e.eventID == EventTriggerType::PointerClick || e.eventID == EventTriggerType::PointerDown) return true;
    }
    return false;
}

// Where a tap at a canvas point lands: the object that takes the click (or the press), else the
// object hit; null when nothing is hit.
GameObject* TapTarget(Vector2 p, GameObject** hitOut = nullptr) {
    // Casts a ray into the live scene and does not consult the drawing list, so the answer holds
    // for the layout at the time of the call.
    RaycastResult hit = EventSystem::current().Raycast(p);
    GameObject* go = hit.gameObject.Get();
    if (hitOut) *hitOut = go;
    if (!go) return nullptr;
    // The nearest control on the way up wins: a hit on a button's label gives the button. Objects
    // that handle clicks by a script of their own are asked for only when no control is found.
    for (GameObject* g = go; g; g = g->parent())
        if (IsControl(g)) return g;
    if (GameObject* h = ExecuteEvents::GetEventHandler<IPointerClickHandler>(go)) return h;
    return go;
}

// The ink of a text: the block of its lines as laid out in its box.
struct Ink {
    Rect rect;
    // In the text's own units, while rect above is in world units and already scaled.
    TextLayoutResult layout;
    int size = 0;
};
// Lays the text out afresh with the settings of its component, scales the block to world units and
// places it in the box by the alignment. The result is not yet clipped by masks; CheckTexts does
// that.
Ink InkOf(const Text& t) {
    Ink ink;
    auto* rt = t.rectTransform();
    Rect local = rt->rect();
    Text::Run run = t.Parse();
    ink.size = t.EffectiveFontSize();
    TextLayoutOptions o;
    o.fontSize = static_cast<float>(ink.size);
    o.lineSpacing = t.lineSpacing();
    // Without wrapping the width stays unset and lines run as long as they like. The lower bound
    // keeps the width above zero for a box that has none.
    if (t.horizontalOverflow() == HorizontalWrapMode::Wrap) o.wrapWidth = std::max(0.001f, local.width);
    ink.layout = LayoutText(run.chars, o, &run.bold);
    Rect world = rt->worldRect();
    // World size over local size, so a text under a scaled parent is measured as it appears. A box
    // of no width or height takes scale 1, which avoids a division by zero.
    const float sx = local.width > 0 ? world.width / local.width : 1, sy = local.height > 0 ? world.height / local.height : 1;
    const float w = ink.layout.width * sx;
    float h = ink.layout.height * sy;
    // Lines that are cut off do not show below the box, so they must not count as overlapping
    // anything there.
    if (t.verticalOverflow() == VerticalWrapMode::Truncate) h = std::min(h, world.height);
    const int a = static_cast<int>(t.alignment());
    // The alignments are numbered row by row from the upper left. Value 5 gives column 2 and row
    // 1, the middle right. World y grows upwards, so row 0 hangs from yMax.
    const int col = a % 3, row = a / 3;
    float x = col == 0 ? world.xMin() : col == 1 ? world.center().x - w / 2 : world.xMax() - w;
    float y = row == 0 ? world.yMax() - h : row == 1 ? world.center().y - h / 2 : world.yMin();
    // The line box holds room above the capitals and below the descenders: the letters lie inside.
    const float trim = 0.12f * ink.size * sy;
    // At size 50 and scale 1 the trim is 6, so a block 60 high keeps 48 in its middle. The lower
    // bound keeps a very flat block from getting a negative height.
    ink.rect = {x, y + trim, w, std::max(0.f, h - 2 * trim)};
    return ink;
}

class Checker {
public:
    // The initialisers run in the order the members are declared. FindModal comes last because it
    // searches the finished drawing list.
    Checker(const std::string& screen, const Options& opt) : screen_(screen), opt_(opt), drawn_(DrawList()) {
        FindModal();
    }

    std::vector<std::string> Faults() {
        // The rules run on the first call only, and later calls return the same set. Faults that
        // CheckWindow has added are part of the result as well.
        if (!checked_) {
            checked_ = true;
            CheckModal();
            CheckControls();
            CheckTexts();
            CheckCanvas();
            CheckBoard();
            CheckHandlers();
            CheckContrast();
        }
        return {faults_.begin(), faults_.end()};
    }

    // Checks one window size against the current canvas. The canvas must already have the shape
    // that belongs to this window, which the callers see to with a ScreenShape.
    void CheckWindow(int width, int height) {
        std::ostringstream size;
        size << width << "x" << height;
        Letterbox box = Letterbox::Fit(width, height);
        IntRect area = box.CanvasArea();
        if (area.x0 < 0 || area.y0 < 0 || area.x1 > width || area.y1 > height || box.scale <= 0)
            Fault("window " + size.str() + ": the canvas does not fit the window");
        for (GameObject* c : TopControls()) {
            if (c == modal_) continue;
            Rect r = RectOf(c);
            // A pointer reports whole pixels, so the centre is moved to the middle of its pixel
            // and mapped back: 100.7 becomes 100.5. In a small window one pixel spans several
            // canvas units, and that shift can push the tap off a small control.
            Vector2 px = box.ToPixel(r.center());
            Vector2 back = box.ToCanvas({std::floor(px.x) + 0.5f, std::floor(px.y) + 0.5f});
            GameObject* target = TapTarget(back);
            // Stricter than CheckControls, which accepts any of nine points: here the centre
            // itself must reach the control, and a second control lying on the centre is a fault.
            if (target != c)
                Fault("window " + size.str() + ": a tap on the centre of " + PathOf(c) + " reaches " +
                      (target ? PathOf(target) : std::string("nothing")));
        }
    }

private:
    // Kept in a set, so the same sentence is reported once and the result comes out sorted by
    // text, not in the order of the checks.
    void Fault(const std::string& what) { faults_.insert("[" + screen_ + "] " + what); }

    // True when the object or any of its ancestors bears one of the names. Names are compared
    // whole, so a part of a name does not match.
    static bool Under(const GameObject* go, const std::vector<std::string>& names) {
        for (const GameObject* g = go; g; g = g->parent())
            if (std::find(names.begin(), names.end(), g->name()) != names.end()) return true;
        return false;
    }
    bool Overlay(const GameObject* go) const { return Under(go, opt_.overlayNames); }
    bool Floating(const GameObject* go) const { return Under(go, opt_.floatingNames); }

    // The open modal: the last-drawn graphic over the whole canvas that takes taps or dims what
    // lies beneath.
    void FindModal() {
        // No break, so the last match wins and the topmost of several layers is the modal. A black
        // layer at alpha 0.6 counts even if it lets taps through; an opaque picture counts only if
        // it takes them.
        for (const Drawn& d : drawn_)
            if (CoversCanvas(d.rect) && ((d.graphic->raycastTarget() && CanvasGroup::GroupsAllowRaycast(d.go)) || (d.alpha > 0.15f && d.alpha < 0.95f))) {
                modal_ = d.go;
                modalOrder_ = d.order;
            }
        modalRoot_ = modal_;
        // A popup whose dim is the first child of a full-screen holder, its panel a sibling drawn
        // after it: the popup is the holder.
        if (GameObject* holder = modal_ ? modal_->parent() : nullptr;
            holder && !IsRootCanvas(holder) && !holder->children().empty() && holder->children().front().get() == modal_)
            if (auto* rt = dynamic_cast<RectTransform*>(holder->transform()); rt && CoversCanvas(rt->worldRect())) modalRoot_ = holder;
    }
    // Whether the object belongs to the layer the player deals with now (the modal, or all).
    // A floating view is on top unless the modal is one of the overlays drawn above it.
    bool OnTop(const GameObject* go) const {
        // Without a modal everything is on top. With one, a floating view has to start later in
        // drawing order than the modal's layer; overlays count either way.
        return !modal_ || IsInside(go, modalRoot_) || Overlay(go) || (Floating(go) && FirstOrderOf(go) > modalOrder_);
    }
    // Where the floating view that holds the object starts in drawing order.
    int FirstOrderOf(const GameObject* go) const {
        const GameObject* root = go;
        while (root && std::find(opt_.floatingNames.begin(), opt_.floatingNames.end(), root->name()) == opt_.floatingNames.end())
            root = root->parent();
        // The drawing list is in order, so the first entry inside the view is where it starts. A
        // view with nothing drawn gives -1, which is never above a modal.
        for (const Drawn& d : drawn_)
            if (root && IsInside(d.go, root)) return d.order;
        return -1;
    }

    Rect RectOf(GameObject* go) const {
        // The listed rectangle is already cut by masks, so a half-scrolled button is judged by its
        // visible part. The fallback for an object without a drawn graphic is its whole rectangle.
        for (const Drawn& d : drawn_)
            if (d.go == go) return d.rect;
        auto* rt = dynamic_cast<RectTransform*>(go->transform());
        return rt ? rt->worldRect() : Rect{};
    }

    int OrderOf(GameObject* go) const {
        for (const Drawn& d : drawn_)
            if (d.go == go) return d.order;
        return -1;
    }

    std::vector<GameObject*> TopControls() const {
        std::vector<GameObject*> out;
        // Walk lists the graphics of one object directly after each other, so comparing with the
        // last entry is enough to keep an object with two graphics from appearing twice. A control
        // is found only through a graphic of its own that takes taps.
        for (const Drawn& d : drawn_)
            if (d.graphic->raycastTarget() && OnTop(d.go) && IsControl(d.go) && (out.empty() || out.back() != d.go)) out.push_back(d.go);
        return out;
    }

    void CheckModal() {
        if (!modal_) return;
        const std::string name = PathOf(modal_);
        std::set<GameObject*> reported;
        for (const Drawn& d : drawn_)
            if (d.order > modalOrder_ && d.alpha > 0.02f && !IsInside(d.go, modalRoot_) && !Overlay(d.go) && !Floating(d.go) &&
                reported.insert(d.go).second)
                Fault(PathOf(d.go) + " is drawn above the dim layer of the modal " + name);
        // A dim that takes taps catches every tap but those that something drawn above it takes:
        // only the points under such graphics can reach outside the modal.
        std::vector<Rect> above;
        // A layer chosen only because it dims the screen need not take taps. Then nothing is sure
        // to be caught, and every point of the grid below has to be tried.
        const bool catches = modal_->GetComponent<Graphic>() && modal_->GetComponent<Graphic>()->raycastTarget() &&
                             CanvasGroup::GroupsAllowRaycast(modal_);
        for (const Drawn& d : drawn_)
            if (d.order > modalOrder_ && d.graphic->raycastTarget() && !IsInside(d.go, modalRoot_) && !Floating(d.go)) above.push_back(d.rect);
        auto mayReachOut = [&](Vector2 p) {
            if (!catches) return true;
            for (const Rect& r : above)
                if (p.x >= r.xMin() && p.x <= r.xMax() && p.y >= r.yMin() && p.y <= r.yMax()) return true;
            return false;
        };
        std::set<GameObject*> reached;
        // Probes a grid at 12, 35, 58 and so on both ways. Something narrower than the step of 23
        // can lie between the points.
        for (float y = 12; y < CanvasH(); y += 23)
            for (float x = 12; x < CanvasW(); x += 23) {
                if (!mayReachOut({x, y})) continue;
                GameObject* hit = nullptr;
                // The object that was hit is used, not the control that would answer: anything
                // outside the modal that receives the ray is a fault, even a plain picture.
                TapTarget({x, y}, &hit);
                if (hit && !IsInside(hit, modalRoot_) && !Floating(hit) && reached.insert(hit).second) {
                    std::ostringstream at;
                    at << "a tap at (" << x << ", " << y << ") beneath the modal " << name << " reaches " << PathOf(hit);
                    Fault(at.str());
                }
            }
    }

    void CheckControls() {
        std::vector<GameObject*> controls = TopControls();
        for (GameObject* c : controls) {
            if (c == modal_) continue;  // a backdrop that closes its popup is reached around the panel
            Rect r = RectOf(c);
            // Reachable when some tap inside it lands on it.
            GameObject* other = nullptr;
            bool reached = false;
            // Tries nine points at 20, 50 and 80 percent of each side, the centre first. One
            // success is enough, so a control may be partly covered. If all fail, the fault names
            // the first object that took a tap instead.
            for (float fy : {0.5f, 0.2f, 0.8f})
                for (float fx : {0.5f, 0.2f, 0.8f}) {
                    GameObject* t = TapTarget({r.x + r.width * fx, r.y + r.height * fy});
                    if (t == c) reached = true;
                    else if (!other && t) other = t;
                }
            if (!reached) Fault(PathOf(c) + " cannot be tapped: " + (other ? PathOf(other) : std::string("nothing")) + " takes every tap on it");
        }
        // A picture that lies partly over a control (neither holding the other) hides part of it
        // or seems to belong to it.
        for (GameObject* c : controls) {
            const Rect r = RectOf(c);
            std::set<GameObject*> reported;
            for (const Drawn& d : drawn_) {
                // Faint graphics, texts, overlays and anything above or below the control in the
                // tree are left out; texts have rules of their own in CheckTexts.
                if (d.alpha <= 0.25f || dynamic_cast<Text*>(d.graphic) || IsInside(d.go, c) || IsInside(c, d.go) || Overlay(d.go)) continue;
                if (!OnTop(d.go) || IsControl(d.go)) continue;
                if (auto* img = dynamic_cast<Image*>(d.graphic); img && (IsFrame(*img) || IsPointer(*img))) continue;
                // Only a partial overlap is meant: a panel that holds the control and a badge
                // wholly inside it both pass. Up to 4 square units of contact is put down to
                // rounding.
                if (Area(Intersect(r, d.rect)) <= 4 || Contains(d.rect, r) || Contains(r, d.rect)) continue;
                // For a control of 100 by 100, a picture drawn earlier counts as backdrop from
                // just over 30000 square units: one of 200 by 200 passes, one of 150 by 150 does
                // not.
                if (d.order < OrderOf(c) && Area(d.rect) > 3 * Area(r)) continue;  // a backdrop beneath it
                if (reported.insert(d.go).second) Fault(PathOf(d.go) + " " + Describe(d.rect) + " lies partly over " + PathOf(c) + " " + Describe(r));
            }
        }
        for (size_t i = 0; i < controls.size(); ++i)
            for (size_t j = i + 1; j < controls.size(); ++j) {
                Rect a = RectOf(controls[i]), b = RectOf(controls[j]);
                // Each rectangle grows by half the gap, so controls that are merely too close are
                // reported as overlapping too. With a gap of 10, 0..50 and 56..100 become -5..55
                // and 51..105, which meet.
                if (Area(Intersect(Grow(a, opt_.minGap / 2), Grow(b, opt_.minGap / 2))) <= 0) continue;
                if (Contains(a, b) || Contains(b, a)) continue;
                Fault(PathOf(controls[i]) + " " + Describe(a) + " overlaps " + PathOf(controls[j]) + " " + Describe(b));
            }
    }

    // Works in three passes: each text against its own box, then against graphics drawn over it,
    // then against the other texts. The ink rectangles are kept at the end for the later rules.
    void CheckTexts() {
        struct Shown {
            // Points into drawn_, which is not changed after construction.
            const Drawn* d;
            Ink ink;
        };
        std::vector<Shown> texts;
        for (const Drawn& d : drawn_) {
            auto* t = dynamic_cast<Text*>(d.graphic);
            if (!t || d.alpha <= 0.05f || !OnTop(d.go)) continue;
            Shown s{&d, InkOf(*t)};
            s.ink.rect = Intersect(s.ink.rect, d.clip);  // letters a mask cuts away are not seen
            texts.push_back(s);
            const Rect box = t->rectTransform()->rect();
            const std::string quoted = " (\"" + t->text() + "\")";
            // The line box holds some empty room, so a slight excess cuts no letters. At size 40
            // the slack is 7: in a box 50 high, lines needing 57 pass and 58 is a fault.
            const float slack = 0.15f * static_cast<float>(s.ink.size) + 1;
            if (t->horizontalOverflow() == HorizontalWrapMode::Overflow && s.ink.layout.width > box.width + 1)
                Fault("text " + PathOf(d.go) + quoted + " is wider than its box");
            if (t->horizontalOverflow() == HorizontalWrapMode::Wrap) {
                std::u32string chars = t->VisibleText();
                std::u32string word;
                // Each word is measured alone in the text's size and weight. Wrapping can move a
                // word to the next line, but one wider than the box has to be split somewhere.
                auto wordTooWide = [&] {
                    return !word.empty() && MeasureTextWidth(EncodeUtf8(word), static_cast<float>(s.ink.size), t->isBold()) > box.width + 1;
                };
                bool broken = false;
                for (char32_t ch : chars) {
                    if (ch == ' ' || ch == '\n' || ch == '\r' || ch == '\t') {
                        broken = broken || wordTooWide();
                        word.clear();
                    } else {
                        word.push_back(ch);
                    }
                }
                // The last word usually has no space after it, so the loop ends without having
                // measured it.
                broken = broken || wordTooWide();
                if (broken) Fault("text " + PathOf(d.go) + quoted + " breaks a word: a word is wider than its box");
            }
            if (s.ink.layout.height > box.height + slack)
                Fault("text " + PathOf(d.go) + quoted + (t->verticalOverflow() == VerticalWrapMode::Truncate ? " is cut" : " is taller than its box") +
                      ": its lines need " + std::to_string(static_cast<int>(s.ink.layout.height)) + " of " +
                      std::to_string(static_cast<int>(box.height)));
        }
        for (const Shown& s : texts) {
            if (Area(s.ink.rect) <= 0) continue;
            std::set<GameObject*> reported;
            for (const Drawn& d : drawn_) {
                // Only graphics drawn after the text can cover it. Its own children are exempt,
                // and texts on texts are left to the next pass.
                if (d.order <= s.d->order || d.alpha <= 0.25f || IsInside(d.go, s.d->go) || dynamic_cast<Text*>(d.graphic)) continue;
                if (Overlay(d.go)) continue;  // a toast passes over whatever lies beneath
                if (auto* img = dynamic_cast<Image*>(d.graphic); img && IsFrame(*img) && Contains(Grow(d.rect, -kFrameBand), s.ink.rect)) continue;
                if (Area(Intersect(s.ink.rect, d.rect)) <= 2 || !reported.insert(d.go).second) continue;
                Fault(PathOf(d.go) + " " + Describe(d.rect) + " covers the text " + PathOf(s.d->go) + " (\"" +
                      static_cast<Text*>(s.d->graphic)->text() + "\")");
            }
        }
        for (size_t i = 0; i < texts.size(); ++i)
            for (size_t j = i + 1; j < texts.size(); ++j)
                if (Area(Intersect(texts[i].ink.rect, texts[j].ink.rect)) > 2)
                    Fault("text " + PathOf(texts[i].d->go) + " (\"" + static_cast<Text*>(texts[i].d->graphic)->text() + "\") runs into text " +
                          PathOf(texts[j].d->go) + " (\"" + static_cast<Text*>(texts[j].d->graphic)->text() + "\")");
        // Holds only the texts that are shown on the top layer, with their ink clipped by masks.
        texts_.clear();
        for (const Shown& s : texts) texts_.push_back({s.d->go, s.ink.rect});
    }

    void CheckCanvas() {
        const Rect canvas{0, 0, CanvasW(), CanvasH()};
        const Rect inner{opt_.edgeMargin, opt_.edgeMargin, CanvasW() - 2 * opt_.edgeMargin, CanvasH() - 2 * opt_.edgeMargin};
        std::set<GameObject*> reported;
        for (const Drawn& d : drawn_) {
            if (d.alpha <= 0.02f || !OnTop(d.go)) continue;
            // Reaching the full width or the full height is enough to be exempt, so a strip across
            // the screen may stick out at its ends.
            if (d.rect.width >= CanvasW() - 2 || d.rect.height >= CanvasH() - 2) continue;  // a backdrop may bleed
            // The rectangle is the part that masks let through, so rows scrolled out of a masked
            // list do not count as leaving the canvas.
            if (!Contains(canvas, d.rect, 1) && reported.insert(d.go).second)
                Fault(PathOf(d.go) + " " + Describe(d.rect) + " leaves the canvas");
        }
        for (GameObject* c : TopControls()) {
            Rect r = RectOf(c);
            if (r.width >= CanvasW() - 2 * opt_.edgeMargin) continue;
            // Asking first that the control lies on the canvas keeps one that sticks out from
            // being reported here as well. With a margin of 10, a button starting at 4 is a fault,
            // while one at 9.6 passes by the tolerance.
            if (Contains(canvas, r, 1) && !Contains(inner, r, 0.5f)) Fault(PathOf(c) + " " + Describe(r) + " touches the edge of the canvas");
        }
        for (auto& [go, ink] : texts_)
            if (Area(ink) > 0 && Contains(canvas, ink, 1) && !Contains(inner, ink, 0.5f))
                Fault("text " + PathOf(go) + " " + Describe(ink) + " touches the edge of the canvas");
    }

    void CheckBoard() {
        std::vector<std::pair<std::string, Rect>> bars;
        // A path that leads to nothing or to an inactive object is skipped without a word, since a
        // screen may do without some bars. A renamed bar thus drops out of the check until its
        // path is updated.
        for (const std::string& path : opt_.barPaths)
            if (GameObject* bar = FindPath(path); bar && bar->activeInHierarchy())
                if (auto* rt = dynamic_cast<RectTransform*>(bar->transform())) bars.emplace_back(path, rt->worldRect());
        for (ContainerCtrl* tube : FindObjectsByType<ContainerCtrl>()) {
            GameObject* go = tube->gameObject();
            if (!go->activeInHierarchy() || !OnTop(go)) continue;
            auto* rt = dynamic_cast<RectTransform*>(go->transform());
            if (!rt) continue;
            const Rect r = rt->worldRect();
            for (auto& [path, bar] : bars)
                if (Area(Intersect(r, bar)) > 0) Fault("tube " + PathOf(go) + " " + Describe(r) + " meets the bar " + path + " " + Describe(bar));
            for (const auto& ref : tube->ballList) {
                ContentCtrl* ball = ref.Get();
                // A ball in motion may be anywhere between two tubes, so only resting ones are
                // judged; references whose ball is gone are passed over.
                if (!ball || !ball->IsBallActStop() || !ball->gameObject()->activeInHierarchy()) continue;
                auto* brt = dynamic_cast<RectTransform*>(ball->transform());
                if (!brt) continue;
                const Vector2 c = brt->worldRect().center();
                const float lift = r.height;  // a picked-up ball hovers above its tube
                // Only the ball's centre is tested. Above the tube one more tube height is
                // allowed: for a tube from 0 to 300 the centre may lie anywhere from 0 to 600.
                if (c.x < r.xMin() || c.x > r.xMax() || c.y < r.yMin() || c.y > r.yMax() + lift)
                    Fault("ball " + PathOf(ball->gameObject()) + " at rest at " + Describe(brt->worldRect()) + " lies outside its tube " +
                          Describe(r));
            }
        }
    }

    void CheckHandlers() {
        for (const Drawn& d : drawn_) {
            auto* button = d.go->GetComponent<Button>();
            // Comparing with the object's Image picks one entry per button, even if it has several
            // graphics. A button without an Image is not judged by this rule.
            if (!button || d.graphic != dynamic_cast<Graphic*>(d.go->GetComponent<Image>()) || !OnTop(d.go)) continue;
            if (d.alpha <= 0.05f || !button->isActiveAndEnabled() || !button->IsInteractable() || !button->onClick.Empty()) continue;
            bool other = false;
            // An empty onClick is fine when another active script on the same object takes the
            // click itself. The button is excluded because it is a click handler too and would
            // always match.
            for (auto& c : d.go->components())
                if (c.get() != button && c->isActiveAndEnabled() && dynamic_cast<IPointerClickHandler*>(c.get())) other = true;
            if (!other) Fault("button " + PathOf(d.go) + " is shown and interactable but nothing answers its click");
        }
    }

    // A label of a control shown disabled (greyed out until it can be used) need not stand out.
    static bool OnInactiveControl(const GameObject* go) {
        // The nearest active Selectable decides and the climb stops there. It counts as inactive
        // when it is switched off itself or when a canvas group above it forbids interaction.
        for (const GameObject* g = go; g; g = g->parent())
            if (auto* s = g->GetComponent<Selectable>(); s && s->isActiveAndEnabled())
                return !s->IsInteractable() || !CanvasGroup::GroupsAllowInteraction(g);
        return false;
    }

    // Each shown text against the screen drawn without any text (and without the passing particle
    // effects), at half the canvas' size.
    void CheckContrast() {
        // The texts are made transparent rather than deactivated, so the layout stays as it was.
        // Each colour is saved before the change and must be put back after rendering, or the
        // texts would stay invisible for whatever runs next.
        std::vector<std::pair<Text*, Color>> hidden;
        for (Text* t : FindObjectsByType<Text>()) {
            hidden.emplace_back(t, t->color());
            Color c = t->color();
            c.a = 0;
            t->SetColor(c);
        }
        PixelBuffer backdrop(static_cast<int>(std::lround(CanvasW() / 2)), static_cast<int>(std::lround(CanvasH() / 2)));
        SoftwareRenderer renderer;
        renderer.SetDrawParticles(false);  // effects pass over the screen; the screen stays
        renderer.Render(backdrop);
        for (auto& [t, c] : hidden) t->SetColor(c);
        // Maps canvas points to pixels of the half-size picture, as it would for a window of that
        // size.
        const Letterbox box = Letterbox::Fit(backdrop.width(), backdrop.height());
        for (auto& [go, ink] : texts_) {
            auto* t = go->GetComponent<Text>();
            const Drawn* d = nullptr;
            // The listed entry holds the text's full alpha, with groups, colour and tint
            // multiplied in. It was taken before the colours were hidden, so the change above does
            // not touch it.
            for (const Drawn& x : drawn_)
                if (x.graphic == t) d = &x;
            if (!t || !d || Area(ink) <= 0 || OnInactiveControl(go)) continue;
            std::vector<Color> backs;
            // Pixel rows run downwards while canvas y runs upwards, so the top edge of the ink,
            // yMax, gives the first row.
            const Vector2 p0 = box.ToPixel({ink.xMin(), ink.yMax()}), p1 = box.ToPixel({ink.xMax(), ink.yMin()});
            for (int y = std::max(0, static_cast<int>(p0.y)); y < std::min(backdrop.height(), static_cast<int>(std::ceil(p1.y))); ++y)
                for (int x = std::max(0, static_cast<int>(p0.x)); x < std::min(backdrop.width(), static_cast<int>(std::ceil(p1.x))); ++x) {
                    const Rgba8 px = backdrop.Get(x, y);
                    backs.push_back(Color::FromRGBA32(px.r, px.g, px.b));
                }
            if (backs.empty()) continue;
            const Rect local = t->rectTransform()->rect();
            // Large or body text is decided by the size on the canvas, so a scaled-down label is
            // held to the stricter body rule when it becomes small enough.
            const float scale = local.height > 0 ? t->rectTransform()->worldRect().height / local.height : 1;
            const bool large = IsLargeText(static_cast<float>(t->EffectiveFontSize()) * scale, t->isBold());
            const float need = large ? kLargeContrast : kBodyContrast;
            Text::Run run = t->Parse();
            // A text with colour tags is judged by each colour it uses, and the worst one counts.
            // Without tags its own colour is the only ink.
            std::vector<Color> inks = run.colors.empty() ? std::vector<Color>{t->color()} : run.colors;
            // The highest ratio there is, black on white: 1.05 / 0.05 = 21. Any measured ratio can
            // only lower it.
            float worst = 21;
            for (Color fg : inks) {
                fg = {fg.r * t->tint().r, fg.g * t->tint().g, fg.b * t->tint().b, fg.a};
                // The entry's alpha already contains the text's own colour alpha, so that must not
                // be multiplied in again. Only colours from tags bring an alpha of their own.
                const float a = std::clamp(d->alpha * (run.colors.empty() ? 1.f : fg.a), 0.f, 1.f);
                std::vector<float> ratios;
                ratios.reserve(backs.size());
                // The ink is first mixed with each background pixel by its alpha, since that is
                // the colour seen: at alpha 0 the mix equals the background and the ratio is 1.
                for (const Color& bg : backs)
                    ratios.push_back(ContrastRatio(Color::Lerp(bg, {fg.r, fg.g, fg.b, 1}, a), bg));
                // Nine tenths of the ink's background must give the ratio: an icon's edge beside
                // the words does not decide it.
                std::nth_element(ratios.begin(), ratios.begin() + ratios.size() / 10, ratios.end());
                // With 200 pixels this is the value at index 20 in rising order, so up to 20
                // pixels may fall below the needed ratio without a fault.
                worst = std::min(worst, ratios[ratios.size() / 10]);
            }
            if (worst + 1e-3f < need) {
                std::ostringstream m;
                m.setf(std::ios::fixed);
                m.precision(2);
                m << "text " << PathOf(go) << " (\"" << t->text() << "\") is hard to read: contrast " << worst << ":1 against what lies beneath, "
                  << (large ? "large text needs " : "body text needs ") << need << ":1";
                Fault(m.str());
            }
        }
    }

    static GameObject* FindPath(const std::string& path) {
        // The first part of the path names the topmost object and the rest is looked up below it.
        // Without a slash, substr takes the whole path as the root's name.
        const size_t slash = path.find('/');
        const std::string root = path.substr(0, slash);
        for (Canvas* c : FindObjectsByType<Canvas>()) {
            GameObject* go = c->gameObject();
            while (go->parent()) go = go->parent();
            // Several canvases can share a root, and several roots a name, so the search goes on
            // until one of them holds the rest of the path.
            if (go->name() != root) continue;
            if (slash == std::string::npos) return go;
            if (GameObject* found = go->Find(path.substr(slash + 1))) return found;
        }
        return nullptr;
    }

    std::string screen_;
    Options opt_;
    std::vector<Drawn> drawn_;
    GameObject* modal_ = nullptr;
    GameObject* modalRoot_ = nullptr;  // the popup the dim belongs to
    int modalOrder_ = -1;
    std::set<std::string> faults_;
    // Each shown text with its ink in world units, filled by CheckTexts.
    std::vector<std::pair<GameObject*, Rect>> texts_;
    bool checked_ = false;
};

}  // namespace

// Takes channels from 0 to 1, undoes the sRGB curve and weighs them by how bright each looks. The
// weights add up to 1, so white gives 1 and black 0.
float RelativeLuminance(float r, float g, float b) {
    auto lin = [](float v) { return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f); };
    return 0.2126f * lin(r) + 0.7152f * lin(g) + 0.0722f * lin(b);
}

// The order of the two colours does not matter, and equal ones give 1. The 0.05 added to both
// sides also keeps black from causing a division by zero. Alpha is ignored, so mix translucent
// colours first.
float ContrastRatio(const Color& a, const Color& b) {
    const float la = RelativeLuminance(a.r, a.g, a.b), lb = RelativeLuminance(b.r, b.g, b.b);
    return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}

std::vector<std::string> Run(const std::string& screen, const Options& options) { return Checker(screen, options).Faults(); }

namespace {
// Lays the canvas out for a screen, and back to the size it had when this ends.
class ScreenShape {
public:
    // The old size is taken in the initialiser, before the body changes it.
    ScreenShape(int width, int height) : before_(Canvas::Size()) {
        Canvas::SetScreenSize(width, height);
        Canvas::ForceUpdateCanvases();
    }
    ~ScreenShape() {
        // SetScreenSize takes whole numbers, so the old canvas size is passed a hundredfold, which
        // keeps its proportions to two decimals: 1080.25 becomes 108025.
        Canvas::SetScreenSize(static_cast<int>(before_.x * 100), static_cast<int>(before_.y * 100));
        Canvas::ForceUpdateCanvases();
    }

private:
    Vector2 before_;
};
}  // namespace

std::vector<std::string> RunAtWindowSize(const std::string& screen, const Options& options, int width, int height) {
    // Declared before the checker, so the canvas keeps this shape until the faults have been
    // gathered, and goes back when the function returns.
    ScreenShape shape(width, height);
    Checker checker(screen, options);
    checker.CheckWindow(width, height);
    return checker.Faults();
}

// Groups the sizes by the canvas they lead to, since many windows share one shape and the costly
// canvas rules would give the same result for each. Faults come back group by group, in the order
// in which each shape first appears.
std::vector<std::string> RunAtWindowSizes(const std::string& screen, const Options& options, const std::vector<WindowSize>& sizes) {
    std::vector<std::string> faults;
    std::vector<bool> done(sizes.size(), false);
    for (size_t i = 0; i < sizes.size(); ++i) {
        if (done[i]) continue;
        // Every size of this canvas shape: the canvas rules once, the window rules for each.
        const Vector2 shapeSize = Canvas::SizeForScreen(sizes[i].width, sizes[i].height);
        std::string label;
        std::vector<WindowSize> windows;
        // Starts at i itself, so the group always has at least one window and front() below is
        // valid. Marking sizes as done keeps the outer loop from taking them up again.
        for (size_t j = i; j < sizes.size(); ++j)
            if (!done[j] && Canvas::SizeForScreen(sizes[j].width, sizes[j].height) == shapeSize) {
                done[j] = true;
                windows.push_back(sizes[j]);
                label += (label.empty() ? "" : ", ") + std::to_string(sizes[j].width) + "x" + std::to_string(sizes[j].height);
            }
        // Lives for one turn of the loop, so the canvas is back to its former size before the next
        // shape is set.
        ScreenShape shape(windows.front().width, windows.front().height);
        // Fault puts brackets around the screen's name, so the odd join gives two tags: "Home"
        // with two sizes reads "[Home] [1280x720, 1920x1080]".
        Checker checker(screen + "] [" + label, options);
        for (const WindowSize& w : windows) checker.CheckWindow(w.width, w.height);
        for (std::string& f : checker.Faults()) faults.push_back(std::move(f));
    }
    return faults;
}

}  // namespace LayoutCheck
