/*
 * Drives the backdrop behind a trophy: the colours of the glow and star, the turning of the glow
 * and the growth of the area, while the trophy's own state change is passed on to TrophyCtrl. Init
 * stores the target scale and pop-up flag that later state changes read, so it comes before them.
 * SetState and RefreshState both lead to PlayAreaAnim, which turns a state into target values for
 * FadeArea. Fade and glow rotation are separate coroutines, so a new fade need not restart the
 * turn.
 */
#include "Scripts/TrophyAreaCtrl.h"

#include "Scripts/CoroutineHelper.h"
#include "engine/GameObject.h"

void TrophyAreaCtrl::OnDisable() {
    StopAreaAnims();
    StopGlowRotation();
}

// The trophy gets scale 1 because the area carries the scale; targetScale is only stored here and
// reaches the transform when a pop-up COLLECTED change grows the area.
void TrophyAreaCtrl::Init(Type type, bool isClickable, bool isPopupAnim, float scale) {
    if (TrophyCtrl* t = trophyCtrl.Get()) t->Init(type, 1, isClickable);
    targetScale = {scale, scale, scale};
    isPlayPopupAnim = isPopupAnim;
    if (engine::Image* s = starImage.Get()) s->SetSprite(TrophyDataManager::Instance().GetTrophyAreaStarSprite(type));
}

void TrophyAreaCtrl::SetTrophyInfo(TrophyDataManager::TrophyInfo info) {
    if (TrophyCtrl* t = trophyCtrl.Get()) t->SetInfo(info);
}

void TrophyAreaCtrl::SetState(State state) {
    if (TrophyCtrl* t = trophyCtrl.Get()) t->SetStateDirect(state);
    PlayAreaAnim(state, nullptr);
}

void TrophyAreaCtrl::RefreshState(State state, std::function<void()> onTrophyRefreshComplete,
                                  std::function<void()> onAreaChangeComplete) {
    if (TrophyCtrl* t = trophyCtrl.Get()) t->SetStateWithAnim(state, TROPHY_REFRESH_TIME, std::move(onTrophyRefreshComplete));
    PlayAreaAnim(state, std::move(onAreaChangeComplete));
}

void TrophyAreaCtrl::StopAreaAnims() { StopCoroutine(change_); }

void TrophyAreaCtrl::StartGlowRotation() {
    // A turn already under way is left alone, so going from READY to a pop-up COLLECTED keeps the
    // glow's angle instead of jumping back to 0.
    if (glow_.IsRunning() || !gameObject()->activeInHierarchy()) return;
    glow_ = StartCoroutine(GlowRotation());
}

void TrophyAreaCtrl::StopGlowRotation() {
    StopCoroutine(glow_);
    if (engine::Image* g = glowImage.Get()) g->transform()->SetLocalEulerAngles({0, 0, 0});
}

void TrophyAreaCtrl::PlayAreaAnim(State state, std::function<void()> onComplete) {
    // The old fade goes first, as two would write the same colours; its callback is dropped with
    // it, since FadeArea calls it only at its end.
    StopAreaAnims();
    engine::Color glowTo = TROPHY_DISABLE_COLOR, starTo = TROPHY_DISABLE_COLOR;
    bool rotate = false, grow = false;
    switch (state) {
        case State::DISABLE:
            if (engine::Image* g = glowImage.Get()) g->SetColor(TROPHY_DISABLE_COLOR);
            if (engine::Image* s = starImage.Get()) s->SetColor(TROPHY_DISABLE_COLOR);
            StopGlowRotation();
            if (onComplete) onComplete();
            return;
        case State::READY:
            glowTo = TROPHY_READY_COLOR;
            rotate = true;
            break;
        case State::COLLECTED:
            glowTo = TROPHY_COLLECTED_COLOR;
            rotate = grow = isPlayPopupAnim;
            if (!isPlayPopupAnim) starTo = TROPHY_COLLECTED_COLOR;
            break;
    }
    if (rotate) StartGlowRotation();
    else StopGlowRotation();
    if (!gameObject()->activeInHierarchy()) {
        // Nothing animates while switched off: show the end at once.
        if (engine::Image* g = glowImage.Get()) g->SetColor(glowTo);
        if (engine::Image* s = starImage.Get()) s->SetColor(starTo);
        if (grow) transform()->SetLocalScale(targetScale);
        if (onComplete) onComplete();
        return;
    }
    change_ = StartCoroutine(FadeArea(glowTo, starTo, grow, std::move(onComplete)));
}

engine::Routine TrophyAreaCtrl::FadeArea(engine::Color glowTo, engine::Color starTo, bool grow, std::function<void()> onComplete) {
    engine::Image* glow = glowImage.Get();
    engine::Image* star = starImage.Get();
    // Starting from the present values lets a fade replace an unfinished one without a jump: a
    // glow caught at alpha 0.25 on its way to 0.5 heads for 1 from 0.25. A missing image takes its
    // target as the start.
    const engine::Color glowFrom = glow ? glow->color() : glowTo;
    const engine::Color starFrom = star ? star->color() : starTo;
    const engine::Vector3 scaleFrom = transform()->localScale();
    std::function<void(float)> step = [=, this](float f) {
        if (engine::Image* g = glowImage.Get()) g->SetColor(engine::Color::Lerp(glowFrom, glowTo, f));
        if (engine::Image* s = starImage.Get()) s->SetColor(engine::Color::Lerp(starFrom, starTo, f));
        if (grow) transform()->SetLocalScale(engine::Vector3::Lerp(scaleFrom, targetScale, f));
    };
    co_await CoroutineHelper::Tween(TROPHY_ANIM_TIME, CoroutineHelper::EaseLinear, std::move(step), {.startNow = true});
    if (engine::Image* g = glowImage.Get()) g->SetColor(glowTo);
    if (engine::Image* s = starImage.Get()) s->SetColor(starTo);
    if (grow) transform()->SetLocalScale(targetScale);
    if (onComplete) onComplete();
}

engine::Routine TrophyAreaCtrl::GlowRotation() {
    static_assert(GLOW_TURN_TIME > 0, "an endless turn needs a length");
    // One turn after another; each starts again from 0 degrees in the frame the last one ends.
    std::function<void(float)> turn = [this](float p) {
        // p runs from 0 to 1 within a turn, so 2.5 s into the 10 s gives p = 0.25 and 90 degrees.
        if (engine::Image* g = glowImage.Get()) g->transform()->SetLocalEulerAngles({0, 0, 360 * p});
    };
    for (;;) co_await CoroutineHelper::Tween(GLOW_TURN_TIME, CoroutineHelper::EaseLinear, turn, {.startNow = true});
}
