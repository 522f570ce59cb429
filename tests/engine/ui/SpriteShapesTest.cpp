// Sprite names and the figures drawn for them.
#include "engine/ui/SpriteShapes.h"

#include <algorithm>

#include "engine/ui/SoftwareRenderer.h"
#include "support/UiFixture.h"

using namespace engine;

namespace {

class SpriteShapesTest : public uitest::UiTest {
protected:
    // Renders one white-on-black image of the sprite, 160 x 200 at the canvas centre.
    PixelBuffer RenderOne(const std::string& sprite, Color color = Color::white(), Vector2 size = {160, 200}) {
        Runtime::ResetForTests();
        MakeImage("Figure", MakeCanvas(), {0, 0}, size, color, sprite);
        SoftwareRenderer r;
        r.SetBackground(Color::black());
        PixelBuffer f(750, 1334);
        r.Render(f);
        return f;
    }
    static int WarningsAbout(const std::string& name) {
        return static_cast<int>(std::count_if(Debug::Captured().begin(), Debug::Captured().end(), [&](const LogEntry& e) {
            return e.type == LogType::Warning && e.message.find("\"" + name + "\"") != std::string::npos;
        }));
    }
};

TEST_F(SpriteShapesTest, EveryTableNameGivesItsFigureAndNothingIsLogged) {
    ASSERT_FALSE(SpriteTable().empty());
    for (const SpriteLook& look : SpriteTable()) EXPECT_EQ(FigureForSprite(look.name), look.figure) << look.name;
    EXPECT_EQ(FigureForSprite(""), SpriteFigure::Rectangle);
    EXPECT_TRUE(Debug::Captured().empty());
}

TEST_F(SpriteShapesTest, TheLooksNamedForTheGameAreTheOnesItDrawsWith) {
    struct Case {
        const char* name;
        SpriteFigure figure;
    } cases[] = {
        {"ball", SpriteFigure::Ball},     {"tube", SpriteFigure::Tube},        {"button", SpriteFigure::Button},
        {"panel", SpriteFigure::Panel},   {"background", SpriteFigure::Gradient}, {"close", SpriteFigure::Cross},
        {"arrow_left", SpriteFigure::ArrowLeft}, {"arrow_right", SpriteFigure::ArrowRight},
    };
    for (const Case& c : cases) EXPECT_EQ(FigureForSprite(c.name), c.figure) << c.name;
}

TEST_F(SpriteShapesTest, NamesOutsideTheTableArePlainRectanglesLoggedOnce) {
    // Words inside a name do not count: only the whole name is looked up.
    for (const std::string name : {"ball_red", "BallSkin3", "IMG_Background", "btn_close", "Ball", "tube ", "unknown_sprite_1"}) {
        EXPECT_EQ(FigureForSprite(name), SpriteFigure::Rectangle) << name;
        EXPECT_EQ(FigureForSprite(name), SpriteFigure::Rectangle) << name;
        EXPECT_EQ(WarningsAbout(name), 1) << name;
    }
    // Drawn as the rectangle itself: its corners are filled.
    const PixelBuffer f = RenderOne("unknown_sprite_2");
    EXPECT_EQ(f.Get(375 - 79, 667 - 99), (Rgba8{255, 255, 255, 255}));
    EXPECT_EQ(f.Get(375 + 79, 667 + 99), (Rgba8{255, 255, 255, 255}));
    EXPECT_EQ(WarningsAbout("unknown_sprite_2"), 1);
}

TEST_F(SpriteShapesTest, EveryFigureDrawsInsideItsRectangle) {
    for (const SpriteLook& look : SpriteTable()) {
        const PixelBuffer f = RenderOne(look.name);
        int inside = 0, outside = 0;
        for (int y = 0; y < f.height(); ++y)
            for (int x = 0; x < f.width(); ++x) {
                if (f.Get(x, y).r < 8) continue;
                bool in = x >= 375 - 81 && x <= 375 + 81 && y >= 667 - 101 && y <= 667 + 101;
                (in ? inside : outside)++;
            }
        EXPECT_GT(inside, 800) << look.name;
        EXPECT_EQ(outside, 0) << look.name;
    }
}

TEST_F(SpriteShapesTest, TheBackgroundDarkensDownwardsWithoutSeamsEvenWhenTranslucent) {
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

TEST_F(SpriteShapesTest, ABallIsShadedDarkerAtItsRimThanAtItsBody) {
    const PixelBuffer f = RenderOne("ball", {0.2f, 0.6f, 1.0f, 1}, {200, 200});
    const Rgba8 body = f.Get(375 + 10, 667 + 20), rim = f.Get(375 + 70, 667 + 60);
    EXPECT_EQ(body, (Rgba8{51, 153, 255, 255}));  // the lit body has the ball's own colour
    EXPECT_LT(rim.b, body.b);
    EXPECT_GT(rim.b, 100);
}

}  // namespace
