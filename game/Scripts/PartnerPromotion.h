#pragma once
// PartnerPromotion<T>: what the twin reward-partner promotions (AlmediaManager, VybsManager) share.
// Each offers a popup with three selling points and a link button; the link opens the partner's
// page with the player's attribution id (and, for Almedia, advertising id); when the game resumes
// after MORE than the configured seconds away (strictly greater), the account counts as linked and
// a coin reward is granted once (saturating).  A promotion button in the lobby reopens the popup for
// a number of level wins after an automatic popup.
//
// Links must be absolute http or https (engine::Url::IsSafeExternalLink); the ids put into them
// are percent-encoded.  A refused link starts no check: no stamp, no app-open mask, no overlay, the
// popup stays, and the log line does not carry the link.
//
// Windows: the popup, the link-check overlay and the check-failed popup each go through the popup
// kit, so each is reported open and closed once.  Nothing in the game calls the automatic-popup,
// level-win and lobby entry points: only the creation step and the resume check run.
//
//   AlmediaManager::Instance().TryAutoPopupAlmediaLink();   // would open the popup when due
#include <functional>
#include <string>
#include <vector>

#include "Scripts/AppWindow.h"
#include "Scripts/PopupView.h"
#include "Scripts/Singleton.h"
#include "engine/DateTime.h"
#include "engine/Routine.h"
#include "engine/ui/UI.h"

// One selling point of a partner popup.
struct PartnerItemTexts {
    engine::Ref<engine::Text> TitleText, DescriptionText;
    void SetText(const std::string& title, const std::string& description) const;
};

// What a partner is known by: the source its sparkle is hidden under (and its log lines name), its
// three windows, and the analytics events it reports.
struct PartnerIdentity {
    const char* sparkleSource;
    AppWindow::Name popupWindow, resultWindow, checkFailWindow;
    void (*logPromotionTap)();
    void (*logLinkTap)(int shown);
    void (*logRewardClaimed)(int amount, int duration);
    void (*logCheckFailed)(int duration);
    void (*logAttributionReward)();
};

template <class T>
class PartnerPromotion : public Singleton<T> {
public:
    static constexpr engine::Color ResultBackgroundStartColor{0, 0, 0, 0.8f};
    static constexpr float PopupAnimSeconds = 0.3f;
    // Children of the popup: the dim layer, and the card on it.
    static constexpr const char* kBackgroundPath = "IMG_BackGround";
    static constexpr const char* kPanelPath = "IMG_BackGround/IMG_Panel";

    // ---- Editor-set (the scene builder fills them, then calls BindViews) ----------------------
    engine::Ref<engine::Button> promotionButton;
    engine::Ref<engine::GameObject> popup;
    engine::Ref<engine::Button> exitButton, linkButton;
    std::vector<PartnerItemTexts> itemTextList;
    engine::Ref<engine::GameObject> result;
    engine::Ref<engine::Image> resultBackgroundImage;
    engine::Ref<engine::Text> checkingText;
    engine::Ref<engine::GameObject> checkFailPopup;
    engine::Ref<engine::Button> exitFailButton;
    engine::Ref<engine::GameObject> reward;
    engine::Ref<engine::Text> rewardCoinText;

    // Finds the popup's dim layer and card (kBackgroundPath, kPanelPath), binds the four buttons and the windows,
    // hides the promotion button and the popup.
    void BindViews();

    // Level win: the interval counts down (and the partner's button count with it).
    virtual void IncPopupInterval() = 0;
    // The promotion button's showing rule.
    virtual void RefreshPromotionButtonState() = 0;
    // Opens the partner's page; false (nothing opened, logged without the link) for a refused link.
    bool OpenLinkUrl(const std::string& account_id, const std::string& gaid);
    void OnLinkCheckSuccess(int duration);
    void OnLinkCheckFailed(int duration);

    void OnPromotionButtonClicked();
    void OnExitButtonClicked();
    void OnLinkButtonClicked();
    void OnCheckFailExitButtonClicked();

    void PlayPopupAnim(bool isFadeIn, bool fromButton, std::function<void()> onComplete);
    void PlayPromotionButtonAnim(bool isFadeIn, std::function<void()> onComplete);
    void PlayRewardAnim(int coinFrom, int coinTo);
    void StopPopupAnim();
    void StopPromotionButtonAnim();
    void StopRewardAnim();

    bool IsWaitingLinkResult() const { return isWaitingLinkResult; }
    int PopupDisplayCount() const { return popupDisplayCount; }
    int AutoPopupCount() const { return autoPopupCount; }
    bool IsPopupShown() const { return popup && popup->activeSelf(); }
    bool IsPromotionButtonShown() const { return promotionButton && promotionButton->gameObject()->activeSelf(); }

protected:
    // What tells the partners apart.
    struct Settings {
        bool enable = false;
        int autoPopupLevelStart = 0, autoPopupLevelInterval = 0, popupCountInOneSession = 0, rewardCoin = 0, checkSeconds = 0;
    };
    virtual Settings ReadSettings() const = 0;
    virtual bool IsLinked() const = 0;
    virtual void SetLinked() = 0;
    // The link to open, or empty when it cannot be made.
    virtual std::string BuildLinkUrl(const std::string& account_id, const std::string& gaid) const = 0;
    virtual const PartnerIdentity& Identity() const = 0;
    // Title and description of the three selling points, given the coin reward.
    virtual std::vector<std::pair<std::string, std::string>> SellingPoints(int coins) const = 0;
    // The popup's closing animates back to the promotion button.
    virtual bool ClosesToButton() const = 0;
    // The popup opened by a tap on the promotion button.
    virtual void OpenPopupFromButton() = 0;
    // Vybs closes at once when not opened from its button.
    virtual bool AnimatesClose() const { return true; }

    // The link when it is an absolute http or https link; else empty, logged without the link.
    std::string SafeLinkUrl(const std::string& account_id, const std::string& gaid) const;
    // The shared automatic-popup rule (Algorithms 1 minus the partner's own pre-checks).
    bool TryAutoPopup(const std::function<bool()>& extraBlock, const std::function<void()>& onDue);
    // Shows the popup with its window, reads the reward and check seconds, writes the selling points,
    // runs the opening animation (from the button when `fromButton`) and registers the sparkle source.
    void OpenPopupCommon(bool fromButton);
    // Hides the popup (its window closes) and runs the showing rule.
    void HidePopupAndRefresh();
    // Shows (true) or hides (false) the promotion button: the opening animation, or the closing step.
    void SetPromotionButtonShown(bool shown);
    void ReleaseSparkle() const;
    // Closes the check-failed popup and the link-check overlay (each window reported closed when it
    // was open), runs the showing rule and releases the sparkle source.
    void CloseResult();

    void OnApplicationPause(bool paused) override;

    int autoPopupIntervalCount = 0;
    int autoPopupCount = 0;
    int popupDisplayCount = 0;
    int coinReward = 0;
    int checkSeconds = 0;
    bool isWaitingLinkResult = false;
    engine::DateTime ctaClickTime = engine::DateTime::MaxValue();
    engine::RoutineHandle popupAnim, promotionButtonAnim, rewardAnim;
    engine::Ref<engine::Image> backgroundImage;
    engine::Ref<engine::Transform> popupTrans;
    PopupView popupWindow, resultWindow, checkFailWindow;
    engine::Vector3 popupPosition{0, 0, 0};  // the card's own place, in its parent's space

private:
    engine::Routine PopupAnim(bool isFadeIn, engine::Vector3 from, engine::Vector3 to, std::function<void()> onComplete);
    engine::Routine ButtonAnim(std::function<void()> onComplete);
    engine::Routine RewardAnim(int coinFrom, int coinTo);
};
