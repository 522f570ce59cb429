/*
 * Shows what others push into it through setters and decides itself where a tap leads. The active
 * flag steers both the tap and the animator, but its setter merely stores it, so RefreshButtonView
 * has to follow for the look to change. A tap passes the active flag, the lives and the move check
 * in that order before the panel opens.
 */
#include "Scripts/AdventurePlayButtonCtrl.h"

#include "Scripts/AdventureDataManager.h"
#include "Scripts/AdventureManager.h"
#include "Scripts/AdventureRewardPanelCtrl.h"
#include "Scripts/AudioManager.h"
#include "Scripts/DataManager.h"
#include "Scripts/FirebaseManager.h"
#include "Scripts/LifeSystemManager.h"
#include "Scripts/ScenePlayManager.h"
#include "engine/GameObject.h"

void AdventurePlayButtonCtrl::Awake() {
    // The base colours are read before a press can tint the images; SetPressedLook computes from
    // them each time.
    if (engine::Image* i = buttonBackgroundImage.Get()) buttonBackgroundBaseColor = i->color();
    if (engine::Image* i = rewardCardBackgroundImage.Get()) rewardCardBackgroundBaseColor = i->color();
    button = GetComponent<engine::Button>();
    ator = GetComponent<engine::Animator>();
    if (engine::Button* b = button.Get()) b->onClick.Add(this, &AdventurePlayButtonCtrl::OnButtonClicked);
    if (engine::EventTrigger* t = remindEventTrigger.Get()) {
        engine::Ref<AdventurePlayButtonCtrl> self(this);
        t->GetOrAddEntry(engine::EventTriggerType::PointerClick).callback.AddFor(this, [self](engine::BaseEventData&) {
            if (AdventurePlayButtonCtrl* b = self.Get()) b->OnRemindClick();
        });
    }
    // Comes after the animator lookup, since without an animator the call has no effect.
    RefreshButtonView();
}

// Shows the largest whole unit and drops the rest: 1 day 23 hours gives "1d", 5 hours 59 minutes
// gives "5h". Less than a minute, zero or a negative span gives "1m".
std::string AdventurePlayButtonCtrl::LeftTimeLabel(engine::TimeSpan left) {
    if (left.Days() >= 1) return std::to_string(left.Days()) + "d";
    if (left.Hours() >= 1) return std::to_string(left.Hours()) + "h";
    if (left.Minutes() >= 1) return std::to_string(left.Minutes()) + "m";
    return "1m";
}

void AdventurePlayButtonCtrl::SetButtonInfo(engine::TimeSpan leftTimeSpan, int ticketNum, int ticketMaxNum) {
    if (engine::Text* t = leftTimeText.Get()) t->SetText(LeftTimeLabel(leftTimeSpan));
    if (engine::Text* t = leftTicketText.Get()) t->SetText(std::to_string(ticketNum) + "/" + std::to_string(ticketMaxNum));
}

void AdventurePlayButtonCtrl::SetThemeState(bool active) {
    if (AdventureRewardCard_Theme* c = rewardCardThemeCtrl.Get()) c->gameObject()->SetActive(active);
}

void AdventurePlayButtonCtrl::SetThemeIndex(int index) {
    if (AdventureRewardCard_Theme* c = rewardCardThemeCtrl.Get()) c->Init(index);
}

// Ignored while the theme object is switched off, and the request is not remembered, so
// SetThemeState(true) has to come first.
void AdventurePlayButtonCtrl::SetThemeEffectActive(bool active) {
    AdventureRewardCard_Theme* c = rewardCardThemeCtrl.Get();
    if (c && c->gameObject()->activeSelf()) c->SetEffectState(active);
}

void AdventurePlayButtonCtrl::RefreshButtonView() {
    if (engine::Animator* a = ator.Get()) a->SetBool("enable", isAdventureButtonActive);
}

void AdventurePlayButtonCtrl::SetBackIconState(bool active) {
    if (engine::GameObject* o = backIconObj.Get()) o->SetActive(active);
}

void AdventurePlayButtonCtrl::SetLockIconState(bool active) {
    if (engine::Image* i = lockIconImage.Get()) i->gameObject()->SetActive(active);
}

void AdventurePlayButtonCtrl::SetRemindState(bool enable, const std::string& str) {
    if (engine::GameObject* o = remindObj.Get()) o->SetActive(enable);
    // An empty string keeps the earlier text, which lets callers show or hide the bubble without
    // supplying one.
    if (enable && !str.empty())
        if (engine::Text* t = remindText.Get()) t->SetText(str);
}

void AdventurePlayButtonCtrl::OnRemindClick() { SetRemindState(false, ""); }

void AdventurePlayButtonCtrl::OnButtonClicked() {
    AudioManager::Instance().PlayAudioButtonPress();
    AdventureManager* manager = AdventureManager::Instance();
    // Handled before the manager check, so the bubble is hidden even when no manager exists.
    if (!isAdventureButtonActive) {
        if (manager) manager->StartAdventureDisableReminderAnim();
        SetRemindState(false, "");
        return;
    }
    if (!manager) return;
    DataManager& data = DataManager::Instance();
    // With the life system off, both checks below are skipped and the tap goes straight to the
    // panel.
    if (data.RemoteConfigData().life_system_enable) {
        LifeSystemManager* lives = LifeSystemManager::Instance();
        if (data.LiveHeartNum() == 0) {
            if (lives) lives->OpenHeartRefillPopup(false);
            return;
        }
        // Leaving an adventure level after a move costs a life: ask first.  The confirmation
        // opens the panel; the ticket spent on the level stays spent either way.
        const ScenePlayManager* driver = ScenePlayManager::Instance();
        // All four conditions must hold. Before the first move, or in a classic level, the panel
        // opens without a question.
        if (data.GameMode == MapManager::GameMode::ADVENTURE && driver && driver->HasMoved() && lives) {
            lives->OpenLevelLoseConfirmPopup(LifeSystemManager::ConfirmSource::RETURN_ADVENTURE_MAIN);
            return;
        }
    }
    manager->OpenAdventurePanel(false);
    // Logged for entries from a classic level; returning from an adventure level does not count as
    // entering.
    if (data.GameMode == MapManager::GameMode::CLASSIC)
        FirebaseManager::Instance().LogAdventureModeEnter(data.ClassicLevel(), data.AdventureEvent());
}

// The press multiplies each background's own colour by 0.8, as the home panel's adventure button
// does (setting a grey would paint the purple button light grey under its white countdown).
void AdventurePlayButtonCtrl::SetPressedLook(bool pressed) {
    const float c = pressed ? 0.8f : 1.f;
    // Alpha is kept. A base channel of 0.5 becomes 0.4 while pressed, and repeated presses don't
    // darken it further because the base itself stays unchanged.
    auto scaled = [c](engine::Color base) { return engine::Color(base.r * c, base.g * c, base.b * c, base.a * c); };
    if (engine::Image* i = buttonBackgroundImage.Get()) i->SetColor(scaled(buttonBackgroundBaseColor));
    if (engine::Image* i = rewardCardBackgroundImage.Get()) i->SetColor(scaled(rewardCardBackgroundBaseColor));
}

void AdventurePlayButtonCtrl::OnPointerDown(engine::PointerEventData&) { SetPressedLook(true); }

// A factor of 1 writes the stored base colours back.
void AdventurePlayButtonCtrl::OnPointerUp(engine::PointerEventData&) { SetPressedLook(false); }
