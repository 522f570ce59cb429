#include "services/CloudBackend.h"

#include "engine/Clock.h"
#include "engine/Runtime.h"
#include "services/ServiceSlot.h"

namespace services {

namespace {
// Goes through the engine's clock, so server time follows whatever that clock reports.
int64_t DeviceUnixMs() { return engine::Clock::UtcNow().ToUnixTimeMilliseconds(); }

// Each slot is a static inside its function and is built at first use, so code that runs during
// static setup can already call it.
ServiceSlot<IBackendApp, LocalBackendApp>& AppSlot() {
    static ServiceSlot<IBackendApp, LocalBackendApp> s;
    return s;
}
ServiceSlot<IBackendAuth, LocalBackendAuth>& AuthSlot() {
    static ServiceSlot<IBackendAuth, LocalBackendAuth> s;
    return s;
}
ServiceSlot<ICloudFunctions, LocalCloudFunctions>& FunctionsSlot() {
    static ServiceSlot<ICloudFunctions, LocalCloudFunctions> s;
    return s;
}
ServiceSlot<IAnalytics, services::LocalAnalytics>& AnalyticsSlot() {
    static ServiceSlot<IAnalytics, services::LocalAnalytics> s;
    return s;
}
ServiceSlot<IBackendMessaging, LocalBackendMessaging>& MessagingSlot() {
    static ServiceSlot<IBackendMessaging, LocalBackendMessaging> s;
    return s;
}
ServiceSlot<IBackendInstallations, LocalBackendInstallations>& InstallationsSlot() {
    static ServiceSlot<IBackendInstallations, LocalBackendInstallations> s;
    return s;
}
}  // namespace

IBackendApp& CloudBackend::App() { return AppSlot().Get(); }
LocalBackendApp& CloudBackend::LocalApp() { return AppSlot().GetLocal(); }
void CloudBackend::SetApp(IBackendApp* app) { AppSlot().Set(app); }

IBackendAuth& CloudBackend::Auth() { return AuthSlot().Get(); }
LocalBackendAuth& CloudBackend::LocalAuth() { return AuthSlot().GetLocal(); }
void CloudBackend::SetAuth(IBackendAuth* auth) { AuthSlot().Set(auth); }

ICloudFunctions& CloudBackend::Functions() { return FunctionsSlot().Get(); }
LocalCloudFunctions& CloudBackend::LocalFunctions() { return FunctionsSlot().GetLocal(); }
void CloudBackend::SetFunctions(ICloudFunctions* functions) { FunctionsSlot().Set(functions); }
// Hands out the function itself by reference: a test assigns to it to move server time, and the
// change holds until ResetForTests puts the device clock back.
std::function<int64_t()>& CloudBackend::ServerClock() {
    static std::function<int64_t()> src = DeviceUnixMs;
    return src;
}
// Has no slot because it is no client of its own, only the data behind the local functions'
// answers.
LocalOffersBackend& CloudBackend::LocalOffers() {
    static LocalOffersBackend backend;
    return backend;
}

IAnalytics& CloudBackend::Analytics() { return AnalyticsSlot().Get(); }
LocalAnalytics& CloudBackend::LocalAnalyticsClient() { return AnalyticsSlot().GetLocal(); }
void CloudBackend::SetAnalytics(IAnalytics* analytics) { AnalyticsSlot().Set(analytics); }

IBackendMessaging& CloudBackend::Messaging() { return MessagingSlot().Get(); }
LocalBackendMessaging& CloudBackend::LocalMessaging() { return MessagingSlot().GetLocal(); }
void CloudBackend::SetMessaging(IBackendMessaging* messaging) { MessagingSlot().Set(messaging); }

IBackendInstallations& CloudBackend::Installations() { return InstallationsSlot().Get(); }
LocalBackendInstallations& CloudBackend::LocalInstallations() { return InstallationsSlot().GetLocal(); }
void CloudBackend::SetInstallations(IBackendInstallations* installations) { InstallationsSlot().Set(installations); }

namespace {
// Set by a reset: the saved values are read again on the next use, from the data folder as it is then.
bool g_remoteConfigStale = false;
}  // namespace

// The layer is built once and lives on, so references to it stay valid across resets and client
// changes; only its inner client and its values are renewed here.
PersistedRemoteConfig& CloudBackend::RemoteConfig() {
    static PersistedRemoteConfig layer(RemoteConfigService::Instance());
    // The client may have been replaced since the last call.
    layer.SetInner(RemoteConfigService::Instance());
    // Runs after SetInner, so the reload happens with the current client in place. The flag is
    // cleared first, which makes it one reload per reset, however many calls follow.
    if (g_remoteConfigStale) {
        g_remoteConfigStale = false;
        layer.Reload();
    }
    return layer;
}

void CloudBackend::ResetForTests() {
    AppSlot().Reset();
    AuthSlot().Reset();
    FunctionsSlot().Reset();
    AnalyticsSlot().Reset();
    MessagingSlot().Reset();
    InstallationsSlot().Reset();
    // Assigned by hand because no slot covers the clock; otherwise a test's clock would leak into
    // the next one.
    ServerClock() = DeviceUnixMs;
    LocalOffers().Reset();
    // Only a mark, since reloading now would read the data folder before a test has had the chance
    // to prepare it.
    g_remoteConfigStale = true;
}

namespace {
// Every reset world starts with the local stand-in as it was at launch.
const engine::ResetHook kReset("cloud backend", [] { CloudBackend::ResetForTests(); });
}  // namespace

}  // namespace services
