/*
 * Takes advertisement units from loading through showing to their callbacks. Update is the pump:
 * it moves failed and delayed units into the request queue, then sends one request and runs one
 * callback. ShowAd picks a ready unit and files the caller's actions under its slot id;
 * CheckAndInvokeFinishTask later matches events against them and queues the action for Update.
 * Groups, queues, masks and the full-screen list are shared through Model_Ad. Other handlers use
 * the same events to pause banners and time the interstitial cooldown. Start has to build the
 * groups before the platform is initialised, since RequestAds walks them.
 */
#include "Scripts/Ad/AdMgr.h"

#include <algorithm>
#include <cmath>

#include "Scripts/Ad/AdCtrl.h"
#include "Scripts/Ad/AdPlatformCommonCtrl.h"
#include "Scripts/Ad/MaxAppOpenCtrl.h"
#include "Scripts/Ad/MaxBannerCtrl.h"
#include "Scripts/Ad/MaxCommonCtrl.h"
#include "Scripts/Ad/MaxRewardedCtrl.h"
#include "Scripts/AudioManager.h"
#include "Scripts/CustomDateTime.h"
#include "Scripts/DataManager.h"
#include "Scripts/FirebaseManager.h"
#include "Scripts/IAPStoreManager.h"
#include "Scripts/MistplayManager.h"
#include "Scripts/NoAdsChoicePopupManager.h"
#include "Scripts/TimerManager.h"
#include "engine/Debug.h"
#include "engine/Runtime.h"
#include "engine/Saturating.h"
#include "engine/Time.h"

using AdType = Model_Ad::AdType;
using AdEvent = Model_Ad::AdEvent;
using AdResult = Model_Ad::AdResult;

namespace {
// Callers may pass empty actions; calling an empty std::function would throw.
void Run(const AdMgr::Action& action) {
    if (action) action();
}
// One table entry: its own action, then the request's completion; none when both are absent.
AdMgr::Action Entry(const AdMgr::Action& first, const AdMgr::Action& onComplete) {
    if (!first && !onComplete) return {};
    // Both actions are captured by value, because the entry runs long after the arguments of
    // ShowAd are gone.
    return [first, onComplete] {
        Run(first);
        Run(onComplete);
    };
}
}  // namespace

// Keys are the values accepted from the remote setting select_fallback_popup; PopupFallbackIAP
// opens nothing for another name.
const std::map<std::string, IAPManager::CustomProductType> AdMgr::IAP_FALLBACK_POPUP_DICT = {
    {"coin_pack", IAPManager::CustomProductType::Consumable},
    {"no_forced_ads", IAPManager::CustomProductType::NonConsumable},
    {"no_forced_ads_24_hour", IAPManager::CustomProductType::ConsumableSpec},
    {"skipcards", IAPManager::CustomProductType::ConsumableSkipTicket},
};

AdMgr::AdMgr() = default;

void AdMgr::OnSingletonAwake() {
    // Set on awake, ahead of the unit setup in Start, so that events raised during loading already
    // have a receiver.
    AdCtrl::EventDispatcher = &AdPlatformCommonCtrl::OnAdsStateChanged;
    interstitialCooldownManager.StartSessionTiming();
}

// ---- Life cycle and loading ---------------------------------------------------------------------

void AdMgr::Start() {
    if (isDuplicate()) return;
    // Read before the platform starts, because RequestAds uses the flag to decide which units to
    // load at all.
    isForcedAdCancel = IAPTypes::IsNoForcedAdsOwned(DataManager::Instance().NoForcedAdsState());
    Model_Ad::Instance().AdCtrlDictInit();
    InitAdPlatform();
    noAdsChanged = IAPManager::Instance().onNoForcedAdsStateChanged.Connect(this, &AdMgr::RefreshIsForcedAdCancelState);
}

void AdMgr::InitAdPlatform() {
    // The platform may answer after this manager is destroyed; the Ref then yields null and the
    // answer is dropped.
    engine::Ref<AdMgr> self(this);
    MaxCommonCtrl::Init([self] {
        if (AdMgr* m = self.Get()) m->RequestAds(Model_Ad::AdPlatform::MAX);
    });
}

void AdMgr::RequestAds(Model_Ad::AdPlatform adPlatform) {
    adPlatformReady = true;
    Model_Ad& model = Model_Ad::Instance();
    const bool allowBannerInter = DataManager::Instance().RemoteConfigData().allow_bannerinter;
    for (auto& [type, group] : model.AdCtrlDict()) {
        if ((type == AdType::BANNER || type == AdType::INTERSTITIAL) && !allowBannerInter) {
            // Unlike the forced units below, these are not put on RemovedAdCtrlList, so a later
            // change of the no-ads state cannot bring them back.
            for (auto& c : group.AdCtrls) c->Remove();
            group.AdCtrls.clear();  // gone for the rest of the run
            continue;
        }
        if (isForcedAdCancel && Model_Ad::IsForced(type)) {
            for (auto& c : group.AdCtrls) {
                // Parked rather than discarded: RefreshIsForcedAdCancelState puts these units back
                // if the no-ads state ends. They have not been through InitAdType at this point.
                model.RemovedAdCtrlList().push_back(c);
                c->Remove();
            }
            group.AdCtrls.clear();
            continue;
        }
        for (auto& c : group.AdCtrls) {
            if (!c->AdBaseInfo() || c->AdBaseInfo()->Platform != adPlatform) continue;
            c->InitAdType();
            // Rewarded and app-open units wait in their own lists until Update releases them; the
            // rest go straight to the request queue. The casts rely on a group holding just the
            // controller class that belongs to its type.
            if (type == AdType::REWARDED) model.RewardedAdPreloadDelayList().push_back(std::static_pointer_cast<MaxRewardedCtrl>(c));
            else if (type == AdType::APP_OPEN) model.AppOpenAdPreloadDelayList().push_back(std::static_pointer_cast<MaxAppOpenCtrl>(c));
            else model.AdCtrlRequestQueue().push_back(c);
        }
    }
}

void AdMgr::Update() {
    if (isDuplicate()) return;
    Model_Ad& model = Model_Ad::Instance();
    const float dt = engine::Time::deltaTime();
    // These three steps feed the request queue before it is read, so a unit released now can load
    // in this same frame if nothing is ahead of it.
    ReloadAdCtrls();
    ReleaseRewardedFirstLoads(dt);
    ReleaseAppOpenFirstLoads();
    // One load request a frame.
    auto& requests = model.AdCtrlRequestQueue();
    if (!requests.empty()) {
        std::shared_ptr<AdCtrl> next = requests.front();
        // Taken off the queue before the request runs, so a request that changes the queue cannot
        // disturb this entry.
        requests.pop_front();
        if (next) next->Request();
    }
    // One deferred show callback a frame.
    auto& callbacks = model.AdCallBackQueue();
    if (!callbacks.empty()) {
        // Moved out and popped first, since the action may show another advertisement and so queue
        // further callbacks.
        Action action = std::move(callbacks.front());
        callbacks.pop_front();
        Run(action);
    }
    adNotReadyRemind.Tick(dt);
    // The cooldown clock runs on real time.
    interstitialCooldownManager.Advance(engine::Time::unscaledDeltaTime());
}

void AdMgr::ReleaseRewardedFirstLoads(float dt) {
    Model_Ad& model = Model_Ad::Instance();
    auto& list = model.RewardedAdPreloadDelayList();
    // Walking backwards keeps the remaining indexes valid after an erase. Units that run out in
    // the same frame are therefore queued in reverse list order.
    for (int i = static_cast<int>(list.size()) - 1; i >= 0; --i) {
        auto& unit = list[static_cast<size_t>(i)];
        engine::Timer& wait = unit->PreloadWait();
        wait.Tick(dt);
        if (!wait.Running()) {  // run out now or before (a unit queued again loads at once)
            // The copy has to be queued before the erase, because unit is a reference into the
            // list.
            model.AdCtrlRequestQueue().push_back(unit);
            list.erase(list.begin() + i);
        }
    }
}

void AdMgr::ReleaseAppOpenFirstLoads() {
    Model_Ad& model = Model_Ad::Instance();
    DataManager& data = DataManager::Instance();
    auto& list = model.AppOpenAdPreloadDelayList();
    // The unlock day depends on saved data, so the units stay in the list until that data has
    // loaded.
    if (!data.IsLoadFinished() || list.empty()) return;
    const RemoteConfigData& config = data.RemoteConfigData();
    // A negative or huge day count saturates at the ends of the calendar instead of wrapping.
    const engine::DateTime unlock = data.FirstOpenTime().AddDays(static_cast<double>(config.days_until_app_open_unlocked));
    if (config.app_open_ad_active && CustomDateTime::IsDayArrive(TimerManager::Instance().CurrentDay(), unlock))
        for (auto& unit : list) model.AdCtrlRequestQueue().push_back(unit);
    list.clear();  // a unit not queued now is not loaded during this run
}

void AdMgr::ReloadAdCtrls() {
    Model_Ad& model = Model_Ad::Instance();
    const float dt = engine::Time::deltaTime();
    for (auto& [type, group] : model.AdCtrlDict()) {
        // Units to drop are collected first and erased after the loop, as erasing inside it would
        // invalidate the iteration.
        std::vector<std::shared_ptr<AdCtrl>> dropped;
        for (auto& c : group.AdCtrls) {
            if (!c->IsLoadFailed) continue;
            // Doubling wait in seconds: 2 after the first failure, then 4, 8, 16, 32, and 64 from
            // the sixth on. The clamp stops the growth there.
            float delay = std::pow(2.f, static_cast<float>(std::clamp(c->RetryTimes + 1, 1, 6)));
            if (c->AdType() == AdType::REWARDED) {
                auto* rewarded = static_cast<MaxRewardedCtrl*>(c.get());
                // A negative limit means unlimited retries. With a limit of 3 the unit is dropped
                // on the failure that finds RetryTimes at 3, and with 0 on its first failure.
                if (rewarded->ReloadCountLimit() >= 0 && c->RetryTimes >= rewarded->ReloadCountLimit()) {
                    dropped.push_back(c);
                    continue;
                }
                // A positive constant replaces the doubling wait for rewarded units.
                if (rewarded->ReloadDelayConstant() > 0) delay = rewarded->ReloadDelayConstant();
            }
            // The reload is queued on the frame after the wait runs out.
            if (!c->RetryWait.Done()) {
                // Started once per failure. Restarting a wait that is already under way would keep
                // it from running out.
                if (c->RetryWait.Idle()) c->RetryWait.Start(delay);
                c->RetryWait.Tick(dt);
            } else {
                c->IsLoadFailed = false;
                c->RetryTimes += 1;
                // Puts the timer back to its unused state, so another failure starts a new wait,
                // computed from the raised RetryTimes.
                c->RetryWait.Stop();
                model.AdCtrlRequestQueue().push_back(c);
            }
        }
        for (auto& d : dropped) {
            engine::Debug::Log("Advertisement unit " + d->SlotId() + " dropped after " + std::to_string(d->RetryTimes) +
                               " failed reloads");
            group.AdCtrls.erase(std::remove(group.AdCtrls.begin(), group.AdCtrls.end(), d), group.AdCtrls.end());
        }
    }
}

void AdMgr::RefreshIsForcedAdCancelState() {
    const bool state = IAPTypes::IsNoForcedAdsOwned(DataManager::Instance().NoForcedAdsState());
    // Repeated notices with the same state end here, so units are moved only on a real change.
    if (state == isForcedAdCancel) return;
    isForcedAdCancel = state;
    Model_Ad& model = Model_Ad::Instance();
    // With no groups built yet there is nothing to move; RequestAds reads the flag set above when
    // the platform is ready.
    if (!model.IsAdCtrlDictBuilt()) return;
    if (isForcedAdCancel) {
        for (AdType type : Model_Ad::FORCED_AD_TYPE_LIST) {
            Model_Ad::AdCtrlGroup* group = model.FindGroup(type);
            if (!group) continue;
            for (auto& c : group->AdCtrls) {
                // Added to the parking list before Remove and the clearing of the group, so the
                // controller stays alive to be restored.
                model.RemovedAdCtrlList().push_back(c);
                c->Remove();
            }
            group->AdCtrls.clear();
        }
        return;
    }
    for (auto& c : model.RemovedAdCtrlList()) {
        Model_Ad::AdCtrlGroup* group = model.FindGroup(c->AdType());
        if (!group) continue;
        // Units parked by RequestAds were never initialised, while those parked by this method may
        // have been. Initialisation has to come before the queued request.
        if (!c->IsInited) c->InitAdType();
        model.AdCtrlRequestQueue().push_back(c);
        group->AdCtrls.push_back(c);
    }
    model.RemovedAdCtrlList().clear();
}

void AdMgr::PopupAdsNotReady() {
    AudioManager::Instance().PlayAudioReminder();
    // Update counts this time down; another call while the hint is up restarts it from the full
    // duration.
    adNotReadyRemind.Start(AD_NOT_READY_SHOW_TIME);
}

// ---- Showing ------------------------------------------------------------------------------------

void AdMgr::ShowAd(AdType adType, const std::string& placement, const Action& onSuccess, const Action& onFailed,
                   const Action& onComplete) {
    // The early exits below run onComplete at once and neither onSuccess nor onFailed. Once a unit
    // is shown, the actions run later through its callback table.
    Model_Ad& model = Model_Ad::Instance();
    // A masked format skips this one request.
    if (model.GetAdTypeMaskState(adType)) {
        // The mask is used up by this request, so the next one of the same type is judged
        // normally.
        model.SetAdTypeMaskState(adType, false);
        Run(onComplete);
        return;
    }
    // An interstitial waits for the end of its cooldown.
    if (adType == AdType::INTERSTITIAL && !IsInterstitialCooldownEligible()) {
        Run(onComplete);
        return;
    }
    // A ready unit; with none, the rewarded hint or the interstitial's failure report.
    Model_Ad::AdCtrlGroup* group = model.FindGroup(adType);
    std::shared_ptr<AdCtrl> unit;
    if (!group || !group->TryGetReadyAd(unit)) {
        if (adType == AdType::REWARDED) PopupAdsNotReady();
        else if (adType == AdType::INTERSTITIAL) OnInterstitialShowFailed();
        Run(onComplete);
        return;
    }
    AdType shownType = adType;
    if (adType == AdType::INTERSTITIAL) {
        // The no-ads choice may take the request over.
        if (NoAdsChoicePopupManager* popup = NoAdsChoicePopupManager::Instance()) {
            // Holds copies of the arguments, since the popup may call it later. The repeated
            // request passes through ShowAd from the top, with mask, cooldown and readiness
            // checked again.
            auto again = [placement, onSuccess, onFailed, onComplete] {
                AdMgr::Instance().ShowAd(AdType::INTERSTITIAL, placement, onSuccess, onFailed, onComplete);
            };
            if (popup->TryShowBeforeFirstInterstitial(again, onComplete)) return;
        }
        // Counted after the popup has declined, so a request it takes over is not counted on this
        // pass.
        DataManager::Instance().IncIAPNonconsumableCount();
        // The table is filed before Show, so even an event raised inside Show finds its action.
        InstallInterstitialTable(unit->SlotId(), onSuccess, onFailed, onComplete);
    } else if (adType == AdType::REWARDED) {
        // The best-paying rewarded unit, or an interstitial paying strictly more.
        DataManager::Instance().IncIAPConsumableCount();
        // The ready unit found above is the starting choice, which this call may exchange for a
        // better-paying one.
        group->TryGetTopRevenueAd(unit);
        Model_Ad::AdCtrlGroup* interGroup = model.FindGroup(AdType::INTERSTITIAL);
        std::shared_ptr<AdCtrl> inter;
        // Equal revenue keeps the rewarded unit: 0.02 against 0.02 stays rewarded, while 0.03
        // against 0.02 switches to the interstitial.
        if (interGroup && interGroup->TryGetReadyAd(inter) && inter->Revenue > unit->Revenue) {
            inter->IsReplaced = true;
            unit = inter;
            // Group and type follow the replacement, so the turn, the full-screen record and the
            // Mistplay notice below refer to the interstitial. Its table runs onSuccess on
            // closing, as there is no reward event to wait for.
            group = interGroup;
            shownType = AdType::INTERSTITIAL;
            InstallInterstitialTable(unit->SlotId(), onSuccess, onFailed, onComplete);
        } else {
            InstallRewardedTable(unit->SlotId(), onSuccess, onFailed, onComplete);
        }
    }
    // The shown unit: recorded as full screen, announced to Mistplay, shown, and the group's turn moves on.
    if (Model_Ad::IsFullScreen(shownType)) {
        auto& list = model.AdTypeFullScreenShowList();
        // The id is listed at most once, so a single erase on closing is enough to remove it.
        if (std::find(list.begin(), list.end(), unit->SlotId()) == list.end()) list.push_back(unit->SlotId());
    }
    MistplayManager::Instance().HandleBeforeAdShow(shownType);
    unit->Show(placement);
    group->ChangeIndex();
}

void AdMgr::InstallInterstitialTable(const std::string& slotId, const Action& onSuccess, const Action& onFailed,
                                     const Action& onComplete) {
    Model_Ad::CallbackTable table;
    // Rows with no action are left out, and events for them simply find no match.
    if (Action a = Entry(onFailed, onComplete)) table[{AdType::INTERSTITIAL, AdEvent::SHOW, AdResult::FAIL}] = a;
    if (Action a = Entry(onSuccess, onComplete)) table[{AdType::INTERSTITIAL, AdEvent::CLOSED, AdResult::SUCCESS}] = a;
    // Replaces any table still filed for this slot, so actions from an earlier request cannot
    // answer for the new one.
    Model_Ad::Instance().AdCallbackFinishedAction()[slotId] = std::move(table);
}

void AdMgr::InstallRewardedTable(const std::string& slotId, const Action& onSuccess, const Action& onFailed,
                                 const Action& onComplete) {
    Model_Ad::CallbackTable table;
    if (Action a = Entry(onFailed, onComplete)) {
        table[{AdType::REWARDED, AdEvent::SHOW, AdResult::FAIL}] = a;
        table[{AdType::REWARDED, AdEvent::CLOSED, AdResult::SUCCESS}] = a;
    }
    // Success depends on the reward being earned, not on the advertisement being closed.
    if (Action a = Entry(onSuccess, onComplete)) table[{AdType::REWARDED, AdEvent::EARN, AdResult::SUCCESS}] = a;
    Model_Ad::Instance().AdCallbackFinishedAction()[slotId] = std::move(table);
}

// The mask is one-shot: the next ShowAd of this type skips and clears it, while IsAdMasked just
// reads it.
void AdMgr::MaskAd(AdType adType) { Model_Ad::Instance().SetAdTypeMaskState(adType, true); }

bool AdMgr::IsAdMasked(AdType adType) const { return Model_Ad::Instance().GetAdTypeMaskState(adType); }

bool AdMgr::IsAdLoaded(AdType adType) {
    Model_Ad& model = Model_Ad::Instance();
    // Callers may ask before Start has built the groups; the answer is then simply no.
    if (!model.IsAdCtrlDictBuilt()) return false;
    Model_Ad::AdCtrlGroup* group = model.FindGroup(adType);
    std::shared_ptr<AdCtrl> unit;
    // Reports readiness alone. A mask or a running cooldown can still make ShowAd skip the
    // request.
    return group && group->TryGetReadyAd(unit);
}

void AdMgr::CheckAndInvokeFinishTask(const Model_Ad::AdEventInfo& adEventInfo) {
    if (!adEventInfo.AdBaseInfo) return;
    auto& tables = Model_Ad::Instance().AdCallbackFinishedAction();
    auto table = tables.find(adEventInfo.AdBaseInfo->SlotId);
    if (table == tables.end()) return;
    // Type, event and result must match together, so loads and clicks, which have no rows, pass
    // without effect.
    auto entry = table->second.find({adEventInfo.AdBaseInfo->Type, adEventInfo.AdEvent, adEventInfo.AdResult});
    if (entry == table->second.end()) return;
    // Queued instead of run here, so the caller's code executes inside Update and not in the
    // middle of the platform's event.
    if (entry->second) Model_Ad::Instance().AdCallBackQueue().push_back(std::move(entry->second));
    // Removing the row makes it run once even if the same event is reported again.
    table->second.erase(entry);
}

void AdMgr::OnInterstitialShowFailed() {
    Model_Ad::AdCtrlGroup* group = Model_Ad::Instance().FindGroup(AdType::INTERSTITIAL);
    if (!group || group->AdCtrls.empty()) return;
    std::vector<std::string> errors;
    for (const auto& c : group->AdCtrls)
        if (!c->ErrorMessage.empty()) errors.push_back(c->ErrorMessage);
    if (errors.empty()) return;  // still loading: nothing to report
    // At most two messages are sent, in group order; with a single one the second argument is
    // empty. The purchase popup is then offered in place of the missing advertisement.
    FirebaseManager::Instance().LogInterstitialAdNotShown(errors[0], errors.size() > 1 ? errors[1] : "");
    PopupFallbackIAP();
}

void AdMgr::PopupFallbackIAP() {
    DataManager& data = DataManager::Instance();
    const RemoteConfigData& config = data.RemoteConfigData();
    if (!config.enable_fallback_iap_popup) return;
    const std::string name = config.select_fallback_popup;
    auto type = IAP_FALLBACK_POPUP_DICT.find(name);
    if (name.empty() || type == IAP_FALLBACK_POPUP_DICT.end()) return;
    const engine::DateTime now = TimerManager::Instance().CurrentTime();
    int count = data.InterstitialFallbackPopupCount();
    // The limit applies to a window that opens with the first counted popup. With a maximum of 3,
    // a reset of 24 hours and the first popup at 10:00, the fourth is refused until 10:00 the next
    // day, when the count starts again from 0.
    if (count >= config.fallback_popup_count_max) {
        // A negative or huge hour count saturates instead of wrapping.
        const engine::DateTime windowEnd =
            data.InterstitialFallbackPopupTime().AddHours(static_cast<double>(config.fallback_popup_count_reset_hour));
        if (now < windowEnd) return;
        count = 0;
        data.SetInterstitialFallbackPopupCount(0);
    }
    const float duration = static_cast<float>(config.fallback_popup_duration_secs);
    bool opened = false;
    // An installed opener takes precedence over the store manager; with neither available, opened
    // stays false.
    if (fallbackPopupOpener) opened = fallbackPopupOpener(type->second, duration);
    else if (IAPStoreManager* store = IAPStoreManager::instance()) opened = store->TryAutoPopupFallbackIapPanel(type->second, duration);
    // A popup that did not open leaves the count and the window unchanged.
    if (!opened) return;
    // Only the first popup of a window sets its start; later ones must not push the end of the
    // window back.
    if (count == 0) data.SetInterstitialFallbackPopupTime(now);
    data.SetInterstitialFallbackPopupCount(engine::SaturatingAdd(count, 1));
    FirebaseManager::Instance().LogFallbackPopupShown(name);
}

// ---- Banners ------------------------------------------------------------------------------------

bool AdMgr::TryGetDisplayBanner(const Model_Ad::AdCtrlGroup& adCtrlGroup, std::shared_ptr<MaxBannerCtrl>& bannerCtrl) {
    // Cleared first, so the caller gets null together with false and not a banner from an earlier
    // lookup.
    bannerCtrl.reset();
    for (const auto& c : adCtrlGroup.AdCtrls) {
        // The unchecked cast requires a group that holds banner controllers; callers here pass the
        // BANNER group.
        auto banner = std::static_pointer_cast<MaxBannerCtrl>(c);
        if (banner->IsDisplay()) {
            bannerCtrl = banner;
            return true;
        }
    }
    return false;
}

bool AdMgr::TryGetPauseBanner(const Model_Ad::AdCtrlGroup& adCtrlGroup, std::shared_ptr<MaxBannerCtrl>& bannerCtrl) {
    bannerCtrl.reset();
    for (const auto& c : adCtrlGroup.AdCtrls) {
        auto banner = std::static_pointer_cast<MaxBannerCtrl>(c);
        if (banner->IsPause()) {
            bannerCtrl = banner;
            return true;
        }
    }
    return false;
}

void AdMgr::ShowReadyBanner(Model_Ad::AdCtrlGroup& group) {
    std::shared_ptr<AdCtrl> ready;
    // With nothing ready the method returns quietly; a later successful load can fill the gap
    // through CheckAndShowBannerAd.
    if (!group.TryGetReadyAd(ready)) return;
    ready->Show("");
    group.ChangeIndex(ready);
}

void AdMgr::CheckAndShowBannerAd(const Model_Ad::AdEventInfo& adEventInfo) {
    if (!adEventInfo.AdBaseInfo || adEventInfo.AdBaseInfo->Type != AdType::BANNER || adEventInfo.AdEvent != AdEvent::LOAD)
        return;
    Model_Ad::AdCtrlGroup* group = Model_Ad::Instance().FindGroup(AdType::BANNER);
    if (!group) return;
    std::shared_ptr<MaxBannerCtrl> shown;
    if (adEventInfo.AdResult == AdResult::SUCCESS) {
        // A banner already on display is kept, and the newly loaded one waits for its turn in
        // SwitchBannerAd.
        if (!TryGetDisplayBanner(*group, shown)) ShowReadyBanner(*group);
        return;
    }
    // A failed load matters here just for the banner on display. It is hidden and another ready
    // unit takes its place; failures of other units leave the display alone.
    if (TryGetDisplayBanner(*group, shown) && shown->SlotId() == adEventInfo.AdBaseInfo->SlotId) {
        shown->Hide();
        ShowReadyBanner(*group);
    }
}

void AdMgr::CheckAndMaskAppOpenAd(const Model_Ad::AdEventInfo& adEventInfo) {
    if (!adEventInfo.AdBaseInfo) return;
    const AdType type = adEventInfo.AdBaseInfo->Type;
    Model_Ad& model = Model_Ad::Instance();
    if (Model_Ad::IsFullScreen(type)) {
        auto& list = model.AdTypeFullScreenShowList();
        const std::string& id = adEventInfo.AdBaseInfo->SlotId;
        auto it = std::find(list.begin(), list.end(), id);
        // ShowAd has usually listed the id already, so the SHOW branch adds it just when it is
        // missing. OnApplicationPause reads this list to tell whether a full-screen advertisement
        // is up.
        if (adEventInfo.AdEvent == AdEvent::CLOSED && adEventInfo.AdResult == AdResult::SUCCESS && it != list.end())
            list.erase(it);
        else if (adEventInfo.AdEvent == AdEvent::SHOW && adEventInfo.AdResult == AdResult::SUCCESS && it == list.end())
            list.push_back(id);
    }
    if (adEventInfo.AdEvent == AdEvent::CLICK && (type == AdType::BANNER || type == AdType::ICON))
        model.SetAdTypeMaskState(AdType::APP_OPEN, true);  // the player leaves through the banner
}

void AdMgr::SetBannerPause(bool state, Model_Ad::BannerPauseTrigger trigger) {
    auto& triggers = Model_Ad::Instance().BannerPauseTriggers();
    auto it = std::find(triggers.begin(), triggers.end(), trigger);
    if (state) {
        // Each trigger is held once, so pausing twice for the same reason needs one release.
        if (it == triggers.end()) triggers.push_back(trigger);
        // Applied even when the trigger was already listed, which also hides a banner that has
        // come up since.
        SetBannerPauseState(true);
        return;
    }
    if (it != triggers.end()) triggers.erase(it);
    // The banner returns when the last reason is gone. With two triggers held, releasing one
    // changes nothing on screen and releasing the other resumes it.
    if (triggers.empty()) SetBannerPauseState(false);
}

void AdMgr::SetBannerPauseState(bool isPause) {
    Model_Ad::AdCtrlGroup* group = Model_Ad::Instance().FindGroup(AdType::BANNER);
    if (!group) return;
    std::shared_ptr<MaxBannerCtrl> banner;
    if (isPause) {
        if (TryGetDisplayBanner(*group, banner) && !banner->IsPause()) {
            banner->Hide();
            banner->SetIsPause(true);
            // The time shown so far is saved, so a pause does not count towards the refresh or
            // restart it: a banner paused at 12 s continues from 12 s.
            banner->SetDisplayTimeCache(banner->DisplayTime());
        }
        return;
    }
    // Another banner may have been shown in the meantime; the paused one then stays hidden, so two
    // are not displayed together.
    if (TryGetDisplayBanner(*group, banner)) return;
    if (TryGetPauseBanner(*group, banner)) {
        banner->Show("");
        banner->SetIsPause(false);
        // Restored after Show, so the cached value stands whatever Show does to the display time.
        banner->SetDisplayTime(banner->DisplayTimeCache());
    }
}

void AdMgr::SwitchBannerAd() {
    Model_Ad::AdCtrlGroup* group = Model_Ad::Instance().FindGroup(AdType::BANNER);
    std::shared_ptr<MaxBannerCtrl> shown;
    if (!group || !TryGetDisplayBanner(*group, shown)) return;
    // Adds one frame's time, so this is meant to be called once a frame; calling it more often
    // would shorten the interval.
    shown->SetDisplayTime(shown->DisplayTime() + engine::Time::deltaTime());
    if (shown->DisplayTime() < MaxBannerCtrl::REFRESH_INTERVAL) return;
    std::shared_ptr<AdCtrl> ready;
    // From REFRESH_INTERVAL on, a ready unit replaces the banner at once. With none ready the old
    // banner stays up until REFRESH_TIMEOUT, then is hidden without a successor.
    if (group->TryGetReadyAd(ready)) {
        shown->Hide();
        ready->Show("");
        group->ChangeIndex(ready);
    } else if (shown->DisplayTime() >= MaxBannerCtrl::REFRESH_TIMEOUT) {
        shown->Hide();
    } else {
        return;
    }
    // Reached only after the old banner was hidden. It asks for new content directly, without
    // passing through the request queue.
    shown->Request();
}

void AdMgr::PauseAdsBeforeInterstitialOrRewardedAd(AdType adType) {
    // App-open advertisements do not take this trigger; ResumePausedAds filters the same two
    // types, so pause and release match.
    if (adType == AdType::INTERSTITIAL || adType == AdType::REWARDED)
        SetBannerPause(true, Model_Ad::BannerPauseTrigger::FULL_SCREEN_AD_DISPLAY);
}

void AdMgr::ResumePausedAds(const Model_Ad::AdEventInfo& adEventInfo) {
    if (!adEventInfo.AdBaseInfo) return;
    const AdType type = adEventInfo.AdBaseInfo->Type;
    if (type != AdType::INTERSTITIAL && type != AdType::REWARDED) return;
    // A failed show ends the pause as well as a normal close, since no close is expected for an
    // advertisement that did not appear.
    const bool ended = (adEventInfo.AdEvent == AdEvent::SHOW && adEventInfo.AdResult == AdResult::FAIL) ||
                       (adEventInfo.AdEvent == AdEvent::CLOSED && adEventInfo.AdResult == AdResult::SUCCESS);
    if (ended) SetBannerPause(false, Model_Ad::BannerPauseTrigger::FULL_SCREEN_AD_DISPLAY);
}

void AdMgr::OnApplicationPause(bool paused) {
    if (isDuplicate()) return;
    interstitialCooldownManager.SetApplicationPaused(paused);
    Model_Ad& model = Model_Ad::Instance();
    if (Model_Ad::AdCtrlGroup* group = model.FindGroup(AdType::BANNER)) {
        std::shared_ptr<MaxBannerCtrl> shown;
        // The banner on display stops refreshing itself while the application is in the background
        // and starts again on return.
        if (TryGetDisplayBanner(*group, shown)) shown->SetBannerAutoRefreshState(!paused);
    }
    if (!paused) {
        ShowAd(AdType::APP_OPEN, "HotBoot", {}, {}, {});
        return;
    }
    // Back from a full-screen advertisement or a purchase: no app-open advertisement.
    if (!model.AdTypeFullScreenShowList().empty()) model.SetAdTypeMaskState(AdType::APP_OPEN, true);
}

// ---- Interstitial cooldown ------------------------------------------------------------------------

void AdMgr::InitInterstitialCooldownConfig(const RemoteConfigData& remoteConfigData) {
    // The first configuration wins here; ReloadInterstitialCooldownConfig replaces it
    // unconditionally. Neither changes the length of the cycle in progress.
    if (interstitialCooldownSchedule) return;
    ReloadInterstitialCooldownConfig(remoteConfigData);
}

void AdMgr::ReloadInterstitialCooldownConfig(const RemoteConfigData& remoteConfigData) {
    interstitialCooldownSchedule = InterstitialCooldownSchedule::Parse(remoteConfigData.inter_cooldown_schedule,
                                                                       remoteConfigData.inter_first_appearance_cooldown_time,
                                                                       remoteConfigData.Inter_cool_down_seconds);
}

// Gives the current cycle its length when it began without one. A cycle that is already configured
// is left alone, so repeated calls do no harm.
void AdMgr::StartInterstitialCooldown() {
    if (interstitialCooldownManager.IsSessionTimingStarted() && !interstitialCooldownManager.IsCurrentCooldownConfigured())
        ConfigureInterstitialCooldownCycle(interstitialCooldownManager.CurrentPhase(), false);
}

void AdMgr::ConfigureInterstitialCooldownCycle(InterstitialCooldownPhase phase, bool resetElapsedTime) {
    DataManager& data = DataManager::Instance();
    const int scheduleDay = data.UserLifecycleDay();
    const int currentLevel = data.ClassicLevel();
    // Without a loaded schedule, a default-constructed one still lets Resolve supply a duration.
    InterstitialCooldownSchedule fallbackOnly;
    const InterstitialCooldownSchedule& schedule = interstitialCooldownSchedule ? *interstitialCooldownSchedule : fallbackOnly;
    // Day and level are read at this moment, so a cycle keeps the length resolved here even if the
    // player advances during it.
    const int duration = schedule.Resolve(scheduleDay, currentLevel, phase).CooldownSeconds;
    // Resetting begins a new cycle; otherwise just the length is handed over and the time already
    // passed is kept.
    if (resetElapsedTime) interstitialCooldownManager.StartCooldownCycle(phase, duration);
    else interstitialCooldownManager.SetCurrentCooldownDuration(duration);
}

bool AdMgr::AffectsInterstitialCooldownTiming(AdType adType) {
    return adType == AdType::INTERSTITIAL || adType == AdType::REWARDED || adType == AdType::APP_OPEN;
}

void AdMgr::HandleInterstitialCooldownAdEvent(const Model_Ad::AdEventInfo& adEventInfo) {
    if (!adEventInfo.AdBaseInfo || !AffectsInterstitialCooldownTiming(adEventInfo.AdBaseInfo->Type)) return;
    const std::string& id = adEventInfo.AdBaseInfo->SlotId;
    const AdType type = adEventInfo.AdBaseInfo->Type;
    switch (adEventInfo.AdEvent) {
        case AdEvent::SHOW:
            // The pause is tracked by slot id, so the end has to name the same unit that began it.
            // A failed show ends it too, which keeps the clock from staying stopped.
            if (adEventInfo.AdResult == AdResult::SUCCESS) interstitialCooldownManager.BeginFullScreenAdPause(id);
            else interstitialCooldownManager.EndFullScreenAdPause(id);
            break;
        case AdEvent::CLOSED:
            // Ends the pause whatever the result of the close, before a new cycle can begin below.
            interstitialCooldownManager.EndFullScreenAdPause(id);
            // Interstitials and rewarded advertisements start a new Regular cycle on a successful
            // close. App-open ones merely pause the clock, and the current cycle goes on.
            if (adEventInfo.AdResult == AdResult::SUCCESS && (type == AdType::INTERSTITIAL || type == AdType::REWARDED)) {
                if (interstitialCooldownSchedule) ConfigureInterstitialCooldownCycle(InterstitialCooldownPhase::Regular, true);
                else interstitialCooldownManager.StartUnconfiguredCooldownCycle(InterstitialCooldownPhase::Regular);
            }
            break;
        default: break;
    }
}

namespace {
// Wired again by whoever opens the fallback popups.
const engine::ResetHook kReset("ad fallback popup opener", [] { AdMgr::fallbackPopupOpener = nullptr; });
}  // namespace
