#pragma once
// ExternalOffersDebug: info-log lines about the external offers, for diagnosing a device.  Nothing
// in the game calls it by default.
#include <string>
#include <string_view>
#include <vector>

#include "Zantu/ExternalOffers/Scripts/ZantuExternalOffers.h"

class ExternalOffersDebug {
public:
    static constexpr const char* Prefix = "[ExternalOffersManager] ";

    static std::string Safe(std::string_view value);
    static std::string EventKey(std::string_view source, std::string_view eventId);
    static void Log(const std::string& message);
    static void LogEvent(const std::string& action, const std::string& source, const std::string& eventId);
    static void LogInitStarted(const Zantu::ExternalOffers::ExternalOffersInitParams& initParams, bool useFakeTransport);
    static void LogActiveEventsFetched(const std::vector<Zantu::ExternalOffers::ActiveEventData>* events);
    static void LogRewardsReceived(const std::vector<Zantu::ExternalOffers::OfferRewardGrant>* grants);
};
