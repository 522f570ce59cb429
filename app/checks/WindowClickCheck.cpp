// Under a display (a virtual one in the test run): opens the game's window on a fresh data
// folder, lets the first guide level come into view, then feeds a left click on the first tube
// into the window's own SDL event queue and checks that the tube's top ball was lifted.
// Exit code 0 when it was, 1 when not, 2 when the window could not run.
#include <SDL.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "../Window.h"
#include "RouteTable.h"
#include "WindowCheckRun.h"
#include "WindowInput.h"
#include "Scenes/GameBoot.h"
#include "Scripts/ContainerCtrl.h"
#include "Scripts/ContentCtrl.h"
#include "Scripts/ScenePlayManager.h"
#include "engine/Application.h"
#include "engine/Runtime.h"
#include "engine/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/TestInput.h"

namespace {

using window_input::Click;

// The splash and the loading bar lead into the guide; the click goes 20 frames after its tubes
// are in play, and the run ends 20 frames later.
constexpr int kSettleFrames = 20;
constexpr int kFrames = 1800;

}  // namespace

int main() {
    WindowCheckRun run("click", WindowCheckRun::Player::New);
    if (!run.Boot()) return 2;

    bool clicked = false;
    const auto playing = [] {
        const ScenePlayManager* driver = ScenePlayManager::Instance();
        return driver && driver->State() == ScenePlayManager::GameState::PLAY_GAME;
    };
    RouteTable route({
        {.name = "play", .until = playing},
        {.name = "click",
         .until = [playing] { return playing() && !ScenePlayManager::Instance()->Containers().empty() && ScenePlayManager::Instance()->Containers()[0]; },
         .settle = kSettleFrames,
         .act =
             [&clicked] {
                 Click(ScenePlayManager::Instance()->Containers()[0]->gameObject());
                 clicked = true;
                 return "";
             }},
        {.name = "look", .settle = kSettleFrames},
    });
    const int rc = run.Run(kFrames, [&route](int framesRun) {
        if (route.RunAt(framesRun)) window_input::Quit();
    });

    ScenePlayManager* driver = ScenePlayManager::Instance();
    ContainerCtrl* tube = driver && !driver->Containers().empty() ? driver->Containers()[0].Get() : nullptr;
    const bool lifted = tube && driver->ChosenContainer() == tube && tube->GetTopBall() &&
                        tube->GetTopBall()->transform()->position().y > tube->GetTopPosition().y + 1;
    std::printf("window ran: %d, click sent: %d, top ball lifted: %d\n", rc, clicked, lifted);
    if (rc != 0 || !clicked) return 2;
    return lifted ? 0 : 1;
}
