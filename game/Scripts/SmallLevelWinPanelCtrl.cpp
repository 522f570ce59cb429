#include "Scripts/SmallLevelWinPanelCtrl.h"

#include "Scripts/AudioManager.h"
#include "Scripts/DataManager.h"
#include "Scripts/ScenePlayManager.h"
#include "engine/ui/UI.h"

void SmallLevelWinPanelCtrl::Awake() {
    if (engine::Button* next = nextPureButton.Get()) next->onClick.Add(this, &SmallLevelWinPanelCtrl::NextLevel);
}

void SmallLevelWinPanelCtrl::OnEnable() {
    // The counter has already moved on to the next level.
    if (engine::Text* t = levelText.Get()) t->SetText("Level " + std::to_string(DataManager::Instance().Level() - 1));
}

void SmallLevelWinPanelCtrl::NextLevel() {
    AudioManager::Instance().PlayAudioButtonPress();
    if (ScenePlayManager* driver = ScenePlayManager::Instance()) {
        driver->ContainersClear();
        driver->LevelStart();
    }
}
