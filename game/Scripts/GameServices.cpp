/*
 * Asks for each singleton's Instance() so that it exists; the returned references are not needed.
 * The data store comes first and the backend last.
 */
#include "Scripts/GameServices.h"

#include "Scripts/AdjustCtrl/AdjustManager.h"
#include "Scripts/DataManager.h"
#include "Scripts/FacebookManager.h"
#include "Scripts/FirebaseManager.h"
#include "Scripts/GameAnalyticsManager.h"
#include "Scripts/TimerManager.h"

void GameServices::StartLongLivedServices() {
    DataManager::Instance();
    TimerManager::Instance();
    AdjustManager::Instance();
    FacebookManager::Instance();
    GameAnalyticsManager::Instance();
    FirebaseManager::Instance();
}
