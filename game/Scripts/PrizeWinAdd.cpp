#include "Scripts/PrizeWinAdd.h"

#include <string>

#include "engine/Time.h"
#include "engine/ui/UI.h"

void PrizeWinAdd::Awake() {
    showImage = gameObject()->GetComponent<engine::Image>();
}

void PrizeWinAdd::CoinPrizeAddInit(int start, int end, float showTime, float /*addTime*/) {
    showDuration = showTime;
    numShowCurrent = static_cast<float>(start);
    numShowEnd = end;
    numAddPerSecond = static_cast<float>(static_cast<double>(end) - start) / numAddInSecond;
    if (showDuration <= 0) {
        // Nothing to fade: fully shown from the first frame.
        showScale = 1;
        CoinPrizeColorShow(showScale);
    }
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
    actState = ActState::STOP;
    numShowCurrent = 0;
    numShowEnd = 0;
    showScale = 0;
    delayTime = 0;
    CoinPrizeColorShow(0);
}

void PrizeWinAdd::Update() {
    Step(engine::Time::deltaTime());
    // The float count may round past its end (the float of INT_MAX is 2^31): never show more.
    const long long shown = numShowCurrent >= static_cast<float>(numShowEnd) ? numShowEnd : static_cast<long long>(numShowCurrent);
    if (engine::Text* t = showText.Get()) t->SetText(std::to_string(shown));
}

void PrizeWinAdd::Step(float dt) {
    switch (actState) {
        case ActState::STOP:
            if (numShowCurrent < static_cast<float>(numShowEnd)) actState = ActState::SHOW;
            break;
        case ActState::SHOW:
            showScale += showDuration > 0 ? dt / showDuration : 1.f;
            if (showScale >= 1) {
                showScale = 1;
                actState = ActState::ADD;
            }
            CoinPrizeColorShow(showScale);
            break;
        case ActState::ADD:
            numShowCurrent += numAddPerSecond * dt;
            if (numShowCurrent >= static_cast<float>(numShowEnd)) {
                numShowCurrent = static_cast<float>(numShowEnd);
                actState = ActState::DELAY;
                delayTime = delayTimeSet;
            }
            break;
        case ActState::DELAY:
            if (numShowCurrent < static_cast<float>(numShowEnd)) {
                actState = ActState::ADD;
                break;
            }
            delayTime -= dt;
            if (delayTime <= 0) {
                delayTime = 0;
                actState = ActState::DISAPPEAR;
            }
            break;
        case ActState::DISAPPEAR:
            if (numShowCurrent < static_cast<float>(numShowEnd)) {
                actState = ActState::SHOW;
                break;
            }
            showScale -= dt;
            if (showScale <= 0) {
                showScale = 0;
                actState = ActState::STOP;
            }
            CoinPrizeColorShow(showScale);
            break;
    }
}
