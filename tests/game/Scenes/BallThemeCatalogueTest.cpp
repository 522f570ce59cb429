// The shipped ball themes: every theme its own look in every colour, effects where the theme
// type asks for one, and every sprite name drawn by a figure of the sprite table.
#include "Scenes/BallThemeCatalogue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>

#include "Scripts/DataManager.h"
#include "Scenes/BoardTemplates.h"
#include "Scenes/SceneKit.h"
#include "engine/Debug.h"
#include "engine/Runtime.h"
#include "engine/ui/Png.h"
#include "engine/ui/SoftwareRenderer.h"
#include "Scenes/SpriteLooks.h"
#include "engine/ui/SpriteRegistry.h"
#include "engine/ui/UI.h"
#include "support/SavedDataFixture.h"

namespace {

using Type = BallThemeCtrl::ThemeType;
// Both counts are fixed here on purpose: adding a theme or colour to the catalogue must be matched
// here. Indexes run from zero, so the messages add 1 to name a colour.
constexpr int kThemes = 33;
constexpr int kColors = 12;

class BallThemeCatalogueTest : public SavedDataTest {
protected:
    void SetUp() override {
        SavedDataTest::SetUp();
        // Clears messages from earlier tests, so that whatever is captured later comes from
        // building and drawing the themes here.
        engine::Debug::ClearCaptured();
        canvas = SceneKit::MakeCanvas("Canvas");
        BoardTemplates::AddBallThemes(canvas);
        themes = canvas->GetComponent<BallThemeCtrl>();
        // A fatal failure in SetUp keeps the test body from running, which is why the tests use
        // this pointer without checking it again.
        ASSERT_NE(themes, nullptr);
    }

    // Lays out a ball of every theme (rows) and colour (columns) the way the board wears it:
    // the sprite, or none for an effect-only theme, and the effect, shown and run for a second.
    // Returns the pixel centre of each cell in a target of twice the canvas size.
    void LayOutSheet() {
        // The back is made before the balls so that it lies behind them, and its even colour gives
        // the cells the same surroundings when they are compared.
        SceneKit::MakeImage("IMG_Back", canvas, {0, 0}, {750, 1334}, SceneKit::Rgb(38, 50, 82), "background");
        for (int t = 0; t < kThemes; ++t)
            for (int c = 0; c < kColors; ++c) {
                const engine::Vector2 at = CellPos(t, c);
                engine::GameObject* ball = SceneKit::MakeRect("Ball", canvas, at, {kBall, kBall});
                auto info = themes->GetBallThemeInfo(t, c);
                // A fatal check leaves only this function, not the test that called it, so a
                // missing entry shows up as a half-filled sheet as well as a failure.
                ASSERT_TRUE(info) << "theme " << t << " colour " << c + 1;
                if (info->sprite) {
                    auto* img = SceneKit::MakeImage("IMG_Content", ball, {0, 0}, {kBall, kBall}, info->sprite->color, info->sprite->name);
                    img->SetRaycastTarget(false);
                }
                if (info->effect) {
                    engine::GameObject* fx = engine::Instantiate(info->effect, ball);
                    // The effect keeps its in-game scale but shrinks with the ball, by 32 / 65 or
                    // about 0.49.
                    const float s = BallThemeCtrl::IN_GAME_LOCAL_SCALE.x * kBall / 65.f;
                    fx->transform()->SetLocalScale({s, s, s});
                    if (auto* colors = fx->GetComponent<EffectColorCtrl>()) colors->ColorSet(info->effectColorPara);
                }
            }
        engine::Runtime::Frames(60);
    }
    static engine::Vector2 CellPos(int theme, int color) {
        // Coordinates count from the canvas centre with y upwards. Theme 0, colour 0 lands at
        // (-285.6, 614.1) and the last cell, theme 32 and colour 11, at about (121.4, -569.9), so
        // the sheet fits the 750 x 1334 canvas.
        return {-330 + kCell * 1.2f + color * kCell, 640 - kCell * 0.7f - theme * kCell};
    }
    // The pixel box of a cell in the doubled target.
    static engine::IntRect CellBox(int theme, int color) {
        const engine::Vector2 p = CellPos(theme, color);
        // Moves the origin to the top left corner, turns y downwards and doubles: the first cell's
        // centre becomes pixel (178, 105).
        const int cx = static_cast<int>(2 * (375 + p.x)), cy = static_cast<int>(2 * (667 - p.y));
        // The full cell size serves as half the box, since the target is doubled. A box is thus 74
        // pixels square.
        const int h = static_cast<int>(kCell);
        return {cx - h, cy - h, cx + h, cy + h};
    }
    static engine::PixelBuffer Render() {
        // Twice the canvas in each direction; CellBox relies on exactly this factor.
        engine::PixelBuffer f(1500, 2668);
        engine::SoftwareRenderer r;
        r.Render(f);
        return f;
    }
    // Pixels of two cells that differ clearly (by more than 48 in some channel).
    static int Differing(const engine::PixelBuffer& f, const engine::IntRect& a, const engine::IntRect& b) {
        int n = 0;
        // Pixels are paired by their offset from each box's corner, and only the first box sets
        // the size, so both must be equally large.
        for (int y = 0; y < a.y1 - a.y0; ++y)
            for (int x = 0; x < a.x1 - a.x0; ++x) {
                const engine::Rgba8 p = f.Get(a.x0 + x, a.y0 + y), q = f.Get(b.x0 + x, b.y0 + y);
                const int d = std::max({std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b)});
                if (d > 48) ++n;
            }
        return n;
    }
    std::string ShotDir() const {
        // Setting the variable sends the picture to a folder of choice; otherwise it goes to the
        // fixture's own directory.
        const char* env = std::getenv("BALLSORT_SHOT_DIR");
        return env ? std::string(env) : dir_;
    }

    static constexpr float kCell = 37;
    static constexpr float kBall = 32;
    engine::GameObject* canvas = nullptr;
    BallThemeCtrl* themes = nullptr;
};

TEST_F(BallThemeCatalogueTest, EveryThemeHasItsOwnRowAndAnEffectExactlyWhenItsTypeNamesOne) {
    const auto& sets = themes->BallThemeSetList();
    ASSERT_EQ(static_cast<int>(sets.size()), kThemes);
    const BallThemeColorCtrl* colors = themes->colorCtrl.Get();
    ASSERT_NE(colors, nullptr);
    std::set<int> rows;
    std::set<std::string> figures;
    int effectOnly = 0, withEffect = 0;
    for (int t = 0; t < kThemes; ++t) {
        const auto& set = sets[static_cast<size_t>(t)];
        // Inserting into a set reports whether the value was new, so a second theme using the same
        // row fails here.
        EXPECT_TRUE(rows.insert(set.spriteColorIndex).second) << "theme " << t << " shares a sprite row";
        const auto& row = colors->SpriteColorList().at(static_cast<size_t>(set.spriteColorIndex)).spriteList;
        ASSERT_EQ(static_cast<int>(row.size()), kColors) << t;
        // The name of the first colour's sprite stands for the theme's figure. Themes that are
        // only an effect show no sprite, so a repeated name does not matter for them.
        if (set.themeType != Type::ONLY_EFFECT) {
            EXPECT_TRUE(figures.insert(row[0].name).second) << "theme " << t << " repeats " << row[0].name;
        }
        EXPECT_EQ(static_cast<bool>(set.effect), set.themeType != Type::ONLY_SPRITE) << t;
        effectOnly += set.themeType == Type::ONLY_EFFECT;
        withEffect += set.themeType == Type::SPRITE_AND_EFFECT;
        for (int c = 0; c < kColors; ++c) {
            auto info = themes->GetBallThemeInfo(t, c);
            ASSERT_TRUE(info) << t << "/" << c;
            EXPECT_EQ(static_cast<bool>(info->sprite), set.themeType != Type::ONLY_EFFECT) << t;
            EXPECT_EQ(static_cast<bool>(info->effectColorPara), set.themeType != Type::ONLY_SPRITE) << t;
        }
        // Index 12 is one past the last colour and must give no entry rather than wrap round or
        // throw.
        EXPECT_FALSE(themes->GetBallThemeInfo(t, kColors)) << "a thirteenth colour keeps the ball as it is";
    }
    // Makes sure that each kind of theme occurs at least once; otherwise the checks by type above
    // could pass without testing anything.
    EXPECT_GE(effectOnly, 1);
    EXPECT_GE(withEffect, 1);
    EXPECT_EQ(sets[0].themeType, Type::ONLY_SPRITE);
    EXPECT_EQ(colors->SpriteColorList()[static_cast<size_t>(sets[0].spriteColorIndex)].spriteList[0].name, "ball");
}

TEST_F(BallThemeCatalogueTest, EverySpriteNameHasARegisteredLook) {
    std::set<std::string> names;
    // Walks all rows of the table, including those of themes that show only their effect, and the
    // set keeps each name once.
    for (const auto& row : themes->colorCtrl->SpriteColorList())
        for (const auto& sprite : row.spriteList) names.insert(sprite.name);
    for (const std::string& name : names) {
        const auto& game = GameSpriteNames();
        // A name has to be in the game's own list as well as findable in the registry; one without
        // the other fails.
        EXPECT_NE(std::find(game.begin(), game.end(), name), game.end()) << name;
        EXPECT_NE(engine::FindSprite(name), nullptr) << name;
    }
    for (const auto& e : engine::Debug::Captured()) EXPECT_EQ(e.message.find("plain rectangle"), std::string::npos) << e.message;
}

TEST_F(BallThemeCatalogueTest, EffectsRecolourWithTheBallsTonesAndKeepEmitting) {
    // Colour 1's tones on every system whose start colour comes from the pair; the effect
    // keeps particles alive while shown.
    for (int t = 0; t < kThemes; ++t) {
        auto info = themes->GetBallThemeInfo(t, 0);
        // Themes without an effect have nothing to recolour and are passed over.
        if (!info || !info->effect) continue;
        engine::GameObject* fx = engine::Instantiate(info->effect, canvas);
        auto* colors = fx->GetComponent<EffectColorCtrl>();
        ASSERT_NE(colors, nullptr) << t;
        ASSERT_FALSE(colors->effectList.empty()) << t;
        colors->ColorSet(info->effectColorPara);
        EXPECT_EQ(colors->effectColorPara, info->effectColorPara);
        for (const auto& e : colors->effectList) {
            ASSERT_TRUE(e.effectPS) << t;
            EXPECT_TRUE(e.effectPS->main.loop) << t;
        }
        // A second and a half at sixty frames a second lets the first particles appear and shows
        // that the looping systems go on emitting.
        engine::Runtime::Frames(90);
        for (const auto& e : colors->effectList) EXPECT_GT(e.effectPS->particleCount(), 0) << "theme " << t;
        // Removed before the next round, so the effects do not pile up on the canvas.
        engine::Destroy(fx);
    }
    // The red ball's tones reach the particles of an effect that takes them.
    auto info = themes->GetBallThemeInfo(17, 0);
    ASSERT_TRUE(info && info->effect);
    engine::GameObject* fx = engine::Instantiate(info->effect, canvas);
    auto* colors = fx->GetComponent<EffectColorCtrl>();
    colors->ColorSet(info->effectColorPara);
    // Bound by reference to the running system, so it is read after ColorSet has put the ball's
    // tones in.
    const engine::MinMaxGradient& start = colors->effectList[0].effectPS->main.startColor;
    EXPECT_EQ(start.mode, engine::ParticleSystemGradientMode::TwoColors);
    EXPECT_GT(start.colorMax.r, start.colorMax.g + 0.3f) << "the heavy tone of red";
}

TEST_F(BallThemeCatalogueTest, EveryThemeLooksDifferentFromEveryOtherAndTheSheetIsDrawn) {
    LayOutSheet();
    const engine::PixelBuffer f = Render();
    EXPECT_TRUE(engine::png::Write(ShotDir() + "/ball_themes.png", f));
    // With boxes of 74 by 74 this is 5476 pixels. Two themes must then differ in more than 219 of
    // them, and two colours of one theme in more than 547.
    const int cellPixels = (CellBox(0, 0).x1 - CellBox(0, 0).x0) * (CellBox(0, 0).y1 - CellBox(0, 0).y0);
    // Starts at the highest count possible, so the first pair compared already replaces it or
    // equals it.
    int closest = cellPixels;
    for (int a = 0; a < kThemes; ++a)
        for (int b = a + 1; b < kThemes; ++b) {
            const int d = Differing(f, CellBox(a, 0), CellBox(b, 0));
            closest = std::min(closest, d);
            EXPECT_GT(d, cellPixels / 25) << "themes " << a << " and " << b << " look alike in colour 1";
        }
    // Within a theme the colours stay apart too: colour 1 and colour 6 (red and blue).
    for (int t = 0; t < kThemes; ++t) EXPECT_GT(Differing(f, CellBox(t, 0), CellBox(t, 5)), cellPixels / 10) << t;
    // Stored in the test report, where it shows how near the most similar pair comes to the limit
    // even when everything passes.
    RecordProperty("closestPair", closest);
}

}  // namespace
