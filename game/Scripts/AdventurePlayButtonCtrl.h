#pragma once
// AdventurePlayButtonCtrl: the adventure button of the play screen and the home panel.
//
// It shows the event's countdown ("{0}d", "{0}h", "{0}m", else "1m") and the tickets out of 5, the
// event theme's balls, a lock or a back icon and a one-time reminder bubble.  A tap while no event
// runs shows the disabled reminder; otherwise it opens the adventure panel.  While lives are on, a
// tap with no life left opens the refill popup instead, and a tap during an adventure level in
// which a move was made asks to confirm leaving (a life is spent; the confirmation opens the
// panel).  The animator flag "enable" follows IsAdventureButtonActive.
#include <string>
#include <vector>

#include "engine/Animator.h"
#include "engine/Component.h"
#include "engine/DateTime.h"
#include "engine/ui/UI.h"

class AdventureRewardCard_Theme;

class AdventurePlayButtonCtrl : public engine::Component, public engine::IPointerDownHandler, public engine::IPointerUpHandler {
public:
    engine::Ref<engine::Image> buttonBackgroundImage;
    engine::Ref<engine::Image> rewardCardBackgroundImage;
    // The two backgrounds' own colours, read at creation: a press darkens them, a release restores them.
    engine::Color buttonBackgroundBaseColor{1, 1, 1, 1};
    engine::Color rewardCardBackgroundBaseColor{1, 1, 1, 1};
    engine::Ref<AdventureRewardCard_Theme> rewardCardThemeCtrl;
    engine::Ref<engine::Image> lockIconImage;
    engine::Ref<engine::GameObject> backIconObj;
    engine::Ref<engine::Text> leftTimeText;
    engine::Ref<engine::Text> leftTicketText;
    engine::Ref<engine::GameObject> remindObj;
    engine::Ref<engine::EventTrigger> remindEventTrigger;
    engine::Ref<engine::Text> remindText;

    bool IsAdventureButtonActive() const { return isAdventureButtonActive; }
    void SetIsAdventureButtonActive(bool v) { isAdventureButtonActive = v; }

    // The countdown label for a time left.
    static std::string LeftTimeLabel(engine::TimeSpan left);
    void SetButtonInfo(engine::TimeSpan leftTimeSpan, int ticketNum, int ticketMaxNum);
    void SetThemeState(bool active);
    void SetThemeIndex(int index);
    void SetThemeEffectActive(bool active);
    void RefreshButtonView();
    void SetBackIconState(bool active);
    void SetLockIconState(bool active);
    void SetRemindState(bool enable, const std::string& str);
    void OnRemindClick();
    void OnButtonClicked();

    void OnPointerDown(engine::PointerEventData& e) override;
    void OnPointerUp(engine::PointerEventData& e) override;
    void SetPressedLook(bool pressed);

protected:
    void Awake() override;

private:
    engine::Ref<engine::Button> button;
    engine::Ref<engine::Animator> ator;
    bool isAdventureButtonActive = false;
};
