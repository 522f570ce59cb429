#include "Scripts/Ad/AdLoadingManager.h"

void AdLoadingManager::ShowAdLoading(const std::function<void()>& onAdLoadingFinished) {
    if (onAdLoadingFinished) onAdLoadingFinished();
}

void AdLoadingManager::Awake() { instance_ = this; }
