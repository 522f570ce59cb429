#pragma once
// Identifiers of every panel and popup of the game, the kind of each popup and the actions a
// player can take in one: the vocabulary of window reporting.
#include <array>
#include <cstdint>
#include <span>
#include <string>

class AppWindow {
public:
    // Panels are 0 to 8, popups start at 100 and are grouped by feature in hundreds.
    enum class Name : int32_t {
        LoadingPanel = 0,
        HomePanel = 1,
        PlayPanel = 2,
        AdventurePanel = 3,
        IAPStorePanel = 5,
        IAPPurchasePanel = 6,
        DailyTaskPanel = 7,
        ThemePanel = 8,

        SettingPopup = 100,
        LevelWinPopup = 101,
        UserRatePopup = 102,
        UserRateFinishPopup = 103,

        AdventureStartPopup = 200,
        AdventureThemeTryPopup = 201,
        AdventureExpirePopup = 202,
        AdventureTicketClaimPopup = 203,
        AdventureWinPopup = 204,
        AdventureRewardPopup = 205,

        IAPConsumablePackagePopup = 400,
        IAPConsumableBoosterPopup = 401,
        IAPConsumableSkipTicketPopup = 402,
        IAPConsumable24hNoAdsPopup = 403,
        IAPNonConsumableNoAdsPopup = 404,
        IAPHolidayBundlePopup = 405,
        IAPRestorePopup = 406,
        IAPCouponClaimPopup = 407,
        NoAdsChoicePopup = 408,

        SkipTicketTutorialPopup = 500,
        SkipTicketUsePopup = 501,
        SkipTicketPurchaseRemindPopup = 502,

        LifeSystemNoMovesPopup = 510,
        LifeSystemLevelLosePopup = 511,
        LifeSystemRestartConfirmPopup = 512,
        LifeSystemBackHomeConfirmPopup = 513,
        LifeSystemQuitAdventureConfirmPopup = 514,
        LifeSystemRefillPopup = 515,

        AlmediaPopup = 600,
        AlmediaResultPopup = 601,
        VybsPopup = 602,
        VybsResultPopup = 603,
        AlmediaCheckFailPopup = 604,
        VybsCheckFailPopup = 605,
        MegaRewardsGiftPopup = 606,
        MegaRewardsPopup = 607,
        MistplayLockedPopup = 608,
        MistplayUnlockedPopup = 609,
        MistplayResultLoadingPopup = 610,
        MistplayResultFailedPopup = 611,
        MistplayResultRewardPopup = 612,
        MistplayManualMilestonePopup = 613,
        MistplaySdkMilestonePopup = 614,
        ExternalOfferPopup = 615,
        ExternalOfferRewardPopup = 616,

        RainbowFestPopup = 700,
        RainbowFestInfoPopup = 701,

        NetworkErrorPopup = 900,
        InAppUpdatePopup = 901,
    };

    enum class PopupType : int32_t {
        Iap = 0,
        RateUs = 1,
        Event = 2,
        Offerwall = 3,
        Tutorial = 4,
        Reward = 5,
        Reminder = 6,
        Settings = 7,
    };

    enum class PopupAction : int32_t {
        Closed = 0,
        Clicked = 1,
        Claimed = 2,
        Purchased = 3,
        Continue = 4,
        Play = 5,
        Later = 6,
        Rate = 7,
        OpenShop = 8,
        OpenTheme = 9,
        ToggleSound = 10,
        ToggleVibration = 11,
        Share = 12,
        OpenGdpr = 13,
        WatchAd = 14,
        Retry = 15,
        Restart = 16,
        ReturnHome = 17,
        QuitAdventure = 18,
        Cancel = 19,
        Confirm = 20,
        OpenLifeRefill = 21,
        RefillAll = 22,
        UseTicket = 23,
        Update = 24,
        OpenOffer = 25,
        OpenInfo = 26,
        TryTheme = 27,
        RevertTheme = 28,
    };

    // Below 9 (value 4 included, which no window uses).
    static bool IsPanel(Name name) { return static_cast<int32_t>(name) < 9; }
    // 100 or above.
    static bool IsPopup(Name name) { return static_cast<int32_t>(name) >= 100; }
    // The popup's kind; panels and unlisted values count as reminders.
    static PopupType GetPopupType(Name name);

    // The identifier's own name ("SettingPopup"), or its decimal value when it has none.
    static std::string ToString(Name name);
    static std::string ToString(PopupType type);
    static std::string ToString(PopupAction action);

    // Every window id, in ascending order.
    static std::span<const Name> AllNames();
};
