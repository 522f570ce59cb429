/*
 * Fetches a user's active events and eligible rewards through the transport, keeps them, announces
 * them to subscribers and opens event links. A URL opener must be set before InitializeAsync, and
 * RefreshAsync needs that to have completed. Wrong call order throws, while a failed backend call
 * is logged and reported under an error key. The link parameters gathered from registration and
 * from each fetch are filled into the link template when OpenEventLink runs.
 */
#include "Zantu/ExternalOffers/Scripts/Core/ExternalOffersCore.h"

#include <iostream>
#include <stdexcept>

#include "Zantu/ExternalOffers/Scripts/Core/OffersErrorKeys.h"
#include "Zantu/ExternalOffers/Scripts/Core/OffersLogText.h"
#include "engine/Clock.h"
#include "engine/Settle.h"
#include "engine/Url.h"

namespace Zantu::ExternalOffers::Core {

ExternalOffersCore::Logger& ExternalOffersCore::ErrorLogger() {
    // One logger shared by all instances, created on first use. It is returned by reference so
    // that it can be replaced; an empty one silences Log.
    static Logger logger = [](const std::string& line) { std::cerr << "[ExternalOffersCore] " << line << std::endl; };
    return logger;
}

ExternalOffersCore::ExternalOffersCore(std::shared_ptr<IExternalOffersTransport> transport)
    : transport_(std::move(transport)) {
    if (!transport_) throw std::invalid_argument("transport");
}

void ExternalOffersCore::Log(const std::string& line) const {
    if (const auto& logger = ErrorLogger()) logger(line);
}

void ExternalOffersCore::RegisterLinkParameters(const LinkParameters& parameters) {
    for (const auto& [k, v] : parameters) linkParameters_[k] = v;
}

void ExternalOffersCore::SetCtaLinks(const std::optional<Configs::StringMap>& ctaLinks) {
    // Replaces the whole set, and no value clears it, whereas RegisterLinkParameters merges into
    // what is there.
    ctaLinks_.clear();
    if (ctaLinks) ctaLinks_ = *ctaLinks;
}

void ExternalOffersCore::ReportError(const std::string& key, const std::string& message) {
    if (errorReporter_) errorReporter_(key, message);
}

engine::Task<> ExternalOffersCore::InitializeAsync(std::string adid) {
    // The routine receives a shared_ptr to this object, which keeps it alive across the awaits.
    // The object must therefore be owned by a shared_ptr.
    return InitializeRoutine(shared_from_this(), std::move(adid));
}

engine::Task<> ExternalOffersCore::InitializeRoutine(std::shared_ptr<ExternalOffersCore> self, std::string adid) {
    if (!self->urlOpener_) throw std::logic_error("SetUrlOpener must be called before InitializeAsync.");
    if (adid.empty()) throw std::invalid_argument("adid must be non-empty.");
    self->adid_ = adid;
    co_await FetchAsync(self);
    // FetchAsync returns normally after a backend failure, so this is reached then too and
    // RefreshAsync can be used to try again.
    self->initialized_ = true;
}

engine::Task<> ExternalOffersCore::RefreshAsync() {
    // This method is not a coroutine, so the exception comes straight from the call and not
    // through the returned task.
    if (!initialized_) throw std::logic_error("InitializeAsync must complete before RefreshAsync.");
    return FetchAsync(shared_from_this());
}

engine::Task<> ExternalOffersCore::FetchAsync(std::shared_ptr<ExternalOffersCore> self) {
    // Settle hands back a failure as a result to test, so it can be reported below. On failure the
    // earlier lists stay and no event is raised.
    auto answered = co_await engine::Settle([&] { return self->transport_->GetUserDataAsync(self->adid_, self->attribution_); });
    if (!answered) {
        const std::string failure = OffersLogText(answered.Error());
        self->Log("GetUserData failed: " + failure);
        self->ReportError(OffersErrorKeys::BackendUnreachable, "getUserData failed: " + failure);
        co_return;
    }
    UserInfoResponse& response = answered.Value();
    // A missing or empty id leaves the one from an earlier fetch in place.
    if (response.NetworkId && !response.NetworkId->empty()) self->linkParameters_["network_id"] = *response.NetworkId;
    if (response.AssetToken && !response.AssetToken->empty() && self->assetTokenSetter_)
        self->assetTokenSetter_(*response.AssetToken);
    // Both lists are replaced before either event is raised, so subscribers never see new rewards
    // beside old events.
    self->activeEvents_ = std::move(response.ActiveEvents);
    self->eligibleRewards_ = std::move(response.EligibleRewards);
    // Copies: a subscriber may start another fetch that replaces the lists.
    if (!self->eligibleRewards_.empty()) {
        const auto rewards = self->eligibleRewards_;
        self->OnRewardsEligible.Raise(rewards);
    }
    // Raised after every successful fetch, even with an empty list, so subscribers learn that
    // events have ended; rewards are raised just when there are some.
    const auto events = self->activeEvents_;
    self->OnActiveEventsChanged.Raise(events);
}

engine::Task<> ExternalOffersCore::NotifyRewardClaimedAsync(std::vector<std::string> rewardIds) {
    return NotifyRoutine(shared_from_this(), std::move(rewardIds));
}

engine::Task<> ExternalOffersCore::NotifyRoutine(std::shared_ptr<ExternalOffersCore> self, std::vector<std::string> ids) {
    if (ids.empty()) co_return;
    auto notified = co_await engine::Settle(
        [&] { return self->transport_->NotifyRewardClaimedAsync(self->adid_, ids, self->ComputeDaysSinceInstall()); });
    if (notified) co_return;
    const std::string failure = OffersLogText(notified.Error());
    self->Log("NotifyRewardClaimed failed: " + failure);
    self->ReportError(OffersErrorKeys::RewardClaimFailed, "rewardClaimed call failed: " + failure);
}

std::optional<int32_t> ExternalOffersCore::ComputeDaysSinceInstall() const {
    if (!installDate_) return std::nullopt;
    // Compares dates and not hours: installed at 23:00, the count is 1 two hours later. An install
    // date in the future counts as 0.
    const int64_t days = (engine::Clock::UtcNow().Date() - installDate_->Date()).Ticks() / engine::TimeSpan::TicksPerDay;
    return static_cast<int32_t>(days < 0 ? 0 : days);
}

const ActiveEventData* ExternalOffersCore::FindEvent(const std::string& source, const std::string& eventId) const {
    // The pointer refers into activeEvents_, so the next successful fetch invalidates it.
    for (const auto& e : activeEvents_)
        if (e.Source == source && e.EventId == eventId) return &e;
    return nullptr;
}

std::optional<std::string> ExternalOffersCore::ResolveCtaLink(const std::string& source, const std::string& eventId) const {
    // The event's own link comes first, then the source's. An empty link counts as absent and
    // falls through.
    if (auto it = ctaLinks_.find(source + "." + eventId); it != ctaLinks_.end() && !it->second.empty()) return it->second;
    if (auto it = ctaLinks_.find(source); it != ctaLinks_.end() && !it->second.empty()) return it->second;
    return std::nullopt;
}

void ExternalOffersCore::OpenEventLink(const std::string& source, const std::string& eventId) {
    // This key is for messages; the lookups below use the raw source and event id.
    const std::string key = OffersLogText(source) + "." + OffersLogText(eventId);
    if (!urlOpener_) {
        Log("OpenEventLink: URL opener not registered.");
        return;
    }
    if (!FindEvent(source, eventId)) {
        Log("OpenEventLink: no active event with source=" + OffersLogText(source) + " eventId=" + OffersLogText(eventId));
        return;
    }
    const std::optional<std::string> linkTemplate = ResolveCtaLink(source, eventId);
    if (!linkTemplate) {
        const std::string note = " (looked up \"" + key + "\" then \"" + OffersLogText(source) + "\").";
        Log("OpenEventLink: no CtaLink for source=" + OffersLogText(source) + " eventId=" + OffersLogText(eventId) + note);
        ReportError(OffersErrorKeys::CtaLinkMissing, "No CTA link for " + key + note);
        return;
    }
    // Working on a copy lets this event's source and event_id override registered values without
    // staying behind for the next link.
    LinkParameters parameters = linkParameters_;
    parameters["source"] = source;
    parameters["event_id"] = eventId;
    const std::string link = LinkResolver::Resolve(*linkTemplate, parameters);
    // The template is checked as well as the finished link, because once the parameters are filled
    // in, the result no longer shows whether one of them supplied the host.
    if (LinkResolver::TemplatePicksHost(*linkTemplate) || !engine::Url::IsSafeExternalLink(link)) {
        Log("OpenEventLink: the CTA link of " + key + " is not an absolute http(s) link with a fixed host; not opened.");
        ReportError(OffersErrorKeys::CtaLinkMissing, "No usable CTA link for " + key + ": not an absolute http(s) link with a fixed host.");
        return;
    }
    urlOpener_(link);
}

}  // namespace Zantu::ExternalOffers::Core
