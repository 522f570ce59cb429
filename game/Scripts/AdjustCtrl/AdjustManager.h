#pragma once
// AdjustManager: the long-lived attribution service of the game.  At creation it starts the
// attribution wrapper (AdjustCtrl::Init); on its first frame it starts the attribution id sync;
// it holds the game's attribution events and their tokens (from AdjustTokens) and tracks them.
//
// Milestones: the best classic level and the best coin balance are kept (DataManager); when the
// current value passes the best, every milestone key k with best < k <= current is tracked, in
// ascending order, and the best moves up, so each milestone is sent once per install.
#include <map>
#include <string>

#include "Scripts/Ad/AdTypes.h"
#include "Scripts/Singleton.h"
#include "engine/Routine.h"

class AdjustManager : public Singleton<AdjustManager> {
public:
    static const std::string& RewardedAdShowToken();
    static const std::string& InterstitialAdShowToken();
    static const std::string& IAPGeneralToken();
    static const std::string& IAPFirstToken();
    static const std::string& AlmediaRewardClaimed();
    static const std::string& VybsRewardClaimed();  // empty: nothing is tracked with it
    static const std::string& ClassicLevelWinToken();
    static constexpr const char* ParaLevel = "level_id";

    // Product id (exact case) -> token.
    static const std::map<std::string, std::string>& IAPSpecificTokenDict();
    // Holiday bundle name -> token, looked up ignoring case.
    static const std::map<std::string, std::string>& IAPBundleSpecificTokenDict();
    static const std::map<int, std::string>& MaxClassicLevelTokenDict();
    static const std::map<int, std::string>& MaxCoinCollectTokenDict();
    static const std::map<int, std::string>& AdventureEventFinishedTokenDict();
    // The number of entries, in key order, before the first key greater than value.
    static int GetIndexOfDict(const std::map<int, std::string>& dict, int value);

    void StartSyncCoroutine();
    void StopSyncCoroutine();

    void LogRewardedAdShowEvent();
    void LogInterstitialAdShowEvent();
    void LogAdRevenue(AdTypes::AdPlatform platform, AdTypes::AdType adType, double revenue,
                      const std::string& currencyCode, const std::string& network, const std::string& unit,
                      const std::string& placement);
    void LogIAPPurchaseEvent(double revenue, const std::string& currencyCode, const std::string& productId,
                             const std::string& transactionId, const std::string& purchaseToken,
                             const std::string& bundleName);
    // At every win, after "level_won" and before the level counter advances.
    void LogLevelWinEvent();
    void LogClassicLevelWinMaxReachEvent();
    void LogCoinCollectEvent();
    void LogAdventureFinishedEvent();
    void LogAlmediaRewardClaimedEvent();
    void LogVybsRewardClaimedEvent();

protected:
    void OnSingletonAwake() override;
    void Start() override;
    void OnDestroy() override;

private:
    engine::RoutineHandle syncCoroutine;
};
