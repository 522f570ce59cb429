#pragma once
// The social service: initialised once with a completion callback and a callback for when it
// hides the game (its own screen covers it) or shows it again; it is told when the app activates.
// A real client may call both callbacks on any thread: callers hand them to the main thread
// (engine::MainThreadQueue). The local stand-in calls them on the main thread.
//
// The local stand-in completes initialisation a frame later (tests can make it fail), hides and
// shows the game on request (HideGame / ShowGame) and counts activations.
#include <functional>

namespace services {

class ISocialService {
public:
    virtual ~ISocialService() = default;
    virtual bool IsInitialized() const = 0;
    virtual void Init(std::function<void()> onInitComplete, std::function<void(bool isGameShown)> onGameVisibilityChanged) = 0;
    virtual void ActivateApp() = 0;
};

class LocalSocialService : public ISocialService {
public:
    bool IsInitialized() const override { return initialized_; }
    void Init(std::function<void()> onInitComplete, std::function<void(bool isGameShown)> onGameVisibilityChanged) override;
    void ActivateApp() override { ++activations_; }

    void SetInitFails(bool fails) { initFails_ = fails; }
    void HideGame();
    void ShowGame();
    int Activations() const { return activations_; }
    int InitCount() const { return inits_; }
    void Reset();

private:
    bool initialized_ = false;
    bool initFails_ = false;
    int activations_ = 0;
    int inits_ = 0;
    int generation_ = 0;
    std::function<void(bool)> onHide_;
};

// The game's social-service client.
class SocialService {
public:
    static ISocialService& Instance();
    static LocalSocialService& Local();
    // Null restores the local stand-in.
    static void Set(ISocialService* service);
    static void ResetForTests();
};

}  // namespace services
