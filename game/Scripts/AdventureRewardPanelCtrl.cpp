/*
 * Fills the reward cards and runs the reward popup's opening and closing. Enabling the panel
 * chooses and centres the cards from AdventureDataManager, then starts the fade-in; Continue
 * starts the fade-out, which ends by running OnClosed and asking AdventureManager to close the
 * panel. Both fades share one routine handle, so starting one stops the other. The list of active
 * cards built on enable also drives the closing flight.
 */
#include "Scripts/AdventureRewardPanelCtrl.h"

#include <algorithm>

#include "Scripts/AdventureDataManager.h"
#include "Scripts/AdventureManager.h"
#include "Scripts/AdventurePopupFade.h"
#include "Scripts/AudioManager.h"
#include "Scripts/BallThemeCtrl.h"
#include "Scripts/CoroutineHelper.h"
#include "Scripts/EffectColorCtrl.h"
#include "Scripts/FirebaseManager.h"
#include "engine/GameObject.h"
#include "engine/Runtime.h"

using AdventurePopupFade::Lerp;
using Reward = AdventureDataManager::AdventureReward;

namespace {
void SetScale(engine::GameObject* o, float s) {
    if (o) o->transform()->SetLocalScale({s, s, s});
}
void SetDim(engine::Image* img, float alpha) {
    if (img) img->SetColor({0, 0, 0, alpha});
}
}  // namespace

// Zero keeps the texts the card was built with; 30 gives "for 30 min" in the description and "30m"
// in the tag.
void AdventureRewardCard_BoosterFree::Init(int para) {
    if (para == 0) return;
    const std::string m = std::to_string(para);
    if (engine::Text* t = descriptionText.Get()) t->SetText("Free UNDO\r\nfor " + m + " min");
    if (engine::Text* t = tagText.Get()) t->SetText("Free\r\n" + m + "m");
}

// Can be called again on the same card: effects spawned by the previous call are destroyed first,
// so they do not pile up.
void AdventureRewardCard_Theme::Init(int para) {
    for (auto& fx : ballEffectList)
        if (engine::GameObject* o = fx.Get()) engine::Destroy(o);
    ballEffectList.clear();
    const BallThemeCtrl* themes = BallThemeCtrl::Instance();
    for (size_t i = 0; i < ballImgList.size(); ++i) {
        engine::Image* img = ballImgList[i].Get();
        if (!img) continue;
        std::optional<BallThemeCtrl::BallThemeInfo> info;
        if (themes) info = themes->GetBallThemeInfo(para, static_cast<int>(i));
        if (info && info->sprite) {
            img->SetSprite(info->sprite->name);
            // With no theme controller at all, the balls fall back to a plain white "ball" sprite.
            img->SetColor(info->sprite->color);
        } else if (!themes) {
            img->SetSprite("ball");
            img->SetColor({1, 1, 1, 1});
        } else {
            // The controller exists but has no sprite for this ball, so the image is made fully
            // transparent.
            img->SetSprite("");
            img->SetColor({0, 0, 0, 0});
        }
        // Effects pair with balls by index, so a ball beyond the end of ballEffectRootTransList
        // gets none.
        if (info && info->effect && i < ballEffectRootTransList.size()) {
            engine::GameObject* fx = engine::Instantiate(info->effect, ballEffectRootTransList[i].Get());
            if (!fx) continue;
            fx->SetName("Effect");
            fx->transform()->SetLocalScale(BallThemeCtrl::THEME_CARD_LOCAL_SCALE);
            if (auto* colours = fx->GetComponent<EffectColorCtrl>()) {
                colours->ColorSet(info->effectColorPara);
                colours->RenderSortingSet("UI", 1);
            }
            ballEffectList.emplace_back(fx);
        }
    }
}

void AdventureRewardCard_Theme::SetEffectState(bool active) {
    for (auto& fx : ballEffectList)
        if (engine::GameObject* o = fx.Get()) o->SetActive(active);
}

void AdventureRewardPanelCtrl::Awake() {
    if (!backgroundImage) backgroundImage = GetComponent<engine::Image>();
    if (engine::Button* b = continueButton.Get()) b->onClick.Add(this, &AdventureRewardPanelCtrl::OnContinueButtonClick);
}

// The cards are set up first because the fade-out later works from the list InitRewards builds.
void AdventureRewardPanelCtrl::OnEnable() {
    InitRewards();
    PlayFadeAnim(true);
}

// Rebuilds the active list from scratch, hiding the cards whose reward is not listed. The order of
// the three show calls is the left-to-right order, and also decides which card flies first on
// closing.
void AdventureRewardPanelCtrl::InitRewards() {
    activeAdventureRewardCard.clear();
    const AdventureDataManager& adv = AdventureDataManager::Instance();
    auto listed = [&](Reward r) { return std::find(adv.rewardList.begin(), adv.rewardList.end(), r) != adv.rewardList.end(); };
    auto show = [&](engine::Ref<AdventureRewardCard>& card, bool shown, int para) {
        AdventureRewardCard* c = card.Get();
        if (!c) return;
        c->gameObject()->SetActive(shown);
        if (!shown) return;
        c->Init(para);
        activeAdventureRewardCard.push_back(card);
    };
    // A theme index of 0 or below hides the theme card even when the reward is listed.
    show(themeRewardCardCtrl, listed(Reward::BALL_THEME_UNLOCK) && adv.rewardBallThemeIndex > 0, adv.rewardBallThemeIndex);
    show(boosterFreeRewardCardCtrl, listed(Reward::UNDO_UNLIMITED_30_MIN), 0);
    show(ticketRefillRewardCardCtrl, listed(Reward::FILL_ADVENTURE_TICKET), 0);
    const int n = static_cast<int>(activeAdventureRewardCard.size());
    const float step = ADVENTURE_REWARD_CARD_WIDTH + ADVENTURE_REWARD_CARD_HORIZONTAL_PADDING;
    for (int k = 0; k < n; ++k) {
        AdventureRewardCard* c = activeAdventureRewardCard[static_cast<size_t>(k)].Get();
        // Centres the row on x = 0 with a step of 207 + 20 = 227: two cards stand at -113.5 and
        // 113.5, three at -227, 0 and 227.
        c->transform()->SetLocalPosition({(static_cast<float>(k) - static_cast<float>(n - 1) / 2.f) * step, 0, 0});
        // The closing flight leaves cards at scale 0, so a reopened panel has to restore them.
        c->transform()->SetLocalScale({1, 1, 1});
    }
}

// Starts are staggered by 0.1, and the windows share one length, 1 - 0.1 * (n - 1), so the last
// ends at 1. For n = 3 they are 0 to 0.8, 0.1 to 0.9 and 0.2 to 1; n = 0 gives an empty list.
std::vector<std::pair<float, float>> AdventureRewardPanelCtrl::FlightWindows(int n) {
    std::vector<std::pair<float, float>> out;
    for (int j = 0; j < n; ++j) out.emplace_back(0.1f * j, 0.1f * j + 1 - 0.1f * (n - 1));
    return out;
}

void AdventureRewardPanelCtrl::OnContinueButtonClick() {
    AudioManager::Instance().PlayAudioButtonPress();
    FirebaseManager::ReportPopupInteraction(AppWindow::Name::AdventureRewardPopup, AppWindow::PopupAction::Continue);
    PlayFadeAnim(false);
}

// On an inactive object the running fade is still stopped but no new one starts, so the closing
// steps at the end of FadeOutAnim do not run either.
void AdventureRewardPanelCtrl::PlayFadeAnim(bool isFadeIn) {
    StopFadeAnim();
    if (!gameObject()->activeInHierarchy()) return;
    fadeAnim = StartCoroutine(isFadeIn ? FadeInAnim(AdventurePopupFade::DURATION) : FadeOutAnim(AdventurePopupFade::DURATION));
}

void AdventureRewardPanelCtrl::StopFadeAnim() {
    if (fadeAnim.IsRunning()) StopCoroutine(fadeAnim);
    fadeAnim = {};
}

// The glow grows over the whole time, the cards in the first half and the button in the second: at
// p = 0.75 the cards are at full size and the button at 0.5. The button takes no presses until the
// end.
engine::Routine AdventureRewardPanelCtrl::FadeInAnim(float duration) {
    if (engine::Button* b = continueButton.Get()) b->SetInteractable(false);
    std::function<void(float)> step = [this](float p) {
        SetDim(backgroundImage.Get(), Lerp(0, AdventurePopupFade::DIM_ALPHA, p));
        SetScale(glow.Get(), p);
        SetScale(rewardRoot.Get(), p < 0.5f ? 2 * p : 1.f);
        if (engine::Button* b = continueButton.Get()) SetScale(b->gameObject(), p < 0.5f ? 0.f : Lerp(0, 1, 2 * p - 1));
    };
    co_await CoroutineHelper::Tween(duration, CoroutineHelper::EaseLinear, std::move(step), {.startNow = true});
    if (engine::Button* b = continueButton.Get()) b->SetInteractable(true);
}

engine::Routine AdventureRewardPanelCtrl::FadeOutAnim(float duration) {
    if (engine::Button* b = continueButton.Get()) b->SetInteractable(false);
    std::vector<RewardCardAnimInfo> flights;
    const int n = static_cast<int>(activeAdventureRewardCard.size());
    const auto windows = FlightWindows(n);
    for (int j = 0; j < n; ++j) {
        // Window j goes to card n - 1 - j, so the rightmost card leaves first.
        AdventureRewardCard* c = activeAdventureRewardCard[static_cast<size_t>(n - 1 - j)].Get();
        if (!c) continue;
        flights.push_back({c, c->transform()->position(), EndPosition, c->transform()->localScale(), {0, 0, 0},
                           windows[static_cast<size_t>(j)].first, windows[static_cast<size_t>(j)].second});
    }
    // The step holds flights by reference; the vector lives in this coroutine, which stays
    // suspended while the tween runs.
    std::function<void(float)> step = [this, &flights](float p) {
        SetDim(backgroundImage.Get(), Lerp(AdventurePopupFade::DIM_ALPHA, 0, p));
        SetScale(glow.Get(), 1 - p);
        if (engine::Button* b = continueButton.Get()) SetScale(b->gameObject(), 1 - p);
        for (const auto& f : flights) {
            AdventureRewardCard* c = f.rewardCard.Get();
            if (!c) continue;
            const float span = f.endProgress - f.startProgress;
            // Maps overall progress to the card's own window: for 0.1 to 0.9, p = 0.05 gives 0 and
            // p = 0.5 gives 0.5. The span check avoids dividing by zero.
            const float t = span > 0 ? std::clamp((p - f.startProgress) / span, 0.f, 1.f) : 0.f;
            c->transform()->SetPosition(f.startPosition + (f.endPosition - f.startPosition) * t);
            c->transform()->SetLocalScale(f.startLocalScale + (f.endLocalScale - f.startLocalScale) * t);
        }
    };
    co_await CoroutineHelper::Tween(duration, CoroutineHelper::EaseLinear, std::move(step), {.startNow = true});
    for (const auto& f : flights)
        if (AdventureRewardCard* c = f.rewardCard.Get()) {
            // Sets the end pose outright, so it does not depend on the last step's rounding.
            c->transform()->SetPosition(EndPosition);
            c->transform()->SetLocalScale({0, 0, 0});
        }
    // OnClosed is emptied before the call, so it runs once and the callback may set a new one. It
    // runs before the panel is closed.
    if (auto action = std::exchange(OnClosed, nullptr)) action();
    if (AdventureManager* m = AdventureManager::Instance()) m->CloseAdventureRewardPanel();
}

namespace {
// What the last opener asked for goes with the world (a closing callback may hold the opener's objects).
const engine::ResetHook kReset("adventure reward panel", [] {
    // Both members are static, so they outlive any single panel and need an explicit reset.
    AdventureRewardPanelCtrl::EndPosition = {};
    AdventureRewardPanelCtrl::OnClosed = nullptr;
});
}  // namespace
