/*
 * Moves the rainbow event between locked, charging and active, and draws the result on the home
 * icon, popup, information page and win banner. Wins enter through OnClassicLevelWon, and a loss
 * ends an active session through ClearProgress. The state itself lives in DataManager; the views
 * read it when refreshed and keep only the last ring value and the running fill. Several entry
 * points wipe the saved state through ClearDisabledState when they find the feature disabled.
 */
#include "Scripts/RainbowFestManager.h"

#include <algorithm>
#include <string>

#include "Scripts/AppWindow.h"
#include "Scripts/AudioManager.h"
#include "Scripts/CoroutineHelper.h"
#include "Scripts/DataManager.h"
#include "Scripts/FirebaseManager.h"
#include "Scripts/HomeManager.h"
#include "Scripts/LifeSystemManager.h"
#include "Scripts/ScenePlayManager.h"
#include "Scripts/ViewHelpers.h"
#include "engine/Saturating.h"

namespace {

using Mode = MapManager::GameMode;

std::string Fraction(int value, int target) { return std::to_string(value) + "/" + std::to_string(target); }

}  // namespace

void RainbowFestManager::Awake() {
    instance_ = this;
    if (auto* b = lobbyButton.Get()) b->onClick.Add(this, &RainbowFestManager::OnLobbyClicked);
    if (auto* b = popupExitButton.Get()) b->onClick.Add(this, &RainbowFestManager::OnPopupExitClicked);
    if (auto* b = popupInfoButton.Get()) b->onClick.Add(this, &RainbowFestManager::OnPopupInfoClicked);
    if (auto* b = popupPlayButton.Get()) b->onClick.Add(this, &RainbowFestManager::OnPopupPlayClicked);
    if (auto* b = infoBackgroundButton.Get()) b->onClick.Add(this, &RainbowFestManager::OnInfoPageClicked);
}

// Only the registered instance clears the pointer, so destroying an old manager after a new one
// has woken leaves the new one in place.
void RainbowFestManager::OnDestroy() {
    if (instance_.Get() == this) instance_ = nullptr;
}

// ---------------------------------------------------------------- rules

int RainbowFestManager::Target() const { return DataManager::Instance().RemoteConfigData().rainbowfest_level_progression; }

bool RainbowFestManager::IsFeatureEnabled() const {
    return DataManager::Instance().RemoteConfigData().life_system_enable && Target() > 0;
}

bool RainbowFestManager::IsUnlockableAtLevel(int completedClassicLevel) const {
    return IsFeatureEnabled() && completedClassicLevel >= DataManager::Instance().RemoteConfigData().rainbowfest_unlock_at_level;
}

// Compares the saved classic level strictly, whereas IsUnlockableAtLevel takes the level just
// completed and accepts equality. With an unlock level of 10, a completed level 10 passes there,
// but here the saved level must be at least 11.
bool RainbowFestManager::IsUnlockable() const {
    DataManager& data = DataManager::Instance();
    return IsFeatureEnabled() && data.RemoteConfigData().rainbowfest_unlock_at_level < data.ClassicLevel();
}

// Does nothing while the feature is enabled, so a call without a prior test cannot wipe a live
// event.
void RainbowFestManager::ClearDisabledState() {
    if (IsFeatureEnabled()) return;
    DataManager& data = DataManager::Instance();
    data.SetRainbowFestProgress(0);
    data.SetIsRainbowFestActive(false);
    data.SetRainbowFestStreakLength(0);
}

// Leaves the progress at the target; it goes back to 0 later, for instance in ClearProgress. The
// session count is raised before the log call, so an activation from a count of 0 is reported as
// session 1.
void RainbowFestManager::Activate(int classicLevel) {
    DataManager& data = DataManager::Instance();
    data.SetIsRainbowFestActive(true);
    data.SetRainbowFestSessionCount(engine::SaturatingAdd(data.RainbowFestSessionCount(), 1));
    data.SetRainbowFestStreakLength(0);
    FirebaseManager::Instance().LogRainbowFestActivated(classicLevel, data.RainbowFestSessionCount());
}

// A win takes one step at most: unlock, lengthen the streak, or charge. The early returns keep
// these apart, so the win that activates the event leaves the streak at 0 and the next one makes
// it 1.
void RainbowFestManager::OnClassicLevelWon(int completedClassicLevel) {
    DataManager& data = DataManager::Instance();
    if (data.GameMode != Mode::CLASSIC) return;
    if (!IsFeatureEnabled()) {
        ClearDisabledState();
        return;
    }
    if (!data.IsRainbowFestUnlocked()) {
        if (IsUnlockableAtLevel(completedClassicLevel)) {
            data.SetIsRainbowFestUnlocked(true);
            data.SetRainbowFestProgress(0);
            data.SetIsRainbowFestActive(false);
            data.SetRainbowFestStreakLength(0);
            FirebaseManager::Instance().LogRainbowFestUnlocked();
        }
        return;  // the unlocking win is not counted
    }
    if (data.IsRainbowFestActive()) {
        data.SetRainbowFestStreakLength(engine::SaturatingAdd(data.RainbowFestStreakLength(), 1));
        return;
    }
    const int target = Target();
    // With a target of 5 and progress 4, this stores 5 and the next line activates. If the remote
    // target has dropped to 3, progress 4 is not raised but still passes the test, so this win
    // activates.
    if (data.RainbowFestProgress() < target) data.SetRainbowFestProgress(data.RainbowFestProgress() + 1);
    if (data.RainbowFestProgress() >= target) Activate(completedClassicLevel);
}

// Charges like OnClassicLevelWon but tests neither the game mode nor the unlock flag; those checks
// are left to the caller. An active event gains no streak here, which is the part of
// IncStreakLength.
void RainbowFestManager::IncProgress() {
    if (!IsFeatureEnabled()) {
        ClearDisabledState();
        return;
    }
    DataManager& data = DataManager::Instance();
    if (data.IsRainbowFestActive()) return;
    const int target = Target();
    if (data.RainbowFestProgress() < target) data.SetRainbowFestProgress(data.RainbowFestProgress() + 1);
    if (data.RainbowFestProgress() >= target) Activate(data.ClassicLevel());
}

void RainbowFestManager::IncStreakLength() {
    DataManager& data = DataManager::Instance();
    if (IsFeatureEnabled() && data.GameMode == Mode::CLASSIC && data.IsRainbowFestActive())
        data.SetRainbowFestStreakLength(engine::SaturatingAdd(data.RainbowFestStreakLength(), 1));
}

// Runs one of the two callbacks, if it is set: onUnlocked for a classic game with the feature
// enabled and unlocked, onLocked otherwise. The unlock here also catches a saved level that is
// already past the unlock level.
void RainbowFestManager::OnLevelWinFinished(const std::function<void()>& onUnlocked, const std::function<void()>& onLocked) {
    DataManager& data = DataManager::Instance();
    if (data.GameMode == Mode::CLASSIC && IsFeatureEnabled()) {
        if (!data.IsRainbowFestUnlocked() && IsUnlockable()) {
            data.SetIsRainbowFestUnlocked(true);
            FirebaseManager::Instance().LogRainbowFestUnlocked();
        }
        if (data.IsRainbowFestUnlocked()) {
            if (onUnlocked) onUnlocked();
            return;
        }
    } else if (!IsFeatureEnabled()) {
        ClearDisabledState();
    }
    if (onLocked) onLocked();
}

void RainbowFestManager::ClearProgress() {
    DataManager& data = DataManager::Instance();
    if (data.GameMode != Mode::CLASSIC) return;
    if (!IsFeatureEnabled()) {
        ClearDisabledState();
        return;
    }
    if (!data.IsRainbowFestActive()) return;  // a loss while charging keeps the count
    // Read before the setters below wipe the streak, because the log needs it. It is logged one
    // higher than saved: 3 becomes 4.
    const int sessions = data.RainbowFestSessionCount();
    const int streak = data.RainbowFestStreakLength();
    data.SetRainbowFestProgress(0);
    data.SetIsRainbowFestActive(false);
    data.SetRainbowFestStreakLength(0);
    FirebaseManager::Instance().LogRainbowFestReset(data.ClassicLevel(), sessions, streak + 1);
}

// ---------------------------------------------------------------- home icon and ring

void RainbowFestManager::RefreshLobbyState() {
    StopLobbyProgressAnim();
    DataManager& data = DataManager::Instance();
    if (!IsFeatureEnabled()) ClearDisabledState();
    if (!IsFeatureEnabled() || !data.IsRainbowFestUnlocked()) {
        // Forgetting the shown value makes the icon's next appearance jump to its state instead of
        // animating from an outdated one.
        lobbyProgressCached.reset();
        view::SetActive(lobbyIcon.Get(), false);
        return;
    }
    view::SetActive(lobbyIcon.Get(), true);
    const int target = Target();
    const bool active = data.IsRainbowFestActive();
    // An active event is drawn full whatever count is saved; otherwise the clamp covers a count
    // saved under a higher target.
    const int end = active ? target : engine::Mathf::Clamp(data.RainbowFestProgress(), 0, target);
    // The first showing has no earlier value and is drawn at once. Later ones run from the cached
    // value, downwards too: after a lost session with target 5 the ring goes from 5 to 0.
    if (lobbyProgressCached) PlayLobbyProgressAnim(*lobbyProgressCached, end, target, active, 0.5f, 0.3f);
    else PlayLobbyProgressAnim(end, end, target, active, 0, 0);
    lobbyProgressCached = end;
}

void RainbowFestManager::StopLobbyProgressAnim() {
    if (lobbyAnim_.IsRunning()) StopCoroutine(lobbyAnim_);
    lobbyAnim_.Reset();
}

void RainbowFestManager::PlayLobbyProgressAnim(int startProgress, int endProgress, int target, bool isActive, float duration,
                                               float delay) {
    StopLobbyProgressAnim();
    lobbyAnim_ = StartCoroutine(LobbyProgressAnim(startProgress, endProgress, target, isActive, duration, delay));
}

engine::Routine RainbowFestManager::LobbyProgressAnim(int start, int end, int target, bool isActive, float duration, float delay) {
    if (delay > 0) co_await engine::WaitForSeconds{delay};
    if (duration <= 0 || start == end) {
        SetLobbyProgress(end, target, isActive);
        co_return;
    }
    // Drawn as not active even when the event is, so the count stays visible while the ring fills;
    // the last call below switches to the active tag.
    SetLobbyProgress(start, target, false);
    std::function<void(float)> fill = [this, start, end, target](float t) {
        // From 2 to 3 with target 5, t = 0.6 gives 2.6: the text reads 3/5 while the ring stands
        // at 0.52.
        const float value = static_cast<float>(start) + static_cast<float>(end - start) * t;
        SetLobbyProgressVisual(engine::Mathf::RoundToInt(value), value, target, false);
    };
    co_await engine::NextFrame{};  // the ring starts moving in the frame after it shows the start
    co_await CoroutineHelper::Tween(duration, CoroutineHelper::EaseLinear, std::move(fill));
    SetLobbyProgress(end, target, isActive);
}

// A target of at least 1 keeps the division defined, and the clamp keeps the ratio within 0..1.
// When active, the text keeps its last count, as its tag is switched off for the other one.
void RainbowFestManager::SetLobbyProgress(int current, int target, bool isActive) {
    target = std::max(target, 1);
    current = engine::Mathf::Clamp(current, 0, target);
    if (auto* ring = lobbyProgressBarCtrl.Get()) ring->SetProgress(static_cast<float>(current) / static_cast<float>(target));
    view::SetActive(lobbyTagActive.Get(), isActive);
    view::SetActive(lobbyTag.Get(), !isActive);
    if (!isActive)
        if (auto* t = lobbyProgressText.Get()) t->SetText(Fraction(current, target));
}

// Draws one step of the fill. Text and ring take separate values so that the ring moves smoothly
// while the text shows whole numbers; the tags stay as SetLobbyProgress left them.
void RainbowFestManager::SetLobbyProgressVisual(int displayCurrent, float fillCurrent, int target, bool /*isActive*/) {
    target = std::max(target, 1);
    if (auto* t = lobbyProgressText.Get()) t->SetText(Fraction(engine::Mathf::Clamp(displayCurrent, 0, target), target));
    const float tf = static_cast<float>(target);
    if (auto* ring = lobbyProgressBarCtrl.Get())
        ring->SetProgress(engine::Mathf::Clamp01(engine::Mathf::Clamp(fillCurrent, 0.f, tf) / tf));
}

// ---------------------------------------------------------------- banner, popup and page

void RainbowFestManager::SetBar(ProgressBarCtrl_Rect_RainbowFest* bar) const {
    if (!bar) return;
    DataManager& data = DataManager::Instance();
    const int target = Target();
    if (data.IsRainbowFestActive()) bar->SetActive();
    else bar->SetProgress(engine::Mathf::Clamp(data.RainbowFestProgress(), 0, target), target, true);
}

void RainbowFestManager::RefreshLevelWinBanner() {
    if (!IsFeatureEnabled()) ClearDisabledState();
    DataManager& data = DataManager::Instance();
    const bool shown = data.GameMode == Mode::CLASSIC && IsFeatureEnabled() && data.IsRainbowFestUnlocked();
    view::SetActive(levelWinBanner.Get(), shown);
    if (shown) SetBar(levelWinProgressBarCtrl.Get());
}

void RainbowFestManager::OnLobbyClicked() {
    AudioManager::Instance().PlayAudioButtonPress();
    OpenPopup();
    FirebaseManager::Instance().LogRainbowFestLobbyClicked();
}

void RainbowFestManager::OpenPopup() {
    // Remote values may have changed since the icon was shown, so a click can still arrive for a
    // disabled feature.
    if (!IsFeatureEnabled()) {
        ClearDisabledState();
        view::SetActive(popup.Get(), false);
        return;
    }
    popup.Open();
    if (auto* t = popupInfoText.Get()) t->SetText("Win " + std::to_string(Target()) + " levels to activate Dazidav Eziv!");
    SetBar(popupProgressBarCtrl.Get());
    FirebaseManager::Instance().LogRainbowFestPopupShown();
}

void RainbowFestManager::ClosePopup() { popup.Close(); }

void RainbowFestManager::OnPopupExitClicked() {
    AudioManager::Instance().PlayAudioButtonPress();
    ClosePopup();
}

void RainbowFestManager::OnPopupInfoClicked() {
    AudioManager::Instance().PlayAudioButtonPress();
    popup.Report(AppWindow::PopupAction::OpenInfo);
    OpenPage();
    FirebaseManager::Instance().LogRainbowFestInfoClicked();
}

void RainbowFestManager::OpenPage() {
    if (!IsFeatureEnabled()) return;
    infoPage.Open();
    auto set = [](const engine::Ref<engine::Text>& t, const std::string& s) {
        if (auto* x = t.Get()) x->SetText(s);
    };
    set(info1Text, "Beat " + std::to_string(Target()) + " levels");
    set(info2Text, "Activate Dazidav Eziv!");
    set(info3Text, "Start each level with a rainbow tube!");
    set(info4Text, "Dazidav Eziv will be active until you fail once!");
    set(info5Text, "Rainbow Tube can receive any color balls!");
}

void RainbowFestManager::ClosePage() { infoPage.Close(); }

void RainbowFestManager::OnInfoPageClicked() {
    AudioManager::Instance().PlayAudioButtonPress();
    ClosePage();
}

void RainbowFestManager::OnPopupPlayClicked() {
    AudioManager::Instance().PlayAudioButtonPress();
    popup.Report(AppWindow::PopupAction::Play);
    ClosePopup();
    FirebaseManager::Instance().LogRainbowFestPlayClicked();
    DataManager& data = DataManager::Instance();
    // With no hearts left the refill popup takes over and the method ends, before the mode, the
    // home panel or the containers are touched.
    if (data.RemoteConfigData().life_system_enable && data.LiveHeartNum() == 0) {
        if (LifeSystemManager* life = LifeSystemManager::Instance()) life->OpenHeartRefillPopup(true);
        return;
    }
    // Set before LevelStart, so that the start finds classic as the mode whichever was chosen
    // last.
    data.GameMode = Mode::CLASSIC;
    if (HomeManager* home = HomeManager::Instance()) home->CloseHomePanel();
    if (ScenePlayManager* driver = ScenePlayManager::Instance()) {
        driver->ContainersClear();
        driver->LevelStart();
    }
}
