#pragma once
// NoAdsChoicePopupManager: the once-in-a-lifetime choice offered just before the first
// interstitial: play on with advertisements (the held interstitial is then shown), or buy the
// permanent no-ads product (on success the interstitial is dropped).  Off unless the remote flag
// "IsNoAdsChoicePopupEnabled" is set; once offered (or once an advertisement has closed) it is
// never offered again.
//
// The scene builder sets the popup, its two buttons and the five fade groups.
#include <functional>
#include <vector>

#include "Scripts/PopupView.h"
#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "engine/ui/UI.h"

class NoAdsChoicePopupManager : public engine::Component {
public:
    using Action = std::function<void()>;

    static constexpr float BackgroundFadeDuration = 0.25f;
    static constexpr float TitleFadeDelay = 0.05f;
    static constexpr float TitleFadeDuration = 0.17f;
    static constexpr float CardFadeDelay = 0.1f;
    static constexpr float CardFadeDuration = 0.25f;
    static constexpr float TipFadeDelay = 0.2f;
    static constexpr float TipFadeDuration = 0.2f;
    static constexpr float PopupFadeDuration = 0.4f;

    // The play scene's popup manager; null until created and again once destroyed.
    static NoAdsChoicePopupManager* Instance() { return instance_.Get(); }

    PopupView popup{AppWindow::Name::NoAdsChoicePopup};
    engine::Ref<engine::Button> playWithAdsButton, removeAdsButton;
    engine::Ref<engine::CanvasGroup> backgroundCanvasGroup, titleCanvasGroup, tipCanvasGroup, withAdsCardCanvasGroup,
        removeAdsCardCanvasGroup;

    bool IsPopupOpen() const { return popup.IsOpen(); }
    bool IsFading() const { return static_cast<bool>(popupFadeCoroutine); }
    bool IsPurchasePending() const { return isNoAdsPurchasePending; }

    // True when the popup took the interstitial request over (the caller then shows nothing and
    // runs none of its callbacks).
    bool TryShowBeforeFirstInterstitial(const Action& showInterstitial, const Action& onInterstitialComplete);
    void HandlePlayWithAdsClicked();
    void HandleRemoveAdsClicked();
    static float GetFadeAlpha(float elapsedTime, float delay, float duration);

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    void HandlePurchaseStarted();
    void HandleNoAdsPurchaseSucceeded();
    void HandleNoAdsPurchaseFailed();
    void ClosePopup();
    bool PreparePopupFadeIn();
    engine::Routine PlayPopupFadeIn();
    void StopPopupFadeIn();
    void SetButtonsInteractable(bool on);
    void SetPopupCanvasGroupsAlpha(float a);
    void SetChoiceCardsBlockRaycasts(bool on);
    static void SetCanvasGroupAlpha(const engine::Ref<engine::CanvasGroup>& group, float a);
    bool TryGetAvailableNoAdsProductId(std::string& productId) const;
    engine::Routine CloseAfterPurchase(Action onInterstitialComplete);

    static inline engine::Ref<NoAdsChoicePopupManager> instance_;
    Action pendingInterstitialAction, pendingInterstitialCompleteAction;
    engine::RoutineHandle popupFadeCoroutine;
    bool isNoAdsPurchaseRequested = false;
    bool isNoAdsPurchasePending = false;
    // The purchase events, heard while this manager lives.
    std::vector<engine::Connection> purchaseEvents;
};
