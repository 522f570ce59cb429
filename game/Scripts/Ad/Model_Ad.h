#pragma once
// Model_Ad: the data side of the advertisements: the formats and events every advertisement event
// carries, the one-shot masks, the banner pause triggers, the full-screen list and the unit table.
//
// Interim: the mediation service is not connected yet.  The model reads which units are configured
// (IsRewardedNonEmpty) from the remote-configuration record at the advertisement manager's first
// frame, but builds no unit controllers, so no advertisement is ever loaded.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Scripts/Singleton.h"

class Model_Ad : public Singleton<Model_Ad> {
public:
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
        std::shared_ptr<Model_Ad::AdBaseInfo> AdBaseInfo;  // the raising unit's, shared
        bool IsReplaced = false;                 // an interstitial shown in place of a rewarded advertisement
        std::string Placement;
        std::string Network;
    };
    // One advertisement event, handed to every reader of the dispatcher.
    struct AdEventInfo : AdBaseEvent {
        Model_Ad::AdEvent AdEvent = Model_Ad::AdEvent::INIT;
        Model_Ad::AdResult AdResult = Model_Ad::AdResult::FAIL;
        std::optional<Model_Ad::AdValue> AdValue;
        AdEventInfo() = default;
        AdEventInfo(std::shared_ptr<Model_Ad::AdBaseInfo> info, std::string placement, std::string network,
                    bool isReplaced, Model_Ad::AdEvent adEvent, Model_Ad::AdResult adResult,
                    std::optional<Model_Ad::AdValue> value)
            : AdBaseEvent{std::move(info), isReplaced, std::move(placement), std::move(network)},
              AdEvent(adEvent),
              AdResult(adResult),
              AdValue(std::move(value)) {}
    };
    // One row of the unit table.
    struct AdConfig {
        AdPlatform platform = AdPlatform::MAX;
        AdType type = AdType::NONE;
        std::string remoteConfigKey;
    };

    // The unit table, in order (every row on MAX).
    static const std::vector<AdConfig> AD_CONFIGS;
    // Formats removed while the player owns a removal of forced advertisements (all but REWARDED).
    static const std::vector<AdType> FORCED_AD_TYPE_LIST;
    // Formats that cover the screen.
    static const std::vector<AdType> FULL_SCREEN_DISPLAY_AD_LIST;

    // Reads the configured units from the remote-configuration record (run at the advertisement
    // manager's first frame).  Interim: records the units only; no controller is created.
    void AdCtrlDictInit();
    // The units found by AdCtrlDictInit, by format in table order; empty before it runs.
    const std::vector<std::pair<AdType, std::vector<AdBaseInfo>>>& ConfiguredUnits() const { return configuredUnits; }

    // One-shot masks.
    bool GetAdTypeMaskState(AdType type) const;
    void SetAdTypeMaskState(AdType type, bool state);
    const std::map<AdType, bool>& AdTypeMaskStateDict();

    std::vector<BannerPauseTrigger>& BannerPauseTriggers() { return bannerPauseTriggers; }
    // Unit ids of full-screen advertisements on screen, plus "IAP" while a purchase runs.
    std::vector<std::string>& AdTypeFullScreenShowList() { return adTypeFullScreenShowList; }

    // True when at least one rewarded unit id was configured when the units were read.
    bool IsRewardedNonEmpty() const;
    // Remote "inter_first_appearance_level": interstitials are masked below this classic level.
    int InterstitialAdShowLevelMin() const;
    int LevelRestartShowAdInterval() const { return 0; }
    bool IsAdLoadingOn() const { return false; }
    bool IsAdLoadingRemoveAdsOn() const { return false; }

private:
    std::optional<std::map<AdType, bool>> adTypeMaskStateDict;
    std::vector<BannerPauseTrigger> bannerPauseTriggers;
    std::vector<std::string> adTypeFullScreenShowList;
    std::vector<std::pair<AdType, std::vector<AdBaseInfo>>> configuredUnits;
};
