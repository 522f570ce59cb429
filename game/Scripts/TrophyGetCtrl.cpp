/*
 * Runs the collect popup from being switched on to switching itself off, as two routines started
 * together: one fades the background in, the other brings in the trophies, flies them away and
 * finishes. The areas and effects are held by weak references in two lists, which the flight and
 * the clean-up walk. The inputs come from the shared trophy tables, so the list and kind must be
 * filled before the popup is enabled, while the target and the finished callback are read only
 * when needed.
 */
#include "Scripts/TrophyGetCtrl.h"

#include <algorithm>

#include "Scripts/CoroutineHelper.h"

using State = TrophyDataManager::State;
using Type = TrophyDataManager::Type;

// With n = 3 the areas stand at y = -190, 110 and 410, so the first trophy has the lowest y; a
// single one stands at 110.
engine::Vector3 TrophyGetCtrl::AreaLocalPosition(int i, int n) {
    const float fromMiddle = static_cast<float>(i) - static_cast<float>(n - 1) / 2;
    return {0, fromMiddle * TROPHY_AREA_VERTICAL_OFFSET + TROPHY_AREA_VERTICAL_CENTER, 0};
}

void TrophyGetCtrl::OnEnable() {
    SetBackground(BACKGROUND_INIT_COLOR);
    // Both routines write the background, but the fade lasts 0.5 s and the flight waits at least
    // 1.5 s even for an empty list, so the two do not overlap.
    fade_ = StartCoroutine(FadeBackground());
    present_ = StartCoroutine(Present());
}

void TrophyGetCtrl::OnDisable() {
    StopCoroutine(fade_);
    StopCoroutine(present_);
    // The areas and effects exist only while the popup is shown.
    DestroyMade();
}

void TrophyGetCtrl::SetBackground(engine::Color c) {
    if (engine::Image* bg = backgroundImage.Get()) bg->SetColor(c);
}

engine::Routine TrophyGetCtrl::FadeBackground() {
    std::function<void(float)> step = [this](float p) {
        SetBackground(engine::Color::Lerp(BACKGROUND_INIT_COLOR, BACKGROUND_FINAL_COLOR, p));
    };
    co_await CoroutineHelper::Tween(BACKGROUND_FADE_TIME, CoroutineHelper::EaseLinear, std::move(step), {.startNow = true});
    SetBackground(BACKGROUND_FINAL_COLOR);
}

void TrophyGetCtrl::AddArea(int i, int n, Type type, TrophyDataManager::TrophyInfo info) {
    if (!trophyAreaTemplate) return;
    auto* area = engine::Instantiate<TrophyAreaCtrl>(trophyAreaTemplate, gameObject());
    if (!area) return;
    area->transform()->SetLocalPosition(AreaLocalPosition(i, n));
    area->Init(type, false, true, TROPHY_AREA_SIZE);
    area->SetTrophyInfo(info);
    // A trophy animates to collected only from ready; from the disabled state the change would do
    // nothing and the callback would not come. So ready is set directly before the refresh below.
    if (TrophyCtrl* trophy = area->GetTrophyCtrl()) trophy->SetStateDirect(State::READY);
    trophyAreaList.emplace_back(area);
    engine::Ref<TrophyAreaCtrl> areaRef(area);
    // The callback runs later, when the popup or the area may already be destroyed, so it holds
    // references it can test instead of raw pointers.
    engine::Ref<TrophyGetCtrl> self(this);
    area->RefreshState(State::COLLECTED, nullptr, [self, areaRef, type] {
        TrophyGetCtrl* popup = self.Get();
        TrophyAreaCtrl* a = areaRef.Get();
        if (popup && a) popup->AddStarEffect(type, a->transform()->localPosition());
    });
}

// The effect hangs under the popup, as the areas do, so an area's local position can be used
// directly with the offset added. It is not a child of the area and stays in place during the
// flight until DestroyMade removes it.
void TrophyGetCtrl::AddStarEffect(Type type, engine::Vector3 areaPosition) {
    const engine::Prefab& effect = type == Type::CLASSIC ? classicStarEffectTemplate : challengeStarEffectTemplate;
    if (!effect) return;
    engine::GameObject* go = engine::Instantiate(effect, gameObject());
    if (!go) return;
    go->transform()->SetLocalPosition({areaPosition.x + STAR_EFFECT_LOCAL_POSITION_OFFSET.x,
                                       areaPosition.y + STAR_EFFECT_LOCAL_POSITION_OFFSET.y,
                                       areaPosition.z + STAR_EFFECT_LOCAL_POSITION_OFFSET.z});
    go->transform()->SetLocalScale({1, 1, 1});
    effectList.emplace_back(go);
}

engine::Routine TrophyGetCtrl::Present() {
    const TrophyDataManager& tables = TrophyDataManager::Instance();
    // A copy: the list may be refilled while this one is on screen.
    const std::vector<TrophyDataManager::TrophyInfo> list = tables.CollectTrophyInfoList;
    const Type type = tables.CollectTrophyType;
    const int n = static_cast<int>(list.size());
    for (int i = 0; i < n; ++i) {
        // Waiting before each area but the first keeps the gaps between areas: three trophies
        // appear at about 0, 0.2 and 0.4 s.
        if (i > 0) co_await engine::WaitForSeconds{AREA_INTERVAL};
        AddArea(i, n, type, list[static_cast<size_t>(i)]);
    }
    co_await engine::WaitForSeconds{FLIGHT_DELAY};

    const engine::Vector3 target = TrophyDataManager::Instance().TrophyTargetPosition;
    // Each frame closes the share f of what is left of the way, so the areas slow into the target.
    std::function<void(float)> flight = [this, target](float f) {
        for (const auto& ref : trophyAreaList)
            if (TrophyAreaCtrl* a = ref.Get()) {
                engine::Transform* tr = a->transform();
                // The start is the current scale and position, not a stored one, so the shares
                // compound: f = 0.1 leaves 90 % of the way, and a following f = 0.2 leaves 72 %.
                tr->SetLocalScale(engine::Vector3::Lerp(tr->localScale(), {0, 0, 0}, f));
                tr->SetPosition(engine::Vector3::Lerp(tr->position(), target, f));
            }
        // The background is computed from its two fixed colours instead and so clears evenly: at f
        // = 0.5 its alpha is 0.45.
        SetBackground(engine::Color::Lerp(BACKGROUND_INIT_COLOR, BACKGROUND_FINAL_COLOR, 1 - f));
    };
    co_await CoroutineHelper::Tween(FLIGHT_TIME, CoroutineHelper::EaseLinear, std::move(flight), {.startNow = true});

    SetBackground(BACKGROUND_INIT_COLOR);
    DestroyMade();
    // Read when it is due, so a callback set while the popup was shown is honoured.
    if (const auto& finished = TrophyDataManager::Instance().OnTrophyCollectFinished) {
        const auto callback = finished;  // it may replace itself
        callback();
    }
    // This must stay last, because switching off leads to OnDisable, which stops this very
    // routine. The callback has run by then, and the second DestroyMade finds empty lists.
    gameObject()->SetActive(false);
}

// Objects that are already gone are skipped, and clearing both lists makes a repeated call
// harmless.
void TrophyGetCtrl::DestroyMade() {
    for (const auto& a : trophyAreaList)
        if (TrophyAreaCtrl* area = a.Get()) engine::Destroy(area->gameObject());
    for (const auto& e : effectList)
        if (engine::GameObject* go = e.Get()) engine::Destroy(go);
    trophyAreaList.clear();
    effectList.clear();
}
