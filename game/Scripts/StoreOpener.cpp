/*
 * Tries to open an app's store page by ever wider means, stopping at the first that reports
 * success. Both intent attempts go through one replaceable hook, and the web page is the last
 * resort.
 */
#include "Scripts/StoreOpener.h"

#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/Runtime.h"

namespace {
// Calling an empty std::function throws, so an unset hook is tested first and counts as a failed
// start.
bool Start(const StoreOpener::Intent& intent) { return StoreOpener::startActivity && StoreOpener::startActivity(intent); }
}  // namespace

std::string StoreOpener::MarketAddress(const std::string& packageName) { return "market://details?id=" + packageName; }
std::string StoreOpener::WebAddress(const std::string& packageName) {
    return "https://play.google.com/store/apps/details?id=" + packageName;
}

bool StoreOpener::TryOpenLimited(const std::string& packageName, const std::string& targetStorePkg) {
    return Start({"android.intent.action.VIEW", MarketAddress(packageName), targetStorePkg});
}

void StoreOpener::OpenGooglePlay(const std::string& packageName, const std::string& targetStorePkg) {
    if (TryOpenLimited(packageName, targetStorePkg)) return;
    // With an empty target the first attempt was already unlimited, so repeating it would gain
    // nothing.
    if (!targetStorePkg.empty() && Start({"android.intent.action.VIEW", MarketAddress(packageName), ""})) return;
    engine::Debug::Log("Store app unavailable; opening the store's web page");
    engine::Application::OpenURL(WebAddress(packageName));
}

void StoreOpener::OpenStore(const std::string& androidPackageName, const std::string& androidTargetStorePkg,
                            const std::string& /*iosAppId*/) {
    // The iOS id is accepted but not used here.
    OpenGooglePlay(androidPackageName, androidTargetStorePkg);
}

namespace {
// Back to the platform's own way of opening a store page.
const engine::ResetHook kReset("store opener", [] { StoreOpener::startActivity = nullptr; });
}  // namespace
