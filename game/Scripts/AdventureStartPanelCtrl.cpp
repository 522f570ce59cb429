/*
 * Runs the adventure popups for a new event, its expiry, the theme trial and a won level. The
 * first three share the fade in AdventureFadePopupCtrl: a button press starts a fade-out, and the
 * panel is closed through AdventureManager only from a callback after that fade. The win popup has
 * its own pair of fades, which grow the won puzzle piece and later fly it back to its place on the
 * card. OnClosed on the start and expiry popups is static, set by an opener and consumed by one
 * closing.
 */
#include "Scripts/AdventureStartPanelCtrl.h"

#include <utility>

#include "Scripts/Ad/AdLoadingManager.h"
#include "Scripts/Ad/AdMgr.h"
#include "Scripts/AdventureDataManager.h"
#include "Scripts/AdventureManager.h"
#include "Scripts/AdventurePopupFade.h"
#include "Scripts/AdventurePuzzlePieceCtrl.h"
#include "Scripts/AdventureRewardPanelCtrl.h"
#include "Scripts/AudioManager.h"
#include "Scripts/CoroutineHelper.h"
#include "Scripts/DataManager.h"
#include "Scripts/FirebaseManager.h"
#include "Scripts/ScenePlayManager.h"
#include "Scripts/SettingCtrl.h"
#include "Scripts/TimerManager.h"
#include "engine/GameObject.h"
#include "engine/Runtime.h"

using AdventurePopupFade::Lerp;

namespace {
void Bind(engine::Ref<engine::Button>& b, engine::Component* owner, std::function<void()> fn) {
    if (engine::Button* button = b.Get()) button->onClick.AddFor(owner, std::move(fn));
}
// Wraps a method as a button handler. It keeps an engine::Ref and looks the component up on each
// press, so a null result makes the press do nothing.
template <class T>
std::function<void()> Call(T* self, void (T::*method)()) {
    engine::Ref<T> ref(self);
    return [ref, method] {
        if (T* t = ref.Get()) (t->*method)();
    };
}
// Empties the stored action before calling it, so a repeated call finds nothing to run and the
// action itself may store a new one.
void RunOnce(std::function<void()>& action) {
    if (auto a = std::exchange(action, nullptr)) a();
}
void InitCard(engine::Ref<AdventureRewardCard>& card, int para) {
    if (AdventureRewardCard* c = card.Get()) c->Init(para);
}
void Scale(engine::GameObject* o, float s) {
    if (o) o->transform()->SetLocalScale({s, s, s});
}
}  // namespace

// ---- The pattern ----------------------------------------------------------------------------------

void AdventureFadePopupCtrl::Awake() {
    if (!backgroundImage) backgroundImage = GetComponent<engine::Image>();
    // The rest position is taken once, before any fade moves the panel. Fades compute from this
    // value rather than the current position, so repeated openings do not drift.
    if (engine::GameObject* p = panel.Get()) panelInitPosition = p->transform()->position();
}

// Replaces any running fade. The replaced fade's callback is dropped, not called, since it runs
// only after its tween ends.
void AdventureFadePopupCtrl::PlayFadeAnim(bool isFadeIn, std::function<void()> onComplete) {
    StopFadeAnim();
    fadeAnim = StartCoroutine(Fade(isFadeIn, std::move(onComplete), 0, nullptr));
}

// Calls onFadeOut when the popup has faded, then waits delay seconds before onComplete.
void AdventureFadePopupCtrl::PlayFadeOutWithDelayAnim(std::function<void()> onFadeOut, std::function<void()> onComplete, float delay) {
    StopFadeAnim();
    fadeAnim = StartCoroutine(Fade(false, std::move(onFadeOut), delay, std::move(onComplete)));
}

void AdventureFadePopupCtrl::StopFadeAnim() {
    if (fadeAnim.IsRunning()) StopCoroutine(fadeAnim);
    fadeAnim = {};
}

// The common routine behind both play methods, in fixed order: tween, onComplete, delay,
// afterDelay.
engine::Routine AdventureFadePopupCtrl::Fade(bool isFadeIn, std::function<void()> onComplete, float delay,
                                             std::function<void()> afterDelay) {
    // Read once up front, so the whole flight aims at one point even if the target changes
    // meanwhile.
    const engine::Vector3 target = FadeOutTarget();
    // Opening scales the panel in place at its rest position. Closing shrinks it while moving it
    // to the target: at p = 0.25 it has scale 0.75 and has covered a quarter of the way.
    std::function<void(float)> step = [this, isFadeIn, target](float p) {
        if (engine::Image* bg = backgroundImage.Get())
            bg->SetColor({0, 0, 0, isFadeIn ? AdventurePopupFade::OpenAlpha(p) : Lerp(AdventurePopupFade::DIM_ALPHA, 0, p)});
        if (engine::GameObject* c = panel.Get()) {
            Scale(c, isFadeIn ? AdventurePopupFade::OpenScale(p) : 1 - p);
            c->transform()->SetPosition(isFadeIn ? panelInitPosition : panelInitPosition + (target - panelInitPosition) * p);
        }
    };
    co_await CoroutineHelper::Tween(AdventurePopupFade::DURATION, CoroutineHelper::EaseLinear, std::move(step), {.startNow = true});
    if (onComplete) onComplete();
    // A plain fade passes no second callback and ends here without waiting.
    if (!afterDelay) co_return;
    co_await engine::WaitForSeconds{delay};
    afterDelay();
}

// ---- New event ------------------------------------------------------------------------------------

void AdventureStartPanelCtrl::Awake() {
    // This override replaces the base Awake, so it must call it; otherwise panelInitPosition would
    // not be recorded.
    AdventureFadePopupCtrl::Awake();
    Bind(playButton, this, Call(this, &AdventureStartPanelCtrl::OnPlayButtonClicked));
    Bind(exitButton, this, Call(this, &AdventureStartPanelCtrl::OnExitButtonClicked));
    Bind(laterButton, this, Call(this, &AdventureStartPanelCtrl::OnLaterButtonClicked));
}

// The theme card shows the theme numbered like the current event. The booster card gets 0, which
// makes AdventureRewardCard_BoosterFree keep its built texts.
void AdventureStartPanelCtrl::OnEnable() {
    InitCard(themeRewardCardCtrl, DataManager::Instance().AdventureEvent());
    InitCard(boosterFreeRewardCardCtrl, 0);
    PlayFadeAnim(true, nullptr);
    // Called directly so the time left is right at once instead of after the first timer tick.
    RefreshView();
    TimerManager::Instance().On200MsTimerAction.Add(this, &AdventureStartPanelCtrl::RefreshView);
}

void AdventureStartPanelCtrl::OnDisable() {
    // Pairs with the Add in OnEnable. Without it the timer would keep refreshing a disabled popup,
    // and each reopening would add another subscription.
    TimerManager::Instance().On200MsTimerAction.Remove(this, &AdventureStartPanelCtrl::RefreshView);
    AdventureFadePopupCtrl::OnDisable();
}

void AdventureStartPanelCtrl::RefreshView() {
    if (engine::Text* t = leftTimeText.Get()) t->SetText(AdventureDataManager::Instance().AdventureEventLeftTimeString());
}

void AdventureStartPanelCtrl::OnExitButtonClicked() {
    AudioManager::Instance().PlayAudioButtonPress();
    // The callback captures nothing and uses only static members and singletons, so it does not
    // depend on this panel. OnClosed runs before the panel is closed.
    PlayFadeAnim(false, [] {
        RunOnce(OnClosed);
        if (AdventureManager* m = AdventureManager::Instance()) m->CloseAdventureStartPanel();
    });
}

// Reports the choice, then takes the exit path, which also plays the button sound. The exit button
// itself reports nothing.
void AdventureStartPanelCtrl::OnLaterButtonClicked() {
    FirebaseManager::ReportPopupInteraction(AppWindow::Name::AdventureStartPopup, AppWindow::PopupAction::Later);
    OnExitButtonClicked();
}

// OnClosed runs as soon as the popup has faded; the adventure panel opens only after the further
// delay.
void AdventureStartPanelCtrl::OnPlayButtonClicked() {
    AudioManager::Instance().PlayAudioButtonPress();
    FirebaseManager::ReportPopupInteraction(AppWindow::Name::AdventureStartPopup, AppWindow::PopupAction::Play);
    PlayFadeOutWithDelayAnim([] { RunOnce(OnClosed); },
                             [] {
                                 AdventureManager* m = AdventureManager::Instance();
                                 // The adventure panel is opened before this one is closed. The
                                 // log entry between them is written even when there is no
                                 // AdventureManager.
                                 if (m) m->OpenAdventurePanel(false);
                                 DataManager& data = DataManager::Instance();
                                 FirebaseManager::Instance().LogAdventureModeEnter(data.ClassicLevel(), data.AdventureEvent());
                                 if (m) m->CloseAdventureStartPanel();
                             });
}

// ---- Expiry ---------------------------------------------------------------------------------------

void AdventureExpirePanelCtrl::Awake() {
    AdventureFadePopupCtrl::Awake();
    Bind(exitButton, this, Call(this, &AdventureExpirePanelCtrl::OnExitButtonClicked));
    Bind(continueButton, this, Call(this, &AdventureExpirePanelCtrl::OnContinueButtonClicked));
}

// Same cards as the start popup, but with no countdown, so no timer subscription is needed.
void AdventureExpirePanelCtrl::OnEnable() {
    InitCard(themeRewardCardCtrl, DataManager::Instance().AdventureEvent());
    InitCard(boosterFreeRewardCardCtrl, 0);
    PlayFadeAnim(true, nullptr);
}

void AdventureExpirePanelCtrl::OnExitButtonClicked() {
    AudioManager::Instance().PlayAudioButtonPress();
    // OnClosed is used up here, so an opener has to set it again for the next showing.
    PlayFadeAnim(false, [] {
        RunOnce(OnClosed);
        if (AdventureManager* m = AdventureManager::Instance()) m->CloseAdventureExpirePanel();
    });
}

// Differs from the exit button only in the report; sound, fade and closing come from
// OnExitButtonClicked.
void AdventureExpirePanelCtrl::OnContinueButtonClicked() {
    FirebaseManager::ReportPopupInteraction(AppWindow::Name::AdventureExpirePopup, AppWindow::PopupAction::Continue);
    OnExitButtonClicked();
}

// ---- Theme trial ----------------------------------------------------------------------------------

void AdventureThemeTryPanelCtrl::Awake() {
    AdventureFadePopupCtrl::Awake();
    Bind(tryButton, this, Call(this, &AdventureThemeTryPanelCtrl::OnTryButtonClicked));
    Bind(exitButton, this, Call(this, &AdventureThemeTryPanelCtrl::OnExitButtonClicked));
    Bind(revertButton, this, Call(this, &AdventureThemeTryPanelCtrl::OnRevertButtonClicked));
}

// Makes the closing popup shrink into the settings button instead of the base class's target.
engine::Vector3 AdventureThemeTryPanelCtrl::FadeOutTarget() const { return SettingCtrl::SettingButtonPosition; }

// Puts the player's chosen ball theme next to the event's theme, which is the one on trial.
void AdventureThemeTryPanelCtrl::OnEnable() {
    InitCard(themePreviousCardCtrl, DataManager::Instance().BallChoose());
    InitCard(themeTrialCardCtrl, DataManager::Instance().AdventureEvent());
    PlayFadeAnim(true, nullptr);
}

void AdventureThemeTryPanelCtrl::OnExitButtonClicked() {
    AudioManager::Instance().PlayAudioButtonPress();
    PlayFadeAnim(false, [] {
        if (AdventureManager* m = AdventureManager::Instance()) m->CloseAdventureThemeTryPanel();
    });
}

// Accepting only closes the popup: the trial flag is left as it is, unlike in
// OnRevertButtonClicked.
void AdventureThemeTryPanelCtrl::OnTryButtonClicked() {
    FirebaseManager::ReportPopupInteraction(AppWindow::Name::AdventureThemeTryPopup, AppWindow::PopupAction::TryTheme);
    OnExitButtonClicked();
}

void AdventureThemeTryPanelCtrl::OnRevertButtonClicked() {
    AudioManager::Instance().PlayAudioButtonPress();
    FirebaseManager::ReportPopupInteraction(AppWindow::Name::AdventureThemeTryPopup, AppWindow::PopupAction::RevertTheme);
    PlayFadeAnim(false, [] {
        if (AdventureManager* m = AdventureManager::Instance()) m->CloseAdventureThemeTryPanel();
        // The flag is cleared before the restart below, so LevelStart already runs with the trial
        // off.
        DataManager::Instance().SetIsAdventureBallTrying(false);
        if (ScenePlayManager* driver = ScenePlayManager::Instance()) {
            // The old containers are cleared first, so the level starts again from an empty board.
            driver->ContainersClear();
            driver->LevelStart();
        }
    });
}

// ---- Level won ------------------------------------------------------------------------------------

void AdventureWinPanelCtrl::Awake() {
    if (!backgroundImage) backgroundImage = GetComponent<engine::Image>();
    Bind(continueButton, this, Call(this, &AdventureWinPanelCtrl::OnContinueButtonClick));
}

// Needs both the selected piece on the card and the popup's own piece; if either is missing, no
// fade starts.
void AdventureWinPanelCtrl::OnEnable() {
    AdventurePuzzlePieceCtrl* won = AdventureDataManager::Instance().SelectAdventurePuzzlePieceCtrl();
    AdventurePuzzlePieceCtrl* shown = puzzlePieceCtrl.Get();
    if (!won || !shown) return;
    // Kept for FadeOut, which flies the popup's piece to this world position.
    pieceTargetPosition = won->transform()->position();
    const float root = won->RootSize();
    // Scales the copied piece to one display size whatever the card's grid: a piece with twice the
    // root size gets half the scale. A root size of 0 falls back to 1, avoiding a division by
    // zero.
    pieceScale = root > 0 ? NORMAL_SIZE * NORMAL_SHAPE_SIZE / root : 1.f;
    // CopyConfig comes first because SetState draws from the picture and cell it copies; SetState
    // then hides the outline.
    shown->CopyConfig(won);
    shown->SetState(AdventurePuzzlePieceCtrl::State::UNLOCKED_ALL);
    PlayFadeAnim(true);
}

void AdventureWinPanelCtrl::PlayFadeAnim(bool isFadeIn) {
    StopFadeAnim();
    if (gameObject()->activeInHierarchy()) fadeAnim = StartCoroutine(isFadeIn ? FadeIn(0.5f) : FadeOut(0.5f));
}

void AdventureWinPanelCtrl::StopFadeAnim() {
    if (fadeAnim.IsRunning()) StopCoroutine(fadeAnim);
    fadeAnim = {};
}

// Play is stopped before the adventure panel opens, and the fade starts last, once this popup is
// back on top.
void AdventureWinPanelCtrl::OnContinueButtonClick() {
    AudioManager::Instance().PlayAudioButtonPress();
    FirebaseManager::ReportPopupInteraction(AppWindow::Name::AdventureWinPopup, AppWindow::PopupAction::Continue);
    if (ScenePlayManager* driver = ScenePlayManager::Instance()) driver->StopPlay();
    if (AdventureManager* m = AdventureManager::Instance()) m->OpenAdventurePanel(true);
    // The panel opens beneath: the piece flies over it to its place, then this popup closes.
    PopupStack::BringToTop(gameObject());
    PlayFadeAnim(false);
}

// The piece grows in the first half and the button in the second: p = 0.25 gives the piece half of
// pieceScale, and p = 0.75 gives the button 0.5.
engine::Routine AdventureWinPanelCtrl::FadeIn(float duration) {
    engine::Button* button = continueButton.Get();
    if (button) button->SetInteractable(false);
    // An earlier FadeOut leaves the piece at its card position, so it is put back before growing.
    if (AdventurePuzzlePieceCtrl* piece = puzzlePieceCtrl.Get()) piece->transform()->SetLocalPosition(PUZZLE_PIECE_LOCAL_POSITION);
    std::function<void(float)> step = [this](float p) {
        if (engine::Image* bg = backgroundImage.Get()) bg->SetColor({0, 0, 0, Lerp(0, AdventurePopupFade::DIM_ALPHA, p)});
        Scale(glow.Get(), p);
        if (AdventurePuzzlePieceCtrl* piece = puzzlePieceCtrl.Get()) Scale(piece->gameObject(), p < 0.5f ? Lerp(0, pieceScale, 2 * p) : pieceScale);
        if (engine::Button* b = continueButton.Get()) Scale(b->gameObject(), p < 0.5f ? 0.f : Lerp(0, 1, 2 * (p - 0.5f)));
    };
    co_await CoroutineHelper::Tween(duration, CoroutineHelper::EaseLinear, std::move(step), {.startNow = true});
    // Looked up again because the button may have gone while the routine was suspended.
    if ((button = continueButton.Get())) button->SetInteractable(true);
}

// Shrinks the piece to nothing while it flies to pieceTargetPosition; halfway through it is midway
// there at half of pieceScale.
engine::Routine AdventureWinPanelCtrl::FadeOut(float duration) {
    if (engine::Button* b = continueButton.Get()) b->SetInteractable(false);
    AdventurePuzzlePieceCtrl* piece = puzzlePieceCtrl.Get();
    // The start point is fixed before the tween. Reading the moving position in each step would
    // bend the linear flight.
    const engine::Vector3 from = piece ? piece->transform()->position() : engine::Vector3{};
    std::function<void(float)> step = [this, from](float p) {
        if (engine::Image* bg = backgroundImage.Get()) bg->SetColor({0, 0, 0, Lerp(AdventurePopupFade::DIM_ALPHA, 0, p)});
        Scale(glow.Get(), 1 - p);
        if (AdventurePuzzlePieceCtrl* piece = puzzlePieceCtrl.Get()) {
            Scale(piece->gameObject(), Lerp(pieceScale, 0, p));
            piece->transform()->SetPosition(from + (pieceTargetPosition - from) * p);
        }
        if (engine::Button* b = continueButton.Get()) Scale(b->gameObject(), 1 - p);
    };
    co_await CoroutineHelper::Tween(duration, CoroutineHelper::EaseLinear, std::move(step), {.startNow = true});
    // The popup is closed inside the ad loading callback, not straight after the fade, and the
    // interstitial is requested after that.
    AdLoadingManager::ShowAdLoading([] {
        if (AdventureManager* m = AdventureManager::Instance()) m->CloseAdventureWinPanel();
        AdMgr::Instance().ShowAd(Model_Ad::AdType::INTERSTITIAL, "AdventureWin", nullptr, nullptr, nullptr);
    });
}

namespace {
// What the last opener asked for goes with the world (a closing callback may hold the opener's objects).
const engine::ResetHook kReset("adventure start and expire panels", [] {
    // These static values are shared by successive panels, so destroying a panel does not clear
    // them.
    AdventureStartPanelCtrl::EndPosition = {};
    AdventureStartPanelCtrl::OnClosed = nullptr;
    AdventureExpirePanelCtrl::EndPosition = {};
    AdventureExpirePanelCtrl::OnClosed = nullptr;
});
}  // namespace
