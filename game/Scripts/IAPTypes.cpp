/*
 * Maps purchase states, product types and holiday bundle types to fixed texts, store ids and
 * contents, and turns the remote coupon text into usable numbers. The lookups read two constant
 * tables built at program start, and the functions change no shared state. Coupon data passes
 * through two stages: GetIapCouponConfigs turns JSON into entries, then TryGetCouponData checks a
 * single entry and derives its percent, day and seconds. An entry that was read successfully is
 * therefore not yet known to be valid.
 */
#include "Scripts/IAPTypes.h"

#include <cstdint>

#include "engine/Debug.h"
#include "engine/Json.h"
#include "engine/Parse.h"

// ---- No-ads state -------------------------------------------------------------------------------

IAPTypes::NoForcedAdsState IAPTypes::ParseNoForcedAdsState(std::string_view text) {
    using S = NoForcedAdsState;
    // Matching goes through NoForcedAdsStateText, so reading and writing share one set of texts.
    // Unknown is left out because its text is "", the same as None's. The comparison is exact:
    // "Consumable" matches, while "consumable" falls through to Unknown.
    for (S state : {S::None, S::Consumable, S::NonConsumable, S::Legacy})
        if (text == NoForcedAdsStateText(state)) return state;
    return S::Unknown;
}

// These texts are what gets saved, so changing one makes existing saves parse as Unknown. Every
// state except Unknown survives a round trip through ParseNoForcedAdsState; Unknown is written as
// "" and reads back as None.
const char* IAPTypes::NoForcedAdsStateText(NoForcedAdsState state) {
    switch (state) {
        case NoForcedAdsState::None: return "";
        case NoForcedAdsState::Consumable: return "Consumable";
        case NoForcedAdsState::NonConsumable: return "NonConsumable";
        case NoForcedAdsState::Legacy: return NO_FORCED_ADS_PURCHASED_LEGACY;
        case NoForcedAdsState::Unknown: return "";
    }
    // Reached only by a value outside the enumerators, such as one cast from an integer.
    return "";
}

// ---- Purchase sources --------------------------------------------------------------------------

std::string IAPTypes::GetPurchaseSourceString(PurchaseSource source) {
    // Any value other than PopUp reports as "shop".
    return source == PurchaseSource::PopUp ? "pop_up" : "shop";
}

// ---- Products ----------------------------------------------------------------------------------

using Type = IAPTypes::IAPProduct::Type;

// The two holiday rows have no DISCOUNT_TIER_1 entry, so a lookup by discount must handle a
// missing key. The map is filled during static initialization, so static initializers in other
// source files can't rely on it being ready.
const std::map<Type, IAPTypes::IAPProduct::ProductIds> IAPTypes::IAPProduct::ProductIdsDict = {
    {Type::NO_FORCED_ADS, {{DISCOUNT_DEFAULT, "no_forced_ads"}, {DISCOUNT_TIER_1, "no_forced_ads_discount"}}},
    {Type::NO_FORCED_ADS_24_H,
     {{DISCOUNT_DEFAULT, "no_forced_ads_24_hour"}, {DISCOUNT_TIER_1, "no_forced_ads_24_hour_discount"}}},
    {Type::COIN_PACKAGE_1, {{DISCOUNT_DEFAULT, "coin_package_1"}, {DISCOUNT_TIER_1, "coin_package_1_discount"}}},
    {Type::COIN_PACKAGE_2, {{DISCOUNT_DEFAULT, "coin_package_2"}, {DISCOUNT_TIER_1, "coin_package_2_discount"}}},
    {Type::COIN_PACKAGE_3, {{DISCOUNT_DEFAULT, "coin_package_3"}, {DISCOUNT_TIER_1, "coin_package_3_discount"}}},
    {Type::BOOSTER_UNDO_BUNDLE, {{DISCOUNT_DEFAULT, "rewind_bundle_1"}, {DISCOUNT_TIER_1, "rewind_bundle_1_discount"}}},
    {Type::BOOSTER_HINT_BUNDLE, {{DISCOUNT_DEFAULT, "hint_bundle_1"}, {DISCOUNT_TIER_1, "hint_bundle_1_discount"}}},
    {Type::BOOSTER_TUBE_BUNDLE, {{DISCOUNT_DEFAULT, "tube_bundle_1"}, {DISCOUNT_TIER_1, "tube_bundle_1_discount"}}},
    {Type::SKIP_AD_CARD_1,
     {{DISCOUNT_DEFAULT, "skipcards.smallskipbundle"}, {DISCOUNT_TIER_1, "skipcards.smallskipbundle_discount"}}},
    {Type::SKIP_AD_CARD_2,
     {{DISCOUNT_DEFAULT, "skipcards.bigskipbundle"}, {DISCOUNT_TIER_1, "skipcards.bigskipbundle_discount"}}},
    {Type::SKIP_AD_CARD_3,
     {{DISCOUNT_DEFAULT, "skipcards.hugeskipbundle"}, {DISCOUNT_TIER_1, "skipcards.hugeskipbundle_discount"}}},
    {Type::HOLIDAY_BUNDLE, {{DISCOUNT_DEFAULT, HOLIDAY_BUNDLE_CONSUMABLE_PRODUCT_ID}}},
    {Type::HOLIDAY_BUNDLE_PERMANENT, {{DISCOUNT_DEFAULT, HOLIDAY_BUNDLE_PERMANENT_PRODUCT_ID}}},
};

// Exact match on either id, by content and case.
bool IAPTypes::IsHolidayBundleProductId(std::string_view productId) {
    return productId == IAPProduct::HOLIDAY_BUNDLE_CONSUMABLE_PRODUCT_ID ||
           productId == IAPProduct::HOLIDAY_BUNDLE_PERMANENT_PRODUCT_ID;
}

bool IAPTypes::IsPermanentHolidayBundleProductId(std::string_view productId) {
    return productId == IAPProduct::HOLIDAY_BUNDLE_PERMANENT_PRODUCT_ID;
}

bool IAPTypes::IsHolidayBundleProductType(IAPProduct::Type type) {
    return type == Type::HOLIDAY_BUNDLE || type == Type::HOLIDAY_BUNDLE_PERMANENT;
}

// ---- Holiday bundles ----------------------------------------------------------------------------

using Reward = IAPTypes::HolidayBundleRewardType;

// Each row gives the rewards, the ball theme index and the non-consumable flag. The index is set
// only where SpecialBallTheme is among the rewards. The flag agrees with
// ShouldUseNonConsumableHolidayPack, which keeps its own list, so a new bundle has to be entered
// in both places.
const std::map<IAPTypes::HolidayBundleType, IAPTypes::HolidayBundleDefinition>
    IAPTypes::HolidayBundleDefinitionDict = {
        {HolidayBundleType::BLACK_FRIDAY, {{Reward::Coin, Reward::HintBooster, Reward::NoAds24Hours}, -1, false}},
        {HolidayBundleType::CHRISTMAS, {{Reward::Coin, Reward::HintBooster, Reward::NoAds24Hours}, -1, false}},
        {HolidayBundleType::WORLD_CUP,
         {{Reward::Coin, Reward::SkipTicket, Reward::PermanentNoAds, Reward::SpecialBallTheme}, 31, true}},
        {HolidayBundleType::WEEKEND_PACK, {{Reward::Coin, Reward::SkipTicket, Reward::PermanentNoAds}, -1, true}},
        {HolidayBundleType::SORT_BOWL,
         {{Reward::Coin, Reward::SkipTicket, Reward::PermanentNoAds, Reward::SpecialBallTheme}, 32, true}},
};

// Only amounts of rewards the bundle holds are checked. With 100 coins, 0 hints and 2 skip
// tickets, WEEKEND_PACK passes because it has no hints, but CHRISTMAS fails. The ad removals and
// the ball theme have no amount to check.
bool IAPTypes::HolidayBundleDefinition::IsRewardConfigValid(int coinNum, int boosterHintNum, int skipTicketNum) const {
    if (HasReward(Reward::Coin) && coinNum <= 0) return false;
    if (HasReward(Reward::HintBooster) && boosterHintNum <= 0) return false;
    if (HasReward(Reward::SkipTicket) && skipTicketNum <= 0) return false;
    return true;
}

// Copies the table row out, so the caller may alter its copy. When the type isn't found,
// definition keeps its previous content.
bool IAPTypes::TryGetHolidayBundleDefinition(HolidayBundleType type, HolidayBundleDefinition& definition) {
    auto it = HolidayBundleDefinitionDict.find(type);
    if (it == HolidayBundleDefinitionDict.end()) return false;
    definition = it->second;
    return true;
}

bool IAPTypes::ShouldUseNonConsumableHolidayPack(HolidayBundleType type) {
    return type == HolidayBundleType::WORLD_CUP || type == HolidayBundleType::WEEKEND_PACK ||
           type == HolidayBundleType::SORT_BOWL;
}


// ---- Coupons --------------------------------------------------------------------------------

bool IAPTypes::IapCoupon::Config::TryGetCouponData(int& discountPercent, int& presentDay, int& activeSeconds) const {
    // Cleared before any check, so each early return leaves zeros rather than the caller's old
    // values.
    discountPercent = 0;
    presentDay = 0;
    activeSeconds = 0;
    // Day 0 is accepted, meaning the first-launch date itself, but the time frame must be at least
    // one minute.
    if (couponType.empty() || !isActive || PresentDay < 0 || activationTimeFrame <= 0) return false;
    // Minutes beyond this would overflow the seconds.
    if (activationTimeFrame > INT32_MAX / 60) return false;

    // The parts are views into couponType, not copies, so they must not outlive this entry's
    // string.
    std::vector<std::string_view> parts;
    std::string_view rest = couponType;
    for (;;) {
        // Splits at every underscore and keeps empty pieces. "Discount_40_percent" gives three
        // parts, while a trailing underscore adds an empty fourth and the entry is rejected. On
        // the last piece, at is npos, so substr takes everything left.
        size_t at = rest.find('_');
        parts.push_back(rest.substr(0, at));
        if (at == std::string_view::npos) break;
        rest.remove_prefix(at + 1);
    }
    if (parts.size() != 3 || parts[0] != "Discount" || parts[2] != "percent") return false;

    // The middle part as a 32-bit integer: one optional sign and digits, white space around allowed.
    int percent = 0;
    if (!engine::Parse::TryInteger(engine::Parse::Trim(parts[1]), percent)) return false;

    // Outputs are written only once nothing can fail any more. "Discount_40_percent" with 60
    // minutes gives 40 and 3600 seconds.
    discountPercent = percent;
    presentDay = PresentDay;
    activeSeconds = activationTimeFrame * 60;
    return true;
}

// Every failure ends in an empty list, so callers can't tell it from an empty array except by the
// log.
std::vector<IAPTypes::IapCoupon::Config> IAPTypes::IapCoupon::Configs::GetIapCouponConfigs(const std::string& configStr) {
    // Tested before parsing, since empty text isn't valid JSON and would otherwise be logged as an
    // error.
    if (configStr.empty()) return {};
    auto fail = [&](const std::string& why) {
        engine::Debug::LogError("Iap Coupon Configs get failed: " + why + "\r\n Raw data: " + configStr);
        return std::vector<Config>{};
    };
    // The value is the array itself.  It is read as one document (not spliced into a wrapper
    // text), so a value can never smuggle in members of its own.
    nlohmann::json doc;
    std::string error;
    if (!engine::Json::TryParse(configStr, doc, &error)) return fail(error);
    if (!doc.is_array()) return fail(std::string("the value is not a JSON array but ") + doc.type_name());
    Configs configs;
    nlohmann::json wrapper = nlohmann::json::object();
    // The reader fills a record, not a bare array, so the array is placed under a key that must
    // match the name in Configs::VisitFields. The move empties doc, which is why its type is
    // checked first.
    wrapper["items"] = std::move(doc);
    if (!engine::JsonUtility::FromJsonOverwrite(wrapper.dump(), configs)) return fail("the entries could not be read");
    return configs.items;
}
