#include "Scripts/SettingCtrl.h"

#include "Scripts/AppWindow.h"
#include "Scripts/AudioManager.h"
#include "Scripts/DataManager.h"
#include "Scripts/FirebaseManager.h"
#include "Scripts/HomeManager.h"
#include "Scripts/LifeSystemManager.h"
#include "Scripts/ScenePlayManager.h"
#include "Scripts/ShareCtrl.h"
#include "Scripts/ThemeManagement.h"
#include "engine/Runtime.h"

namespace {
constexpr AppWindow::Name kPopup = AppWindow::Name::SettingPopup;
void Report(AppWindow::PopupAction action) { FirebaseManager::ReportPopupInteraction(kPopup, action); }
engine::Image* ToggleImage(const engine::Ref<engine::Button>& b) { return b ? b->GetComponent<engine::Image>() : nullptr; }
}  // namespace

void SettingCtrl::Awake() {
    SoundCtrlBtnImage = ToggleImage(SettingSoundButton);
    VibrationCtrlBtnImage = ToggleImage(SettingVibrationButton);
    struct Binding {
        engine::Ref<engine::Button>& button;
        void (SettingCtrl::*handler)();
    } bindings[] = {
        {SettingOpenButton, &SettingCtrl::EnterSettingPanel}, {SettingExitButton, &SettingCtrl::ExitSettingPanel},
        {SettingContinueButton, &SettingCtrl::OnContinueClicked}, {SettingThemeButton, &SettingCtrl::OnThemeClicked},
        {SettingSoundButton, &SettingCtrl::OnSoundClicked}, {SettingVibrationButton, &SettingCtrl::OnVibrationClicked},
        {SettingShareButton, &SettingCtrl::OnShareClicked},
    };
    for (const Binding& b : bindings)
        if (engine::Button* button = b.button.Get()) button->onClick.Add(this, b.handler);
}

void SettingCtrl::Start() {
    if (engine::Button* b = SettingOpenButton.Get()) SettingButtonPosition = b->transform()->position();
}

bool SettingCtrl::IsPanelShown() const {
    engine::GameObject* p = SettingPanel.Get();
    return p && p->activeSelf();
}

void SettingCtrl::RefreshToggleImages() {
    const AudioManager& audio = AudioManager::Instance();
    const DataManager& data = DataManager::Instance();
    if (engine::Image* img = SoundCtrlBtnImage.Get()) img->SetSprite(data.AudioEnable() ? audio.SoundOnSprite : audio.SoundOffSprite);
    if (engine::Image* img = VibrationCtrlBtnImage.Get())
        img->SetSprite(data.ShakeEnable() ? audio.VibrationOnSprite : audio.VibrationOffSprite);
}

void SettingCtrl::EnterSettingPanel() {
    AudioManager::Instance().PlayAudioButtonPress();
    if (engine::GameObject* p = SettingPanel.Get()) p->SetActive(true);
    RefreshToggleImages();
    FirebaseManager::ReportWindowOpen(kPopup);
}

void SettingCtrl::Hide() {
    if (engine::GameObject* p = SettingPanel.Get()) p->SetActive(false);
    FirebaseManager::ReportWindowClose(kPopup);
}

void SettingCtrl::ExitSettingPanel() {
    AudioManager::Instance().PlayAudioButtonPress();
    Hide();
}

void SettingCtrl::OnContinueClicked() {
    AudioManager::Instance().PlayAudioButtonPress();
    Report(AppWindow::PopupAction::ReturnHome);
    ScenePlayManager* driver = ScenePlayManager::Instance();
    const bool moved = driver && driver->HasMoved();
    if (DataManager::Instance().RemoteConfigData().life_system_enable && moved) {
        if (LifeSystemManager* lives = LifeSystemManager::Instance())
            lives->OpenLevelLoseConfirmPopup(LifeSystemManager::LevelLoseConfirmType::RETURN_HOME);
    } else {
        if (driver) driver->StopPlay();
        if (HomeManager* home = HomeManager::Instance()) home->OpenHomePanel(false);
    }
    Hide();
}

void SettingCtrl::OnThemeClicked() {
    AudioManager::Instance().PlayAudioButtonPress();
    Report(AppWindow::PopupAction::OpenTheme);
    ThemeManagement* themes = ThemeManagement::Instance();
    if (DataManager::Instance().IsContainerOnlyShowPeek) {
        if (themes) themes->PlayThemeDisableRemindAnim();
        return;
    }
    if (themes) themes->ThemeChoose();
    Hide();
}

void SettingCtrl::OnSoundClicked() {
    // Reported first; the click plays after the flip, so it is heard only when sound came on.
    Report(AppWindow::PopupAction::ToggleSound);
    DataManager& data = DataManager::Instance();
    data.SetAudioEnable(!data.AudioEnable());
    AudioManager& audio = AudioManager::Instance();
    audio.PlayAudioButtonPress();
    audio.BackgroundMusicVolumeCheck();
    RefreshToggleImages();
}

void SettingCtrl::OnVibrationClicked() {
    Report(AppWindow::PopupAction::ToggleVibration);
    DataManager& data = DataManager::Instance();
    data.SetShakeEnable(!data.ShakeEnable());
    AudioManager::Instance().SoftShakeCtrl();
    RefreshToggleImages();
}

void SettingCtrl::OnShareClicked() {
    AudioManager::Instance().PlayAudioButtonPress();
    Report(AppWindow::PopupAction::Share);
    ShareCtrl::ShareGame("Setting");
}

namespace {
// Measured again by the next settings button.
const engine::ResetHook kReset("setting button position", [] { SettingCtrl::SettingButtonPosition = {}; });
}  // namespace
