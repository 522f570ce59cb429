#include "Scripts/PrizeWinAdd.h"

#include <algorithm>
#include <functional>
#include <string>

#include "Scripts/CoroutineHelper.h"
#include "engine/Time.h"
#include "engine/ui/UI.h"

void PrizeWinAdd::Awake() {
    showImage = gameObject()->GetComponent<engine::Image>();
}

void PrizeWinAdd::CoinPrizeAddInit(int start, int end, float showTime, float /*addTime*/) {
    showDuration = showTime;
    numShowStart = start;
    numShowCurrent = static_cast<float>(start);
    numShowEnd = end;
    if (showDuration <= 0) {
        // Nothing to fade: fully shown from the first frame.
        showScale = 1;
        CoinPrizeColorShow(showScale);
    }
    // A fade in or a count under way goes on from here with the new numbers; the other states
    // notice the new count at the next frame.
    if ((actState == ActState::SHOW || actState == ActState::ADD) && isActiveAndEnabled()) Restart();
}

void PrizeWinAdd::CoinPrizeColorShow(float scale) {
    if (engine::Image* img = showImage.Get()) {
        engine::Color c = img->color();
        c.a = scale;
        img->SetColor(c);
    }
    if (engine::Text* t = showText.Get()) {
        engine::Color c = t->color();
        c.a = scale;
        t->SetColor(c);
    }
}

void PrizeWinAdd::DataClear() {
    StopCoroutine(play_);
    play_.Reset();
    delay.Stop();
    actState = ActState::STOP;
    numShowStart = 0;
    numShowCurrent = 0;
    numShowEnd = 0;
    showScale = 0;
    CoinPrizeColorShow(0);
}

void PrizeWinAdd::Restart(bool resume) {
    StopCoroutine(play_);
    play_ = StartCoroutine(Play(resume));
}

void PrizeWinAdd::Update() {
    switch (actState) {
        case ActState::STOP:
            if (Behind()) {
                actState = ActState::SHOW;
                Restart();
            }
            break;
        case ActState::DELAY:
            if (Behind()) {
                actState = ActState::ADD;
                Restart();
            } else if (delay.Tick(engine::Time::deltaTime())) {
                actState = ActState::DISAPPEAR;
                Restart();
            }
            break;
        case ActState::DISAPPEAR:
            if (Behind()) {
                actState = ActState::SHOW;
                Restart();
                break;
            }
            [[fallthrough]];
        case ActState::SHOW:
        case ActState::ADD:
            if (!play_.IsRunning()) Restart(true);  // switched off mid-way: go on from where it stands
            break;
    }
}

void PrizeWinAdd::LateUpdate() {
    // The float count may round past its end (the float of INT_MAX is 2^31): never show more.
    const long long shown = numShowCurrent >= static_cast<float>(numShowEnd) ? numShowEnd : static_cast<long long>(numShowCurrent);
    if (engine::Text* t = showText.Get()) t->SetText(std::to_string(shown));
}

engine::Routine PrizeWinAdd::Play(bool resume) {
    using H = CoroutineHelper;
    bool now = !resume;  // the first tween only
    std::function<void(float)> fade = [this](float s) {
        showScale = s;
        CoinPrizeColorShow(s);
    };
    if (actState == ActState::SHOW) {
        co_await H::Tween(showDuration, H::EaseLinear, fade, {.startNow = now, .from = showScale});
        actState = ActState::ADD;
        now = true;
    }
    if (actState == ActState::ADD) {
        // At the rate the count was given: a count resumed part-way runs only the rest of its time.
        const double from = numShowStart, span = static_cast<double>(numShowEnd) - numShowStart;
        const float done = span > 0 ? static_cast<float>(std::clamp((numShowCurrent - from) / span, 0.0, 1.0)) : 1.f;
        std::function<void(float)> count = [this, from, span](float p) {
            numShowCurrent = p >= 1 ? static_cast<float>(numShowEnd) : static_cast<float>(from + span * p);
        };
        co_await H::Tween(numAddInSecond, H::EaseLinear, std::move(count), {.startNow = now, .endOnTime = true, .from = done});
        actState = ActState::DELAY;
        delay.Start(delayTimeSet);
        co_return;
    }
    if (actState == ActState::DISAPPEAR) {
        co_await H::Tween(FADE_OUT_TIME, H::EaseLinear, std::move(fade), {.startNow = now, .endOnTime = true, .from = showScale, .to = 0});
        actState = ActState::STOP;
    }
}
