/*
 * Activates the app at once if the social service is already running; otherwise starts it and
 * activates from InitCallback once that succeeds.
 */
#include "Scripts/FacebookManager.h"

#include "engine/Debug.h"
#include "engine/MainThreadQueue.h"
#include "engine/Object.h"
#include "engine/Time.h"
#include "services/SocialService.h"

void FacebookManager::Init() {
    auto& social = services::SocialService::Instance();
    if (social.IsInitialized()) {
        social.ActivateApp();
        return;
    }
    // The callbacks can outlive the manager, so they hold this reference and test it on the main
    // thread, just before use.
    engine::Ref<FacebookManager> self(this);
    // A real client may call back on any thread: both callbacks are handed to the main thread.
    social.Init(
        [self] {
            engine::MainThreadQueue::Post([self] {
                if (auto* m = self.Get()) m->InitCallback();
            });
        },
        [self](bool isGameShown) {
            engine::MainThreadQueue::Post([self, isGameShown] {
                if (auto* m = self.Get()) m->OnGameVisibilityChanged(isGameShown);
            });
        });
}

void FacebookManager::InitCallback() {
    auto& social = services::SocialService::Instance();
    if (social.IsInitialized())
        social.ActivateApp();
    else
        engine::Debug::Log("Failed to Initialize the Facebook SDK");
}

// Sets the scale to exactly 1 on return; a different scale in force before the hiding isn't
// restored.
void FacebookManager::OnGameVisibilityChanged(bool isGameShown) { engine::Time::SetTimeScale(isGameShown ? 1.0f : 0.0f); }
