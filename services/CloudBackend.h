#pragma once
// The cloud backend suite's entry points used by the game: the dependency check, authentication,
// remote configuration, callable functions, analytics, messaging and installation ids.
//
// Each is the local stand-in unless replaced (Set...(nullptr) restores it).  Remote configuration
// is the game's remote-configuration client behind a layer that keeps activated values across
// launches (PersistedRemoteConfig).  ResetForTests puts every stand-in back to its first state.
#include <cstdint>
#include <functional>

#include "services/Analytics.h"
#include "services/BackendApp.h"
#include "services/BackendAuth.h"
#include "services/BackendInstallations.h"
#include "services/BackendMessaging.h"
#include "services/CloudFunctions.h"
#include "services/LocalOffersBackend.h"
#include "services/PersistedRemoteConfig.h"

namespace services {

class CloudBackend {
public:
    static IBackendApp& App();
    static LocalBackendApp& LocalApp();
    static void SetApp(IBackendApp* app);

    static IBackendAuth& Auth();
    static LocalBackendAuth& LocalAuth();
    static void SetAuth(IBackendAuth* auth);

    static ICloudFunctions& Functions();
    static LocalCloudFunctions& LocalFunctions();
    static void SetFunctions(ICloudFunctions* functions);
    // Unix milliseconds that "getServerTime" answers (default: the device clock).
    static std::function<int64_t()>& ServerClock();
    // What the local "GetUserData" and "RewardClaimed" answer.
    static LocalOffersBackend& LocalOffers();

    static IAnalytics& Analytics();
    static services::LocalAnalytics& LocalAnalyticsClient();
    static void SetAnalytics(IAnalytics* analytics);

    static IBackendMessaging& Messaging();
    static LocalBackendMessaging& LocalMessaging();
    static void SetMessaging(IBackendMessaging* messaging);

    static IBackendInstallations& Installations();
    static LocalBackendInstallations& LocalInstallations();
    static void SetInstallations(IBackendInstallations* installations);

    // The remote-configuration client with activated values kept across launches.
    static PersistedRemoteConfig& RemoteConfig();

    static void ResetForTests();
};

}  // namespace services
