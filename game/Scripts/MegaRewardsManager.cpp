/*
 * Keeps a small per-placement stock of promotional offers and shows them one at a time, with a
 * daily limit on showings. A request prunes the cache and either fetches more offers or downloads
 * the picture of the first ready one; a fetch's answer goes into the cache and then starts that
 * same download. Showing an offer marks the shared cached object as used, saves the cache, fills
 * the popup and counts the showing. Asynchronous answers come back through a weak reference to the
 * manager, and picture and impression answers must also match the current serial number. The
 * caller's continuation passes from the gift box to the offer popup, wrapped so that it runs at
 * most once.
 */
#include "Scripts/MegaRewardsManager.h"

#include <algorithm>

#include "Scripts/AdjustCtrl/AdjustCtrl.h"
#include "Scripts/AudioManager.h"
#include "Scripts/CustomDateTime.h"
#include "Scripts/DataManager.h"
#include "Scripts/FirebaseManager.h"
#include "Scripts/TimerManager.h"
#include "Scripts/ViewHelpers.h"
#include "engine/Animator.h"
#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/Json.h"
#include "engine/Locale.h"
#include "engine/PlayerPrefs.h"
#include "engine/Saturating.h"
#include "engine/Url.h"
#include "engine/WebRequest.h"
#include "engine/ui/EventTrigger.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/ui/Texture.h"

namespace {

using Placement = MegaRewardsManager::Placement;
// The placements that are given a cache entry up front, in entry order. A new placement also needs
// its case in PlacementName, PlacementCacheMax, IsEnable and RequestOffer.
constexpr Placement kPlacements[] = {Placement::DAILY_CHALLENGE, Placement::ADVENTURE_EVENT, Placement::DAILY_TASK_COMPLETE};

// The stored form of the cache: the same fields as plain records, so the engine's JSON utility
// writes and reads them (offers held by value).
struct StoredEntry {
    static constexpr const char* kRecordName = "RewardCacheEntry";
    Placement placement = Placement::DAILY_CHALLENGE;
    std::vector<MegaRewardsManager::RewardCacheData> rewards;
    template <class V>
    void VisitFields(V& v) {
        // These strings are the keys of the stored JSON. Renaming one makes caches already on a
        // device read back with that field at its default.
        v("placement", placement);
        v("rewards", rewards);
    }
};
// The root record: ToJson fills it from the live cache and FromJson turns it back into shared
// offers.
struct StoredCache {
    static constexpr const char* kRecordName = "RewardCache";
    std::vector<StoredEntry> entries;
    template <class V>
    void VisitFields(V& v) {
        v("entries", entries);
    }
};

FirebaseManager& Analytics() { return FirebaseManager::Instance(); }

// The continuation of one popup showing, run at most once whichever button ends it.
std::function<void()> Once(std::function<void()> fn) {
    // Copies of a std::function would each carry their own target, so the target sits in one
    // shared slot. The handlers of both buttons hold a copy of the returned lambda, and whichever
    // runs first empties the slot for the other.
    auto pending = std::make_shared<std::function<void()>>(std::move(fn));
    return [pending] {
        // Taken out and cleared before the call, so a continuation that reaches this lambda again
        // finds nothing to run. The explicit null is needed because a moved-from std::function has
        // an unspecified state.
        std::function<void()> run = std::move(*pending);
        *pending = nullptr;
        // Empty on a second call, and also when the caller passed no continuation.
        if (run) run();
    };
}

}  // namespace

// ---- Placements and records -------------------------------------------------------------------

std::string MegaRewardsManager::PlacementName(Placement placement) {
    switch (placement) {
        case Placement::DAILY_CHALLENGE: return "daily_challenge";
        case Placement::ADVENTURE_EVENT: return "adventure_event";
        case Placement::DAILY_TASK_COMPLETE: return "daily_task_complete";
    }
    return "unknown";
}

// A threshold for fetching, not a limit on the list: RequestOffer fetches while the list is
// shorter than this, and AddRewardCache keeps whatever arrives. With 0 the list is never shorter,
// so such a placement never fetches.
int MegaRewardsManager::PlacementCacheMax(Placement placement) {
    switch (placement) {
        case Placement::DAILY_CHALLENGE: return 1;
        case Placement::ADVENTURE_EVENT: return 2;
        case Placement::DAILY_TASK_COMPLETE: return 1;
    }
    return 0;
}

MegaRewardsManager::RewardCache MegaRewardsManager::RewardCache::CreateEmpty() {
    RewardCache cache;
    for (Placement p : kPlacements) cache.entries.push_back({p, {}});
    return cache;
}

// The reference points into `entries`, so adding an entry for another placement may reallocate the
// vector and leave it dangling; use it before the next such call. If the stored text held two
// entries for one placement, the first one is used.
std::vector<MegaRewardsManager::Offer>& MegaRewardsManager::RewardCache::GetList(Placement placement) {
    EnsurePlacementEntry(placement);
    for (auto& entry : entries)
        if (entry.placement == placement) return entry.rewards;
    return entries.back().rewards;  // not reached: the entry was just ensured
}

void MegaRewardsManager::RewardCache::EnsurePlacementEntry(Placement placement) {
    for (const auto& entry : entries)
        if (entry.placement == placement) return;
    entries.push_back({placement, {}});
}

// Copies each offer by value into plain records, so the shared offers held by popups are not
// touched.
std::string MegaRewardsManager::RewardCache::ToJson() const {
    StoredCache stored;
    for (const auto& entry : entries) {
        StoredEntry e{entry.placement, {}};
        for (const auto& offer : entry.rewards)
            if (offer) e.rewards.push_back(*offer);
        stored.entries.push_back(std::move(e));
    }
    return engine::JsonUtility::ToJson(stored);
}

std::optional<MegaRewardsManager::RewardCache> MegaRewardsManager::RewardCache::FromJson(const std::string& text,
                                                                                       std::string* error) {
    nlohmann::json doc;
    std::string why;
    // Parsed here only to tell the two kinds of bad text apart and to get the reason; the fields
    // themselves are read from the text again below.
    if (!engine::Json::TryParse(text, doc, &why)) {
        if (error) *error = "not valid JSON (" + why + ")";
        return std::nullopt;
    }
    if (!doc.is_object()) {
        if (error) *error = std::string("not a JSON object but ") + doc.type_name();
        return std::nullopt;
    }
    StoredCache stored;
    // Written over a default-constructed record, which is why a field missing from the text ends
    // up with its default.
    engine::JsonUtility::FromJsonOverwrite(text, stored);
    RewardCache cache;
    for (auto& e : stored.entries) {
        RewardCacheEntry entry{e.placement, {}};
        for (auto& data : e.rewards) entry.rewards.push_back(std::make_shared<RewardCacheData>(std::move(data)));
        cache.entries.push_back(std::move(entry));
    }
    return cache;
}

// ---- Start-up, cache ------------------------------------------------------------------------

void MegaRewardsManager::OnSingletonAwake() { rawImageTextureDict.clear(); }

void MegaRewardsManager::Start() {
    // A duplicate instance must neither load a second cache nor subscribe to the timer.
    if (isDuplicate()) return;
    EnsureRewardCache();
    TimerManager::Instance().On200MsTimerAction.Add(this, &MegaRewardsManager::ResetDailyCountOnNewDay);
}

// Loading always leaves a cache behind, even from broken text, so after this call `rewardCache_`
// may be dereferenced without a check.
void MegaRewardsManager::EnsureRewardCache() {
    if (!rewardCache_) LoadRewardCache();
}

// Reads the stored text once into memory and writes nothing back, so a text that could not be read
// stays in the store until the next save.
void MegaRewardsManager::LoadRewardCache() {
    const std::string text = engine::PlayerPrefs::GetString(MegaRewardsCacheKey, "");
    std::optional<RewardCache> cache;
    // Empty text goes straight to the empty cache, without a warning.
    if (!text.empty()) {
        std::string why;
        cache = RewardCache::FromJson(text, &why);
        if (!cache)
            engine::Debug::LogWarning(std::string("Mega Rewards cache \"") + MegaRewardsCacheKey + "\" is " + why +
                                      "; starting with an empty cache.");
    }
    if (!cache) cache = RewardCache::CreateEmpty();
    // A stored cache may lack a placement. The missing ones are appended after the stored entries,
    // so their order can differ from that of a fresh cache.
    for (Placement p : kPlacements) cache->EnsurePlacementEntry(p);
    rewardCache_ = std::move(cache);
}

void MegaRewardsManager::SaveRewardCache() {
    // Without this check, a save before the first load would have nothing to write from; returning
    // leaves the stored offers as they are.
    if (!rewardCache_) return;
    engine::PlayerPrefs::SetString(MegaRewardsCacheKey, rewardCache_->ToJson());
    engine::PlayerPrefs::Save();
}

// Goes through the lists of all placements, not just the one being requested, and saves even when
// nothing was dropped. A popup that still holds a removed offer keeps it alive through its shared
// pointer.
void MegaRewardsManager::RemoveExpiredOrUsedRewardCache() {
    if (!rewardCache_) return;
    // Read once, so that all offers are judged against the same moment.
    const int64_t now = GetCurrentTimeStamp();
    for (auto& entry : rewardCache_->entries) {
        auto& list = entry.rewards;
        list.erase(std::remove_if(list.begin(), list.end(),
                                  [now](const Offer& o) { return !o || o->used || IsExpired(o->fetched_at, now); }),
                   list.end());
    }
    SaveRewardCache();
}

bool MegaRewardsManager::IsExpired(int64_t fetchedAt, int64_t now) {
    // The cache sits in the plain store, which a player can edit: a stamp that cannot be a past
    // fetch (later than now) counts as expired, and the age is never computed where it would
    // overflow (now is a clock reading, far from the ends of the 64-bit range).
    if (fetchedAt > now) return true;
    // The limit itself still counts as fresh. With now = 200,000 the bound is 113,600: an offer
    // stamped 113,600 is exactly 86,400 s old and stays, one stamped 113,599 goes.
    return fetchedAt < now - MegaRewardsCacheExpireSeconds;
}

// The integer division drops the fraction of a second, so 1.9 s after the epoch gives 1.
// AddRewardCache stamps offers with this value and the expiry check compares against it, so both
// must keep the same unit.
int64_t MegaRewardsManager::GetCurrentTimeStamp() {
    const engine::DateTime now = TimerManager::Instance().CurrentTime();
    return (now.Ticks() - engine::DateTime::UnixEpochTicks) / engine::TimeSpan::TicksPerSecond;
}

// Called from the timer that Start subscribes to. The stored time is the day of the first counted
// showing, because TryPopupMegaRewards writes it only while the count is 0; setting the count back
// to 0 therefore also lets the next showing store a new day.
void MegaRewardsManager::ResetDailyCountOnNewDay() {
    DataManager& data = DataManager::Instance();
    if (data.MegaRewardsImpCount() > 0 &&
        CustomDateTime::IsDayOver(TimerManager::Instance().CurrentDay(), data.MegaRewardsImpTime()))
        data.SetMegaRewardsImpCount(0);
}

// ---- Offers -----------------------------------------------------------------------------------

bool MegaRewardsManager::IsEnable(Placement placement) {
    DataManager& data = DataManager::Instance();
    const auto& config = data.RemoteConfigData();
    if (!config.mega_rewards_enabled) return false;
    // The general switch has already passed; each placement can still be turned off by its own.
    switch (placement) {
        case Placement::DAILY_CHALLENGE:
            if (!config.mega_rewards_placement_daily_challenge_enabled) return false;
            break;
        case Placement::ADVENTURE_EVENT:
            if (!config.mega_rewards_placement_adventure_event_enabled) return false;
            break;
        case Placement::DAILY_TASK_COMPLETE:
            if (!config.mega_rewards_placement_daily_task_complete_enabled) return false;
            break;
    }
    // A cap of 0 or below means no limit. With a cap of 3, counts 0, 1 and 2 pass and 3 is
    // refused.
    return config.mega_rewards_daily_cap <= 0 || data.MegaRewardsImpCount() < config.mega_rewards_daily_cap;
}

// Checks the switches and the `used` mark but not the age; expired offers leave the list when
// RequestOffer prunes it.
bool MegaRewardsManager::TryGetReadyOffer(Placement placement, Offer& readyOffer) {
    // Cleared first, so a false result never leaves the caller holding an earlier offer.
    readyOffer.reset();
    if (!IsEnable(placement)) return false;
    EnsureRewardCache();
    for (const Offer& offer : rewardCache_->GetList(placement)) {
        if (offer && !offer->used) {
            // Shares the cached object instead of copying it, so marking it used later changes the
            // cache entry too.
            readyOffer = offer;
            return true;
        }
    }
    return false;
}

void MegaRewardsManager::RequestOffer(Placement placement) {
    EnsureRewardCache();
    // Runs before the switch check, so old offers are dropped even while the placement is off, and
    // before the size check below, so a dropped offer makes room for a fetch.
    RemoveExpiredOrUsedRewardCache();
    if (!IsEnable(placement)) return;
    const auto& config = DataManager::Instance().RemoteConfigData();
    std::string placementId;
    switch (placement) {
        case Placement::DAILY_CHALLENGE: placementId = config.mega_rewards_android_daily_challenge; break;
        case Placement::ADVENTURE_EVENT: placementId = config.mega_rewards_android_adventure_event; break;
        case Placement::DAILY_TASK_COMPLETE: placementId = config.mega_rewards_android_daily_task_complete; break;
    }
    // Without an id nothing happens at all, not even a picture preload. A placement outside the
    // three cases ends here too.
    if (placementId.empty()) return;
    // For the adventure placement, which wants 2, one cached offer still leads to a fetch and two
    // lead to a preload. The fetch branch needs no preload here because OnFetchSuccess starts one.
    if (static_cast<int>(rewardCache_->GetList(placement).size()) < PlacementCacheMax(placement))
        StartFetchMegaRewards(placement, placementId);
    else
        RawImagePreload(placement);
}

void MegaRewardsManager::StartFetchMegaRewards(Placement placement, const std::string& placementId) {
    if (isInSync) return;  // one fetch at a time; this request is dropped
    isSynced = true;
    UserData record;
    record.placementEnum = placement;
    record.placement = PlacementName(placement);
    record.placement_id = placementId;
    record.adid = AdjustCtrl::AdjustId();
    record.gaid = AdjustCtrl::AdvertisingId();
    record.country_code = engine::Locale::DeviceRegion();
    // "en-US" becomes "en". Starting at position 0, substr cannot throw, even on an empty name.
    record.language_code = engine::Locale::UiCultureName().substr(0, 2);  // a shorter name as it is
    DataManager& data = DataManager::Instance();
    record.spender_profile = data.IsUserPurchased() ? "spender" : "non_spender";
    record.image_size = data.RemoteConfigData().mega_rewards_image_size;

    // Set before the coroutine starts, so that an answer, however early, clears the flag after it
    // was set and not before.
    isInSync = true;
    StopFetchWithServer();
    // The answer may come after the manager is gone; the callbacks then find null and do nothing.
    engine::Ref<MegaRewardsManager> self(this);
    fetchCoroutine_ = StartCoroutine(FirebaseManager::Instance().CallFetchMegaRewardsCoroutine(
        3, record,
        [self](Placement p, const FetchResult& r) {
            if (MegaRewardsManager* m = self.Get()) m->OnFetchSuccess(p, r);
        },
        [self](const std::string& p, const std::string& e) {
            if (MegaRewardsManager* m = self.Get()) m->OnFetchError(p, e);
        }));
    Analytics().LogMegaRewardsRequested(record.placement, record.adid);
}

void MegaRewardsManager::StopFetchWithServer() {
    if (fetchCoroutine_) StopCoroutine(fetchCoroutine_);
    fetchCoroutine_.Reset();
}

// Reached for any answer from the backend, including one that reports an error, so `isSyncSuccess`
// says that an answer came, not that it held offers.
void MegaRewardsManager::OnFetchSuccess(Placement placement, const FetchResult& result) {
    isInSync = false;
    isSyncSuccess = true;
    const std::string name = PlacementName(placement);
    // An OK answer with an empty list falls through to the next branch and is logged as no fill.
    if (result.result == ResultOk && !result.rewards.empty()) {
        // Must come before the preload, which picks its offer out of the cache.
        AddRewardCache(placement, result.rewards);
        RawImagePreload(placement);
    } else if (result.result == ResultOk || result.result == ResultNoFill) {
        Analytics().LogMegaRewardsNoFill(name);
    } else if (result.result == ResultError) {
        Analytics().LogMegaRewardsError(name, result.error_code);
    } else {
        Analytics().LogMegaRewardsError(name, "Unknown Error");
    }
}

// The cache stays as it was, and with the flag cleared the next RequestOffer can fetch again. Here
// the placement is already the name used for logging.
void MegaRewardsManager::OnFetchError(const std::string& placement, const std::string& error) {
    isInSync = false;
    isSyncSuccess = false;
    Analytics().LogMegaRewardsError(placement, error);
}

void MegaRewardsManager::AddRewardCache(Placement placement, const std::vector<Reward>& rewards) {
    if (rewards.empty()) return;
    EnsureRewardCache();
    // One stamp for the whole batch, so its offers expire together.
    const int64_t t = GetCurrentTimeStamp();
    auto& list = rewardCache_->GetList(placement);
    // Appended at the end, which keeps the list oldest first and makes TryGetReadyOffer hand out
    // the oldest. The whole batch is kept: three rewards for a placement that wants 1 give a list
    // of three, and no new fetch starts until all of them are pruned.
    for (const Reward& reward : rewards) list.push_back(std::make_shared<RewardCacheData>(RewardCacheData{reward, t, false}));
    SaveRewardCache();
}

// Downloads ahead only the picture of the offer that would be shown next. If the load fails
// nothing is stored, and ShowPicture loads the picture itself.
void MegaRewardsManager::RawImagePreload(Placement placement) {
    Offer offer;
    if (!TryGetReadyOffer(placement, offer)) return;
    // Copied, because the callback runs after this function has returned and `offer` is gone.
    const std::string id = offer->reward.id;
    if (rawImageTextureDict.count(id)) return;
    engine::Ref<MegaRewardsManager> self(this);
    StartRawImageLoad(offer->reward.creative.image_url, [self, id](std::shared_ptr<const engine::Texture2D> picture) {
        if (MegaRewardsManager* m = self.Get()) m->rawImageTextureDict[id] = std::move(picture);
    });
}

void MegaRewardsManager::StartRawImageLoad(const std::string& imageUrl,
                                           std::function<void(std::shared_ptr<const engine::Texture2D>)> onSuccess,
                                           std::function<void(const std::string&)> onError) {
    // Raises the serial first, and the new value is then captured. If load A took 1, starting load
    // B makes the current serial 2; A's late answer compares 1 with 2 and is dropped, while B's
    // matches.
    StopRawImageLoad();
    const uint64_t serial = rawImageLoadSerial_;
    engine::Ref<MegaRewardsManager> self(this);
    // The web layer's own time-outs; it sends only http and https.
    engine::Web::GetPicture(engine::WebRequest(imageUrl),
                            [self, serial, onSuccess = std::move(onSuccess), onError = std::move(onError)](
                                const engine::WebResponse& r, std::shared_ptr<const engine::Texture2D> picture) {
                                MegaRewardsManager* m = self.Get();
                                if (!m || m->rawImageLoadSerial_ != serial) return;  // stopped or replaced
                                // The picture decides success: an answer without one takes the
                                // error path.
                                if (picture) {
                                    if (onSuccess) onSuccess(std::move(picture));
                                    return;
                                }
                                engine::Debug::LogError("Mega Rewards image load failed: " + r.error);
                                if (onError) onError(r.error);
                            });
}

// Does not abort the transfer; it only makes the answer stale, so neither callback of that load
// runs.
void MegaRewardsManager::StopRawImageLoad() { ++rawImageLoadSerial_; }

// ---- Offer popup ------------------------------------------------------------------------------

PopupView& MegaRewardsManager::GiftView() {
    // Binds on first use and again whenever the scene reference points to another object than the
    // one bound, so the view does not keep working on an old popup.
    if (giftView_.Root() != megaRewardsGiftPopup.Get())
        giftView_.Bind(megaRewardsGiftPopup, AppWindow::Name::MegaRewardsGiftPopup, {.fadeSeconds = 0.2f});
    return giftView_;
}

PopupView& MegaRewardsManager::OfferView() {
    if (offerView_.Root() != megaRewardsPopup.Get())
        offerView_.Bind(megaRewardsPopup, AppWindow::Name::MegaRewardsPopup, {.fadeSeconds = 0.2f});
    return offerView_;
}

// Returns true only when the popup is shown. On false `onClosed` has not been run and the caller
// must go on by itself, as OnGiftClicked does. An offer passed in takes precedence; a null one
// means the first ready offer from the cache.
bool MegaRewardsManager::TryPopupMegaRewards(Placement placement, Offer availableOffer, std::function<void()> onClosed) {
    if (!IsEnable(placement)) return false;
    // Without its popup (no play scene), or while it shows another offer, nothing is spent.
    if (!megaRewardsPopup) {
        engine::Debug::LogWarning("Mega Rewards popup is not in the scene; the offer is kept.");
        return false;
    }
    if (OfferView().IsOpen()) return false;
    Offer offer = std::move(availableOffer);
    if (!offer && !TryGetReadyOffer(placement, offer)) return false;
    // Spent from here on, even if it is not shown.
    offer->used = true;
    // Saved before anything is shown, so an app that is closed while the popup is open does not
    // offer it again at the next start.
    SaveRewardCache();
    const Creative& creative = offer->reward.creative;
    // A record always holds a creative; one with every text empty (a stored offer that lost it)
    // counts as none.
    if (creative.image_url.empty() && creative.title.empty() && creative.description.empty() && creative.cta_text.empty() &&
        creative.disclaimer_text.empty())
        return false;
    const std::string name = PlacementName(placement);

    OfferView().Open();
    view::SetText(titleText, creative.title);
    view::SetText(descriptionText, creative.description);
    view::SetText(ctaText, creative.cta_text);
    view::SetText(disclaimerText, creative.disclaimer_text);
    // One wrapper for both buttons: their handlers copy it and so share the same single run.
    std::function<void()> closed = Once(std::move(onClosed));
    engine::Ref<MegaRewardsManager> self(this);
    if (ctaButton) {
        // The button outlives one showing; without this a tap would also run the handler of the
        // previous offer.
        ctaButton->onClick.Clear();
        // The captured shared pointer keeps the offer alive while the popup is open, even if a
        // RequestOffer meanwhile prunes it from the cache as used.
        ctaButton->onClick.AddFor(this, [self, offer, name, closed] {
            if (MegaRewardsManager* m = self.Get()) m->OnCtaClicked(offer, name, closed);
        });
    }
    if (exitButton) {
        exitButton->onClick.Clear();
        exitButton->onClick.AddFor(this, [self, offer, name, closed] {
            if (MegaRewardsManager* m = self.Get()) m->OnExitClicked(offer, name, closed);
        });
    }
    ShowPicture(offer);
    Analytics().LogMegaRewardsPopupShown(name, AdjustCtrl::AdjustId(), offer->reward.id);

    DataManager& data = DataManager::Instance();
    // Must precede the increment, since it relies on the count still being 0. The first showing
    // stores the day and makes the count 1; the second leaves the day alone and makes it 2.
    if (data.MegaRewardsImpCount() == 0) data.SetMegaRewardsImpTime(TimerManager::Instance().CurrentDay());
    // Stays at the largest value instead of overflowing to a negative one, which would pass the
    // daily cap again.
    data.SetMegaRewardsImpCount(engine::SaturatingAdd(data.MegaRewardsImpCount(), 1));

    StartImpressionGet(offer->reward.impression_url);
    Analytics().LogMegaRewardsImpressionFired(name, offer->reward.id);
    return true;
}

// Uses the preloaded picture when there is one; otherwise it shows the loading object and starts a
// load, which replaces a preload still in flight.
void MegaRewardsManager::ShowPicture(const Offer& offer) {
    auto it = rawImageTextureDict.find(offer->reward.id);
    if (it != rawImageTextureDict.end()) {
        if (rawImage) {
            rawImage->SetTexture(it->second);
            rawImage->SetColor(engine::Color::white());
        }
        view::SetActive(loadingObj, false);
        rawImageTextureDict.erase(it);
        return;
    }
    if (rawImage) {
        rawImage->SetTexture(nullptr);
        // Fully transparent until the load finishes; the callback turns it white again, so the
        // picture appears in its own colours.
        rawImage->SetColor(engine::Color::clear());
    }
    view::SetActive(loadingObj, true);
    engine::Ref<MegaRewardsManager> self(this);
    StartRawImageLoad(offer->reward.creative.image_url, [self](std::shared_ptr<const engine::Texture2D> picture) {
        MegaRewardsManager* m = self.Get();
        if (!m) return;
        if (m->rawImage) {
            m->rawImage->SetColor(engine::Color::white());
            m->rawImage->SetTexture(std::move(picture));
        }
        view::SetActive(m->loadingObj, false);
    });
}

void MegaRewardsManager::OnCtaClicked(const Offer& offer, const std::string& placementName,
                                      const std::function<void()>& closed) {
    AudioManager::Instance().PlayAudioButtonPress();
    OfferView().Report(AppWindow::PopupAction::OpenOffer);
    Analytics().LogMegaRewardsClicked(placementName, AdjustCtrl::AdjustId(), offer->reward.id);
    const std::string& link = offer->reward.entry_url;
    // Only an absolute http or https link is opened; a refused one is not written to the log.
    if (engine::Url::IsSafeExternalLink(link))
        engine::Application::OpenURL(link);
    else
        engine::Debug::LogWarning("Mega Rewards entry link of offer \"" + engine::WebResponse::TextForLog(offer->reward.id, 64) +
                                  "\" is not an absolute http or https link; nothing opened.");
    // Stopped before closing, so a late picture is not put into a popup that has closed or already
    // shows another offer.
    StopRawImageLoad();
    CloseMegaRewardsPopup();
    // Kept last: the popup has been closed by now, so the continuation may show another one. Doing
    // so clears the buttons' handlers, and `offer`, `placementName` and `closed` refer to what
    // such a handler captured, so read none of them after this call.
    closed();
}

// Ends like OnCtaClicked, in the same order, but opens no link and logs a dismissal.
void MegaRewardsManager::OnExitClicked(const Offer& offer, const std::string& placementName,
                                       const std::function<void()>& closed) {
    AudioManager::Instance().PlayAudioButtonPress();
    Analytics().LogMegaRewardsDismissed(placementName, offer->reward.id);
    StopRawImageLoad();
    CloseMegaRewardsPopup();
    closed();
}

// Closes the view only; running the continuation is left to the button handlers.
void MegaRewardsManager::CloseMegaRewardsPopup() { OfferView().Close(); }

// The answer is only logged. The showing was counted before this request and stays counted if it
// fails.
void MegaRewardsManager::StartImpressionGet(const std::string& url) {
    StopImpressionGet();
    const uint64_t serial = impressionSerial_;
    engine::Ref<MegaRewardsManager> self(this);
    engine::Web::Send(engine::WebRequest(url), [self, serial](const engine::WebResponse& r) {
        MegaRewardsManager* m = self.Get();
        // A newer request or StopImpressionGet has raised the serial, so this answer is not
        // logged.
        if (!m || m->impressionSerial_ != serial) return;
        if (r.Succeeded())
            engine::Debug::Log("MegaRewards Impression Get Response" + std::to_string(r.responseCode) + ":" + r.BodyForLog());
        else
            engine::Debug::LogError("MegaRewards Impression Get Error: " + r.error);
    });
}

void MegaRewardsManager::StopImpressionGet() { ++impressionSerial_; }

// ---- Gift popup -------------------------------------------------------------------------------

void MegaRewardsManager::ShowMegaRewardsGiftPopup(Placement placement, Offer offer, std::function<void()> onRewardFinished) {
    // Wrapped here because the continuation can be run from the offer popup's buttons or, when
    // that popup does not open, from the gift step.
    std::function<void()> finished = Once(std::move(onRewardFinished));
    // Without its popup (no play scene) the caller goes on at once.
    if (!megaRewardsGiftPopup) {
        engine::Debug::LogWarning("Mega Rewards gift popup is not in the scene; going on without it.");
        finished();
        return;
    }
    GiftView().Open();
    AudioManager::Instance().PlayAudioIapPackagePurchase();
    Analytics().LogMegaRewardsGiftShown(AdjustCtrl::AdjustId());
    // Allows one tap for this showing; OnGiftClicked sets it again.
    isGiftClicked = false;
    // Returns the animator to its initial state, since an earlier showing may have left the box
    // open.
    if (megaRewardsGiftAtor) megaRewardsGiftAtor->Rebind();
    if (megaRewardsGiftEventTrigger) {
        // Drops the handler of an earlier showing, which still holds that showing's offer and
        // continuation.
        megaRewardsGiftEventTrigger->triggers.clear();
        engine::Ref<MegaRewardsManager> self(this);
        megaRewardsGiftEventTrigger->GetOrAddEntry(engine::EventTriggerType::PointerClick)
            .callback.AddFor(this, [self, placement, offer, finished](engine::BaseEventData&) {
                if (MegaRewardsManager* m = self.Get()) m->OnGiftClicked(placement, offer, finished);
            });
    }
}

void MegaRewardsManager::OnGiftClicked(Placement placement, Offer offer, std::function<void()> onRewardFinished) {
    // Further taps during the opening are ignored; otherwise each would restart the animation and
    // delay the offer popup.
    if (isGiftClicked) return;
    AudioManager::Instance().PlayAudioButtonPress();
    GiftView().Report(AppWindow::PopupAction::Clicked);
    if (megaRewardsGiftAtor) megaRewardsGiftAtor->SetTrigger(GiftOpenTrigger);
    engine::Ref<MegaRewardsManager> self(this);
    // Passes the continuation on to the offer popup. If that popup opens, its buttons run it; if
    // not, it is run here, so the caller is not left waiting.
    auto onGiftOpen = [self, placement, offer, onRewardFinished] {
        MegaRewardsManager* m = self.Get();
        if (!m) return;
        // Switched off or capped since the gift was shown: the gift closes and the caller goes on.
        if (!m->TryPopupMegaRewards(placement, offer, onRewardFinished)) {
            m->CloseMegaRewardsGiftPopup();
            if (onRewardFinished) onRewardFinished();
        }
    };
    auto onComplete = [self] {
        if (MegaRewardsManager* m = self.Get()) m->CloseMegaRewardsGiftPopup();
    };
    StopMegaRewardsGiftAnim();
    giftAnimCoroutine_ = StartCoroutine(PlayMegaRewardsGiftAnim(onGiftOpen, onComplete));
    isGiftClicked = true;
}

// Times from the tap: box sound at 0.3 s, offer popup at 1.0 s, gift closed at 1.2 s, so the two
// popups overlap for 0.2 s. The callbacks are taken by value because the coroutine goes on after
// the caller has returned, when references to its locals would dangle.
engine::Routine MegaRewardsManager::PlayMegaRewardsGiftAnim(std::function<void()> onGiftOpen, std::function<void()> onComplete) {
    co_await engine::WaitForSeconds{GiftOpenSoundDelay};
    AudioManager::Instance().PlayAudioIapPackageBoxOpen();
    co_await engine::WaitForSeconds{GiftOpenPopupDelay};
    if (onGiftOpen) onGiftOpen();
    co_await engine::WaitForSeconds{GiftCloseDelay};
    if (onComplete) onComplete();
}

// Stopping also drops the callbacks still ahead: before the 1 s mark neither the offer popup opens
// nor the continuation runs.
void MegaRewardsManager::StopMegaRewardsGiftAnim() {
    if (giftAnimCoroutine_) StopCoroutine(giftAnimCoroutine_);
    giftAnimCoroutine_.Reset();
}

void MegaRewardsManager::CloseMegaRewardsGiftPopup() { GiftView().Close(); }
