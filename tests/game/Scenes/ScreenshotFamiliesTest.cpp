// One screenshot per screen family, written to the build folder's "screenshots" (the test's working
// folder), with the regions that matter checked on the picture itself: every named button shows
// in its own colour (nothing covers or dims it) and, on the play screen, the board lies between
// the top bar and the booster bar.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <utility>
#include <string>
#include <vector>

#include "Scenes/PlayScene.h"
#include "Scripts/ContainerCtrl.h"
#include "engine/GameObject.h"
#include "engine/ui/Png.h"
#include "engine/ui/SoftwareRenderer.h"
#include "engine/ui/UI.h"
#include "support/ScreenStageFixture.h"

namespace {

using engine::ui::TestInput;

// One row of the table, filled by position, so the order of the fields matters. A row that leaves
// out the last value gets no board check.
struct Family {
    // Serves both as the tail of the PNG's name and as the test's name in GoogleTest, so it must
    // be unique and hold only letters, digits and underscores.
    const char* file;
    const char* screen;  // a name in ShippedScreens()
    std::vector<const char*> buttons;
    bool board = false;
};

// The table is a function-local static because the suite's instantiation at the bottom already
// reads it during static initialization; it is built on the first call, whichever that is.
const std::vector<Family>& Families() {
    static const std::vector<const char*> playButtons = {
        "Canvas/IMG_PlayUI/BUT_Restart", "Canvas/IMG_PlayUI/BUT_Setting", "Canvas/IMG_PlayUI/IMG_Boosters/BUT_Undo",
        "Canvas/IMG_PlayUI/IMG_Boosters/BUT_AddTube", "Canvas/IMG_PlayUI/IMG_Boosters/BUT_Hint"};
    static const std::vector<Family> families = {
        {"play_1_row", "play classic level 1: 1 row, 6 tubes of up to 4", playButtons, true},
        {"play_2_rows", "play classic level 11: 2 rows, 7 tubes of up to 4", playButtons, true},
        {"play_3_rows", "play classic level 190: 3 rows, 14 tubes of up to 4", playButtons, true},
        {"home", "home panel", {"Canvas/IMG_Home/BUT_Classic", "Canvas/IMG_Home/BUT_Adventure", "Canvas/IMG_Home/IMG_ShopRow/BUT_Store"}},
        {"win_panel", "large level-win panel", {"Canvas/IMG_LevelWin/IMG_Panel/BUT_Claim", "Canvas/IMG_LevelWin/IMG_Panel/BUT_Next"}},
        {"lives_out_of_moves", "lives: out of moves", {"Canvas/IMG_LifeNoMoves/IMG_Panel/BUT_Continue", "Canvas/IMG_LifeNoMoves/IMG_Panel/BUT_Exit"}},
        {"lives_refill", "lives: refill from play", {"Canvas/IMG_LifeRefill/IMG_Panel/BUT_Exit"}},
        {"daily_tasks", "daily tasks", {"Canvas/IMG_DailyTaskPanel/IMG_Panel/IMG_TaskList/DailyTask/IMG_Card/BUT_Task"}},
        {"theme_picker", "theme picker", {"Canvas/IMG_ThemePanel/IMG_Panel/BUT_Exit"}},
        {"adventure_panel", "adventure panel", {"Canvas/IMG_AdventurePanel/BUT_Play"}},
    };
    return families;
}

// The parameter is an index into Families(), not the row itself.
class ScreenshotFamilies : public ScreenStageTest, public ::testing::WithParamInterface<size_t> {
protected:
    // The object must exist and sit on a RectTransform: the cast's result is used without a check.
    static engine::Rect WorldRect(const engine::GameObject* go) {
        return dynamic_cast<const engine::RectTransform*>(go->transform())->worldRect();
    }
};

TEST_P(ScreenshotFamilies, WrittenWithItsRegionsInPlace) {
    const Family& family = Families().at(GetParam());
    const ScreenEntry* screen = FindScreen(family.screen);
    ASSERT_NE(screen, nullptr) << family.screen;
    DataManager::Instance().SetDiamond(12345);
    screen->open(*this);

    const int w = 450, h = 800;
    engine::SoftwareRenderer renderer;
    engine::PixelBuffer image(w, h);
    renderer.Render(image);
    // An existing folder is no error here, and the folder has to be there before the PNG is
    // written.
    std::filesystem::create_directories("screenshots");
    const std::string file = "screenshots/family_" + std::string(family.file) + ".png";
    std::string error;
    ASSERT_TRUE(engine::png::Write(file, image, &error)) << error;
    std::cout << "screenshot: " << std::filesystem::absolute(file).string() << std::endl;
    // Rectangles are in canvas units but the picture is 450 by 800, so each sample point goes
    // through this mapping.
    const engine::Letterbox box = engine::Letterbox::Fit(w, h);

    for (const char* path : family.buttons) {
        engine::GameObject* go = TestInput::Find(path);
        ASSERT_NE(go, nullptr) << path;
        ASSERT_TRUE(go->activeInHierarchy()) << path << " is not shown";
        auto* img = go->GetComponent<engine::Image>();
        ASSERT_NE(img, nullptr) << path;
        // Points on the button's own face, clear of its centred label or icon: one of them shows
        // the button's colour as drawn (with the tint of its state: a disabled button is dimmed).
        const engine::Rect r = WorldRect(go);
        const engine::Color c = img->color(), t = img->tint();
        const engine::Color want{c.r * t.r, c.g * t.g, c.b * t.b, 1};
        // Compares a drawn byte with a 0 to 1 channel, within 48 steps: a wanted 0.5 becomes 127,
        // so 79 to 175 passes.
        auto near = [](uint8_t a, float b) { return std::abs(static_cast<int>(a) - static_cast<int>(b * 255)) <= 48; };
        bool seen = false;
        engine::Rgba8 got{};
        // Fractions of the button's rectangle: on one 200 wide, the first two points lie 20 and
        // 180 units from its left edge. One match is enough, so a label may hide the others.
        for (auto [fx, fy] : {std::pair{0.1f, 0.5f}, {0.9f, 0.5f}, {0.5f, 0.12f}, {0.5f, 0.88f}, {0.2f, 0.25f}}) {
            const engine::Vector2 px = box.ToPixel({r.x + r.width * fx, r.y + r.height * fy});
            got = image.Get(static_cast<int>(px.x), static_cast<int>(px.y));
            // All three channels must match at the same point. The last point's colour stays in
            // `got` for the failure message.
            seen = seen || (near(got.r, want.r) && near(got.g, want.g) && near(got.b, want.b));
        }
        auto* button = go->GetComponent<engine::Button>();
        // A disabled button whose tint stays at 0.9 alpha or more skips this branch and must match
        // its tinted colour like the rest.
        if (button && !button->IsInteractable() && t.a < 0.9f) {
            // Shown as disabled: see-through, so the face is never drawn in the full colour.
            const engine::Vector2 px = box.ToPixel({r.x + r.width * 0.1f, r.center().y});
            got = image.Get(static_cast<int>(px.x), static_cast<int>(px.y));
            // Compared with the untinted colour: a match on all three channels means the button
            // still looks enabled.
            EXPECT_FALSE(near(got.r, c.r) && near(got.g, c.g) && near(got.b, c.b)) << path << " does not look disabled";
            continue;
        }
        EXPECT_TRUE(seen) << path << " is not seen in its colour: drawn " << int(got.r) << "," << int(got.g) << "," << int(got.b);
    }

    if (family.board) {
        // Canvas y grows upwards, so the free space runs from the booster bar's upper edge to the
        // top bar's lower edge.
        const float top = WorldRect(TestInput::Find(PlayScene::kTopBarPath)).yMin();
        const float bottom = WorldRect(TestInput::Find(PlayScene::kBoosterBarPath)).yMax();
        int tubes = 0;
        for (ContainerCtrl* tube : engine::FindObjectsByType<ContainerCtrl>()) {
            if (!tube->gameObject()->activeInHierarchy()) continue;
            const engine::Rect r = WorldRect(tube->gameObject());
            EXPECT_GT(r.yMin(), bottom) << "a tube reaches the booster bar";
            EXPECT_LT(r.yMax(), top) << "a tube reaches the top bar";
            // Leaves 8 units free on either side of the 750 unit wide canvas.
            EXPECT_GE(r.xMin(), 8.f);
            EXPECT_LE(r.xMax(), 742.f);
            ++tubes;
        }
        // Without this, a board with no active tube would pass, as the loop would have checked
        // nothing.
        EXPECT_GT(tubes, 0);
    }
}

// The range excludes its end, so ten rows give indices 0 to 9, and a new row gets its test without
// a change here.
INSTANTIATE_TEST_SUITE_P(Families, ScreenshotFamilies, ::testing::Range<size_t>(0, Families().size()),
                         [](const ::testing::TestParamInfo<size_t>& info) { return std::string(Families().at(info.param).file); });

}  // namespace
