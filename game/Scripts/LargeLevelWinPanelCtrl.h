#pragma once
// LargeLevelWinPanelCtrl: the level-win panel with the sweeping multiplier bar.  Each showing draws
// a fresh base reward from the coin bands; the claim button stops the bar, counts the plus amount
// up to base x multiple in 0.5 s and offers it through the advertisement-or-ticket chooser; "Next"
// grants the base.  Coins are granted once per showing, whatever mix of presses, payouts and closes
// arrives; the star object then leads on to the next level.
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Object.h"
#include "engine/Routine.h"

class PrizeWinAdd;
class VictoryMultiCoinCtrl;
namespace engine {
class Button;
class Text;
}  // namespace engine

class LargeLevelWinPanelCtrl : public engine::Component {
public:
    static constexpr float CLAIM_COUNT_TIME = 0.5f;
    static constexpr float CLAIM_HOLD_TIME = 0.2f;

    // ---- Editor-set
    engine::Ref<VictoryMultiCoinCtrl> victoryMultiCoinCtrl;
    engine::Ref<engine::Button> tripleCoinButton, nextLevelButton;
    engine::Ref<engine::Text> tripleCoinClaimText, tripleCoinNumText, normalCoinNumText, diamondLevelAddText;
    engine::Ref<engine::GameObject> g_levelWinStar;
    engine::Ref<PrizeWinAdd> prizeWinCoinCtrl;

    // ---- State
    int levelWinReward = 0;
    int levelWinCoinClaim = 0;
    int levelWinCoinClaimShow = 0;
    bool nextButtonLocked = false;
    bool isCoinGranted = false;

    void LevelWinNextAdButtonPress();
    void LevelWinNextButtonPress();
    void NextChallenge(int coinAdd);
    void NextChallengeMultiCoin();
    // The plus amount back at the base reward (the chooser was left without paying).
    void RestoreBaseAmount();
    void SetMultiCoinButtonCoeff(int multipleNum);
    void NextButtonLock();
    void NextButtonUnlock();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void SetButtonsInteractable(bool on);
    engine::Routine ClaimRoutine();
    engine::RoutineHandle claimRoutine;
};
