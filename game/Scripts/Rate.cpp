/*
 * Asks the player for a star rating and routes the answer to the store or to a thank-you popup.
 * CheckRateStatus compares the classic level with the saved rate level and opens the popup; a star
 * click then enables the rate button, and the rate or later button closes the popup. The saved
 * rate level carries the decision to later checks, with a negative value meaning no more
 * questions.
 */
#include "Scripts/Rate.h"

#include "Scripts/Ad/AdMgr.h"
#include "Scripts/AppWindow.h"
#include "Scripts/AudioManager.h"
#include "Scripts/DataManager.h"
#include "Scripts/FirebaseManager.h"
#include "Scripts/StoreOpener.h"
#include "Scripts/ViewHelpers.h"
#include "engine/Debug.h"

namespace {
}  // namespace

void Rate::Awake() {
    instance_ = this;
    if (engine::Button* b = rateButton.Get()) b->onClick.Add(this, &Rate::OnRateClicked);
    if (engine::Button* b = rateLaterButton.Get()) b->onClick.Add(this, &Rate::OnRateLaterClicked);
    if (engine::Button* b = rateAfterButton.Get()) b->onClick.Add(this, &Rate::OnRateAfterContinueClicked);
    // Paired with starList by index, so the list must run from the lowest star to the highest:
    // entry 0 rates 1 and entry 4 rates 5. Entries past the fifth get no handler.
    void (Rate::*clicks[])() = {&Rate::Star1Click, &Rate::Star2Click, &Rate::Star3Click, &Rate::Star4Click, &Rate::Star5Click};
    for (size_t i = 0; i < starList.size() && i < 5; ++i)
        if (engine::Image* star = starList[i].Get())
            if (auto* b = star->GetComponent<engine::Button>()) b->onClick.Add(this, clicks[i]);
}

bool Rate::CheckRateStatus() {
    Rate* r = Instance();
    return r && r->CheckRateStatusNow();
}

bool Rate::CheckRateStatusNow() {
    DataManager& data = DataManager::Instance();
    const int rateLevel = data.RateLevel();
    if (rateLevel < 0 || data.ClassicLevel() < rateLevel) return false;
    OpenRatePanel();
    return true;
}

void Rate::OpenRatePanel() {
    view::SetActive(panelRate, true);
    FirebaseManager::ReportWindowOpen(AppWindow::Name::UserRatePopup);
    // Clears what an earlier opening left behind; the rate button stays disabled until
    // SetRateValue accepts a star, so the button cannot submit a rating of 0.
    ShowStars(0);
    if (engine::Button* b = rateButton.Get()) b->SetInteractable(false);
    rateValue = 0;
}

// Lights the first n stars: 3 turns on indexes 0 to 2 and the rest off, and 0 turns them all off.
void Rate::ShowStars(int n) {
    for (size_t i = 0; i < starList.size(); ++i)
        if (engine::Image* star = starList[i].Get()) star->SetSprite(static_cast<int>(i) < n ? imgSpriteStarOn : imgSpriteStarOff);
}

void Rate::SetRateValue(int n) {
    if (n < 1 || n > 5) return;
    AudioManager::Instance().PlayAudioButtonPress();
    rateValue = n;
    if (engine::Button* b = rateButton.Get()) b->SetInteractable(true);
    ShowStars(n);
}

void Rate::OnRateLaterClicked() {
    FirebaseManager::ReportPopupInteraction(AppWindow::Name::UserRatePopup, AppWindow::PopupAction::Later);
    DataManager& data = DataManager::Instance();
    data.SetRateLevel(data.Level() + 10);
    view::SetActive(panelRate, false);
    FirebaseManager::ReportWindowClose(AppWindow::Name::UserRatePopup);
    AudioManager::Instance().PlayAudioButtonPress();
}

void Rate::OnRateClicked() {
    FirebaseManager::ReportPopupInteraction(AppWindow::Name::UserRatePopup, AppWindow::PopupAction::Rate);
    // Saved before the branch, so the question ends whether or not the store opens.
    DataManager::Instance().SetRateLevel(-1);
    if (rateValue == 5) {
        // App-open ads typically appear when an app returns to the foreground, as it does after a
        // visit to the store, so the mask is set before leaving.
        AdMgr::Instance().MaskAd(Model_Ad::AdType::APP_OPEN);
        // Whatever the store opener manages, the popup closes: a player who rated is not left on it.
        if (!StoreOpener::TryOpenLimited(StoreOpener::GAME_PACKAGE, StoreOpener::GOOGLE_PLAY_PACKAGE))
            engine::Debug::LogWarning("Rate: the store app could not be opened");
    } else {
        view::SetActive(panelRateAfter, true);
        FirebaseManager::ReportWindowOpen(AppWindow::Name::UserRateFinishPopup);
    }
    view::SetActive(panelRate, false);
    FirebaseManager::ReportWindowClose(AppWindow::Name::UserRatePopup);
    AudioManager::Instance().PlayAudioButtonPress();
}

void Rate::OnRateAfterContinueClicked() {
    FirebaseManager::ReportPopupInteraction(AppWindow::Name::UserRateFinishPopup, AppWindow::PopupAction::Continue);
    view::SetActive(panelRateAfter, false);
    FirebaseManager::ReportWindowClose(AppWindow::Name::UserRateFinishPopup);
    AudioManager::Instance().PlayAudioButtonPress();
}
