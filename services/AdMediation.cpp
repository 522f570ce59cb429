/*
 * Stands in for an ad network inside the process: calls change in-memory state and queue the
 * notifications that listeners would get. Loads go through StartLoad, which fills the unit's
 * state; Show spends that state and pushes an entry on showing_, which Tick ages until its reward
 * and close fall due. Notify defers each report and looks up the listeners at delivery. Every
 * queued step carries the generation_ it was made under, so Reset cancels them by raising that
 * counter. A unit must be loaded before Show, and a banner created before LoadBanner or ShowBanner
 * has an effect.
 */
#include "services/AdMediation.h"

#include <algorithm>

#include "engine/Runtime.h"
#include "engine/Time.h"
#include "services/Delivery.h"
#include "services/ServiceSlot.h"

namespace services {

// The switch has no default, so a compiler can warn when a new format is left out; the final
// return covers values outside the enum.
const char* ToString(AdFormat format) {
    switch (format) {
        case AdFormat::Interstitial: return "interstitial";
        case AdFormat::Rewarded: return "rewarded";
        case AdFormat::AppOpen: return "app_open";
        case AdFormat::Banner: return "banner";
    }
    return "unknown";
}

void LocalAdMediation::Record(const char* name, const std::string& adUnitId, const std::string& detail) {
    calls_.push_back({name, adUnitId, detail, engine::Time::frameCount()});
}

// The first touch of a unit, even by Load or Show, copies the default script, so later changes to
// the default miss that unit. Map references stay valid across inserts, so a caller may hold one
// until Reset clears the map.
LocalAdMediation::UnitScript& LocalAdMediation::ScriptFor(const std::string& adUnitId) {
    auto it = scripts_.find(adUnitId);
    if (it == scripts_.end()) it = scripts_.emplace(adUnitId, defaultScript_).first;
    return it->second;
}

void LocalAdMediation::Notify(AdFormat format, std::function<void(IAdListener&)> call) {
    // The listener list is read at delivery, not here, so a listener that subscribes before the
    // queued step runs still hears the report.
    DeliverLater(1, [this, format, call = std::move(call), g = generation_] {
        if (g != generation_) return;
        // A listener may subscribe or unsubscribe from inside its callback, which would invalidate
        // iteration over the live vector. The loop therefore walks a copy and checks each pointer
        // against the live list, so one removed midway is not called; one added midway waits for
        // the next notification.
        const std::vector<IAdListener*> snapshot = listeners_[format];
        for (IAdListener* l : snapshot) {
            const auto& now = listeners_[format];
            if (std::find(now.begin(), now.end(), l) == now.end()) continue;  // left meanwhile
            call(*l);
        }
    });
}

void LocalAdMediation::SetHasUserConsent(bool consent) {
    Record("SetHasUserConsent", "", consent ? "true" : "false");
    consent_ = consent;
}

void LocalAdMediation::SetDoNotSell(bool doNotSell) {
    Record("SetDoNotSell", "", doNotSell ? "true" : "false");
    doNotSell_ = doNotSell;
}

void LocalAdMediation::SetOnSdkInitialized(std::function<void()> onInitialized) {
    Record("SetOnSdkInitialized", "");
    onInitialized_ = std::move(onInitialized);
}

void LocalAdMediation::InitializeSdk() {
    Record("InitializeSdk", "");
    // Set before the early return, so an initialisation held back by the script can still be
    // finished through CompleteInitialization.
    initializePending_ = true;
    if (!initializeAnswers_) return;
    DeliverLater(1, [this, g = generation_] {
        if (g == generation_) CompleteInitialization();
    });
}

// The pending flag allows one answer per request: if a test completes it by hand, the queued
// answer finds the flag down and does nothing. initialized_ is set before the handler runs, so the
// handler already reads it as true.
void LocalAdMediation::CompleteInitialization() {
    if (!initializePending_) return;
    initializePending_ = false;
    initialized_ = true;
    if (onInitialized_) onInitialized_();
}

void LocalAdMediation::Subscribe(AdFormat format, IAdListener* listener) {
    Record("Subscribe", "", ToString(format));
    auto& list = listeners_[format];
    // A repeated subscription is still recorded but adds no second entry, so a listener gets each
    // notification once.
    if (std::find(list.begin(), list.end(), listener) == list.end()) list.push_back(listener);
}

void LocalAdMediation::Unsubscribe(IAdListener* listener) {
    for (auto& [format, list] : listeners_) list.erase(std::remove(list.begin(), list.end(), listener), list.end());
}

void LocalAdMediation::StartLoad(AdFormat format, const std::string& adUnitId) {
    UnitScript& script = ScriptFor(adUnitId);
    UnitState& unit = units_[adUnitId];
    unit.loading = true;
    // Loading again drops readiness at once, so a unit that was ready cannot be shown until the
    // new load succeeds.
    unit.ready = false;
    bool succeeds = script.loadSucceeds;
    // The outcome is fixed when the load starts, not when it ends. With loadOutcomes {false, true}
    // and loadSucceeds true, the first load fails, the second succeeds, and the third finds the
    // queue empty and succeeds through loadSucceeds.
    if (!script.loadOutcomes.empty()) {
        succeeds = script.loadOutcomes.front();
        script.loadOutcomes.pop_front();
    }
    AdInfo info{adUnitId, "", script.network, script.revenue, script.precision};
    std::string error = script.loadError;
    // State changes here while the report is deferred once more by Notify, so IsReady is already
    // true when OnAdLoaded arrives. A failed load leaves the unit's previous loaded report in
    // place.
    DeliverLater(script.loadDelayFrames, [this, format, adUnitId, succeeds, info, error, g = generation_] {
        if (g != generation_) return;
        UnitState& u = units_[adUnitId];
        u.loading = false;
        if (succeeds) {
            u.ready = true;
            u.loaded = info;
            if (format == AdFormat::Banner) banners_[adUnitId].loaded = true;
            Notify(format, [adUnitId, info](IAdListener& l) { l.OnAdLoaded(adUnitId, info); });
        } else {
            if (format == AdFormat::Banner) banners_[adUnitId].loaded = false;
            AdErrorInfo e{error};
            Notify(format, [adUnitId, e](IAdListener& l) { l.OnAdLoadFailed(adUnitId, e); });
        }
    });
}

void LocalAdMediation::Load(AdFormat format, const std::string& adUnitId) {
    Record("Load", adUnitId, ToString(format));
    StartLoad(format, adUnitId);
}

// Uses find because the method is const; a unit that was never loaded is simply not ready. Units
// are keyed by id alone, so the format plays no part.
bool LocalAdMediation::IsReady(AdFormat /*format*/, const std::string& adUnitId) const {
    auto it = units_.find(adUnitId);
    return it != units_.end() && it->second.ready;
}

void LocalAdMediation::Show(AdFormat format, const std::string& adUnitId, const std::string& placement,
                            const std::string& /*customData*/) {
    Record("Show", adUnitId, placement);
    UnitScript& script = ScriptFor(adUnitId);
    UnitState& unit = units_[adUnitId];
    AdInfo info = unit.loaded;
    info.adUnitId = adUnitId;
    info.placement = placement;
    // A unit that never loaded has an empty report, so the network name comes from its script.
    if (info.networkName.empty()) info.networkName = script.network;
    const bool wasReady = unit.ready;
    unit.ready = false;  // a shown (or broken) advertisement is spent
    // Both failures end before anything is put on screen. A unit that was not ready reports "Ad
    // not ready" even if displayFails is also set, and a ready one needs a new load after a failed
    // display.
    if (!wasReady || script.displayFails) {
        AdErrorInfo e{wasReady ? script.displayError : "Ad not ready"};
        Notify(format, [adUnitId, e, info](IAdListener& l) { l.OnAdDisplayFailed(adUnitId, e, info); });
        return;
    }
    // Script values are copied into the entry, so changing the script does not alter an
    // advertisement already on screen.
    Showing shown;
    shown.adUnitId = adUnitId;
    shown.format = format;
    shown.placement = placement;
    shown.info = info;
    shown.closeAfter = script.closeAfterFrames;
    shown.rewardDue = format == AdFormat::Rewarded && script.reward;
    shown.rewardAfter = script.rewardAfterFrames;
    showing_.push_back(shown);
    Notify(format, [adUnitId, info](IAdListener& l) { l.OnAdDisplayed(adUnitId, info); });
    AdInfo paid = info;
    paid.revenue = script.paidValue;
    Notify(format, [adUnitId, paid](IAdListener& l) { l.OnAdRevenuePaid(adUnitId, paid); });
    for (int i = 0; i < script.clicks; ++i)
        Notify(format, [adUnitId, info](IAdListener& l) { l.OnAdClicked(adUnitId, info); });
    ScheduleTick();
}

void LocalAdMediation::ScheduleTick() {
    // One tick serves the whole stack. Without this guard, two shows in a row would queue two
    // ticks and age each entry twice per frame.
    if (tickScheduled_) return;
    tickScheduled_ = true;
    DeliverLater(1, [this, g = generation_] {
        if (g == generation_) Tick();
    });
}

void LocalAdMediation::Tick() {
    // Cleared first, so the ScheduleTick at the end can queue the next frame.
    tickScheduled_ = false;
    for (size_t i = 0; i < showing_.size();) {
        Showing& s = showing_[i];
        ++s.frames;
        // The reward is checked before the close, so when both fall due on the same frame the
        // reward is queued first. With rewardAfter 180 and closeAfter 3, the entry is hidden at
        // frame 3 and never pays.
        if (s.rewardDue && !s.rewarded && s.frames >= s.rewardAfter) {
            s.rewarded = true;
            const std::string id = s.adUnitId;
            const AdInfo info = s.info;
            Notify(s.format, [id, info](IAdListener& l) { l.OnAdReceivedReward(id, AdReward{"coins", 1}, info); });
        }
        if (s.closeAfter >= 0 && s.frames >= s.closeAfter) {
            // Hide erases the entry, so s is dangling afterwards and the next entry moves into
            // position i; the index must not advance.
            Hide(i);
            continue;
        }
        ++i;
    }
    if (!showing_.empty()) ScheduleTick();
}

void LocalAdMediation::Hide(size_t index) {
    if (index >= showing_.size()) return;
    // Copied before the erase, because the report still needs its unit, format and info.
    const Showing s = showing_[index];
    showing_.erase(showing_.begin() + static_cast<std::ptrdiff_t>(index));
    const std::string id = s.adUnitId;
    const AdInfo info = s.info;
    Notify(s.format, [id, info](IAdListener& l) { l.OnAdHidden(id, info); });
}

void LocalAdMediation::Close() {
    // Recorded even with nothing on screen, then with an empty unit id.
    Record("Close", showing_.empty() ? "" : showing_.back().adUnitId);
    if (!showing_.empty()) Hide(showing_.size() - 1);
}

void LocalAdMediation::Click(const std::string& adUnitId) {
    Record("Click", adUnitId);
    // Full-screen entries come before banners, and only the first match, the oldest, is clicked.
    for (const Showing& s : showing_) {
        if (s.adUnitId != adUnitId) continue;
        const AdInfo info = s.info;
        Notify(s.format, [adUnitId, info](IAdListener& l) { l.OnAdClicked(adUnitId, info); });
        return;
    }
    auto b = banners_.find(adUnitId);
    if (b != banners_.end() && b->second.shown) {
        AdInfo info = units_[adUnitId].loaded;
        info.adUnitId = adUnitId;
        Notify(AdFormat::Banner, [adUnitId, info](IAdListener& l) { l.OnAdClicked(adUnitId, info); });
    }
}

namespace {
// Gives the accessors that return references an object that outlives the call when the stack is
// empty.
const std::string kNoUnit;
}

// The reference points into the top entry, so copy the text if it must survive a show, close or
// tick.
const std::string& LocalAdMediation::ShowingUnit() const { return Top() ? Top()->adUnitId : kNoUnit; }
// Interstitial is also the answer for an empty stack; check ShowingCount to tell the two apart.
AdFormat LocalAdMediation::ShowingFormat() const { return Top() ? Top()->format : AdFormat::Interstitial; }
const std::string& LocalAdMediation::ShowingPlacement() const { return Top() ? Top()->placement : kNoUnit; }
bool LocalAdMediation::ShowingRewarded() const { return Top() && Top()->rewarded; }
int LocalAdMediation::ShowingFrames() const { return Top() ? Top()->frames : 0; }

void LocalAdMediation::CreateBanner(const std::string& adUnitId, BannerPosition position) {
    Record("CreateBanner", adUnitId, position == BannerPosition::BottomCenter ? "bottom_center" : "top_center");
    Banner& b = banners_[adUnitId];
    b.created = true;
    b.position = position;
    // Creating the view starts its first load, as the mediation client does.
    StartLoad(AdFormat::Banner, adUnitId);
}

void LocalAdMediation::SetBannerBackgroundColor(const std::string& adUnitId, float r, float g, float b, float a) {
    Record("SetBannerBackgroundColor", adUnitId);
    Banner& banner = banners_[adUnitId];
    banner.color[0] = r;
    banner.color[1] = g;
    banner.color[2] = b;
    banner.color[3] = a;
}

void LocalAdMediation::SetBannerExtraParameter(const std::string& adUnitId, const std::string& key,
                                               const std::string& value) {
    Record("SetBannerExtraParameter", adUnitId, key + "=" + value);
    banners_[adUnitId].extras[key] = value;
}

void LocalAdMediation::LoadBanner(const std::string& adUnitId) {
    Record("LoadBanner", adUnitId);
    // The lookup adds an entry for an unknown id, but no load starts until CreateBanner has marked
    // it created.
    if (!banners_[adUnitId].created) return;
    StartLoad(AdFormat::Banner, adUnitId);
}

void LocalAdMediation::ShowBanner(const std::string& adUnitId) {
    Record("ShowBanner", adUnitId);
    Banner& b = banners_[adUnitId];
    // A second show without a hide between reports no further revenue; hiding and showing again
    // does.
    if (!b.created || b.shown) return;
    b.shown = true;
    // A banner shown before its first load finishes stays marked shown but reports no revenue, and
    // the later load sends only OnAdLoaded.
    if (!b.loaded) return;
    AdInfo paid = units_[adUnitId].loaded;
    paid.adUnitId = adUnitId;
    paid.revenue = ScriptFor(adUnitId).paidValue;
    Notify(AdFormat::Banner, [adUnitId, paid](IAdListener& l) { l.OnAdRevenuePaid(adUnitId, paid); });
}

void LocalAdMediation::HideBanner(const std::string& adUnitId) {
    Record("HideBanner", adUnitId);
    banners_[adUnitId].shown = false;
}

void LocalAdMediation::StartBannerAutoRefresh(const std::string& adUnitId) {
    Record("StartBannerAutoRefresh", adUnitId);
    banners_[adUnitId].autoRefresh = true;
}

void LocalAdMediation::StopBannerAutoRefresh(const std::string& adUnitId) {
    Record("StopBannerAutoRefresh", adUnitId);
    banners_[adUnitId].autoRefresh = false;
}

std::vector<LocalAdMediation::Call> LocalAdMediation::CallsNamed(const std::string& name,
                                                                 const std::string& adUnitId) const {
    std::vector<Call> out;
    for (const Call& c : calls_)
        if (c.name == name && (adUnitId.empty() || c.adUnitId == adUnitId)) out.push_back(c);
    return out;
}

// A non-null result does not prove the banner was created, since setting a colour or hiding it
// also adds the entry; check created.
const LocalAdMediation::Banner* LocalAdMediation::FindBanner(const std::string& adUnitId) const {
    auto it = banners_.find(adUnitId);
    return it == banners_.end() ? nullptr : &it->second;
}

std::string LocalAdMediation::ShownBanner() const {
    // Banners are visited in id order, so with several on screen the lowest id wins.
    for (const auto& [id, b] : banners_)
        if (b.shown && b.loaded) return id;
    return "";
}

void LocalAdMediation::Reset() {
    // Raised, never set back to zero, so steps queued before the reset cannot match again.
    ++generation_;
    scripts_.clear();
    defaultScript_ = UnitScript{};
    units_.clear();
    banners_.clear();
    listeners_.clear();
    calls_.clear();
    onInitialized_ = nullptr;
    showing_.clear();
    initializeAnswers_ = true;
    initializePending_ = false;
    initialized_ = false;
    consent_ = false;
    doNotSell_ = false;
    // The cancelled tick will not clear this itself; left true, it would stop ScheduleTick from
    // ever queuing another.
    tickScheduled_ = false;
}

namespace {
// Built on first call, so other static objects may use it during start-up whatever their
// initialisation order.
ServiceSlot<IAdMediation, LocalAdMediation>& Slot() {
    static ServiceSlot<IAdMediation, LocalAdMediation> s;
    return s;
}
}  // namespace

IAdMediation& AdMediation::Get() { return Slot().Get(); }
LocalAdMediation& AdMediation::Local() { return Slot().GetLocal(); }
void AdMediation::Set(IAdMediation* mediation) { Slot().Set(mediation); }
void AdMediation::ResetForTests() { Slot().Reset(); }

namespace {
// Every reset world starts with the local stand-in as it was at launch.
const engine::ResetHook kReset("ad mediation", [] { AdMediation::ResetForTests(); });
}  // namespace

}  // namespace services
