#pragma once
// VybsManager: the Vybs reward-partner promotion.  The popup's link is `vybs_full_link` with every
// "{adid}" replaced by the player's attribution id; coming back after more than
// `vybs_check_seconds` links the account and grants `vybs_reward_coin` coins once.  After an
// automatic popup the saved `VybsPromotionButtonToShowLevel` starts at
// `vybs_promotion_button_show_level` and drops by one per level win; the lobby's promotion button
// shows while it is above 0.  Shared rules: PartnerPromotion.
//
//   VybsManager::LinkUrl("https://v.example/c?adid={adid}", "a&b") -> "https://v.example/c?adid=a%26b"
#include <string>

#include "Scripts/PartnerPromotion.h"

class VybsManager : public PartnerPromotion<VybsManager> {
public:
    using ItemTexts = PartnerItemTexts;

    // The template with every "{adid}" replaced by the percent-encoded attribution id.
    static std::string LinkUrl(const std::string& fullLink, const std::string& adid);

    bool TryAutoPopupVybsLink();
    void IncPopupInterval() override;
    void OpenPopup(bool fromPromotion);
    void RefreshPromotionButtonState() override;
    void RefreshPromotionButtonInLobby();
    void SetPromotionButtonState(bool active);

protected:
    Settings ReadSettings() const override;
    bool IsLinked() const override;
    void SetLinked() override;
    std::string BuildLinkUrl(const std::string& account_id, const std::string& gaid) const override;
    const PartnerIdentity& Identity() const override;
    std::vector<std::pair<std::string, std::string>> SellingPoints(int coins) const override;
    bool ClosesToButton() const override { return isPopupFromPromotion; }
    bool AnimatesClose() const override { return isPopupFromPromotion; }
    void OpenPopupFromButton() override { OpenPopup(true); }

private:
    bool ShouldShowPromotionButton() const;
    bool isPopupFromPromotion = false;
};
