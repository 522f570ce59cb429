// Every shipped screen, opened the way a player opens it, passes the layout check at every window
// size.  The screens are listed in ScreenRegistry.cpp; each test prints the screen it opened.  A
// screen opens on one of the window shapes in turn (the game started at that size) and is checked
// at every size, as a window resized while it shows.
#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <string>
#include <tuple>

#include "Scripts/DataManager.h"
#include "Scripts/MapManager.h"
#include "engine/Assets.h"
#include "engine/Random.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Png.h"
#include "engine/ui/SoftwareRenderer.h"
#include "engine/ui/TestInput.h"
#include "support/PlayFixture.h"
#include "support/ScreenStageFixture.h"
#include "support/ScreenLayoutCheck.h"
#include "support/ScreenRegistry.h"

namespace {

struct Case {
    size_t screen, condition;
};

// Every case starts from the same random seed, so a screen with confetti or other random effects
// draws the same picture at every run.
class ScreenLayoutCheck : public ScreenStageTest, public ::testing::WithParamInterface<Case> {
protected:
    void BeforeScene() override { engine::Random::InitState(kScreenSeed); }
};

std::string CaseName(const Case& c);

// The screen as the default window (450 x 800) shows it, in the build folder's "screenshots", and
// as a 9:20 phone (360 x 800) does, in "screenshots/360x800".
void WriteScreenshots(const std::string& name) {
    for (auto [w, h, folder] : {std::tuple{450, 800, "screenshots"}, std::tuple{360, 800, "screenshots/360x800"}}) {
        std::filesystem::create_directories(folder);
        const engine::Vector2 before = engine::Canvas::Size();
        engine::Canvas::SetScreenSize(w, h);
        engine::SoftwareRenderer renderer;
        engine::PixelBuffer image(w, h);
        renderer.Render(image);
        engine::Canvas::SetScreenSize(static_cast<int>(before.x * 100), static_cast<int>(before.y * 100));
        std::string error;
        EXPECT_TRUE(engine::png::Write(std::string(folder) + "/" + name + ".png", image, &error)) << error;
    }
}

TEST_P(ScreenLayoutCheck, Passes) {
    const ScreenEntry& screen = ShippedScreens().at(GetParam().screen);
    const ScreenCondition& condition = ScreenConditions().at(GetParam().condition);
    const std::string name = screen.name + (condition.name == "plain" ? "" : " (" + condition.name + ")");
    std::cout << "opened screen: " << name << std::endl;
    // Counters as a player who has played a while sees them.
    DataManager::Instance().SetDiamond(12345);
    const WindowSize& opening = CheckedWindowSizes()[(GetParam().screen + GetParam().condition) % CheckedWindowSizes().size()];
    std::cout << "opened at " << opening.width << "x" << opening.height << std::endl;
    engine::Canvas::SetScreenSize(opening.width, opening.height);
    condition.apply(*this);
    screen.open(*this);
    WriteScreenshots(CaseName(GetParam()));
    for (const std::string& fault : LayoutCheck::RunAtWindowSizes(name, PlaySceneLayoutOptions(), CheckedWindowSizes())) ADD_FAILURE() << fault;
}

std::vector<Case> AllCases() {
    std::vector<Case> out;
    for (size_t c = 0; c < ScreenConditions().size(); ++c)
        for (size_t s = 0; s < ShippedScreens().size(); ++s) out.push_back({s, c});
    return out;
}

std::string CaseName(const Case& c) {
    std::string n = ShippedScreens().at(c.screen).name + "_" + ScreenConditions().at(c.condition).name;
    std::string out;
    for (char ch : n) out += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
    return std::to_string(c.condition * ShippedScreens().size() + c.screen) + "_" + out;
}
std::string CaseParamName(const ::testing::TestParamInfo<Case>& info) { return CaseName(info.param); }

INSTANTIATE_TEST_SUITE_P(Shipped, ScreenLayoutCheck, ::testing::ValuesIn(AllCases()), CaseParamName);

// The list of screens the check opens, printed so that a missing one is seen.
TEST(ScreenLayoutCheckList, PrintsEveryScreen) {
    std::cout << "screens checked (" << ShippedScreens().size() << ", each at";
    for (const WindowSize& w : CheckedWindowSizes()) std::cout << " " << w.width << "x" << w.height;
    std::cout << "):\n";
    for (const ScreenEntry& s : ShippedScreens()) std::cout << "  " << s.name << "\n";
    EXPECT_GT(ShippedScreens().size(), 30u);
}

}  // namespace
