#pragma once
// MegaRewardsManager: reward offers served by the backend ("fetchMegaRewards"), cached ahead of
// their moment, and shown in the offer popup (window 607), at the adventure placement first in a
// gift box (window 606).
//
// The cache lives in the plain store under "MegaRewardsCache" as compact JSON:
//   {"entries":[{"placement":0,"rewards":[{"reward":{"id":..,"entry_url":..,"impression_url":..,
//     "creative":{"image_url":..,"title":..,"description":..,"cta_text":..,"disclaimer_text":..}},
//     "fetched_at":<seconds>,"used":false}]}, ...]}
// It is read on the first frame (or at the first call that needs it, when that comes earlier) and
// written back, and flushed, on every change.  Text that is not JSON, or JSON that is not an
// object, reads as an empty cache with a warning.  `fetched_at` counts whole seconds from
// 1970-01-01 on the game's trusted clock, taken as a plain reading (64-bit: no end in 2038).
//
//   RequestOffer(p)        drops used offers, those older than 86,400 s and those stamped in the
//                          future (the plain store can be edited), then, when the
//                          placement is on and below the daily cap, fetches when it holds fewer
//                          offers than it wants (1, 2, 1), else preloads the ready offer's picture.
//                          At most one fetch is in flight; a request meanwhile sends nothing.
//   TryGetReadyOffer(p, o) the first cached offer of the placement that is not used.
//   TryPopupMegaRewards    spends the offer (marked used and saved) before anything else can
//                          refuse it, shows it, counts it toward the daily cap and requests its
//                          impression link.  Both buttons close the popup and run the
//                          continuation once; the call to action opens the entry link first, and
//                          only an absolute http or https link.
//   ShowMegaRewardsGiftPopup  the gift box; a tap plays "Open" and, 1 s later, opens the offer
//                          popup; should that not open (switched off or capped meanwhile), the
//                          gift popup closes and the continuation runs at once.
//
// Pictures and impression links go through the engine's web layer (http and https only, its
// time-outs).  One picture load at a time: a new one cancels the previous one, whose completion
// then runs nothing.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "Scripts/MegaRewardsTypes.h"
#include "Scripts/PopupView.h"
#include "Scripts/Singleton.h"
#include "engine/Object.h"
#include "engine/Routine.h"

namespace engine {
class Animator;
class Button;
class EventTrigger;
class RawImage;
class Text;
class Texture2D;
}  // namespace engine

// The fetch's types (placements, offers, the request and the answer) live in MegaRewardsTypes, so
// that the backend's caller can name them without this manager.
class MegaRewardsManager : public Singleton<MegaRewardsManager>, public MegaRewardsTypes {
public:
    static constexpr const char* MegaRewardsCacheKey = "MegaRewardsCache";
    static constexpr int64_t MegaRewardsCacheExpireSeconds = 86400;
    // The gift box's animator trigger, and the waits of its opening (s).
    static constexpr const char* GiftOpenTrigger = "Open";
    static constexpr float GiftOpenSoundDelay = 0.3f;
    static constexpr float GiftOpenPopupDelay = 0.7f;
    static constexpr float GiftCloseDelay = 0.2f;

    // The placement's name ("daily_challenge", "adventure_event", "daily_task_complete"; "unknown").
    static std::string PlacementName(Placement placement);
    // How many offers a placement wants cached (1, 2, 1; 0 for any other value).
    static int PlacementCacheMax(Placement placement);

    // One cached offer.
    struct RewardCacheData {
        static constexpr const char* kRecordName = "RewardCacheData";
        Reward reward;
        int64_t fetched_at = 0;  // whole seconds on the game's clock
        bool used = false;
        template <class V>
        void VisitFields(V& v) {
            v("reward", reward);
            v("fetched_at", fetched_at);
            v("used", used);
        }
    };
    using Offer = std::shared_ptr<RewardCacheData>;
    // The offers of one placement, oldest first.  The offers are shared with whoever holds one
    // (the popups, the adventure panel), so marking one used marks the cached one.
    struct RewardCacheEntry {
        Placement placement = Placement::DAILY_CHALLENGE;
        std::vector<Offer> rewards;
    };
    struct RewardCache {
        std::vector<RewardCacheEntry> entries;

        // One entry per placement, in the order 0, 1, 2, each with an empty list.
        static RewardCache CreateEmpty();
        // The placement's list; an entry with an empty list is appended when it has none.
        std::vector<Offer>& GetList(Placement placement);
        // Appends an entry with an empty list when none has this placement.
        void EnsurePlacementEntry(Placement placement);

        // The stored form (compact, fields in declaration order; a missing offer is skipped).
        std::string ToJson() const;
        // The stored form read back: fields missing or of another type keep their defaults.  Null
        // when the text is not JSON or not an object (`error` says which).
        static std::optional<RewardCache> FromJson(const std::string& text, std::string* error = nullptr);
    };

    // ---- Editor references (the play-scene builder sets them) ------------------------------------
    engine::Ref<engine::GameObject> megaRewardsGiftPopup;
    engine::Ref<engine::EventTrigger> megaRewardsGiftEventTrigger;
    engine::Ref<engine::Animator> megaRewardsGiftAtor;
    engine::Ref<engine::GameObject> megaRewardsPopup;
    engine::Ref<engine::RawImage> rawImage;
    engine::Ref<engine::Text> titleText;
    engine::Ref<engine::Text> descriptionText;
    engine::Ref<engine::Text> ctaText;
    engine::Ref<engine::Text> disclaimerText;
    engine::Ref<engine::Button> ctaButton;
    engine::Ref<engine::Button> exitButton;
    engine::Ref<engine::GameObject> loadingObj;

    // ---- Offers ---------------------------------------------------------------------------------
    void RequestOffer(Placement placement);
    bool TryGetReadyOffer(Placement placement, Offer& readyOffer);
    // The switch of mega rewards and of the placement (any other value passes it), and the daily
    // cap ("mega_rewards_daily_cap" above 0: fewer offers shown today than that).
    bool IsEnable(Placement placement);
    // Whole seconds from 1970-01-01 to the game's trusted time, both as plain clock readings.
    static int64_t GetCurrentTimeStamp();
    // An offer fetched at `fetchedAt` is gone at `now` (both clock values): older than
    // MegaRewardsCacheExpireSeconds, or stamped later than now.
    static bool IsExpired(int64_t fetchedAt, int64_t now);
    void OnFetchSuccess(Placement placement, const FetchResult& result);
    void OnFetchError(const std::string& placement, const std::string& error);
    // Writes the offer cache to the plain store and flushes it; nothing while there is no cache.
    void SaveRewardCache();
    void StopFetchWithServer();
    void StopRawImageLoad();

    // ---- Popups ---------------------------------------------------------------------------------
    bool TryPopupMegaRewards(Placement placement, Offer availableOffer, std::function<void()> onClosed);
    void ShowMegaRewardsGiftPopup(Placement placement, Offer offer, std::function<void()> onRewardFinished);
    void OnGiftClicked(Placement placement, Offer offer, std::function<void()> onRewardFinished);
    void CloseMegaRewardsGiftPopup();
    void CloseMegaRewardsPopup();
    void StartImpressionGet(const std::string& url);
    void StopMegaRewardsGiftAnim();
    void StopImpressionGet();

    // ---- State, for the debug panel and tests ---------------------------------------------------
    bool isInSync = false;       // a fetch is in flight
    bool isSynced = false;       // a fetch was ever started
    bool isSyncSuccess = false;  // the last fetch ended with a response
    bool isGiftClicked = false;
    // Pictures downloaded ahead, by offer id; the offer popup takes its entry out when it shows it.
    std::map<std::string, std::shared_ptr<const engine::Texture2D>> rawImageTextureDict;
    const std::optional<RewardCache>& rewardCache() const { return rewardCache_; }

protected:
    void OnSingletonAwake() override;
    void Start() override;

private:
    void LoadRewardCache();
    void EnsureRewardCache();
    void RemoveExpiredOrUsedRewardCache();
    void StartFetchMegaRewards(Placement placement, const std::string& placementId);
    void AddRewardCache(Placement placement, const std::vector<Reward>& rewards);
    void RawImagePreload(Placement placement);
    void StartRawImageLoad(const std::string& imageUrl,
                           std::function<void(std::shared_ptr<const engine::Texture2D>)> onSuccess,
                           std::function<void(const std::string&)> onError = {});
    void ResetDailyCountOnNewDay();
    void ShowPicture(const Offer& offer);
    // The buttons' steps; `closed` runs the continuation at most once.
    void OnCtaClicked(const Offer& offer, const std::string& placementName, const std::function<void()>& closed);
    void OnExitClicked(const Offer& offer, const std::string& placementName, const std::function<void()>& closed);
    engine::Routine PlayMegaRewardsGiftAnim(std::function<void()> onGiftOpen, std::function<void()> onComplete);
    PopupView& GiftView();
    PopupView& OfferView();

    std::optional<RewardCache> rewardCache_;
    engine::RoutineHandle fetchCoroutine_;
    engine::RoutineHandle giftAnimCoroutine_;
    // A load or request answers only while its serial is the current one.
    uint64_t rawImageLoadSerial_ = 0;
    uint64_t impressionSerial_ = 0;
    PopupView giftView_;
    PopupView offerView_;
};
