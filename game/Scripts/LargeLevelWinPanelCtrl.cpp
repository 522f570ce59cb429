#include "Scripts/LargeLevelWinPanelCtrl.h"

#include <algorithm>
#include <cmath>

#include "Scripts/Ad/AdMgr.h"
#include "Scripts/AppWindow.h"
#include "Scripts/AudioManager.h"
#include "Scripts/DataManager.h"
#include "Scripts/FirebaseManager.h"
#include "Scripts/MistplayManager.h"
#include "Scripts/PrizeWinAdd.h"
#include "Scripts/RainbowFestManager.h"
#include "Scripts/SkipTicketManager.h"
#include "Scripts/VictoryMultiCoinCtrl.h"
#include "Scripts/ViewHelpers.h"
#include "engine/Saturating.h"
#include "engine/Time.h"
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
    SetMultiCoinButtonCoeff(1);
    NextButtonUnlock();
    if (engine::GameObject* star = g_levelWinStar.Get()) star->SetActive(false);
    if (VictoryMultiCoinCtrl* bar = victoryMultiCoinCtrl.Get()) {
        bar->Init();
        bar->OnMultiNumChanged().Add(this, &LargeLevelWinPanelCtrl::SetMultiCoinButtonCoeff);
    }
    SetText(diamondLevelAddText, "+" + std::to_string(levelWinReward));
    if (RainbowFestManager* fest = RainbowFestManager::Instance()) fest->RefreshLevelWinBanner();
    MistplayManager::Instance().RefreshLargeLevelWinProgressState();
}

void LargeLevelWinPanelCtrl::OnDisable() {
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

void LargeLevelWinPanelCtrl::SetButtonsInteractable(bool on) {
    for (auto* b : {&tripleCoinButton, &nextLevelButton})
        if (engine::Button* button = b->Get(); button && button->gameObject()->activeSelf()) button->SetInteractable(on);
}

void LargeLevelWinPanelCtrl::NextButtonLock() {
    nextButtonLocked = true;
    SetButtonsInteractable(false);
}

void LargeLevelWinPanelCtrl::NextButtonUnlock() {
    nextButtonLocked = false;
    SetButtonsInteractable(true);
}

void LargeLevelWinPanelCtrl::LevelWinNextAdButtonPress() {
    MistplayManager::Instance().ResumeBannerAfterMistplayMilestone();
    if (nextButtonLocked || isCoinGranted) return;
    FirebaseManager::ReportPopupInteraction(AppWindow::Name::LevelWinPopup, AppWindow::PopupAction::WatchAd);
    NextButtonLock();
    const int m = victoryMultiCoinCtrl ? victoryMultiCoinCtrl->GetPressClaimCoeff() : 3;
    levelWinCoinClaim = engine::SaturatingMul(m, levelWinReward);
    if (claimRoutine) StopCoroutine(claimRoutine);
    claimRoutine = StartCoroutine(ClaimRoutine());
}

engine::Routine LargeLevelWinPanelCtrl::ClaimRoutine() {
    const int start = levelWinCoinClaimShow;
    float progress = 0;
    for (;;) {
        progress += engine::Time::deltaTime() / CLAIM_COUNT_TIME;
        if (progress >= 1) {
            levelWinCoinClaimShow = levelWinCoinClaim;
            SetText(diamondLevelAddText, "+" + std::to_string(levelWinCoinClaimShow));
            break;
        }
        const float v = static_cast<float>(start) + static_cast<float>(levelWinCoinClaim - start) * std::min(progress, 1.f);
        levelWinCoinClaimShow = engine::SaturatingRound<int>(v);
        SetText(diamondLevelAddText, "+" + std::to_string(levelWinCoinClaimShow));
        co_await engine::NextFrame{};
    }
    co_await engine::WaitForSeconds{CLAIM_HOLD_TIME};
    claimRoutine.Reset();
    MistplayManager::Instance().MoveFirstLevelWinHexToHomeIfNeeded();
    if (SkipTicketManager* chooser = SkipTicketManager::Instance()) {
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
    NextButtonUnlock();
}

void LargeLevelWinPanelCtrl::RestoreBaseAmount() {
    if (isCoinGranted) return;
    levelWinCoinClaimShow = levelWinReward;
    SetText(diamondLevelAddText, "+" + std::to_string(levelWinReward));
}

void LargeLevelWinPanelCtrl::NextChallengeMultiCoin() {
    if (isCoinGranted) return;
    AdMgr::Instance().MaskAd(Model_Ad::AdType::INTERSTITIAL);
    NextChallenge(levelWinCoinClaimShow);
}

void LargeLevelWinPanelCtrl::LevelWinNextButtonPress() {
    MistplayManager::Instance().ResumeBannerAfterMistplayMilestone();
    if (nextButtonLocked || isCoinGranted) return;
    FirebaseManager::ReportPopupInteraction(AppWindow::Name::LevelWinPopup, AppWindow::PopupAction::Continue);
    if (VictoryMultiCoinCtrl* bar = victoryMultiCoinCtrl.Get()) (void)bar->GetPressClaimCoeff();
    NextChallenge(levelWinReward);
}

void LargeLevelWinPanelCtrl::NextChallenge(int coinAdd) {
    // One grant per showing: a late payout or a second press adds nothing.
    if (isCoinGranted) return;
    isCoinGranted = true;
    SetText(diamondLevelAddText, "+" + std::to_string(coinAdd));
    if (engine::GameObject* star = g_levelWinStar.Get()) star->SetActive(true);
    DataManager& data = DataManager::Instance();
    const int coins = data.Diamond();
    const int after = engine::SaturatingAdd(coins, engine::NonNegative(coinAdd));
    if (PrizeWinAdd* prize = prizeWinCoinCtrl.Get()) prize->CoinPrizeAddInit(coins, after, 0.3f, 1.f);
    data.SetDiamond(after);
    NextButtonLock();
}
