/*
 * Supplies the data the layout test runs over: named screens, conditions to open them under,
 * options for the layout check and window sizes. Each screen is a closure that drives a
 * ScreenStage from a fresh scene to the moment to be checked, mostly by setting saved data,
 * starting a level, opening a panel by a tap or a manager call, and then running frames. Nothing
 * is opened while the lists are built; the closures run later, one per test, after the chosen
 * condition has been applied. The helpers share state through singletons such as DataManager and
 * the local purchase and advertisement services, so the order of the calls inside a closure
 * matters. The lists are built once and handed out by reference.
 */
#include "support/ScreenRegistry.h"

#include <cmath>
#include <map>
#include <set>
#include <sstream>
#include <tuple>

#include "Scenes/AdPanels.h"
#include "Scenes/PaymentSheetPanel.h"
#include "Scenes/PlayScene.h"
#include "Scripts/AdventureDataManager.h"
#include "Scripts/AdventureManager.h"
#include "Scripts/Ad/AdCtrl.h"
#include "Scripts/Ad/AdLoadingManager.h"
#include "Scripts/Ad/AdMgr.h"
#include "Scripts/Ad/Model_Ad.h"
#include "Scripts/DailyTaskManager.h"
#include "Scripts/DataManager.h"
#include "Scripts/ExternalOffers/ExternalOffersManager.h"
#include "Scripts/HomeManager.h"
#include "Scripts/IAPCouponDataManager.h"
#include "Scripts/IAPStoreManager.h"
#include "Scripts/InAppUpdateManager.h"
#include "Scripts/LevelSetCtrl.h"
#include "Scripts/LifeSystemManager.h"
#include "Scripts/AlmediaManager.h"
#include "Scripts/MistplayManager.h"
#include "Scripts/VybsManager.h"
#include "engine/Clock.h"
#include "Scripts/MapArrange.h"
#include "Scripts/MegaRewardsManager.h"
#include "Scripts/NoAdsChoicePopupManager.h"
#include "Scripts/NetworkManager.h"
#include "Scripts/RainbowFestManager.h"
#include "Scripts/Rate.h"
#include "Scripts/ScenePlayManager.h"
#include "Scripts/SkipTicketManager.h"
#include "Scripts/ThemeManagement.h"
#include "Scripts/ViewHelpers.h"
#include "Scripts/TimerManager.h"
#include "engine/Assets.h"
#include "engine/FakeWebClient.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/TestInput.h"
#include "services/Purchasing.h"
#include "services/AdMediation.h"
#include "support/PlayFixture.h"

namespace {

using Mode = MapManager::GameMode;
using engine::TimeSpan;

// The key by which boards count as alike. It is ordered by rows, then tubes, then capacity, which
// std::map and std::set need, and which also decides the order in which the boards of one file are
// listed.
struct Shape {
    int rows, tubes, capacity;
    bool operator<(const Shape& o) const { return std::tie(rows, tubes, capacity) < std::tie(o.rows, o.tubes, o.capacity); }
};

// The first level of every board shape (rows, tubes, tallest capacity) in a shipped level file.
std::map<Shape, int> ShapesOf(const char* file, bool extraTube) {
    // Levels are walked in file order and stored under their shape, so each shape ends up with the
    // lowest level number that has it.
    std::map<Shape, int> out;
    std::string text;
    // A file that can't be read or parsed gives an empty map, so it adds no board screens while
    // the rest of the list is still built.
    if (!engine::Assets::ReadText(std::string("Maps/") + file, text)) return out;
    auto maps = MapManager::ParseMaps(text, file);
    if (!maps) return out;
    for (size_t i = 0; i < maps->datas.size(); ++i) {
        const auto& list = maps->datas[i].mapList;
        MapManager::MapArrange arrange(list);
        // The extra tube takes part in the row count but not in the tube count kept in the shape.
        // With 11 tubes, the extra one and 5 to a row, sum is 12 and the rows are (12 + 4) / 5 =
        // 3, rounded up; the shape still says 11 tubes.
        const int sum = static_cast<int>(list.size()) + (extraTube ? 1 : 0);
        // At least 1, because the row count divides by it.
        const int perRow = std::max(1, arrange.containerHorizontalMaxCount);
        Shape s{(sum + perRow - 1) / perRow, static_cast<int>(list.size()), arrange.contentMaxNum};
        // emplace leaves an existing entry alone, which is what keeps the first level of a shape.
        // The index is zero-based and level numbers start at 1, so index 0 is stored as level 1.
        out.emplace(s, static_cast<int>(i) + 1);
    }
    return out;
}

std::string ShapeName(const char* mode, int level, const Shape& s) {
    std::ostringstream n;
    n << "play " << mode << " level " << level << ": " << s.rows << (s.rows == 1 ? " row, " : " rows, ") << s.tubes << " tubes of up to "
      << s.capacity;
    return n.str();
}

DataManager& Data() { return DataManager::Instance(); }

// Writes an event into the saved data that ends three days after TimerManager's current time, the
// clock Play compares with. Call it before Play when a screen needs its own stage or won levels.
void RunningAdventure(int stage, const std::vector<int>& won) {
    Data().SetAdventureEndTime(TimerManager::Instance().CurrentTime() + TimeSpan::FromDays(3));
    Data().SetAdventureEvent(1);
    Data().SetAdventureLevelList(won);
    Data().SetAdventureTicketNum(3);
    Data().SetAdventureStage(stage);
}

// Starts a shipped level with an adventure event running and the skip-ticket guide seen (else the
// new-event popup or the guide opens over the board; each has a screen of its own).
void Play(ScreenStage& s, Mode mode, int level) {
    // Only an event that is over is replaced. A screen that called RunningAdventure first keeps
    // its won levels; otherwise it gets stage 1 with none won.
    if (Data().AdventureEndTime() <= TimerManager::Instance().CurrentTime()) RunningAdventure(1, {});
    Data().SetIsFreeSkipTicketClaimed(true);  // the skip-ticket guide was seen (it has a screen of its own)
    s.StartShipped(mode, level);
}

// A mega-rewards offer whose picture and impression link the web fake answers (the picture after
// `pictureDelay` seconds).
MegaRewardsManager::Offer MegaOffer(double pictureDelay) {
    // Made once and never destroyed, so no web client is touched at exit; each test's reset
    // uninstalls it.
    static engine::FakeWebClient& web = *new engine::FakeWebClient(false);
    // Installed at each call, not just when the object is made, because the reset between tests
    // takes it out again.
    web.Install();
    engine::PixelBuffer picture(540, 380);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            // The sun is a disc of radius 60 around (380, 120); comparing squares, 3600 at the
            // edge, avoids a square root.
            const int dx = x - 380, dy = y - 120;
            const bool sun = dx * dx + dy * dy < 60 * 60;
            // The edge of the hills is a zigzag that repeats every 180 pixels: 260 at x = 0, 260 +
            // 90 / 2 = 305 at x = 90, and back to 260 at x = 179.
            const bool hill = y > 260 + (x % 180 < 90 ? x % 90 : 90 - x % 90) / 2;
            // The sky colour shifts with y. At the last row, 379, the sums would be 120 + 94 = 214
            // and 170 + 47 = 217, so the casts to uint8_t never wrap.
            engine::Rgba8 c = sun ? engine::Rgba8{255, 214, 92, 255}
                              : hill ? engine::Rgba8{86, 180, 110, 255}
                                     : engine::Rgba8{uint8_t(120 + y / 4), uint8_t(170 + y / 8), 240, 255};
            picture.Set(x, y, c);
        }
    // The fake answers by address, so these two strings must stay equal to the creative's first
    // field and to impression_url below.
    web.AnswerPicture("https://cdn.mega.test/offer-1.png", picture, pictureDelay);
    web.Answer("https://track.mega.test/imp?id=offer-1", {200, "ok"});
    auto offer = std::make_shared<MegaRewardsManager::RewardCacheData>();
    offer->reward.id = "offer-1";
    offer->reward.entry_url = "https://play.mega.test/offer-1";
    offer->reward.impression_url = "https://track.mega.test/imp?id=offer-1";
    offer->reward.creative = {"https://cdn.mega.test/offer-1.png", "Play & Earn Rewards",
                              "Install Puzzle Quest and reach level 10 to earn 500 coins.", "Play now",
                              "Rewards are granted by our partner once the task is done. Terms apply."};
    return offer;
}

// A classic level with the store ready: the purchase stand-in has answered and the cards are bound,
// as at the end of loading.
IAPStoreManager& StoreOnPlay(ScreenStage& s) {
    Play(s, Mode::CLASSIC, 11);
    IAPStoreManager* store = IAPStoreManager::instance();
    EXPECT_NE(store, nullptr) << "the play scene has no store";
    // The cards are bound here only if the scene has not done it yet, so they are not set up a
    // second time.
    if (!store->ItemCardsInitialized()) store->InitItemCardsAfterLoading();
    return *store;
}

// The store opened from the play screen's store button, its cards refreshed.
IAPStoreManager& OpenStore(ScreenStage& s) {
    IAPStoreManager& store = StoreOnPlay(s);
    // Goes through the real button, so the store opens by the same path as for a player. The
    // frames after it let the panel come up before a caller taps a card in it.
    s.Click("Canvas/IMG_PlayUI/BUT_Store");
    s.Frames(30);
    return store;
}

// A tap on the store's first coin pack.
void ClickFirstCoinPack() {
    // An empty card list leaves the button null, and the && then skips the click, so a missing
    // card is reported as a test failure instead of being dereferenced.
    const auto& cards = IAPStoreManager::instance()->HandedParts().storeConsumableCardList;
    engine::Button* buy = cards.empty() ? nullptr : cards[0].buyButton.Get();
    EXPECT_TRUE(buy && engine::ui::TestInput::Click(buy->gameObject())) << "the coin pack did not take the tap";
}

// The holiday bundle of that name running, as the remote configuration sets it.
void RunningHolidayBundle(const std::string& name) {
    Data().GameStartConfigs().IapHolidayBundleConfig =
        DataManager::IapHolidayBundleConfig(true, name, "2026-05-01", "2026-07-01", 5, 10, 1500, 3);
}

// A classic level won by one pour: tube 1 into tube 0.
void WinOnePour(ScreenStage& s) {
    // Three tubes of capacity 4: tube 0 holds three balls of colour 1, tube 1 the fourth, and tube
    // 2 is already complete. Tapping 1 picks up the ball and tapping 0 drops it, which completes
    // colour 1 and the level. The taps wait until play has begun and the balls have settled. No
    // frames run after the last tap, so the caller chooses how far into the win to go.
    s.StartBoard({{4, {1, 1, 1}}, {4, {1}}, {4, {2, 2, 2, 2}}});
    s.UntilPlay();
    s.SettleBalls();
    s.Tap(1);
    s.Tap(0);
}

// The Mistplay promotion made available: the partner's eligibility answer set through its seam.
MistplayManager& EligibleMistplay() {
    // The remote switch has to be on before Init, and the launch and eligibility flags are set
    // after it. The manager is returned so that a screen can go straight on to open one of its
    // popups.
    Data().RemoteConfigData().mistplay_enable = 1;
    MistplayManager& m = MistplayManager::Instance();
    m.Init();
    m.HexIconController().SetIsLaunchFinished(true);  // the launch ran with the promotion switched off
    m.HexIconController().SetIsEligible(true);
    return m;
}

// The game goes to the background for `seconds` and comes back.
void AwayFor(ScreenStage& s, int seconds) {
    // The clock moves between the pause and the resume, so code that compares the two times sees
    // exactly `seconds` gone by. The two frames afterwards give the game a chance to react to the
    // return.
    engine::Runtime::SetPaused(true);
    engine::Clock::Advance(engine::TimeSpan::FromSeconds(seconds));
    engine::Runtime::SetPaused(false);
    s.Frames(2);
}

// A screen's position in this list matters: it is part of the test's name and picks the window
// size the screen opens at. Inserting an entry renumbers the later ones and shifts their opening
// sizes, while appending at the end leaves the plain cases as they were.
std::vector<ScreenEntry> Build() {
    std::vector<ScreenEntry> screens;
    // Only stores the name and the closure. The closure runs long after Build has returned, so it
    // must not capture Build's locals by reference.
    auto add = [&](std::string name, std::function<void(ScreenStage&)> open) { screens.push_back({std::move(name), std::move(open)}); };

    // The play screen with every board shape of the level files.
    for (auto& [shape, level] : ShapesOf("GuideModeMap.json", false))
        add(ShapeName("guide", level, shape), [level = level](ScreenStage& s) { Play(s, Mode::GUIDE, level); });
    // Shared by the three files below, so a shape found in a classic level is not opened again for
    // the daily challenge or the adventure. The guide boards above are not entered here, so their
    // shapes can appear a second time.
    std::set<Shape> seen;
    for (auto [file, mode, label] : {std::tuple{"ClassicModeMap.json", Mode::CLASSIC, "classic"},
                                     std::tuple{"ChallengeMode11CMap.json", Mode::CHALLENGE, "daily challenge"},
                                     std::tuple{"AdventureModeMap.json", Mode::ADVENTURE, "adventure"}})
        for (auto& [shape, level] : ShapesOf(file, true))
            if (seen.insert(shape).second)
                add(ShapeName(label, level, shape), [mode = mode, level = level](ScreenStage& s) {
                    // Mode and level are copies, because the map returned by ShapesOf and the
                    // tuple list are temporaries that are gone when the test runs.
                    Play(s, mode, level);
                });
    add("play guide level 1 after the first tap", [](ScreenStage& s) {
        Play(s, Mode::GUIDE, 1);
        s.Tap(0);
        s.Tap(1);
        s.Frames(20);
    });
    add("play: the locked adventure button tapped", [](ScreenStage& s) {
        // The event ended a day ago, which leaves the adventure closed. The level is started with
        // StartShipped because Play would see the past end time and start a new event.
        Data().SetAdventureEndTime(TimerManager::Instance().CurrentTime() - TimeSpan::FromDays(1));
        Data().SetIsFreeSkipTicketClaimed(true);
        s.StartShipped(Mode::CLASSIC, 3);
        s.Click("Canvas/IMG_PlayUI/BUT_Adventure");
        s.Frames(10);
    });
    // These two levels are named outright, so they are opened whether or not a level of the same
    // shape was picked above.
    add("play daily challenge level 1 (11 tubes)", [](ScreenStage& s) { Play(s, Mode::CHALLENGE, 1); });
    add("play daily challenge level 150 (14 tubes)", [](ScreenStage& s) { Play(s, Mode::CHALLENGE, 150); });
    add("play classic level 11 with the extra tube in use", [](ScreenStage& s) {
        Play(s, Mode::CLASSIC, 11);
        ScenePlayManager::Instance()->AddContainerTakeEffect(false);
        s.Frames(30);
    });
    add("play classic level 190 (14 tubes) with the rainbow tube", [](ScreenStage& s) {
        // Both flags are set before the level starts, so that the board is set up with them
        // already in place.
        Data().SetIsRainbowFestUnlocked(true);
        Data().SetIsRainbowFestActive(true);
        Play(s, Mode::CLASSIC, 190);
    });
    add("play with a tube picked up", [](ScreenStage& s) {
        Play(s, Mode::CLASSIC, 11);
        s.Tap(0);
        s.Frames(30);
    });
    add("play: the moment of a win", [](ScreenStage& s) {
        WinOnePour(s);
        // Steps one frame at a time to stop at the frame in which the game ends, with 200 frames
        // as the limit so that a win that never comes can't hang the test. Ten frames more show
        // the start of the win, well before the 120 that the panel screens below wait.
        for (int i = 0; i < 200 && ScenePlayManager::Instance()->State() != ScenePlayManager::GameState::END_GAME; ++i) s.Frames(1);
        s.Frames(10);
    });
    add("play: no move left reminder", [](ScreenStage& s) {
        // Two full tubes of 4 with alternating colours and no empty one: a ball has nowhere to go,
        // so the reminder matches the board under it.
        s.StartBoard({{4, {1, 2, 1, 2}}, {4, {2, 1, 2, 1}}});
        s.UntilPlay();
        ScenePlayManager::Instance()->RemindNoMoreMove(false, 0);
        s.Frames(30);
    });
    add("play: advertisement not ready reminder", [](ScreenStage& s) {
        Play(s, Mode::CLASSIC, 11);
        AdMgr::Instance().PopupAdsNotReady();
        s.Frames(10);
    });

    // Level end.
    add("large level-win panel", [](ScreenStage& s) {
        WinOnePour(s);
        // Long enough after the pour for the win to play out and the panel to stand open; the
        // chooser screen below needs this wait before it can tap the claim button.
        s.Frames(120);
    });
    add("large level-win panel with the rating popup", [](ScreenStage& s) {
        Data().SetRateLevel(1);  // the win asks for a rating
        WinOnePour(s);
        s.Frames(120);
    });
    add("large level-win panel with the reward chooser", [](ScreenStage& s) {
        WinOnePour(s);
        s.Frames(120);
        s.Click("Canvas/IMG_LevelWin/IMG_Panel/BUT_Claim");
        s.Frames(90);
    });

    // Lives.
    add("lives: out of moves", [](ScreenStage& s) {
        Play(s, Mode::CLASSIC, 11);
        // The popups of this group are opened through their manager, so no lives or moves have to
        // be used up first, and a level is running underneath as in play.
        LifeSystemManager::Instance()->OpenLevelNoMovesPopup();
        s.Frames(60);
    });
    add("lives: level lost", [](ScreenStage& s) {
        Play(s, Mode::CLASSIC, 11);
        LifeSystemManager::Instance()->OpenLevelLosePopup();
        s.Frames(60);
    });
    add("lives: confirm restart", [](ScreenStage& s) {
        Play(s, Mode::CLASSIC, 11);
        LifeSystemManager::Instance()->OpenLevelLoseConfirmPopup(LifeSystemManager::ConfirmSource::LEVEL_RESTART);
        s.Frames(60);
    });
    add("lives: confirm going home", [](ScreenStage& s) {
        Play(s, Mode::CLASSIC, 11);
        LifeSystemManager::Instance()->OpenLevelLoseConfirmPopup(LifeSystemManager::ConfirmSource::RETURN_HOME);
        s.Frames(60);
    });
    add("lives: refill from play", [](ScreenStage& s) {
        Play(s, Mode::CLASSIC, 11);
        LifeSystemManager::Instance()->OpenHeartRefillPopup(false);
        s.Frames(60);
    });

    // Skip tickets.
    add("skip tickets: reward chooser", [](ScreenStage& s) {
        Play(s, Mode::CLASSIC, 11);
        SkipTicketManager::Instance()->OpenSkipTicketChoose(SkipTicketManager::SkipTicketRewardType::BOOSTER_HINT, 1, [] {});
        s.Frames(60);
    });
    add("skip tickets: guide", [](ScreenStage& s) {
        Play(s, Mode::CLASSIC, 11);
        SkipTicketManager::Instance()->OpenSkipTicketGuide();
        s.Frames(60);
    });
    add("skip tickets: none left", [](ScreenStage& s) {
        Play(s, Mode::CLASSIC, 11);
        SkipTicketManager::Instance()->OpenSkipTicketPurchaseRemind();
        s.Frames(60);
    });

    // Home and the shell.
    add("home panel", [](ScreenStage& s) {
        Play(s, Mode::CLASSIC, 11);
        // The level is stopped before the home panel opens, so that no play goes on behind it.
        ScenePlayManager::Instance()->StopPlay();
        HomeManager::Instance()->OpenHomePanel(false);
        s.Frames(60);
    });
    add("lives: refill from home", [](ScreenStage& s) {
        Play(s, Mode::CLASSIC, 11);
        ScenePlayManager::Instance()->StopPlay();
        HomeManager::Instance()->OpenHomePanel(false);
        s.Frames(30);
        // The argument tells the popup where it was opened: true over the home panel, false from a
        // running level as in the screen above.
        LifeSystemManager::Instance()->OpenHeartRefillPopup(true);
        s.Frames(60);
    });
    add("settings popup", [](ScreenStage& s) {
        Play(s, Mode::CLASSIC, 11);
        s.Click("Canvas/IMG_PlayUI/BUT_Setting");
        s.Frames(60);
    });
    add("theme picker", [](ScreenStage& s) {
        Play(s, Mode::CLASSIC, 11);
        ThemeManagement::Instance()->OnSettingThemeButtonClicked();
        s.Frames(60);
    });
    add("rating popup", [](ScreenStage& s) {
        Play(s, Mode::CLASSIC, 11);
        // Here the status is checked by a direct call, so the rating popup opens over the running
        // level without a win. The level-win variant sets the same value before its pour instead.
        Data().SetRateLevel(1);
        Rate::CheckRateStatus();
        s.Frames(60);
    });
    add("update popup (flexible)", [](ScreenStage& s) {
        Play(s, Mode::CLASSIC, 11);
        InAppUpdateManager::Instance().OpenUpdatePanel(false, "A new version of the game is ready.");
        s.Frames(60);
    });
    add("update popup (forced)", [](ScreenStage& s) {
        Play(s, Mode::CLASSIC, 11);
        InAppUpdateManager::Instance().OpenUpdatePanel(true, "A new version of the game is ready.");
        s.Frames(60);
    });
    add("no connection popup", [](ScreenStage& s) {
        Play(s, Mode::CLASSIC, 11);
        NetworkManager::Instance()->OpenNetworkErrorPanelByAutoCheck();
        s.Frames(60);
    });

    // External offers: the claim popup with every row, and the reward panel while it counts.
    add("external offers: reward claim popup", [](ScreenStage& s) {
        Play(s, Mode::CLASSIC, 11);
        // All five rows are shown at once, and the coin row has a seven-digit amount, so the
        // layout is checked with a long number too.
        ExternalOffersManager::Instance().rewardClaimPanel->Show(
            {{"coin", 1250000}, {"hint", 3}, {"undo", 5}, {"tube", 2}, {"skip_ticket", 1}}, [] {});
        s.Frames(30);
    });
    add("external offers: reward panel counting", [](ScreenStage& s) {
        Play(s, Mode::CLASSIC, 11);
        // The panel is given the balance before and after, so the old one is read first and the
        // new one saved before Show. With 12345 coins held, it counts from 12345 to 12845.
        const int coins = Data().Diamond();
        Data().SetDiamond(coins + 500);
        ExternalOffersManager::Instance().rewardPanel->Show(
            {{ExternalOfferRewardType::Coin, "coin", 500, coins, coins + 500}, {ExternalOfferRewardType::Hint, "hint", 2, 0, 2}},
            [] {});
        s.Frames(90);
    });

    // Daily tasks.
    add("daily tasks", [](ScreenStage& s) {
        Play(s, Mode::CLASSIC, 11);
        DailyTaskManager::Instance()->OpenDailyTaskPanel(nullptr);
        s.Frames(60);
    });

    // Adventure.
    add("adventure panel", [](ScreenStage& s) {
        // Set up before Play, which keeps a running event as it is. Without this call Play would
        // start one with no levels won, and the panel would show none.
        RunningAdventure(1, {1, 2});
        Play(s, Mode::CLASSIC, 30);
        AdventureManager::Instance()->OpenAdventurePanel(false);
        s.Frames(60);
    });
    add("adventure: new event", [](ScreenStage& s) {
        RunningAdventure(1, {});
        Play(s, Mode::CLASSIC, 30);
        AdventureManager::Instance()->OpenAdventureStartPanel({0, 0, 0}, nullptr);
        s.Frames(60);
    });
    add("adventure: ticket claim", [](ScreenStage& s) {
        RunningAdventure(1, {1});
        Play(s, Mode::CLASSIC, 30);
        AdventureManager::Instance()->OpenAdventureTicketClaimPanel();
        s.Frames(60);
    });
    add("adventure: event over", [](ScreenStage& s) {
        RunningAdventure(1, {1});
        Play(s, Mode::CLASSIC, 30);
        // The event itself still has three days to run; the panel is opened by a direct call, so
        // the end time need not pass.
        AdventureManager::Instance()->OpenAdventureExpirePanel({0, 0, 0}, nullptr);
        s.Frames(60);
    });
    add("adventure: theme trial", [](ScreenStage& s) {
        RunningAdventure(1, {});
        Play(s, Mode::CLASSIC, 30);
        AdventureManager::Instance()->OpenAdventureThemeTryPanel();
        s.Frames(60);
    });
    add("adventure: reward", [](ScreenStage& s) {
        RunningAdventure(1, {1, 2, 3});
        Play(s, Mode::CLASSIC, 30);
        AdventureManager::Instance()->OpenAdventureRewardPanel({0, 0, 0}, nullptr);
        s.Frames(90);
    });
    add("adventure: level won", [](ScreenStage& s) {
        RunningAdventure(1, {1});
        Play(s, Mode::CLASSIC, 30);
        AdventureManager::Instance()->OpenAdventureWinPanel();
        s.Frames(90);
    });

    // Mega-rewards offers.
    add("mega rewards: offer", [](ScreenStage& s) {
        Play(s, Mode::CLASSIC, 11);
        MegaRewardsManager::Instance().TryPopupMegaRewards(MegaRewardsManager::Placement::DAILY_TASK_COMPLETE, MegaOffer(0), {});
        s.Frames(30);
    });
    add("mega rewards: offer with its picture loading", [](ScreenStage& s) {
        Play(s, Mode::CLASSIC, 11);
        // The picture is answered only after 60 seconds, far longer than the 30 frames that run
        // here, so the check sees the popup while it is still waiting. The offer screen above
        // passes 0 to have it at once.
        MegaRewardsManager::Instance().TryPopupMegaRewards(MegaRewardsManager::Placement::DAILY_CHALLENGE, MegaOffer(60), {});
        s.Frames(30);
    });
    add("mega rewards: gift box", [](ScreenStage& s) {
        RunningAdventure(1, {1, 2});
        Play(s, Mode::CLASSIC, 30);
        // The gift popup is opened on top of the adventure panel here; the next screen opens it
        // over the board and taps it.
        AdventureManager::Instance()->OpenAdventurePanel(false);
        s.Frames(30);
        MegaRewardsManager::Instance().ShowMegaRewardsGiftPopup(MegaRewardsManager::Placement::ADVENTURE_EVENT, MegaOffer(0), [] {});
        s.Frames(30);
    });
    add("mega rewards: gift box opening", [](ScreenStage& s) {
        RunningAdventure(1, {1, 2});
        Play(s, Mode::CLASSIC, 30);
        MegaRewardsManager::Instance().ShowMegaRewardsGiftPopup(MegaRewardsManager::Placement::ADVENTURE_EVENT, MegaOffer(0), [] {});
        s.Frames(30);
        // The tap needs the gift to be up, hence the 30 frames before it; the 30 after it lead
        // into the opening.
        s.Click("Canvas/IMG_MegaRewardsGift/IMG_Gift/IMG_Hit");
        s.Frames(30);
    });

    // Dazidav Eziv.
    add("Dazidav Eziv popup", [](ScreenStage& s) {
        Data().SetIsRainbowFestUnlocked(true);
        Play(s, Mode::CLASSIC, 11);
        if (RainbowFestManager* m = RainbowFestManager::Instance()) m->OpenPopup();
        s.Frames(60);
    });
    add("Dazidav Eziv information page", [](ScreenStage& s) {
        Data().SetIsRainbowFestUnlocked(true);
        Play(s, Mode::CLASSIC, 11);
        if (RainbowFestManager* m = RainbowFestManager::Instance()) m->OpenPage();
        s.Frames(60);
    });

    // Reward partners.
    add("Mistplay: home entry and the Vybs button", [](ScreenStage& s) {
        Play(s, Mode::CLASSIC, 11);
        ScenePlayManager::Instance()->StopPlay();
        Data().SetIsMistplayPopuped(true);  // the home popup was shown before
        Data().SetVybsPromotionButtonToShowLevel(5);
        HomeManager::Instance()->OpenHomePanel(false);
        // The home panel is already open when the promotion becomes eligible, so its entry, and
        // the Vybs button after it, are refreshed explicitly.
        EligibleMistplay().RefreshHomeEntryState();
        VybsManager::Instance().RefreshPromotionButtonInLobby();
        s.Frames(60);
    });
    for (int level : {3, 6}) {
        add(level == 3 ? "Mistplay: level-win progress" : "Mistplay: level-win unlocked", [level](ScreenStage& s) {
            EligibleMistplay();
            // The board of WinOnePour, written out because the level number has to be set after
            // the board has started and before the taps that win it.
            s.StartBoard({{4, {1, 1, 1}}, {4, {1}}, {4, {2, 2, 2, 2}}});
            s.UntilPlay();
            s.SettleBalls();
            Data().SetClassicLevel(level);  // the level being played: its win completes it
            s.Tap(1);
            s.Tap(0);
            s.Frames(150);
        });
    }
    add("Mistplay: locked popup", [](ScreenStage& s) {
        // Level 3, the number also used for the progress screen above; the unlocked popup below is
        // opened at level 11.
        Play(s, Mode::CLASSIC, 3);
        EligibleMistplay().OpenLockedPopup(MistplayManager::PopupOpenSource::GAMEPLAY_AUTO);
        s.Frames(60);
    });
    add("Mistplay: unlocked popup", [](ScreenStage& s) {
        Play(s, Mode::CLASSIC, 11);
        EligibleMistplay().OpenUnlockedPopup(MistplayManager::PopupOpenSource::GAMEPLAY_AUTO);
        s.Frames(60);
    });
    add("Mistplay: milestones not available", [](ScreenStage& s) {
        Play(s, Mode::CLASSIC, 11);
        EligibleMistplay().OpenUnlockedPopup(MistplayManager::PopupOpenSource::GAMEPLAY_AUTO);
        s.Frames(30);
        s.Click("Canvas/IMG_MistplayUnlocked/IMG_Panel/BUT_CTA");
        s.Frames(30);
    });
    add("Mistplay: checking the link", [](ScreenStage& s) {
        Play(s, Mode::CLASSIC, 11);
        // The event is handed to the manager directly, as if the install button had been tapped.
        // The game does not leave the foreground here, so the check for the link stays open.
        EligibleMistplay().HandleOnMistplayEventListened(MistplayEvent::INSTALL_MISTPLAY_CLICK);
        s.Frames(30);
    });
    add("Mistplay: link not confirmed", [](ScreenStage& s) {
        Play(s, Mode::CLASSIC, 11);
        EligibleMistplay().HandleOnMistplayEventListened(MistplayEvent::INSTALL_MISTPLAY_CLICK);
        // This screen and the next take the same steps and differ in the time away: 5 seconds
        // here, 60 there for the boosters to be granted.
        AwayFor(s, 5);
        s.Frames(30);
    });
    add("Mistplay: tube boosters granted", [](ScreenStage& s) {
        Play(s, Mode::CLASSIC, 11);
        EligibleMistplay().HandleOnMistplayEventListened(MistplayEvent::INSTALL_MISTPLAY_CLICK);
        AwayFor(s, 60);
        s.Frames(60);
    });
    for (const char* partner : {"Almedia", "Vybs"}) {
        // The name is both the label of the screen and part of the object path \"Popup_\" + name,
        // so it must match the popup's name in the scene exactly. It is copied into a string that
        // the closures own.
        const std::string name = partner;
        auto open = [name] {
            if (name == "Almedia") AlmediaManager::Instance().OpenPopup();
            else VybsManager::Instance().OpenPopup(false);
        };
        add(name + ": popup", [open](ScreenStage& s) {
            Play(s, Mode::CLASSIC, 11);
            open();
            s.Frames(60);
        });
        add(name + ": checking the link", [open, name](ScreenStage& s) {
            Play(s, Mode::CLASSIC, 11);
            open();
            s.Frames(30);
            s.Click("Canvas/Popup_" + name + "/IMG_BackGround/IMG_Panel/BUT_Link");
            s.Frames(30);
        });
        add(name + ": link not confirmed", [open, name](ScreenStage& s) {
            Play(s, Mode::CLASSIC, 11);
            open();
            s.Frames(30);
            s.Click("Canvas/Popup_" + name + "/IMG_BackGround/IMG_Panel/BUT_Link");
            // Ten seconds away leave the link unconfirmed; the next screen stays away for 60 and
            // gets the coins.
            AwayFor(s, 10);
            s.Frames(30);
        });
        add(name + ": coins granted", [open, name](ScreenStage& s) {
            Play(s, Mode::CLASSIC, 11);
            open();
            s.Frames(30);
            s.Click("Canvas/Popup_" + name + "/IMG_BackGround/IMG_Panel/BUT_Link");
            AwayFor(s, 60);
            s.Frames(60);
        });
    }
    // The store.
    add("store panel", [](ScreenStage& s) { OpenStore(s); });
    add("store panel scrolled to the bottom", [](ScreenStage& s) {
        OpenStore(s);
        auto* list = engine::ui::TestInput::Find("Canvas/IAPStore/IAPStorePanel/SCROLL_Item");
        auto* scroll = list ? list->GetComponent<engine::ScrollRect>() : nullptr;
        EXPECT_NE(scroll, nullptr) << "the store has no scrolling list";
        // Zero is the bottom end of the list. The check for null before it lets a missing list end
        // as a reported failure and not a crash.
        if (scroll) scroll->SetVerticalNormalizedPosition(0);
        s.Frames(10);
    });
    // A 40 % coupon held: its badges under the play screen's store button, on the cards and the
    // no-ads popups, beside their titles.
    add("play with a coupon held", [](ScreenStage& s) {
        // Claimed before the level and the store are set up, so the button and the cards are bound
        // with the coupon already held.
        IAPCouponDataManager::ClaimCoupon(40, 3600);
        StoreOnPlay(s);
        s.Frames(10);
    });
    add("store panel with a coupon", [](ScreenStage& s) {
        IAPCouponDataManager::ClaimCoupon(40, 3600);
        OpenStore(s);
    });
    // The entries differ only in the call that opens the popup. Each closure takes its own copy of
    // that call, since the table is a temporary that ends with the loop.
    for (auto [name, open] : std::vector<std::pair<std::string, std::function<void(IAPStoreManager&)>>>{
             {"store popup with a coupon: remove ads", [](IAPStoreManager& m) { m.OnIapNonconsumablePopupOpen(5); }},
             {"store popup with a coupon: remove ads for 24 hours", [](IAPStoreManager& m) { m.OnIapConsumableSpecPopupOpen(5); }},
         })
        add(name, [open = open](ScreenStage& s) {
            IAPCouponDataManager::ClaimCoupon(40, 3600);
            open(StoreOnPlay(s));
            s.Frames(40);
        });
    using Booster = IAPManager::BoosterType;
    // The popups without a coupon. They open straight over the play screen, with the store's cards
    // bound but its panel closed.
    for (auto [name, open] : std::vector<std::pair<std::string, std::function<void(IAPStoreManager&)>>>{
             {"store popup: coins", [](IAPStoreManager& m) { m.OnIapConsumablePopupOpen(5); }},
             {"store popup: remove ads", [](IAPStoreManager& m) { m.OnIapNonconsumablePopupOpen(5); }},
             {"store popup: remove ads for 24 hours", [](IAPStoreManager& m) { m.OnIapConsumableSpecPopupOpen(5); }},
             {"store popup: skip tickets", [](IAPStoreManager& m) { m.OnIapConsumableSkipTicketPopupOpen(5); }},
             {"store popup: hint boosters", [](IAPStoreManager& m) { m.OnIapConsumableBoosterPopupOpen(Booster::BOOSTER_HINT); }},
         })
        add(name, [open = open](ScreenStage& s) {
            open(StoreOnPlay(s));
            s.Frames(40);
        });
    for (const char* holiday : {IAPManager::HolidayBundleName::BLACK_FRIDAY, IAPManager::HolidayBundleName::CHRISTMAS,
                                IAPManager::HolidayBundleName::WORLD_CUP, IAPManager::HolidayBundleName::WEEKEND_PACK,
                                IAPManager::HolidayBundleName::SORT_BOWL})
        add(std::string("store holiday popup: ") + holiday, [name = std::string(holiday)](ScreenStage& s) {
            IAPStoreManager& store = StoreOnPlay(s);
            // Set once the store is ready and before the popup opens, so the popup finds the
            // bundle of this name running. The bundles share all other values and differ in name
            // alone.
            RunningHolidayBundle(name);
            store.OnIapConsumableHolidayBundlePopupOpen(IAPStoreManager::HolidayBundlePopupSource::LobbyIcon);
            s.Frames(40);
        });
    add("store: purchase pending", [](ScreenStage& s) {
        // Scripted before the tap, because the script applies to the next purchase started. With
        // an answer that never comes, the pending state lasts as long as the check needs it.
        services::PurchasingService::Local().ScriptNextPurchase({services::LocalPurchasing::Outcome::NeverAnswer});
        OpenStore(s);
        ClickFirstCoinPack();
        s.Frames(10);
    });
    add("store: coin package counting up", [](ScreenStage& s) {
        OpenStore(s);
        ClickFirstCoinPack();
        IAPStoreManager* store = IAPStoreManager::instance();
        // Waits for the reminder shown during the purchase to go, for 60 frames at most, so that
        // the 90 frames below are counted from the purchase's end and not from the tap.
        for (int i = 0; i < 60 && view::IsShown(store->HandedParts().purchaseHandleReminder.Get()); ++i) s.Frames(1);
        s.Frames(90);  // the package flown in, its count-up under way
    });
    add("store: purchase failed", [](ScreenStage& s) {
        services::PurchasingService::Local().ScriptNextPurchase({services::LocalPurchasing::Outcome::Fail});
        OpenStore(s);
        ClickFirstCoinPack();
        s.Frames(20);
    });
    add("store: payment sheet", [](ScreenStage& s) {
        // With a sheet installed, the purchase asks it for the answer. Nothing calls `answer`
        // here, so the sheet stays open for the check.
        services::PurchasingService::Local().SetPaymentSheet(
            [](const services::StoreProduct& p, std::function<void(bool)> answer) { PaymentSheetPanel::Show(p, std::move(answer)); });
        OpenStore(s);
        ClickFirstCoinPack();
        s.Frames(10);
    });
    add("store: restore panel", [](ScreenStage& s) {
        StoreOnPlay(s).ShowIapRestorePanel(true);
        s.Frames(30);
    });
    add("store: deferred purchase panel", [](ScreenStage& s) {
        StoreOnPlay(s).ShowIapDeferedPanel();
        s.Frames(30);
    });
    for (bool failing : {false, true})
        add(failing ? "no-ads choice popup, its purchase to fail" : "no-ads choice popup", [failing](ScreenStage& s) {
            // The tap-through check buys from it: the failure box then opens over the popup.
            if (failing) services::PurchasingService::Local().ScriptNextPurchase({services::LocalPurchasing::Outcome::Fail});
            StoreOnPlay(s);
            // The switch is on before the attempt, and the attempt's return value tells whether
            // the popup opened. The two callbacks are empty because no advertisement is meant to
            // follow.
            Data().RemoteConfigData().IsNoAdsChoicePopupEnabled = true;
            NoAdsChoicePopupManager* choice = NoAdsChoicePopupManager::Instance();
            EXPECT_NE(choice, nullptr);
            EXPECT_TRUE(choice && choice->TryShowBeforeFirstInterstitial([] {}, [] {})) << "the choice popup did not open";
            s.Frames(40);
        });
    add("advertisement loading panel", [](ScreenStage& s) {
        StoreOnPlay(s);
        AdLoadingManager* tv = AdLoadingManager::Instance();
        EXPECT_NE(tv, nullptr);
        if (tv) tv->StartTV([] {});
        s.Frames(40);
    });

    // The developer's level panel: taps on the settings popup's title, the remote switch on.
    add("level set panel", [](ScreenStage& s) {
        Data().RemoteConfigData().allow_cheat_button = true;
        Play(s, Mode::CLASSIC, 11);
        s.Click("Canvas/IMG_PlayUI/BUT_Setting");
        s.Frames(30);
        // Taps the title until the panel is active, ten times at most, so the number of taps the
        // game asks for is not fixed here. The two frames after each tap let it take effect before
        // the panel is looked at again.
        for (int i = 0; i < 10 && !engine::ui::TestInput::Find("Canvas/IMG_LevelSet")->activeSelf(); ++i) {
            s.Click("Canvas/IMG_Setting/IMG_Panel/TEXT_Title");
            s.Frames(2);
        }
        s.Frames(30);
    });
    return screens;
}

}  // namespace

// Built at the first call and kept for the whole run, so references to its entries stay valid. The
// test cases are generated from it, so the level files must already be readable when the tests are
// registered.
const std::vector<ScreenEntry>& ShippedScreens() {
    static const std::vector<ScreenEntry> screens = Build();
    return screens;
}

// Each condition repeats the whole list of screens, so adding one adds as many cases as there are
// screens. It is applied before the screen opens. The name \"plain\" is compared in the test,
// which leaves it out of the printed screen name; renaming it here would change those names.
const std::vector<ScreenCondition>& ScreenConditions() {
    static const std::vector<ScreenCondition> conditions = {
        {"plain", [](ScreenStage&) {}},
        // The mediation stand-in answers and loads only the banner, which the ad manager then shows
        // (full-screen advertisements never finish loading, so none opens over a screen).
        {"banner shown",
         [](ScreenStage& s) {
             services::LocalAdMediation& ads = services::AdMediation::Local();
             // A delay of 1 << 30, about a billion frames, is never reached. It is the default for
             // each slot, and the loop below lowers it to one frame for the banner's slots alone.
             // Both must be set before initialization completes, since loading can start from then
             // on.
             ads.DefaultScript().loadDelayFrames = 1 << 30;
             if (Model_Ad::AdCtrlGroup* banners = Model_Ad::Instance().FindGroup(Model_Ad::AdType::BANNER))
                 for (auto& unit : banners->AdCtrls) ads.Script(unit->SlotId()).loadDelayFrames = 1;
             ads.CompleteInitialization();
             // Ends as soon as a banner is up, or after 300 frames, when the expectation below
             // reports the failure.
             for (int i = 0; i < 300 && ads.ShownBanner().empty(); ++i) s.Frames(1);
             EXPECT_NE(ads.ShownBanner(), "") << "no banner was shown";
         }},
    };
    return conditions;
}

// The paths and names come from the constants of the scene code, so a rename there carries over.
// The banner is listed twice, by path among the bars and by name among the floating objects.
LayoutCheck::Options PlaySceneLayoutOptions() {
    LayoutCheck::Options o;
    o.barPaths = {PlayScene::kTopBarPath, PlayScene::kBoosterBarPath, AdPanels::kBannerPath};
    o.overlayNames = {PlayScene::kToastLayerName};
    o.floatingNames = {AdPanels::kBannerName};
    return o;
}

// Width, then height; 800 x 600 is the only one wider than tall. The order matters, because a
// screen opens at index (screen + condition) % 7: screen 8 under condition 1 gives 9 % 7 = 2, the
// 800 x 600 window. Adding a size changes that for most screens, and the list must not be empty,
// as its length is the divisor.
const std::vector<WindowSize>& CheckedWindowSizes() {
    static const std::vector<WindowSize> sizes = {{450, 800}, {390, 844}, {800, 600}, {360, 800}, {360, 780}, {1080, 2400}, {768, 1024}};
    return sizes;
}
