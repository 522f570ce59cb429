#pragma once
// IAPTypes: the purchase side's small types, apart from IAPManager so that the game data and the
// views can name them without including the manager: the kinds of purchasable items, the boosters,
// the purchase sources, the holiday bundles and the coupon configurations of the remote
// "iap_coupon_cfg". IAPManager derives from it, so IAPManager::BoosterType and IAPTypes::BoosterType
// are one type.
//
// Example:
//     #include "Scripts/IAPTypes.h"
//     std::map<IAPTypes::BoosterType, int> used{{IAPTypes::BoosterType::BOOSTER_HINT, 0}};
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct IAPTypes {
    // NoForcedAdsPurchaseType of a removal bought before the purchase kinds were kept.
    static constexpr const char* NO_FORCED_ADS_PURCHASED_LEGACY = "legacy";

    // Whether and how forced advertisements are removed, saved as DataManager's
    // NoForcedAdsPurchaseType text: "" None, "Consumable" the timed pass (it ends at
    // NoForcedAdsExpireTime), "NonConsumable" the permanent removal, "legacy" a removal bought before
    // the kinds were kept. Any other text reads as Unknown: forced advertisements stay removed, but it
    // is neither the timed pass nor a permanent removal (a timed pass may replace it).
    enum class NoForcedAdsState { None, Consumable, NonConsumable, Legacy, Unknown };
    static NoForcedAdsState ParseNoForcedAdsState(std::string_view text);
    // The saved text of a state; Unknown has none and gives "".
    static const char* NoForcedAdsStateText(NoForcedAdsState state);
    static bool IsNoForcedAdsOwned(NoForcedAdsState state) { return state != NoForcedAdsState::None; }
    static bool IsNoForcedAdsPermanent(NoForcedAdsState state) {
        return state == NoForcedAdsState::NonConsumable || state == NoForcedAdsState::Legacy;
    }

    // What opened a holiday-bundle popup (reported with its opening).
    enum class HolidayBundlePopupSource { AutoLaunch = 0, AutoAfter2Levels = 1, LevelStart = 2, LobbyIcon = 3 };

    // Item category of a purchasable item.
    enum class CustomProductType {
        None = 0,
        Consumable = 1,
        ConsumableSpec = 2,
        NonConsumable = 3,
        Subscription = 4,
        ConsumableBooster = 5,
        ConsumableSkipTicket = 6,
        ConsumableHolidayBundle = 7,
        NonConsumableHolidayBundle = 8,
    };
    // Store type set on an item in the editor.
    enum class DefinedProductType { Consumable = 0, NonConsumable = 1, Subscription = 2 };
    // Also the keys of DataManager::LevelUsedBoosterDict.
    enum class BoosterType { BOOSTER_TUBE = 0, BOOSTER_UNDO = 1, BOOSTER_HINT = 2 };
    enum class PurchaseSource { Shop = 0, PopUp = 1 };
    // "pop_up" or "shop", as purchase reports name the source.
    static std::string GetPurchaseSourceString(PurchaseSource source);

    // The store products and their ids.
    class IAPProduct {
    public:
        enum class Type {
            NO_FORCED_ADS = 0,
            NO_FORCED_ADS_24_H = 1,
            COIN_PACKAGE_1 = 2,
            COIN_PACKAGE_2 = 3,
            COIN_PACKAGE_3 = 4,
            BOOSTER_UNDO_BUNDLE = 5,
            BOOSTER_HINT_BUNDLE = 6,
            BOOSTER_TUBE_BUNDLE = 7,
            SKIP_AD_CARD_1 = 8,
            SKIP_AD_CARD_2 = 9,
            SKIP_AD_CARD_3 = 10,
            HOLIDAY_BUNDLE = 11,
            HOLIDAY_BUNDLE_PERMANENT = 12,
        };
        static constexpr int DISCOUNT_DEFAULT = 0;
        static constexpr int DISCOUNT_TIER_1 = 40;
        static constexpr const char* HOLIDAY_BUNDLE_CONSUMABLE_PRODUCT_ID = "holiday_bundle";
        static constexpr const char* HOLIDAY_BUNDLE_PERMANENT_PRODUCT_ID = "holiday_bundle_permanent";

        // Product type -> (discount percent -> store product id), both in ascending order, which is
        // also the order the table is built in.
        using ProductIds = std::map<int, std::string>;
        static const std::map<Type, ProductIds> ProductIdsDict;
    };
    // The holiday bundles' ids and product types (consumable and permanent).
    static bool IsHolidayBundleProductId(std::string_view productId);
    static bool IsPermanentHolidayBundleProductId(std::string_view productId);
    static bool IsHolidayBundleProductType(IAPProduct::Type type);

    // Screen names reported with purchases.
    struct PurchaseScreen {
        static constexpr const char* HOME = "home";
        static constexpr const char* SHOP = "shop";
        static constexpr const char* FALLBACK_POPUP = "fallback_popup";
        static constexpr const char* HOLIDAY_BUNDLE_POPUP = "holiday_bundle_popup";
        static constexpr const char* NO_ADS_POPUP = "no_ads_popup";
        static constexpr const char* NO_ADS_CHOICE_POPUP = "no_ads_choice_popup";
        static constexpr const char* NO_ADS_FOR_ADAY_POPUP = "no_ads_for_aday_popup";
        static constexpr const char* COIN_PACK_POPUP = "coin_pack_popup";
        static constexpr const char* BOOSTER_POPUP = "booster_popup";
        static constexpr const char* SKIP_TICKET_POPUP = "skip_ticket_popup";
        static constexpr const char* UNKNOWN_IAP_POPUP = "iap_popup";
    };

    // ---- Holiday bundles ------------------------------------------------------------------------
    enum class HolidayBundleType { BLACK_FRIDAY = 0, CHRISTMAS = 1, WORLD_CUP = 2, WEEKEND_PACK = 3, SORT_BOWL = 4 };
    enum class HolidayBundleRewardType {
        Coin = 0,
        HintBooster = 1,
        SkipTicket = 2,
        NoAds24Hours = 3,
        PermanentNoAds = 4,
        SpecialBallTheme = 5,
    };
    struct HolidayBundleName {
        static constexpr const char* BLACK_FRIDAY = "Black Friday";
        static constexpr const char* CHRISTMAS = "Christmas";
        static constexpr const char* WORLD_CUP = "World Cup";
        static constexpr const char* WEEKEND_PACK = "Weekend Pack";
        static constexpr const char* SORT_BOWL = "Sort Bowl";
    };

    // What one holiday bundle holds.
    class HolidayBundleDefinition {
    public:
        HolidayBundleDefinition() = default;
        HolidayBundleDefinition(std::set<HolidayBundleRewardType> rewards, int specialBallThemeIndex, bool isNonConsumable)
            : rewardTypeSet(std::move(rewards)), SpecialBallThemeIndex(specialBallThemeIndex), IsNonConsumable(isNonConsumable) {}

        std::set<HolidayBundleRewardType> rewardTypeSet;
        int SpecialBallThemeIndex = -1;  // -1: none
        bool IsNonConsumable = false;

        bool HasReward(HolidayBundleRewardType type) const { return rewardTypeSet.count(type) > 0; }
        // False when a content of this bundle would be granted in an amount of 0 or less.
        bool IsRewardConfigValid(int coinNum, int boosterHintNum, int skipTicketNum) const;
    };
    static const std::map<HolidayBundleType, HolidayBundleDefinition> HolidayBundleDefinitionDict;
    static bool TryGetHolidayBundleDefinition(HolidayBundleType type, HolidayBundleDefinition& definition);
    static bool ShouldUseNonConsumableHolidayPack(HolidayBundleType type);

    // ---- Coupons --------------------------------------------------------------------------------
    struct IapCoupon {
        // One entry of the remote "iap_coupon_cfg" array.
        struct Config {
            static constexpr const char* kRecordName = "Config";
            std::string couponType;  // "Discount_<percent>_percent"
            bool isActive = false;
            int PresentDay = 0;           // offerable from the first-launch date plus this many days
            int activationTimeFrame = 0;  // minutes active once claimed

            template <class V>
            void VisitFields(V& v) {
                v("couponType", couponType);
                v("isActive", isActive);
                v("PresentDay", PresentDay);
                v("activationTimeFrame", activationTimeFrame);
            }
            // Validates the entry; the outputs are 0 unless it is valid.
            bool TryGetCouponData(int& discountPercent, int& presentDay, int& activeSeconds) const;
        };
        struct Configs {
            static constexpr const char* kRecordName = "Configs";
            std::vector<Config> items;  // in array order; never null

            Configs() = default;
            explicit Configs(const std::string& configStr) : items(GetIapCouponConfigs(configStr)) {}

            template <class V>
            void VisitFields(V& v) {
                v("items", items);
            }
            // The entries of the remote text; empty for "" and, with a logged error, for malformed text.
            static std::vector<Config> GetIapCouponConfigs(const std::string& configStr);
        };
    };
};
