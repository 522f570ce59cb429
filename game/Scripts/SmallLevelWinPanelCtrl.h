#pragma once
// SmallLevelWinPanelCtrl: the level-win panel with a fixed x3 paid by a rewarded advertisement.
// Each showing draws a fresh base reward; the x3 button counts the plus amount up by 500 a second
// (at least 1 a frame, so it ends at any frame rate), waits 0.5 s and shows the advertisement;
// "Next" grants the base.  Coins are granted once per showing; the star ("Trible" or "Line") then
// leads on to the next level.
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Object.h"
#include "engine/Routine.h"

class PrizeWinAdd;
namespace engine {
class Button;
class Text;
}  // namespace engine

class SmallLevelWinPanelCtrl : public engine::Component {
public:
    static constexpr float COUNT_PER_SECOND = 500.f;
    static constexpr float COUNT_HOLD_TIME = 0.5f;

    // ---- Editor-set
    engine::Ref<engine::Button> tripleCoinButton, nextLevelButton, nextPureButton;
    engine::Ref<engine::Text> diamondLevelAddText;
    engine::Ref<engine::GameObject> g_levelWinStar;
    engine::Ref<PrizeWinAdd> prizeWinCoinCtrl;

    // ---- State
    int levelWinReward = 0;
    int levelWinCoinClaim = 0;
    int levelWinCoinClaimShow = 0;
    int levelWinMultiCoeff = 3;
    bool nextButtonLocked = false;
    bool isRewardedNonEmpty = false;
    bool isCoinGranted = false;

    void LevelWinNextAdButtonPress();
    void LevelWinNextButtonPress();
    void NextChallenge(int coinAdd);
    void NextChallengeMultiCoin();
    void NextButtonLock();
    void NextButtonUnlock();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    engine::Routine CountUpRoutine();
    engine::RoutineHandle countUpRoutine;
};
