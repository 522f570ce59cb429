/*
 * Decides which offer popup to show and which sources have a widget, and leaves the making of
 * views to the owner's view host. Backend events pass the config filter into activeEvents_, which
 * then drives preloading, the popup rotation and the widgets. Views are made in coroutines that
 * hold the flow and its owner alive; offers whose view could not be made are remembered and not
 * tried again. A popup needs a popups root, and a widget needs a widgets root and a source whose
 * popup was opened before.
 */
#include "Zantu/ExternalOffers/Scripts/Flow/ManagedOffersFlow.h"

#include <algorithm>
#include <stdexcept>

#include "Zantu/ExternalOffers/Scripts/Core/OffersErrorKeys.h"
#include "Zantu/ExternalOffers/Scripts/Core/OffersLogText.h"
#include "Zantu/ExternalOffers/Scripts/Flow/OfferEventFilter.h"
#include "Zantu/ExternalOffers/Scripts/Flow/OfferRewardGrouping.h"
#include "engine/Clock.h"
#include "engine/Debug.h"
#include "engine/Time.h"

namespace Zantu::ExternalOffers::Flow {

namespace {
double RealtimeNow() { return engine::Time::realtimeSinceStartupAsDouble(); }
std::string LogKey(const std::string& source, const std::string& eventId) {
    return Core::OffersLogText(source) + "." + Core::OffersLogText(eventId);
}

// Takes a source out of the in-flight set when the spawn routine ends, whichever way it ends.
struct InFlightMark {
    // A reference into the flow, so the flow must outlive the mark; the routine's self parameter
    // sees to that, as locals are destroyed before it.
    std::set<std::string>& set;
    std::string source;
    ~InFlightMark() { set.erase(source); }
};
}  // namespace

ManagedOffersFlow::ManagedOffersFlow(std::weak_ptr<IManagedOffersFlowOwner> owner, Configs::OffersRemoteConfig config)
    : owner_(std::move(owner)), config_(std::move(config)) {
    // An empty weak_ptr counts as expired too, so a flow cannot be built without a live owner.
    if (owner_.expired()) throw std::invalid_argument("owner");
    conditions_.push_back(std::make_unique<LevelCondition>());
    conditions_.push_back(std::make_unique<TimeCondition>());
    rotation_.Rebuild(&config_.OffersPattern, [this](const std::string& id) {
        const Configs::OfferSourceSettings* s = config_.GetSource(id);
        return s && s->IsEnabled;
    });
}

// ---- host calls ----

void ManagedOffersFlow::SetPopupsRoot(OfferViewRef root) {
    popupsRoot_ = root;
    // Events may arrive before the root. Preloading runs from here and from HandleActiveEvents, so
    // either order works.
    if (popupsRoot_) PreloadOffers();
}

void ManagedOffersFlow::SetWidgetsRoot(OfferViewRef root) {
    widgetsRoot_ = root;
    UpdateAllWidgets();
}

void ManagedOffersFlow::ClearWidgetsRoot(OfferViewRef root) {
    // A late clear from a root that has already been replaced is ignored; otherwise it would
    // remove the widgets of the new root.
    if (!root || root.Get() != widgetsRoot_.Get()) return;
    widgetsRoot_ = nullptr;
    DespawnAllWidgets();
}

void ManagedOffersFlow::SetData(const std::string& key, const Configs::JsonValue* value) {
    if (key.empty()) return;
    if (!value || value->IsNull()) {
        data_.erase(key);
        return;
    }
    data_[key] = *value;
}

// Returns true once an opening has been started, not when the popup is visible. A null
// conditionIds checks every condition, while an empty list checks none.
bool ManagedOffersFlow::TryShowOfferPopup(const OfferData* callData, const std::vector<std::string>* conditionIds) {
    if (!config_.IsEnabled) return false;
    if (!popupsRoot_) {
        engine::Debug::LogWarning(std::string(Core::kOffersLogPrefix) +
                                  "TryShowOfferPopup called before SetPopupsRoot \xE2\x80\x94 no popup can be shown.");
        return false;
    }
    // Works on a copy, so the call's values override the stored ones for this call only.
    OfferData data = data_;
    if (callData)
        for (const auto& [k, v] : *callData) data[k] = v;
    // Before the first show the elapsed time is infinite; with a last show at 100 s and now at 130
    // s it is 30.
    const double sinceLast = lastShowRealtime_ == -std::numeric_limits<double>::infinity()
                                 ? std::numeric_limits<double>::infinity()
                                 : RealtimeNow() - lastShowRealtime_;
    const OfferConditionContext context(config_, std::move(data), sinceLast);
    for (const auto& condition : conditions_) {
        if (conditionIds && std::find(conditionIds->begin(), conditionIds->end(), condition->Id()) == conditionIds->end())
            continue;
        if (condition->Applies(context) && !condition->IsOpen(context)) return false;
    }
    auto owner = owner_.lock();
    if (!owner) return false;
    IOfferViewHost& host = owner->ViewHost();
    // Remove is for sources that cannot be shown at present: no active event, too long without
    // interaction, or a popup that could not be made. Skip is for a popup that is not ready yet or
    // an offer without configured rewards.
    const auto picked = rotation_.TryPickNext([&](const std::string& s) {
        const Core::ActiveEventData* event = FindActiveEvent(s);
        if (!event || IsSourceInactive(s)) return OfferRotation::Verdict::Remove;
        if (unavailablePopups_.count(EventKey(s, event->EventId))) return OfferRotation::Verdict::Remove;
        if (HasConfiguredRewards(s, event->EventId))
            return host.IsOfferPopupReady(s, event->EventId) ? OfferRotation::Verdict::Show : OfferRotation::Verdict::Skip;
        return OfferRotation::Verdict::Skip;
    });
    if (!picked) return false;
    // The pointer needs no null check, because the Show verdict is given only after an active
    // event was found for the source.
    const std::string eventId = FindActiveEvent(*picked)->EventId;
    OpenOffer(*picked, eventId);
    // The time and the session count are taken without waiting for the popup, so a second call
    // right after this one already sees them.
    lastShowRealtime_ = RealtimeNow();
    const Configs::OfferSourceSettings* settings = config_.GetSource(*picked);
    rotation_.CommitShow(*picked, settings ? settings->MaxCountPerSession : 0);
    return true;
}

// ---- package notifications ----

void ManagedOffersFlow::HandleActiveEvents(const std::vector<Core::ActiveEventData>& events) {
    std::vector<Core::ActiveEventData> dropped;
    activeEvents_ = OfferEventFilter::Configured(&config_, &events,
                                                 [&dropped](const Core::ActiveEventData& e) { dropped.push_back(e); });
    for (const auto& e : dropped) {
        // The insert succeeds only the first time, so an event that comes back with each fetch is
        // reported once.
        if (!unconfiguredEvents_.insert(EventKey(e.Source, e.EventId)).second) continue;
        if (auto owner = owner_.lock())
            owner->ReportManagedError(OffersErrorKeys::OfferConfigMissing,
                                      "Backend returned active event " + LogKey(e.Source, e.EventId) +
                                          " but Remote Config has no rewards configured for it \xE2\x80\x94 skipping (no popup queued).");
    }
    for (const auto& e : std::vector<Core::ActiveEventData>(activeEvents_)) MarkSourceSeen(e.Source);
    PreloadOffers();
    UpdateAllWidgets();
}

// Rewards without a configuration are claimed here and yield no grant; otherwise the backend would
// keep listing them as unacknowledged. If the owner is gone, the remaining ones stay unclaimed,
// but the grants are still returned.
std::vector<OfferRewardGrant> ManagedOffersFlow::BuildRewardGrants(const std::vector<Core::EligibleReward>& rewards) {
    std::vector<Core::EligibleReward> unconfigured;
    auto grants = OfferRewardGrouping::BuildGrants(&config_, &rewards,
                                                   [&](const Core::EligibleReward& r) { unconfigured.push_back(r); });
    for (const auto& r : unconfigured) {
        auto owner = owner_.lock();
        if (!owner) break;
        owner->ReportManagedError(OffersErrorKeys::RewardConfigMissing,
                                  "No rewards configured for " + LogKey(r.Source, r.EventId) +
                                      " \xE2\x80\x94 acknowledging without granting.");
        owner->ClaimReward(r.RewardId);
    }
    return grants;
}

void ManagedOffersFlow::HandlePopupOpened(const std::string& source) {
    MarkSourceSeen(source);
    if (!store_.GetHasSeenPopup(source)) store_.SetHasSeenPopup(source, true);
    // Must follow the seen flag, which UpdateWidgetVisibility requires before it spawns the
    // source's first widget.
    UpdateAllWidgets();
}

void ManagedOffersFlow::HandlePopupClosed() { UpdateAllWidgets(); }

void ManagedOffersFlow::HandleCtaClicked(const std::string& source) {
    // Overwrites the stored time, unlike MarkSourceSeen, so each click restarts the count of
    // inactive days.
    store_.SetLastInteractionUtc(source, engine::Clock::UtcNow());
}

void ManagedOffersFlow::HandleWidgetClicked(const std::string& source, const std::string& eventId) {
    // The event may have ended since the widget was made, so it is checked again. A click opens
    // the popup directly, past the conditions, the rotation and its session count.
    if (!popupsRoot_ || !IsActive(source, eventId)) return;
    if (HasConfiguredRewards(source, eventId)) OpenOffer(source, eventId);
}

// ---- rules ----

const Core::ActiveEventData* ManagedOffersFlow::FindActiveEvent(const std::string& source) const {
    // The first event of a source wins, so a second event of the same source gets no popup from
    // the rotation and no widget. The pointer is valid only until activeEvents_ is replaced.
    for (const auto& e : activeEvents_)
        if (e.Source == source) return &e;
    return nullptr;
}

bool ManagedOffersFlow::IsActive(const std::string& source, const std::string& eventId) const {
    return std::any_of(activeEvents_.begin(), activeEvents_.end(),
                       [&](const Core::ActiveEventData& e) { return e.Source == source && e.EventId == eventId; });
}

bool ManagedOffersFlow::HasConfiguredRewards(const std::string& source, const std::string& eventId) const {
    const Configs::OfferRewardGroup* group = config_.GetRewardGroup(source, eventId);
    return group && !group->Rewards.empty();
}

void ManagedOffersFlow::MarkSourceSeen(const std::string& source) {
    // MinValue stands for no stored interaction. Only then is the time set, so repeated events do
    // not postpone inactivity.
    if (store_.GetLastInteractionUtc(source) == engine::DateTime::MinValue())
        store_.SetLastInteractionUtc(source, engine::Clock::UtcNow());
}

bool ManagedOffersFlow::IsSourceInactive(const std::string& source) const {
    const Configs::OfferSourceSettings* s = config_.GetSource(source);
    if (!s || s->InactiveDays <= 0) return false;
    const engine::DateTime last = store_.GetLastInteractionUtc(source);
    if (last == engine::DateTime::MinValue()) return false;
    // With InactiveDays 7, a source last used 6.9 days ago is still active and one at exactly 7 is
    // not. Zero or less turns the rule off.
    return (engine::Clock::UtcNow() - last).TotalDays() >= s->InactiveDays;
}

// Gives nullopt when there are no rewards or no icon resolver. Rewards without an icon are left
// out, so the list can also come back empty.
OfferRewardRows ManagedOffersFlow::BuildRewardDisplays(const std::string& source, const std::string& eventId) const {
    const Configs::OfferRewardGroup* group = config_.GetRewardGroup(source, eventId);
    if (!group || group->Rewards.empty() || !rewardIconResolver_) return std::nullopt;
    std::vector<UI::OfferRewardDisplay> rows;
    for (const auto& item : group->Rewards) {
        std::string icon = rewardIconResolver_(item.Type);
        if (!icon.empty()) rows.push_back({std::move(icon), item.Amount});
    }
    return rows;
}

// ---- popups ----

void ManagedOffersFlow::OpenOffer(const std::string& source, const std::string& eventId) {
    OpenOfferRoutine(shared_from_this(), source, eventId);
}

// The texts are taken by value because the caller's references may be gone when the routine
// resumes. The locked owner keeps its view host usable across the wait.
engine::Task<> ManagedOffersFlow::OpenOfferRoutine(std::shared_ptr<ManagedOffersFlow> self, std::string source,
                                                   std::string eventId) {
    auto owner = self->owner_.lock();
    if (!owner) co_return;
    OfferViewRef popup = co_await owner->ViewHost().OpenOfferPopupAsync(source, eventId, self->popupsRoot_,
                                                                        self->BuildRewardDisplays(source, eventId));
    // From now on TryShowOfferPopup answers Remove for this offer and PreloadOfferRoutine returns
    // at once.
    if (!owner->ViewHost().IsViewAlive(popup)) self->unavailablePopups_.insert(EventKey(source, eventId));
}

void ManagedOffersFlow::PreloadOffers() {
    if (!popupsRoot_) return;
    // Loops over a copy, so a change of activeEvents_ while the routines start cannot invalidate
    // the iteration.
    for (const auto& e : std::vector<Core::ActiveEventData>(activeEvents_))
        if (HasConfiguredRewards(e.Source, e.EventId)) PreloadOfferRoutine(shared_from_this(), e.Source, e.EventId);
}

engine::Task<> ManagedOffersFlow::PreloadOfferRoutine(std::shared_ptr<ManagedOffersFlow> self, std::string source,
                                                      std::string eventId) {
    if (self->unavailablePopups_.count(EventKey(source, eventId))) co_return;
    auto owner = self->owner_.lock();
    if (!owner) co_return;
    OfferViewRef popup = co_await owner->ViewHost().PreloadOfferPopupAsync(source, eventId, self->popupsRoot_);
    if (!owner->ViewHost().IsViewAlive(popup)) self->unavailablePopups_.insert(EventKey(source, eventId));
}

// ---- widgets ----

OfferViewRef ManagedOffersFlow::WidgetOf(const std::string& source) const {
    auto it = widgets_.find(source);
    return it == widgets_.end() ? OfferViewRef() : it->second.view;
}

// Covers sources that have a widget as well as active ones, so widgets of ended events are removed
// too. The names are collected first because UpdateWidgetVisibility may erase from widgets_, which
// would break a loop over the map.
void ManagedOffersFlow::UpdateAllWidgets() {
    std::vector<std::string> sources;
    auto add = [&sources](const std::string& s) {
        if (std::find(sources.begin(), sources.end(), s) == sources.end()) sources.push_back(s);
    };
    for (const auto& [source, widget] : widgets_) add(source);
    for (const auto& e : activeEvents_) add(e.Source);
    for (const auto& s : sources) UpdateWidgetVisibility(s);
}

void ManagedOffersFlow::UpdateWidgetVisibility(const std::string& source) {
    const Core::ActiveEventData* event = FindActiveEvent(source);
    if (!widgetsRoot_ || !event || !store_.GetHasSeenPopup(source) || IsSourceInactive(source)) {
        DespawnWidget(source);
        return;
    }
    const std::string eventId = event->EventId;
    if (unavailableWidgets_.count(EventKey(source, eventId))) return;
    auto owner = owner_.lock();
    if (!owner) return;
    // A live widget for the same event is kept. For a new event the old widget stays until its
    // replacement is ready, when SpawnWidgetRoutine removes it.
    if (auto it = widgets_.find(source);
        it != widgets_.end() && owner->ViewHost().IsViewAlive(it->second.view) && it->second.eventId == eventId)
        return;
    SpawnWidgetRoutine(shared_from_this(), source, eventId);
}

engine::Task<> ManagedOffersFlow::SpawnWidgetRoutine(std::shared_ptr<ManagedOffersFlow> self, std::string source,
                                                     std::string eventId) {
    // Allows one spawn per source at a time. The early return stands before the mark, so a refused
    // call does not release the entry of the running one.
    if (!self->widgetSpawnsInFlight_.insert(source).second) co_return;
    InFlightMark mark{self->widgetSpawnsInFlight_, source};
    auto owner = self->owner_.lock();
    if (!owner) co_return;
    IOfferViewHost& host = owner->ViewHost();
    OfferViewRef widget = co_await host.SpawnOfferWidgetAsync(source, eventId, self->widgetsRoot_);
    if (!host.IsViewAlive(widget)) {
        self->unavailableWidgets_.insert(EventKey(source, eventId));
        co_return;
    }
    // Things may have changed during the wait, so the conditions for a widget are checked again; a
    // view no longer wanted is destroyed, as nothing else would hold it.
    if (!self->widgetsRoot_ || !self->IsActive(source, eventId) || !self->store_.GetHasSeenPopup(source) ||
        self->IsSourceInactive(source)) {
        host.DestroyView(widget);
        co_return;
    }
    // Removes the former widget first; overwriting its entry would lose the reference needed to
    // destroy it.
    self->DespawnWidget(source);
    self->widgets_[source] = Widget{widget, eventId};
}

void ManagedOffersFlow::DespawnWidget(const std::string& source) {
    auto it = widgets_.find(source);
    if (it == widgets_.end()) return;
    // The view is copied before the erase invalidates the iterator, and the entry is gone before
    // the host is called.
    const OfferViewRef view = it->second.view;
    widgets_.erase(it);
    if (auto owner = owner_.lock()) owner->ViewHost().DestroyView(view);
}

void ManagedOffersFlow::DespawnAllWidgets() {
    // Empties the map before any view is destroyed, so host code that calls back finds no widget
    // about to go. The clear gives the moved-from map a definite empty state.
    auto widgets = std::move(widgets_);
    widgets_.clear();
    auto owner = owner_.lock();
    if (!owner) return;
    for (const auto& [source, widget] : widgets) owner->ViewHost().DestroyView(widget.view);
}

}  // namespace Zantu::ExternalOffers::Flow
