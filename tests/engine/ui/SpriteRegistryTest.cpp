// The sprite registry: looks found by name, the rest drawn as plain rectangles.
#include "engine/ui/SpriteRegistry.h"

#include <algorithm>

#include "engine/ui/SoftwareRenderer.h"
#include "support/SpriteFixture.h"

using namespace engine;

namespace {

using SpriteRegistryTest = uitest::SpriteTest;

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
