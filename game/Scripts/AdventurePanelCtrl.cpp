/*
 * Drives the event screen from saved data and from the piece choice kept in AdventureDataManager,
 * which the puzzle cards share. Enabling builds the cards when the event number has changed,
 * paints them from the save and, after a win, repaints the state before it and starts a coroutine
 * that animates back to the saved one. A second coroutine covers the delay between spending a
 * ticket and starting the level. Both are stopped when the panel is disabled. Play, Exit and the
 * end of the event leave through StartNewGame, which sets the mode, closes the panel and starts
 * the driver.
 */
#include "Scripts/AdventurePanelCtrl.h"

#include <algorithm>

#include "Scripts/AdventureManager.h"
#include "Scripts/AdventurePuzzleMapCtrl.h"
#include "Scripts/AdventurePuzzlePieceCtrl.h"
#include "Scripts/AudioManager.h"
#include "Scripts/CoroutineHelper.h"
#include "Scripts/DataManager.h"
#include "Scripts/LifeSystemManager.h"
#include "Scripts/MegaRewardsManager.h"
#include "Scripts/ProgressBarCtrl.h"
#include "Scripts/ScenePlayManager.h"
#include "Scripts/ScrollCtrl.h"
#include "Scripts/TimerManager.h"
#include "engine/Runtime.h"

using State = AdventurePuzzlePieceCtrl::State;

void AdventurePanelCtrl::Awake() {
    // The handler keeps a Ref and looks the panel up at click time, so a click that arrives after
    // the panel is gone does nothing.
    auto bind = [this](engine::Ref<engine::Button>& b, void (AdventurePanelCtrl::*m)()) {
        engine::Ref<AdventurePanelCtrl> self(this);
        if (engine::Button* button = b.Get()) button->onClick.AddFor(this, [self, m] {
            if (AdventurePanelCtrl* p = self.Get()) (p->*m)();
        });
    };
    bind(playButton, &AdventurePanelCtrl::OnPlayClicked);
    bind(externaTicketButton, &AdventurePanelCtrl::OnExternalTicketClicked);
    bind(exitButton, &AdventurePanelCtrl::OnExitClicked);
}

// The steps build on each other: the cards must exist before they are painted, and the saved state
// is painted before PreparePieceUnlockAnim so that a rejected reveal leaves the right picture
// behind.
void AdventurePanelCtrl::OnEnable() {
    if (engine::Text* t = adventureTitleText.Get()) t->SetText("Adventure " + std::to_string(DataManager::Instance().AdventureEvent()));
    RefreshAdventureConfig();
    RefreshAdventureMapState();
    SetAdventureMapPage(DataManager::Instance().AdventureStage());
    RefreshAdventureProgress();
    if (AdventureDataManager::Instance().IsAdventurePanelOpenAfterLevelFinished()) PreparePieceUnlockAnim();
    RefreshView();
    TimerManager::Instance().On200MsTimerAction.Add(this, &AdventurePanelCtrl::RefreshView);
}

void AdventurePanelCtrl::OnDisable() {
    // Balances the Add in OnEnable, so reopening the panel does not register RefreshView a second
    // time.
    TimerManager::Instance().On200MsTimerAction.Remove(this, &AdventurePanelCtrl::RefreshView);
    StopAnims();
}

// Also hides the ticket object, because a stopped TicketUseAnim no longer reaches its own
// SetActive(false). The handles are emptied so that the IsRunning checks start afresh at the next
// opening.
void AdventurePanelCtrl::StopAnims() {
    if (pieceUnlockAnim.IsRunning()) StopCoroutine(pieceUnlockAnim);
    if (ticketUseDelayAnim.IsRunning()) StopCoroutine(ticketUseDelayAnim);
    pieceUnlockAnim = {};
    ticketUseDelayAnim = {};
    if (engine::GameObject* o = adventureTicketUseAnimObj.Get()) o->SetActive(false);
}

// Cards are rebuilt when the event number differs from the one they were built for. Reopening
// within the same event keeps them, and with them the chosen piece that a reveal after a win
// depends on.
void AdventurePanelCtrl::RefreshAdventureConfig() {
    AdventureDataManager& adv = AdventureDataManager::Instance();
    if (!adv.IsAdventureValid()) return;
    const int event = DataManager::Instance().AdventureEvent();
    if (adventureEventConfig && adventureEventNumber == event) return;
    adventureEventConfig = adv.CurrentConfig();
    adventureEventNumber = event;
    InitAdventureMaps();
    if (ProgressBarCtrl_Adventure* bar = adventureProgressBarCtrl.Get()) bar->SetMedalState(adventureEventConfig->GetLevelCountList());
}

void AdventurePanelCtrl::InitAdventureMaps() {
    const auto* config = adventureEventConfig;
    if (!config) return;
    ScrollCtrl_Adventure* pager = adventureScrollCtrl.Get();
    if (pager) pager->Init(static_cast<int>(config->configs.size()));
    for (auto& card : adventurePuzzleMapCtrlList)
        if (AdventurePuzzleMapCtrl* c = card.Get()) engine::Destroy(c->gameObject());
    adventurePuzzleMapCtrlList.clear();
    engine::GameObject* content = pager && pager->GetContentTransform() ? pager->GetContentTransform()->gameObject() : gameObject();
    for (const auto& stage : config->configs) {
        // The piece count picks the template: 16 gives map4x4, for example. Other counts add no
        // card, yet ShowMapState and the paging read list entry k as stage k + 1, so each stage of
        // a config needs one of these three counts.
        const engine::Prefab* templ = stage.levelCount == 9 ? &map3x3 : stage.levelCount == 16 ? &map4x4 : stage.levelCount == 25 ? &map5x5 : nullptr;
        if (!templ || !*templ) continue;
        auto* card = engine::Instantiate<AdventurePuzzleMapCtrl>(*templ, content);
        if (!card) continue;
        // The list size before the append is the new card's index: the first card gets 0, the
        // second 1.
        card->Init(GetMapLocalPosition(static_cast<int>(adventurePuzzleMapCtrlList.size())), stage.imageSprite, stage.rewardList);
        adventurePuzzleMapCtrlList.emplace_back(card);
    }
}

// Centre of a page in a row of pages as large as the pager's rect. With a 1000 by 600 rect, index
// 0 lies at (500, -300) and index 2 at (2500, -300). Without a pager the size counts as zero and
// the cards share one spot.
engine::Vector3 AdventurePanelCtrl::GetMapLocalPosition(int index) const {
    const ScrollCtrl_Adventure* pager = adventureScrollCtrl.Get();
    const auto* rt = pager ? dynamic_cast<const engine::RectTransform*>(pager->transform()) : nullptr;
    const float w = rt ? rt->rect().width : 0.f, h = rt ? rt->rect().height : 0.f;
    return {w * static_cast<float>(index) + w * 0.5f, -h * 0.5f, 0};
}

// Stages count from 1 and s is the one in progress; -1 means the whole event is done. With s = 3,
// cards 1 and 2 are finished, card 3 gets the list of won pieces and later cards are locked.
void AdventurePanelCtrl::ShowMapState(int s, const std::vector<int>& list) {
    for (size_t k = 0; k < adventurePuzzleMapCtrlList.size(); ++k) {
        AdventurePuzzleMapCtrl* card = adventurePuzzleMapCtrlList[k].Get();
        if (!card) continue;
        const int i = static_cast<int>(k) + 1;
        if (s == -1 || i < s) card->SetPuzzleFinished();
        else if (i == s) card->SetPuzzleInProgress(list);
        else card->SetPuzzleLocked();
    }
}

void AdventurePanelCtrl::RefreshAdventureMapState() {
    const DataManager& data = DataManager::Instance();
    ShowMapState(data.AdventureStage(), data.AdventureLevelList());
}

// Turns the 1-based stage into a 0-based page. A finished event has stage -1 and leaves the page
// where it is.
void AdventurePanelCtrl::SetAdventureMapPage(int stage) {
    if (ScrollCtrl_Adventure* pager = adventureScrollCtrl.Get(); pager && stage >= 1) pager->SetPage(stage - 1);
}

void AdventurePanelCtrl::RefreshAdventureProgress() {
    const auto* config = adventureEventConfig;
    ProgressBarCtrl_Adventure* bar = adventureProgressBarCtrl.Get();
    if (!config || !bar) return;
    const DataManager& data = DataManager::Instance();
    const int total = config->GetTotalLevel();
    // Stage -1 names no stage to count up to, so a finished event takes the full total directly.
    const int done = data.AdventureStage() == -1 ? total
                                                 : config->GetFinishedLevel(data.AdventureStage(), static_cast<int>(data.AdventureLevelList().size()));
    bar->SetProgress(done, total, false);
}

void AdventurePanelCtrl::RefreshView() {
    AdventureDataManager& adv = AdventureDataManager::Instance();
    const int tickets = DataManager::Instance().AdventureTicketNum();
    if (engine::Text* t = leftTimeText.Get()) t->SetText(adv.AdventureEventLeftTimeString());
    if (engine::Text* t = leftTicketText.Get())
        t->SetText(std::to_string(tickets) + "/" + std::to_string(AdventureDataManager::MAX_ADVENTURE_TICKET_NUM));
    if (engine::Button* b = externaTicketButton.Get())
        b->SetInteractable(tickets < AdventureDataManager::MAX_ADVENTURE_TICKET_NUM && adv.IsAdventureValid());
    // Play needs a chosen piece as well as a valid event. PreparePieceUnlockAnim clears the
    // choice, so Play stays off during a reveal until a piece is chosen again.
    if (engine::Button* b = playButton.Get()) b->SetInteractable(adv.IsAdventureValid() && adv.SelectAdventurePuzzlePieceCtrl());
}

void AdventurePanelCtrl::PreparePieceUnlockAnim() {
    AdventureDataManager& adv = AdventureDataManager::Instance();
    AdventurePuzzlePieceCtrl* piece = adv.SelectAdventurePuzzlePieceCtrl();
    const auto& win = adv.PendingWin();
    // The reveal needs the win to match the chosen piece and the event whose cards are built. A
    // win that doesn't match is dropped, and the saved state painted by OnEnable stays on screen.
    if (!piece || !win || win->subLevel != piece->SubLevel() || !adventureEventConfig || win->event != adventureEventNumber) {
        adv.ClearPendingWin();
        return;
    }
    // The win is already saved; show the card as it stood before it, then reveal.
    const int s = win->stage;
    // Runs while the won piece is still the chosen one, so SetPuzzleInProgress does not pick
    // another piece as it repaints the card.
    ShowMapState(s, win->listBefore);
    adv.SetSelectAdventurePuzzlePieceCtrl(nullptr);  // the card state step chooses the next one
    piece->SetState(State::LOCKING_UNSELECTED);
    SetAdventureMapPage(s);
    // The size before the win plus one gives the count including the won piece. If that makes 12
    // finished levels, the bar starts at 11 and fills to 12.
    const int done = adventureEventConfig->GetFinishedLevel(s, static_cast<int>(win->listBefore.size()) + 1);
    const ProgressAnimInfo info{adventureEventConfig->GetTotalLevel(), done - 1, done};
    if (ProgressBarCtrl_Adventure* bar = adventureProgressBarCtrl.Get()) bar->SetProgress(info.progressStart, info.progressTotal, false);
    engine::Ref<AdventurePuzzleMapCtrl> finished;
    // The card is passed on just for a completed stage; PieceUnlockAnim takes an empty Ref as the
    // sign to skip the outline fade, the page turn and the reward popup.
    if (win->stageCompleted && s >= 1 && s <= static_cast<int>(adventurePuzzleMapCtrlList.size()))
        finished = adventurePuzzleMapCtrlList[static_cast<size_t>(s - 1)];
    // The win is read through a reference, so it is cleared after the last use of its fields.
    adv.ClearPendingWin();
    if (pieceUnlockAnim.IsRunning()) StopCoroutine(pieceUnlockAnim);
    pieceUnlockAnim = StartCoroutine(PieceUnlockAnim(piece, info, finished));
}

// Holds the piece and the map as Refs and looks them up again after each wait, since either may be
// destroyed between frames.
engine::Routine AdventurePanelCtrl::PieceUnlockAnim(engine::Ref<AdventurePuzzlePieceCtrl> piece, ProgressAnimInfo info,
                                                   engine::Ref<AdventurePuzzleMapCtrl> finishedMap) {
    // A total of zero becomes 1 to keep the division defined. With total 50, start 11 and end 12,
    // the bar runs from 0.22 to 0.24 and shows 0.23 halfway.
    const float total = info.progressTotal > 0 ? static_cast<float>(info.progressTotal) : 1.f;
    const float a = static_cast<float>(info.progressStart) / total, b = static_cast<float>(info.progressEnd) / total;
    co_await engine::WaitForSeconds{0.5f};
    // Each half-second fill starts moving one frame after the step before it.
    std::function<void(float)> fill = [this, piece, a, b](float p) {
        if (ProgressBarCtrl_Adventure* bar = adventureProgressBarCtrl.Get()) bar->SetProgress(a + (b - a) * p, false);
        if (AdventurePuzzlePieceCtrl* pc = piece.Get()) pc->SetUnlockProgress(p);
    };
    co_await engine::NextFrame{};
    co_await CoroutineHelper::Tween(PIECE_FILL_TIME, CoroutineHelper::EaseLinear, std::move(fill));
    // Ends on the exact whole counts instead of the last interpolated fraction.
    if (ProgressBarCtrl_Adventure* bar = adventureProgressBarCtrl.Get()) bar->SetProgress(info.progressEnd, info.progressTotal, false);
    if (AdventurePuzzlePieceCtrl* pc = piece.Get()) {
        pc->SetUnlockProgress(1);
        pc->SetState(State::UNLOCKED_PARTIAL);
    }
    if (finishedMap.Get()) {
        std::function<void(float)> hideInlines = [finishedMap](float q) {
            if (AdventurePuzzleMapCtrl* m = finishedMap.Get())
                for (auto& pcRef : m->puzzlePicecList)
                    if (AdventurePuzzlePieceCtrl* pc = pcRef.Get()) pc->SetHideInlineProgress(q);
        };
        co_await engine::NextFrame{};
        co_await CoroutineHelper::Tween(PIECE_FILL_TIME, CoroutineHelper::EaseLinear, std::move(hideInlines));
        // The save already holds the stage after the win, so this turns to the next card. After
        // the last stage it is -1 and no page is turned.
        const int stage = DataManager::Instance().AdventureStage();
        if (ScrollCtrl_Adventure* pager = adventureScrollCtrl.Get(); pager && stage >= 1) pager->MoveToPage(stage - 1);
        co_await engine::WaitForSeconds{0.2f};
    }
    // Returns to the saved state. With no piece chosen, the card in progress picks its first piece
    // not yet won; RefreshView must follow, because it enables Play from that choice.
    RefreshAdventureMapState();
    RefreshView();
    AdventureDataManager& adv = AdventureDataManager::Instance();
    if (finishedMap.Get() && !adv.rewardList.empty()) {
        // The rewards were granted when the win was saved; the popup shows them.
        const engine::Vector3 target = leftTicketText ? leftTicketText->transform()->position() : engine::Vector3{};
        std::function<void()> onClosed;
        // Just the last stage leads on to EventEnd; after other stages onClosed stays empty and
        // the panel remains open.
        if (DataManager::Instance().AdventureStage() == -1) {
            engine::Ref<AdventurePanelCtrl> self(this);
            onClosed = [self] {
                if (AdventurePanelCtrl* p = self.Get()) p->EventEnd();
            };
        }
        if (AdventureManager* m = AdventureManager::Instance()) m->OpenAdventureRewardPanel(target, std::move(onClosed));
    }
}

void AdventurePanelCtrl::EventEnd() {
    constexpr auto placement = MegaRewardsManager::Placement::ADVENTURE_EVENT;
    GiftOffer offer;
    engine::Ref<AdventurePanelCtrl> self(this);
    // The gift flow's finish starts one classic level, however often it is reported.
    auto started = std::make_shared<bool>(false);
    // The flag is shared because storing this lambda in a std::function copies it; a bool captured
    // by value would give each copy its own flag.
    auto classic = [self, started] {
        if (*started) return;
        *started = true;
        if (AdventurePanelCtrl* p = self.Get()) p->StartNewGame(MapManager::GameMode::CLASSIC);
    };
    // Both hooks must be set, so that an offer from one source is not shown by the other.
    const bool scripted = giftOffers.tryGetReadyOffer && giftOffers.showGiftPopup;
    auto& mega = MegaRewardsManager::Instance();
    const bool ready = scripted ? giftOffers.tryGetReadyOffer(placement, offer) : mega.TryGetReadyOffer(placement, offer);
    if (!ready) {
        classic();
    } else if (scripted) {
        giftOffers.showGiftPopup(placement, offer, classic);
    } else {
        mega.ShowMegaRewardsGiftPopup(placement, offer, classic);
    }
}

// Lives are checked before tickets, and both checks return before anything is spent. With no heart
// and no ticket, the refill request comes first and the ticket popup waits for a later tap.
void AdventurePanelCtrl::OnPlayClicked() {
    if (ticketUseDelayAnim.IsRunning()) return;  // one tap spends one ticket
    AudioManager::Instance().PlayAudioButtonPress();
    AdventureManager* m = AdventureManager::Instance();
    DataManager& data = DataManager::Instance();
    if (data.RemoteConfigData().life_system_enable && data.LiveHeartNum() == 0) {
        if (LifeSystemManager* lives = LifeSystemManager::Instance()) lives->OpenHeartRefillPopup(false);
        return;
    }
    if (data.AdventureTicketNum() <= 0) {
        if (m) m->OpenAdventureTicketClaimPanel();
        return;
    }
    AdventureDataManager::Instance().ConsumeTicket();
    RefreshView();
    ticketUseDelayAnim = StartCoroutine(TicketUseAnim(TICKET_USE_SECONDS));
}

engine::Routine AdventurePanelCtrl::TicketUseAnim(float duration) {
    if (engine::GameObject* o = adventureTicketUseAnimObj.Get()) o->SetActive(true);
    co_await engine::WaitForSeconds{duration};
    if (engine::GameObject* o = adventureTicketUseAnimObj.Get()) o->SetActive(false);
    // Emptied before StartNewGame closes the panel: OnDisable calls StopAnims, which would
    // otherwise try to stop this coroutine while it is still running.
    ticketUseDelayAnim = {};
    StartNewGame(MapManager::GameMode::ADVENTURE);
}

void AdventurePanelCtrl::OnExternalTicketClicked() {
    AudioManager::Instance().PlayAudioButtonPress();
    if (AdventureManager* m = AdventureManager::Instance()) m->OpenAdventureTicketClaimPanel();
}

void AdventurePanelCtrl::OnExitClicked() {
    // By now the ticket is spent and the adventure level is due, so an Exit here must not start a
    // classic level as well.
    if (ticketUseDelayAnim.IsRunning()) return;
    AudioManager::Instance().PlayAudioButtonPress();
    // Drops the choice, so the next in-progress repaint selects the first piece not yet won.
    AdventureDataManager::Instance().SetSelectAdventurePuzzlePieceCtrl(nullptr);
    StartNewGame(MapManager::GameMode::CLASSIC);
}

// The mode is stored before the driver's LevelStart, so the new level begins with it in place, and
// the old containers are cleared first. Without a driver, just the mode and the panel change.
void AdventurePanelCtrl::StartNewGame(MapManager::GameMode gameMode) {
    DataManager::Instance().GameMode = gameMode;
    if (AdventureManager* m = AdventureManager::Instance()) m->CloseAdventurePanel();
    if (ScenePlayManager* driver = ScenePlayManager::Instance()) {
        driver->ContainersClear();
        driver->LevelStart();
    }
}

namespace {
// Gift offers are wired again by whoever provides them.
const engine::ResetHook kReset("adventure gift offers", [] { AdventurePanelCtrl::giftOffers = {}; });
}  // namespace
