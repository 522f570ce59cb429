// Under a display (a virtual one in the test run): opens the game's window on a fresh data folder
// of a player past the guide, starts a one-move classic level from the home panel, and plays the
// level-win panel's advertisement route with clicks fed into the window's own event queue: tube,
// tube, Claim, Watch; the mediation stand-in's full-screen placeholder comes up, and its Close,
// clicked once the reward has come, pays the multiplied coins.  The banner strip stays along the
// bottom edge meanwhile.  Exit code 0 when all of that held, 1 when not, 2 when the window could
// not run.
#include <cstdio>

#include "Scripts/ContainerCtrl.h"
#include "Scripts/DataManager.h"
#include "Scripts/HomeManager.h"
#include "Scripts/MapManager.h"
#include "Scripts/ScenePlayManager.h"
#include "Scripts/SkipTicketManager.h"
#include "RouteTable.h"
#include "WindowCheckRun.h"
#include "WindowInput.h"
#include "engine/ui/TestInput.h"
#include "services/AdMediation.h"

namespace {

using engine::ui::TestInput;
using window_input::Click;
using window_input::Shown;

constexpr int kFrames = 3600;
constexpr int kSettleFrames = 30;

// The steps of the route, each waiting for its screen before it clicks; its turns are the frames run.
struct Route {
    int coinsBefore = 0;
    bool placeholderSeen = false;
    bool bannerSeen = false;
    bool paid = false;

    Route() = default;
    Route(const Route&) = delete;  // the steps point at this route

    static ScenePlayManager* Driver() { return ScenePlayManager::Instance(); }
    // One classic level won by one pour.
    static std::string StartOnePourLevel() {
        MapManager& maps = MapManager::Instance();
        maps.SetLevelOrderSource([] { return MapManager::LevelOrderConfig{}; });
        maps.ClassicModeMap.SetText(
            R"({"datas":[{"type":0,"para":0,"mapList":[{"capacity":4,"map":[0,1,1,1]},{"capacity":4,"map":[0,0,0,1]}]}]})");
        DataManager& data = DataManager::Instance();
        data.GameMode = MapManager::GameMode::CLASSIC;
        data.SetClassicLevel(1);
        HomeManager::Instance()->CloseHomePanel();
        Driver()->ContainersClear();
        Driver()->LevelStart();
        return "";
    }
    static std::string ClickTube(size_t i) {
        Click(Driver()->Containers()[i]->gameObject());
        return "";
    }
    static std::string ClickAt(const char* path) {
        Click(TestInput::Find(path));
        return "";
    }

    // The settling counts from the start of play, of the win panel and of the chooser.
    RouteTable steps{{
        {.name = "home", .until = [] { return WindowCheckRun::HomeIsUp() && Driver(); }, .act = StartOnePourLevel},
        {.name = "play",
         .until =
             [] {
                 const ScenePlayManager* driver = Driver();
                 return driver && driver->State() == ScenePlayManager::GameState::PLAY_GAME && driver->Containers().size() >= 2;
             },
         .restart = true,
         .settle = kSettleFrames,
         .act = [] { return ClickTube(1); }},
        {.name = "pour", .settle = 10, .act = [] { return ClickTube(0); }},
        {.name = "won",
         .until = [] { return Shown("Canvas/IMG_LevelWin"); },
         .restart = true,
         .settle = 2 * kSettleFrames,
         .act = [] { return ClickAt("Canvas/IMG_LevelWin/IMG_Panel/BUT_Claim"); }},
        {.name = "chooser",
         .until = [] { return SkipTicketManager::Instance() && SkipTicketManager::Instance()->IsChooseOpen(); },
         .restart = true,
         .settle = kSettleFrames,
         .act =
             [this] {
                 coinsBefore = DataManager::Instance().Diamond();
                 return ClickAt("Canvas/IMG_SkipTicketChoose/IMG_Panel/BUT_Continue");
             }},
        {.name = "placeholder",
         .until = [] { return Shown("Canvas/IMG_AdPlaceholder"); },
         .limit = 120,
         .late = "no placeholder came up",
         .act = Mark(placeholderSeen)},
        {.name = "reward",
         .until = [] { return services::AdMediation::Local().ShowingRewarded(); },
         .settle = 10,
         .act = [] { return ClickAt("Canvas/IMG_AdPlaceholder/BUT_Close"); }},
        {.name = "paid",
         .settle = 120,
         .act =
             [this] {
                 paid = !Shown("Canvas/IMG_AdPlaceholder") && DataManager::Instance().Diamond() > coinsBefore;
                 return "";
             }},
    }};

    bool Run(int frame) {
        if (Shown("Canvas/BUT_AdBanner")) bannerSeen = true;
        return steps.RunAt(frame);
    }
};

}  // namespace

int main() {
    WindowCheckRun run("adwindow", WindowCheckRun::Player::PastTheGuide);
    if (!run.Boot()) return 2;

    Route route;
    const int rc = run.Run(kFrames, [&route](int framesRun) {
        if (route.Run(framesRun)) window_input::Quit();
    });

    std::printf("window ran: %d, last step: %s, banner shown: %d, placeholder shown: %d, paid after close: %d\n", rc,
                route.steps.StepName(), route.bannerSeen, route.placeholderSeen, route.paid);
    if (rc != 0) return 2;
    return route.bannerSeen && route.placeholderSeen && route.paid ? 0 : 1;
}
