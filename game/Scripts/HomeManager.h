#pragma once
// HomeManager: the home panel between levels.  Opens and closes it, picks the one automatic popup
// shown as it opens, and counts the levels won outside the guide for that choice (it hears of each
// win from the driver's LevelWon, published before a won last guide level turns the mode to classic).
//
// The automatic popup, the first that fires:
//   after loading:  the holiday bundle (AutoLaunch), else the partner's home popup;
//   otherwise:      a pending partner popup; else, with 2 or more won levels, the holiday bundle
//                   (AutoAfter2Levels), which restarts the count when it opened; else the partner's
//                   home popup.
#include <functional>

#include "Scripts/IAPTypes.h"
#include "Scripts/PopupView.h"
#include "engine/Event.h"
#include "engine/Component.h"
#include "engine/Object.h"

class ScenePlayManager;

class HomeManager : public engine::Component {
public:
    static HomeManager* Instance() { return instance_.Get(); }

    PopupView homePanel{AppWindow::Name::HomePanel, {.layer = PopupLayer::Screen}};

    // Levels won outside the guide since launch or since the holiday popup that they triggered.
    static inline int completeLevelCount = 0;
    // Counts a won level unless the guide is being played.
    static void IncCompleteLevelCount();

    void OpenHomePanel(bool isOpenAfterLoading);
    void CloseHomePanel();
    bool IsHomePanelShown() const;

    // The popups the opening may show; empty: the real ones (the store and the partner promotion).
    struct AutoPopups {
        std::function<bool(IAPTypes::HolidayBundlePopupSource)> tryHolidayBundle;
        std::function<bool()> tryPendingPartnerPopup;
        std::function<bool()> tryPartnerHomePopup;
    };
    AutoPopups autoPopups;

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    void OnLevelWon() { IncCompleteLevelCount(); }
    void TryAutoPopup(bool isOpenAfterLoading);
    bool TryHolidayBundle(IAPTypes::HolidayBundlePopupSource source);
    bool TryPendingPartnerPopup();
    bool TryPartnerHomePopup();
    void RefreshHolidayBundleButton();
    static inline engine::Ref<HomeManager> instance_;
    // The driver's level wins, heard while this manager lives.
    engine::Connection levelWon;
    // The holiday-bundle button's 200 ms refresh, while the home panel is open.
    engine::Connection holidayRefresh;
};
