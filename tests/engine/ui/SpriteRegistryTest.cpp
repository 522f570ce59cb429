// The sprite registry: looks found by name, the rest drawn as plain rectangles.
#include "engine/ui/SpriteRegistry.h"

#include <algorithm>

#include "engine/ui/SoftwareRenderer.h"
#include "support/UiFixture.h"

using namespace engine;

namespace {

class SpriteRegistryTest : public uitest::UiTest {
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

TEST_F(SpriteRegistryTest, ARegisteredLookDrawsItsImage) {
    RegisterSprite("test_disc", [](Painter& p, const Shape& base, float) {
        Shape s = base;
        s.kind = ShapeKind::Ellipse;
        p.Draw(s);
    });
    ASSERT_NE(FindSprite("test_disc"), nullptr);
    EXPECT_EQ(FindSprite("test_disc")->fit, SpriteFit::KeepSquare);
    const PixelBuffer f = RenderOne("test_disc");
    EXPECT_EQ(f.Get(375, 667), (Rgba8{255, 255, 255, 255}));
    EXPECT_EQ(f.Get(375 - 79, 667 - 99), (Rgba8{0, 0, 0, 255})) << "a disc leaves the corners";
    const auto names = RegisteredSprites();
    EXPECT_NE(std::find(names.begin(), names.end(), "test_disc"), names.end());
    EXPECT_EQ(FindSprite(""), nullptr);
    EXPECT_TRUE(Debug::Captured().empty());
}

TEST_F(SpriteRegistryTest, NamesNobodyRegisteredArePlainRectanglesLoggedOnce) {
    // Words inside a name do not count: only the whole name is looked up.
    RegisterSprite("test_whole", [](Painter&, const Shape&, float) {});
    for (const std::string name : {"test_whole_red", "Test_whole", "test_whole ", "unknown_sprite_1"}) {
        EXPECT_EQ(FindSprite(name), nullptr) << name;
        EXPECT_EQ(FindSprite(name), nullptr) << name;
        EXPECT_EQ(WarningsAbout(name), 1) << name;
    }
    // Drawn as the rectangle itself: its corners are filled.
    const PixelBuffer f = RenderOne("unknown_sprite_2");
    EXPECT_EQ(f.Get(375 - 79, 667 - 99), (Rgba8{255, 255, 255, 255}));
    EXPECT_EQ(f.Get(375 + 79, 667 + 99), (Rgba8{255, 255, 255, 255}));
    EXPECT_EQ(WarningsAbout("unknown_sprite_2"), 1);
}

}  // namespace
