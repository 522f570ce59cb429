#pragma once
// AdTypes: the advertisement side's small types, apart from Model_Ad so that analytics, the
// attribution manager and the ad-unit controllers can name them without the model and its unit
// table: the formats, platforms, events and results, and the records an advertisement event
// carries. Model_Ad derives from it, so Model_Ad::AdType and AdTypes::AdType are one type.
//
// Example:
//     #include "Scripts/Ad/AdTypes.h"
//     std::string format = AdTypes::AdTypeName(AdTypes::AdType::REWARDED);   // "rewarded"
#include <memory>
#include <optional>
#include <string>

struct AdTypes {
    enum class AdType { NONE = 0, BANNER = 1, INTERSTITIAL = 2, REWARDED = 3, APP_OPEN = 4, IMMERSIVE_1 = 5, IMMERSIVE_2 = 6, ICON = 7 };
    enum class AdPlatform { NONE = 0, MAX = 1, ADMOB = 2, ODEEO = 3 };
    enum class AdEvent { INIT = 0, LOAD = 1, SHOW = 2, CLICK = 3, OPEN = 4, CLOSED = 5, EARN = 6, REGIST = 7, PAID = 8 };
    enum class AdResult { FAIL = 0, SUCCESS = 1 };
    enum class BannerPauseTrigger { FULL_SCREEN_AD_DISPLAY = 0, MISTPLAY_MILESTONE_DISPLAY = 1 };

    static constexpr AdType kAllAdTypes[] = {AdType::NONE,    AdType::BANNER,      AdType::INTERSTITIAL,
                                             AdType::REWARDED, AdType::APP_OPEN,   AdType::IMMERSIVE_1,
                                             AdType::IMMERSIVE_2, AdType::ICON};

    // Lower-case value names, as analytics reports them ("rewarded", "max", ...).
    static std::string AdTypeName(AdType type);
    static std::string AdPlatformName(AdPlatform platform);

    // One advertisement unit.
    struct AdBaseInfo {
        AdPlatform Platform = AdPlatform::NONE;
        AdType Type = AdType::NONE;
        std::string SlotId;
        AdBaseInfo() = default;
        AdBaseInfo(AdPlatform platform, AdType type, std::string slotId)
            : Platform(platform), Type(type), SlotId(std::move(slotId)) {}
    };
    // The revenue of one paid impression.
    struct AdValue {
        double Value = 0;
        std::string Precition;
        std::string CurrencyCode = "USD";
    };
    struct AdBaseEvent {
        std::shared_ptr<AdTypes::AdBaseInfo> AdBaseInfo;  // the raising unit's, shared
        bool IsReplaced = false;                 // an interstitial shown in place of a rewarded advertisement
        std::string Placement;
        std::string Network;
    };
    // One advertisement event, handed to every reader of the dispatcher.
    struct AdEventInfo : AdBaseEvent {
        AdTypes::AdEvent AdEvent = AdTypes::AdEvent::INIT;
        AdTypes::AdResult AdResult = AdTypes::AdResult::FAIL;
        std::optional<AdTypes::AdValue> AdValue;
        AdEventInfo() = default;
        AdEventInfo(std::shared_ptr<AdTypes::AdBaseInfo> info, std::string placement, std::string network,
                    bool isReplaced, AdTypes::AdEvent adEvent, AdTypes::AdResult adResult,
                    std::optional<AdTypes::AdValue> value)
            : AdBaseEvent{std::move(info), isReplaced, std::move(placement), std::move(network)},
              AdEvent(adEvent),
              AdResult(adResult),
              AdValue(std::move(value)) {}
    };
    // Declared for the mediation bridge; nothing creates them yet.
    struct AdPaidInfo {
        AdTypes::AdValue AdValue;
        std::shared_ptr<AdTypes::AdBaseInfo> AdBaseInfo;
        std::string Placement;
        std::string Network;
    };
};
