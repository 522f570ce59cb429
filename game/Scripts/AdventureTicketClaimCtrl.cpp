/*
 * Drives a ticket popup from enable to disable. RefreshView redraws it from the data singletons at
 * once and then on each 200 ms timer action. A claim or boost click goes through the skip-ticket
 * chooser, whose callback changes the stored data first and starts a one-second animation only if
 * the popup is still showing. Two pause flags hold back the refresh while these animations run, so
 * each animation has to clear its flag, or StopAnims does it instead.
 */
#include "Scripts/AdventureTicketClaimCtrl.h"

#include <algorithm>

#include "Scripts/AdventureDataManager.h"
#include "Scripts/AdventureManager.h"
#include "Scripts/AdventurePopupFade.h"
#include "Scripts/AudioManager.h"
#include "Scripts/CoroutineHelper.h"
#include "Scripts/DataManager.h"
#include "Scripts/FirebaseManager.h"
#include "Scripts/SkipTicketManager.h"
#include "Scripts/TimerManager.h"
#include "engine/GameObject.h"
#include "engine/TextFormat.h"
#include "engine/Time.h"

using engine::TimeSpan;

namespace {
// The handle is cleared even when the routine has already ended, so callers can use this on an
// empty, finished or running handle alike.
void StopRoutine(engine::Component* owner, engine::RoutineHandle& h) {
    if (h.IsRunning()) owner->StopCoroutine(h);
    h = {};
}
}  // namespace

// Zero and negative waits share one text, so RefreshView can pass Zero to ask for it.
std::string AdventureTicketClaimCtrl::WaitText(TimeSpan left) {
    if (left.TotalSeconds() <= 0) return "Time Syncing...";
    return "Next Ticket in " + engine::ClockText(left, engine::ClockForm::MinutesSeconds);
}

void AdventureTicketClaimCtrl::Awake() {
    if (!backgroundImage) backgroundImage = GetComponent<engine::Image>();
    engine::Ref<AdventureTicketClaimCtrl> self(this);
    // Each handler holds a Ref instead of a raw pointer and resolves it at click time, so a click
    // after the component is gone does nothing.
    auto bind = [&](engine::Ref<engine::Button>& b, void (AdventureTicketClaimCtrl::*m)()) {
        if (engine::Button* button = b.Get()) button->onClick.AddFor(this, [self, m] {
            if (AdventureTicketClaimCtrl* c = self.Get()) (c->*m)();
        });
    };
    bind(ticketClaimButton, &AdventureTicketClaimCtrl::OnTicketClaimClicked);
    bind(leftTimeBoostButton, &AdventureTicketClaimCtrl::OnLeftTimeBoostClicked);
    bind(exitButton, &AdventureTicketClaimCtrl::OnExitClicked);
}

void AdventureTicketClaimCtrl::OnEnable() {
    // Drawn once before subscribing; otherwise old values could stay visible until the first timer
    // action.
    RefreshView();
    TimerManager::Instance().On200MsTimerAction.Add(this, &AdventureTicketClaimCtrl::RefreshView);
    StopRoutine(this, fadeAnim);
    fadeAnim = StartCoroutine(FadeInAnim(AdventurePopupFade::DURATION));
}

void AdventureTicketClaimCtrl::OnDisable() {
    // Pairs with the Add in OnEnable. Without it a hidden popup would go on refreshing, and
    // reopening it would subscribe again.
    TimerManager::Instance().On200MsTimerAction.Remove(this, &AdventureTicketClaimCtrl::RefreshView);
    StopAnims();
}

// A stopped routine never reaches its own last lines, so the animation objects are hidden and the
// pause flags cleared here. Otherwise a popup closed in mid-animation would reopen with its texts
// frozen.
void AdventureTicketClaimCtrl::StopAnims() {
    StopRoutine(this, fadeAnim);
    StopRoutine(this, ticketClaimAnim);
    StopRoutine(this, timeBoostAnim);
    if (engine::GameObject* o = ticketClaimAnimObj.Get()) o->SetActive(false);
    if (engine::GameObject* o = timeBoostAnimObj.Get()) o->SetActive(false);
    ticketNumRefreshPaused = leftTimeRefreshPaused = false;
}

void AdventureTicketClaimCtrl::RefreshView() {
    const int n = DataManager::Instance().AdventureTicketNum();
    // Must come before SetLeftTimeText, which skips its work when the row that this call shows or
    // hides is inactive.
    SetLeftTicket(n, AdventureDataManager::MAX_ADVENTURE_TICKET_NUM);
    // The wait can't be computed from an untrusted clock, so Zero stands in for it and both
    // buttons are disabled.
    if (!AdventureDataManager::IsClockTrusted()) {
        SetLeftTimeText(TimeSpan::Zero());
        SetTicketButtonState(false, TimeSpan::Zero());
        return;
    }
    const TimeSpan left = DataManager::Instance().AdventureNextFreeTicketClaimTime() - TimerManager::Instance().CurrentTime();
    SetLeftTimeText(left);
    SetTicketButtonState(n < AdventureDataManager::MAX_ADVENTURE_TICKET_NUM, left);
}

void AdventureTicketClaimCtrl::SetLeftTicket(int ticket, int ticketMax) {
    // The ticket is already stored when the claim animation starts; the old count stays on screen
    // until the flag clears and a later refresh draws the new one.
    if (ticketNumRefreshPaused) return;
    if (engine::Text* t = leftTicketText.Get()) t->SetText(std::to_string(ticket) + "/" + std::to_string(ticketMax));
    if (engine::GameObject* o = nextTicketTimeRootObj.Get()) o->SetActive(ticket < ticketMax);
    if (engine::Text* t = claimInfoText.Get())
        t->SetText(ticket < ticketMax ? "Wait a bit, or watch an AD to speed it up, or complete a daily task to claim a ticket."
                                      : "Tickets have reached the limit \r\nPlay an Adventure game now");
}

void AdventureTicketClaimCtrl::SetLeftTimeText(TimeSpan left) {
    const engine::GameObject* row = nextTicketTimeRootObj.Get();
    // Without a row object the text is still written; only a row that exists and is inactive skips
    // it.
    if (leftTimeRefreshPaused || (row && !row->activeSelf())) return;
    if (engine::Text* t = leftTimeText.Get()) t->SetText(WaitText(left));
}

void AdventureTicketClaimCtrl::SetTicketButtonState(bool isActive, TimeSpan left) {
    // Strictly greater: with a threshold of 7:30, a wait of 7:31 shows the boost button and one of
    // exactly 7:30 the claim button.
    const bool boost = left > DataManager::Instance().GameStartConfigs().AdventureTicketClaimThresholdTimeSpan;
    if (engine::Button* b = leftTimeBoostButton.Get()) {
        b->gameObject()->SetActive(boost);
        b->SetInteractable(isActive);
    }
    if (engine::Button* b = ticketClaimButton.Get()) {
        b->gameObject()->SetActive(!boost);
        b->SetInteractable(isActive);
    }
}

void AdventureTicketClaimCtrl::OnTicketClaimClicked() {
    AudioManager::Instance().PlayAudioButtonPress();
    FirebaseManager::ReportPopupInteraction(AppWindow::Name::AdventureTicketClaimPopup, AppWindow::PopupAction::Claimed);
    SkipTicketManager* chooser = SkipTicketManager::Instance();
    if (!chooser) return;
    engine::Ref<AdventureTicketClaimCtrl> self(this);
    chooser->OpenSkipTicketChoose(SkipTicketManager::SkipTicketRewardType::ADVENTURE_TICKET_CLAIM, 1, [self] {
        // Runs before the popup is checked, so the ticket is granted even if the popup was closed
        // in the meantime.
        AdventureDataManager::Instance().ClaimTicket();
        AdventureTicketClaimCtrl* c = self.Get();
        if (!c || !c->gameObject()->activeInHierarchy()) return;
        StopRoutine(c, c->ticketClaimAnim);
        c->ticketClaimAnim = c->StartCoroutine(c->TicketClaimAnim(1));
    });
}

void AdventureTicketClaimCtrl::OnLeftTimeBoostClicked() {
    AudioManager::Instance().PlayAudioButtonPress();
    FirebaseManager::ReportPopupInteraction(AppWindow::Name::AdventureTicketClaimPopup, AppWindow::PopupAction::Claimed);
    SkipTicketManager* chooser = SkipTicketManager::Instance();
    if (!chooser) return;
    engine::Ref<AdventureTicketClaimCtrl> self(this);
    chooser->OpenSkipTicketChoose(SkipTicketManager::SkipTicketRewardType::ADVENTURE_TICKET_LEFT_TIME_BOOST, 0, [self] {
        // The waits before and after the boost are kept as the two ends of the countdown
        // animation.
        const auto [before, after] = AdventureDataManager::Instance().BoostLeftTime();
        AdventureTicketClaimCtrl* c = self.Get();
        if (!c || !c->gameObject()->activeInHierarchy()) return;
        const std::string tickets = std::to_string(DataManager::Instance().AdventureTicketNum()) + "/" +
                                    std::to_string(AdventureDataManager::MAX_ADVENTURE_TICKET_NUM);
        StopRoutine(c, c->timeBoostAnim);
        c->timeBoostAnim = c->StartCoroutine(c->TimeBoostAnim(1, before, after, tickets));
    });
}

void AdventureTicketClaimCtrl::OnExitClicked() {
    AudioManager::Instance().PlayAudioButtonPress();
    if (AdventureManager* m = AdventureManager::Instance()) m->CloseAdventureTicketClaimPanel();
}

engine::Routine AdventureTicketClaimCtrl::FadeInAnim(float duration) {
    std::function<void(float)> step = [this](float p) {
        if (engine::Image* bg = backgroundImage.Get()) bg->SetColor({0, 0, 0, AdventurePopupFade::OpenAlpha(p)});
        if (engine::GameObject* body = panel.Get()) {
            const float s = AdventurePopupFade::OpenScale(p);
            body->transform()->SetLocalScale({s, s, s});
        }
    };
    co_await CoroutineHelper::Tween(duration, CoroutineHelper::EaseLinear, std::move(step), {.startNow = true});
}

engine::Routine AdventureTicketClaimCtrl::TicketClaimAnim(float duration) {
    if (engine::GameObject* o = ticketClaimAnimObj.Get()) o->SetActive(true);
    ticketNumRefreshPaused = true;
    co_await engine::WaitForSeconds{duration};
    if (engine::GameObject* o = ticketClaimAnimObj.Get()) o->SetActive(false);
    ticketNumRefreshPaused = false;
}

engine::Routine AdventureTicketClaimCtrl::TimeBoostAnim(float duration, TimeSpan start, TimeSpan end, std::string ticketStr) {
    if (engine::GameObject* o = timeBoostAnimObj.Get()) o->SetActive(true);
    if (engine::Text* t = timeBoostAnimTicketText.Get()) t->SetText(ticketStr);
    leftTimeRefreshPaused = true;
    const float a = static_cast<float>(start.TotalSeconds()), b = static_cast<float>(end.TotalSeconds());
    std::function<void(float)> step = [this, start, end, a, b](float p) {
        // Holds the old wait for the first fifth, runs to the new one, then holds that. From 600 s
        // to 300 s, p = 0.1 shows 600, p = 0.5 shows 600 - 300 * 0.3 / 0.6 = 450, and p = 0.8
        // shows 300.
        const TimeSpan shown = p < 0.2f ? start : p >= 0.8f ? end : TimeSpan::FromSeconds(a + (b - a) * (p - 0.2f) / 0.6f);
        if (engine::Text* t = timeBoostAnimLeftTimeText.Get()) t->SetText(WaitText(shown));
    };
    co_await CoroutineHelper::Tween(duration, CoroutineHelper::EaseLinear, std::move(step), {.startNow = true});
    if (engine::GameObject* o = timeBoostAnimObj.Get()) o->SetActive(false);
    leftTimeRefreshPaused = false;
    // Has to follow the cleared flag, since SetLeftTimeText returns early while paused.
    SetLeftTimeText(end);
}
