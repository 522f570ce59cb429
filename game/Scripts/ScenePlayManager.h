#pragma once
// ScenePlayManager: the play scene's driver.  It builds a level's board from the level map, runs
// the level's state machine in the fixed step, holds the selection and the undo records, carries
// out undo and the extra tube, manages the rainbow-fest tube, runs the delayed no-move test, the
// boosters' handlers and the in-level counters, and clears the board when play stops.
//
// A level's road:
//   ContainersClear();  DataManager::GameMode / Level set;  LevelStart();
//   INIT_GAME   tube k comes into view on fixed step 10 (k + 1), the locked extra tube after the
//               last one, play starts 10 steps later;
//   PLAY_GAME   legal targets of the selection are highlighted; when every tube has settled
//               (empty, or completed and its animation done) the win sequence runs;
//   END_GAME    a win effect every 2 s until the next level start;
//   STOP_GAME   no level (at construction and after StopPlay).
//
// Tubes, balls, the selection and the undo records are weak handles: a tube destroyed at a win
// or a clear reads as none.  Taps are not gated by the state; the tubes decide alone.
//
// The state changes only through SetState, which runs the entered state's entry actions: the
// bring-in's step countdown restarts on INIT_GAME, the win sequence and the win-effect countdown
// run on END_GAME.  The driver publishes what happened to the level; only it raises these, the
// others connect through the sinks, and a connection ends with the member that holds it:
//   LevelStarted  the board is built, the bring-in has begun, level_started is sent and the partner
//                 offer has had its chance, before the mode's own steps and the start's popups;
//   LevelWon      the win has been reported and the level has moved on (IncLevel), before the
//                 partner, promotion and holiday-bundle counters and the play screen's close: the
//                 mode is still the one just played, even when a won last guide level then turns
//                 it to classic;
//   LevelLost     lives are on and the board has no move left with no extra tube to bring in:
//                 the level-lose popup has opened.
// The scene's managers that follow a level connect in their own Start: the guide, the adventure
// and daily-task buttons, the daily tasks' complete-all check, the home and coupon win counters.
// None of them reports anything but the complete-all check, whose daily_tasks_complete comes
// straight after level_won.  The driver still calls, in its fixed order, what must see the level
// before it moves on (analytics, rainbow fest), what answers whether it opened a popup (the
// start's popup chain, the life system's no-move popups), and the long-lived services.
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Scripts/MapManager.h"
#include "Scripts/NextStepSolver.h"
#include "Scripts/PopupView.h"
#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/GameObject.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "engine/Timer.h"

class ContainerCtrl;
class ContentCtrl;
namespace engine {
class Button;
class EventTrigger;
class Text;
class Transform;
}  // namespace engine

class ScenePlayManager : public engine::Component {
public:
    enum class GameState { INIT_GAME = 0, PLAY_GAME = 1, END_GAME = 2, STOP_GAME = 3 };
    struct ActionSave {
        engine::Ref<ContainerCtrl> start;
        engine::Ref<ContainerCtrl> end;
        int num = 0;
    };

    static constexpr int INIT_STEP_INTERVAL = 10;
    static constexpr float REPEAT_WIN_EFFECT_INTERVAL = 2.f;
    static constexpr float INSUFFICIENT_REMIND_TIME = 2.f;
    static constexpr float NO_NEXT_STEP_REMIND_TIME = 2.f;

    static ScenePlayManager* Instance() { return instance_.Get(); }

    // ---- What happened to the level (see the header comment): only the driver raises these.
    engine::Sink<> LevelStarted() { return levelStarted_; }
    engine::Sink<> LevelWon() { return levelWon_; }
    engine::Sink<> LevelLost() { return levelLost_; }

    // ---- Editor-set references
    engine::Ref<engine::Transform> g_gameCanvasTrans;
    engine::Ref<engine::GameObject> g_adsNotReadyRemind;
    engine::Ref<engine::GameObject> g_insufficientBoosterOrCoinRemind;
    engine::Prefab winEffect;
    engine::Prefab ballTemplate;
    engine::Prefab containerTemplate;
    // The classic and challenge win panel, opened half a second after the win.
    PopupView g_winPanel{AppWindow::Name::LevelWinPopup};
    engine::Ref<engine::GameObject> g_playUI;
    engine::Ref<engine::Text> levelTypeText, levelCntText, diamondText, skipTicketText;
    engine::Ref<engine::GameObject> restartRemindObj;
    engine::Ref<engine::EventTrigger> restartRemindEventTrigger;
    engine::Ref<engine::GameObject> noNextStepRemindObj;
    engine::Ref<engine::Button> levelRestartButton, propPrestepButton, propAddContainerButton, propRemindButton;

    // Opens the loading gate at the first frame (off for boards built by hand).
    bool openLoadingPanelAtStart = true;

    // ---- State, read by the tubes, the guide, the hint and the lives popups
    // The board's tubes in play, in board order (the extra tube once it has joined).
    const std::vector<engine::Ref<ContainerCtrl>>& Containers() const { return containers; }
    // The locked extra tube while it waits to be brought in; none once it has joined or gone.
    ContainerCtrl* ExternalContainer() const { return externalContainer.Get(); }
    ContainerCtrl* RainbowFestContainer() const { return rainbowFestContainer.Get(); }
    const std::set<MapManager::ColorType>& RainbowFestTubeCachedColors() const { return rainbowFestTubeCachedColors; }
    // The moves that undo can take back, oldest first.
    const std::vector<ActionSave>& ActionSaves() const { return actionSaveList; }
    const std::vector<engine::Ref<engine::GameObject>>& LevelWinEffects() const { return levelWinEffects; }
    // The ball theme the level's tubes show (see ThemeExpSet).
    int BallThemeIndex() const { return ballThemeIndex; }

    ContainerCtrl* ChosenContainer() const;
    void SetChosenContainer(ContainerCtrl* c);
    ContentCtrl* ChosenBall() const;
    void SetChosenBall(ContentCtrl* b);
    bool HasMoved() const { return !actionSaveList.empty(); }
    bool IsRainbowFestTubeUsed() const { return isRainbowFestTubeUsed; }
    GameState State() const { return gameState; }

    // ---- Level flow
    void LevelStart();
    void ContainersClear();
    void ContainerClear() { ContainersClear(); }
    void StopPlay();
    void UiPanelInit();
    void RefreshBallTheme();
    void ContainersBallThemeChange(int theme);
    void ReturnBack();
    void OnRestartButtonClicked();
    // The restart through an interstitial: counted by the restart counter, the interstitial masked
    // below the restart interval or the first classic level it shows at; once the loading step
    // completes the interstitial shows under `adPlacement`, the level starts afresh and the restart
    // is reported as the booster use `boosterUse`.  The restart button and the lives popups' retry.
    void RestartThroughInterstitial(const std::string& adPlacement, const std::string& boosterUse);

    // ---- Moves, undo, extra tube
    void ContainerActionSave(ContainerCtrl* start, ContainerCtrl* end, int num);
    void PrestepTakeEffect();
    void AddContainerTakeEffect(bool isRevive);
    void RemindNoMoreMove(bool isAllFix, float delay);
    void ClearRemind();
    bool HasNextStep() const;

    // ---- Rainbow-fest tube
    bool IsRainbowFestTubeActive(const ContainerCtrl* container) const;
    void RegisterRainbowFestTubeColor(ContainerCtrl* container, MapManager::ColorType color);
    int RainbowFestTubeRemainingColorSlots() const;
    int GetRainbowFestTubeUseLimit() const;

    // ---- Boosters
    void OnAddContainerButtonClicked();
    void OnPrestepButtonClicked();
    void OnRemindButtonClicked();
    void AddContainerButtonPress();
    void PreStepButtonPress();
    void RemindNextButtonPress();
    void RemindNextTakeEffect(NextStepSolver::SolveResult result);
    // The hint solver's next move on the board as it is now; empty when there is none.
    std::optional<NextStepSolver::SolveResult> SolveNextStep() const;
    void PlayNoNextStepRemindAnim();
    void RemindInsufficientBoosterOrCoin();

    // ---- Win effects
    void SpawnWinEffect(engine::Vector3 boardPoint);
    void LevelWinEffectClear();

    // ---- Timed steps after a win, by mode
    void WinSkipInvokeProgress();
    void WinInvokeProgress();
    void WinChallengeInvokeProgress();
    void WinAdventureInvokeProgress();

    void Awake() override;
    void Start() override;
    void Update() override;
    void FixedUpdate() override;
    void OnDestroy() override;

    // The level's ball theme and the picker's trial indices, from the mode, the adventure event and
    // the trial switch (a peek level always plays theme 0 with no trial); run by the level build.
    void ThemeExpSet();

private:
    friend struct ScenePlayManagerTestAccess;  // tests reach states no tap leads to (an extra tube used up)

    // The level restart proper, reported as the booster use `boosterUse`.
    void ReturnBack(const std::string& boosterUse);
    // Enters a state and runs its entry actions.
    void SetState(GameState next);
    bool BuildLevel();
    void GameStateAction();
    void UpdateHighlight();
    bool AllContainersSettled() const;
    void LevelWinSequence();
    // What follows a win, by mode: the timed next step and, after the last guide level, the end of
    // the guide.
    void LevelWinNextStep();
    void ExtraTubeAdIconUpdate();
    void InsufficientRemindUpdate();
    void CurrentCoinShow();
    void LevelTextShow();
    void WinEffectCleanUp();
    void BackButtonStateSet();
    void ShowRestartRemind(bool show);
    void CheckNoMoreMove(bool isAllFix);
    void StopNoMoveRoutine();
    engine::Routine NoMoreMoveRoutine(bool isAllFix, float delay);
    engine::Routine NoNextStepRemindRoutine();
    std::vector<ContainerCtrl*> LiveContainers() const;
    ContainerCtrl* MakeContainer(const MapManager::ContainerMap& map, int index, int sum);

    static inline engine::Ref<ScenePlayManager> instance_;
    engine::Event<> levelStarted_;
    engine::Event<> levelWon_;
    engine::Event<> levelLost_;
    engine::Connection ballThemeChosen;  // a purchased holiday theme shows on the board at once

    std::vector<ActionSave> actionSaveList;
    std::vector<engine::Ref<ContainerCtrl>> containers;
    engine::Ref<ContainerCtrl> externalContainer;
    engine::Ref<ContainerCtrl> rainbowFestContainer;
    std::vector<engine::Ref<engine::GameObject>> levelWinEffects;
    ActionSave latestSave;
    // Restarts since the last one that reached its interstitial step.
    int resetButtonPressTimes = 0;
    int ballThemeIndex = 0;
    // Whether a rewarded advertisement can stand in for a booster (read at the first frame).
    bool isRewardedNonEmpty = false;
    bool isRestartRemindDisplaying = false;
    bool isRainbowFestTubeUsed = false;
    std::set<MapManager::ColorType> rainbowFestTubeCachedColors;
    GameState gameState = GameState::STOP_GAME;
    // The bring-in: the next tube to come into view, and the fixed steps until it does.
    int initIndex = 0;
    engine::Timer initStepTimer;
    // Seconds to the next repeated win effect while the level stays won.
    engine::Timer repeatWinEffectTimer;
    // Seconds the "not enough boosters or coins" reminder still shows.
    engine::Timer insufficientRemindTimer;
    engine::Ref<ContainerCtrl> chosenContainer;
    engine::Ref<ContentCtrl> chosenBall;
    engine::RoutineHandle noMoveRoutine;
    engine::RoutineHandle hintRemindRoutine;
};
