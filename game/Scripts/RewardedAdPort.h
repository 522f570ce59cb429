#pragma once
// RewardedAdPort: the one road by which the lives popups, the chooser and the level-win panels ask
// for a rewarded advertisement.  By default it asks the advertisement manager (`AdMgr`); a test or
// a tool may put a scripted stand-in in `script` to play the advertisement's outcomes itself.
//
//   if (!RewardedAdPort::IsLoaded()) { RewardedAdPort::PopupNotReady(); return; }
//   RewardedAdPort::Show("add_life", onPaidOut, onFailedOrClosed);
//
// The manager calls onFailed when the advertisement fails to show and also when it closes, paid
// out or not; callers make their own reward idempotent.
#include <functional>
#include <string>

class RewardedAdPort {
public:
    using Action = std::function<void()>;
    struct Script {
        std::function<bool()> isLoaded;
        std::function<void(const std::string& placement, Action onSuccess, Action onFailed)> show;
    };
    // Empty members fall back to the advertisement manager.
    static inline Script script;

    static bool IsLoaded();
    static void Show(const std::string& placement, Action onSuccess, Action onFailed);
    static void PopupNotReady();
};
