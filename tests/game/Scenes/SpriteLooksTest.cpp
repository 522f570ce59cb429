// The game's sprite looks, as the engine's registry draws them.
#include "Scenes/SpriteLooks.h"

#include <algorithm>

#include "engine/ui/SoftwareRenderer.h"
#include "engine/ui/SpriteRegistry.h"
#include "support/SpriteFixture.h"

using namespace engine;

namespace {

// Every game test draws with the game's looks, as the game does once GameBoot has run.
class GameSpritesEnvironment : public ::testing::Environment {
public:
    void SetUp() override { RegisterGameSprites(); }
};
[[maybe_unused]] ::testing::Environment* const kGameSprites = ::testing::AddGlobalTestEnvironment(new GameSpritesEnvironment);

using SpriteLooksTest = uitest::SpriteTest;

TEST_F(SpriteLooksTest, EveryGameNameIsRegisteredAndNothingIsLogged) {
    ASSERT_FALSE(GameSpriteNames().empty());
    for (const std::string& name : GameSpriteNames()) EXPECT_NE(FindSprite(name), nullptr) << name;
    EXPECT_TRUE(Debug::Captured().empty());
}

TEST_F(SpriteLooksTest, CardsBarsAndTheTubeStretchWhileFiguresKeepTheirShape) {
    for (const char* name : {"rect", "rounded", "button", "panel", "card", "bar", "tube", "background"})
        EXPECT_EQ(FindSprite(name)->fit, SpriteFit::Stretch) << name;
    for (const char* name : {"ball", "circle", "coin", "star", "arrow_left", "close", "ball_glossy", "ball_football"})
        EXPECT_EQ(FindSprite(name)->fit, SpriteFit::KeepSquare) << name;
    EXPECT_EQ(FindSprite("rect")->shadedCorner, 0.f);
}

TEST_F(SpriteLooksTest, EveryFigureDrawsInsideItsRectangle) {
    for (const std::string& name : GameSpriteNames()) {
        const PixelBuffer f = RenderOne(name);
        int inside = 0, outside = 0;
        for (int y = 0; y < f.height(); ++y)
            for (int x = 0; x < f.width(); ++x) {
                if (f.Get(x, y).r < 8) continue;
                bool in = x >= 375 - 81 && x <= 375 + 81 && y >= 667 - 101 && y <= 667 + 101;
                (in ? inside : outside)++;
            }
        EXPECT_GT(inside, 800) << name;
        EXPECT_EQ(outside, 0) << name;
    }
}

TEST_F(SpriteLooksTest, TheBackgroundDarkensDownwardsWithoutSeamsEvenWhenTranslucent) {
    // A height that does not fall on whole pixels, in a half-transparent colour over black:
    // overlapping bands would show as bright lines, gaps as dark ones.
    const PixelBuffer f = RenderOne("background", {0.4f, 0.8f, 1.0f, 0.5f}, {300, 1001});
    const int x = 375, top = 667 - 500 + 2, bottom = 667 + 500 - 2;
    EXPECT_GT(f.Get(x, top).b, f.Get(x, bottom).b + 30);
    for (int y = top + 1; y <= bottom; ++y) {
        EXPECT_LE(f.Get(x, y).b, f.Get(x, y - 1).b) << "row " << y;
        EXPECT_LE(f.Get(x, y - 1).b - f.Get(x, y).b, 2) << "row " << y;
    }
    // Square corners, unlike the cards.
    EXPECT_GT(f.Get(375 - 149, top).b, 0);
}

TEST_F(SpriteLooksTest, ABallIsShadedDarkerAtItsRimThanAtItsBody) {
    const PixelBuffer f = RenderOne("ball", {0.2f, 0.6f, 1.0f, 1}, {200, 200});
    const Rgba8 body = f.Get(375 + 10, 667 + 20), rim = f.Get(375 + 70, 667 + 60);
    EXPECT_EQ(body, (Rgba8{51, 153, 255, 255}));  // the lit body has the ball's own colour
    EXPECT_LT(rim.b, body.b);
    EXPECT_GT(rim.b, 100);
}

// The settings' switches, drawn in the green their buttons are built with: on shows the green
// track with the white knob to the right, off a grey track (no green at all) with the knob left.
TEST_F(SpriteLooksTest, ASwitchShowsOffAsOffWhateverItsColour) {
    const Color green{0.3f, 0.8f, 0.45f, 1};
    for (const char* kind : {"Sound", "Vibration"}) {
        SCOPED_TRACE(kind);
        EXPECT_EQ(FindSprite(std::string("Setting_") + kind + "On")->fit, SpriteFit::Stretch);
        struct Seen {
            int green = 0;
            double knobX = 0;
        };
        auto look = [&](const std::string& name) {
            const PixelBuffer f = RenderOne(name, green, {130, 72});
            Seen s;
            int white = 0;
            for (int y = 667 - 36; y <= 667 + 36; ++y)
                for (int x = 375 - 65; x <= 375 + 65; ++x) {
                    const Rgba8 p = f.Get(x, y);
                    if (p.g > p.r + 40 && p.g > p.b + 20) ++s.green;
                    if (p.r > 240 && p.g > 240 && p.b > 240) {
                        s.knobX += x - 375;
                        ++white;
                    }
                }
            if (white) s.knobX /= white;
            return s;
        };
        const Seen on = look(std::string("Setting_") + kind + "On"), off = look(std::string("Setting_") + kind + "Off");
        EXPECT_GT(on.green, 2000) << "on: the track in the button's colour";
        EXPECT_EQ(off.green, 0) << "off: no green mark";
        EXPECT_GT(on.knobX, 15) << "on: the knob to the right";
        EXPECT_LT(off.knobX, -15) << "off: the knob to the left";
    }
}

}  // namespace
