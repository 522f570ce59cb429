// Every shipped screen, opened the way a player opens it, passes the layout check at every window
// size.  The screens are listed in ScreenRegistry.cpp; each test prints the screen it opened.
#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <string>

#include "Scripts/DataManager.h"
#include "Scripts/MapManager.h"
#include "engine/Assets.h"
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

class ScreenLayoutCheck : public ScreenStageTest, public ::testing::WithParamInterface<Case> {};

std::string CaseName(const Case& c);

// The screen as the default window shows it, in the build folder's "screenshots".
void WriteScreenshot(const std::string& name) {
    std::filesystem::create_directories("screenshots");
    engine::SoftwareRenderer renderer;
    engine::PixelBuffer image(450, 800);
    renderer.Render(image);
    std::string error;
    EXPECT_TRUE(engine::png::Write("screenshots/" + name + ".png", image, &error)) << error;
}

TEST_P(ScreenLayoutCheck, Passes) {
    const ScreenEntry& screen = ShippedScreens().at(GetParam().screen);
    const ScreenCondition& condition = ScreenConditions().at(GetParam().condition);
    const std::string name = screen.name + (condition.name == "plain" ? "" : " (" + condition.name + ")");
    std::cout << "opened screen: " << name << std::endl;
    // Counters as a player who has played a while sees them.
    DataManager::Instance().SetDiamond(12345);
    condition.apply(*this);
    screen.open(*this);
    WriteScreenshot(CaseName(GetParam()));
    for (const WindowSize& w : CheckedWindowSizes())
        for (const std::string& fault : LayoutCheck::RunAtWindowSize(name, PlaySceneLayoutOptions(), w.width, w.height))
            ADD_FAILURE() << w.width << "x" << w.height << " " << fault;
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
