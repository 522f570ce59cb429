/*
 * Drives the purchase interface: the store panel, five fixed purchase popups, the holiday bundle
 * popup and the overlay that shows a purchase as pending, done or failed. Awake records rest poses
 * and wires buttons, Start connects the purchase and timer events, and InitItemCardsAfterLoading
 * binds the cards to catalogue items. From then on a timer event rewrites the cards, coupons and
 * daily coin state of the panels that are shown. The displayed balances live in a mirror (coinNum
 * and its siblings) that lags behind DataManager, so a success event can animate from the old
 * counts to the new ones.
 */
#include "Scripts/IAPStoreManager.h"

#include <algorithm>
#include <cmath>

#include "Scripts/AdventureManager.h"
#include "Scripts/AudioManager.h"
#include "Scripts/CoroutineHelper.h"
#include "Scripts/CustomDateTime.h"
#include "Scripts/FirebaseManager.h"
#include "Scripts/IAPCouponDataManager.h"
#include "Scripts/IAPPopupCloseButton.h"
#include "Scripts/SkipTicketManager.h"
#include "Scripts/TimerManager.h"
#include "Scripts/ViewHelpers.h"
#include "engine/Debug.h"
#include "engine/Saturating.h"
#include "engine/GameObject.h"
#include "engine/TextFormat.h"
#include "engine/Time.h"

using namespace engine;
using HolidayType = IAPManager::HolidayBundleType;
using RewardType = IAPManager::HolidayBundleRewardType;
using PanelState = WindowLogger::ResultPopupState;

namespace {

// Gives null for an empty reference instead of dereferencing it, so a button that was not handed
// over reaches the view helpers as a null object.
GameObject* Go(const Ref<Button>& b) { return b ? b->gameObject() : nullptr; }

// Replaces the whole color, not just its alpha: the image turns black at the given opacity,
// whatever color it had before.
void SetColorAlpha(Image* image, float alpha) {
    if (image) image->SetColor(Color{0, 0, 0, alpha});
}
// Linear interpolation from one count to another, cut to a whole number: from 100 to 250 at c =
// 0.5 gives 175. The work is done in double because the difference of two large ints of opposite
// sign could overflow an int.
int CountAt(int from, int to, float c) {
    return static_cast<int>(static_cast<double>(from) + static_cast<double>(c) * (static_cast<double>(to) - from));
}
const DataManager::IapHolidayBundleConfig& HolidayConfig() {
    return DataManager::Instance().GameStartConfigs().IapHolidayBundleConfig;
}
// Searches the catalogue's pairs one by one. The result points into the catalogue that was passed
// in and is null when the kind is absent, so callers test it before use and use it only while that
// entry exists.
const IAPManager::CategoryItems* ItemsOf(const IAPManager::Catalogue& catalogue, IAPManager::CustomProductType type) {
    for (const auto& [kind, items] : catalogue)
        if (kind == type) return &items;
    return nullptr;
}
// Text for the log only. The switch has no default label, which lets a compiler warn when a new
// reward kind is added without a name; a value outside the enum ends at "Unknown".
const char* RewardName(RewardType t) {
    switch (t) {
        case RewardType::Coin: return "Coin";
        case RewardType::HintBooster: return "HintBooster";
        case RewardType::SkipTicket: return "SkipTicket";
        case RewardType::NoAds24Hours: return "NoAds24Hours";
        case RewardType::PermanentNoAds: return "PermanentNoAds";
        case RewardType::SpecialBallTheme: return "SpecialBallTheme";
    }
    return "Unknown";
}
const char* HolidayName(HolidayType t) {
    switch (t) {
        case HolidayType::BLACK_FRIDAY: return "BLACK_FRIDAY";
        case HolidayType::CHRISTMAS: return "CHRISTMAS";
        case HolidayType::WORLD_CUP: return "WORLD_CUP";
        case HolidayType::WEEKEND_PACK: return "WEEKEND_PACK";
        case HolidayType::SORT_BOWL: return "SORT_BOWL";
    }
    return "UNKNOWN";
}
void Sound() { AudioManager::Instance().PlayAudioButtonPress(); }
// Does nothing while there is no adventure manager. An opener passes true and the matching closer
// passes false with the same source string, so the two strings have to stay equal when one of them
// is changed.
void SetEffectHidden(bool hide, const std::string& source) {
    if (AdventureManager* a = AdventureManager::Instance()) a->SetAdventureButtonEffectHideState(hide, source);
}

// A fixed purchase popup's parts among the handed ones, by the kind it sells.
using Parts = IAPStoreManager::Parts;
// One row of a table made of member pointers. A row names fields of Parts instead of objects, so
// the table can be constant and is applied to a manager's own parts with parts_.*f.popup. A new
// fixed popup needs a row here, a case in RefreshPopupCards and an entry in IsAnyIapPanelShowing.
struct FixedPopup {
    IAPManager::CustomProductType kind;
    PopupView Parts::*popup;
    IAPStoreManager::PopupFrame Parts::*frame;
    IAPStoreManager::TopPropInfo Parts::*bar;  // null: no owned-balance bar
    Ref<IAPPopupCloseButton> Parts::*closeButton;
    const char* source;  // who hid the adventure button's effect
};
using Kind = IAPManager::CustomProductType;
// Lookups go by kind and FixedPopupOf returns the first match, so the order is free but a kind
// should appear once. The holiday popup has no row because its panel, bar and cards change with
// the configured bundle.
constexpr FixedPopup kFixedPopups[] = {
    {Kind::Consumable, &Parts::iapConsumablePopupPanel, &Parts::consumablePopupFrame, &Parts::consumablePopupTopPropInfo,
     &Parts::iapConsumablePopupCloseButton, "iap_consumable_popup"},
    {Kind::NonConsumable, &Parts::iapNonconsumablePopupPanel, &Parts::nonconsumablePopupFrame, nullptr,
     &Parts::iapNonconsumablePopupCloseButton, "iap_nonconsumable_popup"},
    {Kind::ConsumableSpec, &Parts::iapConsumableSpecPopupPanel, &Parts::consumableSpecPopupFrame, nullptr,
     &Parts::iapConsumableSpecPopupCloseButton, "iap_consumable_spec_popup"},
    {Kind::ConsumableBooster, &Parts::iapConsumableBoosterPopupPanel, &Parts::consumableBoosterPopupFrame,
     &Parts::consumableBoosterPopupTopPropInfo, &Parts::iapConsumableBoosterPopupCloseButton, "iap_consumable_booster_popup"},
    {Kind::ConsumableSkipTicket, &Parts::iapConsumableSkipTicketPopupPanel, &Parts::consumableSkipTicketPopupFrame,
     &Parts::consumableSkipTicketPopupTopPropInfo, &Parts::iapConsumableSkipTicketPopupCloseButton, "iap_consumable_skipticket_popup"},
};
// Null for a kind without a row, such as the holiday kinds; ClosePopup and OpenFixedPopup then
// return without any effect. A found row lives in static storage, so the pointer stays valid.
const FixedPopup* FixedPopupOf(IAPManager::CustomProductType kind) {
    for (const FixedPopup& f : kFixedPopups)
        if (f.kind == kind) return &f;
    return nullptr;
}

}  // namespace

// ---- Top bar ------------------------------------------------------------------------------------

void IAPStoreManager::TopPropInfo::Show(int coin, int add, int back, int remind, int skip) const {
    // Writes the texts only and leaves the mirror numbers alone. Code that changes the displayed
    // balances goes through SetOwnedDataDirect, otherwise the next count-up would start from
    // numbers that are no longer on screen.
    view::SetText(coinText, std::to_string(coin));
    view::SetText(addText, std::to_string(add));
    view::SetText(backText, std::to_string(back));
    view::SetText(remindText, std::to_string(remind));
    view::SetText(skipTicketText, std::to_string(skip));
}

// ---- Cards --------------------------------------------------------------------------------------

void IAPStoreManager::BasicCard::Init(Component* owner, std::function<void()> onButtonClicked) {
    if (Button* b = buyButton.Get()) {
        if (onButtonClicked) b->onClick.AddFor(owner, std::move(onButtonClicked), this);
        // The button starts disabled and stays so until a refresh finds the item available, so a
        // bound card cannot be pressed before its price has been written.
        b->SetInteractable(false);
    }
}

void IAPStoreManager::BasicCard::Hide() { view::SetActive(rootTrans, false); }

// Chooses one of three faces: discounted, regular price or disabled. Each branch switches its own
// face on and the other two off, because the card may come from any of them; a new face has to be
// switched off in all three branches.
void IAPStoreManager::BasicCard::RefreshState(bool isInitialized, const PurchaseState& state) {
    const bool purchasable = isInitialized && state.IsAvailable;
    view::SetInteractable(buyButton, purchasable);
    if (purchasable && state.IsDiscountEnable) {
        view::SetActive(discountShowPair, true);
        view::SetText(discountOldPriceText, state.OldPriceStr);
        // The strike-through line takes the preferred width of the old price, so it has to be
        // sized after that text was written. Only the width changes; the height is read back and
        // kept.
        if (Image* strike = discountOldPriceStrikeThroughImage.Get(); strike && discountOldPriceText) {
            auto* rt = strike->gameObject()->GetComponent<RectTransform>();
            if (rt) rt->SetSizeDelta({discountOldPriceText->preferredWidth(), rt->sizeDelta().y});
        }
        view::SetText(discountNewPriceText, state.NewPriceStr);
        view::SetActive(enableShowPair, false);
        view::SetActive(disableShowPair, false);
    } else if (purchasable) {
        view::SetActive(enableShowPair, true);
        // Without a discount the price to pay is the one held in OldPriceStr; NewPriceStr is used
        // by the discount branch alone.
        view::SetText(priceText, state.OldPriceStr);
        view::SetActive(discountShowPair, false);
        view::SetActive(disableShowPair, false);
    } else {
        view::SetActive(disableShowPair, true);
        view::SetActive(enableShowPair, false);
        view::SetActive(discountShowPair, false);
    }
}

// Adds a fourth face for something already owned, which wins over availability and price. The
// unlocked text is info, or emptyText when info is empty. When the item is not owned, the unlocked
// face is hidden first and the base refresh picks among the other three.
void IAPStoreManager::NonConsumableCard::RefreshUnlocked(bool isUnlocked, bool isInitialized, const PurchaseState& state,
                                                        const std::string& info, const char* emptyText) {
    if (isUnlocked) {
        view::SetActive(unlockedShowPair, true);
        view::SetText(unlockedShowText, info.empty() ? emptyText : info);
        view::SetInteractable(buyButton, false);
        view::SetActive(enableShowPair, false);
        view::SetActive(disableShowPair, false);
        view::SetActive(discountShowPair, false);
        return;
    }
    view::SetActive(unlockedShowPair, false);
    BasicCard::RefreshState(isInitialized, state);
}

void IAPStoreManager::NonConsumableCard::RefreshState(bool isUnlocked, bool isInitialized, const PurchaseState& state,
                                                     const std::string& unlockedInfo) {
    RefreshUnlocked(isUnlocked, isInitialized, state, unlockedInfo, "Purchased");
}

void IAPStoreManager::ConsumableCard::Init(Component* owner, int coin, int add, int back, int remind,
                                           const std::string& format, std::function<void()> onButtonClicked) {
    // The format decides how a count reads: 3 becomes "3" with the store's "{0}" and "x3" with the
    // popup's "x{0}". The texts are written once here, as the periodic refresh touches prices and
    // availability but not the counts.
    view::SetText(coinText, engine::FormatText(format, {std::to_string(coin)}));
    view::SetText(addText, engine::FormatText(format, {std::to_string(add)}));
    view::SetText(backText, engine::FormatText(format, {std::to_string(back)}));
    view::SetText(remindText, engine::FormatText(format, {std::to_string(remind)}));
    BasicCard::Init(owner, std::move(onButtonClicked));
}

// Looked up by the booster type that the catalogue item carries. TryInitItemCards passes an empty
// format for a type with no entry, so a new booster needs a line in both this table and the popup
// one.
const std::map<IAPManager::BoosterType, std::string> IAPStoreManager::ConsumableBoosterCard::STORE_DESCRIPTION_FORMAT_DICT = {
    {IAPManager::BoosterType::BOOSTER_TUBE, "Tube x{0}"},
    {IAPManager::BoosterType::BOOSTER_UNDO, "Undo x{0}"},
    {IAPManager::BoosterType::BOOSTER_HINT, "Hint x{0}"},
};
// CountCard::Init feeds the same count to the number text and to this description, so {0} is the
// number of boosters: with 5 of them the second line reads "5 for a deal you can't miss."
const std::map<IAPManager::BoosterType, std::string> IAPStoreManager::ConsumableBoosterCard::POPUP_DESCRIPTION_FORMAT_DICT = {
    {IAPManager::BoosterType::BOOSTER_TUBE, "Need more Tube Booster?\r\n{0} for a deal you can't miss."},
    {IAPManager::BoosterType::BOOSTER_UNDO, "Need more Undo Booster?\r\n{0} for a deal you can't miss."},
    {IAPManager::BoosterType::BOOSTER_HINT, "Need more Hint Booster?\r\n{0} for a deal you can't miss."},
};

void IAPStoreManager::CountCard::Init(Component* owner, int count, const std::string& numFormat, const std::string& descriptionFormat,
                                      std::function<void()> onButtonClicked) {
    view::SetText(numText, engine::FormatText(numFormat, {std::to_string(count)}));
    view::SetText(descriptionText, engine::FormatText(descriptionFormat, {std::to_string(count)}));
    BasicCard::Init(owner, std::move(onButtonClicked));
}

void IAPStoreManager::ConsumableHolidayBundleCard::HolidayBundleRewardView::SetInfo(bool isActive, const std::string& info) const {
    view::SetActive(rewardObject, isActive);
    // A hidden reward keeps its old text, which does no harm because the next call that shows it
    // writes the text again.
    if (isActive) view::SetText(rewardText, info);
}

void IAPStoreManager::ConsumableHolidayBundleCard::SetRewardInfo(RewardType type, bool isActive, const std::string& info) {
    auto it = rewardViewDict.find(type);
    if (it != rewardViewDict.end()) {
        it->second.SetInfo(isActive, info);
        return;
    }
    // A theme may lack a view for a reward that its bundle does not grant, so a missing view is
    // logged only when the reward should have been visible.
    if (isActive)
        Debug::LogError((rootTrans ? rootTrans->name() : std::string("?")) + " missing holiday bundle reward view: " +
                        RewardName(type));
}

// Joins a count with the singular or plural name; only exactly 1 is singular, so 0 and -1 take the
// plural. With separators, 1234567 has seven digits: a comma goes in at index 4 and then at index
// 1, giving "1,234,567".
std::string IAPStoreManager::ConsumableHolidayBundleCard::GetRewardText(int count, const std::string& singularName,
                                                                        const std::string& pluralName, bool useThousandsSeparator) {
    // Widened to long long before the sign is dropped, since the smallest int has no positive
    // counterpart in int. The minus sign is put back after the commas, so it does not count as a
    // digit in the grouping.
    std::string digits = std::to_string(count < 0 ? -static_cast<long long>(count) : static_cast<long long>(count));
    if (useThousandsSeparator)
        for (int i = static_cast<int>(digits.size()) - 3; i > 0; i -= 3) digits.insert(static_cast<size_t>(i), ",");
    if (count < 0) digits = "-" + digits;
    return digits + " " + (count == 1 ? singularName : pluralName);
}
std::string IAPStoreManager::ConsumableHolidayBundleCard::GetCoinRewardText(int count) {
    return GetRewardText(count, "Coin", "Coins", true);
}
std::string IAPStoreManager::ConsumableHolidayBundleCard::GetHintRewardText(int count) {
    return GetRewardText(count, "Hint Booster", "Hint Boosters", false);
}
std::string IAPStoreManager::ConsumableHolidayBundleCard::GetSkipTicketRewardText(int count) {
    return GetRewardText(count, "Skip-Ad Card", "Skip-Ad Cards", false);
}

// The bundle's definition decides what is shown, not the amount: a reward it includes stays
// visible even at a count of 0. Only the three counted rewards are handled; the no-ads and ball
// theme rewards get no text here.
void IAPStoreManager::ConsumableHolidayBundleCard::SetBundleInfo(const DataManager::IapHolidayBundleConfig& config) {
    SetRewardInfo(RewardType::Coin, config.Definition.HasReward(RewardType::Coin), GetCoinRewardText(config.CoinNum));
    SetRewardInfo(RewardType::HintBooster, config.Definition.HasReward(RewardType::HintBooster),
                  GetHintRewardText(config.BoosterHintCount));
    SetRewardInfo(RewardType::SkipTicket, config.Definition.HasReward(RewardType::SkipTicket),
                  GetSkipTicketRewardText(config.SkipTicketCount));
}

void IAPStoreManager::ConsumableHolidayBundleCard::RefreshState(bool isUnlocked, bool isInitialized, const PurchaseState& state,
                                                               const std::string& unlockedInfo, const std::string& leftTimeStr) {
    RefreshUnlocked(isUnlocked, isInitialized, state, unlockedInfo, "Unavailable");
    // An empty string leaves the time text as it is, so a caller without a remaining time does not
    // blank the card.
    if (!leftTimeStr.empty()) view::SetText(leftTimeText, leftTimeStr);
}

// ---- Creation, first frame, destruction -----------------------------------------------------------

void IAPStoreManager::Awake() {
    instance_ = this;
    if (!parts_.iapPurchasePanel) Debug::LogError("IAPStoreManager: no purchase overlay set");
    // Has to be read before RefreshHolidayBundleButtonSprite replaces the icon, because this is
    // the picture that method falls back to for a bundle without a sprite of its own.
    if (Image* icon = parts_.iapHolidayBundleButtonIconImage.Get()) iapHolidayBundleDefaultLobbySprite = icon->sprite();
    WriteDailyCoinText();
    view::SetActive(parts_.iapPurchasePanel.Get(), false);
    view::SetActive(parts_.purchaseHandleReminder, false);
    view::SetActive(parts_.purchaseFailReminder, false);
    HideOverlayPackages();
    InitHolidayBundleViews();
    // The rest poses the popup animation starts from and returns to.
    std::vector<TopPropInfo*> bars{&parts_.storeTopPropInfo, &parts_.consumablePopupTopPropInfo, &parts_.consumableBoosterPopupTopPropInfo,
                                   &parts_.consumableSkipTicketPopupTopPropInfo};
    std::vector<PopupFrame*> frames;
    // The frames of the fixed popups come from the table, while their bars are listed by hand
    // above, as two of the five popups have none.
    for (const FixedPopup& f : kFixedPopups) frames.push_back(&(parts_.*f.frame));
    for (auto& [type, v] : parts_.holidayBundleViewDict) {
        bars.push_back(&v.topPropInfo);
        frames.push_back(&v.frame);
    }
    // Rest positions are taken before any animation moves the bars or panels. PopupAnim slides
    // away from and back to these stored values; positions read in the middle of a slide would
    // shift the resting place with each popup.
    for (TopPropInfo* bar : bars)
        if (bar->root) bar->initLocalPosition = bar->root->transform()->localPosition();
    for (PopupFrame* frame : frames)
        if (frame->panel) frame->panelRest = frame->panel->transform()->localPosition();
    WireButtons();
}

void IAPStoreManager::WireButtons() {
    // The handlers hold this reference and test it before use, so a click or callback that arrives
    // after the manager is gone does nothing.
    Ref<IAPStoreManager> self(this);
    auto bind = [this, self](const Ref<Button>& button, void (IAPStoreManager::*handler)()) {
        if (Button* b = button.Get())
            b->onClick.AddFor(this, [self, handler] {
                if (self) (self.Get()->*handler)();
            }, handler == nullptr ? nullptr : &button);
    };
    bind(parts_.restoreButton, &IAPStoreManager::OnIapRestoreClicked);
    bind(parts_.purchaseFailExitButton, &IAPStoreManager::OnPurchaseFailExitButtonClicked);
    bind(parts_.dailyCoinButton, &IAPStoreManager::OnDailyCoinButtonClicked);
    // The two store openers take a placement string with a default argument. A member pointer does
    // not carry default arguments and so does not fit bind, hence the lambdas here and for the
    // coin button.
    if (Button* b = parts_.iapStoreOpenPanelButton.Get())
        b->onClick.AddFor(this, [self] {
            if (self) self->OnIapStorePanelOpenFromNormalButton();
        }, &parts_.iapStoreOpenPanelButton);
    bind(parts_.iapStoreClosePanelButton, &IAPStoreManager::OnIapStorePanelCloseButtonClicked);
    if (Button* b = parts_.dailyCoinOpenPanelButton.Get())
        b->onClick.AddFor(this, [self] {
            if (self) self->OnIapStorePanelOpenFromCoinAddButton();
        }, &parts_.dailyCoinOpenPanelButton);
    bind(parts_.iapHolidayBundleButton, &IAPStoreManager::OnIapHolidayBundlePopupOpenFromNormalButton);
    // The kind is copied into each handler, so all the fixed popups' close buttons end in the one
    // shared ClosePopup and differ only by that value.
    for (const FixedPopup& f : kFixedPopups)
        if (IAPPopupCloseButton* c = (parts_.*f.closeButton).Get())
            c->Init([self, kind = f.kind] {
                if (self) self->ClosePopup(kind);
            });
    bind(parts_.iapRestoreCloseButton, &IAPStoreManager::OnIapRestorePanelCloseButtonClicked);
    bind(parts_.iapDeferedCloseButton, &IAPStoreManager::OnIapDeferedPanelCloseButtonClicked);
}

void IAPStoreManager::Start() {
    // The automatic popup triggers test this flag and refuse while it is false. It also decides
    // whether the two buttons that open the store are visible.
    isIapEnable = true;
    view::SetActive(Go(parts_.iapStoreOpenPanelButton), isIapEnable);
    view::SetActive(Go(parts_.dailyCoinOpenPanelButton), isIapEnable);
    RefreshCoupon();
    HookEvents();
}

// The purchase events and the 200 ms refreshes, connected at the first frame; they end with the
// manager.
void IAPStoreManager::HookEvents() {
    auto hook = [this](auto& event, auto handler) { hooked.push_back(event.Connect(this, handler)); };
    {
        IAPManager& iap = IAPManager::Instance();
        hook(iap.onItemPurchaseStart, &IAPStoreManager::IAPPurchaseStartCommon);
        hook(iap.onConsumablePurchaseSuccess, &IAPStoreManager::IAPConsumableItemPurchase);
        hook(iap.onNonConsumablePurchaseSuccess, &IAPStoreManager::IAPNonConsumableItemPurchase);
        hook(iap.onConsumableSpecPurchaseSuccess, &IAPStoreManager::IAPConsumableSpecItemPurchase);
        hook(iap.onConsumableBoosterPurchaseSuccess, &IAPStoreManager::IAPConsumableBoosterPurchase);
        hook(iap.onConsumableSkipTicketPurchaseSuccess, &IAPStoreManager::IAPConsumableSkipTicketPurchase);
        hook(iap.onConsumableHolidayBundlePurchaseSuccess, &IAPStoreManager::IAPConsumableHolidayBundlePurchase);
        hook(iap.onItemPurchaseFailed, &IAPStoreManager::IAPPurchaseFailCommon);
        // The pending overlay never outlives its purchase.
        hook(iap.onItemPurchaseDeferred, &IAPStoreManager::IAPPurchaseDeferred);
        hook(iap.onItemPurchaseFinished, &IAPStoreManager::IAPPurchaseFinished);
        hook(iap.onFallbackPopupAsked, &IAPStoreManager::AnswerFallbackPopupAsked);
    }
    {
        TimerManager& timer = TimerManager::Instance();
        hook(timer.On200MsTimerAction, &IAPStoreManager::RefreshDailyCoinButtonState);
        hook(timer.On200MsTimerAction, &IAPStoreManager::RefreshItemCards);
        hook(timer.On200MsTimerAction, &IAPStoreManager::RefreshCoupon);
    }
}

bool IAPStoreManager::IsAnyIapPanelShowing() const {
    // Asks activeInHierarchy, so a panel that is switched on under a hidden parent does not count
    // as showing. The purchase overlay, restore and deferred panels count like the popups; for the
    // holiday popup only the currently selected view is tested.
    const Parts& p = parts_;
    for (GameObject* go : {p.iapStorePanel.Get(), p.iapConsumablePopupPanel.Get(), p.iapConsumableSpecPopupPanel.Get(),
                           p.iapNonconsumablePopupPanel.Get(), p.iapConsumableBoosterPopupPanel.Get(),
                           p.iapConsumableSkipTicketPopupPanel.Get(), iapConsumableHolidayBundlePopupPanel.Get(),
                           p.iapPurchasePanel.Get(), p.iapRestorePanel.Get(), p.iapDeferedPanel.Get()})
        if (go && go->activeInHierarchy()) return true;
    return false;
}

// Recognizes a popup by its object, first among the fixed popups and then among the holiday views.
// The result points into parts_; for an unknown popup it is null, and PopupAnim then runs without
// a dim and without a panel.
const IAPStoreManager::PopupFrame* IAPStoreManager::FrameOf(const GameObject* popup) const {
    if (!popup) return nullptr;
    for (const FixedPopup& f : kFixedPopups)
        if ((parts_.*f.popup).Get() == popup) return &(parts_.*f.frame);
    for (const auto& [type, v] : parts_.holidayBundleViewDict)
        if (v.panel.Get() == popup) return &v.frame;
    return nullptr;
}

GameObject* IAPStoreManager::GetPopupPanelTransform(GameObject* popup) const {
    const PopupFrame* frame = FrameOf(popup);
    return frame ? frame->panel.Get() : nullptr;
}

void IAPStoreManager::ShowStoreButton(bool shown) { view::SetActive(parts_.iapStoreOpenPanelButton, shown); }

bool IAPStoreManager::IsPurchaseOverlayShowing() const { return view::IsShownInHierarchy(parts_.iapPurchasePanel); }

GameObject* IAPStoreManager::PurchasePackage(const std::string& name) const {
    return parts_.iapPurchasePanel ? parts_.iapPurchasePanel->Find(name) : nullptr;
}

void IAPStoreManager::WriteDailyCoinText() {
    view::SetText(parts_.dailyCoinText, "X " + std::to_string(DataManager::Instance().GameStartConfigs().IapExternalReward));
}

// ---- Openers and closings -------------------------------------------------------------------------

void IAPStoreManager::ShowOwnedOn(const TopPropInfo& bar) {
    // Jumps the bar and the mirror to the stored balances without animation. Count-ups that follow
    // start from these numbers, so a bar opened through here must not still be owed an animation.
    DataManager& d = DataManager::Instance();
    SetOwnedDataDirect(bar, d.Diamond(), d.BoosterTubeNum(), d.BoosterUndoNum(), d.BoosterHintNum(), d.TotalSkipTicket());
}

// Works from the cached isIAPManagerInitialized and noForcedAdsState instead of asking the
// managers, so a caller has to update both first, as the store opener and RefreshItemCards do.
void IAPStoreManager::RefreshStoreCards() {
    const bool init = isIAPManagerInitialized;
    RefreshCards(CustomProductType::Consumable, parts_.storeConsumableCardList, init);
    RefreshNoAdsCards(CustomProductType::NonConsumable, parts_.storeNonconsumableCardList, init, noForcedAdsState);
    RefreshNoAdsCards(CustomProductType::ConsumableSpec, parts_.storeConsumableSpecCardList, init, noForcedAdsState);
    RefreshCards(CustomProductType::ConsumableBooster, parts_.storeConsumableBoosterCardList, init);
    RefreshCards(CustomProductType::ConsumableSkipTicket, parts_.storeConsumableSkipTicketCardList, init);
}

void IAPStoreManager::OnIapStorePanelOpenButtonClicked() {
    if (!parts_.iapStorePanel.Get()) return;
    // Opened before the rest because RefreshDailyCoinButtonState returns at once when the store
    // panel is not shown. The two cached states are then set ahead of RefreshStoreCards, which
    // reads them.
    parts_.iapStorePanel.Open();
    WriteDailyCoinText();
    ShowOwnedOn(parts_.storeTopPropInfo);
    isIAPManagerInitialized = IAPManager::Instance().IsInitialized();
    noForcedAdsState = DataManager::Instance().NoForcedAdsState();
    isDailyCoinLocked = false;
    RefreshStoreCards();
    RefreshDailyCoinButtonState();
    if (parts_.storeTopPropInfo.coupon)
        IAPCouponDataManager::RefreshCoupon(parts_.storeTopPropInfo.coupon.Get(), parts_.storeTopPropInfo.couponLeftTimeText.Get(),
                                            parts_.storeTopPropInfo.couponDiscountText.Get());
    SetEffectHidden(true, "iap_store");
}

void IAPStoreManager::ScrollTo(float y) {
    // Moves the scroll content on its y axis only, keeping x and z as they are.
    GameObject* c = parts_.rootContent.Get();
    if (!c) return;
    Vector3 p = c->transform()->localPosition();
    p.y = y;
    c->transform()->SetLocalPosition(p);
}

void IAPStoreManager::OnIapStorePanelOpenFromNormalButton(const std::string& tapPlacement) {
    Sound();
    if (FirebaseManager::isInstanceAlive()) FirebaseManager::Instance().LogShopButtonTap(tapPlacement);
    OnIapStorePanelOpenButtonClicked();
    // Puts the content back at zero, since an earlier opening at the coin or ticket cards may have
    // left it moved.
    ScrollTo(0);
}

void IAPStoreManager::OnIapStorePanelOpenFromCoinAddButton(const std::string& redirectPlacement) {
    Sound();
    if (!redirectPlacement.empty() && FirebaseManager::isInstanceAlive())
        FirebaseManager::Instance().LogShopRedirect(redirectPlacement);
    OnIapStorePanelOpenButtonClicked();
    // The content moves against the first coin card's own offset, less 40: a card at local y -600
    // gives 560, which is 40 short of cancelling the offset. Done after opening; with no cards the
    // old scroll position stays.
    if (!parts_.storeConsumableCardList.empty() && parts_.storeConsumableCardList[0].rootTrans)
        ScrollTo(-40 - parts_.storeConsumableCardList[0].rootTrans->transform()->localPosition().y);
}

// Plays no button sound, unlike the normal and coin openers, so a caller that wants one has to
// play it. The scroll uses the same formula as the coin opener, applied to the first skip ticket
// card.
void IAPStoreManager::OnIapStorePanelOpenFromSkipTicketAddButton(const std::string& redirectPlacement) {
    if (!redirectPlacement.empty() && FirebaseManager::isInstanceAlive())
        FirebaseManager::Instance().LogShopRedirect(redirectPlacement);
    OnIapStorePanelOpenButtonClicked();
    if (!parts_.storeConsumableSkipTicketCardList.empty() && parts_.storeConsumableSkipTicketCardList[0].rootTrans)
        ScrollTo(-40 - parts_.storeConsumableSkipTicketCardList[0].rootTrans->transform()->localPosition().y);
}

void IAPStoreManager::OnIapStorePanelCloseButtonClicked() {
    Sound();
    // Ends running count-ups, reminders and delays first, so none of them goes on writing to the
    // store after it has closed.
    StopAllAnims();
    parts_.iapStorePanel.Close();
    SetEffectHidden(false, "iap_store");
}

void IAPStoreManager::ClosePopup(CustomProductType kind) {
    const FixedPopup* f = FixedPopupOf(kind);
    if (!f) return;
    Sound();
    // Has to come before PlayPopupAnim: StopAllAnims also stops the popup animation, so in the
    // other order it would end the closing animation that was just started and the popup would
    // stay open.
    StopAllAnims();
    // The popup is a field of this manager and the animation stops with it, so the reference holds.
    PopupView& popup = parts_.*f->popup;
    // With no target named, the panel shrinks toward the store button. The popup is closed only in
    // the completion callback, so it stays visible while it shrinks; a popup without a bar passes
    // null and slides none.
    PlayPopupAnim(false, popup.Get(), f->bar ? &(parts_.*f->bar) : nullptr, [&popup] { popup.Close(); }, nullptr);
    // Cleared at once instead of when the animation ends, so the automatic popups are no longer
    // held back from the moment the player closes this one.
    isFallbackIapPopupShowing = false;
    SetEffectHidden(false, f->source);
}

void IAPStoreManager::OnIapConsumablePopupClosed() { ClosePopup(CustomProductType::Consumable); }
void IAPStoreManager::OnIapNonconsumablePopupClosed() { ClosePopup(CustomProductType::NonConsumable); }
void IAPStoreManager::OnIapConsumableSpecPopupClosed() { ClosePopup(CustomProductType::ConsumableSpec); }
void IAPStoreManager::OnIapConsumableBoosterPopupClosed() { ClosePopup(CustomProductType::ConsumableBooster); }
void IAPStoreManager::OnIapConsumableSkipTicketPopupClosed() { ClosePopup(CustomProductType::ConsumableSkipTicket); }

void IAPStoreManager::InitItemCardsAfterLoading() {
    // Only the first call has an effect. The holiday product type chosen below is therefore kept
    // even if the holiday configuration changes later.
    if (itemCardsInitialized) return;
    const auto& config = HolidayConfig();
    // This type decides which catalogue entry the holiday cards are bound to, so it must be known
    // before TryInitItemCards runs. A bundle that is not active is treated as a consumable one.
    holidayBundleProductType = config.IsActive && config.Definition.IsNonConsumable ? CustomProductType::NonConsumableHolidayBundle
                                                                                    : CustomProductType::ConsumableHolidayBundle;
    SetCurrentHolidayBundleView();
    // When this is false the card refreshes return early, and the buttons that did get bound stay
    // disabled as BasicCard::Init left them. One mismatched kind thus turns off buying from all
    // cards.
    itemCardsMatchSuccess = TryInitItemCards(IAPManager::Instance().ShopItemsDict());
    itemCardsInitialized = true;
}

// ---- Card binding and refresh ---------------------------------------------------------------------

bool IAPStoreManager::IsHolidayBundleCardCountMatched(int itemCount) const {
    // Views of themes that are not in use have to match too, because TryInitItemCards fills each
    // view by index. With no views at all the answer is true.
    for (const auto& [type, v] : parts_.holidayBundleViewDict)
        if (static_cast<int>(v.cardList.size()) != itemCount) return false;
    return true;
}

bool IAPStoreManager::TryInitItemCards(const IAPManager::Catalogue& catalogue) {
    // Turns false when a fixed kind does not match, but the loop of kinds goes on, so one run logs
    // each mismatch and hides the cards concerned.
    bool result = true;
    Ref<IAPStoreManager> self(this);
    // One fixed kind: both lists must match the catalogue entry, else both are hidden.
    auto bindKind = [&](CustomProductType kind, auto& storeList, auto& popupList, const char* name,
                        const std::function<void(size_t, IAPManager::ShopItem&, std::shared_ptr<IAPManager::ShopItem>)>& bind) {
        const IAPManager::CategoryItems* items = ItemsOf(catalogue, kind);
        const size_t count = items ? items->size() : 0;
        // Cards and items are paired by index, hence the exact match. With 4 items, 4 store cards
        // and 3 popup cards, no card of the kind is bound and all seven are hidden, instead of one
        // item being sold in the store only.
        if (items && count == storeList.size() && count == popupList.size()) {
            for (size_t i = 0; i < count; ++i) bind(i, *(*items)[i].second, (*items)[i].second);
            return;
        }
        Debug::LogError(std::string("IAPStoreManager: ") + name + " cards do not match the catalogue: " + std::to_string(count) +
                        " items, " + std::to_string(storeList.size()) + " store cards, " + std::to_string(popupList.size()) +
                        " popup cards");
        for (auto& c : storeList) c.Hide();
        for (auto& c : popupList) c.Hide();
        result = false;
    };
    auto storeBuy = [self](std::shared_ptr<IAPManager::ShopItem> item) {
        // The handler shares ownership of the item, so the item lives at least as long as a button
        // that can still buy it.
        return [item] { IAPManager::Instance().Purchase(*item, IAPManager::PurchaseSource::Shop); };
    };
    // The popups are fields of this manager, so the reference holds as long as the card's button.
    auto popupBuy = [](std::shared_ptr<IAPManager::ShopItem> item, const PopupView& popup) {
        return [item, &popup] {
            // The click is reported before the purchase starts, so it is recorded whatever the
            // purchase then does. The popup's window goes along with the request, which ties the
            // purchase to the popup it came from.
            popup.Report(AppWindow::PopupAction::Clicked);
            IAPManager::Instance().Purchase(*item, IAPManager::PurchaseSource::PopUp, popup.Window());
        };
    };
    bindKind(CustomProductType::Consumable, parts_.storeConsumableCardList, parts_.popupConsumableCardList, "coin pack",
             [&](size_t i, IAPManager::ShopItem& raw, std::shared_ptr<IAPManager::ShopItem> item) {
                 // An unchecked downcast: it relies on the catalogue listing only items of the
                 // matching class under each kind. The booster and skip ticket binders below rely
                 // on the same rule.
                 auto& c = static_cast<IAPManager::ConsumableItem&>(raw);
                 parts_.storeConsumableCardList[i].Init(this, c.CoinNum, c.AddNum, c.BackNum, c.RemindNum, "{0}", storeBuy(item));
                 parts_.popupConsumableCardList[i].Init(this, c.CoinNum, c.AddNum, c.BackNum, c.RemindNum, "x{0}",
                                                 popupBuy(item, parts_.iapConsumablePopupPanel));
             });
    bindKind(CustomProductType::NonConsumable, parts_.storeNonconsumableCardList, parts_.popupNonconsumableCardList, "no-ads",
             [&](size_t i, IAPManager::ShopItem&, std::shared_ptr<IAPManager::ShopItem> item) {
                 parts_.storeNonconsumableCardList[i].Init(this, storeBuy(item));
                 parts_.popupNonconsumableCardList[i].Init(this, popupBuy(item, parts_.iapNonconsumablePopupPanel));
             });
    bindKind(CustomProductType::ConsumableSpec, parts_.storeConsumableSpecCardList, parts_.popupConsumableSpecCardList, "24-hour no-ads",
             [&](size_t i, IAPManager::ShopItem&, std::shared_ptr<IAPManager::ShopItem> item) {
                 parts_.storeConsumableSpecCardList[i].Init(this, storeBuy(item));
                 parts_.popupConsumableSpecCardList[i].Init(this, popupBuy(item, parts_.iapConsumableSpecPopupPanel));
             });
    bindKind(CustomProductType::ConsumableBooster, parts_.storeConsumableBoosterCardList, parts_.popupConsumableBoosterCardList, "booster",
             [&](size_t i, IAPManager::ShopItem& raw, std::shared_ptr<IAPManager::ShopItem> item) {
                 auto& b = static_cast<IAPManager::ConsumableBoosterItem&>(raw);
                 auto store = ConsumableBoosterCard::STORE_DESCRIPTION_FORMAT_DICT.find(b.BoosterType);
                 auto popup = ConsumableBoosterCard::POPUP_DESCRIPTION_FORMAT_DICT.find(b.BoosterType);
                 parts_.storeConsumableBoosterCardList[i].Init(
                     this, b.BoosterNum, "{0}", store != ConsumableBoosterCard::STORE_DESCRIPTION_FORMAT_DICT.end() ? store->second : "",
                     storeBuy(item));
                 parts_.popupConsumableBoosterCardList[i].Init(
                     this, b.BoosterNum, "x{0}", popup != ConsumableBoosterCard::POPUP_DESCRIPTION_FORMAT_DICT.end() ? popup->second : "",
                     popupBuy(item, parts_.iapConsumableBoosterPopupPanel));
             });
    bindKind(CustomProductType::ConsumableSkipTicket, parts_.storeConsumableSkipTicketCardList, parts_.popupConsumableSkipTicketCardList,
             "skip-ad card", [&](size_t i, IAPManager::ShopItem& raw, std::shared_ptr<IAPManager::ShopItem> item) {
                 auto& s = static_cast<IAPManager::ConsumableSkipTicketItem&>(raw);
                 parts_.storeConsumableSkipTicketCardList[i].Init(this, s.SkipTicketNum, "{0}",
                                                                  ConsumableSkipTicketCard::STORE_DESCRIPTION_FORMAT, storeBuy(item));
                 parts_.popupConsumableSkipTicketCardList[i].Init(this, s.SkipTicketNum, "x{0}", "",
                                                           popupBuy(item, parts_.iapConsumableSkipTicketPopupPanel));
             });
    // The holiday kind.
    const IAPManager::CategoryItems* holiday = ItemsOf(catalogue, holidayBundleProductType);
    // Each themed view is bound to the same items, so a later change of theme only swaps the view
    // and needs no new binding. The value returned still carries a failure of the fixed kinds
    // found above.
    if (holiday && IsHolidayBundleCardCountMatched(static_cast<int>(holiday->size()))) {
        for (auto& [type, v] : parts_.holidayBundleViewDict)
            for (size_t k = 0; k < holiday->size(); ++k) {
                std::shared_ptr<IAPManager::ShopItem> item = (*holiday)[k].second;
                v.cardList[k].Init(this, [self, item] {
                    if (!self) return;
                    // Read at the moment of the click and not captured at binding time, so the log
                    // names the bundle that is configured then.
                    const auto& config = HolidayConfig();
                    DataManager& d = DataManager::Instance();
                    // Raised before the log call, which therefore sends a total that includes this
                    // click. The addition saturates, so a very large count stays at the limit
                    // instead of overflowing.
                    d.SetHolidayBundleClickCount(engine::SaturatingAdd(d.HolidayBundleClickCount(), 1));
                    if (FirebaseManager::isInstanceAlive()) {
                        FirebaseManager::Instance().LogIAPHolidayBundleClick(config.BundleTypeStr, d.HolidayBundleClickCount(),
                                                                             self->CurrentHolidayBundlePopupSourceStr(),
                                                                             GetHolidayBundleProductId(*item));
                        if (config.BundleType == HolidayType::WORLD_CUP)
                            FirebaseManager::Instance().LogWorldCupIapButtonTapped(self->CurrentHolidayBundlePopupSourceStr());
                    }
                    self->holidayBundlePopup.Report(AppWindow::PopupAction::Clicked);
                    IAPManager::Instance().Purchase(*item, IAPManager::PurchaseSource::PopUp, AppWindow::Name::IAPHolidayBundlePopup);
                });
            }
        return result;
    }
    Debug::LogError("IAPStoreManager: holiday cards do not match the catalogue: " + std::to_string(holiday ? holiday->size() : 0) +
                    " items");
    // A mismatch in any one view hides the cards of all of them, and the false returned here holds
    // even if the fixed kinds matched.
    for (auto& [type, v] : parts_.holidayBundleViewDict)
        for (auto& c : v.cardList) c.Hide();
    return false;
}

// Rewrites price and availability of one list from the catalogue. It does nothing when the binding
// failed or the kind is absent, and the loop stops at the shorter of the two lists. The qualified
// call selects the base refresh even if a card type has a RefreshState of its own.
template <class Card>
void IAPStoreManager::RefreshBasicCards(CustomProductType productType, std::vector<Card>& cards, bool isInitialized) {
    if (!itemCardsMatchSuccess) return;
    const IAPManager::CategoryItems* items = ItemsOf(IAPManager::Instance().ShopItemsDict(), productType);
    if (!items) return;
    // Taken once per refresh, so all cards of the list show prices for the same discount
    // percentage.
    const int coupon = IAPCouponDataManager::IapCouponDiscountPercentCache;
    for (size_t i = 0; i < items->size() && i < cards.size(); ++i)
        cards[i].BasicCard::RefreshState(isInitialized, (*items)[i].second->GetPurchaseState(coupon));
}
// The three overloads differ only in the card type and lead to the same template, so a change to
// the refresh itself belongs there.
void IAPStoreManager::RefreshCards(CustomProductType t, std::vector<ConsumableCard>& cards, bool init) { RefreshBasicCards(t, cards, init); }
void IAPStoreManager::RefreshCards(CustomProductType t, std::vector<ConsumableBoosterCard>& cards, bool init) {
    RefreshBasicCards(t, cards, init);
}
void IAPStoreManager::RefreshCards(CustomProductType t, std::vector<ConsumableSkipTicketCard>& cards, bool init) {
    RefreshBasicCards(t, cards, init);
}

// Variant for cards that can be owned: it passes the owned state on to each card, which then shows
// an unlocked face instead of a price. All cards of the list share one state, as they depend on
// the same no-ads status.
template <class Card>
void IAPStoreManager::RefreshNoAdsCards(CustomProductType productType, std::vector<Card>& cards, bool isInitialized,
                                        IAPTypes::NoForcedAdsState state) {
    if (!itemCardsMatchSuccess) return;
    const IAPManager::CategoryItems* items = ItemsOf(IAPManager::Instance().ShopItemsDict(), productType);
    if (!items) return;
    const bool isUnlocked = IAPTypes::IsNoForcedAdsOwned(state);
    std::string info;
    // Only the time-limited no-ads has something to count down, so the info is its remaining time.
    // In any other state info stays empty, and an owned card then falls back to "Purchased".
    if (state == IAPTypes::NoForcedAdsState::Consumable)
        info = engine::ClockText(DataManager::Instance().NoForcedAdsExpireTime() - TimerManager::Instance().CurrentTime(),
                                engine::ClockForm::TotalHours);
    const int coupon = IAPCouponDataManager::IapCouponDiscountPercentCache;
    for (size_t i = 0; i < items->size() && i < cards.size(); ++i)
        cards[i].RefreshState(isUnlocked, isInitialized, (*items)[i].second->GetPurchaseState(coupon), info);
}

void IAPStoreManager::RefreshHolidayCards(bool isInitialized, int purchasedCount) {
    if (!itemCardsMatchSuccess) return;
    // Selected anew on each refresh because the configured bundle may have changed since the last
    // one; the card list used below belongs to the view chosen here.
    SetCurrentHolidayBundleView();
    if (!popupComsumableHolidayBundleCardList) return;
    const IAPManager::CategoryItems* items = ItemsOf(IAPManager::Instance().ShopItemsDict(), holidayBundleProductType);
    if (!items) return;
    const auto& config = HolidayConfig();
    const std::string leftTime = config.GetLeftTimeStr(TimerManager::Instance().CurrentTime());
    auto& cards = *popupComsumableHolidayBundleCardList;
    for (size_t i = 0; i < items->size() && i < cards.size(); ++i) {
        // Reaching the limit is enough: with a maximum of 2, a count of 2 or more gives "Sold
        // Out". The text doubles as the decision, since a non-empty one is what locks the card in
        // the next line.
        const std::string info = purchasedCount >= config.PurchaseMaxCount ? "Sold Out" : "";
        // Coupons do not apply to holiday bundles: the price is asked for with a discount of 0,
        // and RefreshCoupon hides the coupon on this popup to match.
        cards[i].RefreshState(!info.empty(), isInitialized, (*items)[i].second->GetPurchaseState(0), info, leftTime);
    }
}

void IAPStoreManager::RefreshItemCards() {
    IAPManager& iap = IAPManager::Instance();
    DataManager& d = DataManager::Instance();
    // The timer calls this often, so a panel that is not shown costs only the test. Each branch
    // renews the cached states first, because the card refreshes read those and would otherwise
    // show what was true when the panel opened.
    if (view::IsShown(parts_.iapStorePanel)) {
        isIAPManagerInitialized = iap.IsInitialized();
        noForcedAdsState = d.NoForcedAdsState();
        RefreshStoreCards();
    }
    for (const FixedPopup& f : kFixedPopups)
        if (view::IsShown(parts_.*f.popup)) {
            isIAPManagerInitialized = iap.IsInitialized();
            noForcedAdsState = d.NoForcedAdsState();
            RefreshPopupCards(f.kind);
        }
    if (view::IsShown(iapConsumableHolidayBundlePopupPanel)) {
        isIAPManagerInitialized = iap.IsInitialized();
        RefreshHolidayCards(isIAPManagerInitialized, d.HolidayBundlePurchaseCount());
    }
}

// ---- Holiday views --------------------------------------------------------------------------------

void IAPStoreManager::InitHolidayBundleViews() {
    if (parts_.holidayBundleViewDict.empty()) {
        Debug::LogError("IAPStoreManager: no holiday popup panel set");
        return;
    }
    Ref<IAPStoreManager> self(this);
    for (auto& [type, v] : parts_.holidayBundleViewDict) {
        // All views start hidden; the popup opener later shows the one that belongs to the
        // configured bundle.
        view::SetActive(v.panel, false);
        if (IAPPopupCloseButton* c = v.closeButton.Get())
            c->Init([self] {
                if (self) self->OnIapConsumableHolidayBundlePopupClosed();
            });
        // A tap beside the panel closes the popup just like the close button does. Both lead to
        // the same method, whose closing flag makes the second of two quick taps do nothing.
        if (Button* b = v.backgroundButton.Get())
            b->onClick.AddFor(this, [self] {
                if (self) self->OnIapConsumableHolidayBundlePopupClosed();
            }, b);
    }
    // Makes a first selection, so that the current bar and card list are set before a popup has
    // been opened.
    SetCurrentHolidayBundleView();
}

const IAPStoreManager::HolidayBundleView* IAPStoreManager::FindHolidayBundleView(HolidayType type) const {
    auto it = parts_.holidayBundleViewDict.find(type);
    return it == parts_.holidayBundleViewDict.end() ? nullptr : &it->second;
}

void IAPStoreManager::SetCurrentHolidayBundleView() {
    const auto& config = HolidayConfig();
    // Without an active bundle the BLACK_FRIDAY view serves as a stand-by, so there is still
    // something selected for code that looks at the current view.
    const HolidayType type = config.IsActive ? config.BundleType : HolidayType::BLACK_FRIDAY;
    auto it = parts_.holidayBundleViewDict.find(type);
    // A type without a view keeps the previous selection, which may belong to another theme or,
    // before the first success, be empty; callers therefore test the panel and the pointers.
    if (it == parts_.holidayBundleViewDict.end()) return;
    HolidayBundleView& v = it->second;
    iapConsumableHolidayBundlePopupPanel = v.panel;
    iapConsumableHolidayBundlePopupCloseButton = v.closeButton;
    iapConsumableHolidayBundlePopupPanelBackgroundButton = v.backgroundButton;
    // This pointer and the next aim into the dictionary's entry. Entries must not be removed or
    // replaced while a view is selected.
    consumableHolidayBundlePopupTopPropInfo = &v.topPropInfo;
    popupComsumableHolidayBundleCardList = &v.cardList;
}

void IAPStoreManager::HideInactiveHolidayBundleViews() {
    // Compares panels and not types, so a panel shared by two themes is not hidden by mistake.
    for (auto& [type, v] : parts_.holidayBundleViewDict)
        if (v.panel.Get() != iapConsumableHolidayBundlePopupPanel.Get()) view::SetActive(v.panel, false);
}

bool IAPStoreManager::IsCurrentHolidayBundleWorldCup() const {
    const auto& config = HolidayConfig();
    return config.IsActive && config.BundleType == HolidayType::WORLD_CUP;
}

std::string IAPStoreManager::GetHolidayBundlePopupSourceStr(HolidayBundlePopupSource source) {
    switch (source) {
        case HolidayBundlePopupSource::AutoAfter2Levels: return "auto_after_2_levels";
        case HolidayBundlePopupSource::LevelStart: return "level_start";
        case HolidayBundlePopupSource::LobbyIcon: return "lobby_icon";
        default: return "auto_launch";
    }
}

std::string IAPStoreManager::GetHolidayBundleProductId(IAPManager::ShopItem& item) {
    // Takes the id from the entry for the default discount, in line with the bundle being sold
    // without a coupon. Without such an entry the id is empty and the log call still goes out.
    auto& infos = item.SubInfoDict();
    auto it = infos.find(IAPManager::IAPProduct::DISCOUNT_DEFAULT);
    return it == infos.end() ? std::string() : it->second.Id;
}

void IAPStoreManager::RefreshHolidayBundleButtonSprite() {
    const auto& config = HolidayConfig();
    // Stays null for a bundle type without a case. A null pointer and an empty sprite name are
    // treated alike: both bring back the icon that Awake stored.
    const std::string* sprite = nullptr;
    switch (config.BundleType) {
        case HolidayType::BLACK_FRIDAY: sprite = &parts_.iapHolidayBundleBlackFridayLobbySprite; break;
        case HolidayType::CHRISTMAS: sprite = &parts_.iapHolidayBundleChristmasLobbySprite; break;
        case HolidayType::WORLD_CUP: sprite = &parts_.iapHolidayBundleWorldCupLobbySprite; break;
        case HolidayType::WEEKEND_PACK: sprite = &parts_.iapHolidayBundleWeekendLobbySprite; break;
        case HolidayType::SORT_BOWL: sprite = &parts_.iapHolidayBundleSortBowlLobbySprite; break;
    }
    if (Image* icon = parts_.iapHolidayBundleButtonIconImage.Get())
        icon->SetSprite(sprite && !sprite->empty() ? *sprite : iapHolidayBundleDefaultLobbySprite);
}

void IAPStoreManager::OnIapConsumableHolidayBundlePopupClosed() {
    // Ignores further taps while a closing is under way; a second pass would stop the running
    // animation and start it over. The flag falls in the completion step or at the next opening.
    if (isHolidayBundlePopupClosing) return;
    isHolidayBundlePopupClosing = true;
    Sound();
    StopAllAnims();
    Ref<IAPStoreManager> self(this);
    // Shared by both ways of closing: it either runs when the animation has ended or is called
    // directly. The order inside matters little, but both steps must run, or the popup could not
    // be closed again.
    auto done = [self] {
        if (!self) return;
        self->holidayBundlePopup.Close();
        self->isHolidayBundlePopupClosing = false;
    };
    // The popup shrinks toward the lobby icon only if that icon is visible and the popup did not
    // come from a level start, where the lobby icon is no sensible target. Otherwise it closes at
    // once.
    if (currentHolidayBundlePopupSource != HolidayBundlePopupSource::LevelStart &&
        view::IsShownInHierarchy(parts_.iapHolidayBundleButtonLayoutRoot)) {
        PlayPopupAnim(false, holidayBundlePopup.Get(), consumableHolidayBundlePopupTopPropInfo, done, Go(parts_.iapHolidayBundleButton));
        return;
    }
    done();
}

// ---- Popups and triggers --------------------------------------------------------------------------

void IAPStoreManager::RefreshPopupCards(CustomProductType kind) {
    // Needs the cached states to be current, like RefreshStoreCards. The cases cover the kinds of
    // kFixedPopups; a kind that falls to the default keeps its old prices on screen.
    const bool init = isIAPManagerInitialized;
    switch (kind) {
        case CustomProductType::Consumable: RefreshCards(kind, parts_.popupConsumableCardList, init); break;
        case CustomProductType::NonConsumable: RefreshNoAdsCards(kind, parts_.popupNonconsumableCardList, init, noForcedAdsState); break;
        case CustomProductType::ConsumableSpec: RefreshNoAdsCards(kind, parts_.popupConsumableSpecCardList, init, noForcedAdsState); break;
        case CustomProductType::ConsumableBooster: RefreshCards(kind, parts_.popupConsumableBoosterCardList, init); break;
        case CustomProductType::ConsumableSkipTicket: RefreshCards(kind, parts_.popupConsumableSkipTicketCardList, init); break;
        default: break;
    }
}

void IAPStoreManager::OpenFixedPopup(CustomProductType kind, float closeDuration) {
    const FixedPopup* f = FixedPopupOf(kind);
    PopupView* popup = f ? &(parts_.*f->popup) : nullptr;
    if (!popup || !popup->Get()) return;
    const TopPropInfo* bar = f->bar ? &(parts_.*f->bar) : nullptr;
    // Opened before the other steps, since RefreshCoupon skips popups that are not shown and the
    // close button starts its countdown coroutine only while it is active.
    popup->Open();
    PlayPopupAnim(true, popup->Get(), bar, nullptr, nullptr);
    if (bar) ShowOwnedOn(*bar);
    // Both states are stored before RefreshPopupCards reads them. The first prices thus appear
    // together with the popup and do not wait for the next timer event.
    isIAPManagerInitialized = IAPManager::Instance().IsInitialized();
    noForcedAdsState = DataManager::Instance().NoForcedAdsState();
    RefreshPopupCards(kind);
    RefreshCoupon();
    if (IAPPopupCloseButton* close = (parts_.*f->closeButton).Get()) close->Show(closeDuration);
    SetEffectHidden(true, f->source);
}

void IAPStoreManager::OnIapConsumablePopupOpen(float closeDuration) { OpenFixedPopup(CustomProductType::Consumable, closeDuration); }
void IAPStoreManager::OnIapNonconsumablePopupOpen(float closeDuration) { OpenFixedPopup(CustomProductType::NonConsumable, closeDuration); }
void IAPStoreManager::OnIapConsumableSpecPopupOpen(float closeDuration) { OpenFixedPopup(CustomProductType::ConsumableSpec, closeDuration); }
void IAPStoreManager::OnIapConsumableSkipTicketPopupOpen(float closeDuration) {
    OpenFixedPopup(CustomProductType::ConsumableSkipTicket, closeDuration);
}
void IAPStoreManager::OnIapConsumableBoosterPopupOpen(IAPManager::BoosterType boosterType) {
    // The booster popup has one card per type but offers a single one. The card's index has to
    // equal the numeric value of its type: for the type with value 1 only the second card stays
    // active.
    for (size_t i = 0; i < parts_.popupConsumableBoosterCardList.size(); ++i)
        view::SetActive(parts_.popupConsumableBoosterCardList[i].rootTrans, static_cast<int>(i) == static_cast<int>(boosterType));
    OpenFixedPopup(CustomProductType::ConsumableBooster, 0);
}

void IAPStoreManager::OnIapConsumableHolidayBundlePopupOpen(HolidayBundlePopupSource source) {
    // Kept for later: the click handler logs it as the origin of the popup, and the closing method
    // uses it to decide whether to animate.
    currentHolidayBundlePopupSource = source;
    // Also covers a closing animation that was stopped before its completion step could clear the
    // flag; without this line the reopened popup would ignore its close button.
    isHolidayBundlePopupClosing = false;
    SetCurrentHolidayBundleView();
    GameObject* panel = iapConsumableHolidayBundlePopupPanel.Get();
    if (!panel) return;
    // Another holiday's view still up is closed (and reported) first.
    holidayBundlePopup.Open(iapConsumableHolidayBundlePopupPanel, AppWindow::Name::IAPHolidayBundlePopup);
    // Runs after the popup was opened, so an older view is first closed in the regular way, and
    // this only switches off panels that are still active besides the selected one.
    HideInactiveHolidayBundleViews();
    PlayPopupAnim(true, panel, consumableHolidayBundlePopupTopPropInfo, nullptr, nullptr);
    if (consumableHolidayBundlePopupTopPropInfo) ShowOwnedOn(*consumableHolidayBundlePopupTopPropInfo);
    DataManager& d = DataManager::Instance();
    isIAPManagerInitialized = IAPManager::Instance().IsInitialized();
    RefreshHolidayCards(isIAPManagerInitialized, d.HolidayBundlePurchaseCount());
    RefreshCoupon();
    const auto& config = HolidayConfig();
    if (popupComsumableHolidayBundleCardList)
        for (auto& card : *popupComsumableHolidayBundleCardList) card.SetBundleInfo(config);
    // A hold time of 0: the holiday popup can be closed immediately, unlike a fixed popup opened
    // with a duration.
    if (IAPPopupCloseButton* c = iapConsumableHolidayBundlePopupCloseButton.Get()) c->Show(0);
    // The count is raised before it is logged, so the first opening is logged as 1.
    d.SetHolidayBundleOpenCount(engine::SaturatingAdd(d.HolidayBundleOpenCount(), 1));
    if (FirebaseManager::isInstanceAlive()) {
        FirebaseManager::Instance().LogIAPHolidayBundleOpen(config.BundleTypeStr, d.HolidayBundleOpenCount());
        if (config.BundleType == HolidayType::WORLD_CUP)
            FirebaseManager::Instance().LogWorldCupOfferShow(GetHolidayBundlePopupSourceStr(source));
    }
}

bool IAPStoreManager::TryAutoPopupFallbackIapPanel(CustomProductType popupType, float popupDuration) {
    // Nothing is opened until the purchase manager is ready, since the cards could not be bought
    // from yet. The caller learns from false that it should not count on a popup.
    if (!IAPManager::Instance().IsInitialized() || !isIapEnable) return false;
    switch (popupType) {
        case CustomProductType::Consumable: OnIapConsumablePopupOpen(popupDuration); break;
        case CustomProductType::ConsumableSpec: OnIapConsumableSpecPopupOpen(popupDuration); break;
        case CustomProductType::NonConsumable: OnIapNonconsumablePopupOpen(popupDuration); break;
        case CustomProductType::ConsumableSkipTicket: OnIapConsumableSkipTicketPopupOpen(popupDuration); break;
        default: return false;
    }
    // Remembers that this popup stands in for something else. Until ClosePopup clears it,
    // TryAutoPopupIapPanel opens nothing on top and AnswerFallbackPopupAsked answers yes.
    isFallbackIapPopupShowing = true;
    return true;
}

bool IAPStoreManager::TryAutoPopupIapPanel() {
    DataManager& d = DataManager::Instance();
    if (!IAPManager::Instance().IsInitialized() || !isIapEnable || isFallbackIapPopupShowing ||
        !d.RemoteConfigData().allow_iap_daily_popup)
        return false;
    // DataManager chooses the kind. Boosters and holiday bundles have triggers of their own, so a
    // choice outside these four opens nothing and returns false.
    switch (d.GetIAPAutoPopupType()) {
        case CustomProductType::Consumable: OnIapConsumablePopupOpen(0); return true;
        case CustomProductType::ConsumableSpec: OnIapConsumableSpecPopupOpen(0); return true;
        case CustomProductType::NonConsumable: OnIapNonconsumablePopupOpen(0); return true;
        case CustomProductType::ConsumableSkipTicket: OnIapConsumableSkipTicketPopupOpen(0); return true;
        default: return false;
    }
}

void IAPStoreManager::TryPopupConsumableBoosterPanel(IAPManager::BoosterType boosterType) { OnIapConsumableBoosterPopupOpen(boosterType); }

bool IAPStoreManager::IsHolidayBundleAvailable() {
    const auto& config = HolidayConfig();
    if (!config.IsActive) return false;
    // The view follows the configuration here too, so a caller that goes on to open the popup
    // already has the right panel selected.
    SetCurrentHolidayBundleView();
    const IAPTypes::NoForcedAdsState s = DataManager::Instance().NoForcedAdsState();
    // A bundle with permanent no-ads is refused to anyone for whom no-ads counts as owned, while
    // one with 24 hours is refused only to holders of the permanent kind. The permanent reward is
    // tested first and decides alone when a bundle has both.
    if (config.Definition.HasReward(RewardType::PermanentNoAds)) {
        if (IAPTypes::IsNoForcedAdsOwned(s)) return false;
    } else if (config.Definition.HasReward(RewardType::NoAds24Hours)) {
        if (IAPTypes::IsNoForcedAdsPermanent(s)) return false;
    }
    return config.IsAvailable(DataManager::Instance().HolidayBundlePurchaseCount(), TimerManager::Instance().CurrentTime());
}

bool IAPStoreManager::CanAutoPopupHolidayBundle() {
    DataManager& d = DataManager::Instance();
    // The minimum level applies to automatic popups only. The lobby button asks
    // IsHolidayBundleAvailable directly, so a player below that level can still open the offer by
    // hand.
    if (d.ClassicLevel() < d.RemoteConfigData().iap_daily_popup_min_level) return false;
    return IsHolidayBundleAvailable();
}

bool IAPStoreManager::TryPopupConsumableHolidayBundlePanel(HolidayBundlePopupSource source) {
    if (!IAPManager::Instance().IsInitialized() || !isIapEnable || !CanAutoPopupHolidayBundle()) return false;
    OnIapConsumableHolidayBundlePopupOpen(source);
    return true;
}

void IAPStoreManager::IncHolidayBundleLevelStartCompleteLevelCount() {
    // Guide levels do not count toward the interval between popups.
    if (DataManager::Instance().GameMode == MapManager::GameMode::GUIDE) return;
    holidayBundleLevelStartCompleteLevelCount = engine::SaturatingAdd(holidayBundleLevelStartCompleteLevelCount, 1);
}

bool IAPStoreManager::TryPopupHolidayBundleOnLevelStart() {
    const RemoteConfigData& rc = DataManager::Instance().RemoteConfigData();
    const int interval = rc.iap_holiday_level_start_popup_interval;
    const int limit = rc.iap_holiday_level_start_popup_count_in_one_session;
    // The attempt to open comes last, because it is the one condition with an effect and must run
    // only if the others allow it. With an interval of 3 and a limit of 2, a popup may come after
    // 3 completed levels and again after 3 more, then no longer.
    if (interval <= 0 || limit <= 0 || holidayBundleLevelStartPopupCount >= limit ||
        holidayBundleLevelStartCompleteLevelCount < interval || !TryPopupConsumableHolidayBundlePanel(HolidayBundlePopupSource::LevelStart))
        return false;
    // Changed only after a popup really opened. A refused attempt leaves both counters alone, so
    // the next level start tries again without waiting for another full interval.
    holidayBundleLevelStartCompleteLevelCount = 0;
    ++holidayBundleLevelStartPopupCount;
    return true;
}

void IAPStoreManager::RefreshHolidayBundleButtonState() {
    const bool a = IsHolidayBundleAvailable();
    // SetActive is called only when the state differs. When the offer is not available the method
    // ends after hiding the button, as its sprite and time text cannot be seen.
    if (GameObject* root = parts_.iapHolidayBundleButtonLayoutRoot.Get(); root && root->activeSelf() != a) root->SetActive(a);
    if (!a) return;
    RefreshHolidayBundleButtonSprite();
    view::SetText(parts_.iapHolidayBundleButtonLeftTimeText, HolidayConfig().GetLeftTimeStr(TimerManager::Instance().CurrentTime()));
}

void IAPStoreManager::OnIapHolidayBundlePopupOpenFromNormalButton() {
    Sound();
    // The offer may have run out since the button was last refreshed. In that case the tap hides
    // the button instead of opening a popup for something that can no longer be bought.
    if (!IsHolidayBundleAvailable()) {
        RefreshHolidayBundleButtonState();
        return;
    }
    if (IsCurrentHolidayBundleWorldCup() && FirebaseManager::isInstanceAlive()) FirebaseManager::Instance().LogWorldCupLobbyIconTap();
    OnIapConsumableHolidayBundlePopupOpen(HolidayBundlePopupSource::LobbyIcon);
}

// Finds the popup by its window name and reports the click there; a name that belongs to no popup
// reports nothing.
void IAPStoreManager::ReportIapPopupPurchaseClicked(AppWindow::Name popupWindowName) {
    for (const FixedPopup& f : kFixedPopups)
        if ((parts_.*f.popup).Window() == popupWindowName) (parts_.*f.popup).Report(AppWindow::PopupAction::Clicked);
    if (popupWindowName == AppWindow::Name::IAPHolidayBundlePopup) holidayBundlePopup.Report(AppWindow::PopupAction::Clicked);
}

// ---- Overlay and purchase events ------------------------------------------------------------------

void IAPStoreManager::SetOwnedDataDirect(const TopPropInfo& bar, int coin, int add, int back, int remind, int skip) {
    // These numbers are a copy of what is on screen, not of what the player owns. Purchase
    // animations compare them with the stored balances to see what has changed, so they must be
    // set along with the texts.
    coinNum = coin;
    addNum = add;
    backNum = back;
    remindNum = remind;
    skipTicketNum = skip;
    bar.Show(coin, add, back, remind, skip);
}

void IAPStoreManager::SetOverlayColor(float alpha) { SetColorAlpha(parts_.purchasePanelImage.Get(), alpha); }

void IAPStoreManager::ShowOverlay(bool success) { ShowOverlayAs(success ? PanelState::Success : PanelState::Pending); }

void IAPStoreManager::ShowOverlayAs(PanelState state) {
    // Reopened instead of merely opened, because the overlay may already be up in another state: a
    // pending overlay turns into success or failure while it is showing, and each new state is
    // reported.
    parts_.iapPurchasePanel.Reopen([state] { FirebaseManager::ReportIapPurchasePanelOpen(state); });
    // Restores the full dim, which the previous purchase faded out to 0 as its counts rolled up.
    SetOverlayColor(0.8f);
}

void IAPStoreManager::HideOverlayPackages() {
    const Parts& p = parts_;
    for (auto* ref : {&p.purchaseCoinPackage1.root, &p.purchaseCoinPackage2.root, &p.purchaseNoAds, &p.purchaseSkipTicket1,
                      &p.purchaseSkipTicket2, &p.purchaseSkipTicket3, &p.purchaseHolidayGiftBundle.root})
        view::SetActive(*ref, false);
}

void IAPStoreManager::IAPPurchaseStartCommon() {
    // Each purchase starts with an overlay that nobody has claimed. If it ends without a success
    // animation, failure box or deferral, the finished event finds the flag still false and
    // removes the overlay.
    overlayTakenOver = false;
    ShowOverlay(false);
    view::SetActive(parts_.purchaseHandleReminder, true);
}

void IAPStoreManager::IAPPurchaseFailCommon() {
    // Claims the overlay for the failure box, so the finished event leaves it standing until the
    // player presses the exit button.
    overlayTakenOver = true;
    ShowOverlayAs(PanelState::Failed);
    view::SetActive(parts_.purchaseHandleReminder, false);
    view::SetActive(parts_.purchaseFailReminder, true);
}

// After every answer to a purchase of this run: a pending overlay that no success routine or
// failure box took over goes away.
void IAPStoreManager::IAPPurchaseFinished() { HideUntakenPendingOverlay(); }

void IAPStoreManager::AnswerFallbackPopupAsked(bool& showing) const {
    // Only ever writes true. The value arrives by reference and may already have been set by
    // another listener, so a "no" from here must not overwrite it.
    if (isFallbackIapPopupShowing) showing = true;
}

void IAPStoreManager::IAPPurchaseDeferred() {
    // Has to run before the flag is set, as it does nothing once the overlay counts as taken over.
    // The waiting overlay then gives way to the deferred panel.
    HideUntakenPendingOverlay();
    overlayTakenOver = true;
    ShowIapDeferedPanel();
}

void IAPStoreManager::HideUntakenPendingOverlay() {
    // Three conditions keep this from closing an overlay that is in use: nobody has claimed it, it
    // is shown, and it still displays the waiting note. Calling it twice is harmless, as the
    // second call finds the note hidden.
    if (overlayTakenOver || !view::IsShown(parts_.iapPurchasePanel) || !view::IsShown(parts_.purchaseHandleReminder)) return;
    view::SetActive(parts_.purchaseHandleReminder, false);
    parts_.iapPurchasePanel.Close();
}

void IAPStoreManager::IAPConsumableItemPurchase(bool isAnimWithTreasureBox) { PlayNumChangeAnim(isAnimWithTreasureBox, false, nullptr); }
void IAPStoreManager::IAPNonConsumableItemPurchase() { PlayRemoveForcedAdsAnim(); }
void IAPStoreManager::IAPConsumableSpecItemPurchase() { PlayRemoveForcedAdsAnim(); }
void IAPStoreManager::IAPConsumableBoosterPurchase() { PlayNumChangeAnim(false, false, nullptr); }
void IAPStoreManager::IAPConsumableSkipTicketPurchase(int ticketIncNum) { PlaySkipTicketNumChangeAnim(ticketIncNum); }
void IAPStoreManager::IAPConsumableHolidayBundlePurchase() {
    Ref<IAPStoreManager> self(this);
    // The check waits for the reward animation to end, so the counts can still roll up on the
    // popup's own bar before the popup goes away.
    PlayHolidayBundleRewardAnim(HolidayConfig(), [self] {
        // Sold out or over: the popup closes (reported once, if it is still up).
        if (self && !self->IsHolidayBundleAvailable()) self->holidayBundlePopup.Close();
    });
}

// ---- Routine starters and stoppers ----------------------------------------------------------------

namespace {
// Keeps at most one coroutine per handle: the old one is stopped before the new one takes its
// place. Animations that must not overlap share a handle.
void Restart(Component* owner, RoutineHandle& handle, Routine routine) {
    if (handle) owner->StopCoroutine(handle);
    handle = owner->StartCoroutine(std::move(routine));
}
// Leaves the handle's value as it is; the reminder stoppers reset theirs afterwards.
void Stop(Component* owner, RoutineHandle& handle) {
    if (handle) owner->StopCoroutine(handle);
}
}  // namespace

void IAPStoreManager::PlayPopupAnim(bool isFadeIn, GameObject* popupObj, const TopPropInfo* topPropInfo,
                                    std::function<void()> onComplete, GameObject* endTarget) {
    // The end point is worked out here, before the coroutine starts, so a target that moves during
    // the animation is not followed. It stays zero when opening, or when the target or the panel's
    // parent is missing.
    Vector3 endLocal{};
    if (!isFadeIn) {
        GameObject* target = endTarget ? endTarget : Go(parts_.iapStoreOpenPanelButton);
        GameObject* panel = GetPopupPanelTransform(popupObj);
        Transform* parent = panel ? panel->transform()->parent() : nullptr;
        // The button and the panel have different parents, so the button's world position is
        // converted into the space of the panel's parent, where the panel's local position is
        // measured.
        if (target && parent) endLocal = parent->InverseTransformPoint(target->transform()->position());
    }
    std::optional<TopPropInfo> bar;
    // Copied, so the coroutine has its own bar data and does not depend on the caller's pointer,
    // which for the holiday popup can change to another view.
    if (topPropInfo) bar = *topPropInfo;
    Restart(this, popupAnimCoroutine, PopupAnim(isFadeIn, Ref<GameObject>(popupObj), bar, std::move(onComplete), endLocal));
}
void IAPStoreManager::PlayNumChangeAnim(bool box, bool gift, std::function<void()> onComplete) {
    // Set before the coroutine starts, so the finished event that follows a success finds the
    // overlay claimed and does not close it under the animation.
    overlayTakenOver = true;
    Restart(this, ownedNumChangeAnimCoroutine, NumChangeAnim(box, gift, std::move(onComplete)));
}
void IAPStoreManager::PlaySkipTicketNumChangeAnim(int ticketIncNum) {
    overlayTakenOver = true;
    Restart(this, skipTicketChangeAnimCoroutine, SkipTicketNumChangeAnim(ticketIncNum));
}
void IAPStoreManager::PlayHolidayBundleRewardAnim(const DataManager::IapHolidayBundleConfig& config, std::function<void()> onComplete) {
    overlayTakenOver = true;
    Stop(this, ownedNumChangeAnimCoroutine);
    // The ticket animation writes the same mirror numbers and uses the same overlay, so the two
    // must not run side by side. The reward animation itself shares its handle with the normal
    // number animation.
    Stop(this, skipTicketChangeAnimCoroutine);
    Restart(this, ownedNumChangeAnimCoroutine, HolidayBundleRewardAnim(config, std::move(onComplete)));
}
void IAPStoreManager::PlayRemoveForcedAdsAnim() {
    overlayTakenOver = true;
    Restart(this, removeForcedAdsAnimCoroutine, RemoveForcedAdAnim());
}
void IAPStoreManager::PlayDailyCoinGetAnim() {
    // The new total is read at this point, so the coins must have been credited before the call.
    Restart(this, dailyCoinGetAnimCoroutine, DailyCoinGetAnim(DataManager::Instance().Diamond()));
}
void IAPStoreManager::StartIapNotReadyReminderAnim() {
    AudioManager::Instance().PlayAudioReminder();
    // Stopping first hides a reminder that is still up and clears its handle, so a second tap
    // gives the reminder its full two seconds again.
    StopIapNotReadyReminderAnim();
    iapNotReadyReminderCoroutine = StartCoroutine(ReminderAnim(true));
}
void IAPStoreManager::StartIapNotAvailableReminderAnim() {
    AudioManager::Instance().PlayAudioReminder();
    StopIapNotAvailableReminderAnim();
    iapNotAvailableReminderCoroutine = StartCoroutine(ReminderAnim(false));
}
void IAPStoreManager::StopIapNotReadyReminderAnim() {
    view::SetActive(parts_.iapNotReadyReminder, false);
    Stop(this, iapNotReadyReminderCoroutine);
    iapNotReadyReminderCoroutine.Reset();
}
void IAPStoreManager::StopIapNotAvailableReminderAnim() {
    view::SetActive(parts_.iapNotAvailableReminder, false);
    Stop(this, iapNotAvailableReminderCoroutine);
    iapNotAvailableReminderCoroutine.Reset();
}
void IAPStoreManager::StartDailyCoinButtonUnlockDelay() {
    if (isDailyCoinRewarded) return;
    StopDailyCoinButtonUnlockDelay();
    dailyCoinButtonUnlockDelayCoroutine = StartCoroutine(DailyCoinButtonUnlockDelay(1));
}
void IAPStoreManager::StopDailyCoinButtonUnlockDelay() { Stop(this, dailyCoinButtonUnlockDelayCoroutine); }

void IAPStoreManager::StopPopupAnim() { Stop(this, popupAnimCoroutine); }
void IAPStoreManager::StopNumChangeAnim() { Stop(this, ownedNumChangeAnimCoroutine); }
void IAPStoreManager::StopSkipTicketNumChangeAnim() { Stop(this, skipTicketChangeAnimCoroutine); }
void IAPStoreManager::StopRemoveForcedAdsAnim() { Stop(this, removeForcedAdsAnimCoroutine); }
void IAPStoreManager::StopDailyCoinGetAnim() { Stop(this, dailyCoinGetAnimCoroutine); }

// Called before a panel closes. The stopped animations do not run their completion callbacks, so
// work that must happen in any case cannot be left to those.
void IAPStoreManager::StopAllAnims() {
    StopDailyCoinGetAnim();
    StopRemoveForcedAdsAnim();
    StopNumChangeAnim();
    StopSkipTicketNumChangeAnim();
    StopPopupAnim();
    StopIapNotReadyReminderAnim();
    StopIapNotAvailableReminderAnim();
    StopDailyCoinButtonUnlockDelay();
}

// ---- Routines -------------------------------------------------------------------------------------

Routine IAPStoreManager::PopupAnim(bool isFadeIn, Ref<GameObject> popup, std::optional<TopPropInfo> bar,
                                   std::function<void()> onComplete, Vector3 endLocal) {
    // Looked up from the popup object, so opening and closing share one routine for the fixed and
    // holiday popups alike. Without a frame the rest pose is zero and only the bar, if there is
    // one, moves.
    const PopupFrame* frame = FrameOf(popup.Get());
    GameObject* panel = frame ? frame->panel.Get() : nullptr;
    const Vector3 rest = frame ? frame->panelRest : Vector3{};
    // Hidden: a clear dim, no size, where the popup closes to; shown: the dim at 0.8, the panel whole at rest.
    const PopupTransition::Pose hidden{Color{0, 0, 0, 0}, Vector3{0, 0, 0}, isFadeIn ? rest : endLocal};
    // The two poses are shared by both directions. Opening grows the panel in place, because its
    // hidden pose also sits at rest; closing shrinks it while it travels to endLocal, and takes
    // 0.5 s instead of 0.25 s.
    const PopupTransition::Pose shown{Color{0, 0, 0, 0.8f}, Vector3{1, 1, 1}, rest};
    PopupTransition move{.dim = frame ? frame->background : Ref<Image>(),
                         .panel = panel ? panel->transform() : nullptr,
                         .seconds = isFadeIn ? 0.25f : 0.5f};
    move.Between(isFadeIn, hidden, shown);
    // The counter bar slides in from 250 above its place, and back.
    if (GameObject* b = bar ? bar->root.Get() : nullptr) {
        // Based on the position stored by Awake, not the current one, so an interrupted slide
        // leaves no offset behind. With a rest y of 800 the bar comes in from 1050 to 800 when
        // opening and goes back to 1050 when closing.
        const Vector3 barRest = bar->initLocalPosition;
        const Vector3 barUp{barRest.x, barRest.y + 250, barRest.z};
        move.alongside.push_back({b->transform(), isFadeIn ? barUp : barRest, isFadeIn ? barRest : barUp});
    }
    co_await PopupTransition::Play(move);
    // The popup rests at its end pose for one frame before the closing work runs.
    co_await NextFrame{};
    // Applies the end pose once more after the extra frame, so the closing work starts from
    // exactly that pose.
    move.Apply(1);
    if (onComplete) onComplete();
    popupAnimCoroutine.Reset();
}

// Counts the mirror's numbers up to the end values over 1 s on the bar, optionally fading the overlay.
Routine IAPStoreManager::CountUp(TopPropInfo bar, int endCoin, int endAdd, int endBack, int endRemind, int endSkip, bool dim) {
    // The starting values are fixed before the first step, since each step overwrites the mirror.
    // Reading the mirror inside the loop would interpolate from numbers that have already moved.
    // The bar is taken by value, so it stays valid while the coroutine is suspended.
    const int c0 = coinNum, a0 = addNum, b0 = backNum, r0 = remindNum, s0 = skipTicketNum;
    co_await CoroutineHelper::Tween(1.f, CoroutineHelper::EaseLinear, [&](float c) {
        // The last step writes the end values directly, free of the rounding in CountAt, so the
        // mirror finishes exactly on the stored balances and the next purchase shows no false
        // difference.
        if (c >= 1.f) {
            SetOwnedDataDirect(bar, endCoin, endAdd, endBack, endRemind, endSkip);
            return;
        }
        SetOwnedDataDirect(bar, CountAt(c0, endCoin, c), CountAt(a0, endAdd, c), CountAt(b0, endBack, c), CountAt(r0, endRemind, c),
                           CountAt(s0, endSkip, c));
        // Fades from 0.8 toward 0 with the counts: at c = 0.5 the alpha is 0.4. The final step
        // skips this line; ClosePurchasedPackage sets the 0 itself.
        if (dim) SetOverlayColor(0.8f - 0.8f * c);
    });
}

// Chooses the bar the player can see: the coin popup, then the booster popup, then the holiday
// popup, else the store's bar. The flags leave out popups the reward cannot belong to. The result
// refers to stored parts, so CountUp takes a copy.
const IAPStoreManager::TopPropInfo& IAPStoreManager::CountUpTarget(bool withBooster, bool withHoliday) const {
    if (withBooster && view::IsShown(parts_.iapConsumablePopupPanel)) return parts_.consumablePopupTopPropInfo;
    if (withBooster && view::IsShown(parts_.iapConsumableBoosterPopupPanel)) return parts_.consumableBoosterPopupTopPropInfo;
    if (withHoliday && consumableHolidayBundlePopupTopPropInfo && view::IsShown(iapConsumableHolidayBundlePopupPanel))
        return *consumableHolidayBundlePopupTopPropInfo;
    return parts_.storeTopPropInfo;
}

IAPStoreManager::OwnedCounts IAPStoreManager::OwnedNow() {
    DataManager& d = DataManager::Instance();
    // Filled by position, so the order must match the struct. The interface has its own names
    // here: tubes go to add, undos to back and hints to remind.
    return {d.Diamond(), d.BoosterTubeNum(), d.BoosterUndoNum(), d.BoosterHintNum(), d.TotalSkipTicket()};
}

void IAPStoreManager::ShowPurchasedPackage(const Ref<GameObject>& package) {
    // Shows the overlay before the package, which is one of its parts, and replaces the waiting
    // note with the package, so the overlay no longer looks pending.
    ShowOverlay(true);
    view::SetActive(parts_.purchaseHandleReminder, false);
    view::SetActive(package, true);
}

void IAPStoreManager::ClosePurchasedPackage(const Ref<GameObject>& package) {
    // Undoes ShowPurchasedPackage. The same package must be passed to both, or it would still be
    // active the next time the overlay opens.
    SetOverlayColor(0);
    view::SetActive(package, false);
    parts_.iapPurchasePanel.Close();
}

// A pause on the package (with the box opening when it has one), then the counts roll up on the
// bar in view.
Routine IAPStoreManager::PackageCountUp(bool opensBox, bool withBooster, OwnedCounts end) {
    // Both branches wait 1.5 s in total; with a box the wait is split into 0.3 s and 1.2 s so that
    // the opening sound falls in between.
    if (opensBox) {
        co_await WaitForSeconds{0.3f};
        AudioManager::Instance().PlayAudioIapPackageBoxOpen();
        co_await WaitForSeconds{1.2f};
    } else {
        co_await WaitForSeconds{1.5f};
    }
    AudioManager::Instance().PlayAudioCoinCollect();
    // The bar is chosen after the pause, so a popup that closed in the meantime is not counted on
    // and the store's bar takes its place.
    co_await CountUp(CountUpTarget(withBooster, true), end.coin, end.add, end.back, end.remind, end.skip, true);
}

Routine IAPStoreManager::NumChangeAnim(bool isAnimWithTreasureBox, bool isAnimWithGiftBox, std::function<void()> onComplete) {
    AudioManager::Instance().PlayAudioIapPackagePurchase();
    // The purchase must already be credited when this runs: the stored balances serve as the end
    // values, while the mirror still holds the numbers from before.
    const OwnedCounts end = OwnedNow();
    // The gift box wins over the treasure box; with neither, the second coin package is used,
    // which opens no box.
    const OverlayPackage package = isAnimWithGiftBox       ? parts_.purchaseHolidayGiftBundle
                                   : isAnimWithTreasureBox ? parts_.purchaseCoinPackage1
                                                           : parts_.purchaseCoinPackage2;
    ShowPurchasedPackage(package.root);
    // A flying icon appears only for a balance that differs from the mirror. If coins rise from
    // 100 to 600 and the rest is unchanged, only the coins fly. This has to be decided before the
    // count-up brings the mirror level.
    view::SetActive(package.coinFly, coinNum != end.coin);
    view::SetActive(package.hintFly, remindNum != end.remind);
    view::SetActive(package.tubeFly, addNum != end.add);
    view::SetActive(package.backFly, backNum != end.back);
    co_await PackageCountUp(isAnimWithTreasureBox || isAnimWithGiftBox, true, end);
    ClosePurchasedPackage(package.root);
    if (onComplete) onComplete();
}

Routine IAPStoreManager::SkipTicketNumChangeAnim(int ticketIncNum) {
    AudioManager::Instance().PlayAudioIapPackagePurchase();
    const int endSkip = DataManager::Instance().TotalSkipTicket();
    // Larger purchases get a bigger picture: up to 25 tickets use the first package, 26 to 75 the
    // second and more than 75 the third. The limits themselves belong to the smaller package, so
    // 75 still shows the second.
    Ref<GameObject> package = ticketIncNum > 75   ? parts_.purchaseSkipTicket3
                              : ticketIncNum > 25 ? parts_.purchaseSkipTicket2
                                                  : parts_.purchaseSkipTicket1;
    ShowPurchasedPackage(package);
    co_await WaitForSeconds{0.8f};
    const TopPropInfo& bar =
        view::IsShown(parts_.iapConsumableSkipTicketPopupPanel) ? parts_.consumableSkipTicketPopupTopPropInfo : parts_.storeTopPropInfo;
    // Coins and boosters are passed with their current mirror values as the goal, so they stand
    // still and only the ticket number moves.
    co_await CountUp(bar, coinNum, addNum, backNum, remindNum, endSkip, true);
    ClosePurchasedPackage(package);
}

void IAPStoreManager::SetHolidayBundleThemeRewardActive(HolidayType bundleType, bool active) {
    // Hidden first, so a bundle without a theme, or an error below, does not leave the picture of
    // an earlier bundle on the overlay.
    view::SetActive(parts_.purchaseHolidayBundleThemeRewardRoot, false);
    if (!active) return;
    if (!parts_.purchaseHolidayBundleThemeRewardRoot || !parts_.purchaseHolidayBundleThemeRewardImage) {
        Debug::LogError(std::string("Missing purchase panel theme reward view for holiday bundle: ") + HolidayName(bundleType));
        return;
    }
    const HolidayBundleView* v = FindHolidayBundleView(bundleType);
    // The picture belongs to the view of the purchased bundle type, looked up directly instead of
    // through the current view, which may have moved to another theme by now.
    if (!v || v->specialBallThemeRewardSprite.empty()) {
        Debug::LogError(std::string("Missing special ball theme reward sprite for holiday bundle: ") + HolidayName(bundleType));
        return;
    }
    parts_.purchaseHolidayBundleThemeRewardImage->SetSprite(v->specialBallThemeRewardSprite);
    view::SetActive(parts_.purchaseHolidayBundleThemeRewardRoot, true);
}

Routine IAPStoreManager::HolidayBundleRewardAnim(DataManager::IapHolidayBundleConfig config, std::function<void()> onComplete) {
    AudioManager::Instance().PlayAudioIapPackagePurchase();
    // Same rule as in NumChangeAnim: the rewards have to be credited before this runs. The
    // configuration is taken by value, so a change to the live one during the pauses does not
    // reach this animation.
    const OwnedCounts end = OwnedNow();
    const OverlayPackage gift = parts_.purchaseHolidayGiftBundle;
    const auto& def = config.Definition;
    // An icon flies only if the bundle grants the reward and the balance differs from the mirror,
    // so an unrelated change of a balance is not presented as part of the bundle.
    view::SetActive(gift.coinFly, def.HasReward(RewardType::Coin) && coinNum != end.coin);
    view::SetActive(gift.hintFly, def.HasReward(RewardType::HintBooster) && remindNum != end.remind);
    view::SetActive(gift.skipTicketFly, def.HasReward(RewardType::SkipTicket) && skipTicketNum != end.skip);
    // The gift box is shared with NumChangeAnim, which may have left these two icons on; a
    // bundle's rewards include neither of them.
    view::SetActive(gift.tubeFly, false);
    view::SetActive(gift.backFly, false);
    view::SetActive(parts_.purchaseHolidayGiftNoAds, def.HasReward(RewardType::NoAds24Hours) || def.HasReward(RewardType::PermanentNoAds));
    SetHolidayBundleThemeRewardActive(config.BundleType, def.HasReward(RewardType::SpecialBallTheme));
    ShowPurchasedPackage(gift.root);
    co_await PackageCountUp(true, false, end);
    ClosePurchasedPackage(gift.root);
    // Runs after the overlay has closed, so a popup that closes in this callback does so with no
    // overlay left above it.
    if (onComplete) onComplete();
}

Routine IAPStoreManager::RemoveForcedAdAnim() {
    AudioManager::Instance().PlayAudioForcedAdRemoved();
    ShowPurchasedPackage(parts_.purchaseNoAds);
    co_await WaitForSeconds{1.1f};
    ClosePurchasedPackage(parts_.purchaseNoAds);
}

Routine IAPStoreManager::DailyCoinGetAnim(int newCoinNum) {
    AudioManager::Instance().PlayAudioCoinCollect();
    // Only the coins get a new goal. The dim is left alone because this count-up plays in the open
    // store, without the purchase overlay.
    co_await CountUp(parts_.storeTopPropInfo, newCoinNum, addNum, backNum, remindNum, skipTicketNum, false);
}

Routine IAPStoreManager::ReminderAnim(bool notReady) {
    view::SetActive(notReady ? parts_.iapNotReadyReminder : parts_.iapNotAvailableReminder, true);
    co_await WaitForSeconds{2};
    // Ends through the same stopper that outside callers use, so hiding the note and clearing the
    // handle stay together in one place.
    if (notReady) StopIapNotReadyReminderAnim();
    else StopIapNotAvailableReminderAnim();
}

Routine IAPStoreManager::DailyCoinButtonUnlockDelay(float delay) {
    co_await WaitForSeconds{delay};
    isDailyCoinLocked = false;
    RefreshDailyCoinButtonState();
}

// ---- Side panels ----------------------------------------------------------------------------------

void IAPStoreManager::RefreshDailyCoinButtonState() {
    if (!view::IsShown(parts_.iapStorePanel)) return;
    DataManager& d = DataManager::Instance();
    const TimeSpan elapsed = CustomDateTime::GetSubTimeSpan(d.LastIAPCoinClaimTime(), TimerManager::Instance().CurrentTime());
    const TimeSpan interval = d.GameStartConfigs().IapExternalRewardInterval;
    // Strictly greater, so at exactly the full interval the button is still locked with zero time
    // left and unlocks at a later refresh. With an interval of 4 h, a claim made 1 h ago leaves 3
    // h on the button.
    if (elapsed > interval) {
        view::SetInteractable(parts_.dailyCoinButton, true);
        view::SetActive(parts_.dailyCoinButtonEnableShow, true);
        view::SetActive(parts_.dailyCoinButtonDisableShow, false);
        return;
    }
    view::SetInteractable(parts_.dailyCoinButton, false);
    view::SetActive(parts_.dailyCoinButtonEnableShow, false);
    view::SetActive(parts_.dailyCoinButtonDisableShow, true);
    const TimeSpan left = interval - elapsed;
    view::SetText(parts_.dailyCoinButtonDisableShowText, engine::ClockText(left, engine::ClockForm::TotalHoursOrMinutes));
}

void IAPStoreManager::OnDailyCoinButtonClicked() {
    Sound();
    SkipTicketManager* chooser = SkipTicketManager::Instance();
    // The reward is handed out only through the chooser's callback, so without a chooser a tap
    // gives nothing and the claim time stays unchanged.
    if (!chooser) return;
    Ref<IAPStoreManager> self(this);
    chooser->OpenSkipTicketChoose(SkipTicketManager::SkipTicketRewardType::IAP_STORE_FREE_COIN,
                                  DataManager::Instance().GameStartConfigs().IapExternalReward, [self] {
                                      DataManager& d = DataManager::Instance();
                                      // Credited before the test of self, so the player gets the
                                      // coins and the new claim time is stored even if this
                                      // manager is gone by the time the callback comes. Only the
                                      // display work after it needs the manager.
                                      d.SetDiamond(engine::SaturatingAdd(d.Diamond(), d.GameStartConfigs().IapExternalReward));
                                      d.SetLastIAPCoinClaimTime(TimerManager::Instance().CurrentTime());
                                      if (!self) return;
                                      self->RefreshDailyCoinButtonState();
                                      self->PlayDailyCoinGetAnim();
                                  });
}

void IAPStoreManager::DailyCoinGet() {
    // Grants the daily coins directly, without the chooser. Coins and claim time are stored before
    // the last two calls, since the button state is derived from the claim time and the count-up
    // from the new balance.
    DataManager& d = DataManager::Instance();
    d.SetDiamond(engine::SaturatingAdd(d.Diamond(), d.GameStartConfigs().IapExternalReward));
    d.SetLastIAPCoinClaimTime(TimerManager::Instance().CurrentTime());
    isDailyCoinRewarded = true;
    isDailyCoinLocked = false;
    StopDailyCoinButtonUnlockDelay();
    RefreshDailyCoinButtonState();
    PlayDailyCoinGetAnim();
}

void IAPStoreManager::RefreshCoupon() {
    if (view::IsShown(Go(parts_.iapStoreOpenPanelButton)) && parts_.playSceneCoupon)
        IAPCouponDataManager::RefreshCouponInButton(parts_.playSceneCoupon.Get(), parts_.playSceneCouponLeftTimeText.Get());
    // Skips bars whose panel is hidden or that have no coupon object, so a single timer event can
    // go through all of them cheaply.
    auto bar = [](const Ref<GameObject>& panel, const TopPropInfo& info) {
        if (view::IsShown(panel) && info.coupon)
            IAPCouponDataManager::RefreshCoupon(info.coupon.Get(), info.couponLeftTimeText.Get(), info.couponDiscountText.Get());
    };
    bar(parts_.iapStorePanel, parts_.storeTopPropInfo);
    bar(parts_.iapConsumablePopupPanel, parts_.consumablePopupTopPropInfo);
    bar(parts_.iapConsumableBoosterPopupPanel, parts_.consumableBoosterPopupTopPropInfo);
    bar(parts_.iapConsumableSkipTicketPopupPanel, parts_.consumableSkipTicketPopupTopPropInfo);
    // Selects the view before it is tested, as the bundle may have changed since the last event.
    SetCurrentHolidayBundleView();
    // Bundle prices ignore coupons, so the coupon on this bar is switched off on each pass.
    if (view::IsShown(iapConsumableHolidayBundlePopupPanel) && consumableHolidayBundlePopupTopPropInfo)
        view::SetActive(consumableHolidayBundlePopupTopPropInfo->coupon, false);
    // This popup and the 24-hour one have no balance bar, so their coupon parts are separate
    // fields instead of belonging to a TopPropInfo.
    if (view::IsShown(parts_.iapNonconsumablePopupPanel) && parts_.nonconsumableCoupon)
        IAPCouponDataManager::RefreshCoupon(parts_.nonconsumableCoupon.Get(), parts_.nonconsumableCouponLeftTimeText.Get(),
                                            parts_.nonconsumableCouponDiscountText.Get());
    if (view::IsShown(parts_.iapConsumableSpecPopupPanel) && parts_.consumableSpecCoupon)
        IAPCouponDataManager::RefreshCoupon(parts_.consumableSpecCoupon.Get(), parts_.consumableSpecCouponLeftTimeText.Get(),
                                            parts_.consumableSpecCouponDiscountText.Get());
}

void IAPStoreManager::OnIapRemoveForcedAdsClicked() {
    Sound();
    std::string productId;
    // Three outcomes: no product id yet gives the "not ready" reminder, no-ads not yet owned
    // starts the purchase, and already owned gives the "not available" reminder. The id comes
    // first, because without it there is nothing to buy.
    if (!IAPManager::Instance().TryGetNoAdsProductId(productId)) {
        StartIapNotReadyReminderAnim();
    } else if (!IAPTypes::IsNoForcedAdsOwned(DataManager::Instance().NoForcedAdsState())) {
        IAPManager::Instance().Purchase(productId, IAPManager::PurchaseSource::Shop);
    } else {
        StartIapNotAvailableReminderAnim();
    }
}

void IAPStoreManager::OnPurchaseFailExitButtonClicked() {
    Sound();
    // The failure box is hidden along with the overlay, so it is not still active when the next
    // purchase opens the overlay.
    view::SetActive(parts_.purchaseFailReminder, false);
    parts_.iapPurchasePanel.Close();
}

void IAPStoreManager::OnIapRestoreClicked() {
    Sound();
    Ref<IAPStoreManager> self(this);
    // Two callbacks for two stages: the first opens the panel and tells whether the restore could
    // start, the second replaces that text with the final result.
    IAPManager::Instance().RestorePurchase(
        [self](bool ok) {
            if (self) self->ShowIapRestorePanel(ok);
        },
        [self](bool ok, const std::string& msg) {
            if (self) self->RefreshIapRestorePanel(ok, msg);
        });
}

void IAPStoreManager::ShowIapRestorePanel(bool isSuccess) {
    parts_.iapRestorePanel.Open();
    view::SetActive(parts_.iapRestoreStartSuccessText, isSuccess);
    view::SetActive(parts_.iapRestoreStartErrorText, !isSuccess);
    // The panel may still show the result of an earlier restore, so both end texts are cleared
    // when a new one starts.
    view::SetActive(parts_.iapRestoreEndSuccessText, false);
    view::SetActive(parts_.iapRestoreEndErrorText, false);
}

void IAPStoreManager::RefreshIapRestorePanel(bool isSuccess, const std::string& /*msg*/) {
    // The result can arrive after the player has closed the panel; it is then dropped instead of
    // changing texts nobody sees.
    if (!view::IsShownInHierarchy(parts_.iapRestorePanel)) return;
    view::SetActive(parts_.iapRestoreStartSuccessText, false);
    view::SetActive(parts_.iapRestoreStartErrorText, false);
    view::SetActive(parts_.iapRestoreEndSuccessText, isSuccess);
    view::SetActive(parts_.iapRestoreEndErrorText, !isSuccess);
}

void IAPStoreManager::OnIapRestorePanelCloseButtonClicked() {
    Sound();
    parts_.iapRestorePanel.Close();
}

// Switched on directly, with no open or close report, and left up until the player closes it.
void IAPStoreManager::ShowIapDeferedPanel() { view::SetActive(parts_.iapDeferedPanel, true); }

void IAPStoreManager::OnIapDeferedPanelCloseButtonClicked() {
    Sound();
    view::SetActive(parts_.iapDeferedPanel, false);
}
