#include "Scripts/PopupView.h"

#include "Scripts/CoroutineHelper.h"
#include "Scripts/FirebaseManager.h"
#include "engine/ui/CanvasGroup.h"

void PopupView::Bind(engine::Ref<engine::GameObject> root, AppWindow::Name window, Options options) {
    root_ = std::move(root);
    window_ = window;
    options_ = options;
}

bool PopupView::Open() { return OpenReporting(nullptr); }

bool PopupView::Open(engine::Ref<engine::GameObject> root, AppWindow::Name window) {
    if (IsOpen() && (root_.Get() != root.Get() || window_ != window)) Close();
    if (root_.Get() != root.Get()) {
        root_ = std::move(root);
        fade_.Reset();
    }
    window_ = window;
    return Open();
}

void PopupView::Reopen(const std::function<void()>& report) {
    if (!IsOpen()) {
        OpenReporting(report);
    } else if (report) {
        report();
    }
}

bool PopupView::OpenReporting(const std::function<void()>& report) {
    engine::GameObject* root = root_.Get();
    if (!root || IsOpen()) return false;
    root->SetActive(true);
    if (report) report();
    else FirebaseManager::ReportWindowOpen(window_);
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
    root->SetActive(false);
    FirebaseManager::ReportWindowClose(window_);
    return true;
}

void PopupView::Report(AppWindow::PopupAction action) const {
    if (root_) FirebaseManager::ReportPopupInteraction(window_, action);
}

bool PopupView::IsFading() const { return IsOpen() && fade_.IsRunning(); }
