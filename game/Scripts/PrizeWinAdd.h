#pragma once
// PrizeWinAdd: the coin counter shown when coins are credited.  It fades in over the show time,
// counts from the old balance to the new one in `numAddInSecond` seconds (whole numbers shown, cut
// toward zero), holds `delayTimeSet` seconds and fades out in 1 s.  A new count arriving while it
// holds or fades picks up from the current opacity.  A show time of 0 shows it at full opacity at
// once.
//
//   prize->CoinPrizeAddInit(1000, 1150, 0.3f, 1.f);
#include "engine/Component.h"
#include "engine/Object.h"

namespace engine {
class Image;
class Text;
}  // namespace engine

class PrizeWinAdd : public engine::Component {
public:
    enum class ActState { STOP = 0, SHOW = 1, ADD = 2, DELAY = 3, DISAPPEAR = 4 };

    ActState actState = ActState::STOP;
    engine::Ref<engine::Image> showImage;
    engine::Ref<engine::Text> showText;  // handed over by the builder
    int numShowEnd = 0;
    float numShowCurrent = 0;
    float showScale = 0;
    float numAddPerSecond = 0;
    float numAddInSecond = 1;
    float showDuration = 1;
    float delayTimeSet = 2;
    float delayTime = 0;

    void CoinPrizeAddInit(int start, int end, float showTime, float addTime);
    void CoinPrizeColorShow(float scale);
    void DataClear();

    void Awake() override;
    void Update() override;

private:
    void Step(float dt);
};
