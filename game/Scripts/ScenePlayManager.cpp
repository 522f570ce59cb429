/*
 * Runs a level of the ball-sorting board from building it to the win, a restart or a stop.
 * LevelStart builds the tubes and enters INIT_GAME; FixedUpdate then steps the state machine
 * through PLAY_GAME to END_GAME, where the win is reported, the level counter moves on and the
 * next screen is scheduled. Pours are recorded in actionSaveList for undo, while hints and the
 * no-move test read the tube list. The extra tube waits in externalContainer, outside containers,
 * until it is earned, and several methods take an empty externalContainer to mean that it is
 * already in play.
 */
#include "Scripts/ScenePlayManager.h"
#include "Scripts/AdventurePlayButtonCtrl.h"

#include <algorithm>
#include <memory>

#include "Scripts/AdjustCtrl/AdjustManager.h"
#include "Scripts/AdventureDataManager.h"
#include "Scripts/AdventureManager.h"
#include "Scripts/Ad/AdLoadingManager.h"
#include "Scripts/Ad/AdMgr.h"
#include "Scripts/Ad/Model_Ad.h"
#include "Scripts/AudioManager.h"
#include "Scripts/BeginnerGuid.h"
#include "Scripts/ContainerCtrl.h"
#include "Scripts/ContentCtrl.h"
#include "Scripts/DailyTaskManager.h"
#include "Scripts/DataManager.h"
#include "Scripts/ExternalOffers/ExternalOffersManager.h"
#include "Scripts/FirebaseManager.h"
#include "Scripts/HomeManager.h"
#include "Scripts/IAPCouponManager.h"
#include "Scripts/IAPManager.h"
#include "Scripts/IAPStoreManager.h"
#include "Scripts/LifeSystemManager.h"
#include "Scripts/LoadingManager.h"
#include "Scripts/MapArrange.h"
#include "Scripts/MegaRewardsManager.h"
#include "Scripts/MistplayManager.h"
#include "Scripts/RainbowFestManager.h"
#include "Scripts/Rate.h"
#include "Scripts/SkipTicketManager.h"
#include "Scripts/StoreButtonState.h"
#include "Scripts/StoreManager.h"
#include "Scripts/ThemeManagement.h"
#include "Scripts/ViewHelpers.h"
#include "engine/Debug.h"
#include "engine/Random.h"
#include "engine/Time.h"
#include "engine/ui/UI.h"

using Mode = MapManager::GameMode;
using Booster = IAPManager::BoosterType;

namespace {
using view::SetActive;
using view::SetText;
constexpr float kUndoBallDelay = 0.1f;
constexpr float kWinNextStepDelay = 0.5f;
constexpr float kGuideNextLevelDelay = 2.f;

// This helper and the two after it answer null when the button state object or the button itself
// is missing, so callers test the result and play goes on without that button.
StoreButton* AddView() {
    StoreButtonState* s = StoreButtonState::Instance();
    return s ? s->addButton.get() : nullptr;
}
StoreButton* BackView() {
    StoreButtonState* s = StoreButtonState::Instance();
    return s ? s->backButton.get() : nullptr;
}
StoreButton* RemindView() {
    StoreButtonState* s = StoreButtonState::Instance();
    return s ? s->remindButton.get() : nullptr;
}
// DataManager gets the request first and the panel is opened from the callback. The store is
// looked up inside the callback, so it is the one present when the callback runs.
void OpenBoosterPopup(Booster type) {
    DataManager::Instance().TryPopupIAPConsumableBooster(type, [](Booster t) {
        if (IAPStoreManager* store = IAPStoreManager::instance()) store->TryPopupConsumableBoosterPanel(t);
    });
}
// The selected level of the adventure stage for the level reports; 0 outside adventure mode.
int ReportedAdventureLevel(const DataManager& data) {
    return data.GameMode == Mode::ADVENTURE ? AdventureDataManager::Instance().SelectAdventureLevel() : 0;
}
// The colours of every tube, bottom first: what a hint was found for.
std::vector<std::vector<int>> BoardSnapshot(const std::vector<engine::Ref<ContainerCtrl>>& tubes) {
    std::vector<std::vector<int>> out;
    // A tube that is gone still gets an entry, so the outer index keeps matching containers and
    // two snapshots can be compared position by position.
    for (const auto& t : tubes) out.push_back(t ? t->GetColorState() : std::vector<int>{-1});
    return out;
}
}  // namespace

ContainerCtrl* ScenePlayManager::ChosenContainer() const { return chosenContainer.Get(); }
void ScenePlayManager::SetChosenContainer(ContainerCtrl* c) { chosenContainer = c; }
ContentCtrl* ScenePlayManager::ChosenBall() const { return chosenBall.Get(); }
void ScenePlayManager::SetChosenBall(ContentCtrl* b) { chosenBall = b; }

// ---------------------------------------------------------------- engine callbacks

void ScenePlayManager::Awake() {
    instance_ = this;
    // A holiday bundle's ball theme shows on the board at once (the play scene makes the purchase
    // manager first).
    if (IAPManager::isInstanceAlive())
        ballThemeChosen = IAPManager::Instance().onBallThemeChosen.Connect(this, &ScenePlayManager::RefreshBallTheme);
    if (engine::Button* b = levelRestartButton.Get()) b->onClick.Add(this, &ScenePlayManager::OnRestartButtonClicked);
    if (engine::Button* b = propPrestepButton.Get()) b->onClick.Add(this, &ScenePlayManager::OnPrestepButtonClicked);
    if (engine::Button* b = propAddContainerButton.Get()) b->onClick.Add(this, &ScenePlayManager::OnAddContainerButtonClicked);
    if (engine::Button* b = propRemindButton.Get()) b->onClick.Add(this, &ScenePlayManager::OnRemindButtonClicked);
    if (engine::EventTrigger* trigger = restartRemindEventTrigger.Get())
        trigger->GetOrAddEntry(engine::EventTriggerType::PointerClick)
            .callback.AddFor(this, [this](engine::BaseEventData&) { ShowRestartRemind(false); }, this);
}

void ScenePlayManager::OnDestroy() {
    // Another driver may have made itself the instance in its own Awake. Clearing just our own
    // entry keeps that one reachable.
    if (instance_.Get() == this) instance_ = nullptr;
    ballThemeChosen.Reset();
}

void ScenePlayManager::Start() {
    // Stored once: the booster buttons and the icon on the extra tube read this answer later
    // instead of asking the advertisement model again.
    isRewardedNonEmpty = Model_Ad::Instance().IsRewardedNonEmpty();
    if (openLoadingPanelAtStart) LoadingManager::OpenLoadingPanel();
}

void ScenePlayManager::Update() {
    ExtraTubeAdIconUpdate();
    InsufficientRemindUpdate();
}

void ScenePlayManager::FixedUpdate() {
    // The state step runs first so that the labels refreshed below already show a level or balance
    // it has just changed.
    GameStateAction();
    CurrentCoinShow();
    WinEffectCleanUp();
    SetActive(g_adsNotReadyRemind, AdMgr::Instance().AdNotReadyRemindShow());
    LevelTextShow();
}

void ScenePlayManager::CurrentCoinShow() {
    DataManager& data = DataManager::Instance();
    SetText(diamondText, std::to_string(data.Diamond()));
    SetText(skipTicketText, std::to_string(data.TotalSkipTicket()));
}

void ScenePlayManager::LevelTextShow() {
    DataManager& data = DataManager::Instance();
    static const char* const kModeNames[] = {"GUIDE", "CLASSIC", "CHALLENGE", "ADVENTURE"};
    const int mode = static_cast<int>(data.GameMode);
    // The names are looked up by the enum's number, so their order must follow GameMode. A number
    // outside 0 to 3 shows LEVEL instead of reading past the table.
    SetText(levelTypeText, mode >= 0 && mode < 4 ? kModeNames[mode] : "LEVEL");
    if (data.GameMode == Mode::ADVENTURE)
        SetText(levelCntText, std::to_string(data.AdventureEvent()) + "-" + std::to_string(data.AdventureStage()) + "-" +
                                  std::to_string(AdventureDataManager::Instance().SelectAdventureLevel()));
    else
        SetText(levelCntText, std::to_string(data.Level()));
}

// ---------------------------------------------------------------- level start

void ScenePlayManager::LevelStart() {
    DataManager& data = DataManager::Instance();
    MistplayManager::Instance().ResumeBannerAfterMistplayMilestone();
    UiPanelInit();
    actionSaveList.clear();
    // The counts are set to zero in place, which keeps the keys of the dictionary.
    for (auto& [type, count] : data.LevelUsedBoosterDict) count = 0;

    if (!BuildLevel()) {
        // A level the maps cannot supply never reaches the board: play stops and the player is
        // taken to the home panel rather than left on an empty background.
        engine::Debug::LogError("Level " + std::to_string(data.Level()) + " of mode " +
                                std::to_string(static_cast<int>(data.GameMode)) + " has no playable map; play stops");
        StopPlay();
        // Leaving here means that a level without a board sends no level_started and does not
        // invoke levelStarted_.
        if (HomeManager* home = HomeManager::Instance()) home->OpenHomePanel(false);
        return;
    }

    // The board begins its reveal before the popup checks. The returns further down end just the
    // chain of popups; the level itself is already running.
    SetState(GameState::INIT_GAME);
    if (data.GameMode == Mode::GUIDE) SetActive(g_playUI, false);
    // level_started is sent before any window the start opens reports itself; the partner offer's
    // answer is not used.  The services called here outlive the play scene.
    FirebaseManager::Instance().LogLevelStart(data.GameMode, data.Level(), ReportedAdventureLevel(data));
    (void)ExternalOffersManager::Instance().TryAutoPopupOnLevelStart();
    // The guide's overlay and the adventure and daily-task buttons follow the mode from here, ahead
    // of the mode's own steps: none of them reports anything or opens a window.  From here on each
    // popup check answers whether it opened one, which ends the start's chain.
    levelStarted_.Invoke();

    AdventureManager* adventure = AdventureManager::Instance();
    switch (data.GameMode) {
        case Mode::ADVENTURE: {
            bool trialShown = false;
            if (data.IsAdventureBallTrying() && !data.IsAdventureThemeTryReminded() && !data.IsContainerOnlyShowPeek) {
                // The count puts the reminder off by whole level starts. With a delay of 1 and a
                // count of 0, the first start raises the count to 1 and shows nothing; at the next
                // one 1 < 1 is false and the panel's turn comes.
                if (data.AdventureTrilaThemeStartCount() < data.GameStartConfigs().AdventureThemeTrialRemindDelay) {
                    data.SetAdventureTrilaThemeStartCount(data.AdventureTrilaThemeStartCount() + 1);
                } else {
                    if (adventure) adventure->OpenAdventureThemeTryPanel();
                    data.SetIsAdventureThemeTryReminded(true);
                    trialShown = true;
                }
            }
            // From the event's last level on, the end-of-event gift is fetched ahead of the win.
            if (const auto* config = AdventureDataManager::Instance().CurrentConfig()) {
                const int finished = config->GetFinishedLevel(data.AdventureStage(), static_cast<int>(data.AdventureLevelList().size()));
                // With 20 levels in total the request begins at a finished count of 19, one win
                // before the gift is due.
                if (finished >= config->GetTotalLevel() - 1) {
                    MegaRewardsManager::Instance().RequestOffer(MegaRewardsManager::Placement::ADVENTURE_EVENT);
                }
            }
            // Tested after the gift request, so showing the trial panel ends the popups without
            // skipping the fetch.
            if (trialShown) return;
            break;
        }
        case Mode::CHALLENGE:
            MegaRewardsManager::Instance().RequestOffer(MegaRewardsManager::Placement::DAILY_CHALLENGE);
            break;
        case Mode::CLASSIC: {
            // The expiry popup may run its completion later, when it closes: the flag outlives this call.
            auto startPopup = std::make_shared<bool>(false);
            bool expired = false;
            if (adventure) {
                engine::Ref<AdventureManager> adventureRef(adventure);
                expired = adventure->CheckCurrenAdventureExpire([adventureRef, startPopup] {
                    // The manager is looked up again because this completion may run after it has
                    // been destroyed.
                    AdventureManager* a = adventureRef.Get();
                    if (!a) return;
                    *startPopup = a->CheckNewAdventureStart([adventureRef] {
                        if (AdventureManager* a2 = adventureRef.Get()) a2->RefreshAdventureButtonState(false);
                        if (DailyTaskManager* d = DailyTaskManager::Instance()) d->RefreshDailyTaskButtonState();
                    });
                });
            }
            // Works on what is known now. If the completion ran inside the call above, *startPopup
            // already holds its answer; if it runs later, it can no longer influence this start.
            if (expired || *startPopup) return;
            break;
        }
        case Mode::GUIDE: break;
    }

    // The order of the checks is their priority: the first one that opens something returns and
    // the rest are not asked. That keeps two offers from opening on top of each other at the same
    // start.
    IAPStoreManager* store = IAPStoreManager::instance();
    if (store && store->TryPopupHolidayBundleOnLevelStart()) return;
    if (IAPCouponManager* coupon = IAPCouponManager::Instance(); coupon && coupon->TryOpenCouponClaimPopup()) return;
    if (store && store->TryAutoPopupIapPanel()) return;
    if (data.TryPopupSkipTicketGuide([] {
            if (SkipTicketManager* s = SkipTicketManager::Instance()) s->OpenSkipTicketGuide();
        }))
        return;
    (void)MistplayManager::Instance().TryAutoPopupMistplayOnLevelStart();
}

// Places the tube in slot index of a row laid out for sum tubes, so the calls for one board must
// pass the same sum. The ball theme and the peek flag are read here, which is why BuildLevel
// settles both beforehand. Without a board transform the tube hangs under the driver's own object;
// a failed instantiation gives null and the caller skips that tube.
ContainerCtrl* ScenePlayManager::MakeContainer(const MapManager::ContainerMap& map, int index, int sum) {
    engine::Transform* board = g_gameCanvasTrans.Get();
    auto* tube = engine::Instantiate<ContainerCtrl>(containerTemplate, board ? board->gameObject() : gameObject());
    if (!tube) return nullptr;
    tube->transform()->SetLocalPosition(MapManager::Instance().MapArrangeData->GetContainerLocalPosition(index, sum));
    tube->transform()->SetLocalEulerAngles({0, 0, 0});
    tube->ContainerInit(map, ballTemplate, ballThemeIndex, DataManager::Instance().IsContainerOnlyShowPeek);
    return tube;
}

// Appends to containers without emptying it, so ContainersClear has to run before a level is built
// over an earlier one. The early false comes before the flags, the arrangement or the tubes are
// touched.
bool ScenePlayManager::BuildLevel() {
    DataManager& data = DataManager::Instance();
    MapManager& maps = MapManager::Instance();
    const std::optional<MapManager::MapData> map = maps.GetLevelMapData(data.GameMode, data.Level());
    if (!map || map->mapList.empty() || !containerTemplate) return false;
    // Set before ThemeExpSet and MakeContainer, which both read it.
    data.IsContainerOnlyShowPeek = map->levelType() == MapManager::LevelType::PEEK_SHOW;
    maps.MapArrangeData = std::make_shared<MapManager::MapArrange>(map->mapList);
    ThemeExpSet();
    // A one-time message from ReturnBack: the extra tube had been taken before the restart, so the
    // rebuilt board has it in play from the start. It is cleared as soon as it is read, or the
    // following level would get the tube as well.
    const bool extraUsed = data.IsPropAddUsed();
    data.SetIsPropAddUsed(false);

    const int n = static_cast<int>(map->mapList.size());
    const bool guide = data.GameMode == Mode::GUIDE;
    // The layout keeps a slot for the extra tube. With 5 mapped tubes the row is made for 6: the
    // mapped ones take slots 0 to 4 and the extra one slot 5, so nothing has to move when it is
    // unlocked. A guide level has no extra tube and uses its 5 slots.
    const int sum = guide ? n : n + 1;
    for (int i = 0; i < n; ++i)
        if (ContainerCtrl* tube = MakeContainer(map->mapList[static_cast<size_t>(i)], i, sum)) containers.emplace_back(tube);
    if (!guide) {
        MapManager::ContainerMap extraMap{maps.MapArrangeData->contentMaxNum, {}};
        if (ContainerCtrl* extra = MakeContainer(extraMap, n, sum)) {
            if (extraUsed) {
                if (StoreButton* view = AddView()) view->enable = false;
                containers.emplace_back(extra);
            } else {
                externalContainer = extra;
            }
        }
    }

    // Cleared before the search, so a level where the fest does not apply or no tube is empty ends
    // up without a fest tube.
    rainbowFestContainer = nullptr;
    RainbowFestManager* fest = RainbowFestManager::Instance();
    if (data.GameMode == Mode::CLASSIC && fest && fest->IsFeatureEnabled() && data.IsRainbowFestActive()) {
        ContainerCtrl* best = nullptr;
        for (auto& ref : containers) {
            ContainerCtrl* t = ref.Get();
            if (!t || t == externalContainer.Get() || !t->IsEmpty()) continue;
            // The largest empty tube wins, and the strict comparison keeps the first of equals:
            // for capacities 4, 6 and 6 it is the second tube.
            if (!best || t->Capacity() > best->Capacity()) best = t;
        }
        rainbowFestContainer = best;
    }
    rainbowFestTubeCachedColors.clear();
    isRainbowFestTubeUsed = false;
    ClearRemind();
    RemindNoMoreMove(false, 0);
    return true;
}

// Chooses the theme for the balls and mirrors the choice in the static indices of ThemeManagement.
// A peek level uses theme 0 and sets both indices to -1. An adventure event with an entry in the
// dictionary publishes its trial theme. Everything else, an adventure event without an entry
// included, falls through to the player's own choice with the trial index at -1.
void ScenePlayManager::ThemeExpSet() {
    DataManager& data = DataManager::Instance();
    if (data.IsContainerOnlyShowPeek) {
        ballThemeIndex = 0;
        ThemeManagement::ballThemeExpIndex = ThemeManagement::ballThemeTempIndex = -1;
        return;
    }
    if (data.GameMode == Mode::ADVENTURE) {
        const auto& dict = data.GameModeLevelContentThemeExpDict();
        if (auto mode = dict.find(Mode::ADVENTURE); mode != dict.end()) {
            if (auto entry = mode->second.find(data.AdventureEvent()); entry != mode->second.end()) {
                const int trial = entry->second;
                // With trial theme 7 and the player's own theme 2, the balls use 7 while the trial
                // runs and 2 otherwise; ballThemeExpIndex is 7 in both cases.
                ballThemeIndex = data.IsAdventureBallTrying() ? trial : data.BallChoose();
                ThemeManagement::ballThemeExpIndex = trial;
                ThemeManagement::ballThemeTempIndex = ballThemeIndex;
                return;
            }
        }
    }
    ballThemeIndex = data.BallChoose();
    ThemeManagement::ballThemeExpIndex = -1;
    ThemeManagement::ballThemeTempIndex = ballThemeIndex;
}

void ScenePlayManager::RefreshBallTheme() {
    // StopPlay has cleared the board in this state, so there are no balls to change.
    if (gameState == GameState::STOP_GAME) return;
    ThemeExpSet();
    ContainersBallThemeChange(ballThemeIndex);
}

void ScenePlayManager::ContainersBallThemeChange(int theme) {
    for (auto& ref : containers)
        if (ContainerCtrl* t = ref.Get()) t->BallThemeChange(theme);
}

// ---------------------------------------------------------------- state machine

std::vector<ContainerCtrl*> ScenePlayManager::LiveContainers() const {
    // Dead references are left out, so an index into this list can differ from the index of the
    // same tube in containers. Do not use one in place of the other.
    std::vector<ContainerCtrl*> out;
    for (const auto& ref : containers)
        if (ContainerCtrl* t = ref.Get()) out.push_back(t);
    return out;
}

// The entry actions run inside this call. Entering END_GAME therefore does the whole win
// bookkeeping before SetState returns.
void ScenePlayManager::SetState(GameState next) {
    gameState = next;
    switch (next) {
        case GameState::INIT_GAME:
            initIndex = 0;
            initStepTimer.Start(INIT_STEP_INTERVAL);
            break;
        case GameState::PLAY_GAME:
            initIndex = 0;
            initStepTimer.Stop();
            break;
        case GameState::END_GAME:
            repeatWinEffectTimer.Start(REPEAT_WIN_EFFECT_INTERVAL);
            LevelWinSequence();
            // Must follow LevelWinSequence: the guide branch compares the level number after that
            // method has moved it on.
            LevelWinNextStep();
            break;
        case GameState::STOP_GAME:
            initStepTimer.Stop();
            repeatWinEffectTimer.Stop();
            break;
    }
}

void ScenePlayManager::GameStateAction() {
    switch (gameState) {
        case GameState::INIT_GAME: {
            // The timer counts fixed steps: a tube comes into view every INIT_STEP_INTERVAL steps.
            if (!initStepTimer.Tick(1)) break;
            initStepTimer.Start(INIT_STEP_INTERVAL);
            const int n = static_cast<int>(containers.size());
            // One step of the reveal. With 7 tubes and an extra one, indices 0 to 6 bring in the
            // tubes, 7 brings in the extra tube locked, and the next expiry starts play. Without
            // an extra tube, index 7 already starts play.
            if (initIndex < n) {
                if (ContainerCtrl* t = containers[static_cast<size_t>(initIndex)].Get()) t->ContainerStateInit();
                ++initIndex;
            } else if (initIndex == n && externalContainer) {
                externalContainer->ContainerStateInit();
                // ExtraTubeAdIconUpdate leaves a tube alone unless it is locked, so the lock also
                // governs when the icon can appear.
                externalContainer->SetLocked(true);
                ++initIndex;
            } else {
                SetState(GameState::PLAY_GAME);
            }
            break;
        }
        case GameState::PLAY_GAME:
            UpdateHighlight();
            // Tested on each fixed step of play, so a win needs no message from the tube that
            // completed it.
            if (AllContainersSettled()) SetState(GameState::END_GAME);
            break;
        case GameState::END_GAME:
            if (repeatWinEffectTimer.Tick(engine::Time::fixedDeltaTime())) {
                repeatWinEffectTimer.Start(REPEAT_WIN_EFFECT_INTERVAL);
                // While the win screen is up, further effects appear at random points up to 1
                // board unit to either side and from 0 to 2 units above the centre.
                SpawnWinEffect({engine::Random::Range(-1.f, 1.f), engine::Random::Range(0.f, 2.f), 0});
            }
            break;
        case GameState::STOP_GAME: break;
    }
}

void ScenePlayManager::UpdateHighlight() {
    ContainerCtrl* chosen = ChosenContainer();
    const bool selecting = chosen && !chosen->IsEmpty();
    const std::vector<ContainerCtrl*> tubes = LiveContainers();
    // The selection first, then every tube: tube i of the list is entry i + 1 of the board.
    std::vector<const ContainerCtrl*> order{chosen};
    order.insert(order.end(), tubes.begin(), tubes.end());
    // Without a selection the first entry may be null, so the board is built just when there is
    // something to pour. Otherwise an empty board is used and the loop below switches the
    // highlights off.
    const Board board = selecting ? ContainerCtrl::BoardOf(order) : Board{};
    // With tubes A, B, C and B chosen, the order is B, A, B, C: entry 0 is the source and tube i
    // is entry i + 1. The source also appears among the targets, hence the test against chosen.
    for (size_t i = 0; i < tubes.size(); ++i)
        tubes[i]->SetContainerHighlight(selecting && tubes[i] != chosen && board.Accepts(0, static_cast<int>(i) + 1));
}

bool ScenePlayManager::AllContainersSettled() const {
    bool any = false;
    for (const auto& ref : containers) {
        const ContainerCtrl* t = ref.Get();
        if (!t) continue;
        any = true;
        if (!t->actOver) return false;
    }
    // A list without a live tube answers false, so a cleared board is not taken for a win.
    return any;
}

// ---------------------------------------------------------------- win

void ScenePlayManager::LevelWinSequence() {
    DataManager& data = DataManager::Instance();
    // Runs from the back because erasing shifts the later elements; those still to be visited keep
    // their index. Empty tubes and dead references both go, which leaves the filled tubes for the
    // closing layout.
    for (size_t i = containers.size(); i-- > 0;) {
        ContainerCtrl* t = containers[i].Get();
        if (t && !t->IsEmpty()) continue;
        containers.erase(containers.begin() + static_cast<std::ptrdiff_t>(i));
        if (t) engine::Destroy(t->gameObject());
    }
    if (ContainerCtrl* extra = externalContainer.Get()) engine::Destroy(extra->gameObject());
    externalContainer = nullptr;
    if (engine::Transform* board = g_gameCanvasTrans.Get(); board && MapManager::Instance().MapArrangeData) {
        const int count = static_cast<int>(containers.size());
        // The tubes that remain are laid out afresh as a shorter row. When 2 of 8 were empty, the
        // other six move to slots 0 to 5 of a row of 6.
        for (int i = 0; i < count; ++i)
            if (ContainerCtrl* t = containers[static_cast<size_t>(i)].Get())
                t->SetMoveAction(board->TransformPoint(MapManager::Instance().MapArrangeData->GetContainerLocalPosition(i, count)));
    }

    AudioManager::Instance().PlayAudioLevelWin();
    AudioManager::Instance().HardShakeCtrl();
    // Called before the level moves on, not through LevelWon: the analytics and the rainbow fest
    // count the level just won.
    FirebaseManager::Instance().LogLevelWon(data.GameMode, data.Level(), IsRainbowFestTubeUsed(),
                                            ReportedAdventureLevel(data));
    AdjustManager::Instance().LogLevelWinEvent();
    if (RainbowFestManager* fest = RainbowFestManager::Instance()) fest->OnClassicLevelWon(data.Level());
    data.IncLevel();
    // The daily tasks' complete-all check comes straight after the level moved on, so its report
    // follows level_won; the home and coupon counters and the guide's overlay follow here too (they
    // report nothing), while the mode is still the one just played.
    levelWon_.Invoke();
    // Services that outlive the play scene (they have no start-up that sees this driver), and the
    // store's holiday-bundle counter.
    ExternalOffersManager::Instance().OnLevelWon();
    MistplayManager::Instance().IncPopupInterval();
    if (IAPStoreManager* store = IAPStoreManager::instance()) store->IncHolidayBundleLevelStartCompleteLevelCount();
    SetActive(g_playUI, false);
    FirebaseManager::ReportWindowClose(AppWindow::Name::PlayPanel);
}

void ScenePlayManager::LevelWinNextStep() {
    DataManager& data = DataManager::Instance();
    switch (data.GameMode) {
        case Mode::GUIDE:
            SpawnWinEffect({0, 1, 0});
            // Guide levels have no win panel, so this delayed call starts the next level by
            // itself. By the time it runs, the mode may have been switched to classic below, and
            // LevelStart builds a level of whichever mode is then set.
            Invoke(&ScenePlayManager::WinSkipInvokeProgress, kGuideNextLevelDelay);
            // The counter has already moved on. With 3 as the last guide level, winning it makes
            // the level 4, and 3 < 4 ends the guide.
            if (MapManager::Instance().MaxGuideLevel() < data.Level()) {
                if (BeginnerGuid* guide = BeginnerGuid::Instance())
                    guide->ExitGuideMode();
                else {
                    // Without a guide object the driver records the end of the guide and changes
                    // the mode itself, so the start already scheduled does not ask for a guide
                    // level past the last one.
                    data.SetIsGuideModeFinished(true);
                    data.GameMode = Mode::CLASSIC;
                }
            }
            break;
        case Mode::CLASSIC: Invoke(&ScenePlayManager::WinInvokeProgress, kWinNextStepDelay); break;
        case Mode::CHALLENGE: Invoke(&ScenePlayManager::WinChallengeInvokeProgress, kWinNextStepDelay); break;
        case Mode::ADVENTURE: Invoke(&ScenePlayManager::WinAdventureInvokeProgress, kWinNextStepDelay); break;
    }
}

void ScenePlayManager::WinSkipInvokeProgress() {
    // The board has to be empty first, because BuildLevel adds to the tube list.
    ContainersClear();
    LevelStart();
}

void ScenePlayManager::WinInvokeProgress() {
    // A classic win ends like a challenge win, with the rating check added once the win panel has
    // been opened.
    WinChallengeInvokeProgress();
    Rate::CheckRateStatus();
}

void ScenePlayManager::WinChallengeInvokeProgress() {
    ContainersClear();
    g_winPanel.Open();
    SpawnWinEffect({0, 1, 0});
}

void ScenePlayManager::WinAdventureInvokeProgress() {
    ContainersClear();
    if (AdventureManager* a = AdventureManager::Instance()) a->OpenAdventureWinPanel();
    SpawnWinEffect({0, 1, 0});
}

// The point is given in board units from the centre of the board and scaled by WORLD_UNIT, so {0,
// 1, 0} lies one unit above the centre. Without a board transform the driver's own position is the
// centre. The effect is kept in levelWinEffects so that it can be removed later; without a
// template nothing happens.
void ScenePlayManager::SpawnWinEffect(engine::Vector3 boardPoint) {
    if (!winEffect) return;
    engine::GameObject* fx = engine::Instantiate(winEffect, gameObject());
    if (!fx) return;
    engine::Vector3 centre = g_gameCanvasTrans ? g_gameCanvasTrans->position() : transform()->position();
    fx->transform()->SetPosition(centre + boardPoint * ContentCtrl::WORLD_UNIT);
    fx->transform()->SetLocalEulerAngles({0, 0, 0});
    levelWinEffects.emplace_back(fx);
}

void ScenePlayManager::WinEffectCleanUp() {
    // Dead entries go first, which is what makes it valid to dereference front() below.
    std::erase_if(levelWinEffects, [](const engine::Ref<engine::GameObject>& fx) { return !fx || !fx->IsAlive(); });
    // In the other states finished effects are left in the list; LevelWinEffectClear removes them
    // at the next level start.
    if (gameState != GameState::END_GAME && gameState != GameState::STOP_GAME) return;
    // Removes one effect per step, oldest first, once it has become inactive. An inactive effect
    // further back waits until those before it are gone.
    if (!levelWinEffects.empty() && !levelWinEffects.front()->activeSelf()) {
        engine::Destroy(levelWinEffects.front().Get());
        levelWinEffects.erase(levelWinEffects.begin());
    }
}

void ScenePlayManager::LevelWinEffectClear() {
    for (auto& fx : levelWinEffects)
        if (fx) engine::Destroy(fx.Get());
    levelWinEffects.clear();
}

// ---------------------------------------------------------------- leaving

void ScenePlayManager::ContainersClear() {
    // Empties the board for a restart, a next level or a stop. The balls are cleared from a tube
    // before its object is destroyed, and references to the selection, the extra tube and the fest
    // tube are dropped with it so that later code does not act on the old board.
    for (size_t i = containers.size(); i-- > 0;) {
        if (ContainerCtrl* t = containers[i].Get()) {
            t->ClearAllBall();
            engine::Destroy(t->gameObject());
        }
    }
    containers.clear();
    if (ContainerCtrl* extra = externalContainer.Get()) {
        extra->ClearAllBall();
        engine::Destroy(extra->gameObject());
    }
    externalContainer = nullptr;
    rainbowFestContainer = nullptr;
    rainbowFestTubeCachedColors.clear();
    chosenContainer = nullptr;
    chosenBall = nullptr;
    // Nothing of the cleared board can be undone, so HasMoved is false from here on.
    actionSaveList.clear();
    latestSave = {};
    // A check still waiting would otherwise run after the clear and judge a board that is gone,
    // possibly opening a popup for it.
    StopNoMoveRoutine();
}

void ScenePlayManager::StopPlay() {
    // The state changes before the board is cleared. A hint reward that arrives late and a change
    // of ball theme both test for STOP_GAME and then do nothing.
    SetState(GameState::STOP_GAME);
    ContainersClear();
    SetActive(g_playUI, false);
    FirebaseManager::ReportWindowClose(AppWindow::Name::PlayPanel);
}

void ScenePlayManager::UiPanelInit() {
    ShowRestartRemind(false);
    g_winPanel.Close();
    // The play screen is drawn with the scene's canvas, outside the popup stack, and reports itself
    // open at every start, also while it is up (and closed at every stop), so it keeps its own reports.
    SetActive(g_playUI, true);
    FirebaseManager::ReportWindowOpen(AppWindow::Name::PlayPanel);
    // Comes before BuildLevel, which switches the add button off when the extra tube is carried
    // over from a restart. Initialising the buttons after that could undo it.
    if (StoreButtonState* buttons = StoreButtonState::Instance()) buttons->StoreButtonStateInit();
    LevelWinEffectClear();
}

// ---------------------------------------------------------------- restart

void ScenePlayManager::OnRestartButtonClicked() {
    MistplayManager::Instance().ResumeBannerAfterMistplayMilestone();
    FirebaseManager::Instance().LogLevelRestartTap();
    const bool lives = DataManager::Instance().RemoteConfigData().life_system_enable;
    // A restart before the first move goes straight on even with lives enabled; once a pour has
    // been made, the popup asks first and this method does not restart the level itself.
    if (lives && HasMoved()) {
        if (LifeSystemManager* l = LifeSystemManager::Instance())
            l->OpenLevelLoseConfirmPopup(LifeSystemManager::LevelLoseConfirmType::LEVEL_RESTART);
    } else {
        RestartThroughInterstitial("RestartLevel", "restart");
    }
    AudioManager::Instance().PlayAudioButtonPress();
}

void ScenePlayManager::RestartThroughInterstitial(const std::string& adPlacement, const std::string& boosterUse) {
    ++resetButtonPressTimes;
    if (resetButtonPressTimes < Model_Ad::Instance().LevelRestartShowAdInterval() ||
        DataManager::Instance().ClassicLevel() < Model_Ad::Instance().InterstitialAdShowLevelMin())
        AdMgr::Instance().MaskAd(Model_Ad::AdType::INTERSTITIAL);
    // The loading step calls back later, when the driver may have been destroyed. The captured
    // reference is tested there, where a plain this could dangle.
    engine::Ref<ScenePlayManager> self(this);
    AdLoadingManager::ShowAdLoading([self, adPlacement, boosterUse] {
        ScenePlayManager* driver = self.Get();
        if (!driver) return;
        AdMgr::Instance().ShowAd(Model_Ad::AdType::INTERSTITIAL, adPlacement, {}, {}, {});
        // The advertisement gets empty callbacks, so the rebuild does not depend on whether it was
        // shown or how it ended.
        driver->ReturnBack(boosterUse);
        driver->resetButtonPressTimes = 0;
    });
}

void ScenePlayManager::ReturnBack() { ReturnBack("restart"); }

void ScenePlayManager::ReturnBack(const std::string& boosterUse) {
    // An empty externalContainer means the extra tube has been taken, and this passes that fact to
    // the next BuildLevel. It has to come before ContainersClear, which empties the reference in
    // either case and would make the tube look taken after each restart.
    if (!externalContainer) DataManager::Instance().SetIsPropAddUsed(true);
    ContainersClear();
    LevelStart();
    // Reported after LevelStart, so it follows the level_started report of the new attempt.
    FirebaseManager::Instance().LogBoosterUse(boosterUse);
}

// ---------------------------------------------------------------- moves and undo

void ScenePlayManager::ContainerActionSave(ContainerCtrl* start, ContainerCtrl* end, int num) {
    // One entry per pour: num balls went from start to end. Undo takes the entries from the back,
    // so they must be saved in the order the pours were made.
    actionSaveList.push_back(ActionSave{start, end, num});
    BackButtonStateSet();
    // A hint on show was found for the board before this pour.
    ClearRemind();
}

void ScenePlayManager::BackButtonStateSet() {
    if (StoreButton* view = BackView()) view->enable = !actionSaveList.empty();
}

void ScenePlayManager::PrestepTakeEffect() {
    if (actionSaveList.empty()) return;
    // The entry is removed before the balls move, so a second undo takes the pour before it and
    // does not repeat this one.
    latestSave = actionSaveList.back();
    actionSaveList.pop_back();
    BackButtonStateSet();
    // A ball lifted since the last pour goes back to its tube first, so the selection does not
    // hold a ball that the undo is about to take.
    if (ContainerCtrl* chosen = ChosenContainer()) chosen->TopBallBack();
    chosenContainer = nullptr;
    ContainerCtrl* start = latestSave.start.Get();
    ContainerCtrl* end = latestSave.end.Get();
    if (start && end) {
        // Undoing a pour of 3 takes the top ball of the end tube three times, with delays of 0,
        // 0.1 and 0.2 seconds. A ball leaves one tube before it joins the other, so it is not in
        // both. The loop stops early when the end tube runs out or the start tube is full, rather
        // than overfilling it.
        for (int i = 0; i < latestSave.num; ++i) {
            ContentCtrl* ball = end->GetTopBall();
            if (!ball || start->IsFull()) break;
            end->DeleteTopBall();
            start->AddBall(end, ball, static_cast<float>(i) * kUndoBallDelay);
        }
    }
    // A tube that no longer holds a gathered colour is no longer completed.
    ContainerCtrl::ClearBrokenForceFix();
    ClearRemind();
    RemindNoMoreMove(false, 0);
    DataManager::Instance().LevelUsedBoosterDict[Booster::BOOSTER_UNDO] += 1;
    FirebaseManager::Instance().LogBoosterUse("undo");
}

// Puts the waiting tube into play. The booster press, the chooser's reward and a revive can lead
// here; isRevive changes just the name that is reported.
void ScenePlayManager::AddContainerTakeEffect(bool isRevive) {
    ContainerCtrl* extra = externalContainer.Get();
    if (!extra) return;  // already in play: a late reward does nothing
    if (StoreButton* view = AddView()) view->enable = false;
    extra->SetLocked(false);
    extra->SetAdIconShow(false);
    // Added at the end, so the tubes already in play keep their indices. Emptying
    // externalContainer on the next line is what tells the restart, the add button and the no-move
    // test that the tube has been used.
    containers.emplace_back(extra);
    externalContainer = nullptr;
    ClearRemind();
    // The new tube may offer a move where there was none, so the test runs again.
    RemindNoMoreMove(false, 0);
    DataManager::Instance().LevelUsedBoosterDict[Booster::BOOSTER_TUBE] += 1;
    FirebaseManager::Instance().LogBoosterUse(isRevive ? "revive_tube" : "tube");
}

void ScenePlayManager::ClearRemind() {
    for (ContainerCtrl* t : LiveContainers()) t->RemindClr();
    // RemindNextTakeEffect switches this button off while a hint is on show; removing the hint
    // makes it available again.
    if (StoreButton* view = RemindView()) view->enable = true;
}

// ---------------------------------------------------------------- no-move test

void ScenePlayManager::StopNoMoveRoutine() {
    if (noMoveRoutine) StopCoroutine(noMoveRoutine);
    noMoveRoutine.Reset();
}

void ScenePlayManager::RemindNoMoreMove(bool isAllFix, float delay) {
    // The newest request replaces a waiting one. A second pour made during the delay thus cancels
    // the first check, and the board is judged once, after the later pour.
    StopNoMoveRoutine();
    if (!isActiveAndEnabled()) return;
    noMoveRoutine = StartCoroutine(NoMoreMoveRoutine(isAllFix, delay));
}

engine::Routine ScenePlayManager::NoMoreMoveRoutine(bool isAllFix, float delay) {
    co_await engine::WaitForSeconds{delay};
    CheckNoMoreMove(isAllFix);
}

void ScenePlayManager::CheckNoMoreMove(bool isAllFix) {
    // With isAllFix the search for a move is skipped and the board does not count as stuck.
    const bool noMove = !isAllFix && !HasNextStep();
    if (noMove && DataManager::Instance().RemoteConfigData().life_system_enable) {
        // Called, not subscribed: the popup depends on whether the extra tube is still to come, and
        // the level-lose popup is open by the time LevelLost is published.
        if (LifeSystemManager* l = LifeSystemManager::Instance()) {
            // Being stuck is final just when the extra tube is already in play. While it still
            // waits, the player gets the no-moves popup, and levelLost_ is not invoked.
            if (!externalContainer)
                l->OpenLevelLosePopup();
            else
                l->OpenLevelNoMovesPopup();
        }
        ShowRestartRemind(false);
        if (!externalContainer) levelLost_.Invoke();
        return;
    }
    // Acts on a change only, because ShowRestartRemind also touches the store button and the
    // adventure bubble.
    if (noMove != isRestartRemindDisplaying) ShowRestartRemind(noMove);
}

void ScenePlayManager::ShowRestartRemind(bool show) {
    isRestartRemindDisplaying = show;
    SetActive(restartRemindObj, show);
    // The reminder takes the row under the top bar: the adventure button's bubble and the shop
    // button beside the daily tasks give way while it shows.
    if (show)
        if (AdventureManager* adventure = AdventureManager::Instance())
            if (AdventurePlayButtonCtrl* b = adventure->adventurePlayButtonCtrl.Get()) b->SetRemindState(false, "");
    if (IAPStoreManager* store = IAPStoreManager::instance()) store->ShowStoreButton(!show);
}

// Built from containers alone, so the locked extra tube does not count as a place to pour.
bool ScenePlayManager::HasNextStep() const { return ContainerCtrl::BoardOf(containers).HasMoveLeft(); }

// ---------------------------------------------------------------- rainbow-fest tube

int ScenePlayManager::GetRainbowFestTubeUseLimit() const {
    if (!rainbowFestContainer) return 0;
    // A negative remote value becomes 0, which makes the tube inactive.
    return std::max(0, DataManager::Instance().RemoteConfigData().rainbowfest_tube_use_limit);
}

int ScenePlayManager::RainbowFestTubeRemainingColorSlots() const {
    // The limit is read from the configuration on each call, so it can drop below the number
    // already used: a limit lowered to 2 after 3 colours gives 0 here, not -1.
    return std::max(0, GetRainbowFestTubeUseLimit() - static_cast<int>(rainbowFestTubeCachedColors.size()));
}

bool ScenePlayManager::IsRainbowFestTubeActive(const ContainerCtrl* container) const {
    const ContainerCtrl* fest = rainbowFestContainer.Get();
    // The test of fest comes first because a null container would otherwise equal an absent fest
    // tube.
    return fest && container == fest && RainbowFestTubeRemainingColorSlots() > 0;
}

void ScenePlayManager::RegisterRainbowFestTubeColor(ContainerCtrl* container, MapManager::ColorType color) {
    if (!MapManager::IsValidContentColor(color) || !IsRainbowFestTubeActive(container)) return;
    isRainbowFestTubeUsed = true;
    // A colour takes a slot just the first time. With a limit of 4, registering A, B and A again
    // leaves 2 slots. The used flag is set before this test, so a repeated colour counts as use of
    // the tube too.
    if (!rainbowFestTubeCachedColors.insert(color).second) return;
    const int left = RainbowFestTubeRemainingColorSlots();
    container->SetRainbowCount(left);
    // With the last slot gone IsRainbowFestTubeActive answers false, so further colours are turned
    // away at the top and these effects are switched off here for good on this board.
    if (left == 0) {
        container->SetRainbowOverlay(false);
        container->SetRainbowHighlight(false);
    }
}

// ---------------------------------------------------------------- boosters

void ScenePlayManager::OnAddContainerButtonClicked() {
    MistplayManager::Instance().ResumeBannerAfterMistplayMilestone();
    AddContainerButtonPress();
    AudioManager::Instance().PlayAudioButtonPress();
}

void ScenePlayManager::OnPrestepButtonClicked() {
    MistplayManager::Instance().ResumeBannerAfterMistplayMilestone();
    PreStepButtonPress();
    AudioManager::Instance().PlayAudioButtonPress();
}

void ScenePlayManager::OnRemindButtonClicked() {
    MistplayManager::Instance().ResumeBannerAfterMistplayMilestone();
    RemindNextButtonPress();
    AudioManager::Instance().PlayAudioButtonPress();
}

void ScenePlayManager::AddContainerButtonPress() {
    if (!externalContainer) return;
    StoreManager* store = StoreManager::Instance();
    // A tube the store can supply is paid for and added at once. Otherwise the chooser offers
    // another way, given rewarded advertisements are set up, and the tube comes from its callback.
    // With neither, the player just sees the reminder.
    if (!store || !store->CanAdd()) {
        SkipTicketManager* chooser = SkipTicketManager::Instance();
        if (isRewardedNonEmpty && chooser) {
            engine::Ref<ScenePlayManager> self(this);
            chooser->OpenSkipTicketChoose(Booster::BOOSTER_TUBE, 1, [self] {
                // The callback may come late. The driver is looked up again, and
                // AddContainerTakeEffect itself does nothing when the tube is already in play.
                if (ScenePlayManager* d = self.Get()) d->AddContainerTakeEffect(false);
            });
        } else {
            RemindInsufficientBoosterOrCoin();
        }
        return;
    }
    store->AddConsume();
    AddContainerTakeEffect(false);
    // Read after the consumption, so it is using the last tube that brings the offer to buy more.
    if (DataManager::Instance().BoosterTubeNum() == 0) OpenBoosterPopup(Booster::BOOSTER_TUBE);
}

void ScenePlayManager::PreStepButtonPress() {
    // Comes before the store is asked, so pressing undo with nothing to undo costs nothing.
    if (actionSaveList.empty()) return;
    StoreManager* store = StoreManager::Instance();
    if (!store || !store->CanBack()) {
        SkipTicketManager* chooser = SkipTicketManager::Instance();
        if (isRewardedNonEmpty && chooser) {
            engine::Ref<ScenePlayManager> self(this);
            chooser->OpenSkipTicketChoose(Booster::BOOSTER_UNDO, 1, [self] {
                // If the board was cleared in the meantime, PrestepTakeEffect finds an empty list
                // and returns.
                if (ScenePlayManager* d = self.Get()) d->PrestepTakeEffect();
            });
        } else {
            RemindInsufficientBoosterOrCoin();
        }
        return;
    }
    store->BackConsume();
    PrestepTakeEffect();
    if (DataManager::Instance().BoosterUndoNum() == 0) OpenBoosterPopup(Booster::BOOSTER_UNDO);
}

std::optional<NextStepSolver::SolveResult> ScenePlayManager::SolveNextStep() const {
    const auto& arrange = MapManager::Instance().MapArrangeData;
    NextStepSolver& solver = NextStepSolver::Instance();
    // The solver is a shared instance, so the present board is loaded into it before each
    // question. It also needs the fest tube with its colours and limit, because these change which
    // pours are legal.
    solver.SolveStart(containers, arrange ? arrange->colorTypeList : std::vector<int>{}, rainbowFestContainer.Get(),
                      rainbowFestTubeCachedColors, GetRainbowFestTubeUseLimit());
    std::optional<NextStepSolver::SolveResult> result;
    if (!solver.CanBeSolved(result)) return std::nullopt;
    return result;
}

void ScenePlayManager::RemindNextButtonPress() {
    FirebaseManager::Instance().LogHintTap();
    // The move is searched before a hint is charged, so a board without an answer plays the notice
    // and costs nothing.
    const std::optional<NextStepSolver::SolveResult> result = SolveNextStep();
    if (!result) {
        PlayNoNextStepRemindAnim();
        return;
    }
    StoreManager* store = StoreManager::Instance();
    if (!store || !store->CanRemind()) {
        SkipTicketManager* chooser = SkipTicketManager::Instance();
        if (isRewardedNonEmpty && chooser) {
            engine::Ref<ScenePlayManager> self(this);
            const NextStepSolver::SolveResult found = *result;
            chooser->OpenSkipTicketChoose(Booster::BOOSTER_HINT, 1, [self, found, board = BoardSnapshot(containers)] {
                ScenePlayManager* d = self.Get();
                // The chooser may close after the level was won or stopped; there is then no board
                // to point at.
                if (!d || d->gameState == GameState::STOP_GAME || d->gameState == GameState::END_GAME) return;
                // The hint was paid for: when the board changed since it was found, the move is
                // found again on the board as it is, so it always points at a legal pour.
                if (BoardSnapshot(d->containers) == board) {
                    d->RemindNextTakeEffect(found);
                } else if (const auto again = d->SolveNextStep()) {
                    d->RemindNextTakeEffect(*again);
                } else {
                    d->PlayNoNextStepRemindAnim();
                }
            });
        } else {
            RemindInsufficientBoosterOrCoin();
        }
        return;
    }
    store->RemindConsume();
    RemindNextTakeEffect(*result);
    if (DataManager::Instance().BoosterHintNum() == 0) OpenBoosterPopup(Booster::BOOSTER_HINT);
}

void ScenePlayManager::RemindNextTakeEffect(NextStepSolver::SolveResult result) {
    const int n = static_cast<int>(containers.size());
    // The indices refer to containers as it was when the move was found. Out of range, the method
    // leaves without marking a tube or counting a hint.
    if (result.fromIndex < 0 || result.fromIndex >= n || result.toIndex < 0 || result.toIndex >= n) return;
    if (ContainerCtrl* from = containers[static_cast<size_t>(result.fromIndex)].Get()) from->RemindOut();
    if (ContainerCtrl* to = containers[static_cast<size_t>(result.toIndex)].Get()) to->RemindIn();
    // Off while the hint is shown, so a second one is not spent on the same board; ClearRemind
    // switches it on again.
    if (StoreButton* view = RemindView()) view->enable = false;
    DataManager::Instance().LevelUsedBoosterDict[Booster::BOOSTER_HINT] += 1;
    FirebaseManager::Instance().LogBoosterUse("hint");
}

void ScenePlayManager::PlayNoNextStepRemindAnim() {
    if (hintRemindRoutine) {
        StopCoroutine(hintRemindRoutine);
        // Stopping the routine early skips its last line, which hides the notice, so that is done
        // here before the new run shows it again.
        SetActive(noNextStepRemindObj, false);
    }
    hintRemindRoutine = StartCoroutine(NoNextStepRemindRoutine());
    // The notice goes away after its time, but this reminder is not timed: it stays until some
    // other step hides it.
    ShowRestartRemind(true);
}

engine::Routine ScenePlayManager::NoNextStepRemindRoutine() {
    SetActive(noNextStepRemindObj, true);
    co_await engine::WaitForSeconds{NO_NEXT_STEP_REMIND_TIME};
    SetActive(noNextStepRemindObj, false);
}

void ScenePlayManager::RemindInsufficientBoosterOrCoin() {
    AudioManager::Instance().PlayAudioReminder();
    // Pressing again while the reminder is up starts its full time over.
    insufficientRemindTimer.Start(INSUFFICIENT_REMIND_TIME);
}

void ScenePlayManager::InsufficientRemindUpdate() {
    insufficientRemindTimer.Tick(engine::Time::deltaTime());
    // Visibility follows the timer on each frame, so the expiry needs no handling of its own.
    SetActive(g_insufficientBoosterOrCoinRemind, insufficientRemindTimer.Running());
}

void ScenePlayManager::ExtraTubeAdIconUpdate() {
    ContainerCtrl* extra = externalContainer.Get();
    if (!extra || !extra->isLocked) return;
    StoreManager* store = StoreManager::Instance();
    // The icon marks the tube as one to be had through the chooser: it shows when rewarded
    // advertisements are set up and the store cannot supply the tube. A missing store counts as
    // unable, the same rule that AddContainerButtonPress uses.
    extra->SetAdIconShow(isRewardedNonEmpty && !(store && store->CanAdd()));
}
