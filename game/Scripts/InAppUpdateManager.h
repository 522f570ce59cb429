#pragma once
// InAppUpdateManager: the update check run once at the end of loading, and its popup.
//
// The popup opens when in_app_update_android_priority is 0 or more, the configured version and the
// app's version are both non-empty and the app's version is lower (compared in 4 parts): forced
// (no way to close it) from priority 4, optional below.  Versions are split at "."; a piece that
// does not read as a decimal integer (or overflows) counts as 0, missing pieces as 0, so 1.2 is
// lower than 1.10, 1.2.0.0 equals 1.2 and 1.2.x equals 1.2.0.
#include <string>
#include <vector>

#include "Scripts/PopupView.h"
#include "Scripts/Singleton.h"
#include "engine/Object.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

class InAppUpdateManager : public Singleton<InAppUpdateManager> {
public:
    static constexpr int VERSION_PARTS = 4;
    static constexpr int FORCE_PRIORITY = 4;

    PopupView updatePanel{AppWindow::Name::InAppUpdatePopup};
    engine::Ref<engine::Text> updateInfo;
    engine::Ref<engine::Button> exitButton;
    engine::Ref<engine::Button> forceUpdateButton;
    engine::Ref<engine::Button> flexibleUpdateButton;
    engine::Ref<engine::Button> flexibleLaterButton;
    engine::Ref<engine::GameObject> forceButtonList;
    engine::Ref<engine::GameObject> flexibleButtonList;

    static std::vector<int> VersionParse(const std::string& v, int maxParts);
    static bool IsVersionLower(const std::string& current, const std::string& target, int maxParts);

    void CheckVerstion();
    void OpenUpdatePanel(bool isForce, const std::string& info);
    void OnUpdateButtonClicked();
    void OnExitButtonClicked();
    // Binds the popup's buttons (the scene builder calls it once it has set the references).
    void BindButtons();
    bool IsPanelShown() const;
    bool IsForced() const { return isForce; }

private:
    bool isForce = false;
};
