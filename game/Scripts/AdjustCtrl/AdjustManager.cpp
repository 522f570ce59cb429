/*
 * Turns what happens in the game into attribution tokens and sends them through AdjustCtrl. The
 * tokens are looked up by name on first use and then kept for the run. On waking, the manager
 * starts the service and hooks itself to DataManager's coin reports; Start launches the id sync,
 * and OnDestroy stops the sync and removes the hook. Level wins and coin reports share
 * TrackMilestones, which compares the current value with the best one kept in DataManager.
 */
#include "Scripts/AdjustCtrl/AdjustManager.h"

#include <algorithm>
#include <cctype>

#include "Scripts/AdjustCtrl/AdjustCtrl.h"
#include "Scripts/AdjustCtrl/AdjustTokens.h"
#include "Scripts/DataManager.h"
#include "Scripts/IAPTypes.h"
#include "engine/Debug.h"

namespace {
// Joins each key to the prefix to form the name to look up: "classic_level_max:" and 5 give
// "classic_level_max:5". A name without a token yields an empty string, which TrackEvent later
// drops.
std::map<int, std::string> MilestoneTokens(const char* prefix, const std::vector<int>& keys) {
    std::map<int, std::string> dict;
    for (int k : keys) dict[k] = AdjustTokens::Token(std::string(prefix) + std::to_string(k));
    return dict;
}
// Appends from, from + step and so on, including to when a step lands on it; step has to be
// positive for the loop to end. The list is taken and returned by value so that calls can be
// nested.
std::vector<int> Steps(std::vector<int> keys, int from, int to, int step) {
    for (int k = from; k <= to; k += step) keys.push_back(k);
    return keys;
}
// The returned reference stays valid while the cache grows, because std::map does not move its
// nodes.
const std::string& Named(const char* name) {
    // Each name is looked up once; the strings live for the run.
    static std::map<std::string, std::string> cache;
    auto it = cache.find(name);
    if (it == cache.end()) it = cache.emplace(name, AdjustTokens::Token(name)).first;
    return it->second;
}

// Tracks the tokens of every key in (best, current] and raises the stored best.
void TrackMilestones(const std::map<int, std::string>& table, int current, int best, void (DataManager::*setBest)(int)) {
    // A value that falls or stays level sends nothing, so spending coins and earning them back
    // does not repeat a milestone.
    if (best >= current) return;
    (DataManager::Instance().*setBest)(current);
    // Both bounds count the keys that are not above the value. With keys 5, 10, 15 and 20, best 7
    // and current 16, from is 1 and to is 3, so 10 and 15 are tracked. A key equal to best is left
    // out, and one equal to current is included.
    const int from = AdjustManager::GetIndexOfDict(table, best);
    const int to = AdjustManager::GetIndexOfDict(table, current);
    auto it = table.begin();
    std::advance(it, from);
    for (int i = from; i < to; ++i, ++it) AdjustCtrl::TrackEvent(it->second);
}
}  // namespace

const std::string& AdjustManager::RewardedAdShowToken() { return Named("rewarded_ad_show"); }
const std::string& AdjustManager::InterstitialAdShowToken() { return Named("interstitial_ad_show"); }
const std::string& AdjustManager::IAPGeneralToken() { return Named("iap_general"); }
const std::string& AdjustManager::IAPFirstToken() { return Named("iap_first"); }
const std::string& AdjustManager::AlmediaRewardClaimed() { return Named("almedia_reward_claimed"); }
const std::string& AdjustManager::VybsRewardClaimed() {
    static const std::string none;
    return none;
}
const std::string& AdjustManager::ClassicLevelWinToken() { return Named("classic_level_win"); }

const std::map<std::string, std::string>& AdjustManager::IAPSpecificTokenDict() {
    static const std::map<std::string, std::string> dict = [] {
        using T = IAPTypes::IAPProduct::Type;
        const T types[] = {T::NO_FORCED_ADS,       T::NO_FORCED_ADS_24_H,  T::COIN_PACKAGE_1,      T::COIN_PACKAGE_2,
                           T::COIN_PACKAGE_3,      T::BOOSTER_TUBE_BUNDLE, T::BOOSTER_UNDO_BUNDLE, T::BOOSTER_HINT_BUNDLE,
                           T::SKIP_AD_CARD_1,      T::SKIP_AD_CARD_2,      T::SKIP_AD_CARD_3,      T::HOLIDAY_BUNDLE_PERMANENT};
        std::map<std::string, std::string> d;
        // A product has its own id for each discount tier, so one type can add two entries.
        for (int discount : {IAPTypes::IAPProduct::DISCOUNT_DEFAULT, IAPTypes::IAPProduct::DISCOUNT_TIER_1}) {
            for (T t : types) {
                const auto& ids = IAPTypes::IAPProduct::ProductIdsDict.at(t);
                auto id = ids.find(discount);
                if (id == ids.end()) continue;  // the permanent holiday bundle has no discounted twin
                d[id->second] = AdjustTokens::Token("iap:" + id->second);
            }
        }
        return d;
    }();
    return dict;
}

const std::map<std::string, std::string>& AdjustManager::IAPBundleSpecificTokenDict() {
    static const std::map<std::string, std::string> dict = {{"World Cup", AdjustTokens::Token("bundle:World Cup")}};
    return dict;
}

const std::map<int, std::string>& AdjustManager::MaxClassicLevelTokenDict() {
    // Every 5 levels up to 100, then every 25 from 125 to 1000.
    static const auto dict = MilestoneTokens("classic_level_max:", Steps(Steps({}, 5, 100, 5), 125, 1000, 25));
    return dict;
}

const std::map<int, std::string>& AdjustManager::MaxCoinCollectTokenDict() {
    static const auto dict = [] {
        std::vector<int> keys{50};
        keys = Steps(keys, 100, 1000, 100);
        keys = Steps(keys, 2000, 10000, 1000);
        keys = Steps(keys, 20000, 50000, 10000);
        // This key and 499999 stand beside the round numbers as milestones of their own: a rise
        // from 50000 to 60000 tracks both 59999 and 60000.
        keys.push_back(59999);
        keys = Steps(keys, 60000, 100000, 10000);
        keys = Steps(keys, 125000, 475000, 25000);
        keys.push_back(499999);
        keys = Steps(keys, 500000, 1000000, 25000);
        return MilestoneTokens("coins_max:", keys);
    }();
    return dict;
}

const std::map<int, std::string>& AdjustManager::AdventureEventFinishedTokenDict() {
    static const auto dict = MilestoneTokens("adventure_finished:", Steps({}, 1, 30, 1));
    return dict;
}

// An exact hit counts: for keys 50, 100 and 200, the value 99 gives 1 and 100 gives 2. Below the
// first key the result is 0, and from the last key on it is the size of the map.
int AdjustManager::GetIndexOfDict(const std::map<int, std::string>& dict, int value) {
    return static_cast<int>(std::distance(dict.begin(), dict.upper_bound(value)));
}

// ---- Life ---------------------------------------------------------------------------------------

void AdjustManager::OnSingletonAwake() {
    // Done on waking, so the sync routine that Start launches finds the request already made.
    AdjustCtrl::Init();
    // The hook is static and does not hold this object, hence the instance check at each call.
    DataManager::CoinCollectReporter = [] {
        if (isInstanceAlive()) Instance().LogCoinCollectEvent();
    };
}

void AdjustManager::Start() { StartSyncCoroutine(); }

void AdjustManager::OnDestroy() {
    // A duplicate has to leave here, or its end would cut the live instance off from coin reports.
    if (isDuplicate()) return;
    StopSyncCoroutine();
    DataManager::CoinCollectReporter = nullptr;
}

// An earlier run is stopped first, so the handle never loses track of a routine that is still
// going. The callback holds a Ref and not a bare pointer, since the manager may be gone when the
// sync ends.
void AdjustManager::StartSyncCoroutine() {
    StopSyncCoroutine();
    engine::Ref<AdjustManager> self(this);
    syncCoroutine = StartCoroutine(AdjustCtrl::SyncAdjustAndFirebase([self] {
        if (auto* m = self.Get()) m->syncCoroutine.Reset();
    }));
}

void AdjustManager::StopSyncCoroutine() {
    if (!syncCoroutine.IsRunning()) {
        syncCoroutine.Reset();
        return;
    }
    StopCoroutine(syncCoroutine);
    syncCoroutine.Reset();
}

// ---- Events -------------------------------------------------------------------------------------

void AdjustManager::LogRewardedAdShowEvent() { AdjustCtrl::TrackEvent(RewardedAdShowToken()); }
void AdjustManager::LogInterstitialAdShowEvent() { AdjustCtrl::TrackEvent(InterstitialAdShowToken()); }

void AdjustManager::LogAdRevenue(AdTypes::AdPlatform platform, AdTypes::AdType /*adType*/, double revenue,
                                 const std::string& currencyCode, const std::string& network, const std::string& unit,
                                 const std::string& placement) {
    // These strings are the Adjust SDK's own source ids and must stay exact. Any other platform
    // passes an empty source.
    std::string source;
    if (platform == AdTypes::AdPlatform::MAX) source = "applovin_max_sdk";
    else if (platform == AdTypes::AdPlatform::ADMOB) source = "admob_sdk";
    AdjustCtrl::TrackAdRevenue(source, revenue, currencyCode, network, unit, placement);
}

// One purchase can send up to four events: general, first purchase, product and holiday bundle.
// Only the general one carries the revenue, so the amount is not counted again by the others.
void AdjustManager::LogIAPPurchaseEvent(double revenue, const std::string& currencyCode, const std::string& productId,
                                        const std::string& transactionId, const std::string& purchaseToken,
                                        const std::string& bundleName) {
    std::vector<std::pair<std::string, std::string>> pairs;
    if (!bundleName.empty()) pairs.emplace_back("bundle_name", bundleName);
    AdjustCtrl::VerifyAndTrackIAPPurchase(IAPGeneralToken(), revenue, currencyCode, productId, transactionId, purchaseToken,
                                          pairs);
    // Relies on the purchase flag as it was before this purchase; once the user is marked as a
    // buyer, the first-purchase event no longer goes out.
    if (!DataManager::Instance().IsUserPurchased()) AdjustCtrl::TrackEvent(IAPFirstToken());
    const auto& specific = IAPSpecificTokenDict();
    if (auto it = specific.find(productId); it != specific.end()) AdjustCtrl::TrackEvent(it->second);
    if (IAPTypes::IsHolidayBundleProductId(productId) && !bundleName.empty()) {
        for (const auto& [name, token] : IAPBundleSpecificTokenDict()) {
            // The sizes are compared first, because this form of std::equal reads as many
            // characters from bundleName as name has.
            bool same = name.size() == bundleName.size() &&
                        std::equal(name.begin(), name.end(), bundleName.begin(), [](char a, char b) {
                            // The casts are needed because std::tolower is undefined for negative
                            // character values.
                            return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
                        });
            if (same) AdjustCtrl::TrackEvent(token);
        }
    }
}

void AdjustManager::LogLevelWinEvent() {
    auto& data = DataManager::Instance();
    if (data.GameMode != MapManager::GameMode::CLASSIC) return;
    // For a win of level 5 with a stored best of 4, this sends level_id 5, and the call after it
    // tracks milestone 5.
    AdjustCtrl::TrackEventWithPara(ClassicLevelWinToken(), ParaLevel, std::to_string(data.Level()));
    LogClassicLevelWinMaxReachEvent();
}

void AdjustManager::LogClassicLevelWinMaxReachEvent() {
    auto& data = DataManager::Instance();
    TrackMilestones(MaxClassicLevelTokenDict(), data.ClassicLevel(), data.ClassicLevelMax(), &DataManager::SetClassicLevelMax);
}

void AdjustManager::LogCoinCollectEvent() {
    auto& data = DataManager::Instance();
    TrackMilestones(MaxCoinCollectTokenDict(), data.Diamond(), data.DiamondMax(), &DataManager::SetDiamondMax);
}

// Looks up the exact event number and keeps no best value. AdventureDataManager::IncStage calls
// this while AdventureEvent still holds the event just finished; numbers outside 1 to 30 send
// nothing.
void AdjustManager::LogAdventureFinishedEvent() {
    const auto& dict = AdventureEventFinishedTokenDict();
    if (auto it = dict.find(DataManager::Instance().AdventureEvent()); it != dict.end()) AdjustCtrl::TrackEvent(it->second);
}

void AdjustManager::LogAlmediaRewardClaimedEvent() { AdjustCtrl::TrackEvent(AlmediaRewardClaimed()); }
void AdjustManager::LogVybsRewardClaimedEvent() {}
