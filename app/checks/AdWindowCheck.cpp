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

enum class Step { Home, Play, Won, Chooser, Placeholder, Reward, Paid, Done };

// The steps of the route, each waiting for its screen before it clicks; its turns are the frames run.
struct Route : RouteSteps<Step> {
    int coinsBefore = 0;
    bool placeholderSeen = false;
    bool bannerSeen = false;
    bool paid = false;

    void Run(int frame) {
        turn = frame;
        ScenePlayManager* driver = ScenePlayManager::Instance();
        auto& ads = services::AdMediation::Local();
        if (Shown("Canvas/BUT_AdBanner")) bannerSeen = true;
        switch (step) {
            case Step::Home: {
                HomeManager* home = HomeManager::Instance();
                if (!WindowCheckRun::HomeIsUp() || !driver) return;
                // One classic level won by one pour.
                MapManager& maps = MapManager::Instance();
                maps.SetLevelOrderSource([] { return MapManager::LevelOrderConfig{}; });
                maps.ClassicModeMap.SetText(
                    R"({"datas":[{"type":0,"para":0,"mapList":[{"capacity":4,"map":[0,1,1,1]},{"capacity":4,"map":[0,0,0,1]}]}]})");
                DataManager& data = DataManager::Instance();
                data.GameMode = MapManager::GameMode::CLASSIC;
                data.SetClassicLevel(1);
                home->CloseHomePanel();
                driver->ContainersClear();
                driver->LevelStart();
                Next(Step::Play);
                return;
            }
            case Step::Play:
                if (!driver || driver->State() != ScenePlayManager::GameState::PLAY_GAME || driver->Containers().size() < 2) {
                    since = frame;  // the settling counts from the start of play
                    return;
                }
                if (frame == since + kSettleFrames) Click(driver->Containers()[1]->gameObject());
                if (frame == since + kSettleFrames + 10) {
                    Click(driver->Containers()[0]->gameObject());
                    Next(Step::Won);
                }
                return;
            case Step::Won:
                if (!Shown("Canvas/IMG_LevelWin")) {
                    since = frame;
                    return;
                }
                if (frame == since + 2 * kSettleFrames) {
                    Click(TestInput::Find("Canvas/IMG_LevelWin/IMG_Panel/BUT_Claim"));
                    Next(Step::Chooser);
                }
                return;
            case Step::Chooser:
                if (!SkipTicketManager::Instance() || !SkipTicketManager::Instance()->IsChooseOpen()) {
                    since = frame;
                    return;
                }
                if (frame == since + kSettleFrames) {
                    coinsBefore = DataManager::Instance().Diamond();
                    Click(TestInput::Find("Canvas/IMG_SkipTicketChoose/IMG_Panel/BUT_Continue"));
                    Next(Step::Placeholder);
                }
                return;
            case Step::Placeholder:
                if (Shown("Canvas/IMG_AdPlaceholder")) {
                    placeholderSeen = true;
                    Next(Step::Reward);
                } else if (frame > since + 120) {
                    Next(Step::Done);  // it never came
                }
                return;
            case Step::Reward:
                if (!ads.ShowingRewarded()) return;
                if (frame >= since + 10) {
                    Click(TestInput::Find("Canvas/IMG_AdPlaceholder/BUT_Close"));
                    Next(Step::Paid);
                }
                return;
            case Step::Paid:
                if (frame < since + 120) return;
                paid = !Shown("Canvas/IMG_AdPlaceholder") && DataManager::Instance().Diamond() > coinsBefore;
                Next(Step::Done);
                return;
            case Step::Done:
                window_input::Quit();
                return;
        }
    }
};

}  // namespace

int main() {
    WindowCheckRun run("adwindow", WindowCheckRun::Player::PastTheGuide);
    if (!run.Boot()) return 2;

    Route route;
    const int rc = run.Run(kFrames, [&route](int framesRun) { route.Run(framesRun); });

    std::printf("window ran: %d, last step: %d, banner shown: %d, placeholder shown: %d, paid after close: %d\n", rc,
                static_cast<int>(route.step), route.bannerSeen, route.placeholderSeen, route.paid);
    if (rc != 0) return 2;
    return route.bannerSeen && route.placeholderSeen && route.paid ? 0 : 1;
}
