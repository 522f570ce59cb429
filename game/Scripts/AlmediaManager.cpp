/*
 * Supplies the Almedia-specific parts of the shared partner promotion: the link address, the
 * remote settings, the linked flag, the texts and the analytics callbacks. Its own state is a
 * countdown for the promotion button, set when an automatic popup is accepted, lowered by
 * IncPopupInterval and read by RefreshPromotionButtonState.
 */
#include "Scripts/AlmediaManager.h"

#include "Scripts/AdjustCtrl/AdjustManager.h"
#include "Scripts/DataManager.h"
#include "Scripts/FirebaseManager.h"
#include "engine/Url.h"

std::string AlmediaManager::LinkUrl(const std::string& account_id, const std::string& gaid) {
    // Encoded once because the same id goes out twice, as click_id and as account_id.
    const std::string id = engine::Url::PercentEncode(account_id);
    return std::string(AccountLinkPageAddress) +
           "/link-account?utm_source=zantu&utm_medium=offer&utm_campaign=freecash_link_zantu_glintora_aos&click_id=" + id +
           "&sub1=1010402&sub2=popup&gaid=" + engine::Url::PercentEncode(gaid) + "&account_id=" + id;
}

AlmediaManager::Settings AlmediaManager::ReadSettings() const {
    const RemoteConfigData& r = DataManager::Instance().RemoteConfigData();
    // Filled by position, so this order must match the fields of Settings.
    return {r.almedia_enable,           r.almedia_auto_popup_level_start, r.almedia_auto_popup_level_interval,
            r.almedia_popup_count_in_one_session, r.almedia_reward_coin,     r.almedia_check_seconds};
}

bool AlmediaManager::IsLinked() const { return DataManager::Instance().AlmediaLinked(); }
void AlmediaManager::SetLinked() { DataManager::Instance().SetAlmediaLinked(true); }

bool AlmediaManager::TryAutoPopupAlmediaLink() {
    // The callback only arms the countdown; the button itself appears when
    // RefreshPromotionButtonState next runs with a count above zero.
    if (!TryAutoPopup(nullptr, [this] { promotionButtonShowedLevel = AlmediaPromotionButtonShowCount; })) return false;
    OpenPopup();
    return true;
}

void AlmediaManager::IncPopupInterval() {
    if (autoPopupIntervalCount > 0) --autoPopupIntervalCount;
    if (promotionButtonShowedLevel > 0) --promotionButtonShowedLevel;
    // Armed at 3, the count goes 2, 1, 0, so the third call hides the button. Both counters stop
    // at zero.
    if (promotionButtonShowedLevel == 0 && IsPromotionButtonShown()) SetPromotionButtonShown(false);
}

void AlmediaManager::OpenPopup() { OpenPopupCommon(true); }

void AlmediaManager::RefreshPromotionButtonState() {
    // A linked account hides the button whatever the countdown says.
    if (IsLinked()) {
        if (IsPromotionButtonShown()) SetPromotionButtonShown(false);
        return;
    }
    if (promotionButtonShowedLevel > 0 && !IsPromotionButtonShown()) SetPromotionButtonShown(true);
}

std::vector<std::pair<std::string, std::string>> AlmediaManager::SellingPoints(int coins) const {
    return {{"Earn real money & gift cards", "Convert your gameplay into rewards"},
            {coins > 0 ? "Receive " + std::to_string(coins) + " coins" : "Receive rewards", "After linking your account"},
            {"Earn up to $20", "On Freecash for playing game"}};
}

const PartnerIdentity& AlmediaManager::Identity() const {
    // Built on the first call and kept for the whole run, so the returned reference stays valid.
    // The entries are positional, and each callback looks up its manager only when it is called.
    static const PartnerIdentity identity{
        "almedia",
        AppWindow::Name::AlmediaPopup,
        AppWindow::Name::AlmediaResultPopup,
        AppWindow::Name::AlmediaCheckFailPopup,
        [] { FirebaseManager::Instance().LogAlmediaPromotionTapped(); },
        [](int shown) { FirebaseManager::Instance().LogAlmediaInstallTapped(shown); },
        [](int amount, int duration) { FirebaseManager::Instance().LogAlmediaRewardClaimed(amount, duration); },
        [](int duration) { FirebaseManager::Instance().LogAlmediaCheckFailed(duration); },
        [] { AdjustManager::Instance().LogAlmediaRewardClaimedEvent(); },
    };
    return identity;
}
