/*
 * Starts the classic level given by the LVL environment variable, or 5 when it is unset, taps
 * once, then renders a 450 by 800 frame to /tmp/zz.png. It asserts nothing about the picture.
 */
#include <gtest/gtest.h>
#include "engine/ui/PixelBuffer.h"
#include "engine/ui/Png.h"
#include "engine/ui/SoftwareRenderer.h"
#include "game/PlayFixture.h"
namespace {
class ZzShot : public PlayTest {};
TEST_F(ZzShot, Shot) {
    DataManager& data = DataManager::Instance();
    data.SetIsGuideModeFinished(true);
    data.GameMode = MapManager::GameMode::CLASSIC;
    data.SetClassicLevel(std::atoi(getenv("LVL") ? getenv("LVL") : "5"));
    driver->ContainersClear();
    driver->LevelStart();
    UntilPlay();
    Step(30);
    Tap(0);
    Step(20);
    engine::SoftwareRenderer r;
    engine::PixelBuffer frame(450, 800);
    r.Render(frame);
    std::string err;
    engine::png::Write("/tmp/zz.png", frame, &err);
}
}
