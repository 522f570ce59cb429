/*
 * Shows one trophy with its banner, text and stars in the DISABLE, READY or COLLECTED look, and
 * animates the changes between them. SetStateDirect applies a look at once; SetStateWithAnim
 * accepts certain transitions and runs one coroutine for each, which ends in the same look. A
 * ready trophy also pulses in an endless coroutine of its own. The animations work around
 * initScale, set by Init, and the stars depend on the level stored by SetInfo, so both calls come
 * before the state is set.
 */
#include "Scripts/TrophyCtrl.h"

#include <algorithm>

#include "Scripts/CoroutineHelper.h"
#include "engine/GameObject.h"

namespace {

using engine::Color;
using State = TrophyDataManager::State;

// Blends each channel, alpha included, without clamping t: alpha 0 to 1 at t = 0.25 gives 0.25,
// and a t outside 0 to 1 overshoots.
Color Lerp(Color a, Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

}  // namespace

void TrophyCtrl::Awake() { FindParts(); }

void TrophyCtrl::FindParts() {
    // Both Awake and Init come here, in either order; the flag keeps the click handler from being
    // added twice, which would run onClicked twice per tap.
    if (partsFound_) return;
    partsFound_ = true;
    // The banner, its text and the stars are handed over by the builder.
    trophyImage = gameObject()->GetComponent<engine::Image>();
    if (auto* trigger = gameObject()->GetComponent<engine::EventTrigger>()) {
        engine::Ref<TrophyCtrl> self(this);
        trigger->GetOrAddEntry(engine::EventTriggerType::PointerClick).callback.AddFor(this, [self](engine::BaseEventData&) {
            // isClickable and onClicked are read at the moment of the click, so changes made after
            // this registration still count.
            TrophyCtrl* t = self.Get();
            if (t && t->isClickable && t->onClicked) t->onClicked();
        });
    }
}

void TrophyCtrl::OnEnable() {
    // A ready trophy coming back into view pulses again from its initial scale.
    if (state == State::READY && !pulse_.IsRunning()) {
        SetScale(initScale);
        pulse_ = StartCoroutine(ReadyPulse());
    }
}

void TrophyCtrl::OnDisable() { SetScale(initScale); }

void TrophyCtrl::Init(Type t, float scale, bool clickable) {
    FindParts();  // made while its parent is being switched on, creation may not have run yet
    type = t;
    // This is the rest scale to which every animation returns, so it has to be stored before any
    // of them starts.
    initScale = scale;
    isClickable = clickable;
    SetScale(scale);
    if (engine::Image* img = trophyImage.Get()) {
        img->SetRaycastTarget(clickable);
        img->SetSprite(TrophyDataManager::Instance().GetTrophySprite(t));
    }
}

void TrophyCtrl::SetInfo(TrophyDataManager::TrophyInfo info) {
    trophyInfo = info;
    // The level is only stored; the stars are drawn from it when COLLECTED is next shown. The text
    // below depends on type, so Init has to run first.
    starLevel = info.Index;
    if (engine::Text* t = infoText.Get()) t->SetText(TrophyDataManager::GetInfoText(type, info.Key));
}

void TrophyCtrl::SetScale(float s) {
    if (engine::Transform* tr = transform()) tr->SetLocalScale({s, s, s});
}

void TrophyCtrl::StopAnims() {
    StopCoroutine(pulse_);
    StopCoroutine(change_);
    // A pulse or a ToDisable stopped halfway leaves the trophy at an in-between size, which the
    // next look would otherwise inherit.
    SetScale(initScale);
}

void TrophyCtrl::HideStars() {
    for (const auto& star : starImages)
        if (engine::Image* s = star.Get()) {
            s->SetColor(TrophyDataManager::TAG_DISABLE_COLOR);
            // Position and scale are reset along with the colour because Collected moves and
            // scales the stars; ShowCollected relies on this to find them at scale 1 even after an
            // interrupted animation.
            s->transform()->SetLocalPosition({0, 0, 0});
            s->transform()->SetLocalScale({1, 1, 1});
        }
}

void TrophyCtrl::ShowDisable() {
    if (engine::Image* img = trophyImage.Get()) img->SetColor(TrophyDataManager::TROPHY_DISABLE_COLOR);
    if (engine::Image* b = bannerImage.Get()) b->SetColor(TrophyDataManager::TROPHY_DISABLE_COLOR);
    if (engine::Text* t = infoText.Get()) t->SetColor(TrophyDataManager::TROPHY_DISABLE_COLOR);
    HideStars();
}

void TrophyCtrl::ShowReady() {
    if (engine::Image* img = trophyImage.Get()) img->SetColor(TrophyDataManager::TROPHY_NORMAL_COLOR);
    if (engine::Image* b = bannerImage.Get()) b->SetColor(TrophyDataManager::TAG_NORMAL_COLOR);
    if (engine::Text* t = infoText.Get()) t->SetColor(TrophyDataManager::TAG_NORMAL_COLOR);
    HideStars();
}

void TrophyCtrl::ShowCollected() {
    ShowReady();
    const TrophyDataManager::StarInfo info = GetStarInfo(starLevel);
    // Bounded by both the star count and the images available. With Num = 5 and three images,
    // three stars light up, at the positions meant for a row of five; images beyond Num stay
    // hidden by ShowReady.
    for (int i = 0; i < info.Num && i < static_cast<int>(starImages.size()); ++i)
        if (engine::Image* s = starImages[static_cast<size_t>(i)].Get()) {
            s->SetColor(info.Color);
            s->transform()->SetLocalPosition({TrophyDataManager::StarX(i, info.Num), 0, 0});
        }
}

void TrophyCtrl::SetStateDirect(State s) {
    StopAnims();
    state = s;
    switch (s) {
        case State::DISABLE: ShowDisable(); break;
        case State::READY:
            ShowReady();
            // While the object is switched off no pulse is started; OnEnable starts it from the
            // stored state when the trophy comes back.
            if (gameObject()->activeInHierarchy()) pulse_ = StartCoroutine(ReadyPulse());
            break;
        case State::COLLECTED: ShowCollected(); break;
    }
}

void TrophyCtrl::SetStateWithAnim(State s, float duration, std::function<void()> onComplete) {
    if (s == state) return;
    const bool toReady = state == State::DISABLE && s == State::READY;
    const bool toCollected = state == State::READY && s == State::COLLECTED;
    // READY is accepted only from DISABLE and COLLECTED only from READY, while DISABLE is accepted
    // from both others. A refused request, like one for the current state, leaves running
    // animations alone and does not call onComplete.
    if (!toReady && !toCollected && s != State::DISABLE) return;
    StopAnims();
    // Set before the animation has played, so a request arriving midway is judged against the
    // state being entered, not the one being left.
    state = s;
    if (!gameObject()->activeInHierarchy()) {
        SetStateDirect(s);
        if (onComplete) onComplete();
        return;
    }
    if (toReady) change_ = StartCoroutine(ToReady(duration, std::move(onComplete)));
    else if (toCollected) change_ = StartCoroutine(Collected(duration, std::move(onComplete)));
    else change_ = StartCoroutine(ToDisable(duration, std::move(onComplete)));
}

engine::Routine TrophyCtrl::ReadyPulse() {
    static_assert(READY_PULSE_TIME > 0, "an endless pulse needs a length");
    // Up and back down in each pulse; the next pulse starts from the rest scale in the frame one ends.
    std::function<void(float)> pulse = [this](float p) {
        // A triangle wave: p = 0.25 gives f = 0.5, p = 0.5 gives the peak f = 1 at initScale *
        // READY_PULSE_SCALE, and p = 1 is back at 0, so consecutive pulses join without a jump.
        const float f = p < 0.5f ? 2 * p : 2 - 2 * p;
        SetScale(initScale * (1 + (READY_PULSE_SCALE - 1) * f));
    };
    for (;;) co_await CoroutineHelper::Tween(READY_PULSE_TIME, CoroutineHelper::EaseLinear, pulse, {.startNow = true});
}

engine::Routine TrophyCtrl::ToReady(float duration, std::function<void()> onComplete) {
    engine::Image* img = trophyImage.Get();
    const Color from = img ? img->color() : TrophyDataManager::TROPHY_NORMAL_COLOR;
    std::function<void(float)> step = [this, from](float p) {
        if (engine::Image* i = trophyImage.Get()) i->SetColor(Lerp(from, TrophyDataManager::TROPHY_NORMAL_COLOR, p));
    };
    co_await CoroutineHelper::Tween(duration, CoroutineHelper::EaseLinear, std::move(step), {.startNow = true});
    if (engine::Image* i = trophyImage.Get()) i->SetColor(TrophyDataManager::TROPHY_NORMAL_COLOR);
    if (onComplete) onComplete();
    // The pulse waits for the end of the fade, so the trophy keeps its rest scale while its colour
    // changes.
    pulse_ = StartCoroutine(ReadyPulse());
}

engine::Routine TrophyCtrl::Collected(float duration, std::function<void()> onComplete) {
    const TrophyDataManager::StarInfo info = GetStarInfo(starLevel);
    // Has to precede the loop below, since it would reset the positions and the starting scale
    // given there.
    HideStars();
    const int shown = std::min(info.Num, static_cast<int>(starImages.size()));
    for (int i = 0; i < shown; ++i)
        if (engine::Image* s = starImages[static_cast<size_t>(i)].Get()) {
            s->transform()->SetLocalPosition({TrophyDataManager::StarX(i, info.Num), 0, 0});
            s->transform()->SetLocalScale({COLLECTED_STAR_SCALE, COLLECTED_STAR_SCALE, COLLECTED_STAR_SCALE});
        }
    SetScale(initScale);
    if (engine::Transform* tr = transform()) tr->SetLocalEulerAngles({0, 0, 0});
    Color hidden = info.Color;
    hidden.a = 0;
    // The stars come in over 60 % to 80 % of the time.
    std::function<void(float)> step = [this, shown, hidden, color = info.Color](float p) {
        // Turns overall progress into star progress: p = 0.6 or less gives 0, p = 0.7 gives 0.5,
        // and from p = 0.8 on it stays at 1. Colour and scale share f, so a star reaches full
        // opacity and scale 1 together.
        const float f = std::clamp((p - 0.6f) / 0.2f, 0.f, 1.f);
        for (int i = 0; i < shown; ++i)
            if (engine::Image* s = starImages[static_cast<size_t>(i)].Get()) {
                s->SetColor(Lerp(hidden, color, f));
                const float sc = COLLECTED_STAR_SCALE + (1 - COLLECTED_STAR_SCALE) * f;
                s->transform()->SetLocalScale({sc, sc, sc});
            }
    };
    co_await CoroutineHelper::Tween(duration, CoroutineHelper::EaseLinear, std::move(step), {.startNow = true});
    // Sets the exact final look, whatever value the last step left behind.
    ShowCollected();
    if (onComplete) onComplete();
}

engine::Routine TrophyCtrl::ToDisable(float duration, std::function<void()> onComplete) {
    // The disabled colours apply at once; what is animated is the size, growing from 0 to
    // initScale, so at p = 0.5 the trophy stands at half its rest scale.
    ShowDisable();
    std::function<void(float)> step = [this](float p) { SetScale(initScale * p); };
    co_await CoroutineHelper::Tween(duration, CoroutineHelper::EaseLinear, std::move(step), {.startNow = true});
    SetScale(initScale);
    if (onComplete) onComplete();
}
