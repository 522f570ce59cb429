#pragma once
// ManagedOffersFlow: decides, from the offers configuration, when and for which partner an offer
// popup opens, which popups are downloaded ahead of time, where the package's own widgets stand,
// and which eligible rewards are paid.  It exists only when the configuration was read (managed
// mode); the facade forwards the host's calls and the package's notifications to it.
//
//   flow->HandleActiveEvents(events);            // after each fetch: filter, first sightings, preload
//   flow->SetPopupsRoot(root);
//   flow->TryShowOfferPopup(&data, nullptr);     // level rule, time rule, then the rotation's pick
//
// Popup attempts: refused when the configuration is off, without a popups root (warning), or when
// a rule that applies is closed; otherwise the rotation picks the next source whose first active
// event has configured rewards and a ready popup (sources without an active event, inactive ones
// and those whose popup failed to load leave the rotation for the run; those still downloading
// are skipped), the popup opens and the show counts against "max_count_per_session".
//
// Widgets: one per source, under the widgets root, for the source's first active event, once a
// popup of the source was ever seen (now or in an earlier run) and while the source is active.  A
// spawn that finishes after its root was cleared, its event went, or its source turned inactive is
// destroyed at once.  Failed popups and widgets are not tried again in the run.
//
// Views go through the owner's IOfferViewHost.  Held by shared_ptr: its routines keep it alive;
// the owner is held weakly.  Main thread only.
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Zantu/ExternalOffers/Scripts/Configs/OffersRemoteConfig.h"
#include "Zantu/ExternalOffers/Scripts/Core/UserInfoResponse.h"
#include "Zantu/ExternalOffers/Scripts/Flow/IOfferViewHost.h"
#include "Zantu/ExternalOffers/Scripts/Flow/OfferConditions.h"
#include "Zantu/ExternalOffers/Scripts/Flow/OfferRotation.h"
#include "Zantu/ExternalOffers/Scripts/Flow/OfferSourceStateStore.h"
#include "Zantu/ExternalOffers/Scripts/OfferRewardGrant.h"
#include "engine/Task.h"

namespace Zantu::ExternalOffers::Flow {

// What the flow needs of the facade.
class IManagedOffersFlowOwner {
public:
    virtual ~IManagedOffersFlowOwner() = default;
    virtual IOfferViewHost& ViewHost() = 0;
    virtual void ReportManagedError(const std::string& key, const std::string& message) = 0;
    virtual void ClaimReward(const std::string& rewardId) = 0;
};

class ManagedOffersFlow : public std::enable_shared_from_this<ManagedOffersFlow> {
public:
    // A reward type name to its picture (a sprite name; empty for none).
    using RewardIconResolver = std::function<std::string(const std::string& rewardType)>;

    // A null owner throws std::invalid_argument ("owner").
    ManagedOffersFlow(std::weak_ptr<IManagedOffersFlowOwner> owner, Configs::OffersRemoteConfig config);

    const Configs::OffersRemoteConfig& Config() const { return config_; }
    int32_t SessionSourceCount() const { return rotation_.Count(); }

    void SetPopupsRoot(OfferViewRef root);
    void SetWidgetsRoot(OfferViewRef root);
    void ClearWidgetsRoot(OfferViewRef root);
    void SetData(const std::string& key, const Configs::JsonValue* value);
    void SetRewardIconResolver(RewardIconResolver resolver) { rewardIconResolver_ = std::move(resolver); }
    // `callData` and `conditionIds` may be null (no extra data; every condition).
    bool TryShowOfferPopup(const OfferData* callData, const std::vector<std::string>* conditionIds);

    void HandleActiveEvents(const std::vector<Core::ActiveEventData>& events);
    std::vector<OfferRewardGrant> BuildRewardGrants(const std::vector<Core::EligibleReward>& rewards);
    void HandlePopupOpened(const std::string& source);
    void HandlePopupClosed();
    void HandleCtaClicked(const std::string& source);
    void HandleWidgetClicked(const std::string& source, const std::string& eventId);

    // For the host and tests.
    const std::vector<Core::ActiveEventData>& ActiveEvents() const { return activeEvents_; }
    const OfferRotation& Rotation() const { return rotation_; }
    bool IsSourceInactive(const std::string& source) const;
    // The source's widget, or an empty reference.
    OfferViewRef WidgetOf(const std::string& source) const;

    static std::string EventKey(const std::string& source, const std::string& eventId) { return source + "." + eventId; }

private:
    struct Widget {
        OfferViewRef view;
        std::string eventId;
    };

    const Core::ActiveEventData* FindActiveEvent(const std::string& source) const;
    bool IsActive(const std::string& source, const std::string& eventId) const;
    bool HasConfiguredRewards(const std::string& source, const std::string& eventId) const;
    void MarkSourceSeen(const std::string& source);
    OfferRewardRows BuildRewardDisplays(const std::string& source, const std::string& eventId) const;
    void OpenOffer(const std::string& source, const std::string& eventId);
    void PreloadOffers();
    void UpdateAllWidgets();
    void UpdateWidgetVisibility(const std::string& source);
    void DespawnWidget(const std::string& source);
    void DespawnAllWidgets();

    static engine::Task<> OpenOfferRoutine(std::shared_ptr<ManagedOffersFlow> self, std::string source, std::string eventId);
    static engine::Task<> PreloadOfferRoutine(std::shared_ptr<ManagedOffersFlow> self, std::string source, std::string eventId);
    static engine::Task<> SpawnWidgetRoutine(std::shared_ptr<ManagedOffersFlow> self, std::string source, std::string eventId);

    std::weak_ptr<IManagedOffersFlowOwner> owner_;
    Configs::OffersRemoteConfig config_;
    OfferRotation rotation_;
    OfferSourceStateStore store_;
    std::vector<std::unique_ptr<IOfferCondition>> conditions_;
    OfferData data_;
    std::vector<Core::ActiveEventData> activeEvents_;
    double lastShowRealtime_ = -std::numeric_limits<double>::infinity();
    OfferViewRef popupsRoot_;
    std::set<std::string> unavailablePopups_;
    OfferViewRef widgetsRoot_;
    std::map<std::string, Widget> widgets_;
    std::set<std::string> widgetSpawnsInFlight_;
    std::set<std::string> unavailableWidgets_;
    std::set<std::string> unconfiguredEvents_;
    RewardIconResolver rewardIconResolver_;
};

}  // namespace Zantu::ExternalOffers::Flow
