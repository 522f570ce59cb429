#pragma once
// HomePanelCtrl: the home panel's buttons and labels.
//
// Each time the panel is shown it copies life_system_enable, enables the classic button and
// refreshes every label; while shown, the coin, ticket, lives, coupon and adventure labels follow
// the 200 ms tick and the remove-ads button follows the no-ads state.  Hiding the panel drops
// every subscription it made.
//
// Play buttons: with lives switched on and none left, both open the lives refill popup instead of
// starting anything; the greyed adventure button plays its disabled reminder.
#include "Scripts/NormalButtonCtrl.h"
#include "Scripts/ProgressBarCtrl.h"
#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Object.h"
#include "engine/ui/Image.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

class HomePanelCtrl : public engine::Component {
public:
    engine::Ref<NormalButtonCtrl> classicButtonCtrl;
    engine::Ref<ProgressBarCtrl> classicProgressBarCtrl;
    engine::Ref<engine::Button> adventureButton;
    engine::Ref<engine::Text> adventureTitleText;
    engine::Ref<ProgressBarCtrl> adventureProgressBarCtrl;
    engine::Ref<engine::GameObject> adventureLeftTimeRootObj;
    engine::Ref<engine::Text> adventureLeftTimeText;
    engine::Ref<engine::GameObject> adventureLockIcon;
    engine::Ref<engine::Text> adventureCompletedCountText;
    engine::Ref<engine::Image> adventureButtonImage;  // found at creation
    engine::Ref<engine::Button> iapStoreButton;
    engine::Ref<engine::Button> iapRemoveForcedAdsButton;
    engine::Ref<engine::GameObject> iapStoreButtonLayoutRoot;            // found at creation
    engine::Ref<engine::GameObject> iapRemoveForcedAdsButtonLayoutRoot;  // found at creation
    engine::Ref<engine::GameObject> iapStoreCoupon;                      // on the store button
    engine::Ref<engine::Text> iapStoreCouponLeftTimeText;                // in the coupon
    engine::Ref<engine::Text> coinText;
    engine::Ref<engine::Button> coinAddButton;
    engine::Ref<engine::GameObject> skipTicketBoxObj;
    engine::Ref<engine::Text> skipTicketText;
    engine::Ref<engine::Button> skipTicketAddButton;
    engine::Ref<engine::GameObject> liveHeartBoxObj;
    engine::Ref<engine::Text> liveHeartNumText;
    engine::Ref<engine::Text> liveHeartTimeText;
    engine::Ref<engine::Button> liveHeartAddButton;

    bool isAdventureButtonActive = true;
    bool isLifeSystemActive = false;

    // The first ancestor (or the button itself) whose parent carries a layout group.
    static engine::GameObject* FindLayoutItemRoot(engine::GameObject* button);
    static void SetLayoutItemActive(engine::GameObject* root, bool active);

    void OnClassicButtonClicked();
    void OnAdventureButtonClicked();
    void RefreshAdventure();
    void RefreshCoinText();
    void RefreshSkipTicket();
    void RefreshLifeSystem();
    void RefreshCoupon();
    void RefreshAdventureButtonState();
    void SetAdventureButtonState(bool active);
    void SetClassicProgress();
    void SetAdventureProgress();
    void SetAdventureLeftTime();
    void SetAdventureCompletedCountText();
    void RefreshRemoveAdsButtonState();
    void RefreshRainbowFest();
    void ResumeMistplayMilestoneBanner();

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void OnTick();
    void RefreshCounters();  // coins, tickets, lives, coupon
    bool LivesGateBlocks();
    // The 200 ms tick and the no-ads state, heard while the panel is enabled.
    engine::Connection onTick, onNoAdsChanged;
    // The button's and title's own colours, which the greyed state darkens and fades by 0.8.
    engine::Color adventureButtonBaseColor = engine::Color::white();
    engine::Color adventureTitleBaseColor = engine::Color::white();
};
