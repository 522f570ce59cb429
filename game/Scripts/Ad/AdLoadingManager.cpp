/*
 * Plays the television screen as a chain of three coroutines, FadeIn to CountDown to FadeOut, and
 * then returns control through HandleOnAnimFinished. A phase keeps its progress in a Timer outside
 * the coroutine, so a stopped phase can be carried on by a new coroutine from the time left. The
 * purchase handlers rely on this to freeze and resume the screen. InitTV has to refill the timers
 * before FadeIn starts, as StartTV does.
 */
#include "Scripts/Ad/AdLoadingManager.h"

#include <algorithm>
#include <cmath>

#include "Scripts/AudioManager.h"
#include "Scripts/IAPManager.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Time.h"

using namespace engine;

namespace {
const Color kClear{1, 1, 1, 0};
const Color kOpaque{1, 1, 1, 1};
// The switch-on goes from this small square to a wide flat strip (kScreenStep), then to full size.
const Vector3 kScreenInit{0.2f, 0.2f, 0.2f};
const Vector3 kScreenStep{1, 0.1f, 1};
}  // namespace

void AdLoadingManager::ShowAdLoading(const std::function<void()>& onAdLoadingFinished) {
    if (onAdLoadingFinished) onAdLoadingFinished();
}

void AdLoadingManager::Awake() {
    instance_ = this;
    GameObject* panel = adLoadingPanel.Get();
    if (!panel) return;
    panelBackgroundImage = panel->GetComponent<Image>();
    if (!screenImage || !numImage || !backgroundScreenImage || !tvImage || !keyImage)
        Debug::LogError("AdLoadingManager: missing parts of the television on " + panel->name());
    if (Button* b = noAdsButton.Get()) {
        Ref<AdLoadingManager> self(this);
        b->onClick.AddFor(this, [self] {
            if (self) self->HandleOnRemoveAdsClicked();
        });
    }
}

void AdLoadingManager::Start() {
    IAPManager& iap = IAPManager::Instance();
    // The connections are kept in a member, because the purchase events must still reach this
    // manager long after Start returns.
    purchaseEvents.push_back(iap.onItemPurchaseStart.Connect(this, &AdLoadingManager::NoForcedAdsPurchaseStartCommon));
    purchaseEvents.push_back(
        iap.onNonConsumablePurchaseSuccess.Connect(this, &AdLoadingManager::NoForcedAdsNonConsumableItemPurchase));
    purchaseEvents.push_back(iap.onItemPurchaseFailed.Connect(this, &AdLoadingManager::NoForcedAdsPurchaseFailCommon));
}

// The fades multiply the pictures' own colours (their tint), so a faded-in television keeps its art.
void AdLoadingManager::SetColors(Color c, bool withBackground) {
    // The number is left out: it stays opaque and is hidden by scaling it to zero instead.
    for (auto* img : {&screenImage, &tvImage, &keyImage, &backgroundScreenImage})
        if (Image* i = img->Get()) i->SetTint(c);
    if (withBackground)
        if (Image* i = panelBackgroundImage.Get()) i->SetTint(c);
}

void AdLoadingManager::StopAll() {
    for (auto* h : {&fadeIn, &countDown, &fadeOut}) {
        if (*h) StopCoroutine(*h);
        // Clearing the handle as well makes IsRunning false and keeps a later phase from stopping
        // a dead coroutine.
        h->Reset();
    }
}

void AdLoadingManager::InitTV() {
    if (Image* n = numImage.Get()) {
        n->transform()->SetLocalScale({0, 0, 0});
        n->SetTint(kOpaque);
    }
    if (Image* s = screenImage.Get()) s->transform()->SetLocalScale(kScreenInit);
    SetColors(kClear, true);
    if (Button* b = noAdsButton.Get()) b->SetInteractable(false);
    tvFadeIn.Start(FADE_IN_TIME);
    tvCountDown.Start(STAY_TIME);
    tvFadeOut.Start(FADE_OUT_TIME);
    shownDigit = -1;
    StopAll();
}

void AdLoadingManager::StartTV(std::function<void()> onFinished) {
    if (!adLoadingPanel) return;
    // Stored before the first frame of the fade, so the continuation is in place however early the
    // screen ends.
    onAdLoadingFinished = std::move(onFinished);
    adLoadingPanel->SetActive(true);
    InitTV();
    fadeIn = StartCoroutine(FadeIn());
}

void AdLoadingManager::HandleOnRemoveAdsClicked() {
    AudioManager::Instance().PlayAudioButtonPress();
    const auto& ids = IAPManager::IAPProduct::ProductIdsDict.at(IAPManager::IAPProduct::Type::NO_FORCED_ADS);
    IAPManager::Instance().Purchase(ids.at(IAPManager::IAPProduct::DISCOUNT_DEFAULT), IAPManager::PurchaseSource::Shop);
}

void AdLoadingManager::HandleOnAnimFinished() {
    StopAll();
    if (GameObject* p = adLoadingPanel.Get()) p->SetActive(false);
    // The continuation runs once.
    std::function<void()> then = std::move(onAdLoadingFinished);
    // A moved-from std::function has an unspecified value, so it is cleared explicitly. Both steps
    // come before the call, which lets the continuation start the screen again without losing its
    // new callback.
    onAdLoadingFinished = nullptr;
    if (then) then();
}

void AdLoadingManager::NoForcedAdsPurchaseStartCommon() {
    if (PanelShown()) StopAll();  // the phase times stay: the screen freezes
}
void AdLoadingManager::NoForcedAdsNonConsumableItemPurchase() {
    if (PanelShown()) HandleOnAnimFinished();
}
void AdLoadingManager::NoForcedAdsPurchaseFailCommon() {
    if (!PanelShown()) return;
    StopAll();
    // InitTV fills the three timers together, so the first one with time left, in playing order,
    // belongs to the phase that was interrupted. With none left the screen has played out and just
    // finishes.
    if (tvFadeIn.Left() > 0) fadeIn = StartCoroutine(FadeIn());
    else if (tvCountDown.Left() > 0) countDown = StartCoroutine(CountDown());
    else if (tvFadeOut.Left() > 0) fadeOut = StartCoroutine(FadeOut());
    else HandleOnAnimFinished();
}

void AdLoadingManager::ShowDigit(int k) {
    if (numSprites.empty()) return;
    // The index is clamped to the sprite list.
    k = std::clamp(k, 0, static_cast<int>(numSprites.size()) - 1);
    // The count calls this once a frame; the sprite is set only when the digit changes.
    if (k == shownDigit) return;
    shownDigit = k;
    if (Image* n = numImage.Get()) n->SetSprite(numSprites[static_cast<size_t>(k)]);
}

Routine AdLoadingManager::FadeIn() {
    while (tvFadeIn.Left() > 0) {
        tvFadeIn.Tick(Time::deltaTime());
        const float time = static_cast<float>(tvFadeIn.Left());
        // With 0.15 s of the 0.2 s left, t is 0.25, a quarter of the way to opaque.
        const float t = std::clamp(1 - time / FADE_IN_TIME, 0.f, 1.f);
        SetColors(Color::Lerp(kClear, kOpaque, t), true);
        if (Image* s = screenImage.Get(); s && time < 0.1f) {
            // The last 0.1 s opens the screen in two halves. At 0.075 s left the scale is halfway
            // to the strip, (0.6, 0.15, 0.6); at 0.025 s left it is (1, 0.55, 1).
            if (time >= 0.05f) s->transform()->SetLocalScale(Vector3::Lerp(kScreenInit, kScreenStep, (0.1f - time) / 0.05f));
            else s->transform()->SetLocalScale(Vector3::Lerp(kScreenStep, {1, 1, 1}, (0.05f - time) / 0.05f));
        }
        if (tvFadeIn.Left() > 0) co_await NextFrame{};
    }
    SetColors(kOpaque, true);
    if (Image* s = screenImage.Get()) s->transform()->SetLocalScale({1, 1, 1});
    // Cleared before the next phase starts, because CountDown stops whatever fadeIn still holds
    // and would otherwise stop the coroutine that is launching it.
    fadeIn.Reset();
    countDown = StartCoroutine(CountDown());
}

Routine AdLoadingManager::CountDown() {
    if (fadeIn) StopCoroutine(fadeIn);
    ShowDigit(static_cast<int>(numSprites.size()) - 1);
    co_await NextFrame{};
    while (tvCountDown.Left() > 0) {
        // The clock runs 1.5 times as fast, so the 3 counted units take about 2 real seconds.
        tvCountDown.Tick(Time::deltaTime() * SPEED_UP_K);
        const double time = tvCountDown.Left();
        const int k = static_cast<int>(std::floor(time));
        const float f = static_cast<float>(time - std::floor(time));
        ShowDigit(k);
        float scale = 1;
        // The digit shrinks into and grows out of each whole number: at 2.05 digit 2 has scale 0.5
        // and is shrinking, and at 1.95 digit 1 has scale 0.5 and is growing.
        if (f > 0.9f) scale = std::clamp((1 - f) / 0.1f, 0.f, 1.f);
        else if (f < 0.1f) scale = std::clamp(f / 0.1f, 0.f, 1.f);
        if (Image* n = numImage.Get()) n->transform()->SetLocalScale({scale, scale, scale});
        if (tvCountDown.Left() > 0) co_await NextFrame{};
    }
    countDown.Reset();
    fadeOut = StartCoroutine(FadeOut());
}

Routine AdLoadingManager::FadeOut() {
    if (countDown) StopCoroutine(countDown);
    co_await NextFrame{};
    while (tvFadeOut.Left() > 0) {
        tvFadeOut.Tick(Time::deltaTime());
        const float t = std::clamp(1 - static_cast<float>(tvFadeOut.Left()) / FADE_OUT_TIME, 0.f, 1.f);
        // The panel's background keeps its tint here; it goes away when HandleOnAnimFinished hides
        // the panel.
        SetColors(Color::Lerp(kOpaque, kClear, t), false);
        if (tvFadeOut.Left() > 0) co_await NextFrame{};
    }
    fadeOut.Reset();
    HandleOnAnimFinished();
}
