#pragma once
// IAPStoreManager: the play scene's in-game store.  It owns the scrolling store panel with its
// product cards, the free-coins and restore cards, the five fixed purchase popups (coin packs,
// 24-hour no-ads, permanent no-ads, booster bundles, skip-ad cards), the five holiday-bundle
// popups (one shown at a time), the purchase overlay shown while a store purchase runs, the
// restore and deferred-purchase panels and the coupon badges, and the entry points through which
// the rest of the game opens the store.
//
// The scene builder (Scenes/StorePanels) makes every part the store shows (the popups, their cards,
// the bars and the overlay's displays) and hands them in one record, `Parts`, before the manager
// wakes.  A part left empty makes the feature needing it do nothing.
//
//   IAPStoreManager::instance()->OnIapStorePanelOpenFromCoinAddButton("no_moves_popup");
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Scripts/AppWindow.h"
#include "Scripts/DataManager.h"
#include "Scripts/IAPManager.h"
#include "Scripts/PopupView.h"
#include "Scripts/WindowLogger.h"
#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "engine/ui/UI.h"

class IAPPopupCloseButton;

class IAPStoreManager : public engine::Component {
public:
    using HolidayBundlePopupSource = IAPTypes::HolidayBundlePopupSource;
    using CustomProductType = IAPManager::CustomProductType;
    using PurchaseState = IAPManager::PurchaseState;

    // ---- Owned-balance bar at the top of the store and of three popups ------------------------
    struct TopPropInfo {
        engine::Ref<engine::GameObject> root;
        engine::Ref<engine::Text> coinText, addText, backText, remindText, skipTicketText;
        engine::Ref<engine::GameObject> coupon;
        engine::Ref<engine::Text> couponDiscountText, couponLeftTimeText;
        engine::Vector3 initLocalPosition{};  // taken at creation

        void Show(int coinNum, int addNum, int backNum, int remindNum, int skipTicketNum) const;
    };

    // ---- Cards --------------------------------------------------------------------------------
    class BasicCard {
    public:
        void Init(engine::Component* owner, std::function<void()> onButtonClicked);
        void Hide();
        void RefreshState(bool isInitialized, const PurchaseState& state);

        engine::Ref<engine::GameObject> rootTrans;
        engine::Ref<engine::Button> buyButton;
        engine::Ref<engine::GameObject> enableShowPair, disableShowPair, discountShowPair;
        engine::Ref<engine::Text> priceText, discountNewPriceText, discountOldPriceText;
        engine::Ref<engine::Image> discountOldPriceStrikeThroughImage;
    };
    class NonConsumableCard : public BasicCard {
    public:
        void RefreshState(bool isUnlocked, bool isInitialized, const PurchaseState& state, const std::string& unlockedInfo);

        engine::Ref<engine::GameObject> unlockedShowPair;
        engine::Ref<engine::Text> unlockedShowText;

    protected:
        void RefreshUnlocked(bool isUnlocked, bool isInitialized, const PurchaseState& state, const std::string& info,
                             const char* emptyText);
    };
    class ConsumableSpecCard : public NonConsumableCard {};
    class ConsumableCard : public BasicCard {
    public:
        void Init(engine::Component* owner, int coinNum, int addNum, int backNum, int remindNum, const std::string& format,
                  std::function<void()> onButtonClicked);
        engine::Ref<engine::Text> coinText, addText, backText, remindText;
    };
    // A card selling a count of one thing: its number and its description both show the count.
    class CountCard : public BasicCard {
    public:
        void Init(engine::Component* owner, int count, const std::string& numFormat, const std::string& descriptionFormat,
                  std::function<void()> onButtonClicked);
        engine::Ref<engine::Text> numText, descriptionText;
    };
    class ConsumableBoosterCard : public CountCard {
    public:
        static const std::map<IAPManager::BoosterType, std::string> STORE_DESCRIPTION_FORMAT_DICT;
        static const std::map<IAPManager::BoosterType, std::string> POPUP_DESCRIPTION_FORMAT_DICT;
    };
    class ConsumableSkipTicketCard : public CountCard {
    public:
        static constexpr const char* STORE_DESCRIPTION_FORMAT = "Skip-Ad\r\nCards x{0}";
    };
    class ConsumableHolidayBundleCard : public NonConsumableCard {
    public:
        struct HolidayBundleRewardView {
            engine::Ref<engine::GameObject> rewardObject;
            engine::Ref<engine::Text> rewardText;
            void SetInfo(bool isActive, const std::string& info) const;
        };
        void RefreshState(bool isUnlocked, bool isInitialized, const PurchaseState& state, const std::string& unlockedInfo,
                          const std::string& leftTimeStr);
        void SetBundleInfo(const DataManager::IapHolidayBundleConfig& config);
        void SetRewardInfo(IAPManager::HolidayBundleRewardType type, bool isActive, const std::string& info);
        static std::string GetCoinRewardText(int count);
        static std::string GetHintRewardText(int count);
        static std::string GetSkipTicketRewardText(int count);
        static std::string GetRewardText(int count, const std::string& singularName, const std::string& pluralName,
                                         bool useThousandsSeparator);

        std::map<IAPManager::HolidayBundleRewardType, HolidayBundleRewardView> rewardViewDict;
        engine::Ref<engine::Text> leftTimeText;
    };

    // ---- Popup frames and overlay packages -------------------------------------------------------
    // A purchase popup's card and its dimmed background, which the opening and closing animation
    // scale, move and fade.
    struct PopupFrame {
        engine::Ref<engine::GameObject> panel;
        engine::Ref<engine::Image> background;
        engine::Vector3 panelRest{};  // the panel's local position, taken at creation
    };
    // A package of the purchase overlay with the items that fly out of it (each shown only when
    // its count changed; a package lacks the ones it never shows).
    struct OverlayPackage {
        engine::Ref<engine::GameObject> root;
        engine::Ref<engine::GameObject> coinFly, hintFly, tubeFly, backFly, skipTicketFly;
    };

    // ---- Holiday views -------------------------------------------------------------------------
    struct HolidayBundleView {
        engine::Ref<engine::GameObject> panel;
        PopupFrame frame;
        TopPropInfo topPropInfo;
        engine::Ref<IAPPopupCloseButton> closeButton;
        engine::Ref<engine::Button> backgroundButton;
        std::vector<ConsumableHolidayBundleCard> cardList;
        std::string specialBallThemeRewardSprite;  // empty: none
    };

    // ---- Instance and state ------------------------------------------------------------------
    // The play scene's store; null until created and again once destroyed.
    static IAPStoreManager* instance() { return instance_.Get(); }

    bool IsAnyIapPanelShowing() const;
    bool IsIapEnable() const { return isIapEnable; }
    void SetIsIapEnable(bool v) { isIapEnable = v; }
    bool IsFallbackIapPopupShowing() const { return isFallbackIapPopupShowing; }
    bool ItemCardsInitialized() const { return itemCardsInitialized; }
    bool ItemCardsMatchSuccess() const { return itemCardsMatchSuccess; }

    // The fallback purchase popup's flag: the fallback trigger sets it, a popup's closing clears it;
    // a test poses it directly.
    void SetFallbackIapPopupShowing(bool showing) { isFallbackIapPopupShowing = showing; }

    // ---- The parts the scene builder makes ----------------------------------------------------
    // Everything the store shows, made by the builder and handed in one piece before the manager
    // wakes (HandParts); a part left empty makes the feature needing it do nothing.
    struct Parts {
        // The store panel, the purchase popups, the overlay and the side panels.
        PopupView iapStorePanel{AppWindow::Name::IAPStorePanel};
        PopupView iapRestorePanel{AppWindow::Name::IAPRestorePopup};
        PopupView iapConsumablePopupPanel{AppWindow::Name::IAPConsumablePackagePopup};
        PopupView iapConsumableBoosterPopupPanel{AppWindow::Name::IAPConsumableBoosterPopup};
        PopupView iapConsumableSkipTicketPopupPanel{AppWindow::Name::IAPConsumableSkipTicketPopup};
        PopupView iapConsumableSpecPopupPanel{AppWindow::Name::IAPConsumable24hNoAdsPopup};
        PopupView iapNonconsumablePopupPanel{AppWindow::Name::IAPNonConsumableNoAdsPopup};
        // The purchase overlay: each state it shows (pending, success, failed) is a display of its own.
        PopupView iapPurchasePanel{AppWindow::Name::IAPPurchasePanel, {.layer = PopupLayer::Overlay}};
        engine::Ref<engine::GameObject> iapDeferedPanel;
        engine::Ref<engine::Button> iapRestoreCloseButton, iapDeferedCloseButton, iapStoreOpenPanelButton,
            iapStoreClosePanelButton, dailyCoinOpenPanelButton, iapHolidayBundleButton;
        engine::Ref<engine::GameObject> iapRestoreStartSuccessText, iapRestoreStartErrorText, iapRestoreEndSuccessText,
            iapRestoreEndErrorText;
        std::string iapHolidayBundleBlackFridayLobbySprite, iapHolidayBundleChristmasLobbySprite,
            iapHolidayBundleWorldCupLobbySprite, iapHolidayBundleWeekendLobbySprite, iapHolidayBundleSortBowlLobbySprite;
        engine::Ref<IAPPopupCloseButton> iapConsumablePopupCloseButton, iapNonconsumablePopupCloseButton,
            iapConsumableSpecPopupCloseButton, iapConsumableBoosterPopupCloseButton, iapConsumableSkipTicketPopupCloseButton;
        engine::Ref<engine::GameObject> iapNotReadyReminder, iapNotAvailableReminder;

        // The popups' bars and frames.
        TopPropInfo storeTopPropInfo, consumablePopupTopPropInfo, consumableBoosterPopupTopPropInfo,
            consumableSkipTicketPopupTopPropInfo;
        PopupFrame consumablePopupFrame, nonconsumablePopupFrame, consumableSpecPopupFrame, consumableBoosterPopupFrame,
            consumableSkipTicketPopupFrame;
        // The store's list, its free-coins and restore cards.
        engine::Ref<engine::GameObject> rootContent;
        engine::Ref<engine::Button> restoreButton, dailyCoinButton;
        engine::Ref<engine::GameObject> dailyCoinButtonEnableShow, dailyCoinButtonDisableShow;
        engine::Ref<engine::Text> dailyCoinButtonDisableShowText, dailyCoinText;
        // The product cards, in the catalogue's order.
        std::vector<ConsumableSpecCard> storeConsumableSpecCardList;
        std::vector<ConsumableCard> storeConsumableCardList;
        std::vector<NonConsumableCard> storeNonconsumableCardList;
        std::vector<ConsumableBoosterCard> storeConsumableBoosterCardList;
        std::vector<ConsumableSkipTicketCard> storeConsumableSkipTicketCardList;
        std::vector<ConsumableSpecCard> popupConsumableSpecCardList;
        std::vector<ConsumableCard> popupConsumableCardList;
        std::vector<NonConsumableCard> popupNonconsumableCardList;
        std::vector<ConsumableBoosterCard> popupConsumableBoosterCardList;
        std::vector<ConsumableSkipTicketCard> popupConsumableSkipTicketCardList;
        std::map<IAPManager::HolidayBundleType, HolidayBundleView> holidayBundleViewDict;
        // Coupon badges: the play screen's store button, the two no-ads popups.
        engine::Ref<engine::GameObject> playSceneCoupon, consumableSpecCoupon, nonconsumableCoupon;
        engine::Ref<engine::Text> playSceneCouponLeftTimeText, consumableSpecCouponDiscountText, consumableSpecCouponLeftTimeText,
            nonconsumableCouponDiscountText, nonconsumableCouponLeftTimeText;
        // The purchase overlay's displays.
        engine::Ref<engine::Image> purchasePanelImage;
        engine::Ref<engine::GameObject> purchaseHandleReminder, purchaseFailReminder;
        engine::Ref<engine::Button> purchaseFailExitButton;
        OverlayPackage purchaseCoinPackage1, purchaseCoinPackage2, purchaseHolidayGiftBundle;
        engine::Ref<engine::GameObject> purchaseNoAds, purchaseSkipTicket1, purchaseSkipTicket2, purchaseSkipTicket3;
        engine::Ref<engine::GameObject> purchaseHolidayGiftNoAds, purchaseHolidayBundleThemeRewardRoot;
        engine::Ref<engine::Image> purchaseHolidayBundleThemeRewardImage;
        // The home panel's holiday-bundle button.
        engine::Ref<engine::GameObject> iapHolidayBundleButtonLayoutRoot;
        engine::Ref<engine::Image> iapHolidayBundleButtonIconImage;
        engine::Ref<engine::Text> iapHolidayBundleButtonLeftTimeText;
    };
    // Takes the builder's parts; called once, before the manager wakes.
    void HandParts(Parts parts) { parts_ = std::move(parts); }
    // What the builder handed (read by the tests and the window checks).
    const Parts& HandedParts() const { return parts_; }
    // The play screen's store button shown or hidden (the restart reminder takes its row).
    void ShowStoreButton(bool shown);
    // Whether the purchase overlay is up (an interstitial's completion waits under it).
    bool IsPurchaseOverlayShowing() const;

    // ---- Openers and closings ----------------------------------------------------------------
    void OnIapStorePanelOpenFromNormalButton(const std::string& tapPlacement);
    void OnIapStorePanelOpenFromNormalButton() { OnIapStorePanelOpenFromNormalButton("play_shop_button"); }
    void OnIapStorePanelOpenFromCoinAddButton(const std::string& redirectPlacement);
    void OnIapStorePanelOpenFromCoinAddButton() { OnIapStorePanelOpenFromCoinAddButton(""); }
    void OnIapStorePanelOpenFromSkipTicketAddButton(const std::string& redirectPlacement);
    void OnIapStorePanelOpenFromSkipTicketAddButton() { OnIapStorePanelOpenFromSkipTicketAddButton(""); }
    void OnIapStorePanelOpenButtonClicked();
    void OnIapStorePanelCloseButtonClicked();
    void OnIapConsumablePopupClosed();
    void OnIapNonconsumablePopupClosed();
    void OnIapConsumableSpecPopupClosed();
    void OnIapConsumableBoosterPopupClosed();
    void OnIapConsumableSkipTicketPopupClosed();
    void InitItemCardsAfterLoading();
    engine::GameObject* GetPopupPanelTransform(engine::GameObject* popup) const;

    // ---- Cards ---------------------------------------------------------------------------------
    bool TryInitItemCards(const IAPManager::Catalogue& shopItemsDict);
    bool IsHolidayBundleCardCountMatched(int itemCount) const;
    void RefreshItemCards();

    // ---- Holiday views -------------------------------------------------------------------------
    void SetCurrentHolidayBundleView();
    void HideInactiveHolidayBundleViews();
    bool IsCurrentHolidayBundleWorldCup() const;
    static std::string GetHolidayBundlePopupSourceStr(HolidayBundlePopupSource source);
    std::string CurrentHolidayBundlePopupSourceStr() const { return GetHolidayBundlePopupSourceStr(currentHolidayBundlePopupSource); }
    static std::string GetHolidayBundleProductId(IAPManager::ShopItem& item);
    void RefreshHolidayBundleButtonSprite();
    void OnIapConsumableHolidayBundlePopupClosed();
    const HolidayBundleView* FindHolidayBundleView(IAPManager::HolidayBundleType type) const;
    engine::GameObject* CurrentHolidayPopup() const { return iapConsumableHolidayBundlePopupPanel.Get(); }

    // ---- Popups and triggers -------------------------------------------------------------------
    void OnIapConsumablePopupOpen(float closeDuration);
    void OnIapNonconsumablePopupOpen(float closeDuration);
    void OnIapConsumableSpecPopupOpen(float closeDuration);
    void OnIapConsumableSkipTicketPopupOpen(float closeDuration);
    void OnIapConsumableBoosterPopupOpen(IAPManager::BoosterType boosterType);
    void OnIapConsumableHolidayBundlePopupOpen(HolidayBundlePopupSource source);
    bool TryAutoPopupFallbackIapPanel(IAPManager::CustomProductType popupType, float popupDuration);
    bool TryAutoPopupIapPanel();
    void TryPopupConsumableBoosterPanel(IAPManager::BoosterType boosterType);
    bool IsHolidayBundleAvailable();
    bool CanAutoPopupHolidayBundle();
    bool TryPopupConsumableHolidayBundlePanel(HolidayBundlePopupSource source);
    void IncHolidayBundleLevelStartCompleteLevelCount();
    int HolidayBundleLevelStartCompleteLevelCount() const { return holidayBundleLevelStartCompleteLevelCount; }
    int HolidayBundleLevelStartPopupCount() const { return holidayBundleLevelStartPopupCount; }
    bool TryPopupHolidayBundleOnLevelStart();
    void RefreshHolidayBundleButtonState();
    void OnIapHolidayBundlePopupOpenFromNormalButton();
    void ReportIapPopupPurchaseClicked(AppWindow::Name popupWindowName);

    // ---- Overlay, count-ups and hints ----------------------------------------------------------
    void SetOwnedDataDirect(const TopPropInfo& topPropInfo, int newCoinNum, int newAddPropNum, int newBackPropNum,
                            int newRemindPropNum, int newSkipTicketNum);
    void IAPPurchaseStartCommon();
    void IAPPurchaseFailCommon();
    void IAPConsumableItemPurchase(bool isAnimWithTreasureBox);
    void IAPNonConsumableItemPurchase();
    void IAPConsumableSpecItemPurchase();
    void IAPConsumableBoosterPurchase();
    void IAPConsumableSkipTicketPurchase(int skipTicketNum);
    void IAPConsumableHolidayBundlePurchase();
    void IAPPurchaseFinished();
    void IAPPurchaseDeferred();
    // The purchase manager asks, for its reports, whether the fallback popup is up.
    void AnswerFallbackPopupAsked(bool& showing) const;
    void PlayPopupAnim(bool isFadeIn, engine::GameObject* popupObj, const TopPropInfo* topPropInfo,
                       std::function<void()> onComplete, engine::GameObject* endTarget);
    void PlayNumChangeAnim(bool isAnimWithTreasureBox, bool isAnimWithGiftBox, std::function<void()> onComplete);
    void PlaySkipTicketNumChangeAnim(int ticketIncNum);
    void PlayHolidayBundleRewardAnim(const DataManager::IapHolidayBundleConfig& config, std::function<void()> onComplete);
    void PlayRemoveForcedAdsAnim();
    void PlayDailyCoinGetAnim();
    void StartIapNotReadyReminderAnim();
    void StartIapNotAvailableReminderAnim();
    void StopIapNotReadyReminderAnim();
    void StopIapNotAvailableReminderAnim();
    void StartDailyCoinButtonUnlockDelay();
    void StopDailyCoinButtonUnlockDelay();
    // Each stops its own routine where it is (the handle keeps its value, the routine's completion
    // never runs); StopAllAnims stops them all.  Nothing in the game calls the single ones.
    void StopPopupAnim();
    void StopNumChangeAnim();
    void StopSkipTicketNumChangeAnim();
    void StopRemoveForcedAdsAnim();
    void StopDailyCoinGetAnim();
    void StopAllAnims();
    bool IsPopupAnimRunning() const { return static_cast<bool>(popupAnimCoroutine); }
    int MirrorCoins() const { return coinNum; }
    int MirrorSkipTickets() const { return skipTicketNum; }

    // ---- Side panels ---------------------------------------------------------------------------
    void RefreshDailyCoinButtonState();
    void OnDailyCoinButtonClicked();
    void DailyCoinGet();
    void RefreshCoupon();
    void OnIapRemoveForcedAdsClicked();
    void OnPurchaseFailExitButtonClicked();
    void OnIapRestoreClicked();
    void ShowIapRestorePanel(bool isSuccess);
    void RefreshIapRestorePanel(bool isSuccess, const std::string& msg);
    void OnIapRestorePanelCloseButtonClicked();
    void ShowIapDeferedPanel();
    void OnIapDeferedPanelCloseButtonClicked();

    // A package of the purchase overlay by its path under the overlay (read by the tests and the
    // window checks); the current holiday view's cards (null before a view is chosen).
    engine::GameObject* PurchasePackage(const std::string& name) const;
    const std::vector<ConsumableHolidayBundleCard>* CurrentHolidayCards() const { return popupComsumableHolidayBundleCardList; }

    void Awake() override;
    void Start() override;

private:
    void WireButtons();
    void HookEvents();
    void InitHolidayBundleViews();
    const PopupFrame* FrameOf(const engine::GameObject* popup) const;
    void RefreshCards(CustomProductType productType, std::vector<ConsumableCard>& cards, bool isInitialized);
    void RefreshCards(CustomProductType productType, std::vector<ConsumableBoosterCard>& cards, bool isInitialized);
    void RefreshCards(CustomProductType productType, std::vector<ConsumableSkipTicketCard>& cards, bool isInitialized);
    template <class Card>
    void RefreshNoAdsCards(CustomProductType productType, std::vector<Card>& cards, bool isInitialized,
                           IAPTypes::NoForcedAdsState noForcedAdsState);
    void RefreshHolidayCards(bool isInitialized, int purchasedCount);
    template <class Card>
    void RefreshBasicCards(CustomProductType productType, std::vector<Card>& cards, bool isInitialized);
    void RefreshStoreCards();
    // The five fixed purchase popups, each named by the kind it sells.
    void ClosePopup(CustomProductType kind);
    void OpenFixedPopup(CustomProductType kind, float closeDuration);
    void RefreshPopupCards(CustomProductType kind);
    void ShowOwnedOn(const TopPropInfo& bar);
    void SetOverlayColor(float alpha);
    void ShowOverlay(bool success);
    void ShowOverlayAs(WindowLogger::ResultPopupState state);
    // Hides a pending overlay that no success routine or failure box has taken over.
    void HideUntakenPendingOverlay();
    void HideOverlayPackages();
    const TopPropInfo& CountUpTarget(bool withBooster, bool withHoliday) const;
    void WriteDailyCoinText();
    void SetHolidayBundleThemeRewardActive(IAPManager::HolidayBundleType bundleType, bool active);
    void ScrollTo(float y);

    engine::Routine PopupAnim(bool isFadeIn, engine::Ref<engine::GameObject> popup, std::optional<TopPropInfo> bar,
                              std::function<void()> onComplete, engine::Vector3 endLocal);
    engine::Routine CountUp(TopPropInfo bar, int endCoin, int endAdd, int endBack, int endRemind, int endSkip, bool dim);
    // The owned counts a purchase's display rolls up to.
    struct OwnedCounts {
        int coin, add, back, remind, skip;
    };
    static OwnedCounts OwnedNow();
    // The success overlay around a package: shown over the pending state, then gone with it.
    void ShowPurchasedPackage(const engine::Ref<engine::GameObject>& package);
    void ClosePurchasedPackage(const engine::Ref<engine::GameObject>& package);
    engine::Routine PackageCountUp(bool opensBox, bool withBooster, OwnedCounts end);
    engine::Routine NumChangeAnim(bool isAnimWithTreasureBox, bool isAnimWithGiftBox, std::function<void()> onComplete);
    engine::Routine SkipTicketNumChangeAnim(int ticketIncNum);
    engine::Routine HolidayBundleRewardAnim(DataManager::IapHolidayBundleConfig config, std::function<void()> onComplete);
    engine::Routine RemoveForcedAdAnim();
    engine::Routine DailyCoinGetAnim(int newCoinNum);
    engine::Routine ReminderAnim(bool notReady);
    engine::Routine DailyCoinButtonUnlockDelay(float delay);

    static inline engine::Ref<IAPStoreManager> instance_;
    Parts parts_;

    bool isIapEnable = false;
    // True while the fallback purchase popup is shown (read by the purchase reports).
    bool isFallbackIapPopupShowing = false;
    bool itemCardsInitialized = false;
    bool itemCardsMatchSuccess = false;
    bool isIAPManagerInitialized = false;
    IAPTypes::NoForcedAdsState noForcedAdsState = IAPTypes::NoForcedAdsState::None;
    CustomProductType holidayBundleProductType = CustomProductType::ConsumableHolidayBundle;
    HolidayBundlePopupSource currentHolidayBundlePopupSource = HolidayBundlePopupSource::AutoLaunch;
    bool isHolidayBundlePopupClosing = false;
    int holidayBundleLevelStartCompleteLevelCount = 0;
    int holidayBundleLevelStartPopupCount = 0;
    bool isDailyCoinRewarded = false;
    bool isDailyCoinLocked = false;
    // The purchase events and the 200 ms refreshes, connected at the first frame.
    std::vector<engine::Connection> hooked;
    // The failure box or a success routine took the overlay over from the pending state.
    bool overlayTakenOver = false;
    int coinNum = 0, addNum = 0, backNum = 0, remindNum = 0, skipTicketNum = 0;

    std::string iapHolidayBundleDefaultLobbySprite;
    // The current holiday's view among the handed ones (the popup opens on it).
    engine::Ref<engine::GameObject> iapConsumableHolidayBundlePopupPanel;
    // The holiday-bundle popup, opened on the current holiday's view; it closes the view it opened.
    PopupView holidayBundlePopup;
    engine::Ref<IAPPopupCloseButton> iapConsumableHolidayBundlePopupCloseButton;
    engine::Ref<engine::Button> iapConsumableHolidayBundlePopupPanelBackgroundButton;
    const TopPropInfo* consumableHolidayBundlePopupTopPropInfo = nullptr;
    std::vector<ConsumableHolidayBundleCard>* popupComsumableHolidayBundleCardList = nullptr;

    engine::RoutineHandle dailyCoinGetAnimCoroutine, ownedNumChangeAnimCoroutine, skipTicketChangeAnimCoroutine,
        removeForcedAdsAnimCoroutine, popupAnimCoroutine, iapNotReadyReminderCoroutine, iapNotAvailableReminderCoroutine,
        dailyCoinButtonUnlockDelayCoroutine;
};
