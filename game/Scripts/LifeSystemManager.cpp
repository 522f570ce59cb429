/*
 * Opens, refreshes and closes the lives popups of a level and carries out the choice made in each.
 * The rules of lives come from LifeSystemDataManager and the coins from DataManager; the class
 * itself holds what is on display, such as the variant chosen, the stored confirm action, the
 * prices taken at opening and the handles of running animations. The level-lose and confirmation
 * popups share one spent-life animation and one closing path. In the refill popup the balances are
 * saved before their animations play, while two flags hold back the numbers shown, so stopping an
 * animation loses no lives or coins.
 */
#include "Scripts/LifeSystemManager.h"

#include <cmath>

#include "Scripts/AdventureManager.h"
#include "Scripts/AppWindow.h"
#include "Scripts/AudioManager.h"
#include "Scripts/CoroutineHelper.h"
#include "Scripts/DataManager.h"
#include "Scripts/FirebaseManager.h"
#include "Scripts/HomeManager.h"
#include "Scripts/IAPStoreManager.h"
#include "Scripts/LifeSystemDataManager.h"
#include "Scripts/NormalButtonCtrl.h"
#include "Scripts/RainbowFestManager.h"
#include "Scripts/RewardedAdPort.h"
#include "Scripts/ScenePlayManager.h"
#include "Scripts/TimerManager.h"
#include "Scripts/ViewHelpers.h"
#include "engine/Debug.h"
#include "engine/Time.h"
#include "engine/ui/UI.h"

using Window = AppWindow::Name;
using Action = AppWindow::PopupAction;
using Lives = LifeSystemDataManager;

namespace {
using view::SetActive;
using view::SetText;

// What differs between the sources of a confirmation: the window it opens as, its two texts and
// the action reported on Confirm.
struct SourceInfo {
    Window window;
    const char* title;
    const char* tip;
    Action interaction;
};
// LEVEL_RESTART breaks out of the switch to the final return, so a value outside the enum also
// reads as a restart and every path returns something.
SourceInfo Info(LifeSystemManager::ConfirmSource s) {
    switch (s) {
        case LifeSystemManager::ConfirmSource::RETURN_HOME:
            return {Window::LifeSystemBackHomeConfirmPopup, "Return Home", "Returning Home will\r\nconsume 1 Life", Action::ReturnHome};
        case LifeSystemManager::ConfirmSource::RETURN_ADVENTURE_MAIN:
            return {Window::LifeSystemQuitAdventureConfirmPopup, "Quit Level", "Quitting Level will\r\nconsume 1 Life", Action::QuitAdventure};
        case LifeSystemManager::ConfirmSource::LEVEL_RESTART: break;
    }
    return {Window::LifeSystemRestartConfirmPopup, "Restart", "Restarting will\r\nconsume 1 Life", Action::Restart};
}

// Changes the alpha on a copy of the colour, so the tint stays; the template serves both Text and
// Image.
template <class G>
void SetAlpha(G* g, float a) {
    engine::Color c = g->color();
    c.a = a;
    g->SetColor(c);
}
// Runs `apply` with the linear progress 0..1 of `duration`: 0 at once, then once per frame by the
// frame's scaled time, ending on exactly 1 in the frame the time is reached.  Callers pass `apply`
// as a named variable: GCC 12 mishandles lambda temporaries inside a co_await expression.
engine::Routine Tween(float duration, std::function<void(float)> apply) {
    return CoroutineHelper::Tween(duration, CoroutineHelper::EaseLinear, std::move(apply), {.startNow = true, .endOnTime = true});
}
// Each press plays the click sound before its handler runs. A missing button is skipped, so a
// scene may leave parts out.
void Bind(engine::Component* owner, engine::Button* b, std::function<void()> fn) {
    if (b) b->onClick.AddFor(owner, [fn = std::move(fn)] {
        AudioManager::Instance().PlayAudioButtonPress();
        fn();
    });
}

}  // namespace

// The result of Lives::Instance() is ignored: the call is there to bring up the singleton whose
// awake hook links the free-life claim. The buttons are bound here once, so the builder must have
// handed them over by now; one that is still null stays without a handler.
void LifeSystemManager::Awake() {
    instance_ = this;
    Lives::Instance();
    BindButtons();
}

void LifeSystemManager::OnDestroy() {
    // Another manager may have taken the slot in its own Awake, so only the current holder clears
    // it.
    if (instance_.Get() == this) instance_ = nullptr;
}

// Wires one variant of the level-lose popup. Both variants use the same handlers, which find the
// one on display through LosePopup(). A null root means the scene lacks that variant.
void LifeSystemManager::BindLose(const StakePopup& p) {
    if (!p.root) return;
    Bind(this, p.retryButton.Get(), [this] { OnLoseRetry(); });
    Bind(this, p.exitButton.Get(), [this] { OnLoseExit(); });
    Bind(this, p.box.add.Get(), [this] {
        losePopup.Report(Action::OpenLifeRefill);
        OpenHeartRefillPopup(false);
    });
}

// Wires one variant of the confirmation popup in the same way; the handlers find the one on
// display through ConfirmPopup(). The add button opens the refill popup without dropping the
// stored confirm action.
void LifeSystemManager::BindConfirm(const StakePopup& p) {
    if (!p.root) return;
    Bind(this, p.confirmButton.Get(), [this] { OnConfirm(); });
    Bind(this, p.cancelButton.Get(), [this] { OnConfirmCancel(); });
    // The frame's close button is a second Cancel.
    Bind(this, p.exitButton.Get(), [this] { OnConfirmCancel(); });
    Bind(this, p.box.add.Get(), [this] {
        confirmPopup.Report(Action::OpenLifeRefill);
        OpenHeartRefillPopup(false);
    });
}

void LifeSystemManager::BindButtons() {
    Bind(this, noMovesContinueButton.Get(), [this] { OnNoMovesContinue(); });
    Bind(this, noMovesExitButton.Get(), [this] { OnNoMovesExit(); });
    BindLose(lose);
    BindLose(rfLose);
    BindConfirm(confirm);
    BindConfirm(rfConfirm);
    // The refill buttons are held as NormalButtonCtrl, so the clickable Button is fetched from the
    // same object.
    Bind(this, refillAdButton ? refillAdButton->GetComponent<engine::Button>() : nullptr, [this] { OnRefillAd(); });
    Bind(this, refillAllButton ? refillAllButton->GetComponent<engine::Button>() : nullptr, [this] { OnRefillAll(); });
    Bind(this, refillExitButton.Get(), [this] { OnRefillExit(); });
}

// The streak variant's texts, with p the streak's progress (its target while it is active).
void LifeSystemManager::ShowFestReset(const StakePopup& p) {
    // With a progress of 7 the texts read "7/7" before and "0/7" after. OpenLevelLosePopup calls
    // this ahead of ClearProgress, so the number shown belongs to the streak being lost.
    const std::string n = std::to_string(DataManager::Instance().RainbowFestProgress());
    SetText(p.festInfo, "Win " + n + " levels again to reactivate");
    SetText(p.progressBefore, n + "/" + n);
    SetText(p.progressAfter, "0/" + n);
}

// ---------------------------------------------------------------- shared

void LifeSystemManager::RefreshLiveHeartBox(engine::Text* numText, engine::Text* timeText, engine::Button* addButton) {
    // Each widget may be null and is then left out. The add button is locked at a full set, where
    // a refill would have nothing to add.
    const bool full = Lives::IsLiveHeartArriveMax();
    if (numText) numText->SetText(std::to_string(Lives::LiveHeartNum()));
    if (timeText) timeText->SetText(full ? "Full" : Lives::LiveHeartNextFreeTimeStr());
    if (addButton) addButton->SetInteractable(!full);
}

// Must be asked before ClearProgress, since it reads whether the streak is still active. Without a
// streak manager the answer is false, and so it is in every mode but classic.
bool LifeSystemManager::WillResetRainbowFest() {
    RainbowFestManager* fest = RainbowFestManager::Instance();
    return DataManager::Instance().GameMode == MapManager::GameMode::CLASSIC && fest && fest->IsFeatureEnabled() &&
           DataManager::Instance().IsRainbowFestActive();
}

void LifeSystemManager::LevelRestart(const std::string& adPlacement, const std::string& boosterUse) {
    if (ScenePlayManager* driver = ScenePlayManager::Instance()) driver->RestartThroughInterstitial(adPlacement, boosterUse);
}

// Puts the counter back to rest. A stopped ConsumeAnim never reaches its own ending, so without
// this the mask and a half-faded "-1" would stay on screen.
void LifeSystemManager::HideSpentLife(const LiveHeartBox& box) {
    SetActive(box.mask, false);
    if (engine::Text* dec = box.dec.Get()) SetAlpha(dec, 0);
}

// The mask goes up, "-1" drops 40 units from the count while fading in (0.2 s), holds (0.3 s) and
// fades out (0.2 s); then the mask comes down.
engine::Routine LifeSystemManager::ConsumeAnim(LiveHeartBox box, std::function<void()> onDone) {
    SetActive(box.mask, true);
    if (engine::Text* dec = box.dec.Get()) {
        SetText(box.dec, "-1");
        SetAlpha(dec, 0);
        // Matching world positions puts "-1" on the count whatever the parents of the two texts
        // are. The drop is then measured in local units: from a local y of 100 it ends at 60.
        if (engine::Text* num = box.num.Get()) dec->transform()->SetPosition(num->transform()->position());
        const engine::Vector3 from = dec->transform()->localPosition();
        const engine::Vector3 to{from.x, from.y - CONSUME_DROP, from.z};
        engine::Ref<engine::Text> t = box.dec;
        std::function<void(float)> step1 = [t, from, to](float p) {
            // The text can be destroyed between two frames, so each step checks the reference
            // again.
            if (!t) return;
            t->transform()->SetLocalPosition(engine::Vector3::LerpUnclamped(from, to, p));
            SetAlpha(t.Get(), p);
        };
        co_await Tween(CONSUME_IN_TIME, std::move(step1));
        co_await engine::WaitForSeconds{CONSUME_HOLD_TIME};
        std::function<void(float)> step2 = [t](float p) {
            if (t) SetAlpha(t.Get(), 1 - p);
        };
        co_await Tween(CONSUME_OUT_TIME, std::move(step2));
    } else {
        // Without a "-1" text the same 0.7 s pass, so onDone still comes at the usual moment.
        co_await engine::WaitForSeconds{CONSUME_ANIM_TIME};
    }
    SetActive(box.mask, false);
    // The handle is cleared before onDone because the confirmation's callback ends in CloseStake,
    // which stops any consumeAnim still set; the routine would then be stopping itself. A set
    // handle also keeps Confirm and Cancel locked.
    consumeAnim.Reset();
    if (onDone) onDone();
}

// ---------------------------------------------------------------- no-moves popup

void LifeSystemManager::OpenLevelNoMovesPopup() {
    // Counts requests to open, including those made when the scene has no such popup.
    ++levelNoMovesPopupCount;
    if (!levelNoMovesPopup) return;
    levelNoMovesPopup.Open();
    // The price is taken once at opening, so the amount shown is the amount charged even if the
    // remote configuration changes meanwhile.
    extraTubePurchaseCost = DataManager::Instance().RemoteConfigData().revive_coin_cost;
    SetText(noMovesPrice, std::to_string(extraTubePurchaseCost));
    RefreshNoMoves();
    noMovesRefresh = TimerManager::Instance().On200MsTimerAction.Connect(this, &LifeSystemManager::RefreshNoMoves);
}

void LifeSystemManager::RefreshNoMoves() { SetText(noMovesCoin, std::to_string(DataManager::Instance().Diamond())); }

void LifeSystemManager::OnNoMovesContinue() {
    DataManager& data = DataManager::Instance();
    // A balance equal to the price is enough: at a price of 100, 100 coins pay and 99 lead to the
    // store. The store path returns before CloseNoMoves, so the offer is not withdrawn and its
    // coin text keeps refreshing.
    if (data.Diamond() < extraTubePurchaseCost) {
        levelNoMovesPopup.Report(Action::OpenShop);
        if (IAPStoreManager* store = IAPStoreManager::instance())
            store->OnIapStorePanelOpenFromCoinAddButton(FirebaseManager::ShopRedirectPlacement::NO_MOVES_POPUP);
        return;
    }
    levelNoMovesPopup.Report(Action::Continue);
    data.SetDiamond(data.Diamond() - extraTubePurchaseCost);
    RefreshNoMoves();
    if (ScenePlayManager* driver = ScenePlayManager::Instance()) driver->AddContainerTakeEffect(true);
    CloseNoMoves();
}

// Giving up costs nothing at this point; the life is spent by the opening of the level-lose popup.
void LifeSystemManager::OnNoMovesExit() {
    CloseNoMoves();
    OpenLevelLosePopup();
}

void LifeSystemManager::CloseNoMoves() {
    noMovesRefresh.Reset();
    levelNoMovesPopup.Close();
}

// ---------------------------------------------------------------- level-lose popup

void LifeSystemManager::OpenLevelLosePopup() {
    ++levelLosePopupCount;
    // The variant is chosen first, while the streak can still be read as active; ClearProgress
    // comes further down. The flag then stays as it is until the next opening, so refresh, buttons
    // and closing all work on the same variant.
    isLoseRainbowFest = rfLevelLosePopup && WillResetRainbowFest();
    const StakePopup& p = LosePopup();
    // If the chosen variant has no root, the method ends here with no life spent, no streak
    // cleared and no loss logged.
    if (!p.root) return;
    SetText(p.title, Lives::GetTitleText());
    if (isLoseRainbowFest) ShowFestReset(p);
    // The life goes at opening, so Retry and Exit cost the same and neither spends another. At 0
    // lives nothing is taken and the popup still opens.
    Lives::ConsumeLiveHearts();
    if (RainbowFestManager* fest = RainbowFestManager::Instance()) fest->ClearProgress();
    const DataManager& data = DataManager::Instance();
    const ScenePlayManager* play = ScenePlayManager::Instance();
    FirebaseManager::Instance().LogLevelLose(data.GameMode, data.Level(), play && play->IsRainbowFestTubeUsed());
    // Shown (and reported) once the life is spent: the report carries the balance left.
    losePopup.Open(p.root, Window::LifeSystemLevelLosePopup);
    // An animation still running from an earlier popup is stopped and its traces hidden, or two
    // routines would compete for the same handle.
    if (consumeAnim) StopCoroutine(consumeAnim);
    HideSpentLife(p.box);
    consumeAnim = StartCoroutine(ConsumeAnim(p.box, nullptr));
    // Fills the counters at once; otherwise they would show old values until the first tick.
    RefreshLose();
    loseRefresh = TimerManager::Instance().On200MsTimerAction.Connect(this, &LifeSystemManager::RefreshLose);
}

void LifeSystemManager::RefreshLose() {
    const LiveHeartBox& box = LosePopup().box;
    RefreshLiveHeartBox(box.num.Get(), box.time.Get(), box.add.Get());
}

void LifeSystemManager::OnLoseRetry() {
    // Opening the popup has already taken the life for this loss, so Retry just needs one left to
    // play with. A player who lost on the last life (1 to 0) is sent to the refill popup; this one
    // is not closed here, so Retry can be pressed again afterwards.
    if (Lives::LiveHeartNum() <= 0) {
        losePopup.Report(Action::OpenLifeRefill);
        OpenHeartRefillPopup(false);
        return;
    }
    losePopup.Report(Action::Retry);
    // Closing comes before the restart so that the refresh and the animation have ended when the
    // level starts anew.
    CloseLose();
    LevelRestart("LevelRestart_LoseRetry", "lose_retry");
}

void LifeSystemManager::OnLoseExit() {
    losePopup.Report(Action::ReturnHome);
    CloseLose();
    // The level is stopped before the home panel opens; a missing manager skips just its own step.
    if (ScenePlayManager* driver = ScenePlayManager::Instance()) driver->StopPlay();
    if (HomeManager* home = HomeManager::Instance()) home->OpenHomePanel(false);
}

void LifeSystemManager::CloseLose() { CloseStake(losePopup, LosePopup(), loseRefresh); }

// A popup whose action costs a life closes: its refresh stops and the spent life shown goes.
void LifeSystemManager::CloseStake(PopupView& popup, const StakePopup& shown, engine::Connection& refresh) {
    // One consumeAnim handle serves both popups, so whichever animation is running is stopped
    // here, and a stopped one never calls its onDone. Resetting the handle also unlocks the
    // confirmation buttons for the next opening.
    refresh.Reset();
    if (consumeAnim) StopCoroutine(consumeAnim);
    consumeAnim.Reset();
    HideSpentLife(shown.box);
    popup.Close();
}

// ---------------------------------------------------------------- confirmation popup

void LifeSystemManager::OpenLevelLoseConfirmPopup(ConfirmSource source) {
    // The request is recorded even when the chosen variant is absent and nothing opens.
    confirmPopups.push_back(source);
    isConfirmRainbowFest = rfLevelLoseConfirmPopup && WillResetRainbowFest();
    const StakePopup& p = ConfirmPopup();
    if (!p.root) return;
    levelLoseConfirmSource = source;
    const SourceInfo info = Info(source);
    SetText(p.title, info.title);
    SetText(p.tip, info.tip);
    if (isConfirmRainbowFest) ShowFestReset(p);
    // The action is just stored here; OnConfirm runs it once the life is spent and the animation
    // is over. The lambdas capture nothing and look up their managers when they run, so one that
    // is gone by then is skipped.
    switch (source) {
        case ConfirmSource::LEVEL_RESTART:
            onLevelLoseConfirmAction = [] { LevelRestart("LevelRestart_Confirm", "restart"); };
            break;
        case ConfirmSource::RETURN_HOME:
            onLevelLoseConfirmAction = [] {
                if (ScenePlayManager* d = ScenePlayManager::Instance()) d->StopPlay();
                if (HomeManager* home = HomeManager::Instance()) home->OpenHomePanel(false);
            };
            break;
        case ConfirmSource::RETURN_ADVENTURE_MAIN:
            onLevelLoseConfirmAction = [] {
                if (AdventureManager* a = AdventureManager::Instance()) a->OpenAdventurePanel(false);
            };
            break;
    }
    RefreshConfirm();
    confirmRefresh = TimerManager::Instance().On200MsTimerAction.Connect(this, &LifeSystemManager::RefreshConfirm);
    confirmPopup.Open(p.root, info.window);
}

void LifeSystemManager::RefreshConfirm() {
    const LiveHeartBox& box = ConfirmPopup().box;
    RefreshLiveHeartBox(box.num.Get(), box.time.Get(), box.add.Get());
}

void LifeSystemManager::OnConfirm() {
    // Locked while the spent life is shown: one press spends one life and runs the action once.
    if (consumeAnim || !onLevelLoseConfirmAction) return;
    const SourceInfo info = Info(levelLoseConfirmSource);
    // At 0 lives the stored action is kept, so Confirm goes through after a refill without the
    // popup being opened again.
    if (Lives::LiveHeartNum() <= 0) {
        confirmPopup.Report(Action::OpenLifeRefill);
        OpenHeartRefillPopup(false);
        return;
    }
    confirmPopup.Report(info.interaction);
    Lives::ConsumeLiveHearts();
    DataManager& data = DataManager::Instance();
    ScenePlayManager* driver = ScenePlayManager::Instance();
    // A special tube used in a classic level is logged before ClearProgress, so the session count
    // reported is the one the level was played with.
    if (data.GameMode == MapManager::GameMode::CLASSIC && driver && driver->IsRainbowFestTubeUsed())
        FirebaseManager::Instance().LogRainbowTubeUsedInLevel(data.ClassicLevel(), data.RainbowFestSessionCount(), false);
    if (RainbowFestManager* fest = RainbowFestManager::Instance()) fest->ClearProgress();
    // Shows the lowered count as the animation begins, not up to 200 ms later.
    RefreshConfirm();
    // The box is passed by value: the routine outlives this call and needs its own copy of the
    // references.
    consumeAnim = StartCoroutine(ConsumeAnim(ConfirmPopup().box, [this] {
        // The action is moved to a local and the member emptied before anything else runs, so it
        // cannot run twice and whatever it opens may store a new one. The explicit nullptr matters
        // because a moved-from std::function has no specified content. Closing first also means
        // the action starts with the popup gone.
        std::function<void()> action = std::move(onLevelLoseConfirmAction);
        onLevelLoseConfirmAction = nullptr;
        CloseConfirm();
        if (action) action();
    }));
}

void LifeSystemManager::OnConfirmCancel() {
    // While the animation runs the life is already spent, so Cancel can no longer take the choice
    // back.
    if (consumeAnim) return;
    confirmPopup.Report(Action::Cancel);
    // With the action emptied, OnConfirm returns at its first check until a popup is opened again.
    onLevelLoseConfirmAction = nullptr;
    CloseConfirm();
}

void LifeSystemManager::CloseConfirm() { CloseStake(confirmPopup, ConfirmPopup(), confirmRefresh); }

// ---------------------------------------------------------------- refill popup

void LifeSystemManager::OpenHeartRefillPopup(bool fromHome) {
    if (!heartRefillPopup) return;
    // The popup can be opened again while a claim or a coin countdown is still running. Both are
    // stopped, and the two refreshing flags are raised below, or the counters would stay frozen at
    // the values those animations were holding.
    StopClaimAnim();
    heartRefillPopup.Open();
    refillFromHome = fromHome;
    SetActive(refillCoinHome, fromHome);
    SetActive(refillCoinPlay, !fromHome);
    // From here on, refreshes and the countdown write to this one text, so they need not know
    // where the popup was opened from.
    refillCoinText = fromHome ? refillCoinHomeText : refillCoinPlayText;
    refillPurchaseCost = DataManager::Instance().RemoteConfigData().life_refill_coin_cost;
    SetText(refillPriceText, std::to_string(refillPurchaseCost));
    refillLivesRefreshing = true;
    if (coinAnim) StopCoroutine(coinAnim);
    coinAnim.Reset();
    refillCoinRefreshing = true;
    RefreshRefill();
    refillRefresh = TimerManager::Instance().On200MsTimerAction.Connect(this, &LifeSystemManager::RefreshRefill);
}

void LifeSystemManager::RefreshRefill() {
    // The two flags freeze the coins and the lives separately: during a claim the lives wait for
    // the heart to land while the coins may go on following the balance.
    if (refillCoinRefreshing) SetText(refillCoinText, std::to_string(DataManager::Instance().Diamond()));
    if (!refillLivesRefreshing) return;
    const bool full = Lives::IsLiveHeartArriveMax();
    SetText(refillHeartNum, std::to_string(Lives::LiveHeartNum()));
    SetText(refillTip, full ? "Full" : "Next Life Time:");
    SetActive(refillLeftTimeGroup, !full);
    if (!full) SetText(refillLeftTime, Lives::LiveHeartNextFreeTimeStr());
    // refillButtonState is true while lives are missing. ChangeState runs just when that flips,
    // for example at 4 to 5 lives, and not on every tick.
    if (refillButtonState != !full) {
        refillButtonState = !full;
        if (refillAdButton) refillAdButton->ChangeState(refillButtonState);
        if (refillAllButton) refillAllButton->ChangeState(refillButtonState);
    }
}

void LifeSystemManager::OnRefillAd() {
    // A running claim blocks both ways of refilling, so a second press cannot start another claim
    // over the first.
    if (Lives::IsLiveHeartArriveMax() || claimAnim) return;
    heartRefillPopup.Report(Action::WatchAd);
    if (!RewardedAdPort::IsLoaded()) {
        RewardedAdPort::PopupNotReady();
        return;
    }
    engine::Ref<LifeSystemManager> self(this);
    // The reward comes after the advertisement, when the manager may be gone, so it is reached
    // through a reference checked on arrival. The paid flag is a shared pointer because a
    // std::function may be copied, and all copies must see the same flag.
    RewardedAdPort::Show("add_life", [self, paid = std::make_shared<bool>(false)] {
        LifeSystemManager* m = self.Get();
        if (!m || *paid) return;  // one life per advertisement
        *paid = true;
        m->ClaimLiveHearts(1);
        FirebaseManager::Instance().LogBoosterUse("add_life");
    }, {});
}

void LifeSystemManager::OnRefillAll() {
    if (Lives::IsLiveHeartArriveMax() || claimAnim) return;
    DataManager& data = DataManager::Instance();
    // The old balance is kept for the price check, the charge and the start of the countdown, as
    // the saved one changes in between.
    const int c = data.Diamond();
    if (c < refillPurchaseCost) {
        heartRefillPopup.Report(Action::OpenShop);
        if (IAPStoreManager* store = IAPStoreManager::instance())
            store->OnIapStorePanelOpenFromCoinAddButton(FirebaseManager::ShopRedirectPlacement::REFILL_LIFE_POPUP);
        return;
    }
    heartRefillPopup.Report(Action::RefillAll);
    data.SetDiamond(c - refillPurchaseCost);
    // The missing lives are counted before any are added: with 2 lives the claim is for 3, and the
    // animation shows "+3".
    ClaimLiveHearts(Lives::MAX_LIVE_HEART_NUM - Lives::LiveHeartNum());
    FirebaseManager::Instance().LogBoosterUse("refill_life");
    // Holds the coin text at the old balance; otherwise the next tick would jump to the new one
    // before the countdown begins.
    refillCoinRefreshing = false;
    if (coinAnim) StopCoroutine(coinAnim);
    coinAnim = StartCoroutine(CoinCountDown(c, c - refillPurchaseCost));
}

void LifeSystemManager::ClaimLiveHearts(int n) {
    // The count is saved at once while the number shown waits for the heart to land. Closing the
    // popup midway therefore cuts the animation short but keeps the lives.
    refillLivesRefreshing = false;
    Lives::AddLiveHearts(n);
    AudioManager::Instance().PlayAudioIapPackagePurchase();
    if (claimAnim) StopCoroutine(claimAnim);
    claimAnim = StartCoroutine(ClaimAnim(n));
}

// A heart grows in the middle of a dimmed screen with "+n", then flies into the popup's heart while
// everything fades; the lives part refreshes as it lands and the popup closes 0.7 s later.
engine::Routine LifeSystemManager::ClaimAnim(int n) {
    using H = CoroutineHelper;
    engine::Ref<engine::Image> bg = refillClaimBackground ? refillClaimBackground->GetComponent<engine::Image>() : nullptr;
    engine::Ref<engine::Image> heart = refillClaimHeart ? refillClaimHeart->GetComponent<engine::Image>() : nullptr;
    engine::Ref<engine::Text> num = refillClaimNum;
    SetActive(refillClaimBackground, true);
    if (bg && heart && num) {
        SetAlpha(bg.Get(), 0);
        SetAlpha(heart.Get(), 0);
        heart->transform()->SetLocalPosition({0, 0, 0});
        heart->transform()->SetLocalScale({0, 0, 0});
        num->SetText("+" + std::to_string(n));
        SetAlpha(num.Get(), 0);
        auto scale = [](float s) { return engine::Vector3{s, s, s}; };
        // Any of the three parts can be destroyed during a wait, so each step asks again before
        // touching them.
        auto alive = [bg, heart, num] { return bg && heart && num; };
        std::function<void(float)> step3 = [=](float p) {
            if (!alive()) return;
            SetAlpha(bg.Get(), p);
            SetAlpha(heart.Get(), p);
            heart->transform()->SetLocalScale(scale(1.5f * H::EaseOutBack(p)));
        };
        co_await Tween(CLAIM_GROW_TIME, std::move(step3));
        std::function<void(float)> step4 = [=](float p) {
            if (alive()) SetAlpha(num.Get(), p);
        };
        co_await Tween(CLAIM_COUNT_TIME, std::move(step4));
        // Both ends are world positions, because the flying heart and the popup's heart need not
        // share a parent. Without a target heart the end equals the start, and the heart fades
        // where it is.
        const engine::Vector3 start = heart ? heart->transform()->position() : engine::Vector3{};
        const engine::Vector3 end = refillHeart ? refillHeart->transform()->position() : start;
        // The scale goes from 1.5 down to 0.5, passing 1.0 halfway, and the next step takes it
        // from 0.5 to 0.
        std::function<void(float)> step5 = [=](float p) {
            if (!alive()) return;
            SetAlpha(bg.Get(), 1 - p);
            SetAlpha(heart.Get(), 1 - H::EaseInExpo(p));
            SetAlpha(num.Get(), 1 - H::EaseInExpo(p));
            heart->transform()->SetPosition(engine::Vector3::LerpUnclamped(start, end, p));
            heart->transform()->SetLocalScale(scale(1.5f + (0.5f - 1.5f) * p));
        };
        co_await Tween(CLAIM_FLY_TIME, std::move(step5));
        std::function<void(float)> step6 = [=](float p) {
            if (alive()) heart->transform()->SetLocalScale(scale(0.5f * (1 - p)));
        };
        co_await Tween(CLAIM_SHRINK_TIME, std::move(step6));
    } else {
        // With a part missing, the wait of 0.3 + 0.2 + 0.5 + 0.2 = 1.2 s stands in for the four
        // steps, so the lives appear and the popup closes at the usual times.
        co_await engine::WaitForSeconds{CLAIM_ARRIVE_TIME};
    }
    // The flag must be raised first, since RefreshRefill leaves the lives part alone while it is
    // down.
    refillLivesRefreshing = true;
    RefreshRefill();
    co_await engine::WaitForSeconds{CLAIM_END_TIME};
    SetActive(refillClaimBackground, false);
    // Cleared before CloseRefill, whose StopClaimAnim would otherwise stop the very routine that
    // is calling it.
    claimAnim.Reset();
    CloseRefill();
}

// The coin text counts down from the old balance to the new one, then follows the balance again.
engine::Routine LifeSystemManager::CoinCountDown(int from, int to) {
    co_await engine::WaitForSeconds{COIN_COUNT_DELAY};
    engine::Ref<engine::Text> t = refillCoinText;
    // From 1000 to 100, a quarter of the way reads 775. The tween ends on exactly 1, so the last
    // text is the new balance.
    std::function<void(float)> step7 = [t, from, to](float p) {
        // Halves go to the even neighbour, as every counting text does.
        if (t) SetText(t, std::to_string(static_cast<int>(std::nearbyint(static_cast<float>(from) + p * static_cast<float>(to - from)))));
    };
    co_await Tween(COIN_COUNT_TIME, std::move(step7));
    coinAnim.Reset();
    // The refresh right after this replaces the counted number with the saved balance, which may
    // have changed during the countdown.
    refillCoinRefreshing = true;
    RefreshRefill();
}

// The background is hidden here because a stopped ClaimAnim never reaches the line that hides it.
// With no claim running the call changes nothing that matters, so opening and closing both use it
// freely.
void LifeSystemManager::StopClaimAnim() {
    if (claimAnim) StopCoroutine(claimAnim);
    claimAnim.Reset();
    SetActive(refillClaimBackground, false);
}

void LifeSystemManager::OnRefillExit() { CloseRefill(); }

// Reached from the exit button and from the end of ClaimAnim, possibly with the countdown still
// running. Stopped animations never restore the refreshing flags, so both are raised here and the
// counters follow the saved values again.
void LifeSystemManager::CloseRefill() {
    refillRefresh.Reset();
    StopClaimAnim();
    if (coinAnim) StopCoroutine(coinAnim);
    coinAnim.Reset();
    refillLivesRefreshing = true;
    refillCoinRefreshing = true;
    heartRefillPopup.Close();
}
