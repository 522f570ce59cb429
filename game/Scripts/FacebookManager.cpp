#include "Scripts/FacebookManager.h"

#include "engine/Debug.h"
#include "engine/Object.h"
#include "engine/Time.h"
#include "services/SocialService.h"

void FacebookManager::Init() {
    auto& social = services::SocialService::Instance();
    if (social.IsInitialized()) {
        social.ActivateApp();
        return;
    }
    engine::Ref<FacebookManager> self(this);
    social.Init(
        [self] {
            if (auto* m = self.Get()) m->InitCallback();
        },
        [self](bool isGameShown) {
            if (auto* m = self.Get()) m->OnHideUnity(isGameShown);
        });
}

void FacebookManager::InitCallback() {
    auto& social = services::SocialService::Instance();
    if (social.IsInitialized())
        social.ActivateApp();
    else
        engine::Debug::Log("Failed to Initialize the Facebook SDK");
}

void FacebookManager::OnHideUnity(bool isGameShown) { engine::Time::SetTimeScale(isGameShown ? 1.0f : 0.0f); }
