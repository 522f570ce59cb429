#include "Scripts/Ad/MaxCommonCtrl.h"

#include "engine/MainThreadQueue.h"
#include "services/AdMediation.h"

void MaxCommonCtrl::Init(std::function<void()> onSdkInitialized) {
    services::IAdMediation& service = services::AdMediation::Get();
    // The service may report from any thread: the game hears it on the main thread.
    service.SetOnSdkInitialized([onSdkInitialized = std::move(onSdkInitialized)] {
        if (onSdkInitialized) engine::MainThreadQueue::RunOrPost(onSdkInitialized);
    });
    service.SetHasUserConsent(true);
    service.SetDoNotSell(false);
    service.InitializeSdk();
}
