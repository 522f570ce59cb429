#pragma once
// PrizeWinAdd: the coin counter shown when coins are credited.  It fades in over the show time,
// counts from the old balance to the new one in `numAddInSecond` seconds (whole numbers shown, cut
// toward zero), holds `delayTimeSet` seconds and fades out in 1 s.  A new count arriving while it
// holds or fades picks up from the current opacity.  A show time of 0 shows it at full opacity at
// once.
//
//   prize->CoinPrizeAddInit(1000, 1150, 0.3f, 1.f);
//
// Each frame's Update moves between the states when a new count arrives or the hold runs out; the
// fades and the count run as tweens, each starting from where the counter stands.  A counter that
// was switched off mid-way goes on from there when it is shown again.
#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "engine/Timer.h"

namespace engine {
class Image;
class Text;
}  // namespace engine

class PrizeWinAdd : public engine::Component {
public:
    enum class ActState { STOP = 0, SHOW = 1, ADD = 2, DELAY = 3, DISAPPEAR = 4 };
    static constexpr float FADE_OUT_TIME = 1.f;

    ActState actState = ActState::STOP;
    engine::Ref<engine::Image> showImage;
    engine::Ref<engine::Text> showText;  // handed over by the builder
    int numShowStart = 0;
    int numShowEnd = 0;
    float numShowCurrent = 0;
    float showScale = 0;
    float numAddInSecond = 1;
    float showDuration = 1;
    float delayTimeSet = 2;
    engine::Timer delay;  // the hold at the final count

    void CoinPrizeAddInit(int start, int end, float showTime, float addTime);
    void CoinPrizeColorShow(float scale);
    void DataClear();

    void Awake() override;
    void Update() override;
    void LateUpdate() override;

private:
    // Runs the tweens of the state it finds, and of the states that follow, up to the hold or the end.
    // Each starts where the counter stands, moving from the next frame on; one resumed after the
    // counter was switched off moves in the frame it resumes, as the frame's own step.
    engine::Routine Play(bool resume);
    void Restart(bool resume = false);
    bool Behind() const { return numShowCurrent < static_cast<float>(numShowEnd); }

    engine::RoutineHandle play_;
};
