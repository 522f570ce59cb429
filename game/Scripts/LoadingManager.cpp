#include "Scripts/LoadingManager.h"

#include "Scripts/DataManager.h"
#include "Scripts/ScenePlayManager.h"

void LoadingManager::OpenLoadingPanel() {
    DataManager& data = DataManager::Instance();
    data.SetIsLoadFinished(true);
    if (data.IsGuideModeFinished()) {
        data.GameMode = MapManager::GameMode::CLASSIC;
    } else {
        data.GameMode = MapManager::GameMode::GUIDE;
        data.guideLevel = 1;
    }
    if (ScenePlayManager* driver = ScenePlayManager::Instance()) {
        driver->ContainersClear();
        driver->LevelStart();
    }
}
