#pragma once
// ContentCtrl: one ball, a child of the tube that holds it.  It keeps the ball's colour, its skin
// and whether it is hidden, and runs a small motion machine once per fixed step:
//
//   Pop    slot -> its tube's hover point          0.2 of the path per step, then a bounce upwards
//   Move   hover point -> the other tube's hover   0.2 per step, then a Push
//   Push   hover point -> a slot                   0.1 per step, then a bounce downwards
//   Bounce a short swing around the rest point     bounceRate counts down by 0.1 per step
//
// Speeds are path fractions per fixed step; the only seconds are the start delays, which count
// the fixed step's duration down before the motion begins.  Pop and Push play their sound at the
// moment they are called, so a poured run sounds at the pour, not when each ball leaves.
//
//   ball->Pop(tube->GetPopPosition(), 0);                      // lifted
//   ball->Move(srcHover, dstHover, dstSlot, 0.1f);             // the second ball of a pour
//
// ContainerFixVisual sits on effect objects that end themselves from their own animation.
#include <array>

#include "Scripts/MapManager.h"
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/Object.h"

namespace engine {
class Animator;
class Image;
}  // namespace engine

class ContentCtrl : public engine::Component {
public:
    enum class BallActState { STOP = 0, POP = 1, PUSH = 2, MOVE = 3, BOUNCE = 4 };

    // One world unit of the motion's distances (the bounce height) in canvas units.
    static constexpr float WORLD_UNIT = 100.f;

    engine::Ref<engine::Animator> ator;
    engine::Ref<engine::GameObject> spriteObj;
    engine::Ref<engine::GameObject> effectObj;
    engine::Ref<engine::Image> spriteImg;
    MapManager::ColorType color = MapManager::ColorType::NULL_;
    int ballThemeChoose = 0;
    engine::Vector3 ballScale{1, 1, 1};
    BallActState ballActState = BallActState::STOP;
    // The motion's points, in the space of the tube that holds the ball.
    engine::Vector3 startPos{};
    engine::Vector3 endPos{};
    engine::Vector3 moveTmpPos{};
    engine::Vector3 centrePos{};
    float polar = 1;
    bool poped = false;
    bool needMove = false;
    std::array<engine::Vector3, 3> moveTempPos{};
    float rate = 0;
    float popVelocity = 0.2f;
    float pushVelocity = 0.1f;
    float moveVelocity = 0.2f;
    float bounceRate = 0;
    float bounceVelocity = 0.1f;
    float bounceRange = 0.05f;
    float delayAction = 0;
    bool isUnknownState = false;

    MapManager::ColorType Color() const { return color; }
    bool IsUnknownState() const { return isUnknownState; }

    void BallInit(MapManager::ColorType color, int balltheme, bool showAsUnknow);
    void SetBallTheme(int themeIndex, MapManager::ColorType color);
    void SetTheme(int theme);
    void SetColor(MapManager::ColorType newColor);
    void ShowEffect();
    void BallShow();
    void CancelUnknownState();

    void Pop(engine::Vector3 target, float delayTime);
    void Push(engine::Vector3 target, float delayTime);
    void Move(engine::Vector3 vectorPop, engine::Vector3 vectorTmp, engine::Vector3 vector, float delayTime);
    bool IsBallActStop() const { return ballActState == BallActState::STOP; }
    bool IsBallActBounce() const { return ballActState == BallActState::BOUNCE; }

    // One fixed step of the motion.
    void BallStateAction();

    void Awake() override;
    void FixedUpdate() override { BallStateAction(); }

private:
    void StartMotion(BallActState state, engine::Vector3 target, float delayTime);
    engine::Vector3 ToTubeSpace(engine::Vector3 world) const;
    engine::Vector3 FromTubeSpace(engine::Vector3 local) const;
    void Advance(float velocity);
    void StartBounce(float direction);
    void BounceStep(float velocity);
};

// Destroys its own object when that object's animation says so.
class ContainerFixVisual : public engine::Component {
public:
    void DestroyOneself();
};
