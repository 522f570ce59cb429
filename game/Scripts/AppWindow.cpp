/*
 * Turns window, popup kind and popup action identifiers into text, sorts popups into kinds, and
 * exposes the list of window ids. Everything here is a fixed table or a pure function of its
 * argument, so calls need no setup and can come in any order. The id list, the numeric ranges in
 * GetPopupType and the name switch are maintained separately by hand, so a new window id has to be
 * considered in all three places.
 */
#include "Scripts/AppWindow.h"

namespace {

using Name = AppWindow::Name;

// The element type and the length, 57 at present, are deduced from the initializers, so adding a
// line is enough to grow the array. Nothing ties the list to the enum: an enumerator left out here
// still compiles and is simply absent from AllNames. The entries must stay sorted by numeric
// value, since AllNames returns them in this order and promises it to be ascending; a new popup
// therefore goes beside its numeric neighbours, not at the end.
constexpr std::array kAllNames = {
    Name::LoadingPanel,
    Name::HomePanel,
    Name::PlayPanel,
    Name::AdventurePanel,
    Name::IAPStorePanel,
    Name::IAPPurchasePanel,
    Name::DailyTaskPanel,
    Name::ThemePanel,
    Name::SettingPopup,
    Name::LevelWinPopup,
    Name::UserRatePopup,
    Name::UserRateFinishPopup,
    Name::AdventureStartPopup,
    Name::AdventureThemeTryPopup,
    Name::AdventureExpirePopup,
    Name::AdventureTicketClaimPopup,
    Name::AdventureWinPopup,
    Name::AdventureRewardPopup,
    Name::IAPConsumablePackagePopup,
    Name::IAPConsumableBoosterPopup,
    Name::IAPConsumableSkipTicketPopup,
    Name::IAPConsumable24hNoAdsPopup,
    Name::IAPNonConsumableNoAdsPopup,
    Name::IAPHolidayBundlePopup,
    Name::IAPRestorePopup,
    Name::IAPCouponClaimPopup,
    Name::NoAdsChoicePopup,
    Name::SkipTicketTutorialPopup,
    Name::SkipTicketUsePopup,
    Name::SkipTicketPurchaseRemindPopup,
    Name::LifeSystemNoMovesPopup,
    Name::LifeSystemLevelLosePopup,
    Name::LifeSystemRestartConfirmPopup,
    Name::LifeSystemBackHomeConfirmPopup,
    Name::LifeSystemQuitAdventureConfirmPopup,
    Name::LifeSystemRefillPopup,
    Name::AlmediaPopup,
    Name::AlmediaResultPopup,
    Name::VybsPopup,
    Name::VybsResultPopup,
    Name::AlmediaCheckFailPopup,
    Name::VybsCheckFailPopup,
    Name::MegaRewardsGiftPopup,
    Name::MegaRewardsPopup,
    Name::MistplayLockedPopup,
    Name::MistplayUnlockedPopup,
    Name::MistplayResultLoadingPopup,
    Name::MistplayResultFailedPopup,
    Name::MistplayResultRewardPopup,
    Name::MistplayManualMilestonePopup,
    Name::MistplaySdkMilestonePopup,
    Name::ExternalOfferPopup,
    Name::ExternalOfferRewardPopup,
    Name::RainbowFestPopup,
    Name::RainbowFestInfoPopup,
    Name::NetworkErrorPopup,
    Name::InAppUpdatePopup,
};

}  // namespace

// Classifies by number rather than by enumerator, so renumbering a window in the header can change
// its kind without a compile error. The tested ranges don't overlap, which means the order of the
// tests has no effect on the result. Both ends of each range are included: 616 is Offerwall, but a
// new popup numbered 617 would fall through to Reminder until the upper bound is raised.
AppWindow::PopupType AppWindow::GetPopupType(Name name) {
    const int32_t v = static_cast<int32_t>(name);
    if (v == 100) return PopupType::Settings;
    if (v == 101) return PopupType::Reward;
    if (v == 102 || v == 103) return PopupType::RateUs;
    // Event is returned from two places, here for the 200s and again below for 700 and 701.
    if (v >= 200 && v <= 205) return PopupType::Event;
    if (v >= 400 && v <= 408) return PopupType::Iap;
    // Only the first id of the 500s is a tutorial. Its neighbours 501 and 502, and the LifeSystem
    // popups from 510 to 515, match no test and end up as reminders.
    if (v == 500) return PopupType::Tutorial;
    if (v >= 600 && v <= 616) return PopupType::Offerwall;
    if (v == 700 || v == 701) return PopupType::Event;
    // Also the result for 900 and 901. A panel such as HomePanel (1) gets the same answer, so a
    // caller that must tell panels from reminders has to ask IsPopup first.
    return PopupType::Reminder;
}

// Each label is spelled out by hand, so renaming an enumerator leaves the returned text as it was
// until the string is edited too. The switch has no default case, which lets compilers that warn
// about unhandled enumerators point at a window added to the enum but not here.
std::string AppWindow::ToString(Name name) {
    switch (name) {
        case Name::LoadingPanel: return "LoadingPanel";
        case Name::HomePanel: return "HomePanel";
        case Name::PlayPanel: return "PlayPanel";
        case Name::AdventurePanel: return "AdventurePanel";
        case Name::IAPStorePanel: return "IAPStorePanel";
        case Name::IAPPurchasePanel: return "IAPPurchasePanel";
        case Name::DailyTaskPanel: return "DailyTaskPanel";
        case Name::ThemePanel: return "ThemePanel";
        case Name::SettingPopup: return "SettingPopup";
        case Name::LevelWinPopup: return "LevelWinPopup";
        case Name::UserRatePopup: return "UserRatePopup";
        case Name::UserRateFinishPopup: return "UserRateFinishPopup";
        case Name::AdventureStartPopup: return "AdventureStartPopup";
        case Name::AdventureThemeTryPopup: return "AdventureThemeTryPopup";
        case Name::AdventureExpirePopup: return "AdventureExpirePopup";
        case Name::AdventureTicketClaimPopup: return "AdventureTicketClaimPopup";
        case Name::AdventureWinPopup: return "AdventureWinPopup";
        case Name::AdventureRewardPopup: return "AdventureRewardPopup";
        case Name::IAPConsumablePackagePopup: return "IAPConsumablePackagePopup";
        case Name::IAPConsumableBoosterPopup: return "IAPConsumableBoosterPopup";
        case Name::IAPConsumableSkipTicketPopup: return "IAPConsumableSkipTicketPopup";
        case Name::IAPConsumable24hNoAdsPopup: return "IAPConsumable24hNoAdsPopup";
        case Name::IAPNonConsumableNoAdsPopup: return "IAPNonConsumableNoAdsPopup";
        case Name::IAPHolidayBundlePopup: return "IAPHolidayBundlePopup";
        case Name::IAPRestorePopup: return "IAPRestorePopup";
        case Name::IAPCouponClaimPopup: return "IAPCouponClaimPopup";
        case Name::NoAdsChoicePopup: return "NoAdsChoicePopup";
        case Name::SkipTicketTutorialPopup: return "SkipTicketTutorialPopup";
        case Name::SkipTicketUsePopup: return "SkipTicketUsePopup";
        case Name::SkipTicketPurchaseRemindPopup: return "SkipTicketPurchaseRemindPopup";
        case Name::LifeSystemNoMovesPopup: return "LifeSystemNoMovesPopup";
        case Name::LifeSystemLevelLosePopup: return "LifeSystemLevelLosePopup";
        case Name::LifeSystemRestartConfirmPopup: return "LifeSystemRestartConfirmPopup";
        case Name::LifeSystemBackHomeConfirmPopup: return "LifeSystemBackHomeConfirmPopup";
        case Name::LifeSystemQuitAdventureConfirmPopup: return "LifeSystemQuitAdventureConfirmPopup";
        case Name::LifeSystemRefillPopup: return "LifeSystemRefillPopup";
        case Name::AlmediaPopup: return "AlmediaPopup";
        case Name::AlmediaResultPopup: return "AlmediaResultPopup";
        case Name::VybsPopup: return "VybsPopup";
        case Name::VybsResultPopup: return "VybsResultPopup";
        case Name::AlmediaCheckFailPopup: return "AlmediaCheckFailPopup";
        case Name::VybsCheckFailPopup: return "VybsCheckFailPopup";
        case Name::MegaRewardsGiftPopup: return "MegaRewardsGiftPopup";
        case Name::MegaRewardsPopup: return "MegaRewardsPopup";
        case Name::MistplayLockedPopup: return "MistplayLockedPopup";
        case Name::MistplayUnlockedPopup: return "MistplayUnlockedPopup";
        case Name::MistplayResultLoadingPopup: return "MistplayResultLoadingPopup";
        case Name::MistplayResultFailedPopup: return "MistplayResultFailedPopup";
        case Name::MistplayResultRewardPopup: return "MistplayResultRewardPopup";
        case Name::MistplayManualMilestonePopup: return "MistplayManualMilestonePopup";
        case Name::MistplaySdkMilestonePopup: return "MistplaySdkMilestonePopup";
        case Name::ExternalOfferPopup: return "ExternalOfferPopup";
        case Name::ExternalOfferRewardPopup: return "ExternalOfferRewardPopup";
        case Name::RainbowFestPopup: return "RainbowFestPopup";
        case Name::RainbowFestInfoPopup: return "RainbowFestInfoPopup";
        case Name::NetworkErrorPopup: return "NetworkErrorPopup";
        case Name::InAppUpdatePopup: return "InAppUpdatePopup";
    }
    // Reached when no case matches. The enum has a fixed underlying type, so a cast from any
    // int32_t is a valid Name: 4, which has no enumerator, comes back as "4".
    return std::to_string(static_cast<int32_t>(name));
}

// The argument's enum type selects the overload, so a raw number must be cast to the right enum
// first. The value 4 gives "Tutorial" here, "Continue" as a PopupAction and "4" as a Name. Every
// result of GetPopupType has a case below.
std::string AppWindow::ToString(PopupType type) {
    switch (type) {
        case PopupType::Iap: return "Iap";
        case PopupType::RateUs: return "RateUs";
        case PopupType::Event: return "Event";
        case PopupType::Offerwall: return "Offerwall";
        case PopupType::Tutorial: return "Tutorial";
        case PopupType::Reward: return "Reward";
        case PopupType::Reminder: return "Reminder";
        case PopupType::Settings: return "Settings";
    }
    // Only a value cast from outside 0 to 7 gets this far, for example 8, which yields "8".
    return std::to_string(static_cast<int32_t>(type));
}

// Works like the other two overloads, with cases for the values 0 to 28. An action added to the
// enum without a case here would still produce text, but as a bare number: 29 would give "29".
std::string AppWindow::ToString(PopupAction action) {
    switch (action) {
        case PopupAction::Closed: return "Closed";
        case PopupAction::Clicked: return "Clicked";
        case PopupAction::Claimed: return "Claimed";
        case PopupAction::Purchased: return "Purchased";
        case PopupAction::Continue: return "Continue";
        case PopupAction::Play: return "Play";
        case PopupAction::Later: return "Later";
        case PopupAction::Rate: return "Rate";
        case PopupAction::OpenShop: return "OpenShop";
        case PopupAction::OpenTheme: return "OpenTheme";
        case PopupAction::ToggleSound: return "ToggleSound";
        case PopupAction::ToggleVibration: return "ToggleVibration";
        case PopupAction::Share: return "Share";
        case PopupAction::OpenGdpr: return "OpenGdpr";
        case PopupAction::WatchAd: return "WatchAd";
        case PopupAction::Retry: return "Retry";
        case PopupAction::Restart: return "Restart";
        case PopupAction::ReturnHome: return "ReturnHome";
        case PopupAction::QuitAdventure: return "QuitAdventure";
        case PopupAction::Cancel: return "Cancel";
        case PopupAction::Confirm: return "Confirm";
        case PopupAction::OpenLifeRefill: return "OpenLifeRefill";
        case PopupAction::RefillAll: return "RefillAll";
        case PopupAction::UseTicket: return "UseTicket";
        case PopupAction::Update: return "Update";
        case PopupAction::OpenOffer: return "OpenOffer";
        case PopupAction::OpenInfo: return "OpenInfo";
        case PopupAction::TryTheme: return "TryTheme";
        case PopupAction::RevertTheme: return "RevertTheme";
    }
    return std::to_string(static_cast<int32_t>(action));
}

// Returns a view, not a copy. The array behind it is a constant with static storage, so the span
// stays valid for the whole run and its elements can't be changed through it.
std::span<const AppWindow::Name> AppWindow::AllNames() { return kAllNames; }
