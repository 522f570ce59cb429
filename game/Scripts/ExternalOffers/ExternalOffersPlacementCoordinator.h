#pragma once
// ExternalOffersPlacementCoordinator: decides where the external offers show and for how long.
// It keeps its own snapshot of the offers configuration and of the active partner events, and
// places three kinds of surface through the offers package's views:
//
//   - the automatic offer popup at a level start (the package's rotation and conditions);
//   - up to five home widgets, one per offer source, in the home panel's slots "OfferRoot_01" to
//     "OfferRoot_05" (a missing slot is skipped with a warning); the widgets take the free slots
//     in the order their downloads finish; candidates come from "offers_pattern" first, then
//     from the active events in fetch order, at most one per source;
//   - one play widget, left behind when a level-start popup closes on a still-active event and
//     kept for max(1, "repeat_every_n_levels") classic or adventure wins.
//
//   ExternalOffersPlacementCoordinator c([] { return ZantuExternalOffers::Instance(); }, trackError, playRoot);
//   c.LoadConfigSnapshot(false);
//   c.HandleActiveEventsFetched(events);      // each fetch of the package
//   c.SetHomeWidgetsRoot(homeArea);           // home panel opened
//   c.TryShowOnLevelStart(level);             // level start
//
// Widgets come from the package's view host (the one its managed flow uses) and are held as their
// root objects.  Downloads finish in any order: spawn versions make a stale completion (home
// closed, event gone, popup opened meanwhile) destroy what it brought instead of placing it.
// Event keys are "source.eventid", trimmed and lower-cased; sources and ids compare ignoring case.
// Main thread only.  Dispose clears everything; the coordinator does nothing afterwards.
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Zantu/ExternalOffers/Scripts/ZantuExternalOffers.h"
#include "Zantu/ExternalOffers/Scripts/Flow/OfferSourceStateStore.h"
#include "engine/Task.h"

class ExternalOffersPlacementCoordinator {
public:
    using Sdk = Zantu::ExternalOffers::ZantuExternalOffers;
    using SdkGetter = std::function<Sdk*()>;
    using ErrorReporter = std::function<void(const std::string& key, const std::string& message)>;
    using Root = Zantu::ExternalOffers::Flow::OfferViewRef;
    using ActiveEvent = Zantu::ExternalOffers::ActiveEventData;

    static constexpr int HomeWidgetMaxCount = 5;
    static constexpr const char* HomeWidgetSlotNamePrefix = "OfferRoot_";
    static constexpr float HomeWidgetHorizontalScale = 0.65f;
    static constexpr float HomeWidgetVerticalScale = 0.65f;
    static constexpr float HomeWidgetVerticalOffset = 6;
    static constexpr float PlayWidgetScale = 0.7f;

    enum class PopupOpenContext { Unknown = 0, PlayLevelStart = 1, HomeWidget = 2, PlayWidget = 3 };

    // Throws std::invalid_argument naming "getSdk" when it is missing.
    ExternalOffersPlacementCoordinator(SdkGetter getSdk, ErrorReporter trackLocalError, Root playWidgetsRoot);
    ~ExternalOffersPlacementCoordinator();
    ExternalOffersPlacementCoordinator(const ExternalOffersPlacementCoordinator&) = delete;
    ExternalOffersPlacementCoordinator& operator=(const ExternalOffersPlacementCoordinator&) = delete;

    static std::string BuildEventKey(const std::string& source, const std::string& eventId);
    // "OfferRoot_01" .. "OfferRoot_05".
    static std::string HomeWidgetSlotName(int slotNumber);

    // Reads the configuration once per run; the flag has no effect.
    void LoadConfigSnapshot(bool useFakeTransport = false);
    bool TryShowOnLevelStart(int level);
    bool SetHomeWidgetsRoot(const Root& root);
    void ClearHomeWidgetsRoot(const Root& root);
    void HandleActiveEventsFetched(const std::vector<ActiveEvent>& events);
    void HandlePopupOpened(const std::string& source, const std::string& eventId);
    void HandlePopupClosed(const std::string& source, const std::string& eventId);
    void HandleWidgetClicked(const std::string& source, const std::string& eventId);
    void HandleLevelWon();
    void ClearPlayWidget();
    void Dispose();

    // State the game and tests read.
    const std::vector<ActiveEvent>& ActiveEvents() const { return activeEvents; }
    bool HasConfig() const { return config.has_value(); }
    PopupOpenContext CurrentPopupContext() const { return currentPopupContext; }
    PopupOpenContext OpeningPopupContext() const { return openingPopupContext; }
    bool IsOfferPopupOpen() const { return isOfferPopupOpen; }
    Root PlayWidget() const { return playWidget; }
    int PlayWidgetRemainingWins() const { return playWidgetRemainingWins; }
    bool IsPlayWidgetSpawnPending() const { return isPlayWidgetSpawnPending; }
    // The placed home widget of an event key, or empty.
    Root HomeWidget(const std::string& eventKey) const;
    const std::vector<std::string>& HomeWidgetDisplayOrder() const { return homeWidgetDisplayOrder; }

private:
    bool IsActiveKey(const std::string& key) const { return activeEventKeys.count(key) > 0; }
    Zantu::ExternalOffers::Flow::IOfferViewHost* ViewHost() const;
    bool PackageManaged() const;
    void ResetOpeningContext();
    void Report(const std::string& key, const std::string& message) const;

    // Play widget.
    bool IsCurrentPlayWidget(const std::string& source, const std::string& eventId) const;
    void SetPlayWidgetState(const std::string& source, const std::string& eventId);
    void DestroyPlayWidgetInstance();
    void TrySpawnPlayWidget();
    static engine::Task<> SpawnPlayWidgetRoutine(ExternalOffersPlacementCoordinator* self, std::shared_ptr<bool> alive);

    // Home widgets.
    void CacheHomeWidgetSlots();
    void ClearHomeWidgetInstances();
    void ClearHomeWidget(const std::string& key);
    void PruneDestroyedHomeWidgets();
    bool ReconcileHomeWidgets();
    std::vector<ActiveEvent> BuildHomeWidgetCandidates() const;
    const ActiveEvent* TryGetFirstHomeWidgetCandidate(const std::string& source) const;
    bool CanShowHomeWidget(const ActiveEvent& event) const;
    void RefreshHomeWidgetLayout();
    static engine::Task<> SpawnHomeWidgetRoutine(ExternalOffersPlacementCoordinator* self, std::shared_ptr<bool> alive,
                                                 std::string source, std::string eventId, int spawnVersion);
    bool IsLive(const Root& view) const;
    void DestroyView(const Root& view) const;
    static void ApplyWidgetTransform(engine::GameObject* widget, float horizontalScale, float verticalScale,
                                     float verticalOffset);

    SdkGetter getSdk;
    ErrorReporter trackLocalError;
    Zantu::ExternalOffers::Flow::OfferSourceStateStore sourceStateStore;
    std::vector<ActiveEvent> activeEvents;
    std::set<std::string> activeEventKeys;
    std::map<std::string, Root> homeWidgets;
    std::map<std::string, int> pendingHomeWidgetVersions;
    std::set<std::string> desiredHomeWidgetKeys;
    std::vector<std::string> homeWidgetDisplayOrder;
    std::array<Root, HomeWidgetMaxCount> homeWidgetSlots{};
    std::optional<Zantu::ExternalOffers::Configs::OffersRemoteConfig> config;
    Root homeWidgetsRoot;
    int homeWidgetSpawnVersion = 0;
    Root playWidgetsRoot;
    Root playWidget;
    std::string playWidgetSource, playWidgetEventId;
    int playWidgetRemainingWins = 0;
    int playWidgetSpawnVersion = 0;
    bool isPlayWidgetSpawnPending = false;
    bool isOfferPopupOpen = false;
    PopupOpenContext openingPopupContext = PopupOpenContext::Unknown;
    std::string openingPopupEventKey;
    PopupOpenContext currentPopupContext = PopupOpenContext::Unknown;
    bool isDisposed = false;
    // Download routines hold this and stop touching the coordinator once it is false.
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
};
