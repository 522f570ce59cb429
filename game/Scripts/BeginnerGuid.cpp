/*
 * Shows, moves and removes the tutorial overlay in step with the play-scene driver's level events.
 * OnLevelStarted picks the overlay from the game mode and level; on level 1 SetGuideInfo also
 * starts the hint solver on the current tubes and places the hand. GuideNextStep later asks that
 * same solver again without restarting it, so it depends on the solver having been started for
 * this level.
 */
#include "Scripts/BeginnerGuid.h"

#include "Scripts/ContainerCtrl.h"
#include "Scripts/DataManager.h"
#include "Scripts/LocalizationText.h"
#include "Scripts/MapArrange.h"
#include "Scripts/NextStepSolver.h"
#include "Scripts/ScenePlayManager.h"
#include "Scripts/ViewHelpers.h"
#include "engine/ui/UI.h"

namespace {
using view::SetActive;
}  // namespace

void BeginnerGuid::Awake() {
    instance_ = this;
    if (engine::Button* skip = guideSkipButton.Get()) skip->onClick.Add(this, &BeginnerGuid::OnGuideSkipButtonClicked);
}

void BeginnerGuid::Start() {
    // Without a driver at this moment nothing is connected, and the overlay then changes only
    // through direct calls.
    if (ScenePlayManager* driver = ScenePlayManager::Instance()) {
        levelStarted = driver->LevelStarted().Connect(this, &BeginnerGuid::OnLevelStarted);
        levelWon = driver->LevelWon().Connect(this, &BeginnerGuid::ClearAllGuideInfo);
    }
}

void BeginnerGuid::OnDestroy() {
    if (instance_.Get() == this) instance_ = nullptr;
}

void BeginnerGuid::OnLevelStarted() {
    DataManager& data = DataManager::Instance();
    if (data.GameMode == MapManager::GameMode::GUIDE)
        SetGuideInfo(data.Level());
    else
        ClearAllGuideInfo();
}

void BeginnerGuid::SetGuideInfo(int level) {
    if (level == 2) {
        SetActive(guide_lv2, true);
        SetActive(guide_lv1, false);
        SetActive(guide_lv3, false);
        SetGuideButtonState(true);
        return;
    }
    if (level != 1) {
        ClearAllGuideInfo();  // level 3 and later keep no overlay, whatever the level before showed
        return;
    }
    // The overlay and skip button appear before the solver is asked, so the early returns below
    // still leave a usable guide, with the hand where it was.
    SetActive(guide_lv1, true);
    SetActive(guide_lv2, false);
    SetActive(guide_lv3, false);
    SetGuideButtonState(true);
    ScenePlayManager* driver = ScenePlayManager::Instance();
    const auto& arrange = MapManager::Instance().MapArrangeData;
    if (!driver || !arrange) return;
    NextStepSolver& solver = NextStepSolver::Instance();
    solver.SolveStart(driver->Containers(), arrange->colorTypeList, nullptr, {}, 0);
    std::optional<NextStepSolver::SolveResult> result;
    if (!solver.CanBeSolved(result) || !result) return;
    // An index is checked against the driver's current tubes before use, because it comes from the
    // solver and not from this list.
    const int from = result->fromIndex;
    if (from < 0 || from >= static_cast<int>(driver->Containers().size())) return;
    ContainerCtrl* tube = driver->Containers()[static_cast<size_t>(from)].Get();
    if (engine::Transform* hand = guidePoint.Get(); hand && tube) hand->SetPosition(tube->GetBottomPosition());
}

void BeginnerGuid::GuideNextStep() {
    DataManager& data = DataManager::Instance();
    if (data.GameMode != MapManager::GameMode::GUIDE || data.Level() != 1) return;
    std::optional<NextStepSolver::SolveResult> result;
    if (!NextStepSolver::Instance().CanBeSolved(result) || !result) return;
    ScenePlayManager* driver = ScenePlayManager::Instance();
    engine::Transform* hand = guidePoint.Get();
    if (!driver || !hand) return;
    // With a tube already chosen the next tap is the target, otherwise the source. For a move from
    // tube 0 to tube 2, the hand goes to 0 first and to 2 once 0 is chosen.
    const int index = driver->ChosenContainer() ? result->toIndex : result->fromIndex;
    if (index < 0 || index >= static_cast<int>(driver->Containers().size())) return;
    ContainerCtrl* tube = driver->Containers()[static_cast<size_t>(index)].Get();
    if (!tube) return;
    // The hand is inactive while it moves, so it vanishes at the old tube and reappears at the new
    // one.
    hand->gameObject()->SetActive(false);
    hand->SetPosition(tube->GetBottomPosition());
    hand->gameObject()->SetActive(true);
    if (LocalizationText* text = guideTextLocalization.Get())
        text->SetContentType(LocalizationManager::ContentType::TIP_GUIDE_PLAY_WAY_3);
    // Reached only when the hand was really moved; the early returns leave the flag unchanged.
    isClicked = true;
}

void BeginnerGuid::ClearAllGuideInfo() {
    SetActive(guide_lv1, false);
    SetActive(guide_lv2, false);
    SetActive(guide_lv3, false);
    SetGuideButtonState(false);
}

void BeginnerGuid::SetGuideButtonState(bool show) {
    if (engine::Button* skip = guideSkipButton.Get()) skip->gameObject()->SetActive(show);
}

void BeginnerGuid::ExitGuideMode() {
    DataManager& data = DataManager::Instance();
    // The finished flag and the mode change together: the flag records the end of the guide, while
    // the mode is what OnLevelStarted and the skip button look at.
    data.SetIsGuideModeFinished(true);
    data.GameMode = MapManager::GameMode::CLASSIC;
}

void BeginnerGuid::OnGuideSkipButtonClicked() {
    if (DataManager::Instance().GameMode != MapManager::GameMode::GUIDE) return;
    // The mode has to change before LevelStart, because OnLevelStarted would otherwise find GUIDE
    // and show the overlay again. The old tubes are cleared before the new level starts.
    ExitGuideMode();
    if (ScenePlayManager* driver = ScenePlayManager::Instance()) {
        driver->ContainersClear();
        driver->LevelStart();
    }
}
