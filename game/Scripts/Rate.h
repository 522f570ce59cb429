#pragma once
// Rate: the rating popup offered after classic wins, and its thank-you popup.
//
// Offered when DataManager.RateLevel is 0 or more and the classic level has reached it (a fresh
// install first at level 10).  Later asks again 10 levels on; rating with any number of stars
// stops the question for good.  Five stars open the game's store page; fewer show the thank-you
// popup.  The rating popup closes whatever the store opener manages.
#include <vector>

#include "Scripts/PopupView.h"
#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/ui/Image.h"
#include "engine/ui/Selectable.h"

class Rate : public engine::Component {
public:
    static Rate* Instance() { return instance_.Get(); }

    PopupView panelRate{AppWindow::Name::UserRatePopup};
    std::vector<engine::Ref<engine::Image>> starList;
    engine::Ref<engine::Button> rateButton;
    engine::Ref<engine::Button> rateLaterButton;
    engine::Ref<engine::Button> rateAfterButton;
    PopupView panelRateAfter{AppWindow::Name::UserRateFinishPopup};
    std::string imgSpriteStarOn = "star";
    std::string imgSpriteStarOff = "star_off";

    int RateValue() const { return rateValue; }

    // Opens the rating popup when it is due; whether it did.  Acts on the play scene's instance
    // (none: false).
    static bool CheckRateStatus();
    bool CheckRateStatusNow();
    void SetRateValue(int n);
    void Star1Click() { SetRateValue(1); }
    void Star2Click() { SetRateValue(2); }
    void Star3Click() { SetRateValue(3); }
    void Star4Click() { SetRateValue(4); }
    void Star5Click() { SetRateValue(5); }
    void OnRateLaterClicked();
    void OnRateClicked();
    void OnRateAfterContinueClicked();

protected:
    void Awake() override;
    void OnDestroy() override {
        if (instance_.Get() == this) instance_ = nullptr;
    }

private:
    void OpenRatePanel();
    void ShowStars(int n);
    static inline engine::Ref<Rate> instance_;
    int rateValue = 0;
};
