#include "Scripts/Ad/MaxCommonCtrl.h"

#include "services/AdMediation.h"

void MaxCommonCtrl::Init(std::function<void()> onSdkInitialized) {
    services::IAdMediation& service = services::AdMediation::Get();
    service.SetOnSdkInitialized([onSdkInitialized = std::move(onSdkInitialized)] {
        if (onSdkInitialized) onSdkInitialized();
    });
    service.SetHasUserConsent(true);
    service.SetDoNotSell(false);
    service.InitializeSdk();
}
