/*
 * Shows one ball and moves it through a small state machine advanced by BallStateAction. Pop, Push
 * and Move set a start, an end and a delay; later steps interpolate between the points and finish
 * in a bounce. A pour chains the states: lift, move across, push into the slot, bounce, stop. The
 * look is rebuilt from the theme and colour, and its effect child stays inactive until ShowEffect.
 */
#include "Scripts/ContentCtrl.h"

#include <algorithm>
#include <cmath>

#include "Scripts/AudioManager.h"
#include "Scripts/BallThemeCtrl.h"
#include "Scripts/EffectColorCtrl.h"
#include "engine/Animator.h"
#include "engine/Time.h"
#include "engine/ui/Image.h"

using engine::Vector3;

namespace {
// 2π as the motion has always written it.
constexpr float kTwoPi = 0.017453292f * 360.f;
}  // namespace

void ContentCtrl::Awake() {
    // The ball's picture is handed over by the builder; the theme's effect child is made by
    // SetBallTheme.
    ator = GetComponent<engine::Animator>();
}

void ContentCtrl::BallInit(MapManager::ColorType c, int balltheme, bool showAsUnknow) {
    isUnknownState = showAsUnknow;
    color = c;
    ballThemeChoose = balltheme;
    SetBallTheme(ballThemeChoose, color);
    // The resting scale; every stretch and squash is a multiple of it, so it must be captured
    // before any motion starts.
    ballScale = transform()->localScale();
    if (engine::Animator* a = ator.Get()) a->SetBool("IsUnknown", isUnknownState);
}

void ContentCtrl::SetBallTheme(int themeIndex, MapManager::ColorType c) {
    BallThemeCtrl* themes = BallThemeCtrl::Instance();
    if (!themes) return;
    // Colour values start at 1 and the theme's entries at 0, so colour 1 uses entry 0.
    auto info = themes->GetBallThemeInfo(themeIndex, static_cast<int>(c) - 1);
    // Leaving before anything is destroyed keeps the old look when the theme has no entry for this
    // colour.
    if (!info) return;
    if (engine::GameObject* old = effectObj.Get()) engine::Destroy(old);
    effectObj = nullptr;
    if (engine::GameObject* sprite = spriteObj.Get()) {
        if (info->sprite) {
            sprite->SetActive(true);
            if (engine::Image* img = spriteImg.Get()) {
                img->SetSprite(info->sprite->name);
                img->SetColor(info->sprite->color);
            }
        } else {
            if (engine::Image* img = spriteImg.Get()) img->SetSprite("");  // the skin has no picture
            sprite->SetActive(false);
        }
    }
    if (info->effect) {
        engine::GameObject* fx = engine::Instantiate(info->effect, gameObject());
        fx->SetName("Effect");
        fx->transform()->SetLocalScale(BallThemeCtrl::IN_GAME_LOCAL_SCALE);
        if (auto* colorCtrl = fx->GetComponent<EffectColorCtrl>()) {
            colorCtrl->ColorSet(info->effectColorPara);
            colorCtrl->RenderSortingSet("UI", 0);
        }
        // Kept off so that the effect does not show before the ball does; ShowEffect switches it
        // on.
        fx->SetActive(false);
        effectObj = fx;
    }
}

void ContentCtrl::SetTheme(int theme) {
    if (theme == ballThemeChoose) return;
    ballThemeChoose = theme;
    SetBallTheme(theme, color);
    // The rebuilt effect starts inactive, so a ball already in view has to switch it on again.
    ShowEffect();
}

void ContentCtrl::SetColor(MapManager::ColorType newColor) {
    color = newColor;
    SetBallTheme(ballThemeChoose, color);
}

void ContentCtrl::ShowEffect() {
    if (engine::GameObject* fx = effectObj.Get()) fx->SetActive(true);
}

void ContentCtrl::BallShow() {
    engine::Image* img = spriteImg.Get();
    const bool hasSprite = img && !img->sprite().empty();
    if (engine::Animator* a = ator.Get()) {
        if (!hasSprite) {
            // Without a picture the ball is shown by its effect alone, and the animator is not
            // needed.
            a->SetEnabled(false);
        } else {
            a->SetEnabled(true);
            a->SetBool("StartInit", true);
        }
    }
    Invoke(&ContentCtrl::ShowEffect, 0.2f);
}

// Only the cover is lifted; the true colour was stored at BallInit and does not change.
void ContentCtrl::CancelUnknownState() {
    if (!isUnknownState) return;
    isUnknownState = false;
    if (engine::Animator* a = ator.Get()) a->SetBool("IsUnknown", false);
}

// The motion's points are kept in the holding tube's own space, so a ball in flight or bouncing
// goes where its tube goes (the win's re-layout slides the tubes while the last pour lands).
Vector3 ContentCtrl::ToTubeSpace(Vector3 world) const {
    const engine::Transform* tube = transform()->parent();
    return tube ? tube->InverseTransformPoint(world) : world;
}

// Starts from where the ball is now, so a motion that is interrupted continues without a jump. The
// scale is reset in case a stretch or squash was under way.
void ContentCtrl::StartMotion(BallActState state, Vector3 target, float delayTime) {
    delayAction = delayTime;
    ballActState = state;
    startPos = transform()->localPosition();
    endPos = ToTubeSpace(target);
    rate = 0;
    transform()->SetLocalScale(ballScale);
}

void ContentCtrl::Pop(Vector3 target, float delayTime) {
    AudioManager::Instance().PlayAudioBallPop();
    StartMotion(BallActState::POP, target, delayTime);
    // Half a sine wave: the bounce after a lift is a single upward swing.
    bounceRate = 0.5f;
    poped = true;
}

void ContentCtrl::Push(Vector3 target, float delayTime) {
    AudioManager::Instance().PlayAudioBallPush();
    StartMotion(BallActState::PUSH, target, delayTime);
    // A full wave, which with the downward direction first rises above the slot and then dips
    // below it.
    bounceRate = 1;
    poped = false;
}

void ContentCtrl::Move(Vector3 vectorPop, Vector3 vectorTmp, Vector3 vector, float delayTime) {
    delayAction = delayTime;
    // A ball already lifted goes straight across. One still in its tube is popped first, and
    // BallStateAction then calls Move again with poped set, which takes this branch.
    if (poped) {
        ballActState = BallActState::MOVE;
        startPos = transform()->localPosition();
        endPos = ToTubeSpace(vectorTmp);
        moveTmpPos = ToTubeSpace(vector);
        rate = 0;
        return;
    }
    Pop(vectorPop, delayTime);
    needMove = true;
    // Stored in the new tube's space, so the points stay right if that tube slides during the
    // lift.
    moveTempPos = {ToTubeSpace(vectorPop), ToTubeSpace(vectorTmp), ToTubeSpace(vector)};
}

Vector3 ContentCtrl::FromTubeSpace(Vector3 local) const {
    const engine::Transform* tube = transform()->parent();
    return tube ? tube->TransformPoint(local) : local;
}

void ContentCtrl::Advance(float velocity) {
    // rate can overshoot and is then set to exactly 1 by the next call, which the callers' rate !=
    // 1 test relies on. A velocity of 0.3 gives 0.3, 0.6, 0.9, 1.2, 1.
    rate = rate < 1 ? rate + velocity : 1.f;
    transform()->SetLocalPosition(startPos + (endPos - startPos) * std::clamp(rate, 0.f, 1.f));
    // A purely vertical path makes the ball 10% narrower and 10% taller.
    if (startPos.x == endPos.x)
        transform()->SetLocalScale({0.9f * ballScale.x, 1.1f * ballScale.y, ballScale.z});
    else
        transform()->SetLocalScale(ballScale);
}

// bounceRate is not set here; Pop or Push has already chosen how much of the wave to run.
void ContentCtrl::StartBounce(float direction) {
    rate = 0;
    startPos = centrePos = endPos;
    polar = direction;
    ballActState = BallActState::BOUNCE;
}

// After a push, bounceRate 0.75 gives s = -1: the ball is above its slot at 0.84 width and normal
// height. At 0.25, s = 1: it is below the slot at 1.10 width and 0.8 height. At 0 the sine
// vanishes and the resting scale returns.
void ContentCtrl::BounceStep(float velocity) {
    bounceRate = std::max(0.f, bounceRate - velocity);
    const float s = std::sin(bounceRate * kTwoPi);
    transform()->SetLocalPosition(centrePos + Vector3(0, polar * bounceRange * WORLD_UNIT * s, 0));
    const float k = polar < 0 ? 0.07f : 0.13f;
    const float sx = ((bounceRate * 0.12f + k) * s + 1) * ballScale.x;
    const float sy = bounceRate <= 0.5f ? (1 - 0.2f * s) * ballScale.y : ballScale.y;
    transform()->SetLocalScale({sx, sy, ballScale.z});
}

void ContentCtrl::BallStateAction() {
    // The ball holds still until its delay has run out, which staggers the balls of one pour.
    if (delayAction > 0) {
        delayAction -= engine::Time::fixedDeltaTime();
        return;
    }
    switch (ballActState) {
        case BallActState::STOP: break;
        case BallActState::POP:
            if (rate != 1) {
                Advance(popVelocity);
            } else if (needMove) {
                needMove = false;
                // The delay was already spent before the lift, so the crossing starts with 0.
                Move(FromTubeSpace(moveTempPos[0]), FromTubeSpace(moveTempPos[1]), FromTubeSpace(moveTempPos[2]), 0);
            } else {
                StartBounce(+1);
            }
            break;
        case BallActState::PUSH:
            if (rate != 1)
                Advance(pushVelocity);
            else
                StartBounce(-1);
            break;
        case BallActState::MOVE:
            if (rate != 1)
                Advance(moveVelocity);
            else
                Push(FromTubeSpace(moveTmpPos), 0);
            break;
        case BallActState::BOUNCE:
            BounceStep(bounceVelocity);
            if (bounceRate <= 0) {
                transform()->SetLocalPosition(centrePos);
                ballActState = BallActState::STOP;
            }
            break;
    }
}

// Removes the whole object, not just this component.
void ContainerFixVisual::DestroyOneself() { engine::Destroy(gameObject()); }
