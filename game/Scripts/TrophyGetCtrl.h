#pragma once
// TrophyGetCtrl: the collect popup.  When switched on it darkens its background (0.5 s) and
// brings in the trophies of TrophyDataManager's collect list one by one, 0.2 s apart, stacked
// 300 apart around y = 110 and shown twice their size; each turns from ready to collected and
// bursts its star effect 110 above it.  1.5 s after the last one they all shrink and fly to the
// target position (0.5 s) while the background clears; then everything it made is destroyed, the
// finished callback runs and the popup switches itself off.
//
//   TrophyDataManager& tables = TrophyDataManager::Instance();
//   tables.CollectTrophyType = TrophyDataManager::Type::CLASSIC;
//   tables.CollectTrophyInfoList = {{0, 50}, {1, 100}};
//   tables.TrophyTargetPosition = roomButton->transform()->position();
//   popup->gameObject()->SetActive(true);
#include <vector>

#include "Scripts/TrophyAreaCtrl.h"
#include "Scripts/TrophyDataManager.h"
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "engine/ui/UI.h"

class TrophyGetCtrl : public engine::Component {
public:
    static constexpr float TROPHY_AREA_VERTICAL_CENTER = 110;
    static constexpr float TROPHY_AREA_VERTICAL_OFFSET = 300;
    static constexpr float TROPHY_AREA_SIZE = 2;
    static constexpr engine::Vector3 STAR_EFFECT_LOCAL_POSITION_OFFSET{0, 110, 0};
    static constexpr engine::Color BACKGROUND_INIT_COLOR{0.043f, 0.047f, 0.086f, 0};
    static constexpr engine::Color BACKGROUND_FINAL_COLOR{0.043f, 0.047f, 0.086f, 0.9f};
    static constexpr float BACKGROUND_FADE_TIME = 0.5f;
    static constexpr float AREA_INTERVAL = 0.2f;
    static constexpr float FLIGHT_DELAY = 1.5f;
    static constexpr float FLIGHT_TIME = 0.5f;

    // Set when the popup is built.
    engine::Prefab trophyAreaTemplate;
    engine::Prefab classicStarEffectTemplate;
    engine::Prefab challengeStarEffectTemplate;
    engine::Ref<engine::Image> backgroundImage;

    std::vector<engine::Ref<TrophyAreaCtrl>> trophyAreaList;
    std::vector<engine::Ref<engine::GameObject>> effectList;

    // Where area i of n stands under the popup.
    static engine::Vector3 AreaLocalPosition(int i, int n);

    void OnEnable() override;
    void OnDisable() override;

private:
    engine::Routine FadeBackground();
    engine::Routine Present();
    void AddArea(int i, int n, TrophyDataManager::Type type, TrophyDataManager::TrophyInfo info);
    void AddStarEffect(TrophyDataManager::Type type, engine::Vector3 areaPosition);
    void DestroyMade();
    void SetBackground(engine::Color c);

    engine::RoutineHandle fade_, present_;
};
