/*
 * Keeps the open popups in drawing order and pairs each window's open and close reports. PopupView
 * activates or hides a root object; the PopupStackMember on that root reacts by entering or
 * leaving its layer's list, and the list's canvases are then renumbered. Roots switched on or off
 * directly therefore stay in order too, but send no report. WindowReport does the reporting alone,
 * and PopupTransition moves a dim layer and a card between two poses.
 */
#include "Scripts/PopupView.h"

#include "Scripts/CoroutineHelper.h"
#include "Scripts/FirebaseManager.h"
#include "engine/Runtime.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"

// ---------------------------------------------------------------- the stack

namespace {

// One list per layer, bottom first, so the last entry is on top. The index is the PopupLayer value
// cast to int, so those values must stay within 0 to 2.
struct Layers {
    std::vector<engine::Ref<engine::GameObject>> open[3];
};

Layers& Stack() {
    static Layers layers;
    // The static initialiser registers the hook once, on the first call; a runtime reset then
    // empties the lists.
    static const bool hooked = (engine::Runtime::AddResetHook("popup stack", [] { layers = {}; }), true);
    (void)hooked;
    return layers;
}

// Orders 1, 2, ... bottom first: order 0 is left to what is always there (the scene's canvas in
// the screen layer, the advertisement banner in the overlay layer).
void Renumber(std::vector<engine::Ref<engine::GameObject>>& layer) {
    // Destroyed roots are dropped first so they leave no gap. With A, B and C at 1, 2 and 3,
    // losing B moves C to 2.
    std::erase_if(layer, [](const engine::Ref<engine::GameObject>& r) { return !r; });
    int order = 1;
    for (auto& r : layer)
        if (auto* canvas = r->GetComponent<engine::Canvas>()) canvas->SetSortingOrder(order++);
}

}  // namespace

// The stack's mark on a tracked root: raises it when it becomes active, takes it out when hidden.
class PopupStackMember : public engine::Component {
public:
    // AddComponent on an active root runs OnEnable before the caller can set this, so the default
    // decides where such a root lands first.
    PopupLayer layer = PopupLayer::Popup;
    void OnEnable() override { PopupStack::Raise(gameObject(), layer); }
    void OnDisable() override { PopupStack::Leave(gameObject()); }
};

void PopupStack::Track(engine::GameObject* root, PopupLayer layer) {
    if (!root) return;
    auto* canvas = root->GetComponent<engine::Canvas>();
    if (!canvas) canvas = root->AddComponent<engine::Canvas>();
    canvas->SetOverrideSorting(true);
    canvas->SetSortingLayer(static_cast<int>(layer));
    auto* member = root->GetComponent<PopupStackMember>();
    // Reused if present, so tracking the same root repeatedly adds no second member.
    if (!member) member = root->AddComponent<PopupStackMember>();  // an active root is raised at once, as a popup
    // Same layer: the root keeps its place, so tracking again does not bring it to the front.
    if (member->layer == layer) return;
    member->layer = layer;
    if (member->isActiveAndEnabled()) Raise(root, layer);  // moved to the other layer
}

void PopupStack::Raise(engine::GameObject* root, PopupLayer layer) {
    // Taking the root out of every layer first keeps it listed once and lets this call serve as a
    // move. Raising A in A, B, C gives B 1, C 2, A 3.
    Leave(root);
    auto& open = Stack().open[static_cast<int>(layer)];
    open.emplace_back(root);
    Renumber(open);
}

void PopupStack::Leave(engine::GameObject* root) {
    for (auto& layer : Stack().open) {
        const auto before = layer.size();
        std::erase_if(layer, [root](const engine::Ref<engine::GameObject>& r) { return r.Get() == root; });
        // Only a layer that lost an entry is renumbered.
        if (layer.size() != before) Renumber(layer);
    }
}

void PopupStack::BringToTop(engine::GameObject* root) {
    auto* member = root ? root->GetComponent<PopupStackMember>() : nullptr;
    // A hidden root is ignored, as it goes on top anyway when it is next enabled.
    if (member && member->isActiveAndEnabled()) Raise(root, member->layer);
}

std::vector<engine::GameObject*> PopupStack::OpenAll() {
    std::vector<engine::GameObject*> out;
    // Layer by layer from index 0, bottom first within each, so the last element is the topmost
    // popup of the highest layer in use.
    for (auto& layer : Stack().open)
        for (auto& r : layer)
            if (r) out.push_back(r.Get());
    return out;
}

bool PopupStack::IsTracked(const engine::GameObject* go) { return go && go->GetComponent<PopupStackMember>(); }

// ---------------------------------------------------------------- one popup

void PopupView::Bind(engine::Ref<engine::GameObject> root, AppWindow::Name window, Options options) {
    // Neither shows the root nor reports anything, and a root held before is not closed, so bind
    // while the view is closed.
    root_ = std::move(root);
    window_ = window;
    options_ = options;
    PopupStack::Track(root_.Get(), options_.layer);
}

bool PopupView::Open() { return OpenReporting(nullptr); }

bool PopupView::Open(engine::Ref<engine::GameObject> root, AppWindow::Name window) {
    // Closed while window_ still holds the old name, so the close report matches its earlier open
    // report.
    if (IsOpen() && (root_.Get() != root.Get() || window_ != window)) Close();
    if (root_.Get() != root.Get()) {
        root_ = std::move(root);
        // The old handle belongs to a coroutine on the former root's canvas group.
        fade_.Reset();
        PopupStack::Track(root_.Get(), options_.layer);
    }
    window_ = window;
    return Open();
}

bool PopupView::OpenAs(AppWindow::Name window) {
    if (!IsOpen()) {
        window_ = window;
        return Open();
    }
    if (window_ == window) return false;
    // The popup stays on screen and only changes its name: the old window is reported closed, then
    // the new one open, which keeps both pairs complete.
    FirebaseManager::ReportWindowClose(window_);
    window_ = window;
    FirebaseManager::ReportWindowOpen(window_);
    return true;
}

void PopupView::Reopen(const std::function<void()>& report) {
    if (!IsOpen()) {
        OpenReporting(report);
    } else if (report) {
        // Already showing: only the report runs, with no new fade and no change in stacking.
        report();
    }
}

bool PopupView::OpenReporting(const std::function<void()>& report) {
    engine::GameObject* root = root_.Get();
    if (!root || IsOpen()) return false;
    // Tracked before activation, so that OnEnable raises the root in the right layer.
    PopupStack::Track(root, options_.layer);
    root->SetActive(true);
    // A given callback replaces the standard open report; it does not add to it.
    if (report) report();
    else FirebaseManager::ReportWindowOpen(window_);
    // The fade runs as a coroutine on the root's own group, so it is skipped when an inactive
    // parent keeps the root from showing.
    if (options_.fadeSeconds > 0 && root->activeInHierarchy()) {
        auto* group = root->GetComponent<engine::CanvasGroup>();
        if (!group) group = root->AddComponent<engine::CanvasGroup>();
        group->SetAlpha(0);
        const bool block = options_.blockInputWhileFading;
        if (block) group->SetInteractable(false);
        engine::Ref<engine::CanvasGroup> ref(group);
        fade_ = group->StartCoroutine(CoroutineHelper::Tween(
            options_.fadeSeconds, CoroutineHelper::EaseLinear,
            [ref, block](float e) {
                if (!ref) return;
                ref->SetAlpha(e);
                // Input returns only at the last step; a fade cut short relies on Close to restore
                // it.
                if (block && e >= 1.f) ref->SetInteractable(true);
            },
            options_.unscaledTime));
    }
    return true;
}

bool PopupView::Close() {
    engine::GameObject* root = root_.Get();
    if (!root || !IsOpen()) return false;
    if (auto* group = root->GetComponent<engine::CanvasGroup>()) {
        // A popup closed mid-fade must not come back half transparent or deaf to taps.
        group->StopCoroutine(fade_);
        group->SetAlpha(1);
        if (options_.blockInputWhileFading) group->SetInteractable(true);
    }
    fade_.Reset();
    // Disabling the root triggers the member's OnDisable, which takes it out of the stack.
    root->SetActive(false);
    FirebaseManager::ReportWindowClose(window_);
    return true;
}

void PopupView::Report(AppWindow::PopupAction action) const {
    if (root_) FirebaseManager::ReportPopupInteraction(window_, action);
}

bool PopupView::IsFading() const { return IsOpen() && fade_.IsRunning(); }

// ---------------------------------------------------------------- a window shown elsewhere

bool WindowReport::Open() {
    // The flag makes repeated calls harmless: a second Open or Close returns false and reports
    // nothing.
    if (open_) return false;
    open_ = true;
    FirebaseManager::ReportWindowOpen(window_);
    return true;
}

bool WindowReport::Close() {
    if (!open_) return false;
    open_ = false;
    FirebaseManager::ReportWindowClose(window_);
    return true;
}

void WindowReport::Report(AppWindow::PopupAction action) const { FirebaseManager::ReportPopupInteraction(window_, action); }

// ---------------------------------------------------------------- the transition

void PopupTransition::Apply(float t) const {
    // At t = 0 the pose is `from`, at t = 1 it is `to`; a missing target is skipped and the others
    // still move. For a dim going from 0 to 0.8 and a scale from 0 to 1, t = 0.5 gives 0.4 and
    // 0.5.
    if (engine::Image* image = dim.Get()) image->SetColor(engine::Color::Lerp(from.dim, to.dim, t));
    if (engine::Transform* p = panel.Get()) {
        p->SetLocalScale(engine::Vector3::Lerp(from.scale, to.scale, t));
        p->SetLocalPosition(engine::Vector3::Lerp(from.position, to.position, t));
    }
    for (const Move& m : alongside)
        if (engine::Transform* target = m.target.Get()) target->SetLocalPosition(engine::Vector3::Lerp(m.from, m.to, t));
}

engine::Routine PopupTransition::Play(PopupTransition transition) {
    // Read before the transition is moved into the step, which then owns it for the whole run.
    const float seconds = transition.seconds;
    // A named step: a lambda made inside the co_await expression is not safe with this compiler.
    std::function<void(float)> step = [transition = std::move(transition)](float t) { transition.Apply(t); };
    co_await CoroutineHelper::Tween(seconds, CoroutineHelper::EaseLinear, std::move(step));
}
