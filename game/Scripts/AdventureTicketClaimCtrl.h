#pragma once
// AdventureTicketClaimCtrl: the ticket popup.  Tickets out of 5 and, below 5, the wait for the next
// free one.  While the wait is longer than the remote threshold (default 7:30) it offers a boost
// that halves the wait, otherwise a claim of one ticket, both through the advertisement-or-ticket
// chooser.  With the clock not trusted the wait reads "Time Syncing..." and the button is disabled.
#include <string>

#include "engine/Component.h"
#include "engine/DateTime.h"
#include "engine/Routine.h"
#include "engine/ui/UI.h"

class AdventureTicketClaimCtrl : public engine::Component {
public:
    engine::Ref<engine::GameObject> panel;
    engine::Ref<engine::Image> backgroundImage;
    engine::Ref<engine::Text> leftTicketText;
    engine::Ref<engine::GameObject> nextTicketTimeRootObj;
    engine::Ref<engine::Text> leftTimeText;
    engine::Ref<engine::Text> claimInfoText;
    engine::Ref<engine::Button> ticketClaimButton;
    engine::Ref<engine::Button> leftTimeBoostButton;
    engine::Ref<engine::Button> exitButton;
    engine::Ref<engine::GameObject> ticketClaimAnimObj;
    engine::Ref<engine::GameObject> timeBoostAnimObj;
    engine::Ref<engine::Text> timeBoostAnimTicketText;
    engine::Ref<engine::Text> timeBoostAnimLeftTimeText;
    bool ticketNumRefreshPaused = false;
    bool leftTimeRefreshPaused = false;

    static std::string WaitText(engine::TimeSpan left);
    void RefreshView();
    void SetLeftTicket(int ticket, int ticketMax);
    void SetLeftTimeText(engine::TimeSpan leftTimeSpan);
    void SetTicketButtonState(bool isActive, engine::TimeSpan leftTimeSpan);
    void OnTicketClaimClicked();
    void OnLeftTimeBoostClicked();
    void OnExitClicked();

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void StopAnims();
    engine::Routine FadeInAnim(float duration);
    engine::Routine TicketClaimAnim(float duration);
    engine::Routine TimeBoostAnim(float duration, engine::TimeSpan start, engine::TimeSpan end, std::string ticketStr);
    engine::RoutineHandle fadeAnim, ticketClaimAnim, timeBoostAnim;
};
