#pragma once
// A popup's shared behaviour: its root object, its window id, an optional fade-in, and the window
// reports that go with opening, closing and what the player did in it.  Held by value by the
// manager that owns the popup; the builder hands it the root.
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
#include "engine/Object.h"
#include "engine/Routine.h"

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
