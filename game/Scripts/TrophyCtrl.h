#pragma once
// TrophyCtrl: one trophy's look and state.  The picture is on the trophy's own object; below it
// stand the banner "IMG_Banner" with the tag text "IMG_Banner/TEXT_Info" and the stars (every image
// under "StarRoot").
//
// Views, set at once:  DISABLE  grey picture and tag, no star, still.
//                      READY    white picture and tag, no star, the ready pulse (a 2 s cycle
//                               from the initial scale up to 1.15 times it and back).
//                      COLLECTED white, the first Num stars in their colour 28 apart, still.
// Animated changes: DISABLE -> READY fades the picture to white, then pulses; READY -> COLLECTED
// drops the stars in (from scale 5.5, between 60 % and 80 % of the time); any -> DISABLE shows the
// disabled view and grows the trophy from 0.  Other changes (and asking for the current state) do
// nothing and call nothing.
//
//   trophy->Init(TrophyDataManager::Type::CLASSIC, 1, false);
//   trophy->SetInfo({5, 500});                                  // 3 cyan stars, "Lv500"
//   trophy->SetStateWithAnim(TrophyDataManager::State::READY, 1, [] { ... });
#include <functional>
#include <vector>

#include "Scripts/TrophyDataManager.h"
#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "engine/ui/UI.h"

class TrophyCtrl : public engine::Component {
public:
    using Type = TrophyDataManager::Type;
    using State = TrophyDataManager::State;

    static constexpr float READY_PULSE_TIME = 2;
    static constexpr float READY_PULSE_SCALE = 1.15f;
    static constexpr float COLLECTED_STAR_SCALE = 5.5f;

    // The trophy's own picture, found at creation; the banner, its text and the stars are handed
    // over by the builder.
    engine::Ref<engine::Image> trophyImage;
    engine::Ref<engine::Image> bannerImage;
    engine::Ref<engine::Text> infoText;
    std::vector<engine::Ref<engine::Image>> starImages;

    Type type = Type::CLASSIC;
    float initScale = 1;
    TrophyDataManager::TrophyInfo trophyInfo;
    int starLevel = 0;
    std::function<void()> onClicked;

    bool IsClickable() const { return isClickable; }
    State GetState() const { return state; }

    void Init(Type t, float scale, bool clickable);
    void SetInfo(TrophyDataManager::TrophyInfo info);
    void SetStateDirect(State s);
    void SetStateWithAnim(State s, float duration, std::function<void()> onComplete);
    static TrophyDataManager::StarInfo GetStarInfo(int level) { return TrophyDataManager::GetStarInfo(level); }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void FindParts();
    void StopAnims();
    void ShowDisable();
    void ShowReady();
    void ShowCollected();
    void HideStars();
    void SetScale(float s);
    engine::Routine ReadyPulse();
    engine::Routine ToReady(float duration, std::function<void()> onComplete);
    engine::Routine Collected(float duration, std::function<void()> onComplete);
    engine::Routine ToDisable(float duration, std::function<void()> onComplete);

    bool isClickable = false;
    bool partsFound_ = false;
    State state = State::DISABLE;
    engine::RoutineHandle pulse_, change_;
};
