#pragma once
// ExternalOffersCore: what the offers backend last said about the player (active partner events
// and eligible rewards), fetched through the transport; acknowledgement of granted rewards; and
// the opening of an active event's call-to-action link.
//
//   auto core = std::make_shared<ExternalOffersCore>(transport);
//   core->SetUrlOpener(open);  core->RegisterLinkParameters({{"adid", "A1"}});
//   co_await core->InitializeAsync("A1");   // one fetch; completes also when it failed
//
// A fetch announces the eligible rewards (when there is at least one) before the active events
// (always, also none).  A failed fetch is reported ("backend_unreachable") and keeps the state;
// a failed acknowledgement is reported ("reward_claim_failed") and not retried.  Neither throws.
//
// Links: the template is "source.eventId" or else "source" of the CTA links; every value put into
// it is percent-encoded (LinkResolver), and the result reaches the URL opener only when it is a
// safe external link (engine::Url::IsSafeExternalLink) from a template whose scheme and host hold
// no placeholder; otherwise "cta_link_missing", naming only source.eventId.  Resolved links, link
// parameters and the asset token never reach a log line.  Held by shared_ptr: its routines keep
// it alive until they end.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Zantu/ExternalOffers/Scripts/Configs/OffersRemoteConfig.h"
#include "Zantu/ExternalOffers/Scripts/Core/IExternalOffersTransport.h"
#include "Zantu/ExternalOffers/Scripts/Core/LinkResolver.h"
#include "Zantu/ExternalOffers/Scripts/Core/OffersEvent.h"
#include "engine/DateTime.h"
#include "engine/Task.h"

namespace Zantu::ExternalOffers::Core {

class ExternalOffersCore : public std::enable_shared_from_this<ExternalOffersCore> {
public:
    using Logger = std::function<void(const std::string&)>;
    using ErrorReporter = std::function<void(const std::string& key, const std::string& message)>;

    // Where the core writes its diagnostic lines (default: "[ExternalOffersCore] " + line on the
    // standard error stream; none drops them).
    static Logger& ErrorLogger();

    // A null transport throws std::invalid_argument ("transport").
    explicit ExternalOffersCore(std::shared_ptr<IExternalOffersTransport> transport);

    void RegisterLinkParameters(const LinkParameters& parameters);
    void SetCtaLinks(const std::optional<Configs::StringMap>& ctaLinks);
    void SetUrlOpener(std::function<void(const std::string&)> opener) { urlOpener_ = std::move(opener); }
    void SetAttribution(std::optional<AttributionInfo> attribution) { attribution_ = std::move(attribution); }
    void SetAssetTokenSetter(std::function<void(const std::string&)> setter) { assetTokenSetter_ = std::move(setter); }
    void SetInstallDate(std::optional<engine::DateTime> installDate) { installDate_ = installDate; }
    void SetErrorReporter(ErrorReporter reporter) { errorReporter_ = std::move(reporter); }
    void ReportError(const std::string& key, const std::string& message);

    // Faults with std::logic_error "SetUrlOpener must be called before InitializeAsync." or
    // std::invalid_argument "adid must be non-empty."; otherwise one fetch.
    engine::Task<> InitializeAsync(std::string adid);
    // Throws std::logic_error "InitializeAsync must complete before RefreshAsync." before the
    // first fetch has finished; otherwise a new fetch.
    engine::Task<> RefreshAsync();
    engine::Task<> NotifyRewardClaimedAsync(std::vector<std::string> rewardIds);
    void OpenEventLink(const std::string& source, const std::string& eventId);
    // The link template of the event, before resolution.
    std::optional<std::string> ResolveCtaLink(const std::string& source, const std::string& eventId) const;
    std::optional<int32_t> ComputeDaysSinceInstall() const;
    const ActiveEventData* FindEvent(const std::string& source, const std::string& eventId) const;

    bool IsInitialized() const { return initialized_; }
    const std::vector<ActiveEventData>& ActiveEvents() const { return activeEvents_; }
    const std::vector<EligibleReward>& EligibleRewards() const { return eligibleRewards_; }
    // The values links are filled with (never logged).
    const LinkParameters& CurrentLinkParameters() const { return linkParameters_; }

    OffersEvent<const std::vector<EligibleReward>&> OnRewardsEligible;
    OffersEvent<const std::vector<ActiveEventData>&> OnActiveEventsChanged;

private:
    static engine::Task<> InitializeRoutine(std::shared_ptr<ExternalOffersCore> self, std::string adid);
    static engine::Task<> FetchAsync(std::shared_ptr<ExternalOffersCore> self);
    static engine::Task<> NotifyRoutine(std::shared_ptr<ExternalOffersCore> self, std::vector<std::string> ids);
    void Log(const std::string& line) const;

    std::shared_ptr<IExternalOffersTransport> transport_;
    LinkParameters linkParameters_;
    std::function<void(const std::string&)> urlOpener_;
    std::function<void(const std::string&)> assetTokenSetter_;
    ErrorReporter errorReporter_;
    Configs::StringMap ctaLinks_;
    std::optional<AttributionInfo> attribution_;
    std::optional<engine::DateTime> installDate_;
    std::string adid_;
    bool initialized_ = false;
    std::vector<ActiveEventData> activeEvents_;
    std::vector<EligibleReward> eligibleRewards_;
};

}  // namespace Zantu::ExternalOffers::Core
