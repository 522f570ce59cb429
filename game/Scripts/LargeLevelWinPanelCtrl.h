#pragma once
// LargeLevelWinPanelCtrl: the level-win panel with the sweeping multiplier bar.  Each showing draws
// a fresh base reward from the coin bands; the claim button stops the bar, counts the plus amount
// up to base x multiple in 0.5 s and offers it through the advertisement-or-ticket chooser; "Next"
// grants the base.  The grant, once per showing, and the button lock: LevelWinPanelCtrl.
#include "Scripts/LevelWinPanelCtrl.h"
#include "engine/Routine.h"

class VictoryMultiCoinCtrl;

class LargeLevelWinPanelCtrl : public LevelWinPanelCtrl {
public:
    static constexpr float CLAIM_COUNT_TIME = 0.5f;
    static constexpr float CLAIM_HOLD_TIME = 0.2f;

    LargeLevelWinPanelCtrl() : LevelWinPanelCtrl(0.3f) {}

    // ---- Editor-set (the shared buttons, texts and star: LevelWinPanelCtrl)
    engine::Ref<VictoryMultiCoinCtrl> victoryMultiCoinCtrl;
    engine::Ref<engine::Text> tripleCoinClaimText, tripleCoinNumText, normalCoinNumText;

    void LevelWinNextAdButtonPress();
    void LevelWinNextButtonPress();
    // The plus amount back at the base reward (the chooser was left without paying).
    void RestoreBaseAmount();
    void SetMultiCoinButtonCoeff(int multipleNum);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    engine::Routine ClaimRoutine();
    engine::RoutineHandle claimRoutine;
};
