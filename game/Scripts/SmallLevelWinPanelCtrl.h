#pragma once
// SmallLevelWinPanelCtrl: the level-win panel with a fixed x3 paid by a rewarded advertisement.
// Each showing draws a fresh base reward; the x3 button counts the plus amount up by 500 a second
// (at least 1 a frame, so it ends at any frame rate), waits 0.5 s and shows the advertisement;
// "Next" grants the base.  The grant, once per showing, and the button lock: LevelWinPanelCtrl;
// the star then plays "Trible" or "Line" and leads on to the next level.
#include "Scripts/LevelWinPanelCtrl.h"
#include "engine/Routine.h"

class SmallLevelWinPanelCtrl : public LevelWinPanelCtrl {
public:
    static constexpr float COUNT_PER_SECOND = 500.f;
    static constexpr float COUNT_HOLD_TIME = 0.5f;

    SmallLevelWinPanelCtrl() : LevelWinPanelCtrl(1.f) {}

    // ---- Editor-set (the shared buttons, texts and star: LevelWinPanelCtrl)
    engine::Ref<engine::Button> nextPureButton;

    // ---- State
    int levelWinMultiCoeff = 3;
    bool isRewardedNonEmpty = false;

    void LevelWinNextAdButtonPress();
    void LevelWinNextButtonPress();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

protected:
    std::vector<engine::Button*> PanelButtons() const override;
    // The star plays "Trible" for the multiplied coins, "Line" for the base.
    void OnStarLit(engine::GameObject& star, int coinAdd) override;

private:
    engine::Routine CountUpRoutine();
    engine::RoutineHandle countUpRoutine;
};
