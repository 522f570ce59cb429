/*
 * Holds the button lock and the single coin grant behind the win panels. Both ways of paying meet
 * in NextChallenge, where isCoinGranted lets one call through; a derived panel clears that flag
 * and unlocks the buttons for its next showing.
 */
#include "Scripts/LevelWinPanelCtrl.h"

#include <string>

#include "Scripts/Ad/AdMgr.h"
#include "Scripts/Ad/Model_Ad.h"
#include "Scripts/DataManager.h"
#include "Scripts/PrizeWinAdd.h"
#include "Scripts/ViewHelpers.h"
#include "engine/Saturating.h"
#include "engine/ui/UI.h"

std::vector<engine::Button*> LevelWinPanelCtrl::PanelButtons() const {
    return {tripleCoinButton.Get(), nextLevelButton.Get()};
}

void LevelWinPanelCtrl::SetButtonsInteractable(bool on) {
    for (engine::Button* button : PanelButtons())
        if (button && button->gameObject()->activeSelf()) button->SetInteractable(on);
}

void LevelWinPanelCtrl::NextButtonLock() {
    nextButtonLocked = true;
    SetButtonsInteractable(false);
}

void LevelWinPanelCtrl::NextButtonUnlock() {
    nextButtonLocked = false;
    SetButtonsInteractable(true);
}

void LevelWinPanelCtrl::ShowPlusAmount(int amount) { view::SetText(diamondLevelAddText, "+" + std::to_string(amount)); }

void LevelWinPanelCtrl::NextChallengeMultiCoin() {
    if (isCoinGranted) return;
    // Masked before the grant, because the grant lights the star that leads on to the next level.
    AdMgr::Instance().MaskAd(Model_Ad::AdType::INTERSTITIAL);
    NextChallenge(levelWinCoinClaimShow);
}

void LevelWinPanelCtrl::NextChallenge(int coinAdd) {
    // One grant per showing: a late payout or a second press adds nothing.
    if (isCoinGranted) return;
    // Set before any other call, so that a grant arriving from within OnStarLit is refused too.
    isCoinGranted = true;
    NextButtonLock();
    ShowPlusAmount(coinAdd);
    if (engine::GameObject* star = g_levelWinStar.Get()) {
        star->SetActive(true);
        OnStarLit(*star, coinAdd);
    }
    DataManager& data = DataManager::Instance();
    const int coins = data.Diamond();
    // A negative amount counts as 0, and a total beyond the int range stops at its limit instead
    // of wrapping.
    const int after = engine::SaturatingAdd(coins, engine::NonNegative(coinAdd));
    if (PrizeWinAdd* prize = prizeWinCoinCtrl.Get()) prize->CoinPrizeAddInit(coins, after, prizeShowTime_, 1.f);
    data.SetDiamond(after);
}
