#pragma once
// StoreOpener: opens the store's page of an app.  First a view intent on "market://details?id=<pkg>"
// limited to the store app, then the same intent unlimited (any app that handles store addresses),
// then the store's web page through Application::OpenURL.
//
// This build has no Android activity: the intent starter is a hook that answers false unless a
// platform layer (or a test) sets it, so the web page is what opens on the desktop.
#include <functional>
#include <string>

class StoreOpener {
public:
    static constexpr const char* GAME_PACKAGE = "com.glintora.ballsort";
    static constexpr const char* GOOGLE_PLAY_PACKAGE = "com.android.vending";

    struct Intent {
        std::string action;       // "android.intent.action.VIEW"
        std::string data;         // the parsed store address
        std::string targetPackage;  // empty: not limited
    };
    // Starts an intent on the current activity; false when it cannot be started.
    static inline std::function<bool(const Intent&)> startActivity;

    static std::string MarketAddress(const std::string& packageName);
    static std::string WebAddress(const std::string& packageName);

    static void OpenGooglePlay(const std::string& packageName, const std::string& targetStorePkg);
    static void OpenStore(const std::string& androidPackageName, const std::string& androidTargetStorePkg,
                          const std::string& iosAppId);
    // The limited intent only, without fallbacks; false when it could not be started.
    static bool TryOpenLimited(const std::string& packageName, const std::string& targetStorePkg);
};
