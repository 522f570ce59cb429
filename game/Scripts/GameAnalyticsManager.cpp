/*
 * Initialises the second analytics service on the first frame, before the readiness flag is set.
 */
#include "Scripts/GameAnalyticsManager.h"

#include "services/SecondAnalytics.h"

void GameAnalyticsManager::Start() {
    services::SecondAnalyticsService::Instance().Initialize();
    isInitialized = true;
}
