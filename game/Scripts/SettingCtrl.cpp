/*
 * Wires the settings popup's buttons to their handlers and turns each press into calls on the
 * game's managers. Awake looks up the two toggle images before anything can redraw them and
 * subscribes the handlers; Start then records where the open button stands. The on/off values live
 * in DataManager, so a toggle handler flips the value there and RefreshToggleImages redraws from
 * it. Every way of closing the popup goes through Hide.
 */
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
// Gives null when the button is not set, and RefreshToggleImages then skips that image, so a
// layout without one of the toggles still works.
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
    // Buttons that are not set are passed over, so their handlers are simply never subscribed
    // here.
    for (const Binding& b : bindings)
        if (engine::Button* button = b.button.Get()) button->onClick.Add(this, b.handler);
}

// The position is static and outlives this component: a later instance's Start overwrites it, and
// without an open button the earlier value stays until the reset hook zeroes it.
void SettingCtrl::Start() {
    if (engine::Button* b = SettingOpenButton.Get()) SettingButtonPosition = b->transform()->position();
}

bool SettingCtrl::IsPanelShown() const { return SettingPanel.IsOpen(); }

// Both images are redrawn from the stored values, so this must run after a flip; EnterSettingPanel
// also calls it because the values may have changed while the popup was closed.
void SettingCtrl::RefreshToggleImages() {
    const AudioManager& audio = AudioManager::Instance();
    const DataManager& data = DataManager::Instance();
    if (engine::Image* img = SoundCtrlBtnImage.Get()) img->SetSprite(data.AudioEnable() ? audio.SoundOnSprite : audio.SoundOffSprite);
    if (engine::Image* img = VibrationCtrlBtnImage.Get())
        img->SetSprite(data.ShakeEnable() ? audio.VibrationOnSprite : audio.VibrationOffSprite);
}

void SettingCtrl::EnterSettingPanel() {
    AudioManager::Instance().PlayAudioButtonPress();
    SettingPanel.Open();
    RefreshToggleImages();
}

void SettingCtrl::Hide() { SettingPanel.Close(); }

void SettingCtrl::ExitSettingPanel() {
    AudioManager::Instance().PlayAudioButtonPress();
    Hide();
}

void SettingCtrl::OnContinueClicked() {
    AudioManager::Instance().PlayAudioButtonPress();
    SettingPanel.Report(AppWindow::PopupAction::ReturnHome);
    ScenePlayManager* driver = ScenePlayManager::Instance();
    // Without a play manager this counts as not moved, which leads to the direct way home.
    const bool moved = driver && driver->HasMoved();
    // With lives enabled and a move made, play is not stopped here; only the confirm popup is
    // opened. With lives disabled or no move made, play stops and the home panel opens at once.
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
    SettingPanel.Report(AppWindow::PopupAction::OpenTheme);
    ThemeManagement* themes = ThemeManagement::Instance();
    // In this state the picker is not opened and the early return skips Hide, so the settings
    // popup stays up behind the reminder animation.
    if (DataManager::Instance().IsContainerOnlyShowPeek) {
        if (themes) themes->PlayThemeDisableRemindAnim();
        return;
    }
    if (themes) themes->ThemeChoose();
    Hide();
}

void SettingCtrl::OnSoundClicked() {
    // Reported first; the click plays after the flip, so it is heard only when sound came on.
    SettingPanel.Report(AppWindow::PopupAction::ToggleSound);
    DataManager& data = DataManager::Instance();
    data.SetAudioEnable(!data.AudioEnable());
    AudioManager& audio = AudioManager::Instance();
    audio.PlayAudioButtonPress();
    audio.BackgroundMusicVolumeCheck();
    RefreshToggleImages();
}

void SettingCtrl::OnVibrationClicked() {
    SettingPanel.Report(AppWindow::PopupAction::ToggleVibration);
    DataManager& data = DataManager::Instance();
    data.SetShakeEnable(!data.ShakeEnable());
    AudioManager::Instance().SoftShakeCtrl();
    RefreshToggleImages();
}

void SettingCtrl::OnShareClicked() {
    AudioManager::Instance().PlayAudioButtonPress();
    SettingPanel.Report(AppWindow::PopupAction::Share);
    ShareCtrl::ShareGame("Setting");
}

namespace {
// Measured again by the next settings button.
const engine::ResetHook kReset("setting button position", [] { SettingCtrl::SettingButtonPosition = {}; });
}  // namespace
