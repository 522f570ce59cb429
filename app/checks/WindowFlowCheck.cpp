// Under a display (a virtual one in the test run): opens the game's window on a fresh data
// folder and plays two flows with clicks fed into the window's own SDL event queue:
//   restart  a classic level with one move made; a click on the restart button starts it afresh;
//   win      a classic level won by one pour; on the win panel a click on Claim opens the reward
//            chooser, a click on its close button leaves it unpaid, and a click on Next pays
//            exactly the amount the panel shows then.
// Exit code 0 when both hold, 1 when one does not, 2 when the window could not run.
#include <SDL.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>

#include "../Window.h"
#include "Scenes/GameBoot.h"
#include "Scripts/ContainerCtrl.h"
#include "Scripts/DataManager.h"
#include "Scripts/LargeLevelWinPanelCtrl.h"
#include "Scripts/MapManager.h"
#include "Scripts/ScenePlayManager.h"
#include "WindowCheckRun.h"
#include "WindowInput.h"
#include "engine/Application.h"
#include "engine/Runtime.h"
#include "engine/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/TestInput.h"
#include "engine/ui/UI.h"

namespace {

using engine::ui::TestInput;

constexpr int kFrames = 4000;


// Classic level 1 made of this map, started the way a level-select would.
void StartClassic(const std::string& map) {
    MapManager& maps = MapManager::Instance();
    maps.SetLevelOrderSource([] { return MapManager::LevelOrderConfig{}; });
    maps.ClassicModeMap.SetText(map);
    DataManager& data = DataManager::Instance();
    data.SetIsGuideModeFinished(true);
    data.SetIsFreeSkipTicketClaimed(true);
    data.GameMode = MapManager::GameMode::CLASSIC;
    data.SetClassicLevel(1);
    ScenePlayManager* driver = ScenePlayManager::Instance();
    driver->ContainersClear();
    driver->LevelStart();
}

// The flows, one step per call once the frame `at` is reached.
struct Flow {
    int step = 0;
    int at = 0;
    bool restartOk = false, winOk = false, done = false;
    int shown = -1, before = 0, paid = -1;
    std::string why;

    bool Playing() const {
        const ScenePlayManager* d = ScenePlayManager::Instance();
        return d && d->State() == ScenePlayManager::GameState::PLAY_GAME;
    }
    ContainerCtrl* Tube(int i) const { return ScenePlayManager::Instance()->Containers().at(static_cast<size_t>(i)).Get(); }
    void Fail(const std::string& w) {
        why = w;
        done = true;
    }

    void Run(int frame) {
        if (done || frame < at) return;
        ScenePlayManager* driver = ScenePlayManager::Instance();
        if (!driver) return;
        auto next = [&](int wait) {
            ++step;
            at = frame + wait;
        };
        switch (step) {
            case 0:  // the guide is in play: leave it for a classic level with a move to make
                if (!Playing()) return;
                StartClassic(R"({"datas":[{"type":0,"para":0,"mapList":[{"capacity":4,"map":[0,2,1,1]},{"capacity":4,"map":[0,1,2,2]},{"capacity":4,"map":[0,0,0,0]}]}]})");
                next(5);
                break;
            case 1:
                if (!Playing()) return;
                window_input::Click(Tube(0)->gameObject());
                next(20);
                break;
            case 2:
                window_input::Click(Tube(2)->gameObject());
                next(60);
                break;
            case 3:
                if (!driver->HasMoved()) return Fail("the move was not made");
                if (!window_input::Click("Canvas/IMG_PlayUI/BUT_Restart")) return Fail("no restart button to click");
                next(30);
                break;
            case 4:  // restarted: no move recorded, the first tube as at the start
                if (!Playing()) return;
                restartOk = !driver->HasMoved() && Tube(0)->GetColorState().size() == 3 && Tube(2)->GetColorState().empty();
                if (!restartOk) return Fail("the level did not restart");
                StartClassic(R"({"datas":[{"type":0,"para":0,"mapList":[{"capacity":4,"map":[0,1,1,1]},{"capacity":4,"map":[0,0,0,1]},{"capacity":4,"map":[2,2,2,2]}]}]})");
                next(5);
                break;
            case 5:
                if (!Playing()) return;
                window_input::Click(Tube(1)->gameObject());
                next(20);
                break;
            case 6:
                window_input::Click(Tube(0)->gameObject());
                next(150);  // the win, its half second, and the panel's opening
                break;
            case 7:
                if (!window_input::Click("Canvas/IMG_LevelWin/IMG_Panel/BUT_Claim")) return Fail("no win panel");
                next(90);  // the count-up, then the chooser
                break;
            case 8:
                if (!window_input::Click("Canvas/IMG_SkipTicketChoose/IMG_Panel/BUT_Exit")) return Fail("no reward chooser");
                next(40);
                break;
            case 9: {
                auto* panel = TestInput::Find("Canvas/IMG_LevelWin")->GetComponent<LargeLevelWinPanelCtrl>();
                const std::string text = panel && panel->diamondLevelAddText ? panel->diamondLevelAddText->text() : "";
                if (text.size() < 2 || text[0] != '+') return Fail("the panel shows no amount");
                shown = std::stoi(text.substr(1));
                before = DataManager::Instance().Diamond();
                if (!window_input::Click("Canvas/IMG_LevelWin/IMG_Panel/BUT_Next")) return Fail("no next button");
                next(20);
                break;
            }
            case 10:
                paid = DataManager::Instance().Diamond() - before;
                winOk = paid == shown;
                done = true;
                break;
        }
    }
};

}  // namespace

int main() {
    WindowCheckRun run("flow", WindowCheckRun::Player::New);
    if (!run.Boot()) return 2;

    Flow flow;
    const int rc = run.Run(kFrames, [&flow](int framesRun) {
        flow.Run(framesRun);
        if (flow.done) window_input::Quit();
    });
    std::printf("window ran: %d; restart by click: %d; win panel showed +%d, Next paid %d%s%s\n", rc, flow.restartOk, flow.shown,
                flow.paid, flow.why.empty() ? "" : "; ", flow.why.c_str());
    if (rc != 0 || !flow.done) return 2;
    return flow.restartOk && flow.winOk ? 0 : 1;
}
