/*
 * Builds diagnostic text for external offers and sends it to the engine's info log under one
 * prefix. The Log methods for events, start-up and rewards assemble their line from cleaned values
 * and pass it to Log. Lists come as pointers, and a null list is logged as a count of 0.
 */
#include "Scripts/ExternalOffers/ExternalOffersDebug.h"

#include "engine/Debug.h"
#include "engine/Parse.h"

using namespace Zantu::ExternalOffers;

// Blank text becomes a visible marker, and the result is an own string, so it can outlive a
// temporary argument.
std::string ExternalOffersDebug::Safe(std::string_view value) {
    const std::string_view trimmed = engine::Parse::Trim(value);
    return trimmed.empty() ? std::string("<empty>") : std::string(trimmed);
}

std::string ExternalOffersDebug::EventKey(std::string_view source, std::string_view eventId) {
    // Each half is cleaned on its own: " shop " with a blank id gives "shop.<empty>".
    return Safe(source) + "." + Safe(eventId);
}

void ExternalOffersDebug::Log(const std::string& message) { engine::Debug::Log(Prefix + message); }

void ExternalOffersDebug::LogEvent(const std::string& action, const std::string& source, const std::string& eventId) {
    Log(action + ". event=" + EventKey(source, eventId));
}

void ExternalOffersDebug::LogInitStarted(const ExternalOffersInitParams& p, bool useFakeTransport) {
    // A missing app id reads as "<empty>", a missing install date as "<null>". The date uses the
    // round-trip format "O".
    Log("Initialization started. app_id=" + Safe(p.AppId.value_or("")) + ", adid=" + Safe(p.Adid) +
        ", country=" + Safe(p.InstallCountry) + ", network=" + Safe(p.NetworkName) + ", campaign=" + Safe(p.Campaign) +
        ", advertising_id=" + Safe(p.AdvertisingId) +
        ", install_date=" + (p.InstallDate ? p.InstallDate->ToString("O") : std::string("<null>")) +
        ", fake_transport=" + (useFakeTransport ? "True" : "False"));
}

void ExternalOffersDebug::LogActiveEventsFetched(const std::vector<ActiveEventData>* events) {
    // The count comes before the null test, so even a null list leaves one line.
    Log("Active events fetched. count=" + std::to_string(events ? events->size() : 0));
    if (!events) return;
    for (const auto& e : *events) LogEvent("Active event", e.Source, e.EventId);
}

void ExternalOffersDebug::LogRewardsReceived(const std::vector<OfferRewardGrant>* grants) {
    Log("Rewards received. count=" + std::to_string(grants ? grants->size() : 0));
    if (!grants) return;
    // Logs the number of events and items in each grant, not the items themselves.
    for (const auto& g : *grants)
        Log("Reward grant. reward_id=" + Safe(g.RewardId()) + ", event=" + EventKey(g.Source(), g.EventId()) +
            ", event_count=" + std::to_string(g.EventIds().size()) + ", item_count=" + std::to_string(g.Items().size()));
}
