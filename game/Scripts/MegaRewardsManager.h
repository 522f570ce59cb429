#pragma once
// MegaRewardsManager: reward offers served by the backend, cached ahead of their moment.
//
// What exists: the placements, the request record (UserData) and the response record
// (FetchResult, built from the backend's answer with its checks).  Interim: the offer cache, the
// fetch and the popups come later; RequestOffer only notes the placement as asked for, the fetch
// callbacks do nothing, no offer is ever ready, the popups never open and there is no cache to save.
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "Scripts/Singleton.h"

class MegaRewardsManager : public Singleton<MegaRewardsManager> {
public:
    enum class Placement { DAILY_CHALLENGE = 0, ADVENTURE_EVENT = 1, DAILY_TASK_COMPLETE = 2 };

    static constexpr const char* ResultOk = "ok";
    static constexpr const char* ResultNoFill = "no_fill";
    static constexpr const char* ResultError = "error";
    static constexpr const char* MegaRewardsCacheKey = "MegaRewardsCache";
    static constexpr int MegaRewardsCacheExpireSeconds = 86400;

    // The placement's name ("daily_challenge", "adventure_event", "daily_task_complete"; "unknown").
    static std::string PlacementName(Placement placement);

    struct Creative {
        static constexpr const char* kRecordName = "Creative";
        std::string image_url, title, description, cta_text, disclaimer_text;
        template <class V>
        void VisitFields(V& v) {
            v("image_url", image_url);
            v("title", title);
            v("description", description);
            v("cta_text", cta_text);
            v("disclaimer_text", disclaimer_text);
        }
    };
    struct Reward {
        static constexpr const char* kRecordName = "Reward";
        std::string id, entry_url, impression_url;
        Creative creative;
        template <class V>
        void VisitFields(V& v) {
            v("id", id);
            v("entry_url", entry_url);
            v("impression_url", impression_url);
            v("creative", creative);
        }
    };
    // One cached offer.
    struct RewardCacheData {
        static constexpr const char* kRecordName = "RewardCacheData";
        Reward reward;
        int fetched_at = 0;  // seconds on the game's clock
        bool used = false;
        template <class V>
        void VisitFields(V& v) {
            v("reward", reward);
            v("fetched_at", fetched_at);
            v("used", used);
        }
    };

    // The request of one fetch.
    struct UserData {
        Placement placementEnum = Placement::DAILY_CHALLENGE;  // not sent
        std::string placement;
        std::string placement_id;
        std::string platform = "android";
        std::string adid;
        std::string user_ip;
        std::string gaid;
        std::string idfa;
        std::string country_code;
        std::string language_code;
        std::string spender_profile;
        std::string image_size;
        // The eleven texts sent to "fetchMegaRewards", in this order.
        std::vector<std::pair<std::string, std::string>> ToDictionary() const;
    };

    // The response of one fetch, read from the backend's answer.
    struct FetchResult {
        std::string result;
        std::string error_code;
        std::string error_message;
        std::vector<Reward> rewards;
        FetchResult() = default;
        // Null: "no_fill"; not a map, or a malformed "ok" answer: "error" with code "400".
        explicit FetchResult(const nlohmann::json& rawData);
    };

    void RequestOffer(Placement placement);
    // Whether an offer of this placement was asked for and not fetched yet.
    bool IsRequestPending(Placement placement) const { return pendingRequests_.contains(placement); }
    bool TryGetReadyOffer(Placement placement, std::shared_ptr<RewardCacheData>& readyOffer);
    bool TryPopupMegaRewards(Placement placement, std::shared_ptr<RewardCacheData> availableOffer,
                             std::function<void()> onClosed);
    void ShowMegaRewardsGiftPopup(Placement placement, std::shared_ptr<RewardCacheData> offer,
                                  std::function<void()> onRewardFinished);
    void OnFetchSuccess(Placement placement, const FetchResult& result);
    void OnFetchError(const std::string& placement, const std::string& error);
    // Writes the offer cache to the plain store and flushes it; nothing while there is no cache.
    void SaveRewardCache();

private:
    std::set<Placement> pendingRequests_;
};
