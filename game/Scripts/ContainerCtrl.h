#pragma once
// ContainerCtrl: one tube on the board.  It holds its balls bottom first, applies the move rule
// when the player taps it, tells whether it is completed, shows the locked extra tube's lock and
// advertisement icon, the rainbow look, the hint arrow and the target highlight, and runs its own
// re-layout slide (10 fixed steps) and completion animation.
//
// The move rule (OnClick) works with the driver's selection (ScenePlayManager::ChosenContainer):
//   - the locked extra tube runs the extra-tube booster;  a completed tube ignores the tap;
//   - with nothing selected (or an empty tube selected) the tapped tube is selected and its top
//     ball lifted;  tapping the selected tube puts the ball back;
//   - otherwise the tapped tube is the target: it accepts when not full and empty, or of the
//     source's top colour, or the active rainbow-fest tube.  Refused: the lifted ball goes back
//     and the target's top ball is lifted instead.  Accepted: the source's top run pours over as
//     far as there is room, never a hidden ball, ball k starting 0.1 k s after the first; an
//     undo record is kept even when nothing moved (a hidden top ball).
// The ball lists change at once; the motion follows in the fixed steps.
//
// A tube is completed when it is pure, full and holds its colour's whole count, or once it was
// force-completed: when every non-empty tube is pure and holds its colour's whole count, the
// tubes that are not full count as completed too (TryFixAllContainer).
//
// The rule itself lives in Board: the tap reads the two tubes into a Board, lets it pour, and
// moves as many ball objects as the board did.
#include <string>
#include <vector>

#include "Scripts/Board.h"
#include "Scripts/EffectCtrl/RainbowTubeGlowEmitter.h"
#include "Scripts/MapManager.h"
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/Object.h"

class ContentCtrl;
namespace engine {
class Animator;
class EventTrigger;
class Text;
class Transform;
}  // namespace engine

class ContainerCtrl : public engine::Component {
public:
    engine::Prefab completionEffect;  // spawned by ContainerAddVisulaEffect
    // The tube's parts, handed over by the builder.
    engine::Ref<engine::Transform> capTrans;
    engine::Ref<engine::Transform> topPlaceHolderTrans;
    engine::Ref<engine::Transform> bottomPlaceHolderTrans;
    engine::Ref<engine::Transform> rainbowOverlayTrans;
    engine::Ref<engine::Transform> rainbowHightlightTrans;
    engine::Ref<engine::Transform> rainbowCountTrans;
    engine::Ref<engine::Transform> rainbowGlowTrans;
    engine::Ref<engine::Transform> remindTrans;
    engine::Ref<engine::Text> rainbowCountText;
    engine::Ref<RainbowTubeGlowEmitter> rainbowGlowEmitter;  // on the glow child, when it has one
    engine::Ref<engine::Animator> lockAtor;
    engine::Ref<engine::Animator> adAtor;
    // The tube's own components, found at creation.
    engine::Ref<engine::EventTrigger> eventTrigger;
    engine::Ref<engine::Animator> ator;
    float moveScale = 0;
    float moveStep = 0.1f;
    bool moveActionSet = false;
    engine::Vector3 moveTargetPos{};
    engine::Vector3 moveStartPos{};
    std::vector<engine::Ref<ContentCtrl>> ballList;
    int capacity = 0;
    bool actOver = false;
    bool isForceFix = false;
    bool isLocked = false;
    bool isAdIconShow = false;
    bool hasComeIn = false;  // ContainerStateInit ran: the tube is in view

    // In play: the locked extra tube (a tap offers the booster), or a tube of the driver's list that
    // has come into view. Any other tube ignores taps: one still waiting for its turn in the level
    // start is invisible, and the extra tube before its lock turn is not on the board at all.
    bool IsInPlay() const;

    int Capacity() const { return capacity; }
    bool ActOver() const { return actOver; }
    void SetActOver(bool v) { actOver = v; }

    // ---- Building and positions
    void ContainerInit(const MapManager::ContainerMap& containerMap, const engine::Prefab& ballTemplate, int ballTheme,
                       bool isContainerOnlyShowPeek);
    void AdjustSize();
    engine::Vector3 GetContentLocalPosition(int index) const;
    engine::Vector3 GetTopPosition() const;
    engine::Vector3 GetPopPosition() const;
    engine::Vector3 GetBottomPosition() const;
    void BallIn(ContentCtrl* ball);

    // ---- Moving balls
    void TopBallPop();
    void TopBallBack();
    void DeleteTopBall();
    void AddBall(ContainerCtrl* primaryContainer, ContentCtrl* ballAdd, float delayTime);
    void ClearAllBall();
    void BallThemeChange(int theme);

    // ---- Play
    void OnClick();
    void CheckUnknownState(ContainerCtrl* chosenContainer);
    static bool TryFixAllContainer();
    // Clears every force-completion mark when the board no longer has every colour gathered.
    static void ClearBrokenForceFix();
    // The tubes as a Board, in the given order: capacities, true colours, hidden balls, the
    // level's colour totals and the driver's rainbow-fest tube with its taken colours.
    static Board BoardOf(const std::vector<const ContainerCtrl*>& tubes);
    static Board BoardOf(const std::vector<engine::Ref<ContainerCtrl>>& tubes);

    // ---- Derived tests (true colours, hidden balls included)
    bool IsEmpty() const;
    bool IsFull() const;
    bool IsPureColor() const;
    bool IsMatchWithMapColorCount() const;
    bool IsFixOk() const;
    ContentCtrl* GetTopBall() const;
    MapManager::ColorType GetTopBallColor() const;
    int GetTopColorContinousCount() const;
    int GetFreeSpace() const;
    bool IsTopBallUnknown() const;
    std::vector<int> GetColorState() const;
    int BallCount() const { return static_cast<int>(ballList.size()); }

    // ---- State and looks
    void ContainerStateInit();
    void SetLocked(bool locked);
    void SetAdIconShow(bool show);
    void SetMoveAction(engine::Vector3 worldPosition);
    void SetContainerHighlight(bool enable);
    void RemindClr();
    void RemindOut();
    void RemindIn();
    void SetRainbowOverlay(bool on);
    void SetRainbowHighlight(bool on);
    void SetRainbowCount(int count);
    bool IsRemindShown() const;

    // ---- Animation-event receivers
    void ContainerFixedShake();
    void ContainerAddVisulaEffect();
    void ContainerDestroyAction();
    void ContainerDestroy();

    void Awake() override;
    void FixedUpdate() override;

    // Registers the receivers above for the tube's clips (once per run).
    static void RegisterAnimationEvents();

private:
    // The balls that are still alive, pruning any that were destroyed under the tube.
    void PruneBalls();
    // Reveals every ball above the board tube's hidden ones (nothing is hidden again).
    void ShowRevealed(const Board::Tube& tube);
    static int ColorTotal(MapManager::ColorType color);
};
