/*
 * Runs one showing of the win panel, from drawing the base reward to granting either that base or
 * a multiple of it. OnEnable resets the amounts and listens to the multiplier bar, which keeps the
 * claim button's texts current. A claim locks the buttons, fixes the multiplied amount and hands
 * over to ClaimRoutine, whose chooser callbacks end in the base class's grant or in
 * RestoreBaseAmount. OnDisable undoes the subscription and stops a running claim.
 */
#include "Scripts/LargeLevelWinPanelCtrl.h"

#include <algorithm>

#include "Scripts/AppWindow.h"
#include "Scripts/AudioManager.h"
#include "Scripts/CoroutineHelper.h"
#include "Scripts/DataManager.h"
#include "Scripts/FirebaseManager.h"
#include "Scripts/MistplayManager.h"
#include "Scripts/RainbowFestManager.h"
#include "Scripts/SkipTicketManager.h"
#include "Scripts/VictoryMultiCoinCtrl.h"
#include "Scripts/ViewHelpers.h"
#include "engine/Saturating.h"
#include "engine/ui/UI.h"

namespace {
using view::SetText;
}  // namespace

void LargeLevelWinPanelCtrl::Awake() {
    if (engine::Button* b = tripleCoinButton.Get())
        b->onClick.AddFor(this, [this] {
            LevelWinNextAdButtonPress();
            AudioManager::Instance().PlayAudioButtonPress();
        });
    if (engine::Button* b = nextLevelButton.Get())
        b->onClick.AddFor(this, [this] {
            LevelWinNextButtonPress();
            AudioManager::Instance().PlayAudioButtonPress();
        });
}

void LargeLevelWinPanelCtrl::OnEnable() {
    levelWinReward = DataManager::Instance().GameStartConfigs().LevelWinReward();
    isCoinGranted = false;
    SetText(normalCoinNumText, std::to_string(levelWinReward));
    levelWinCoinClaimShow = levelWinReward;
    // Shows the plain base until the bar reports a multiple. It multiplies levelWinReward, so the
    // reward has to be drawn first.
    SetMultiCoinButtonCoeff(1);
    NextButtonUnlock();
    if (engine::GameObject* star = g_levelWinStar.Get()) star->SetActive(false);
    if (VictoryMultiCoinCtrl* bar = victoryMultiCoinCtrl.Get()) {
        bar->Init();
        // Paired with the Remove in OnDisable; otherwise each new showing would add another
        // listener.
        bar->OnMultiNumChanged().Add(this, &LargeLevelWinPanelCtrl::SetMultiCoinButtonCoeff);
    }
    ShowPlusAmount(levelWinReward);
    if (RainbowFestManager* fest = RainbowFestManager::Instance()) fest->RefreshLevelWinBanner();
    MistplayManager::Instance().RefreshLargeLevelWinProgressState();
}

void LargeLevelWinPanelCtrl::OnDisable() {
    // A claim left running would go on to open the chooser for a panel that is already hidden.
    if (claimRoutine) StopCoroutine(claimRoutine);
    claimRoutine.Reset();
    if (VictoryMultiCoinCtrl* bar = victoryMultiCoinCtrl.Get()) bar->OnMultiNumChanged().Remove(this, &LargeLevelWinPanelCtrl::SetMultiCoinButtonCoeff);
    if (engine::GameObject* star = g_levelWinStar.Get()) star->SetActive(false);
    MistplayManager::Instance().HideLargeLevelWinProgressState();
}

void LargeLevelWinPanelCtrl::SetMultiCoinButtonCoeff(int multipleNum) {
    SetText(tripleCoinClaimText, "Claim\r\nx" + std::to_string(multipleNum));
    SetText(tripleCoinNumText, std::to_string(engine::SaturatingMul(multipleNum, levelWinReward)));
}

void LargeLevelWinPanelCtrl::LevelWinNextAdButtonPress() {
    // Stands before the guard, so even a press that is then refused resumes the banner.
    MistplayManager::Instance().ResumeBannerAfterMistplayMilestone();
    if (nextButtonLocked || isCoinGranted) return;
    FirebaseManager::ReportPopupInteraction(AppWindow::Name::LevelWinPopup, AppWindow::PopupAction::WatchAd);
    NextButtonLock();
    // Without a bar the multiple is 3: a base of 20 then claims 60.
    const int m = victoryMultiCoinCtrl ? victoryMultiCoinCtrl->GetPressClaimCoeff() : 3;
    levelWinCoinClaim = engine::SaturatingMul(m, levelWinReward);
    if (claimRoutine) StopCoroutine(claimRoutine);
    claimRoutine = StartCoroutine(ClaimRoutine());
}

engine::Routine LargeLevelWinPanelCtrl::ClaimRoutine() {
    // Copied because the tween below overwrites levelWinCoinClaimShow on every step.
    const int start = levelWinCoinClaimShow;
    // Made outside the co_await expression: GCC 12 mishandles temporaries there.
    engine::Routine count = CoroutineHelper::Tween(CLAIM_COUNT_TIME, CoroutineHelper::EaseLinear, [this, start](float e) {
        const float v = static_cast<float>(start) + static_cast<float>(levelWinCoinClaim - start) * e;
        // Counting from 20 to 100, e = 0.5 shows 60. The last step takes the integer itself, since
        // a float cannot hold every large int exactly.
        levelWinCoinClaimShow = e >= 1 ? levelWinCoinClaim : engine::SaturatingRound<int>(v);
        ShowPlusAmount(levelWinCoinClaimShow);
    });
    co_await count;
    co_await engine::WaitForSeconds{CLAIM_HOLD_TIME};
    // Dropped before the calls below, so that an OnDisable they bring about does not stop the
    // routine while it is still running them.
    claimRoutine.Reset();
    MistplayManager::Instance().MoveFirstLevelWinHexToHomeIfNeeded();
    if (SkipTicketManager* chooser = SkipTicketManager::Instance()) {
        // The chooser may answer after the panel is gone or hidden, so the callbacks hold a Ref
        // and check it instead of using this directly.
        engine::Ref<LargeLevelWinPanelCtrl> self(this);
        chooser->OpenSkipTicketChoose(
            SkipTicketManager::SkipTicketRewardType::LEVEL_WIN_MULTI_COIN, levelWinCoinClaim,
            [self] {
                if (LargeLevelWinPanelCtrl* p = self.Get(); p && p->isActiveAndEnabled()) p->NextChallengeMultiCoin();
            },
            // Left without the multiplied coins: the panel shows again what Next pays.
            [self] {
                if (LargeLevelWinPanelCtrl* p = self.Get(); p && p->isActiveAndEnabled()) p->RestoreBaseAmount();
            });
    }
    // If the payout has already arrived, presses are still refused by isCoinGranted.
    NextButtonUnlock();
}

void LargeLevelWinPanelCtrl::RestoreBaseAmount() {
    // After a grant the label must keep the amount that was paid.
    if (isCoinGranted) return;
    levelWinCoinClaimShow = levelWinReward;
    ShowPlusAmount(levelWinReward);
}

void LargeLevelWinPanelCtrl::LevelWinNextButtonPress() {
    MistplayManager::Instance().ResumeBannerAfterMistplayMilestone();
    if (nextButtonLocked || isCoinGranted) return;
    FirebaseManager::ReportPopupInteraction(AppWindow::Name::LevelWinPopup, AppWindow::PopupAction::Continue);
    // Called only for its effect on the bar; the multiple is discarded because Next pays the base.
    if (VictoryMultiCoinCtrl* bar = victoryMultiCoinCtrl.Get()) (void)bar->GetPressClaimCoeff();
    NextChallenge(levelWinReward);
}
