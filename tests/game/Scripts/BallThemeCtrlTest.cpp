/*
 * Tests how a theme number and a colour number become the look of a ball: a tinted sprite, a
 * particle effect, or nothing. SetUp builds a small catalogue of seven themes over two sprite rows
 * and one effect colour pair; GetBallThemeInfo looks entries up in it, and ContentCtrl applies the
 * result to a ball. The last two tests drive EffectColorCtrl directly, which turns colour texts
 * into colours and paints them onto its list of particle systems.
 */
#include "Scripts/BallThemeCtrl.h"

#include <gtest/gtest.h>

#include "Scripts/ContentCtrl.h"
#include "Scripts/DataManager.h"
#include "Scenes/BoardTemplates.h"
#include "engine/ui/UI.h"
#include "support/SavedDataFixture.h"

namespace {

using Info = BallThemeCtrl::BallThemeInfo;

class BallThemeCtrlTest : public SavedDataTest {
protected:
    void SetUp() override {
        SavedDataTest::SetUp();
        host = engine::GameObject::Create("Themes");
        colors = host->AddComponent<BallThemeColorCtrl>();
        // A theme's spriteColorIndex picks the row and the colour number picks the column. Each
        // row holds two colours, so column 2 is already past the end.
        colors->spriteColorList = {
            {{{"ball", engine::Color(1, 0, 0)}, {"ball", engine::Color(0, 1, 0)}}},
            {{{"star", engine::Color(1, 0, 0)}, {"star", engine::Color(0, 1, 0)}}},
        };
        // The two texts differ so the tests can tell which one was used: ColorHeavy resolves to
        // the second, #FF0000, which is (1, 0, 0, 1).
        red = std::make_shared<EffectColorCtrl::EffectColorPara>(EffectColorCtrl::EffectColorPara{"#FF8080", "#FF0000"});
        colors->effectColorList = {{{red}}};
        themes = host->AddComponent<BallThemeCtrl>();
        // 0 and 2 to 5: sprite row 0; 1: sprite row 1; 6: effect only.
        for (int i = 0; i < 7; ++i) themes->ballThemeSetList.push_back({BallThemeCtrl::ThemeType::ONLY_SPRITE, 0, 0, {}});
        themes->ballThemeSetList[1].spriteColorIndex = 1;
        themes->ballThemeSetList[6] = {BallThemeCtrl::ThemeType::ONLY_EFFECT, 0, 0, EffectTemplate()};
    }
    // The builder creates the particle system and the controller together, so the controller's
    // single entry points at the system on its own object, not at one shared between effects.
    static engine::Prefab EffectTemplate() {
        return engine::Prefab{"Fx", [](engine::GameObject* parent) {
                                  auto* fx = engine::GameObject::Create("Fx", parent);
                                  fx->AddComponent<engine::RectTransform>();
                                  auto* ps = fx->AddComponent<engine::ParticleSystem>();
                                  auto* ctrl = fx->AddComponent<EffectColorCtrl>();
                                  ctrl->effectList.push_back({ps, EffectColorCtrl::ColorType::SINGLE_COLOR, {{"ColorHeavy", 0}}, {}, {}, {}, {}});
                                  return fx;
                              }};
    }
    engine::GameObject* host = nullptr;
    BallThemeColorCtrl* colors = nullptr;
    BallThemeCtrl* themes = nullptr;
    std::shared_ptr<EffectColorCtrl::EffectColorPara> red;
};

TEST_F(BallThemeCtrlTest, OutsideTheCatalogueGivesTheFallbackSpriteAlone) {
    // The catalogue holds indices 0 to 6, so these are the nearest misses on either side.
    for (int theme : {-1, 7}) {
        auto info = themes->GetBallThemeInfo(theme, 0);
        ASSERT_TRUE(info) << theme;
        ASSERT_TRUE(info->sprite);
        EXPECT_EQ(info->sprite->name, colors->UnknownSprite().name);
        EXPECT_FALSE(info->effect);
        EXPECT_FALSE(info->effectColorPara);
    }
}

TEST_F(BallThemeCtrlTest, ColourBeyondTheRowGivesNothing) {
    EXPECT_FALSE(themes->GetBallThemeInfo(0, 2));
    EXPECT_TRUE(themes->GetBallThemeInfo(0, 1));
}

TEST_F(BallThemeCtrlTest, ThemeSwapTradesOneAndSix) {
    EXPECT_EQ(themes->GetBallThemeInfo(1, 0)->sprite->name, "star");
    // With the swap on, a request for 1 reads entry 6 and the other way round; theme 2 stays as it
    // was.
    DataManager::Instance().SetIsAdventureThemeSwapEnable(true);
    EXPECT_FALSE(themes->GetBallThemeInfo(1, 0)->sprite) << "theme 1 wears theme 6 (effect only)";
    EXPECT_EQ(themes->GetBallThemeInfo(6, 0)->sprite->name, "star");
    EXPECT_EQ(themes->GetBallThemeInfo(2, 0)->sprite->name, "ball");
}

TEST_F(BallThemeCtrlTest, BallWearsItsSkinAndAnEffectOnlySkinHidesThePicture) {
    auto* ball = engine::Instantiate<ContentCtrl>(BoardTemplates::BallTemplate(), host);
    // TYPE_2 reads column 1 of the row, the green one, so the type number is one above the column
    // number.
    ball->BallInit(MapManager::ColorType::TYPE_2, 0, false);
    EXPECT_EQ(ball->spriteImg->sprite(), "ball");
    EXPECT_EQ(ball->spriteImg->color(), engine::Color(0, 1, 0));
    ball->SetColor(MapManager::ColorType::TYPE_9);  // beyond the row: unchanged
    EXPECT_EQ(ball->spriteImg->color(), engine::Color(0, 1, 0));
    // The effect table has a single pair, in its first column, so the ball goes back to TYPE_1
    // before it takes the effect skin.
    ball->SetColor(MapManager::ColorType::TYPE_1);
    ball->SetTheme(6);
    EXPECT_FALSE(ball->spriteObj->activeSelf());
    ASSERT_TRUE(ball->effectObj);
    EXPECT_TRUE(ball->effectObj->activeSelf()) << "a new skin shows its effect";
    EXPECT_EQ(ball->effectObj->transform()->localScale(), BallThemeCtrl::IN_GAME_LOCAL_SCALE);
    auto* ps = ball->effectObj->GetComponent<engine::ParticleSystem>();
    EXPECT_EQ(ps->main.startColor.color, engine::Color(1, 0, 0, 1)) << "ColorHeavy of the pair";
    // Hiding the effect by hand leaves a mark: if the same theme were applied afresh, the effect
    // would be shown again.
    ball->effectObj->SetActive(false);
    ball->SetTheme(6);
    EXPECT_FALSE(ball->effectObj->activeSelf()) << "the same skin again changes nothing";
}

TEST_F(BallThemeCtrlTest, ColourTextsOfAnEffect) {
    auto* fx = engine::Instantiate(EffectTemplate(), host)->GetComponent<EffectColorCtrl>();
    fx->ColorSet(red);
    EXPECT_EQ(fx->GetColorFromStr("ColorHeavy"), engine::Color(1, 0, 0, 1));
    EXPECT_EQ(fx->GetColorFromStr("#00FF00"), engine::Color(0, 1, 0, 1));
    EXPECT_EQ(fx->GetColorFromStr("green"), engine::Color::clear());
    auto* ps = fx->effectList[0].effectPS.Get();
    // White serves as a marker: a second ColorSet that really painted would turn it red.
    ps->main.startColor = engine::MinMaxGradient(engine::Color::white());
    fx->ColorSet(red);  // the pair already applied: nothing
    EXPECT_EQ(ps->main.startColor.color, engine::Color::white());
}

TEST_F(BallThemeCtrlTest, RecolouringStopsAtTheFirstEffectWithoutAParticleSystem) {
    auto* first = engine::GameObject::Create("First", host)->AddComponent<engine::ParticleSystem>();
    auto* third = engine::GameObject::Create("Third", host)->AddComponent<engine::ParticleSystem>();
    auto* fx = engine::GameObject::Create("Fx", host)->AddComponent<EffectColorCtrl>();
    // The cast gives the braced list one element type; a bare nullptr beside the pointers would
    // not compile here.
    for (engine::ParticleSystem* ps : {first, static_cast<engine::ParticleSystem*>(nullptr), third})
        fx->effectList.push_back({ps, EffectColorCtrl::ColorType::SINGLE_COLOR, {{"ColorHeavy", 0}}, {}, {}, {}, {}});
    first->main.startColor = third->main.startColor = engine::MinMaxGradient(engine::Color::white());
    fx->ColorSet(red);
    EXPECT_EQ(first->main.startColor.color, engine::Color(1, 0, 0, 1));
    EXPECT_EQ(third->main.startColor.color, engine::Color::white()) << "after an entry without a particle system";
}

}  // namespace
