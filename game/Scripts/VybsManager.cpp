/*
 * Supplies the partner-specific side of the link promotion: its remote settings, saved flags, link
 * address, popup texts and logging calls. The shared popup steps are called from here but not
 * defined here. A saved countdown of levels ties the methods together: the automatic popup's
 * callback fills it, IncPopupInterval lowers it, and the promotion button may show only while it
 * is above zero.
 */
#include "Scripts/VybsManager.h"

#include "Scripts/AdjustCtrl/AdjustManager.h"
#include "Scripts/DataManager.h"
#include "Scripts/FirebaseManager.h"
#include "engine/Url.h"

// Every placeholder is replaced, so "x={adid}&y={adid}" with the id "ab1" becomes "x=ab1&y=ab1"; a
// link without one is returned unchanged. The id is percent-encoded first so that its characters
// cannot break the address.
std::string VybsManager::LinkUrl(const std::string& fullLink, const std::string& adid) {
    static constexpr std::string_view kPlaceholder = "{adid}";
    const std::string id = engine::Url::PercentEncode(adid);
    std::string out;
    size_t from = 0;
    // The search goes on in the source text behind the last placeholder, never in the output, so
    // an inserted id is not expanded again.
    for (size_t at; (at = fullLink.find(kPlaceholder, from)) != std::string::npos; from = at + kPlaceholder.size())
        out.append(fullLink, from, at - from).append(id);
    out.append(fullLink, from, std::string::npos);
    return out;
}

VybsManager::Settings VybsManager::ReadSettings() const {
    const RemoteConfigData& r = DataManager::Instance().RemoteConfigData();
    // The values are matched to the fields of Settings by position, so their order here must
    // follow the order of declaration there.
    return {r.vybs_enable, r.vybs_auto_popup_level_start, r.vybs_auto_popup_level_interval, r.vybs_popup_count_in_one_session,
            r.vybs_reward_coin, r.vybs_check_seconds};
}

bool VybsManager::IsLinked() const { return DataManager::Instance().VybsLinked(); }
void VybsManager::SetLinked() { DataManager::Instance().SetVybsLinked(true); }

std::string VybsManager::BuildLinkUrl(const std::string& account_id, const std::string& /*gaid*/) const {
    const std::string& full = DataManager::Instance().RemoteConfigData().vybs_full_link;
    // An empty result means that no link is configured. The account id fills the placeholder, and
    // the second argument is not used.
    return full.empty() ? std::string() : LinkUrl(full, account_id);
}

bool VybsManager::TryAutoPopupVybsLink() {
    const auto noLink = [] { return DataManager::Instance().RemoteConfigData().vybs_full_link.empty(); };
    // This callback restarts the button's countdown from the remote value; TryAutoPopup gets it
    // together with the test for a missing link.
    const auto due = [] {
        DataManager& data = DataManager::Instance();
        data.SetVybsPromotionButtonToShowLevel(data.RemoteConfigData().vybs_promotion_button_show_level);
    };
    if (!TryAutoPopup(noLink, due)) return false;
    OpenPopup(false);
    return true;
}

// Despite the name, both counters go down, and each stops at 0. A button countdown of 3 therefore
// lasts three calls, and after the third the button is no longer due.
void VybsManager::IncPopupInterval() {
    if (autoPopupIntervalCount > 0) --autoPopupIntervalCount;
    DataManager& data = DataManager::Instance();
    if (const int left = data.VybsPromotionButtonToShowLevel(); left > 0) data.SetVybsPromotionButtonToShowLevel(left - 1);
}

void VybsManager::OpenPopup(bool fromPromotion) {
    isPopupFromPromotion = fromPromotion;
    OpenPopupCommon(fromPromotion);
    DataManager& data = DataManager::Instance();
    // The saved flag makes the first-shown event go out once, whether the first popup was
    // automatic or came from the promotion button.
    if (!data.VybsShown()) {
        FirebaseManager::Instance().LogVybsPopupFirstShown();
        data.SetVybsShown(true);
    }
}

// Linking the account or emptying the configured link hides the button even if the countdown still
// has levels left.
bool VybsManager::ShouldShowPromotionButton() const {
    DataManager& data = DataManager::Instance();
    return !data.VybsLinked() && !data.RemoteConfigData().vybs_full_link.empty() && data.VybsPromotionButtonToShowLevel() > 0;
}

void VybsManager::RefreshPromotionButtonState() {
    const bool show = ShouldShowPromotionButton();
    // The state is set only when it differs, so repeated refreshes do not switch the button again.
    if (show != IsPromotionButtonShown()) SetPromotionButtonState(show);
}

void VybsManager::RefreshPromotionButtonInLobby() {
    // The lobby stops the animation and hides the button before the usual rule is applied.
    StopPromotionButtonAnim();
    if (promotionButton) promotionButton->gameObject()->SetActive(false);
    RefreshPromotionButtonState();
}

void VybsManager::SetPromotionButtonState(bool active) { SetPromotionButtonShown(active); }

std::vector<std::pair<std::string, std::string>> VybsManager::SellingPoints(int coins) const {
    return {{"Earn Real Money & gift cards", "Turn your gametime into playtime"},
            {coins > 0 ? "Receive " + std::to_string(coins) + " Coins" : "Receive Rewards", "After signing in to Vybs"},
            {"Earn up to $50", "On VYBS for playing amazing games"}};
}

const PartnerIdentity& VybsManager::Identity() const {
    // The table is built once, on the first call, and the returned reference stays valid until the
    // program ends. Its functions capture nothing and fetch the managers only when called.
    static const PartnerIdentity identity{
        "vybs",
        AppWindow::Name::VybsPopup,
        AppWindow::Name::VybsResultPopup,
        AppWindow::Name::VybsCheckFailPopup,
        [] { FirebaseManager::Instance().LogVybsPromotionTapped(); },
        [](int shown) { FirebaseManager::Instance().LogVybsIconTapped(shown); },
        [](int amount, int duration) { FirebaseManager::Instance().LogVybsRewardClaimed(amount, duration); },
        [](int duration) { FirebaseManager::Instance().LogVybsCheckFailed(duration); },
        [] { AdjustManager::Instance().LogVybsRewardClaimedEvent(); },
    };
    return identity;
}
