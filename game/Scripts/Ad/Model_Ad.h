#pragma once
// Model_Ad: the data side of the advertisements: the formats and events every advertisement event
// carries, the unit table and the unit controllers built from it (grouped by format), the one-shot
// masks, the banner pause triggers, the full-screen list, the load-request and callback queues,
// the per-show callback tables and the preload lists.  The advertisement manager (AdMgr) drives
// everything; the model only builds the units and picks one from a group.
//
//   Model_Ad::AdCtrlGroup* group = Model_Ad::Instance().FindGroup(Model_Ad::AdType::REWARDED);
//   std::shared_ptr<AdCtrl> unit;
//   if (group && group->TryGetReadyAd(unit)) unit->Show("DailyBonus");
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <tuple>
#include <string>
#include <vector>

#include "Scripts/Ad/AdTypes.h"
#include "Scripts/Singleton.h"

class AdCtrl;
class MaxRewardedCtrl;
class MaxAppOpenCtrl;

// The formats, events and event records live in AdTypes, so that analytics and the unit
// controllers can name them without the model; Model_Ad::AdType and the like name them here as before.
class Model_Ad : public Singleton<Model_Ad>, public AdTypes {
public:
    struct AdFinishTask {
        std::function<void()> action;
        AdType adType = AdType::NONE;
        AdEvent adEvent = AdEvent::INIT;
    };
    // One row of the unit table; adCtrlType makes the row's controller.
    struct AdConfig {
        AdPlatform platform = AdPlatform::MAX;
        AdType type = AdType::NONE;
        std::string remoteConfigKey;
        std::shared_ptr<AdCtrl> (*adCtrlType)() = nullptr;
    };
    // The units of one format, with the round-robin position.
    struct AdCtrlGroup {
        std::vector<std::shared_ptr<AdCtrl>> AdCtrls;
        int Index = 0;
        // Round-robin: the first unit from Index on (wrapping) that can show; Index moves to it.
        bool TryGetReadyAd(std::shared_ptr<AdCtrl>& adCtrl);
        // The showable unit with the greatest expected revenue (the first of equals); Index stays.
        bool TryGetTopRevenueAd(std::shared_ptr<AdCtrl>& adCtrl) const;
        void ChangeIndex();
        // Index just after that unit; nothing when it is not in the group.
        void ChangeIndex(const std::shared_ptr<AdCtrl>& adCtrl);
    };
    // Loading behaviour of the rewarded units by position (the last entry serves the rest).
    struct ExRvAdConfig {
        static constexpr float PreloadDelay[] = {0, 10, 30};
        static constexpr float ReloadDelayConstant[] = {-1, -1, 30};
        static constexpr int ReloadCountLimit[] = {-1, -1, 3};
    };
    using Action = std::function<void()>;
    // One show's callbacks by (format, event, result).
    using CallbackTable = std::map<std::tuple<AdType, AdEvent, AdResult>, Action>;

    // The unit table, in order (every row on MAX).
    static const std::vector<AdConfig> AD_CONFIGS;
    // Formats removed while the player owns a removal of forced advertisements (all but REWARDED).
    static const std::vector<AdType> FORCED_AD_TYPE_LIST;
    // Formats that cover the screen.
    static const std::vector<AdType> FULL_SCREEN_DISPLAY_AD_LIST;
    static bool IsFullScreen(AdType type);
    static bool IsForced(AdType type);

    Model_Ad();
    ~Model_Ad() override;

    // Builds the units from the remote-configuration record as it stands (run once, at the
    // advertisement manager's first frame).  Init does the same.
    void AdCtrlDictInit();
    void Init() { AdCtrlDictInit(); }
    // The groups in creation order (app-open, rewarded, interstitial, banner, those configured);
    // empty before the units are built.
    using AdCtrlDictType = std::vector<std::pair<AdType, AdCtrlGroup>>;
    AdCtrlDictType& AdCtrlDict() { return adCtrlDict; }
    bool IsAdCtrlDictBuilt() const { return adCtrlDictBuilt; }
    AdCtrlGroup* FindGroup(AdType type);

    // One-shot masks.
    bool GetAdTypeMaskState(AdType type) const;
    void SetAdTypeMaskState(AdType type, bool state);
    const std::map<AdType, bool>& AdTypeMaskStateDict();

    void SetAdTypeMaskStateDict(std::map<AdType, bool> dict) { adTypeMaskStateDict = std::move(dict); }

    std::vector<BannerPauseTrigger>& BannerPauseTriggers() { return bannerPauseTriggers; }
    // Unit ids of full-screen advertisements on screen, plus "IAP" while a purchase runs.
    std::vector<std::string>& AdTypeFullScreenShowList() { return adTypeFullScreenShowList; }
    // Actions waiting to run, one per frame.
    std::deque<Action>& AdCallBackQueue() { return adCallBackQueue; }
    // Units waiting for their load request, one per frame.
    std::deque<std::shared_ptr<AdCtrl>>& AdCtrlRequestQueue() { return adRequestQueue; }
    std::vector<std::shared_ptr<MaxRewardedCtrl>>& RewardedAdPreloadDelayList() { return rewardedAdPreloadDelayList; }
    std::vector<std::shared_ptr<MaxAppOpenCtrl>>& AppOpenAdPreloadDelayList() { return appOpenAdPreloadDelayList; }
    std::vector<std::shared_ptr<AdCtrl>>& RemovedAdCtrlList() { return removedAdCtrlList; }
    // The callback table of each shown unit, by unit id: a show replaces only its own unit's table.
    std::map<std::string, CallbackTable>& AdCallbackFinishedAction() { return adCallbackAction; }

    // True when at least one rewarded unit id was configured when the units were read.
    bool IsRewardedNonEmpty() const;
    // Remote "inter_first_appearance_level": interstitials are masked below this classic level.
    int InterstitialAdShowLevelMin() const;
    int LevelRestartShowAdInterval() const { return 0; }
    bool IsAdLoadingOn() const { return false; }
    bool IsAdLoadingRemoveAdsOn() const { return false; }

private:
    AdCtrlDictType adCtrlDict;
    bool adCtrlDictBuilt = false;
    std::optional<std::map<AdType, bool>> adTypeMaskStateDict;
    std::vector<BannerPauseTrigger> bannerPauseTriggers;
    std::vector<std::string> adTypeFullScreenShowList;
    std::deque<Action> adCallBackQueue;
    std::deque<std::shared_ptr<AdCtrl>> adRequestQueue;
    std::vector<std::shared_ptr<MaxRewardedCtrl>> rewardedAdPreloadDelayList;
    std::vector<std::shared_ptr<MaxAppOpenCtrl>> appOpenAdPreloadDelayList;
    std::vector<std::shared_ptr<AdCtrl>> removedAdCtrlList;
    std::map<std::string, CallbackTable> adCallbackAction;
};
