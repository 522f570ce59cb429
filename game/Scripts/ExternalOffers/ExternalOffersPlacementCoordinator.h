#pragma once
// ExternalOffersPlacementCoordinator: decides where the external offers show (the level-start
// popup, the in-level widget, the home widget slots).
//
// Interim: only the calls the manager makes exist; none shows anything yet (TryShowOnLevelStart
// and SetHomeWidgetsRoot answer false).
#include <functional>
#include <string>
#include <vector>

#include "Zantu/ExternalOffers/Scripts/ZantuExternalOffers.h"

class ExternalOffersPlacementCoordinator {
public:
    using SdkGetter = std::function<Zantu::ExternalOffers::ZantuExternalOffers*()>;
    using ErrorReporter = std::function<void(const std::string& key, const std::string& message)>;
    using Root = Zantu::ExternalOffers::Flow::OfferViewRef;

    ExternalOffersPlacementCoordinator(SdkGetter getSdk, ErrorReporter trackLocalError, Root playWidgetsRoot)
        : getSdk(std::move(getSdk)), trackLocalError(std::move(trackLocalError)), playWidgetsRoot(std::move(playWidgetsRoot)) {}

    void LoadConfigSnapshot() {}
    bool TryShowOnLevelStart(int /*level*/) { return false; }
    bool SetHomeWidgetsRoot(const Root& /*root*/) { return false; }
    void ClearHomeWidgetsRoot(const Root& /*root*/) {}
    void HandleLevelWon() {}
    void ClearPlayWidget() {}
    void HandleActiveEventsFetched(const std::vector<Zantu::ExternalOffers::ActiveEventData>& /*events*/) {}
    void HandlePopupOpened(const std::string& /*source*/, const std::string& /*eventId*/) {}
    void HandlePopupClosed(const std::string& /*source*/, const std::string& /*eventId*/) {}
    void HandleWidgetClicked(const std::string& /*source*/, const std::string& /*eventId*/) {}
    void Dispose() {}

private:
    SdkGetter getSdk;
    ErrorReporter trackLocalError;
    Root playWidgetsRoot;
};
