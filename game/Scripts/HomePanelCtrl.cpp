/*
 * Runs the home screen: shows the player's counters, the adventure event and the progress bars,
 * and turns button presses into calls on the managers that own each feature. Awake binds the
 * buttons and records the base colours; OnEnable refreshes the whole panel and connects the tick
 * and the no-ads notice, which OnDisable drops. While the panel is shown, the tick repeats the
 * adventure and counter refreshes, which read current values from the data managers. The panel
 * itself remembers whether lives are in use and whether the adventure button is active.
 */
#include "Scripts/HomePanelCtrl.h"

#include <functional>
#include <string>

#include "Scripts/AdventureDataManager.h"
#include "Scripts/AdventureManager.h"
#include "Scripts/AudioManager.h"
#include "Scripts/DataManager.h"
#include "Scripts/FirebaseManager.h"
#include "Scripts/HomeManager.h"
#include "Scripts/IAPCouponDataManager.h"
#include "Scripts/IAPManager.h"
#include "Scripts/IAPStoreManager.h"
#include "Scripts/LifeSystemDataManager.h"
#include "Scripts/LifeSystemManager.h"
#include "Scripts/MistplayManager.h"
#include "Scripts/RainbowFestManager.h"
#include "Scripts/ScenePlayManager.h"
#include "Scripts/SkipTicketManager.h"
#include "Scripts/TimerManager.h"
#include "Scripts/ViewHelpers.h"
#include "engine/ui/Layout.h"

namespace {
using view::SetText;
}  // namespace

// Climbs from the button to the first object whose parent has a LayoutGroup, which is the element
// the layout actually places; hiding only the button inside it would leave its slot occupied. For
// a button in a frame in a row with the group, the result is the frame. A button outside any
// layout group is returned itself, and null gives null.
engine::GameObject* HomePanelCtrl::FindLayoutItemRoot(engine::GameObject* button) {
    for (engine::GameObject* go = button; go; go = go->parent()) {
        engine::GameObject* parent = go->parent();
        if (parent && parent->GetComponent<engine::LayoutGroup>()) return go;
    }
    return button;
}

void HomePanelCtrl::SetLayoutItemActive(engine::GameObject* root, bool active) { view::SetActive(root, active); }

void HomePanelCtrl::Awake() {
    if (engine::Button* b = adventureButton.Get()) adventureButtonImage = b->GetComponent<engine::Image>();
    // The dimmed look is computed from these stored colours, not from the current ones, so
    // repeated switching cannot darken the button step by step.
    if (engine::Image* img = adventureButtonImage.Get()) adventureButtonBaseColor = img->color();
    if (engine::Text* t = adventureTitleText.Get()) adventureTitleBaseColor = t->color();
    if (engine::Button* b = iapStoreButton.Get()) {
        iapStoreButtonLayoutRoot = FindLayoutItemRoot(b->gameObject());
    }
    if (engine::Button* b = iapRemoveForcedAdsButton.Get())
        iapRemoveForcedAdsButtonLayoutRoot = FindLayoutItemRoot(b->gameObject());

    if (NormalButtonCtrl* c = classicButtonCtrl.Get()) c->OnButtonClicked().Add(this, &HomePanelCtrl::OnClassicButtonClicked);
    if (engine::Button* b = adventureButton.Get()) b->onClick.Add(this, &HomePanelCtrl::OnAdventureButtonClicked);
    // Binds a button that may be unset: the click resumes the banner first and then runs the
    // button's own action. The handler holds a Ref instead of relying on the bare pointer, so a
    // click after the panel is gone does nothing.
    auto bind = [this](const engine::Ref<engine::Button>& ref, std::function<void()> then) {
        if (engine::Button* b = ref.Get())
            b->onClick.AddFor(this, [self = engine::Ref<HomePanelCtrl>(this), then = std::move(then)] {
                if (!self) return;
                self->ResumeMistplayMilestoneBanner();
                then();
            });
    };
    // These actions look their manager up at the click, so the managers need not exist yet when
    // Awake runs.
    bind(iapStoreButton, [] {
        if (IAPStoreManager* s = IAPStoreManager::instance()) s->OnIapStorePanelOpenFromNormalButton(FirebaseManager::ShopButtonTapPlacement::HOME_SHOP_BUTTON);
    });
    bind(iapRemoveForcedAdsButton, [] {
        if (IAPStoreManager* s = IAPStoreManager::instance()) s->OnIapRemoveForcedAdsClicked();
    });
    bind(coinAddButton, [] {
        if (IAPStoreManager* s = IAPStoreManager::instance()) s->OnIapStorePanelOpenFromCoinAddButton("");
    });
    bind(skipTicketAddButton, [] {
        if (SkipTicketManager* s = SkipTicketManager::Instance()) s->OpenSkipTicketPurchaseRemind();
    });
    bind(liveHeartAddButton, [] {
        if (LifeSystemManager* l = LifeSystemManager::Instance()) l->OpenHeartRefillPopupFromHome();
    });

    SetLayoutItemActive(iapStoreButtonLayoutRoot.Get(), true);
    // Hidden until RefreshRemoveAdsButtonState, called from OnEnable, finds a state in which the
    // offer applies.
    SetLayoutItemActive(iapRemoveForcedAdsButtonLayoutRoot.Get(), false);
    if (engine::Button* b = coinAddButton.Get()) view::SetActive(b->gameObject(), false);
    if (engine::Button* b = skipTicketAddButton.Get()) view::SetActive(b->gameObject(), false);
    // Not clickable until RefreshLifeSystem finds the hearts below their maximum.
    if (engine::Button* b = liveHeartAddButton.Get()) b->SetInteractable(false);
    view::SetActive(iapStoreCoupon, false);
    // RefreshAdventureButtonState applies a look only when the flag changes, so the look for the
    // flag's starting value has to be applied here.
    SetAdventureButtonState(isAdventureButtonActive);
}

void HomePanelCtrl::OnEnable() {
    // Read once per showing and before RefreshCounters, which uses it. A configuration change
    // while the panel is open takes effect at the next enable.
    isLifeSystemActive = DataManager::Instance().RemoteConfigData().life_system_enable;
    if (NormalButtonCtrl* c = classicButtonCtrl.Get()) c->ChangeState(true);
    // Expiry is handled before RefreshAdventureButtonState asks whether the event is valid, so the
    // button reflects the outcome.
    RefreshAdventure();
    SetClassicProgress();
    RefreshAdventureButtonState();
    RefreshCounters();
    RefreshRemoveAdsButtonState();
    RefreshRainbowFest();
    MistplayManager::Instance().RefreshHomeEntryState();
    // A connection still held is kept, so the handler does not run twice per tick.
    if (!onTick) onTick = TimerManager::Instance().On200MsTimerAction.Connect(this, &HomePanelCtrl::OnTick);
    if (!onNoAdsChanged)
        onNoAdsChanged =
            IAPManager::Instance().onNoForcedAdsStateChanged.Connect(this, &HomePanelCtrl::RefreshRemoveAdsButtonState);
}

void HomePanelCtrl::OnDisable() {
    onTick.Reset();
    onNoAdsChanged.Reset();
}

void HomePanelCtrl::RefreshCounters() {
    RefreshCoinText();
    RefreshSkipTicket();
    RefreshLifeSystem();
    RefreshCoupon();
}

// Every 200 ms while the panel is shown.
void HomePanelCtrl::OnTick() {
    // The tick does not recompute the button's active state itself; an expiry found here updates
    // it through the callback given to the expiry panel.
    RefreshAdventure();
    RefreshCounters();
    MistplayManager::Instance().RefreshHomeEntryStateAndTryAutoPopupOnHome();
}

// True means the press must go no further: lives are in use and none is left. It also opens the
// refill popup, so call it only in answer to a press, not as a plain query. While lives are not in
// use, the heart count is not read.
bool HomePanelCtrl::LivesGateBlocks() {
    if (!isLifeSystemActive || LifeSystemDataManager::LiveHeartNum() != 0) return false;
    if (LifeSystemManager* l = LifeSystemManager::Instance()) l->OpenHeartRefillPopup(true);
    return true;
}

void HomePanelCtrl::OnClassicButtonClicked() {
    ResumeMistplayMilestoneBanner();
    AudioManager::Instance().PlayAudioButtonPress();
    // Tested before the mode changes and the panel closes, so a blocked press leaves the home
    // screen as it was.
    if (LivesGateBlocks()) return;
    DataManager::Instance().GameMode = MapManager::GameMode::CLASSIC;
    if (HomeManager* home = HomeManager::Instance()) home->CloseHomePanel();
    if (ScenePlayManager* driver = ScenePlayManager::Instance()) {
        driver->ContainersClear();
        driver->LevelStart();
    }
}

void HomePanelCtrl::OnAdventureButtonClicked() {
    ResumeMistplayMilestoneBanner();
    AudioManager::Instance().PlayAudioButtonPress();
    // A locked button still takes presses: it plays the reminder and returns before the lives
    // gate, so no refill popup appears for an event that cannot be entered.
    if (!isAdventureButtonActive) {
        if (AdventureManager* a = AdventureManager::Instance()) a->StartAdventureDisableReminderAnim();
        return;
    }
    if (LivesGateBlocks()) return;
    DataManager& data = DataManager::Instance();
    // Unlike the classic press, this handler starts no level itself; it only moves on to the
    // adventure panel.
    if (AdventureManager* a = AdventureManager::Instance()) a->OpenAdventurePanel(false);
    FirebaseManager::Instance().LogAdventureModeEnter(data.ClassicLevel(), data.AdventureEvent());
    if (HomeManager* home = HomeManager::Instance()) home->CloseHomePanel();
}

void HomePanelCtrl::RefreshAdventure() {
    SetAdventureLeftTime();
    // This runs on every tick, so it relies on a true answer coming once per expiry; a repeated
    // true would ask for the expiry panel again 200 ms later.
    if (AdventureDataManager::Instance().TrySetAdventureExpired()) {
        if (AdventureManager* a = AdventureManager::Instance()) {
            // Stays at the default position when the card has no adventure button.
            engine::Vector3 target{};
            if (engine::Button* b = adventureButton.Get()) target = b->transform()->position();
            // The callback may run after this panel is destroyed, hence the Ref. Between ticks it
            // is what switches the button to its locked look.
            a->OpenAdventureExpirePanel(target, [self = engine::Ref<HomePanelCtrl>(this)] {
                if (self) self->RefreshAdventureButtonState();
            });
        }
    }
    SetAdventureCompletedCountText();
}

void HomePanelCtrl::RefreshCoinText() { SetText(coinText, std::to_string(DataManager::Instance().Diamond())); }

void HomePanelCtrl::RefreshSkipTicket() {
    view::SetActive(skipTicketBoxObj, true);
    SetText(skipTicketText, std::to_string(DataManager::Instance().TotalSkipTicket()));
}

void HomePanelCtrl::RefreshLifeSystem() {
    view::SetActive(liveHeartBoxObj, isLifeSystemActive);
    // With lives off the box is hidden, so its texts and button are left as they were.
    if (!isLifeSystemActive) return;
    SetText(liveHeartNumText, std::to_string(LifeSystemDataManager::LiveHeartNum()));
    SetText(liveHeartTimeText, LifeSystemDataManager::LiveHeartNextFreeTimeStr());
    // At the maximum there is nothing to refill, so the button stops responding.
    if (engine::Button* b = liveHeartAddButton.Get()) b->SetInteractable(!LifeSystemDataManager::IsLiveHeartArriveMax());
}

void HomePanelCtrl::RefreshCoupon() {
    engine::GameObject* root = iapStoreButtonLayoutRoot.Get();
    // The badge belongs to the store button, so there is nothing to update while that button, or a
    // parent of it, is hidden.
    if (!root || !root->activeInHierarchy()) return;
    IAPCouponDataManager::RefreshCouponInButton(iapStoreCoupon.Get(), iapStoreCouponLeftTimeText.Get());
}

void HomePanelCtrl::RefreshAdventureButtonState() {
    const bool valid = AdventureDataManager::Instance().IsAdventureValid();
    // Colours and child objects are written only on a change, while the progress below is
    // refreshed at each call as long as the event is valid.
    if (isAdventureButtonActive != valid) {
        isAdventureButtonActive = valid;
        SetAdventureButtonState(valid);
    }
    if (isAdventureButtonActive) SetAdventureProgress();
}

void HomePanelCtrl::SetAdventureButtonState(bool active) {
    // The factor applies to alpha as well: a base of (1, 0.5, 0.5, 1) is shown as (0.8, 0.4, 0.4,
    // 0.8) when locked.
    const float c = active ? 1.f : 0.8f;
    auto scaled = [c](engine::Color base) { return engine::Color(base.r * c, base.g * c, base.b * c, base.a * c); };
    if (engine::Image* img = adventureButtonImage.Get()) img->SetColor(scaled(adventureButtonBaseColor));
    if (engine::Text* t = adventureTitleText.Get()) t->SetColor(scaled(adventureTitleBaseColor));
    if (ProgressBarCtrl* bar = adventureProgressBarCtrl.Get()) view::SetActive(bar->gameObject(), active);
    view::SetActive(adventureLeftTimeRootObj, active);
    view::SetActive(adventureLockIcon, !active);
}

void HomePanelCtrl::SetClassicProgress() {
    // The stored level is the one still to be won, so at level 8 the count is 7.
    const int won = DataManager::Instance().ClassicLevel() - 1;
    const int target = AdventureDataManager::Instance().GetNextUnlockClassicLevel(won);
    ProgressBarCtrl* bar = classicProgressBarCtrl.Get();
    if (!bar) return;
    // A target of 0 means there is no unlock to show: the bar is hidden, and the zero is kept away
    // from SetProgress.
    view::SetActive(bar->gameObject(), target != 0);
    if (target != 0) bar->SetProgress(won, target, true);
}

// Levels won in the running event out of all its levels; an event played through (stage -1) shows
// full.  Without a running event the bar keeps its look.
void HomePanelCtrl::SetAdventureProgress() {
    const AdventureDataManager::AdventureEventConfig* config = AdventureDataManager::Instance().CurrentConfig();
    ProgressBarCtrl* bar = adventureProgressBarCtrl.Get();
    if (!config || !bar) return;
    const DataManager& data = DataManager::Instance();
    const int total = config->GetTotalLevel();
    const int stage = data.AdventureStage();
    // Stage -1 is a marker, not an index, so it is handled before GetFinishedLevel can receive it.
    const int done = stage == -1 ? total : config->GetFinishedLevel(stage, static_cast<int>(data.AdventureLevelList().size()));
    bar->SetProgress(done, total, true);
}

void HomePanelCtrl::SetAdventureLeftTime() {
    engine::GameObject* root = adventureLeftTimeRootObj.Get();
    // Skipped while SetAdventureButtonState has switched the time display off.
    if (root && root->activeSelf()) SetText(adventureLeftTimeText, AdventureDataManager::Instance().AdventureEventLeftTimeString());
}

void HomePanelCtrl::SetAdventureCompletedCountText() {
    // Both numbers are list lengths: 2 finished events out of 5 configured read "Adventure
    // Completed 2/5".
    const size_t done = DataManager::Instance().AdventureFinishedEventList().size();
    const size_t total = AdventureDataManager::Instance().adventureEventConfigList.size();
    SetText(adventureCompletedCountText, "Adventure Completed " + std::to_string(done) + "/" + std::to_string(total));
}

void HomePanelCtrl::RefreshRemoveAdsButtonState() {
    using State = IAPTypes::NoForcedAdsState;
    const State state = DataManager::Instance().NoForcedAdsState();
    // Consumable still shows the offer, as None does; in the other states the whole layout item
    // goes, not just the button.
    SetLayoutItemActive(iapRemoveForcedAdsButtonLayoutRoot.Get(), state == State::None || state == State::Consumable);
}

void HomePanelCtrl::RefreshRainbowFest() {
    if (RainbowFestManager* r = RainbowFestManager::Instance()) r->RefreshLobbyState();
}

// The click handlers bound in Awake call this before anything else, even when the press is then
// blocked.
void HomePanelCtrl::ResumeMistplayMilestoneBanner() { MistplayManager::Instance().ResumeBannerAfterMistplayMilestone(); }
