#pragma once
// BeginnerGuid: the tutorial overlay of the guide levels a new player plays first.  On guide
// level 1 a hand points at the tube to tap, taken from the hint solver's first move: on the
// source while nothing is lifted, on the target while a ball is lifted.  Guide level 2 shows its
// own overlay; both offer a skip button that ends the guide for good and starts a classic level.
// The guide follows the driver's level events: each level start shows the overlay of a guide level
// (none outside the guide), a win takes it away.
#include "engine/Event.h"
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Object.h"

class LocalizationText;
class ScenePlayManager;
namespace engine {
class Button;
class Text;
class Transform;
}  // namespace engine

class BeginnerGuid : public engine::Component {
public:
    static BeginnerGuid* Instance() { return instance_.Get(); }

    engine::Ref<engine::GameObject> guide_lv1, guide_lv2, guide_lv3;
    engine::Ref<engine::Button> guideSkipButton;
    engine::Ref<engine::Transform> guidePoint;
    engine::Ref<engine::Text> guideText;
    engine::Ref<LocalizationText> guideTextLocalization;
    bool isClicked = false;

    void SetGuideInfo(int level);
    void GuideNextStep();
    void ClearAllGuideInfo();
    void SetGuideButtonState(bool show);
    void ExitGuideMode();
    void OnGuideSkipButtonClicked();

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    void OnLevelStarted();

    static inline engine::Ref<BeginnerGuid> instance_;
    // The driver's level starts and wins, heard while the guide lives.
    engine::Connection levelStarted, levelWon;
};
