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
#include "engine/ui/SoftwareRenderer.h"
#include "engine/ui/UI.h"

namespace LayoutCheck {

using namespace engine;

namespace {

constexpr float kCanvasW = Canvas::kReferenceWidth;
constexpr float kCanvasH = Canvas::kReferenceHeight;

// One drawn graphic, in drawing order.
struct Drawn {
    GameObject* go = nullptr;
    Graphic* graphic = nullptr;
    Rect rect;          // world rectangle, clipped by masks
    Rect clip;          // what the masks above it let through
    int order = 0;      // place in drawing order
    float alpha = 0;    // canvas groups x colour alpha
};

std::string PathOf(const GameObject* go) {
    std::string path;
    for (const GameObject* g = go; g; g = g->parent()) path = g->name() + (path.empty() ? "" : "/" + path);
    return path;
}

bool IsInside(const GameObject* go, const GameObject* root) {
    for (const GameObject* g = go; g; g = g->parent())
        if (g == root) return true;
    return false;
}

Rect Intersect(const Rect& a, const Rect& b) {
    float x0 = std::max(a.xMin(), b.xMin()), y0 = std::max(a.yMin(), b.yMin());
    float x1 = std::min(a.xMax(), b.xMax()), y1 = std::min(a.yMax(), b.yMax());
    if (x1 <= x0 || y1 <= y0) return {};
    return {x0, y0, x1 - x0, y1 - y0};
}
float Area(const Rect& r) { return r.width * r.height; }
bool Contains(const Rect& outer, const Rect& inner, float tol = 0.5f) {
    return inner.xMin() >= outer.xMin() - tol && inner.yMin() >= outer.yMin() - tol && inner.xMax() <= outer.xMax() + tol &&
           inner.yMax() <= outer.yMax() + tol;
}
Rect Grow(const Rect& r, float by) { return {r.x - by, r.y - by, r.width + 2 * by, r.height + 2 * by}; }
bool CoversCanvas(const Rect& r) { return r.xMin() <= 1 && r.yMin() <= 1 && r.xMax() >= kCanvasW - 1 && r.yMax() >= kCanvasH - 1; }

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

bool HasMask(const GameObject* go) {
    for (auto& c : go->components())
        if (c->enabled() && (dynamic_cast<const Mask*>(c.get()) || dynamic_cast<const RectMask2D*>(c.get()))) return true;
    return false;
}

// The graphics in the order the renderer draws them (see SoftwareRenderer::DrawTree).
void Walk(GameObject* go, float alpha, const Rect& clip, bool root, std::vector<Drawn>& out) {
    if (!go->activeInHierarchy() || go->IsDestroyPending()) return;
    if (auto* c = go->GetComponent<Canvas>()) {
        if (!root && c->overrideSorting()) return;
        if (!c->enabled()) return;
    }
    for (auto* g : go->GetComponents<CanvasGroup>())
        if (g->enabled()) alpha *= g->alpha();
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
        d.order = static_cast<int>(out.size());
        d.alpha = alpha * g->color().a * g->tint().a;
        if (auto* t = dynamic_cast<Text*>(g); t && t->VisibleText().empty()) d.alpha = 0;
        if (Area(d.rect) > 0) out.push_back(d);
    }
    Rect inner = clip;
    if (rt && HasMask(go)) inner = Intersect(clip, rt->worldRect());
    for (auto& ch : go->children()) Walk(ch.get(), alpha, inner, false, out);
}

std::vector<Drawn> DrawList() {
    Canvas::ForceUpdateCanvases();
    std::vector<Drawn> out;
    const Rect everything{-1e6f, -1e6f, 2e6f, 2e6f};
    for (Canvas* c : Canvas::CanvasesInDrawOrder()) Walk(c->gameObject(), CanvasGroup::GroupAlpha(c->gameObject()->parent()), everything, true, out);
    return out;
}

// An object the player taps: a button, toggle, slider, input field, or an event trigger with a
// press or click entry.
bool IsControl(const GameObject* go) {
    for (auto& c : go->components()) {
        if (!c->isActiveAndEnabled()) continue;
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
    RaycastResult hit = EventSystem::current().Raycast(p);
    GameObject* go = hit.gameObject.Get();
    if (hitOut) *hitOut = go;
    if (!go) return nullptr;
    for (GameObject* g = go; g; g = g->parent())
        if (IsControl(g)) return g;
    if (GameObject* h = ExecuteEvents::GetEventHandler<IPointerClickHandler>(go)) return h;
    return go;
}

// The ink of a text: the block of its lines as laid out in its box.
struct Ink {
    Rect rect;
    TextLayoutResult layout;
    int size = 0;
};
Ink InkOf(const Text& t) {
    Ink ink;
    auto* rt = t.rectTransform();
    Rect local = rt->rect();
    Text::Run run = t.Parse();
    ink.size = t.EffectiveFontSize();
    TextLayoutOptions o;
    o.fontSize = static_cast<float>(ink.size);
    o.lineSpacing = t.lineSpacing();
    if (t.horizontalOverflow() == HorizontalWrapMode::Wrap) o.wrapWidth = std::max(0.001f, local.width);
    ink.layout = LayoutText(run.chars, o, &run.bold);
    Rect world = rt->worldRect();
    const float sx = local.width > 0 ? world.width / local.width : 1, sy = local.height > 0 ? world.height / local.height : 1;
    const float w = ink.layout.width * sx;
    float h = ink.layout.height * sy;
    if (t.verticalOverflow() == VerticalWrapMode::Truncate) h = std::min(h, world.height);
    const int a = static_cast<int>(t.alignment());
    const int col = a % 3, row = a / 3;
    float x = col == 0 ? world.xMin() : col == 1 ? world.center().x - w / 2 : world.xMax() - w;
    float y = row == 0 ? world.yMax() - h : row == 1 ? world.center().y - h / 2 : world.yMin();
    // The line box holds room above the capitals and below the descenders: the letters lie inside.
    const float trim = 0.12f * ink.size * sy;
    ink.rect = {x, y + trim, w, std::max(0.f, h - 2 * trim)};
    return ink;
}

class Checker {
public:
    Checker(const std::string& screen, const Options& opt) : screen_(screen), opt_(opt), drawn_(DrawList()) {
        FindModal();
    }

    std::vector<std::string> Faults() {
        if (!checked_) {
            checked_ = true;
            CheckModal();
            CheckControls();
            CheckTexts();
            CheckCanvas();
            CheckBoard();
            CheckHandlers();
        }
        return {faults_.begin(), faults_.end()};
    }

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
            Vector2 px = box.ToPixel(r.center());
            Vector2 back = box.ToCanvas({std::floor(px.x) + 0.5f, std::floor(px.y) + 0.5f});
            GameObject* target = TapTarget(back);
            if (target != c)
                Fault("window " + size.str() + ": a tap on the centre of " + PathOf(c) + " reaches " +
                      (target ? PathOf(target) : std::string("nothing")));
        }
    }

private:
    void Fault(const std::string& what) { faults_.insert("[" + screen_ + "] " + what); }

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
        return !modal_ || IsInside(go, modalRoot_) || Overlay(go) || (Floating(go) && FirstOrderOf(go) > modalOrder_);
    }
    // Where the floating view that holds the object starts in drawing order.
    int FirstOrderOf(const GameObject* go) const {
        const GameObject* root = go;
        while (root && std::find(opt_.floatingNames.begin(), opt_.floatingNames.end(), root->name()) == opt_.floatingNames.end())
            root = root->parent();
        for (const Drawn& d : drawn_)
            if (root && IsInside(d.go, root)) return d.order;
        return -1;
    }

    Rect RectOf(GameObject* go) const {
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
        std::set<GameObject*> reached;
        for (float y = 12; y < kCanvasH; y += 23)
            for (float x = 12; x < kCanvasW; x += 23) {
                GameObject* hit = nullptr;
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
                if (d.alpha <= 0.25f || dynamic_cast<Text*>(d.graphic) || IsInside(d.go, c) || IsInside(c, d.go) || Overlay(d.go)) continue;
                if (!OnTop(d.go) || IsControl(d.go)) continue;
                if (auto* img = dynamic_cast<Image*>(d.graphic); img && (IsFrame(*img) || IsPointer(*img))) continue;
                if (Area(Intersect(r, d.rect)) <= 4 || Contains(d.rect, r) || Contains(r, d.rect)) continue;
                if (d.order < OrderOf(c) && Area(d.rect) > 3 * Area(r)) continue;  // a backdrop beneath it
                if (reported.insert(d.go).second) Fault(PathOf(d.go) + " " + Describe(d.rect) + " lies partly over " + PathOf(c) + " " + Describe(r));
            }
        }
        for (size_t i = 0; i < controls.size(); ++i)
            for (size_t j = i + 1; j < controls.size(); ++j) {
                Rect a = RectOf(controls[i]), b = RectOf(controls[j]);
                if (Area(Intersect(Grow(a, opt_.minGap / 2), Grow(b, opt_.minGap / 2))) <= 0) continue;
                if (Contains(a, b) || Contains(b, a)) continue;
                Fault(PathOf(controls[i]) + " " + Describe(a) + " overlaps " + PathOf(controls[j]) + " " + Describe(b));
            }
    }

    void CheckTexts() {
        struct Shown {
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
            const float slack = 0.15f * static_cast<float>(s.ink.size) + 1;
            if (t->horizontalOverflow() == HorizontalWrapMode::Overflow && s.ink.layout.width > box.width + 1)
                Fault("text " + PathOf(d.go) + quoted + " is wider than its box");
            if (t->horizontalOverflow() == HorizontalWrapMode::Wrap) {
                std::u32string chars = t->VisibleText();
                std::u32string word;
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
        texts_.clear();
        for (const Shown& s : texts) texts_.push_back({s.d->go, s.ink.rect});
    }

    void CheckCanvas() {
        const Rect canvas{0, 0, kCanvasW, kCanvasH};
        const Rect inner{opt_.edgeMargin, opt_.edgeMargin, kCanvasW - 2 * opt_.edgeMargin, kCanvasH - 2 * opt_.edgeMargin};
        std::set<GameObject*> reported;
        for (const Drawn& d : drawn_) {
            if (d.alpha <= 0.02f || !OnTop(d.go)) continue;
            if (d.rect.width >= kCanvasW - 2 || d.rect.height >= kCanvasH - 2) continue;  // a backdrop may bleed
            if (!Contains(canvas, d.rect, 1) && reported.insert(d.go).second)
                Fault(PathOf(d.go) + " " + Describe(d.rect) + " leaves the canvas");
        }
        for (GameObject* c : TopControls()) {
            Rect r = RectOf(c);
            if (r.width >= kCanvasW - 2 * opt_.edgeMargin) continue;
            if (Contains(canvas, r, 1) && !Contains(inner, r, 0.5f)) Fault(PathOf(c) + " " + Describe(r) + " touches the edge of the canvas");
        }
        for (auto& [go, ink] : texts_)
            if (Area(ink) > 0 && Contains(canvas, ink, 1) && !Contains(inner, ink, 0.5f))
                Fault("text " + PathOf(go) + " " + Describe(ink) + " touches the edge of the canvas");
    }

    void CheckBoard() {
        std::vector<std::pair<std::string, Rect>> bars;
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
                if (!ball || !ball->IsBallActStop() || !ball->gameObject()->activeInHierarchy()) continue;
                auto* brt = dynamic_cast<RectTransform*>(ball->transform());
                if (!brt) continue;
                const Vector2 c = brt->worldRect().center();
                const float lift = r.height;  // a picked-up ball hovers above its tube
                if (c.x < r.xMin() || c.x > r.xMax() || c.y < r.yMin() || c.y > r.yMax() + lift)
                    Fault("ball " + PathOf(ball->gameObject()) + " at rest at " + Describe(brt->worldRect()) + " lies outside its tube " +
                          Describe(r));
            }
        }
    }

    void CheckHandlers() {
        for (const Drawn& d : drawn_) {
            auto* button = d.go->GetComponent<Button>();
            if (!button || d.graphic != dynamic_cast<Graphic*>(d.go->GetComponent<Image>()) || !OnTop(d.go)) continue;
            if (d.alpha <= 0.05f || !button->isActiveAndEnabled() || !button->IsInteractable() || !button->onClick.Empty()) continue;
            bool other = false;
            for (auto& c : d.go->components())
                if (c.get() != button && c->isActiveAndEnabled() && dynamic_cast<IPointerClickHandler*>(c.get())) other = true;
            if (!other) Fault("button " + PathOf(d.go) + " is shown and interactable but nothing answers its click");
        }
    }

    static GameObject* FindPath(const std::string& path) {
        const size_t slash = path.find('/');
        const std::string root = path.substr(0, slash);
        for (Canvas* c : FindObjectsByType<Canvas>()) {
            GameObject* go = c->gameObject();
            while (go->parent()) go = go->parent();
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
    std::vector<std::pair<GameObject*, Rect>> texts_;
    bool checked_ = false;
};

}  // namespace

std::vector<std::string> Run(const std::string& screen, const Options& options) { return Checker(screen, options).Faults(); }

std::vector<std::string> RunAtWindowSize(const std::string& screen, const Options& options, int width, int height) {
    Checker checker(screen, options);
    checker.CheckWindow(width, height);
    return checker.Faults();
}

}  // namespace LayoutCheck
