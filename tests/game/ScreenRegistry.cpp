/*
 * Builds the list of named game screens that layout checks can open, together with the conditions,
 * layout options and window sizes to use with them. Each list entry pairs a name with an opener, a
 * function that brings a ScreenStage to that screen. The first entries are derived from the level
 * files, one per distinct board shape; the rest are written out by hand. A typical opener writes
 * its state into DataManager, starts a level, opens a popup through a manager or a click, and then
 * runs frames so the screen can settle. State goes in before the level starts, because the start
 * may already react to it.
 */
#include "support/ScreenRegistry.h"

#include <cmath>
#include <map>
#include <set>
#include <sstream>
#include <tuple>

#include "Scenes/PlayScene.h"
#include "Scripts/AdventureDataManager.h"
#include "Scripts/AdventureManager.h"
#include "Scripts/Ad/AdMgr.h"
#include "Scripts/DailyTaskManager.h"
#include "Scripts/DataManager.h"
#include "Scripts/HomeManager.h"
#include "Scripts/InAppUpdateManager.h"
#include "Scripts/LevelSetCtrl.h"
#include "Scripts/LifeSystemManager.h"
#include "Scripts/MapArrange.h"
#include "Scripts/MegaRewardsManager.h"
#include "Scripts/NetworkManager.h"
#include "Scripts/RainbowFestManager.h"
#include "Scripts/Rate.h"
#include "Scripts/ScenePlayManager.h"
#include "Scripts/SkipTicketManager.h"
#include "Scripts/ThemeManagement.h"
#include "Scripts/TimerManager.h"
#include "engine/Assets.h"
#include "engine/FakeWebClient.h"
#include "engine/ui/TestInput.h"
#include "support/PlayFixture.h"

namespace {

using Mode = MapManager::GameMode;
using engine::TimeSpan;

// The key by which boards count as alike for layout. The ordering compares all three fields, so
// two boards merge in a map or set only when rows, tubes and capacity are all equal.
struct Shape {
    int rows, tubes, capacity;
    bool operator<(const Shape& o) const { return std::tie(rows, tubes, capacity) < std::tie(o.rows, o.tubes, o.capacity); }
};

// The first level of every board shape (rows, tubes, tallest capacity) in a shipped level file.
std::map<Shape, int> ShapesOf(const char* file, bool extraTube) {
    // Stays empty when the file can't be read or parsed; the caller's loop then adds no screens
    // for that file and reports nothing.
    std::map<Shape, int> out;
    std::string text;
    if (!engine::Assets::ReadText(std::string("Maps/") + file, text)) return out;
    auto maps = MapManager::ParseMaps(text, file);
    if (!maps) return out;
    for (size_t i = 0; i < maps->datas.size(); ++i) {
        const auto& list = maps->datas[i].mapList;
        MapManager::MapArrange arrange(list);
        // The extra tube counts towards the rows but not towards the tube number stored in the
        // shape. With 12 tubes and 6 per row, 12 gives (12 + 5) / 6 = 2 rows, while 13 gives (13 +
        // 5) / 6 = 3, so the extra tube can open a new row.
        const int sum = static_cast<int>(list.size()) + (extraTube ? 1 : 0);
        // At least 1, since the next line divides by it.
        const int perRow = std::max(1, arrange.containerHorizontalMaxCount);
        Shape s{(sum + perRow - 1) / perRow, static_cast<int>(list.size()), arrange.contentMaxNum};
        // emplace leaves an existing key alone, so the lowest level of a shape is kept. Level
        // numbers start at 1, hence index + 1.
        out.emplace(s, static_cast<int>(i) + 1);
    }
    return out;
}

// Mode and level are part of the name, so two shapes of one mode can't get the same one: each
// stands for a different level. Example: "play classic level 11: 2 rows, 11 tubes of up to 4".
std::string ShapeName(const char* mode, int level, const Shape& s) {
    std::ostringstream n;
    n << "play " << mode << " level " << level << ": " << s.rows << (s.rows == 1 ? " row, " : " rows, ") << s.tubes << " tubes of up to "
      << s.capacity;
    return n.str();
}

DataManager& Data() { return DataManager::Instance(); }

// Stores an event that ends three days from the current game time, with the given stage, three
// tickets and `won` as its level list. Call it before Play, which leaves an event that is still
// running untouched.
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
    // Only an event that has ended is replaced, so an opener that called RunningAdventure first
    // keeps its own level list.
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
    // Repeated on each call although the client is made once, because a reset between tests takes
    // it out again.
    web.Install();
    engine::PixelBuffer picture(540, 380);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            // A disc of radius 60 around (380, 120). Comparing squares avoids a root.
            const int dx = x - 380, dy = y - 120;
            const bool sun = dx * dx + dy * dy < 60 * 60;
            // The edge is a zigzag with a period of 180 pixels, between y 260 and 305. At x = 45
            // it lies at 260 + 45 / 2 = 282, at x = 90 at its far end, 260 + 90 / 2 = 305, and
            // from there it runs back.
            const bool hill = y > 260 + (x % 180 < 90 ? x % 90 : 90 - x % 90) / 2;
            // The disc ends before y = 180 and the hills start after 260, so the order of the two
            // tests doesn't matter. The background gradient stays within a byte: at the last row,
            // y = 379, it is 120 + 94 = 214 and 170 + 47 = 217.
            engine::Rgba8 c = sun ? engine::Rgba8{255, 214, 92, 255}
                              : hill ? engine::Rgba8{86, 180, 110, 255}
                                     : engine::Rgba8{uint8_t(120 + y / 4), uint8_t(170 + y / 8), 240, 255};
            picture.Set(x, y, c);
        }
    // The addresses answered here and on the next line must be the same strings as in the offer
    // below, or the fake has no answer prepared for them.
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

// A classic level won by one pour: tube 1 into tube 0.
void WinOnePour(ScreenStage& s) {
    // Tube 0 has three balls of colour 1 and room for a fourth, tube 1 holds that fourth, and tube
    // 2 is already full of one colour. After the pour tube 1 is empty and the other two are
    // complete.
    s.StartBoard({{4, {1, 1, 1}}, {4, {1}}, {4, {2, 2, 2, 2}}});
    // The taps come only after play has begun and the balls have settled. The function returns
    // right after the second tap, so callers run the frames for the pour and the win themselves.
    s.UntilPlay();
    s.SettleBalls();
    s.Tap(1);
    s.Tap(0);
}

std::vector<ScreenEntry> Build() {
    std::vector<ScreenEntry> screens;
    // Captures `screens` by reference, which is fine for a helper used only inside Build. The
    // openers themselves run after Build has returned, so they capture nothing or copies.
    auto add = [&](std::string name, std::function<void(ScreenStage&)> open) { screens.push_back({std::move(name), std::move(open)}); };

    // The play screen with every board shape of the level files.
    for (auto& [shape, level] : ShapesOf("GuideModeMap.json", false))
        add(ShapeName("guide", level, shape), [level = level](ScreenStage& s) { Play(s, Mode::GUIDE, level); });
    // Shared by the three modes below: a shape already listed for classic is not repeated for
    // daily challenge or adventure. Guide shapes are not entered, so the same shape may appear
    // once for guide and once more here.
    std::set<Shape> seen;
    for (auto [file, mode, label] : {std::tuple{"ClassicModeMap.json", Mode::CLASSIC, "classic"},
                                     std::tuple{"ChallengeMode11CMap.json", Mode::CHALLENGE, "daily challenge"},
                                     std::tuple{"AdventureModeMap.json", Mode::ADVENTURE, "adventure"}})
        for (auto& [shape, level] : ShapesOf(file, true))
            if (seen.insert(shape).second)
                add(ShapeName(label, level, shape), [mode = mode, level = level](ScreenStage& s) {
                    Play(s, mode, level);
                });
    add("play guide level 1 after the first tap", [](ScreenStage& s) {
        Play(s, Mode::GUIDE, 1);
        s.Tap(0);
        s.Tap(1);
        s.Frames(20);
    });
    add("play: the locked adventure button tapped", [](ScreenStage& s) {
        // An end time one day in the past means no event is running. This opener calls
        // StartShipped directly, because Play would see the ended event and start a new one.
        Data().SetAdventureEndTime(TimerManager::Instance().CurrentTime() - TimeSpan::FromDays(1));
        Data().SetIsFreeSkipTicketClaimed(true);
        s.StartShipped(Mode::CLASSIC, 3);
        s.Click("Canvas/IMG_PlayUI/BUT_Adventure");
        s.Frames(10);
    });
    // Added by level number, outside the shape filter, so this screen and the next are listed even
    // when classic already covers their shapes.
    add("play daily challenge level 1 (11 tubes)", [](ScreenStage& s) { Play(s, Mode::CHALLENGE, 1); });
    add("play daily challenge level 150 (14 tubes)", [](ScreenStage& s) { Play(s, Mode::CHALLENGE, 150); });
    add("play classic level 11 with the extra tube in use", [](ScreenStage& s) {
        Play(s, Mode::CLASSIC, 11);
        ScenePlayManager::Instance()->AddContainerTakeEffect(false);
        s.Frames(30);
    });
    add("play classic level 190 (14 tubes) with the rainbow tube", [](ScreenStage& s) {
        // Both flags are stored before Play, so they are in place when the level starts.
        Data().SetIsRainbowFestUnlocked(true);
        Data().SetIsRainbowFestActive(true);
        Play(s, Mode::CLASSIC, 190);
    });
    add("play with a tube picked up", [](ScreenStage& s) {
        Play(s, Mode::CLASSIC, 11);
        // A single tap with no second one, so the tube stays picked up while the frames run.
        s.Tap(0);
        s.Frames(30);
    });
    add("play: the moment of a win", [](ScreenStage& s) {
        WinOnePour(s);
        // Steps one frame at a time to stop close to the change to END_GAME, and gives up after
        // 200 frames so that a win that never comes can't hang the run.
        for (int i = 0; i < 200 && ScenePlayManager::Instance()->gameState != ScenePlayManager::GameState::END_GAME; ++i) s.Frames(1);
        s.Frames(10);
    });
    add("play: no move left reminder", [](ScreenStage& s) {
        // Both tubes hold 4 of 4 balls in alternating colours, so neither has room for a pour. The
        // reminder is still called directly instead of waiting for the game to raise it.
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
        s.Frames(120);
    });
    add("large level-win panel with the reward chooser", [](ScreenStage& s) {
        WinOnePour(s);
        s.Frames(120);
        // The button belongs to the win panel, so the click comes after the same 120 frames that
        // the previous screen gives that panel.
        s.Click("Canvas/IMG_LevelWin/IMG_Panel/BUT_Claim");
        s.Frames(90);
    });

    // Lives.
    add("lives: out of moves", [](ScreenStage& s) {
        Play(s, Mode::CLASSIC, 11);
        // Opened by a direct call on a fresh level, so no game has to be played to a loss first.
        // The other popups of this group work the same way.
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
        // Play is stopped before the home panel opens, and the refill screen below keeps the same
        // order.
        ScenePlayManager::Instance()->StopPlay();
        HomeManager::Instance()->OpenHomePanel(false);
        s.Frames(60);
    });
    add("lives: refill from home", [](ScreenStage& s) {
        Play(s, Mode::CLASSIC, 11);
        ScenePlayManager::Instance()->StopPlay();
        HomeManager::Instance()->OpenHomePanel(false);
        s.Frames(30);
        // Passes true where the refill from play passes false; the home panel gets 30 frames first
        // so that the popup opens over it.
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

    // Daily tasks.
    add("daily tasks", [](ScreenStage& s) {
        Play(s, Mode::CLASSIC, 11);
        DailyTaskManager::Instance()->OpenDailyTaskPanel(nullptr);
        s.Frames(60);
    });

    // Adventure.
    add("adventure panel", [](ScreenStage& s) {
        // Must come before Play. Otherwise Play could start its default event, whose level list is
        // empty, and the panel would open without levels 1 and 2 in the list.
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
        // The panel is opened directly while the stored event still has three days to run; an
        // event that had really ended would be restarted by Play.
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
        // The picture answer is due after 60 seconds and only 30 frames follow, so it is still
        // outstanding as long as a frame lasts less than two seconds.
        MegaRewardsManager::Instance().TryPopupMegaRewards(MegaRewardsManager::Placement::DAILY_CHALLENGE, MegaOffer(60), {});
        s.Frames(30);
    });
    add("mega rewards: gift box", [](ScreenStage& s) {
        RunningAdventure(1, {1, 2});
        Play(s, Mode::CLASSIC, 30);
        AdventureManager::Instance()->OpenAdventurePanel(false);
        s.Frames(30);
        // Opened on top of the adventure panel, unlike the next screen, where the gift box stands
        // over the plain board.
        MegaRewardsManager::Instance().ShowMegaRewardsGiftPopup(MegaRewardsManager::Placement::ADVENTURE_EVENT, MegaOffer(0), [] {});
        s.Frames(30);
    });
    add("mega rewards: gift box opening", [](ScreenStage& s) {
        RunningAdventure(1, {1, 2});
        Play(s, Mode::CLASSIC, 30);
        MegaRewardsManager::Instance().ShowMegaRewardsGiftPopup(MegaRewardsManager::Placement::ADVENTURE_EVENT, MegaOffer(0), [] {});
        s.Frames(30);
        // The 30 frames before the click let the gift box come up, and the 30 after it carry the
        // opening along.
        s.Click("Canvas/IMG_MegaRewardsGift/IMG_Gift/IMG_Hit");
        s.Frames(30);
    });

    // Dazidav Eziv.
    add("Dazidav Eziv popup", [](ScreenStage& s) {
        Data().SetIsRainbowFestUnlocked(true);
        Play(s, Mode::CLASSIC, 11);
        // Instance() may be null; the opener then leaves the play screen as it is, and that is
        // what gets checked.
        if (RainbowFestManager* m = RainbowFestManager::Instance()) m->OpenPopup();
        s.Frames(60);
    });
    add("Dazidav Eziv information page", [](ScreenStage& s) {
        Data().SetIsRainbowFestUnlocked(true);
        Play(s, Mode::CLASSIC, 11);
        if (RainbowFestManager* m = RainbowFestManager::Instance()) m->OpenPage();
        s.Frames(60);
    });

    // The developer's level panel: taps on the settings popup's title (only developer builds open
    // it; elsewhere the settings popup stays, and is checked again).
    add("level set panel (developer builds)", [](ScreenStage& s) {
        Play(s, Mode::CLASSIC, 11);
        s.Click("Canvas/IMG_PlayUI/BUT_Setting");
        s.Frames(30);
        // Up to 10 clicks with 2 frames after each, so at most 20 frames. The panel is looked up
        // again before each click and the loop ends once it is active, so no click lands on the
        // title afterwards. The lookup result is used without a null test, so the panel object has
        // to be findable while inactive.
        for (int i = 0; i < 10 && !engine::ui::TestInput::Find("Canvas/IMG_LevelSet")->activeSelf(); ++i) {
            s.Click("Canvas/IMG_Setting/IMG_Panel/TEXT_Title");
            s.Frames(2);
        }
        s.Frames(30);
    });
    return screens;
}

}  // namespace

// The list is built on the first call and kept until exit, so references to it stay valid. That
// call reads the level files, so assets must be readable by then: a file that fails to load stays
// absent from the list for the whole run.
const std::vector<ScreenEntry>& ShippedScreens() {
    static const std::vector<ScreenEntry> screens = Build();
    return screens;
}

// Each condition is a name with a function applied to the stage. "plain" changes nothing, so it
// gives the screens just as their openers leave them.
const std::vector<ScreenCondition>& ScreenConditions() {
    static const std::vector<ScreenCondition> conditions = {
        {"plain", [](ScreenStage&) {}},
    };
    return conditions;
}

// The paths and the layer name come from PlayScene's own constants, so the check follows when they
// are renamed there.
LayoutCheck::Options PlaySceneLayoutOptions() {
    LayoutCheck::Options o;
    o.barPaths = {PlayScene::kTopBarPath, PlayScene::kBoosterBarPath};
    o.overlayNames = {PlayScene::kToastLayerName};
    return o;
}

// Two sizes have the smaller number first and one has the larger first, so both upright and wide
// windows are covered.
const std::vector<WindowSize>& CheckedWindowSizes() {
    static const std::vector<WindowSize> sizes = {{450, 800}, {390, 844}, {800, 600}};
    return sizes;
}
