// A board wearing the shipped themes: the particle-only theme hides the ball pictures and shows
// its effect, an effect theme keeps both, and a plain theme has no effect at all.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "support/PlayFixture.h"
#include "engine/ParticleSystem.h"
#include "engine/ui/Png.h"
#include "engine/ui/SoftwareRenderer.h"

namespace {

class ThemedBoardTest : public PlayTest {
protected:
    // Sixty steps give the theme change time to reach the balls and the new effects time to emit,
    // so the particle counts below are not taken on a freshly created, still empty system.
    void Wear(int theme) {
        driver->ContainersBallThemeChange(theme);
        for (int i = 0; i < 60; ++i) Step();
    }
    // Adds up the particles of the systems found through the effect object. A null object counts
    // as zero, so a ball without an effect can be asked too.
    static int Particles(engine::GameObject* fx) {
        int n = 0;
        if (!fx) return 0;
        for (auto* ps : fx->GetComponentsInChildren<engine::ParticleSystem>()) n += ps->particleCount();
        return n;
    }
};

TEST_F(ThemedBoardTest, EffectThemesShowTheirParticlesOnTheBalls) {
    StartBoard({{4, {1, 2, 3, 4}}, {4, {4, 3, 2, 1}}, {4, {5, 6}}, {4, {6, 5}}});
    UntilPlay();
    // One board wears the themes in this order, so each row also checks that the one before was
    // undone: 31 must bring back the pictures that 20 hid, and 9 must remove the effect that 31
    // added.
    struct Case {
        int theme;
        bool picture, effect;
    } cases[] = {{20, false, true}, {31, true, true}, {9, true, false}, {0, true, false}};
    for (const Case& c : cases) {
        Wear(c.theme);
        for (int t = 0; t < 4; ++t)
            for (const auto& ball : Tube(t)->ballList) {
                ASSERT_TRUE(ball);
                EXPECT_EQ(ball->spriteObj->activeSelf(), c.picture) << "theme " << c.theme;
                engine::GameObject* fx = ball->effectObj.Get();
                EXPECT_EQ(fx != nullptr, c.effect) << "theme " << c.theme;
                if (c.effect) {
                    // The EXPECT above lets the test run on, so this stops it before a null effect
                    // is dereferenced.
                    ASSERT_NE(fx, nullptr);
                    EXPECT_TRUE(fx->activeInHierarchy()) << "theme " << c.theme;
                    EXPECT_GT(Particles(fx), 0) << "theme " << c.theme;
                }
            }
        if (c.theme == 20 || c.theme == 31) {
            const char* env = std::getenv("BALLSORT_SHOT_DIR");
            engine::PixelBuffer f(450, 800);
            engine::SoftwareRenderer r;
            r.Render(f);
            EXPECT_TRUE(engine::png::Write((env ? std::string(env) : dir_) + "/board_theme" + std::to_string(c.theme) + ".png", f));
        }
    }
}

}  // namespace
