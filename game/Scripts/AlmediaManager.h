#pragma once
// AlmediaManager: the Almedia reward-partner promotion (the partner's app is Freecash).  The popup's
// link opens the partner's account-link page with the player's attribution and advertising ids;
// coming back after more than `almedia_check_seconds` links the account and grants
// `almedia_reward_coin` coins once.  After an automatic popup the lobby's promotion button shows
// when the popup closes and hides at the third level win after it.  Shared rules: PartnerPromotion.
//
//   AlmediaManager::LinkUrl("adj id", "gaid")
//     -> "https://freecash.example/link-account?...&click_id=adj%20id&sub1=...&gaid=gaid&account_id=adj%20id"
#include <string>

#include "Scripts/PartnerPromotion.h"

class AlmediaManager : public PartnerPromotion<AlmediaManager> {
public:
    using AlmediaItemTexts = PartnerItemTexts;
    static constexpr int AlmediaPromotionButtonShowCount = 3;
    // Where the account-link page lives.
    static constexpr const char* AccountLinkPageAddress = "https://freecash.example";

    // The account-link page for these ids, each percent-encoded.
    static std::string LinkUrl(const std::string& account_id, const std::string& gaid);

    bool TryAutoPopupAlmediaLink();
    void IncPopupInterval() override;
    void OpenPopup();
    void RefreshPromotionButtonState() override;
    int PromotionButtonShowedLevel() const { return promotionButtonShowedLevel; }

protected:
    Settings ReadSettings() const override;
    bool IsLinked() const override;
    void SetLinked() override;
    std::string BuildLinkUrl(const std::string& account_id, const std::string& gaid) const override { return LinkUrl(account_id, gaid); }
    const PartnerIdentity& Identity() const override;
    std::vector<std::pair<std::string, std::string>> SellingPoints(int coins) const override;
    bool ClosesToButton() const override { return true; }
    void OpenPopupFromButton() override { OpenPopup(); }

private:
    int promotionButtonShowedLevel = 0;
};
