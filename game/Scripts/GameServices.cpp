#include "GameServices.h"

#include "AdjustCtrl/AdjustManager.h"
#include "DataManager.h"
#include "FacebookManager.h"
#include "FirebaseManager.h"
#include "GameAnalyticsManager.h"
#include "TimerManager.h"

void GameServices::StartLongLivedServices() {
    DataManager::Instance();
    TimerManager::Instance();
    AdjustManager::Instance();
    FacebookManager::Instance();
    GameAnalyticsManager::Instance();
    FirebaseManager::Instance();
}
