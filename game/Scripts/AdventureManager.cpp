/*
 * Drives the adventure's user interface: the play button, the panels and a short reminder message,
 * while the event's rules and saved state stay in AdventureDataManager. A 200 ms timer keeps the
 * button's time and ticket count current, and each level start sets the button up for the game
 * mode. The expiry and new-event checks ask AdventureDataManager for a decision and then open the
 * matching panel, passing it the button's position and a callback. A new event begins only inside
 * a successful time synchronisation, so that path is split between a request and a later handler.
 */
#include "Scripts/AdventureManager.h"

#include <algorithm>

#include "Scripts/AdventureDataManager.h"
#include "Scripts/AdventurePlayButtonCtrl.h"
#include "Scripts/AdventureRewardPanelCtrl.h"
#include "Scripts/AdventureStartPanelCtrl.h"
#include "Scripts/AudioManager.h"
#include "Scripts/DataManager.h"
#include "Scripts/FirebaseManager.h"
#include "Scripts/ScenePlayManager.h"
#include "Scripts/TimerManager.h"
#include "engine/GameObject.h"

void AdventureManager::Start() {
    TimerManager::Instance().On200MsTimerAction.Add(this, &AdventureManager::RefreshButtonInfo);
    if (ScenePlayManager* driver = ScenePlayManager::Instance())
        levelStarted = driver->LevelStarted().Connect(this, &AdventureManager::OnLevelStarted);
}

void AdventureManager::OnDestroy() {
    // Clears the shared pointer only if it still names this object, so destroying a duplicate
    // leaves the live instance reachable.
    if (instance_.Get() == this) instance_ = nullptr;
}

void AdventureManager::OnLevelStarted() {
    // Adventure levels turn the button into a back button and challenge levels hide it; guide and
    // classic levels leave it as it was.
    switch (DataManager::Instance().GameMode) {
        case MapManager::GameMode::ADVENTURE: RefreshAdventureButtonState(true); break;
        case MapManager::GameMode::CHALLENGE: DisableAdventureButtonState(); break;
        case MapManager::GameMode::GUIDE:
        case MapManager::GameMode::CLASSIC: break;
    }
}

void AdventureManager::RefreshButtonInfo() {
    AdventurePlayButtonCtrl* b = adventurePlayButtonCtrl.Get();
    // The timer can tick while there is no button or no running event, and then there is nothing
    // to update.
    if (!b || !b->IsAdventureButtonActive()) return;
    b->SetButtonInfo(AdventureDataManager::Instance().AdventureEventLeftTime(), DataManager::Instance().AdventureTicketNum(),
                     AdventureDataManager::MAX_ADVENTURE_TICKET_NUM);
}

void AdventureManager::OpenAdventurePanel(bool isAfterWin) {
    AdventureDataManager::Instance().SetIsAdventurePanelOpenAfterLevelFinished(isAfterWin);
    adventurePanel.Open();
    // Hides the sparkle under the key "adventure"; CloseAdventurePanel must release the same key
    // or the effect stays off.
    SetAdventureButtonEffectHideState(true, "adventure");
}
void AdventureManager::CloseAdventurePanel() {
    adventurePanel.Close();
    SetAdventureButtonEffectHideState(false, "adventure");
}
void AdventureManager::OpenAdventureStartPanel(engine::Vector3 endPosition, std::function<void()> onClosed) {
    // The position and callback are static fields of the panel class, so they are set before Open;
    // a later call overwrites them.
    AdventureStartPanelCtrl::EndPosition = endPosition;
    AdventureStartPanelCtrl::OnClosed = std::move(onClosed);
    adventureStartPanel.Open();
}
void AdventureManager::CloseAdventureStartPanel() { adventureStartPanel.Close(); }
void AdventureManager::OpenAdventureThemeTryPanel() { adventureThemeTryPanel.Open(); }
void AdventureManager::CloseAdventureThemeTryPanel() { adventureThemeTryPanel.Close(); }
void AdventureManager::OpenAdventureExpirePanel(engine::Vector3 endPosition, std::function<void()> onClosed) {
    AdventureExpirePanelCtrl::EndPosition = endPosition;
    AdventureExpirePanelCtrl::OnClosed = std::move(onClosed);
    adventureExpirePanel.Open();
}
void AdventureManager::CloseAdventureExpirePanel() { adventureExpirePanel.Close(); }
void AdventureManager::OpenAdventureTicketClaimPanel() { adventureTicketClaimPanel.Open(); }
void AdventureManager::CloseAdventureTicketClaimPanel() { adventureTicketClaimPanel.Close(); }
void AdventureManager::OpenAdventureWinPanel() {
    // The win is saved before the panel opens, so closing the game on the panel does not lose it.
    // The result is ignored: the panel opens even when the win was already recorded.
    AdventureDataManager::Instance().RecordSelectedPieceWin();
    adventureWinPanel.Open();
}
void AdventureManager::CloseAdventureWinPanel() { adventureWinPanel.Close(); }
void AdventureManager::OpenAdventureRewardPanel(engine::Vector3 endPosition, std::function<void()> onClosed) {
    AdventureRewardPanelCtrl::EndPosition = endPosition;
    AdventureRewardPanelCtrl::OnClosed = std::move(onClosed);
    adventureRewardPanel.Open();
}
void AdventureManager::CloseAdventureRewardPanel() { adventureRewardPanel.Close(); }

// Returns whether the event has just expired. If so, onComplete is handed to the expiry panel;
// otherwise it runs here at once, provided it is not empty.
bool AdventureManager::CheckCurrenAdventureExpire(const std::function<void()>& onComplete) {
    const bool expired = AdventureDataManager::Instance().TrySetAdventureExpired();
    if (expired) OpenAdventureExpirePanel(GetButtonPosition(), onComplete);
    else if (onComplete) onComplete();
    return expired;
}

bool AdventureManager::CheckNewAdventureStart(const std::function<void()>& onComplete) {
    const bool due = AdventureDataManager::Instance().TryStartNewAdventure();
    // Runs whether or not an event is due, so the caller never waits for the network.
    if (onComplete) onComplete();
    if (!due) return false;
    pendingStartComplete = onComplete;
    // The flag keeps repeated calls before the sync from adding more handlers; the newest callback
    // simply replaces the stored one.
    if (!newAdventureStartPending) {
        newAdventureStartPending = true;
        engine::Ref<AdventureManager> self(this);
        TimerManager::Instance().DelegateOnSyncSuccess.AddFor(this, [self] {
            AdventureManager* m = self.Get();
            if (!m) return;
            m->newAdventureStartPending = false;
            AdventureDataManager& adv = AdventureDataManager::Instance();
            if (!adv.TryStartNewAdventure()) return;  // started or no longer due meanwhile
            adv.StartNewAdventure();
            // The exchange empties the stored callback as it is handed over, so a later event
            // cannot reuse it.
            m->OpenAdventureStartPanel(m->GetButtonPosition(), std::exchange(m->pendingStartComplete, nullptr));
        });
    }
    // Requested after the handler is registered, so even an immediate success finds it in place.
    TimerManager::Instance().StartSyncWithServer("Adventure New");
    return true;
}

void AdventureManager::RefreshAdventureButtonState(bool showAsBackButton) {
    AdventurePlayButtonCtrl* b = adventurePlayButtonCtrl.Get();
    if (!b) return;
    AdventureDataManager& adv = AdventureDataManager::Instance();
    DataManager& data = DataManager::Instance();
    // Undoes DisableAdventureButtonState, which may have switched the object off for a challenge
    // level.
    b->gameObject()->SetActive(true);
    b->SetIsAdventureButtonActive(adv.IsAdventureValid());
    b->SetButtonInfo(adv.AdventureEventLeftTime(), data.AdventureTicketNum(), AdventureDataManager::MAX_ADVENTURE_TICKET_NUM);
    if (showAsBackButton) {
        b->SetThemeState(false);
        b->SetLockIconState(false);
        b->SetBackIconState(true);
    } else {
        b->SetThemeState(true);
        // Theme numbers start at 1: CurrentIndex 0 shows theme 1, and -1 means no event is
        // running.
        b->SetThemeIndex(adv.IsAdventureValid() ? adv.CurrentIndex() + 1 : -1);
        // The card's effects are made anew: they follow the windows that hide the sparkle.
        b->SetThemeEffectActive(adventureEffectHideList.empty());
        b->SetLockIconState(true);
        b->SetBackIconState(false);
    }
    b->RefreshButtonView();
    // Shows the reminder once per upcoming event. With a saved level of 1 and NextIndex 2 it
    // appears and 2 is saved; the next refresh finds 2 < 2 false and hides it.
    if (!adv.IsAdventureValid() && data.AdventureAutoRemindLevel() < adv.NextIndex() && !adv.AdventureAutoReminderStr().empty()) {
        data.SetAdventureAutoRemindLevel(adv.NextIndex());
        b->SetRemindState(true, adv.AdventureAutoReminderStr());
    } else {
        b->SetRemindState(false, "");
    }
}

void AdventureManager::DisableAdventureButtonState() {
    if (AdventurePlayButtonCtrl* b = adventurePlayButtonCtrl.Get()) b->gameObject()->SetActive(false);
}

engine::Vector3 AdventureManager::GetButtonPosition() const {
    const AdventurePlayButtonCtrl* b = adventurePlayButtonCtrl.Get();
    // Without a button the panels get the zero vector as their position.
    return b ? b->transform()->position() : engine::Vector3{};
}

// Keeps one entry per source that wants the sparkle hidden, and shows it only when none remain.
// Repeated hides do not stack: two hides by "adventure" are released by one show, while another
// source's entry still keeps it hidden.
void AdventureManager::SetAdventureButtonEffectHideState(bool isHide, const std::string& source) {
    auto it = std::find(adventureEffectHideList.begin(), adventureEffectHideList.end(), source);
    if (isHide && it == adventureEffectHideList.end()) adventureEffectHideList.push_back(source);
    if (!isHide && it != adventureEffectHideList.end()) adventureEffectHideList.erase(it);
    if (AdventurePlayButtonCtrl* b = adventurePlayButtonCtrl.Get()) b->SetThemeEffectActive(adventureEffectHideList.empty());
}

void AdventureManager::StartAdventureDisableReminderAnim() {
    AudioManager::Instance().PlayAudioReminder();
    // Stops any earlier run first; otherwise its two-second wait would end early in the new
    // message and hide it.
    StopAdventureDisableReminderAnim();
    adventureDisableReminderCoroutine = StartCoroutine(DisableReminder());
}

void AdventureManager::StopAdventureDisableReminderAnim() {
    if (engine::GameObject* o = adventureDisableReminder.Get()) o->SetActive(false);
    if (adventureDisableReminderCoroutine.IsRunning()) StopCoroutine(adventureDisableReminderCoroutine);
    adventureDisableReminderCoroutine = {};
}

engine::Routine AdventureManager::DisableReminder() {
    if (engine::GameObject* o = adventureDisableReminder.Get()) o->SetActive(true);
    if (engine::Text* t = adventureDisableReminderText.Get()) t->SetText(AdventureDataManager::Instance().AdventureDisableReminderStr());
    co_await engine::WaitForSeconds{2};
    if (engine::GameObject* o = adventureDisableReminder.Get()) o->SetActive(false);
    // Drops its own handle on finishing, so a later stop does not act on a completed routine.
    adventureDisableReminderCoroutine = {};
}
