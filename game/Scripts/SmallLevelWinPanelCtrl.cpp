/*
 * Offers two ways out of a won level: take the base reward now, or watch the amount count up to
 * its multiple and then ask for a rewarded advertisement. OnEnable draws the reward and picks
 * which buttons show, the press handlers start one of the two ways, and both end in the inherited
 * grant. They share the button lock and isCoinGranted, which keep a second press from starting
 * another payout.
 */
#include "Scripts/SmallLevelWinPanelCtrl.h"

#include <algorithm>

#include "Scripts/Ad/Model_Ad.h"
#include "Scripts/AppWindow.h"
#include "Scripts/AudioManager.h"
#include "Scripts/DataManager.h"
#include "Scripts/FirebaseManager.h"
#include "Scripts/LevelWinStar.h"
#include "Scripts/RewardedAdPort.h"
#include "Scripts/ViewHelpers.h"
#include "engine/Saturating.h"
#include "engine/Time.h"
#include "engine/ui/UI.h"

namespace {
using view::SetText;
}  // namespace

void SmallLevelWinPanelCtrl::Awake() {
    if (engine::Button* b = tripleCoinButton.Get())
        b->onClick.AddFor(this, [this] {
            LevelWinNextAdButtonPress();
            AudioManager::Instance().PlayAudioButtonPress();
        });
    // Both "next" buttons share one handler, since OnEnable shows just one of the two.
    for (auto* ref : {&nextLevelButton, &nextPureButton})
        if (engine::Button* b = ref->Get())
            b->onClick.AddFor(this, [this] {
                LevelWinNextButtonPress();
                AudioManager::Instance().PlayAudioButtonPress();
            });
}

void SmallLevelWinPanelCtrl::OnEnable() {
    isCoinGranted = false;
    if (engine::GameObject* star = g_levelWinStar.Get()) star->SetActive(false);
    // Read once per showing to choose the layout. Whether an advertisement is really loaded is
    // asked again on the press.
    isRewardedNonEmpty = Model_Ad::Instance().IsRewardedNonEmpty();
    view::SetActive(tripleCoinButton, isRewardedNonEmpty);
    view::SetActive(nextLevelButton, isRewardedNonEmpty);
    view::SetActive(nextPureButton, !isRewardedNonEmpty);
    NextButtonUnlock();
    levelWinReward = DataManager::Instance().GameStartConfigs().LevelWinReward();
    levelWinCoinClaimShow = levelWinReward;
    ShowPlusAmount(levelWinReward);
}

void SmallLevelWinPanelCtrl::OnDisable() {
    if (countUpRoutine) StopCoroutine(countUpRoutine);
    countUpRoutine.Reset();
    if (engine::GameObject* star = g_levelWinStar.Get()) star->SetActive(false);
}

std::vector<engine::Button*> SmallLevelWinPanelCtrl::PanelButtons() const {
    return {tripleCoinButton.Get(), nextLevelButton.Get(), nextPureButton.Get()};
}

void SmallLevelWinPanelCtrl::LevelWinNextAdButtonPress() {
    if (nextButtonLocked || isCoinGranted) return;
    FirebaseManager::ReportPopupInteraction(AppWindow::Name::LevelWinPopup, AppWindow::PopupAction::WatchAd);
    // Restarts the count from the base, so a press after an advertisement that paid nothing does
    // not begin at the full amount.
    levelWinCoinClaimShow = levelWinReward;
    if (!RewardedAdPort::IsLoaded()) {
        RewardedAdPort::PopupNotReady();
        return;
    }
    NextButtonLock();
    levelWinCoinClaim = engine::SaturatingMul(levelWinReward, levelWinMultiCoeff);
    if (countUpRoutine) StopCoroutine(countUpRoutine);
    countUpRoutine = StartCoroutine(CountUpRoutine());
}

// At 60 frames a second the step is 500 / 60 = 8, so a base of 20 reaches 60 in five frames. The
// min stops the last step from overshooting.
engine::Routine SmallLevelWinPanelCtrl::CountUpRoutine() {
    while (levelWinCoinClaimShow < levelWinCoinClaim) {
        // At least one coin a frame: a very high frame rate still ends the count.
        const int step = std::max(1, static_cast<int>(engine::Time::deltaTime() * COUNT_PER_SECOND));
        levelWinCoinClaimShow = std::min(levelWinCoinClaim, engine::SaturatingAdd(levelWinCoinClaimShow, step));
        ShowPlusAmount(levelWinCoinClaimShow);
        co_await engine::NextFrame{};
    }
    co_await engine::WaitForSeconds{COUNT_HOLD_TIME};
    // The handle is dropped and the buttons are unlocked before Show: OnDisable then has no
    // routine to stop, and the player can still press a button if the reward callback does not
    // come.
    countUpRoutine.Reset();
    NextButtonUnlock();
    engine::Ref<SmallLevelWinPanelCtrl> self(this);
    RewardedAdPort::Show(
        "LevelTribleCoin",
        [self] {
            // The panel may be destroyed or hidden by the time the reward arrives; then nothing is
            // granted from here.
            if (SmallLevelWinPanelCtrl* p = self.Get(); p && p->isActiveAndEnabled()) p->NextChallengeMultiCoin();
        },
        {});
}

void SmallLevelWinPanelCtrl::LevelWinNextButtonPress() {
    if (nextButtonLocked || isCoinGranted) return;
    FirebaseManager::ReportPopupInteraction(AppWindow::Name::LevelWinPopup, AppWindow::PopupAction::Continue);
    NextChallenge(levelWinReward);
}

void SmallLevelWinPanelCtrl::OnStarLit(engine::GameObject& star, int coinAdd) {
    // With a base of 20, a coinAdd of 60 passes true and 20 passes false.
    if (LevelWinStar* s = star.GetComponent<LevelWinStar>()) s->AnimationStart(coinAdd != levelWinReward);
}
