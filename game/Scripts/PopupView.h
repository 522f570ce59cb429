#pragma once
// A popup's shared behaviour: its root object, its window id, an optional fade-in, the window
// reports that go with opening, closing and what the player did in it, and the dim-and-scale
// transition its owner plays.  Held by value by the manager that owns the popup; the builder hands
// it the root.
//
//   PopupView popup;                                          // member of the manager
//   popup.Bind(root, AppWindow::Name::UserRatePopup, {.fadeSeconds = 0.25f});
//   popup.Open();          // root shown, "opened" reported, alpha 0 -> 1 over 0.25 s
//   popup.Report(AppWindow::PopupAction::Later);
//   popup.Close();         // root hidden, "closed" reported
//
// Open on an open popup and Close on a closed one do nothing and answer false, so a popup never
// reports twice.  The fade runs on the root's CanvasGroup (added when missing) and stops when the
// root is hidden; with blockInputWhileFading the group takes no taps until the fade ends.  A popup
// bound to no root (or a destroyed one) opens and closes nothing and reports nothing.
//
// A manager may declare the popup as its root field, window and options fixed where it is declared;
// the builder then hands the root like any other reference, and the field reads like one:
//
//   PopupView panelRate{AppWindow::Name::UserRatePopup};      // member of the manager
//   rate->panelRate = root;                                   // in the builder: binds the root
//   if (rate->panelRate->activeSelf()) ...
//
// A popup shown in one of several views (a plain and a streak variant, one holiday's art among
// five) picks its root and window at each opening; a popup whose every state is a display of its
// own (pending, success, failed) brings its own open report:
//
//   losePopup.Open(streak ? rfRoot : root, AppWindow::Name::LifeSystemLevelLosePopup);
//   overlay.Reopen([state] { FirebaseManager::ReportIapPurchasePanelOpen(state); });
//
// One root whose displays are windows of their own (a link check's checking, failed and reward
// views) moves from one window to the next while it stays up: the window shown so far is reported
// closed, the new one opened, and the root is not hidden in between.
//
//   result.OpenAs(AppWindow::Name::MistplayResultLoadingPopup);   // shown, "opened"
//   result.OpenAs(AppWindow::Name::MistplayResultFailedPopup);    // loading "closed", failed "opened"
//   result.Close();                                               // failed "closed"
//
// A window the game reports but does not show through a root of its own (a partner's screen known
// only by its events, a popup the offers package shows, a panel the claim flow reaches through an
// interface) keeps the same rule with a WindowReport: "opened" once until "closed", and "closed"
// only for a window reported open.
//
//   WindowReport partnerScreen{AppWindow::Name::MistplaySdkMilestonePopup};
//   partnerScreen.Open();                                         // "opened"; again: nothing
//   if (partnerScreen.IsOpen()) partnerScreen.Report(AppWindow::PopupAction::Later);
//   partnerScreen.Close();                                        // "closed"; again: nothing
//
// A popup that comes in with its dim and panel (the store's popups, the partner and Mistplay
// promotions) plays one PopupTransition: the dim's colour, the panel's scale and local position,
// and the local positions of what moves along with the panel go linearly from the first pose to
// the other over `seconds` of scaled time, a step each frame of the engine's clock, and end exactly
// on the end pose.  Every write re-checks its target, so a popup destroyed meanwhile is left alone.
// Play is a routine the popup's owner awaits inside its own, so its handle stops it.
//
//   const PopupTransition::Pose hidden{engine::Color{0, 0, 0, 0}, {0, 0, 0}, rest};  // a clear dim, no size
//   const PopupTransition::Pose shown{engine::Color{0, 0, 0, 0.8f}, {1, 1, 1}, rest};
//   PopupTransition in{.dim = background, .panel = panel, .seconds = 0.3f};
//   in.Between(opening, hidden, shown);                           // closing runs it back
//   in.alongside.push_back({bar, barAbove, barRest});             // the counter bar slides down with it
//   co_await PopupTransition::Play(in);
//
// The popup stack decides what is drawn on top and what takes a tap, not the order the builders
// made the objects in.  It keeps three layers, each stacked by opening order:
//   Screen   the play screen (the scene's canvas itself, always at the bottom) and the screens
//            that replace it (the home panel, the loading panel), with the effects they play;
//   Popup    every popup and panel opened over a screen (the default of a PopupView);
//   Overlay  what covers everything: the purchase overlay, the payment sheet, the advertisement
//            placeholder and the toasts.
// An object in the stack carries a canvas of its own that overrides the sorting; whenever it
// becomes active (whoever shows it: a PopupView, an animator, a manager's SetActive) it goes to
// the top of its layer, above every screen and popup already open there, and when it is hidden it
// leaves, so what lay beneath is on top again.  A PopupView puts its roots in the stack; a popup
// that is shown by other means is put in by its builder:
//
//   PopupView homePanel{AppWindow::Name::HomePanel, {.layer = PopupLayer::Screen}};
//   PopupStack::Track(winPanel, PopupLayer::Popup);          // shown by the driver's SetActive
//   PopupStack::Track(toast, PopupLayer::Overlay);
//
// An effect spawned under a screen's objects (the win confetti on the scene's canvas) draws with
// that screen, so beneath every popup; one spawned inside a popup draws with the popup.
#include <functional>
#include <vector>

#include "Scripts/AppWindow.h"
#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "engine/ui/Image.h"

enum class PopupLayer { Screen = 0, Popup = 1, Overlay = 2 };

class PopupStack {
public:
    // From now on `root` goes through the stack in `layer` (see above); a root already tracked
    // moves to the new layer.  Null does nothing.
    static void Track(engine::GameObject* root, PopupLayer layer);
    // Puts an open member back on top of its layer: a popup that opened another beneath itself
    // plays its closing over it (a won piece flying to its place on the panel it opened).
    static void BringToTop(engine::GameObject* root);
    // Every open member, in drawing order (bottom first).
    static std::vector<engine::GameObject*> OpenAll();
    // Whether the object is a root the stack tracks.
    static bool IsTracked(const engine::GameObject* go);

private:
    friend class PopupStackMember;
    static void Raise(engine::GameObject* root, PopupLayer layer);
    static void Leave(engine::GameObject* root);
};

// How a popup opens (kept outside the class so it can be a default argument).
struct PopupViewOptions {
    float fadeSeconds = 0;
    bool unscaledTime = false;
    bool blockInputWhileFading = false;
    PopupLayer layer = PopupLayer::Popup;
};

class PopupView {
public:
    using Options = PopupViewOptions;

    PopupView() = default;
    PopupView(engine::Ref<engine::GameObject> root, AppWindow::Name window, Options options = {}) {
        Bind(std::move(root), window, options);
    }
    explicit PopupView(AppWindow::Name window, Options options = {}) : window_(window), options_(options) {}
    void Bind(engine::Ref<engine::GameObject> root, AppWindow::Name window, Options options = {});
    // Binds a new root, keeping the window and the options (a running fade stays with the old root).
    PopupView& operator=(engine::Ref<engine::GameObject> root) {
        root_ = std::move(root);
        fade_.Reset();
        PopupStack::Track(root_.Get(), options_.layer);
        return *this;
    }

    bool Open();
    // Opens under `window`; on a popup already open under another window only the window changes
    // (the old one reported closed, `window` opened, the root staying up).  False when nothing was
    // reported: no root, or already open under `window`.
    bool OpenAs(AppWindow::Name window);
    // Binds this root and window (the options stay) and opens.  Open on another root or under
    // another window closes that one first, with its report, so every "opened" has its "closed".
    bool Open(engine::Ref<engine::GameObject> root, AppWindow::Name window);
    // Opens with `report` in place of the window's open report; on a popup already open the view
    // inside has changed to a new display, so only `report` is made again.
    void Reopen(const std::function<void()>& report);
    bool Close();
    // Reports what the player did while the popup is up (a closed popup reports it too: some
    // actions close the popup before they are reported).
    void Report(AppWindow::PopupAction action) const;

    bool IsOpen() const { return root_ && root_->activeSelf(); }
    bool IsFading() const;
    engine::GameObject* Root() const { return root_.Get(); }
    // The root, read like the reference it replaces.
    engine::GameObject* Get() const { return root_.Get(); }
    engine::GameObject* operator->() const { return root_.Get(); }
    operator engine::GameObject*() const { return root_.Get(); }
    operator const engine::Ref<engine::GameObject>&() const { return root_; }
    AppWindow::Name Window() const { return window_; }

private:
    bool OpenReporting(const std::function<void()>& report);

    engine::Ref<engine::GameObject> root_;
    AppWindow::Name window_{};
    Options options_;
    engine::RoutineHandle fade_;
};

// The window reports of a window shown by something other than a root of the game's (see above).
class WindowReport {
public:
    explicit WindowReport(AppWindow::Name window) : window_(window) {}

    // "opened" unless already open; false when nothing was reported.
    bool Open();
    // "closed" when open; false when nothing was reported.
    bool Close();
    // What the player did there (reported whether open or not, as a popup's actions are).
    void Report(AppWindow::PopupAction action) const;

    bool IsOpen() const { return open_; }
    AppWindow::Name Window() const { return window_; }

private:
    AppWindow::Name window_;
    bool open_ = false;
};

// A popup's dim-and-scale transition (see above).
struct PopupTransition {
    // Where the popup stands at one end of the way.
    struct Pose {
        engine::Color dim{0, 0, 0, 0};
        engine::Vector3 scale{0, 0, 0};
        engine::Vector3 position{0, 0, 0};  // local, in the panel's parent space
    };
    // Another object that moves with the panel, by its local position.
    struct Move {
        engine::Ref<engine::Transform> target;
        engine::Vector3 from{0, 0, 0}, to{0, 0, 0};
    };

    engine::Ref<engine::Image> dim{};        // may be missing: no fade
    engine::Ref<engine::Transform> panel{};  // may be missing: nothing scales or moves
    float seconds = 0;
    Pose from{}, to{};
    std::vector<Move> alongside{};

    // From `hidden` to `shown` when opening, back when closing.
    PopupTransition& Between(bool opening, const Pose& hidden, const Pose& shown) {
        from = opening ? hidden : shown;
        to = opening ? shown : hidden;
        return *this;
    }
    // The pose `t` (0..1) of the way from `from` to `to`.
    void Apply(float t) const;
    // Runs the way: Apply each frame as the scaled time goes on, Apply(1) once at the end.
    static engine::Routine Play(PopupTransition transition);
};
