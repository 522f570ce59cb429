#pragma once
// TrophyAreaCtrl: a trophy standing on its backdrop: a glow ("IMG_Glow") behind it and a star
// ("IMG_Star").  The trophy itself is the child "Trophy".
//
// Backdrop per state (0.5 s linear fades from the current colours):
//   DISABLE    glow and star hidden at once, the glow stops turning; the callback runs at once.
//   READY      glow to half, star hidden, the glow turns (one turn per 10 s).
//   COLLECTED  glow full; with the pop-up animation the star hides, the area grows to its target
//              scale and the glow turns; without it the star shows and the glow stops.
// Switching the area off stops every animation.
//
//   area->Init(TrophyDataManager::Type::CLASSIC, false, true, 2);
//   area->SetTrophyInfo({2, 200});
//   area->RefreshState(TrophyDataManager::State::COLLECTED, nullptr, [] { ... });
#include <functional>

#include "Scripts/TrophyCtrl.h"
#include "Scripts/TrophyDataManager.h"
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "engine/ui/UI.h"

class TrophyAreaCtrl : public engine::Component {
public:
    using Type = TrophyDataManager::Type;
    using State = TrophyDataManager::State;

    static constexpr engine::Color TROPHY_DISABLE_COLOR{1, 1, 1, 0};
    static constexpr engine::Color TROPHY_READY_COLOR{1, 1, 1, 0.5f};
    static constexpr engine::Color TROPHY_COLLECTED_COLOR{1, 1, 1, 1};
    static constexpr float TROPHY_ANIM_TIME = 0.5f;
    static constexpr float GLOW_TURN_TIME = 10;
    // The trophy's own change when the area refreshes.
    static constexpr float TROPHY_REFRESH_TIME = 1;

    // Handed over by the builder.
    engine::Ref<TrophyCtrl> trophyCtrl;
    engine::Ref<engine::Image> glowImage;
    engine::Ref<engine::Image> starImage;

    bool isPlayPopupAnim = false;
    engine::Vector3 targetScale{1, 1, 1};

    void Init(Type type, bool isClickable, bool isPopupAnim, float scale);
    void SetTrophyInfo(TrophyDataManager::TrophyInfo info);
    TrophyCtrl* GetTrophyCtrl() const { return trophyCtrl.Get(); }
    // The trophy shows `state` at once; the backdrop plays its animation.
    void SetState(State state);
    // The trophy changes over 1 s and the backdrop plays its animation; each callback runs when its
    // side has finished.
    void RefreshState(State state, std::function<void()> onTrophyRefreshComplete, std::function<void()> onAreaChangeComplete);

    void OnDisable() override;

private:
    void StopAreaAnims();
    void StartGlowRotation();
    void StopGlowRotation();
    void PlayAreaAnim(State state, std::function<void()> onComplete);
    engine::Routine FadeArea(engine::Color glowTo, engine::Color starTo, bool grow, std::function<void()> onComplete);
    engine::Routine GlowRotation();

    engine::RoutineHandle glow_, change_;
};
