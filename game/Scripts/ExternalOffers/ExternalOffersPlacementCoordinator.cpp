/*
 * Decides where external offers appear: a popup at level start, a widget on the play screen for
 * some wins after it, and widgets in the slots of the home screen. The fetched events, filtered by
 * the parsed config, form the active set that the placements are checked against. The package's
 * opened, closed and clicked events move a small popup context along, which tells on closing
 * whether a play widget should follow. Widgets are spawned by coroutines, so a result is checked
 * against a version counter and the current state before it is kept, and is destroyed otherwise.
 * Config and events may arrive in either order, as both end by reconciling the home widgets.
 */
#include "Scripts/ExternalOffers/ExternalOffersPlacementCoordinator.h"

#include <algorithm>
#include <exception>
#include <stdexcept>

#include "Zantu/ExternalOffers/Scripts/Configs/FirebaseRemoteConfigProvider.h"
#include "Zantu/ExternalOffers/Scripts/Configs/OffersConfigParser.h"
#include "Zantu/ExternalOffers/Scripts/Flow/OfferConditions.h"
#include "Zantu/ExternalOffers/Scripts/Flow/OfferEventFilter.h"
#include "engine/Clock.h"
#include "engine/Debug.h"
#include "engine/Parse.h"
#include "engine/Settle.h"
#include "engine/TextFormat.h"
#include "engine/ui/RectTransform.h"

using namespace Zantu::ExternalOffers;

namespace {

constexpr const char* kLogPrefix = "[ExternalOffersManager] ";

// Changes only A to Z, whatever the locale, so the bytes of non-ASCII ids pass through untouched
// and keys compare the same on any device.
std::string LowerAscii(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

std::string Trimmed(const std::string& s) { return std::string(engine::Parse::Trim(s)); }

bool EqualsIgnoreCase(std::string_view a, std::string_view b) { return LowerAscii(a) == LowerAscii(b); }

bool IsBlank(const std::string& s) { return engine::Parse::Trim(s).empty(); }

}  // namespace

// The getter is required, while an empty reporter is allowed and simply silences Report. The check
// reads this->getSdk because the parameter of the same name has already been moved from.
ExternalOffersPlacementCoordinator::ExternalOffersPlacementCoordinator(SdkGetter getSdk, ErrorReporter trackLocalError,
                                                                       Root playWidgetsRoot)
    : getSdk(std::move(getSdk)), trackLocalError(std::move(trackLocalError)), playWidgetsRoot(std::move(playWidgetsRoot)) {
    if (!this->getSdk) throw std::invalid_argument("getSdk");
}

// Spawn coroutines hold their own copy of this shared flag and read it after their await, before
// touching the object. Taking down the widgets is the job of Dispose, not of the destructor.
ExternalOffersPlacementCoordinator::~ExternalOffersPlacementCoordinator() { *alive = false; }

// The one form in which events are compared and stored. Source " Foo " with event "Ev1" gives
// "foo.ev1", so differences in case or outer spaces never make two entries of one event.
std::string ExternalOffersPlacementCoordinator::BuildEventKey(const std::string& source, const std::string& eventId) {
    return LowerAscii(engine::Parse::Trim(source)) + "." + LowerAscii(engine::Parse::Trim(eventId));
}

// Slot numbers start at 1, so array index 0 belongs to the child whose name ends in the number
// one. The scene's child names must match exactly, or the slot stays unbound.
std::string ExternalOffersPlacementCoordinator::HomeWidgetSlotName(int slotNumber) {
    return std::string(HomeWidgetSlotNamePrefix) + engine::TwoDigits(slotNumber);
}

// The package is asked for through the getter on every use rather than cached, so callers must
// expect null here.
Flow::IOfferViewHost* ExternalOffersPlacementCoordinator::ViewHost() const {
    Sdk* sdk = getSdk();
    return sdk ? &sdk->ViewHost() : nullptr;
}

bool ExternalOffersPlacementCoordinator::PackageManaged() const {
    Sdk* sdk = getSdk();
    return sdk && sdk->IsManaged();
}

void ExternalOffersPlacementCoordinator::Report(const std::string& key, const std::string& message) const {
    if (trackLocalError) trackLocalError(key, message);
}

// The host decides whether a view is still alive when the package is there; without it the
// reference's own state is the answer.
bool ExternalOffersPlacementCoordinator::IsLive(const Root& view) const {
    Flow::IOfferViewHost* host = ViewHost();
    return host ? host->IsViewAlive(view) : static_cast<bool>(view);
}

// Goes through the host when there is one, since the host spawned the view, and falls back to the
// engine otherwise. An unbound reference is ignored, so callers need not check first.
void ExternalOffersPlacementCoordinator::DestroyView(const Root& view) const {
    if (!view) return;
    if (Flow::IOfferViewHost* host = ViewHost()) host->DestroyView(view);
    else engine::Destroy(view.Get());
}

ExternalOffersPlacementCoordinator::Root ExternalOffersPlacementCoordinator::HomeWidget(const std::string& eventKey) const {
    auto it = homeWidgets.find(LowerAscii(eventKey));
    return it == homeWidgets.end() ? Root() : it->second;
}

// ---- Configuration and events ---------------------------------------------------------------------

void ExternalOffersPlacementCoordinator::LoadConfigSnapshot(bool /*useFakeTransport*/) {
    // A failure in parsing or in the reconciliation leaves no config at all rather than an old
    // one. From then on no home widget qualifies and no new play widget can start until a later
    // load succeeds.
    try {
        Configs::FirebaseRemoteConfigProvider provider;
        config = Configs::OffersConfigParser::Parse(
            &provider, [](const std::string& warning) { engine::Debug::LogWarning(kLogPrefix + warning); });
        ReconcileHomeWidgets();
    } catch (const std::exception& e) {
        config.reset();
        Report("initialization_failed", e.what());
    }
}

void ExternalOffersPlacementCoordinator::HandleActiveEventsFetched(const std::vector<ActiveEvent>& events) {
    if (isDisposed) return;
    // The new list replaces the old one entirely: an event absent from this fetch is no longer
    // active. The vector keeps the fetched order for choosing home widgets, while the key set
    // answers IsActiveKey.
    activeEvents.clear();
    activeEventKeys.clear();
    const auto configured =
        Flow::OfferEventFilter::Configured(config ? &*config : nullptr, &events, [](const ActiveEvent&) {});
    for (const auto& e : configured) {
        // A blank half would yield a key such as "foo." that identifies no event.
        if (IsBlank(e.Source) || IsBlank(e.EventId)) continue;
        activeEvents.push_back(e);
        activeEventKeys.insert(BuildEventKey(e.Source, e.EventId));
    }
    // Has to run after the key set is rebuilt, as it tests the play widget's event against the new
    // fetch.
    if (!playWidgetSource.empty() && !IsActiveKey(BuildEventKey(playWidgetSource, playWidgetEventId))) ClearPlayWidget();
    ReconcileHomeWidgets();
}

// ---- Level-start popup and popup contexts ---------------------------------------------------------

void ExternalOffersPlacementCoordinator::ResetOpeningContext() {
    openingPopupContext = PopupOpenContext::Unknown;
    openingPopupEventKey.clear();
}

bool ExternalOffersPlacementCoordinator::TryShowOnLevelStart(int level) {
    Sdk* sdk = getSdk();
    if (!sdk || isDisposed || !sdk->IsManaged()) return false;
    // The event is not known before the package picks one, so the key stays empty, and
    // HandlePopupOpened takes an empty key as matching whichever event opens.
    openingPopupEventKey.clear();
    openingPopupContext = PopupOpenContext::PlayLevelStart;
    try {
        Flow::OfferData data;
        data[OfferDataKeys::Level] = Configs::JsonValue(level);
        if (sdk->TryShowOfferPopup(&data, nullptr)) return true;  // the context waits for the opening
        // Nothing will open, so the context must not linger and be credited to a later popup. The
        // test leaves alone a context that was changed during the call.
        if (openingPopupContext == PopupOpenContext::PlayLevelStart) ResetOpeningContext();
        return false;
    } catch (const std::exception& e) {
        ResetOpeningContext();
        Report("initialization_failed", std::string("TryShowOfferPopup failed: ") + e.what());
        return false;
    }
}

void ExternalOffersPlacementCoordinator::HandlePopupOpened(const std::string& source, const std::string& eventId) {
    if (isDisposed) return;
    const std::string key = BuildEventKey(source, eventId);
    // With a key set by a widget click, only a popup of that same event inherits the context. If
    // "foo.ev1" was clicked and "foo.ev2" opens, the context is Unknown and the play widget is
    // neither hidden nor replaced.
    const PopupOpenContext context =
        openingPopupEventKey.empty() || openingPopupEventKey == key ? openingPopupContext : PopupOpenContext::Unknown;
    currentPopupContext = context;
    ResetOpeningContext();
    isOfferPopupOpen = true;
    if (context == PopupOpenContext::PlayWidget) {
        // Hidden, not destroyed, so that closing the popup can show the same instance again
        // without another download.
        if (IsCurrentPlayWidget(source, eventId) && playWidget) playWidget->SetActive(false);
    } else if (context == PopupOpenContext::PlayLevelStart) {
        ClearPlayWidget();  // a level-start popup replaces any play widget
    }
}

void ExternalOffersPlacementCoordinator::HandlePopupClosed(const std::string& source, const std::string& eventId) {
    if (isDisposed) return;
    const PopupOpenContext context = currentPopupContext;
    currentPopupContext = PopupOpenContext::Unknown;
    // Must be cleared before the spawn calls below, because the spawn routine gives up while a
    // popup is open.
    isOfferPopupOpen = false;
    const bool stillActive = IsActiveKey(BuildEventKey(source, eventId));
    // A popup opened from the play widget brings that widget back with its remaining wins
    // unchanged, or drops it if the event has ended meanwhile. One opened at level start begins a
    // fresh count of wins. Other contexts leave the play widget as it is.
    if (context == PopupOpenContext::PlayWidget && IsCurrentPlayWidget(source, eventId)) {
        if (stillActive) TrySpawnPlayWidget();
        else ClearPlayWidget();
    } else if (context == PopupOpenContext::PlayLevelStart && stillActive) {
        SetPlayWidgetState(source, eventId);
    }
}

void ExternalOffersPlacementCoordinator::HandleWidgetClicked(const std::string& source, const std::string& eventId) {
    const std::string key = BuildEventKey(source, eventId);
    if (isDisposed || !IsActiveKey(key)) return;
    // Remembers the clicked event until its popup opens. The play widget is tested first, so it
    // wins if the same event also has a home widget, and only a widget visible in the hierarchy
    // counts as the one clicked.
    openingPopupContext = PopupOpenContext::Unknown;
    openingPopupEventKey = key;
    if (playWidget && playWidget->activeInHierarchy() && IsCurrentPlayWidget(source, eventId)) {
        openingPopupContext = PopupOpenContext::PlayWidget;
        return;
    }
    if (Root home = HomeWidget(key); home && home->activeInHierarchy()) openingPopupContext = PopupOpenContext::HomeWidget;
}

// ---- Play widget ----------------------------------------------------------------------------------

bool ExternalOffersPlacementCoordinator::IsCurrentPlayWidget(const std::string& source, const std::string& eventId) const {
    // A remaining count of zero means there is no play widget state, whatever the strings hold.
    // The stored ids are already trimmed, so only the arguments need it.
    return playWidgetRemainingWins > 0 && EqualsIgnoreCase(playWidgetSource, engine::Parse::Trim(source)) &&
           EqualsIgnoreCase(playWidgetEventId, engine::Parse::Trim(eventId));
}

void ExternalOffersPlacementCoordinator::SetPlayWidgetState(const std::string& source, const std::string& eventId) {
    // Clears the old state first, so a missing config or an ended event leaves no play widget. The
    // arguments must not be the stored source and event id themselves, since this empties those.
    ClearPlayWidget();
    if (!config || !IsActiveKey(BuildEventKey(source, eventId))) return;
    playWidgetSource = Trimmed(source);
    playWidgetEventId = Trimmed(eventId);
    // The count is at least 1, because zero would read as no widget at all: a setting of 0 or -2
    // still lasts until the next win.
    playWidgetRemainingWins = std::max(1, config->RepeatEveryNLevels);
    TrySpawnPlayWidget();
}

void ExternalOffersPlacementCoordinator::HandleLevelWon() {
    if (isDisposed || playWidgetRemainingWins <= 0) return;
    // With a setting of 3, the first two wins leave 2 and 1, and the third removes the widget
    // together with its state.
    if (--playWidgetRemainingWins == 0) ClearPlayWidget();
}

void ExternalOffersPlacementCoordinator::ClearPlayWidget() {
    DestroyPlayWidgetInstance();
    playWidgetSource.clear();
    playWidgetEventId.clear();
    playWidgetRemainingWins = 0;
}

void ExternalOffersPlacementCoordinator::DestroyPlayWidgetInstance() {
    // Lowering the flag lets a new spawn start at once, even though an earlier one may still be
    // awaiting its result. The version step below keeps that earlier one from installing its
    // widget or lowering the newer spawn's flag.
    isPlayWidgetSpawnPending = false;
    ++playWidgetSpawnVersion;  // a download in flight is stale from here on
    const Root widget = playWidget;
    playWidget = Root();
    DestroyView(widget);
}

void ExternalOffersPlacementCoordinator::TrySpawnPlayWidget() { SpawnPlayWidgetRoutine(this, alive); }

// Static, with the owner passed as a pointer and the alive flag by value, because the coroutine
// may outlast the coordinator. After the await, self may be used only once the flag has been read.
engine::Task<> ExternalOffersPlacementCoordinator::SpawnPlayWidgetRoutine(ExternalOffersPlacementCoordinator* self,
                                                                          std::shared_ptr<bool> alive) {
    Sdk* sdk = self->getSdk();
    if (self->isDisposed || self->isOfferPopupOpen || !self->playWidgetsRoot || !sdk || !sdk->IsManaged() ||
        self->playWidgetRemainingWins < 1 || !self->IsActiveKey(BuildEventKey(self->playWidgetSource, self->playWidgetEventId)))
        co_return;
    // This is the return path after a popup opened from the widget: the hidden instance is shown
    // again and no spawn is needed.
    if (self->playWidget) {
        self->playWidget->SetActive(true);
        co_return;
    }
    if (self->isPlayWidgetSpawnPending) co_return;
    self->isPlayWidgetSpawnPending = true;
    const int version = ++self->playWidgetSpawnVersion;
    // Copied before the await, as the stored ids may be cleared or belong to another event by the
    // time the widget arrives.
    const std::string source = self->playWidgetSource;
    const std::string eventId = self->playWidgetEventId;
    Flow::IOfferViewHost* host = &sdk->ViewHost();
    auto spawned = co_await engine::Settle([&] { return host->SpawnOfferWidgetAsync(source, eventId, self->playWidgetsRoot); });
    const bool failed = !spawned;
    const Root widget = spawned ? spawned.Value() : Root();
    // The coordinator is gone, so its host cannot be reached through self and the widget is
    // destroyed through the engine directly.
    if (!*alive) {
        if (widget) engine::Destroy(widget.Get());
        co_return;
    }
    if (failed) {
        // A failure of an outdated spawn is not reported, since its widget was no longer wanted.
        if (!self->isDisposed && self->playWidgetSpawnVersion == version) self->Report("widget_asset_missing", spawned.Error());
    } else if (!self->isDisposed && widget && self->playWidgetSpawnVersion == version && !self->isOfferPopupOpen &&
               self->IsCurrentPlayWidget(source, eventId) && self->IsActiveKey(BuildEventKey(source, eventId))) {
        // The widget is adopted only if no newer spawn or clearing took place, no popup is open
        // and the event is still both current and active. Otherwise the branch below destroys it,
        // so that it does not stay in the scene without an owner.
        self->playWidget = widget;
        ApplyWidgetTransform(widget.Get(), PlayWidgetScale, PlayWidgetScale, 0);
        widget->SetActive(true);
    } else if (widget) {
        self->DestroyView(widget);
    }
    // Only the latest spawn may lower the flag; an older one finishing late would otherwise allow
    // a second spawn beside the one in flight.
    if (self->playWidgetSpawnVersion == version) self->isPlayWidgetSpawnPending = false;
}

void ExternalOffersPlacementCoordinator::ApplyWidgetTransform(engine::GameObject* widget, float horizontalScale,
                                                              float verticalScale, float verticalOffset) {
    // A widget without a RectTransform keeps its own placement.
    auto* rect = dynamic_cast<engine::RectTransform*>(widget ? widget->transform() : nullptr);
    if (!rect) return;
    rect->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    rect->SetPivot({0.5f, 0.5f});
    rect->SetAnchoredPosition({0, verticalOffset});
    const engine::Vector3 s = rect->localScale();
    // Multiplies the scale the widget came with instead of setting it, so this must run once per
    // instance: a factor of 0.5 applied twice would leave a quarter of the size.
    rect->SetLocalScale({s.x * horizontalScale, s.y * verticalScale, s.z});
}

// ---- Home widgets ---------------------------------------------------------------------------------

bool ExternalOffersPlacementCoordinator::SetHomeWidgetsRoot(const Root& root) {
    if (isDisposed || !root) return false;
    if (root != homeWidgetsRoot) {
        // Runs while the old slots are still bound, so they are hidden too, and makes downloads
        // meant for the old root stale. Passing the same root again skips this and keeps the
        // widgets in place.
        ClearHomeWidgetInstances();
        homeWidgetsRoot = root;
        CacheHomeWidgetSlots();
    }
    return ReconcileHomeWidgets();
}

void ExternalOffersPlacementCoordinator::CacheHomeWidgetSlots() {
    for (int i = 0; i < HomeWidgetMaxCount; ++i) {
        const std::string name = HomeWidgetSlotName(i + 1);
        engine::GameObject* slot = homeWidgetsRoot ? homeWidgetsRoot->FindChild(name) : nullptr;
        // A missing child leaves an unbound entry rather than shifting the others; counting and
        // layout skip it. Found slots start hidden and are shown by the layout once they hold a
        // widget.
        homeWidgetSlots[i] = slot;
        if (slot) slot->SetActive(false);
        else engine::Debug::LogWarning(std::string(kLogPrefix) + "Home widget slot is missing: " + name);
    }
}

void ExternalOffersPlacementCoordinator::ClearHomeWidgetsRoot(const Root& root) {
    // A root other than the current one is ignored, so a screen closing late cannot clear the
    // widgets of its successor.
    if (!root || root != homeWidgetsRoot) return;
    ClearHomeWidgetInstances();
    homeWidgetsRoot = Root();
    homeWidgetSlots.fill(Root());
}

void ExternalOffersPlacementCoordinator::ClearHomeWidgetInstances() {
    // Makes home spawns in flight stale. Unlike the play widget's version, which rises with each
    // spawn, this one is shared by spawns for several events and changes only here.
    ++homeWidgetSpawnVersion;
    desiredHomeWidgetKeys.clear();
    pendingHomeWidgetVersions.clear();
    // The keys are copied because ClearHomeWidget erases from the map being walked.
    std::vector<std::string> keys;
    for (const auto& [key, widget] : homeWidgets) keys.push_back(key);
    for (const auto& key : keys) ClearHomeWidget(key);
    homeWidgetDisplayOrder.clear();
    RefreshHomeWidgetLayout();
}

// The key must not refer into the map or the display order, as it is still read after the map
// entry is gone. An unknown key is harmless.
void ExternalOffersPlacementCoordinator::ClearHomeWidget(const std::string& key) {
    if (auto it = homeWidgets.find(key); it != homeWidgets.end()) {
        const Root widget = it->second;
        homeWidgets.erase(it);
        if (widget) {
            widget->SetActive(false);
            DestroyView(widget);
        }
    }
    std::erase(homeWidgetDisplayOrder, key);
}

void ExternalOffersPlacementCoordinator::PruneDestroyedHomeWidgets() {
    for (auto it = homeWidgets.begin(); it != homeWidgets.end();) {
        if (IsLive(it->second)) {
            ++it;
            continue;
        }
        // The order list is cleaned first, because the key lives in the map entry that the next
        // line erases.
        std::erase(homeWidgetDisplayOrder, it->first);
        it = homeWidgets.erase(it);
    }
}

bool ExternalOffersPlacementCoordinator::ReconcileHomeWidgets() {
    PruneDestroyedHomeWidgets();
    desiredHomeWidgetKeys.clear();
    // When home widgets cannot be shown, those present are removed, but the root and slots stay
    // bound so a later call can fill them again.
    if (isDisposed || !homeWidgetsRoot || !PackageManaged() || !config || !config->IsEnabled) {
        std::vector<std::string> keys;
        for (const auto& [key, widget] : homeWidgets) keys.push_back(key);
        for (const auto& key : keys) ClearHomeWidget(key);
        RefreshHomeWidgetLayout();
        return false;
    }
    const std::vector<ActiveEvent> candidates = BuildHomeWidgetCandidates();
    // Only bound slots count. With three candidates and two bound slots, the first two are wanted
    // and the third is left out.
    const size_t slotCount =
        static_cast<size_t>(std::count_if(homeWidgetSlots.begin(), homeWidgetSlots.end(), [](const Root& s) { return bool(s); }));
    for (size_t i = 0; i < candidates.size() && i < slotCount; ++i)
        desiredHomeWidgetKeys.insert(BuildEventKey(candidates[i].Source, candidates[i].EventId));
    std::vector<std::string> unwanted;
    for (const auto& [key, widget] : homeWidgets)
        if (!desiredHomeWidgetKeys.count(key)) unwanted.push_back(key);
    for (const auto& key : unwanted) ClearHomeWidget(key);
    // Widgets that stay close up over the gaps before new ones are requested.
    RefreshHomeWidgetLayout();
    for (const auto& c : candidates) {
        const std::string key = BuildEventKey(c.Source, c.EventId);
        if (!desiredHomeWidgetKeys.count(key)) continue;
        if (auto it = homeWidgets.find(key); it != homeWidgets.end() && IsLive(it->second)) continue;
        // A spawn for this event is already under way under the current version, so repeated
        // fetches do not start a second one. An entry with an older version does not block, as its
        // result will be discarded.
        if (auto it = pendingHomeWidgetVersions.find(key); it != pendingHomeWidgetVersions.end() &&
                                                           it->second == homeWidgetSpawnVersion)
            continue;
        SpawnHomeWidgetRoutine(this, alive, c.Source, c.EventId, homeWidgetSpawnVersion);
    }
    // True means that at least one widget is wanted, even if it is still loading.
    return !desiredHomeWidgetKeys.empty();
}

// Takes at most one event per source, sources of the configured pattern first and the remaining
// active ones after. With pattern B, A and active events a1, b1, b2, c1, all eligible, the result
// is b1, a1, c1 if the maximum allows three.
std::vector<ExternalOffersPlacementCoordinator::ActiveEvent> ExternalOffersPlacementCoordinator::BuildHomeWidgetCandidates() const {
    std::vector<ActiveEvent> candidates;
    std::set<std::string> considered;
    auto consider = [&](const std::string& rawSource) {
        const std::string source = Trimmed(rawSource);
        // A source is marked even when it yields nothing, so a repeat in the pattern or among the
        // events is not searched again.
        if (source.empty() || !considered.insert(LowerAscii(source)).second) return;
        if (const ActiveEvent* e = TryGetFirstHomeWidgetCandidate(source)) candidates.push_back(*e);
    };
    if (config)
        for (const auto& source : config->OffersPattern) {
            if (candidates.size() >= HomeWidgetMaxCount) break;
            consider(source);
        }
    for (const auto& e : activeEvents) {
        if (candidates.size() >= HomeWidgetMaxCount) break;
        consider(e.Source);
    }
    return candidates;
}

// The pointer leads into the active list and is valid only until that list changes; the caller
// copies the event at once.
const ExternalOffersPlacementCoordinator::ActiveEvent* ExternalOffersPlacementCoordinator::TryGetFirstHomeWidgetCandidate(
    const std::string& source) const {
    for (const auto& e : activeEvents)
        if (EqualsIgnoreCase(e.Source, source) && CanShowHomeWidget(e)) return &e;
    return nullptr;
}

bool ExternalOffersPlacementCoordinator::CanShowHomeWidget(const ActiveEvent& event) const {
    if (!config || !IsActiveKey(BuildEventKey(event.Source, event.EventId))) return false;
    const Configs::OfferSourceSettings* settings = nullptr;
    for (const auto& s : config->Sources)
        if (EqualsIgnoreCase(s.SourceId, event.Source)) {
            settings = &s;
            break;
        }
    if (!settings || !settings->IsEnabled) return false;
    // An event without a reward group may still be shown; a group that exists but is empty rules
    // it out.
    if (const Configs::OfferRewardGroup* group = settings->GetRewardGroup(event.EventId); group && group->Rewards.empty())
        return false;
    // A click needs somewhere to lead: either a link for this event or the source's general link
    // must be non-blank.
    bool hasLink = false;
    for (const auto& [id, link] : settings->EventCtaLinks)
        if (EqualsIgnoreCase(id, event.EventId) && !IsBlank(link)) {
            hasLink = true;
            break;
        }
    if (!hasLink && !(settings->CtaLink && !IsBlank(*settings->CtaLink))) return false;
    // Zero or less turns the time limit off, and a source with no recorded interaction passes.
    // With 7 days, an interaction 3 days ago still passes, while one exactly 7 days ago does not.
    if (settings->InactiveDays <= 0) return true;
    const engine::DateTime last = sourceStateStore.GetLastInteractionUtc(settings->SourceId);
    if (last == engine::DateTime::MinValue()) return true;
    return (engine::Clock::UtcNow() - last).TotalDays() < settings->InactiveDays;
}

void ExternalOffersPlacementCoordinator::RefreshHomeWidgetLayout() {
    // Packs live widgets into the bound slots in display order. If a, b and c fill three slots and
    // b goes, c moves into the second and the third is hidden. Widgets beyond the last slot are
    // hidden but kept.
    size_t cursor = 0;
    for (const auto& key : homeWidgetDisplayOrder) {
        auto it = homeWidgets.find(key);
        if (it == homeWidgets.end() || !IsLive(it->second)) continue;
        engine::GameObject* widget = it->second.Get();
        while (cursor < homeWidgetSlots.size() && !homeWidgetSlots[cursor]) ++cursor;
        if (cursor >= homeWidgetSlots.size()) {
            widget->SetActive(false);
            continue;
        }
        engine::GameObject* slot = homeWidgetSlots[cursor].Get();
        if (widget->parent() != slot) widget->transform()->SetParent(slot->transform(), false);
        slot->SetActive(true);
        widget->SetActive(true);
        ++cursor;
    }
    for (; cursor < homeWidgetSlots.size(); ++cursor)
        if (homeWidgetSlots[cursor]) homeWidgetSlots[cursor]->SetActive(false);
}

// The ids are taken by value because the caller's candidate list is gone before a delayed spawn
// ends. The version is the one current at the request and shows later whether the home widgets
// were cleared meanwhile.
engine::Task<> ExternalOffersPlacementCoordinator::SpawnHomeWidgetRoutine(ExternalOffersPlacementCoordinator* self,
                                                                          std::shared_ptr<bool> alive, std::string source,
                                                                          std::string eventId, int spawnVersion) {
    Sdk* sdk = self->getSdk();
    if (self->isDisposed || !self->homeWidgetsRoot || !sdk) co_return;
    const std::string key = BuildEventKey(source, eventId);
    self->pendingHomeWidgetVersions[key] = spawnVersion;
    const Root parent = self->homeWidgetsRoot;
    Flow::IOfferViewHost* host = &sdk->ViewHost();
    auto spawned = co_await engine::Settle([&] { return host->SpawnOfferWidgetAsync(source, eventId, parent); });
    const bool failed = !spawned;
    const Root widget = spawned ? spawned.Value() : Root();
    if (!*alive) {
        if (widget) engine::Destroy(widget.Get());
        co_return;
    }
    // Hidden until the layout has given it a slot, since it was spawned directly under the root.
    if (widget) widget->SetActive(false);
    if (failed) {
        if (!self->isDisposed && self->homeWidgetSpawnVersion == spawnVersion) self->Report("widget_asset_missing", spawned.Error());
    } else if (self->isDisposed || !widget || self->homeWidgetSpawnVersion != spawnVersion || self->homeWidgetsRoot != parent ||
               !self->desiredHomeWidgetKeys.count(key) || !self->IsActiveKey(key) || self->IsLive(self->HomeWidget(key))) {
        // The request no longer fits: the widgets were cleared, the event is not wanted or active
        // any more, or a live widget for it already exists. A null widget also ends up here, which
        // DestroyView ignores.
        self->DestroyView(widget);
    } else {
        self->PruneDestroyedHomeWidgets();
        const size_t slotCount = static_cast<size_t>(
            std::count_if(self->homeWidgetSlots.begin(), self->homeWidgetSlots.end(), [](const Root& s) { return bool(s); }));
        // Checked again on arrival, because other spawns may have filled the slots during the
        // wait.
        if (self->homeWidgets.size() >= slotCount) {
            self->DestroyView(widget);
        } else {
            ApplyWidgetTransform(widget.Get(), HomeWidgetHorizontalScale, HomeWidgetVerticalScale, HomeWidgetVerticalOffset);
            self->homeWidgets[key] = widget;
            std::erase(self->homeWidgetDisplayOrder, key);
            self->homeWidgetDisplayOrder.push_back(key);
            self->RefreshHomeWidgetLayout();
        }
    }
    // Only this spawn's own entry is removed, not one made by a newer request for the same event.
    // This also happens after a failure, so the next reconciliation may try again.
    if (auto it = self->pendingHomeWidgetVersions.find(key); it != self->pendingHomeWidgetVersions.end() && it->second == spawnVersion)
        self->pendingHomeWidgetVersions.erase(it);
}

// ---- Disposal -------------------------------------------------------------------------------------

void ExternalOffersPlacementCoordinator::Dispose() {
    if (isDisposed) return;
    // Set before the clearing, so that calls arriving meanwhile are turned away. The clearing
    // raises both spawn versions, and widgets that arrive later are destroyed by their routines.
    isDisposed = true;
    // Has to come before the slots are forgotten, since it also hides them.
    ClearHomeWidgetInstances();
    homeWidgetsRoot = Root();
    homeWidgetSlots.fill(Root());
    ClearPlayWidget();
    activeEvents.clear();
    activeEventKeys.clear();
}
