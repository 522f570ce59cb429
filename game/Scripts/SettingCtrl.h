#pragma once
// SettingCtrl: the settings popup opened by the gear on the play screen: sound, vibration, the
// theme picker, sharing, and the way home (which costs a life once a move was made while lives
// are switched on, so it asks first).  The toggles persist at once in the plain store.
#include "Scripts/PopupView.h"
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/ui/Image.h"
#include "engine/ui/Selectable.h"

class SettingCtrl : public engine::Component {
public:
    PopupView SettingPanel{AppWindow::Name::SettingPopup};
    engine::Ref<engine::Button> SettingOpenButton;
    engine::Ref<engine::Button> SettingExitButton;
    engine::Ref<engine::Button> SettingContinueButton;
    engine::Ref<engine::Button> SettingThemeButton;
    engine::Ref<engine::Button> SettingSoundButton;
    engine::Ref<engine::Button> SettingVibrationButton;
    engine::Ref<engine::Button> SettingShareButton;
    engine::Ref<engine::Image> SoundCtrlBtnImage;      // found at creation
    engine::Ref<engine::Image> VibrationCtrlBtnImage;  // found at creation

    // The gear's world position, recorded at the first frame.
    static inline engine::Vector3 SettingButtonPosition{};

    void EnterSettingPanel();
    void ExitSettingPanel();
    void OnContinueClicked();
    void OnThemeClicked();
    void OnSoundClicked();
    void OnVibrationClicked();
    void OnShareClicked();
    bool IsPanelShown() const;

protected:
    void Awake() override;
    void Start() override;

private:
    void RefreshToggleImages();
    void Hide();
};
