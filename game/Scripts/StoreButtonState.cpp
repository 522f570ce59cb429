/*
 * Redraws the three booster buttons from current data every frame, so a purchase or a price change
 * needs no notification. Awake wraps the editor-set parts in button objects, Start reads the
 * advertisement setting, and Update hands each button its stock, price and affordability. Show
 * then picks one of four virtual looks, which lets the undo button clear its free tag whichever
 * one is chosen. Each look checks `enable` for itself, so the switch takes effect on the next
 * frame.
 */
#include "Scripts/StoreButtonState.h"

#include <cmath>

#include "Scripts/AdventureDataManager.h"
#include "Scripts/DataManager.h"
#include "Scripts/StoreManager.h"
#include "Scripts/Ad/Model_Ad.h"
#include "Scripts/ViewHelpers.h"
#include "engine/ui/UI.h"

namespace {
using view::SetActive;
constexpr engine::Color kWhite{1, 1, 1, 1};
constexpr engine::Color kGrey{0.8f, 0.8f, 0.8f, 0.5f};
}  // namespace

// ---------------------------------------------------------------- StoreButton

StoreButton::StoreButton(engine::GameObject* mainButton_, engine::GameObject* image_, engine::GameObject* imageAd_,
                         engine::GameObject* text_)
    : mainButton(mainButton_), image(image_), imageAd(imageAd_), text(text_) {
    // Parts may be null: the matching references then stay empty, and the setters below skip them.
    if (mainButton_) button = mainButton_->GetComponent<engine::Button>();
    if (image_) costImg = image_->GetComponent<engine::Image>();
    if (imageAd_) adImg = imageAd_->GetComponent<engine::Image>();
    if (text_) numString = text_->GetComponent<engine::Text>();
}

// Sets all the visible parts at once, so no look inherits an icon or label from the one shown the
// frame before.
void StoreButton::SetLook(bool interactable, bool costShown, bool adShown, const std::string& label) {
    if (engine::Button* b = button.Get()) b->SetInteractable(interactable);
    SetActive(image, costShown);
    SetActive(imageAd, adShown);
    if (engine::Text* t = numString.Get()) t->SetText(label);
}

void StoreButton::SetTint(engine::Color tint) {
    if (engine::Image* img = costImg.Get()) img->SetColor(tint);
    if (engine::Text* t = numString.Get()) t->SetColor(tint);
}

void StoreButton::ShowDisabled() { SetLook(false, false, false, ""); }

void StoreButton::ShowLeftNum(int num) {
    // The switch comes before everything else, so a switched-off button hides even its stock.
    if (!enable) return ShowDisabled();
    SetLook(true, false, false, "x" + std::to_string(num));
    // White has to be set again on each usable look, because ShowAdNotReady may have left the icon
    // and label grey.
    SetTint(kWhite);
}

void StoreButton::ShowCost(int cost, const std::string& sprite) {
    if (!enable) return ShowDisabled();
    if (engine::Image* img = costImg.Get()) img->SetSprite(sprite);
    SetLook(true, true, false, " " + std::to_string(cost));
    SetTint(kWhite);
}

void StoreButton::ShowAds(int /*earn*/, const std::string& sprite) {
    if (!enable) return ShowDisabled();
    if (engine::Image* img = costImg.Get()) img->SetSprite(sprite);
    SetLook(true, false, true, "");
    SetTint(kWhite);
}

// Shows the same price as ShowCost, but greyed and not interactable.
void StoreButton::ShowAdNotReady(int cost, const std::string& sprite) {
    if (!enable) return ShowDisabled();
    if (engine::Image* img = costImg.Get()) img->SetSprite(sprite);
    SetLook(false, true, false, " " + std::to_string(cost));
    SetTint(kGrey);
}

// With a stock of 2 the label is "x2", whatever the coins. With no stock and a price of 100 it is
// " 100" if canPay is true. canPay may also be true because of stock, but the first branch has
// dealt with that case already.
void StoreButton::Show(int stock, bool canPay, int price, int earn, bool rewardedConfigured, const std::string& costSprite,
                       const std::string& adsSprite) {
    if (stock > 0)
        ShowLeftNum(stock);
    else if (canPay)
        ShowCost(price, costSprite);
    else if (rewardedConfigured)
        ShowAds(earn, adsSprite);
    else
        ShowAdNotReady(price, costSprite);
}

// ---------------------------------------------------------------- StoreButtonExtra

StoreButtonExtra::StoreButtonExtra(engine::GameObject* mainButton_, engine::GameObject* image_,
                                   engine::GameObject* imageAd_, engine::GameObject* text_, engine::GameObject* freeTag_,
                                   engine::Text* leftTimeText_)
    : StoreButton(mainButton_, image_, imageAd_, text_), freeTag(freeTag_), leftTimeText(leftTimeText_) {}

void StoreButtonExtra::HideFreeTag() { SetActive(freeTag, false); }

// This override and the three after it hide the tag before calling the base look. The base may
// return early through ShowDisabled, and the tag must still go when the free window has ended.
void StoreButtonExtra::ShowLeftNum(int num) {
    HideFreeTag();
    StoreButton::ShowLeftNum(num);
}
void StoreButtonExtra::ShowCost(int cost, const std::string& sprite) {
    HideFreeTag();
    StoreButton::ShowCost(cost, sprite);
}
void StoreButtonExtra::ShowAds(int earn, const std::string& sprite) {
    HideFreeTag();
    StoreButton::ShowAds(earn, sprite);
}
void StoreButtonExtra::ShowAdNotReady(int cost, const std::string& sprite) {
    HideFreeTag();
    StoreButton::ShowAdNotReady(cost, sprite);
}

// The tag and the time left are shown even when the button is switched off; only its interactable
// state follows `enable`.
void StoreButtonExtra::ShowFree(engine::TimeSpan leftTime) {
    if (enable)
        SetLook(true, false, false, "");
    else
        ShowDisabled();
    SetActive(freeTag, true);
    if (engine::Text* t = leftTimeText.Get()) {
        // The total is cut, not rounded: 90 seconds shows "1m" and 125 minutes shows "125m".
        // Exactly one minute is not above 1, so it shows "60s".
        const double minutes = leftTime.TotalMinutes();
        if (minutes > 1)
            t->SetText(std::to_string(static_cast<long long>(std::trunc(minutes))) + "m");
        else
            t->SetText(std::to_string(static_cast<long long>(std::trunc(leftTime.TotalSeconds()))) + "s");
    }
}

// ---------------------------------------------------------------- StoreButtonState

void StoreButtonState::Awake() {
    instance_ = this;
    // This may still be null if the StoreManager has not woken yet; Update looks it up again in
    // that case.
    store = StoreManager::Instance();
    addButton = std::make_unique<StoreButton>(addParts.button.Get(), addParts.priceIcon.Get(), addParts.adIcon.Get(),
                                              addParts.label.Get());
    backButton = std::make_unique<StoreButtonExtra>(backParts.button.Get(), backParts.priceIcon.Get(),
                                                    backParts.adIcon.Get(), backParts.label.Get(), backFreeTag.Get(),
                                                    backFreeTimeText.Get());
    remindButton = std::make_unique<StoreButton>(remindParts.button.Get(), remindParts.priceIcon.Get(),
                                                 remindParts.adIcon.Get(), remindParts.label.Get());
    // Must follow the three constructions, since it skips buttons that do not exist and a new
    // button starts with `enable` off.
    StoreButtonStateInit();
}

void StoreButtonState::OnDestroy() {
    // Clears the shared pointer only if it is still this object, so a newer instance that has
    // already registered keeps its place.
    if (instance_.Get() == this) instance_ = nullptr;
}

void StoreButtonState::Start() { isRewardedNonEmpty = Model_Ad::Instance().IsRewardedNonEmpty(); }

// Puts the switches in their starting state: add and remind are on, while undo stays off until
// something sets its `enable`.
void StoreButtonState::StoreButtonStateInit() {
    if (addButton) addButton->enable = true;
    if (backButton) backButton->enable = false;
    if (remindButton) remindButton->enable = true;
}

void StoreButtonState::Update() {
    StoreManager* s = store.Get();
    if (!s) s = StoreManager::Instance();
    // Without a store or the buttons there is nothing to draw, so the frame is skipped and the
    // next one tries again.
    if (!s || !addButton || !backButton || !remindButton) return;
    DataManager& data = DataManager::Instance();
    addButton->Show(data.BoosterTubeNum(), s->CanAdd(), StoreManager::TubePrice(), 1, isRewardedNonEmpty, costSprite,
                    adsSprite);
    // The free window goes before stock and price. CanBack is also true during it, so Show alone
    // would offer a price for an undo that costs nothing.
    const engine::TimeSpan freeLeft = AdventureDataManager::Instance().AdventureRewardFreeUndoLeftTime();
    if (freeLeft > engine::TimeSpan::Zero())
        backButton->ShowFree(freeLeft);
    else
        backButton->Show(data.BoosterUndoNum(), s->CanBack(), StoreManager::UndoPrice(), 1, isRewardedNonEmpty, costSprite,
                         adsSprite);
    remindButton->Show(data.BoosterHintNum(), s->CanRemind(), StoreManager::HintPrice(), 1, isRewardedNonEmpty,
                       costSprite, adsSprite);
}
