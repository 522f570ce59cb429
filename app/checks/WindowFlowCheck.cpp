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
#include "RouteTable.h"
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

bool Playing() {
    const ScenePlayManager* d = ScenePlayManager::Instance();
    return d && d->State() == ScenePlayManager::GameState::PLAY_GAME;
}
ScenePlayManager& Driver() { return *ScenePlayManager::Instance(); }
ContainerCtrl* Tube(int i) { return Driver().Containers().at(static_cast<size_t>(i)).Get(); }
std::string ClickTube(int i) {
    window_input::Click(Tube(i)->gameObject());
    return "";
}

// The flows; each step's settling is the frames it waits after the step before.
struct Flow {
    bool restartOk = false, winOk = false;
    int shown = -1, before = 0, paid = -1;

    Flow() = default;
    Flow(const Flow&) = delete;  // the steps point at this flow

    // Restarted: no move recorded, the first tube as at the start; then a level won by one pour.
    std::string CheckRestarted() {
        restartOk = !Driver().HasMoved() && Tube(0)->GetColorState().size() == 3 && Tube(2)->GetColorState().empty();
        if (!restartOk) return "the level did not restart";
        StartClassic(R"({"datas":[{"type":0,"para":0,"mapList":[{"capacity":4,"map":[0,1,1,1]},{"capacity":4,"map":[0,0,0,1]},{"capacity":4,"map":[2,2,2,2]}]}]})");
        return "";
    }
    std::string ReadAmountThenNext() {
        auto* panel = TestInput::Find("Canvas/IMG_LevelWin")->GetComponent<LargeLevelWinPanelCtrl>();
        const std::string text = panel && panel->diamondLevelAddText ? panel->diamondLevelAddText->text() : "";
        if (text.size() < 2 || text[0] != '+') return "the panel shows no amount";
        shown = std::stoi(text.substr(1));
        before = DataManager::Instance().Diamond();
        return window_input::Click("Canvas/IMG_LevelWin/IMG_Panel/BUT_Next") ? "" : "no next button";
    }

    RouteTable steps{{
        // The guide is in play: leave it for a classic level with a move to make.
        {.name = "guide",
         .until = Playing,
         .act =
             [] {
                 StartClassic(R"({"datas":[{"type":0,"para":0,"mapList":[{"capacity":4,"map":[0,2,1,1]},{"capacity":4,"map":[0,1,2,2]},{"capacity":4,"map":[0,0,0,0]}]}]})");
                 return "";
             }},
        {.name = "lift", .until = Playing, .settle = 5, .act = [] { return ClickTube(0); }},
        {.name = "pour", .settle = 20, .act = [] { return ClickTube(2); }},
        {.name = "restart",
         .settle = 60,
         .act =
             [] {
                 if (!Driver().HasMoved()) return "the move was not made";
                 return window_input::Click("Canvas/IMG_PlayUI/BUT_Restart") ? "" : "no restart button to click";
             }},
        {.name = "restarted", .until = Playing, .settle = 30, .act = [this] { return CheckRestarted(); }},
        {.name = "win-lift", .until = Playing, .settle = 5, .act = [] { return ClickTube(1); }},
        {.name = "win-pour", .settle = 20, .act = [] { return ClickTube(0); }},
        // The win, its half second, and the panel's opening.
        {.name = "claim",
         .settle = 150,
         .act = [] { return window_input::Click("Canvas/IMG_LevelWin/IMG_Panel/BUT_Claim") ? "" : "no win panel"; }},
        // The count-up, then the chooser.
        {.name = "chooser",
         .settle = 90,
         .act = [] { return window_input::Click("Canvas/IMG_SkipTicketChoose/IMG_Panel/BUT_Exit") ? "" : "no reward chooser"; }},
        {.name = "next", .settle = 40, .act = [this] { return ReadAmountThenNext(); }},
        {.name = "paid",
         .settle = 20,
         .act =
             [this] {
                 paid = DataManager::Instance().Diamond() - before;
                 winOk = paid == shown;
                 return "";
             }},
    }};
};

}  // namespace

int main() {
    WindowCheckRun run("flow", WindowCheckRun::Player::New);
    if (!run.Boot()) return 2;

    Flow flow;
    const int rc = run.Run(kFrames, [&flow](int framesRun) {
        if (!ScenePlayManager::Instance()) return;
        if (flow.steps.RunAt(framesRun)) window_input::Quit();
    });
    const std::string& why = flow.steps.why();
    std::printf("window ran: %d; restart by click: %d; win panel showed +%d, Next paid %d%s%s\n", rc, flow.restartOk, flow.shown,
                flow.paid, why.empty() ? "" : "; ", why.c_str());
    if (rc != 0 || !flow.steps.Done()) return 2;
    return flow.restartOk && flow.winOk ? 0 : 1;
}
