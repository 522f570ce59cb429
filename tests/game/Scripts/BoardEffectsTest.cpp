/*
 * Tests the visual effects of the board: an emitter that places glow particles along an ellipse,
 * two components that drive image materials, the sorting of effect renderers, and the table of
 * trial skins per level. The effect tests build small UI objects under one canvas, advance time
 * with Step where needed, and read the particle system or material back. The material components
 * write to a private copy, so the tests keep the shared original to compare with. The last test
 * renders a frame and judges it by sampled pixels.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "Scenes/SceneKit.h"
#include "Scripts/BallThemeExperience.h"
#include "Scripts/EffectColorCtrl.h"
#include "Scripts/EffectCtrl/RainbowTubeGlowEmitter.h"
#include "Scripts/EffectCtrl/UIDissolveAnim.h"
#include "Scripts/EffectCtrl/UIRainbowTubePolarEdgeController.h"
#include "engine/Animator.h"
#include "engine/GameObject.h"
#include "engine/Material.h"
#include "engine/ParticleSystem.h"
#include "engine/ui/PixelBuffer.h"
#include "engine/ui/Png.h"
#include "engine/ui/SoftwareRenderer.h"
#include "engine/ui/UI.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

class BoardEffectsTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        canvas = SceneKit::MakeCanvas("Canvas");
    }
    // The particle system goes on first: nothing assigns targetParticleSystem here, so the emitter
    // has to pick up the one on its own object.
    RainbowTubeGlowEmitter* Glow(Vector2 size) {
        GameObject* go = SceneKit::MakeRect("Glow", canvas, {0, 0}, size);
        go->AddComponent<ParticleSystem>();
        return go->AddComponent<RainbowTubeGlowEmitter>();
    }
    GameObject* canvas = nullptr;
};

TEST_F(BoardEffectsTest, GlowEmitsTwentyASecondOneEveryThirdFrame) {
    RainbowTubeGlowEmitter* glow = Glow({100, 400});
    ParticleSystem* ps = glow->targetParticleSystem.Get();
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(ps->main.maxParticles, 96);
    EXPECT_FALSE(ps->emission.enabled);
    EXPECT_EQ(ps->GetComponent<ParticleSystemRenderer>()->sortingLayerName, "Container");
    std::vector<int> emittedAt;
    // 20 a second at 1/60 s a frame owes a third of a particle per frame, so a whole one falls due
    // every third frame and 60 frames give 20.
    for (int frame = 1; frame <= 60; ++frame) {
        const int before = ps->totalEmitted();
        Step(1, 1.0 / 60);
        if (ps->totalEmitted() > before) emittedAt.push_back(frame);
    }
    EXPECT_EQ(ps->totalEmitted(), 20);
    ASSERT_GE(emittedAt.size(), 2u);
    EXPECT_EQ(emittedAt[1] - emittedAt[0], 3);

    glow->particlesPerSecond = 0;
    const int before = ps->totalEmitted();
    Step(60, 1.0 / 60);
    EXPECT_EQ(ps->totalEmitted(), before);
}

TEST_F(BoardEffectsTest, GlowBurstsMultiplyEachOwedParticle) {
    RainbowTubeGlowEmitter* glow = Glow({100, 400});
    glow->particlesPerBurst = 3;
    glow->particlesPerSecond = 10;
    // Ten steps of 0.1 s make one second: 10 particles owed, each released as a burst of 3, gives
    // 30.
    Step(10, 0.1);
    EXPECT_EQ(glow->targetParticleSystem->totalEmitted(), 30);
}

TEST_F(BoardEffectsTest, GlowEllipseFitsItsRectangle) {
    struct Case {
        Vector2 size;
        float rx, ry, scale;
    } cases[] = {
        {{100, 400}, 30, 180, 180.f / 175.f},
        {{40, 100}, 28, 90, 0.7f},
        {{400, 1000}, 180, 480, 1.35f},
    };
    // The expected radii agree with half of each side less 20: 100 by 400 gives 30 and 180. The
    // small rectangle would give 0 and 30, so it shows the lower limits 28 and 90. The size scale
    // is the vertical radius over 175, kept between 0.7 and 1.35: 90/175 is about 0.51 and becomes
    // 0.7, 480/175 is about 2.74 and becomes 1.35.
    for (const Case& c : cases) {
        RainbowTubeGlowEmitter* glow = Glow(c.size);
        const auto shape = glow->GetCurrentShape();
        EXPECT_NEAR(shape.radius.x, c.rx, 1e-3f) << c.size.x;
        EXPECT_NEAR(shape.radius.y, c.ry, 1e-3f) << c.size.y;
        EXPECT_NEAR(shape.sizeScale, c.scale, 1e-4f);
        EXPECT_NEAR(shape.center.x, 0, 1e-3f);
        EXPECT_NEAR(shape.center.y, 6, 1e-3f);
    }
    RainbowTubeGlowEmitter* loose = Glow({100, 400});
    loose->fitToRectTransform = false;
    // Without fitting, the rectangle is ignored and the plain radius applies, the same 175 that
    // divides the size scale.
    EXPECT_FLOAT_EQ(loose->GetCurrentShape().radius.y, 175.f);
}

TEST_F(BoardEffectsTest, GlowParticlesStartOnTheEllipseInThePalette) {
    RainbowTubeGlowEmitter* glow = Glow({100, 400});
    ParticleSystem* ps = glow->targetParticleSystem.Get();
    for (int i = 0; i < 40; ++i) glow->EmitOne();
    ASSERT_EQ(ps->particleCount(), 40);
    for (const auto& p : ps->particles()) {
        // Within the jitter of the ellipse (30, 180) around (0, 6).
        const float ex = p.position.x / 30, ey = (p.position.y - 6) / 180;
        const float r = std::sqrt(ex * ex + ey * ey);
        // The tolerance is 11 units set against the narrow half axis, about 0.37; along the tall
        // axis the same 11 units would move r by only about 0.06.
        EXPECT_NEAR(r, 1, 11.f / 30);
        EXPECT_FLOAT_EQ(p.startColor.a, 0.7f);
        EXPECT_GE(p.startLifetime, 0.55f);
        EXPECT_LE(p.startLifetime, 1.05f);
    }
}

TEST_F(BoardEffectsTest, StopGlowHidesAndPlayGlowShowsAgain) {
    RainbowTubeGlowEmitter* glow = Glow({100, 400});
    Step(10, 1.0 / 60);
    glow->StopGlow();
    EXPECT_FALSE(glow->gameObject()->activeSelf());
    EXPECT_EQ(glow->targetParticleSystem->particleCount(), 0);
    glow->PlayGlow();
    EXPECT_TRUE(glow->gameObject()->activeSelf());
    EXPECT_TRUE(glow->targetParticleSystem->isEmitting());
    // Ten frames at 20 a second owe 10/3 particles, so stopping catches a fraction still owed; it
    // must not carry over into the restarted glow.
    EXPECT_FLOAT_EQ(glow->emissionAccumulator, 0.f);
}

TEST_F(BoardEffectsTest, EdgeFadesInOverPointFourSecondsAndRestartsWhenEnabledAgain) {
    Image* img = SceneKit::MakeImage("IMG_Edge", canvas, {0, 0}, {120, 420}, Color::white(), "tube");
    auto shared = std::make_shared<Material>(Shaders::RainbowPolarEdge);
    // The material has to be on the image before the controller is added, since the controller
    // copies the one it finds and keeps the original to give back.
    img->SetMaterial(shared);
    auto* edge = img->gameObject()->AddComponent<UIRainbowTubePolarEdgeController>();
    ASSERT_NE(img->material(), shared) << "a private copy";
    EXPECT_EQ(edge->originalMaterial, shared);
    auto opacity = [img] { return img->material()->GetFloat("_RainbowOpacity"); };
    EXPECT_FLOAT_EQ(opacity(), 0.f);
    EXPECT_FLOAT_EQ(img->material()->GetFloat("_AngularRepeat"), 3.f);
    EXPECT_EQ(img->material()->GetVector("_PolarCenter"), (Vector4{0.5f, 0.55f, 0, 0}));
    Step(1, 0.1);
    // The fade is linear over 0.4 s: 0.1 s gives 0.25, and three more steps reach 1 and end it.
    EXPECT_NEAR(opacity(), 0.25f, 1e-5f);
    Step(3, 0.1);
    EXPECT_FLOAT_EQ(opacity(), 1.f);
    EXPECT_FALSE(edge->isFading);
    EXPECT_FALSE(shared->HasProperty("_RainbowOpacity")) << "the shared material is left alone";

    img->gameObject()->SetActive(false);
    img->gameObject()->SetActive(true);
    EXPECT_FLOAT_EQ(opacity(), 0.f);
    Step(2, 0.1);
    EXPECT_NEAR(opacity(), 0.5f, 1e-5f);
    edge->ShowImmediately();
    EXPECT_FLOAT_EQ(opacity(), 1.f);

    engine::DestroyImmediate(edge);
    EXPECT_EQ(img->material(), shared) << "the original is given back";
}

TEST_F(BoardEffectsTest, DissolveWritesItsValuesToAPrivateCopy) {
    Image* img = SceneKit::MakeImage("IMG_Piece", canvas, {0, 0}, {200, 200}, Color::white(), "card");
    auto shared = std::make_shared<Material>(Shaders::Dissolve);
    img->SetMaterial(shared);
    auto* anim = img->gameObject()->AddComponent<UIDissolveAnim>();
    ASSERT_NE(img->material(), shared);
    EXPECT_FLOAT_EQ(img->material()->GetFloat("_LineWidth"), 0.1f);
    anim->DissolveThreshold = 0.4f;
    anim->DissolveColor = Color(1, 0, 0, 1);
    anim->Apply();
    EXPECT_FLOAT_EQ(img->material()->GetFloat("_DissolveThreshold"), 0.4f);
    EXPECT_EQ(img->material()->GetColor("_DissolveColor"), Color(1, 0, 0, 1));
    EXPECT_FALSE(shared->HasProperty("_DissolveThreshold"));

    Image* plain = SceneKit::MakeImage("IMG_Plain", canvas, {0, 0}, {10, 10}, Color::white());
    plain->gameObject()->AddComponent<UIDissolveAnim>()->Apply();  // no material: nothing to write
    EXPECT_EQ(plain->material(), nullptr);
}

// An animator writing to the dissolving image makes it write its values again.
TEST_F(BoardEffectsTest, DissolveAppliesAgainAfterEachAnimatedWrite) {
    Image* img = SceneKit::MakeImage("IMG_Piece", canvas, {0, 0}, {200, 200}, Color::white(), "card");
    img->SetMaterial(std::make_shared<Material>(Shaders::Dissolve));
    auto* anim = img->gameObject()->AddComponent<UIDissolveAnim>();
    auto clip = std::make_shared<AnimationClip>("Fade", 1.f, true);
    // The curve drives alpha, not the threshold, so the threshold can reach the material only
    // through the component reacting to the alpha write.
    clip->SetCurve("", AnimatedProperty::Alpha, AnimationCurve::Linear(0, 1, 1, 0.5f));
    auto ctrl = std::make_shared<AnimatorController>("Dissolve");
    ctrl->AddLayer("Base Layer").AddState("Play", clip);
    img->gameObject()->AddComponent<Animator>()->SetController(ctrl);
    Step();
    anim->DissolveThreshold = 0.6f;  // as an animation of the value would set it
    EXPECT_FLOAT_EQ(img->material()->GetFloat("_DissolveThreshold"), 0.f);
    Step();
    EXPECT_FLOAT_EQ(img->material()->GetFloat("_DissolveThreshold"), 0.6f);
}

// Every effect's particle renderer takes the layer and order.
TEST_F(BoardEffectsTest, RenderSortingSetReachesEveryRenderer) {
    GameObject* fx = SceneKit::MakeRect("Effect", canvas, {0, 0}, {10, 10});
    auto* colours = fx->AddComponent<EffectColorCtrl>();
    std::vector<ParticleSystem*> systems;
    for (int i = 0; i < 2; ++i) {
        GameObject* part = SceneKit::MakeRect("PS" + std::to_string(i), fx, {0, 0}, {10, 10});
        systems.push_back(part->AddComponent<ParticleSystem>());
        EffectColorCtrl::Effect e;
        e.effectPS = systems.back();
        colours->effectList.push_back(e);
    }
    colours->RenderSortingSet("UI", 1);
    for (ParticleSystem* ps : systems) {
        auto* r = ps->GetComponent<ParticleSystemRenderer>();
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->sortingLayerName, "UI");
        EXPECT_EQ(r->sortingOrder, 1);
    }
}

TEST_F(BoardEffectsTest, GlowParticleRotationIsInRadians) {
    RainbowTubeGlowEmitter* glow = Glow({100, 400});
    for (int i = 0; i < 200; ++i) glow->EmitOne();
    float most = 0;
    for (const auto& p : glow->targetParticleSystem->particles()) {
        EXPECT_GE(p.rotation, 0.f);
        most = std::max(most, p.rotation);
    }
    EXPECT_LT(most, 2 * Mathf::PI);
    // With this many draws over a full turn, one past half a turn is all but certain, so the lower
    // bound does not make the test flaky.
    EXPECT_GT(most, Mathf::PI) << "drawn over the whole turn";
}

TEST_F(BoardEffectsTest, TrialSkinTableKeepsTheFirstEntryOfALevel) {
    GameObject* host = GameObject::Create("Themes");
    host->SetActive(false);
    auto* exp = host->AddComponent<BallThemeExperience>();
    // Level 5 is listed twice, with 3 and then 9, and the lookup must return 3; a level without an
    // entry gives -1. The list is filled while the host is inactive so that it is complete when
    // the component wakes.
    exp->expInfoList = {{5, 3}, {7, 12}, {5, 9}};
    host->SetActive(true);
    ASSERT_EQ(BallThemeExperience::Instance(), exp);
    EXPECT_EQ(exp->GetExpIndex(5), 3);
    EXPECT_EQ(exp->GetExpIndex(7), 12);
    EXPECT_EQ(exp->GetExpIndex(6), -1);
    DestroyImmediate(host);
    EXPECT_EQ(BallThemeExperience::Instance(), nullptr);
}

// The renderer draws what the two materials ask for: rainbow colours along the edge, and a cut
// with a coloured line through a dissolving card.
TEST_F(BoardEffectsTest, RendererDrawsTheMaterials) {
    SceneKit::MakeImage("IMG_Back", canvas, {0, 0}, {750, 1334}, Color(0.1f, 0.1f, 0.2f, 1), "rect");
    Image* edge = SceneKit::MakeImage("IMG_Edge", canvas, {-180, 0}, {220, 700}, Color::white(), "tube");
    edge->SetMaterial(std::make_shared<Material>(Shaders::RainbowPolarEdge));
    auto* ctrl = edge->gameObject()->AddComponent<UIRainbowTubePolarEdgeController>();
    // No frame is stepped in this test, so without this call the fade would still hold the rainbow
    // at opacity 0.
    ctrl->ShowImmediately();
    Image* card = SceneKit::MakeImage("IMG_Card", canvas, {200, 0}, {300, 300}, Color(0.9f, 0.9f, 0.9f, 1), "card");
    card->SetMaterial(std::make_shared<Material>(Shaders::Dissolve));
    auto* dissolve = card->gameObject()->AddComponent<UIDissolveAnim>();
    dissolve->DissolveThreshold = 0.45f;
    dissolve->Apply();

    SoftwareRenderer renderer;
    // The frame is half the size of the 750 by 1334 background, so Letterbox converts the canvas
    // coordinates used below into pixels.
    PixelBuffer frame(375, 667);
    renderer.Render(frame);
    // Setting the variable to a path saves the frame for viewing; the checks below run either way.
    if (const char* out = std::getenv("BALLSORT_EFFECTS_PNG")) {
        engine::png::Write(out, frame);
    }
    // Along the edge's left border: several distinct hues.
    int reddish = 0, greenish = 0, bluish = 0;
    const Letterbox box = Letterbox::Fit(375, 667);
    for (float y = -330; y <= 330; y += 10) {
        // The edge image is centred at 375 - 180 and is 220 wide, so its left border lies 110 from
        // the centre; 105 samples 5 units inside it.
        const Vector2 px = box.ToPixel({375 - 180 - 105, 667 + y});
        const Rgba8 c = Rgba8::From(frame.row(static_cast<int>(px.y))[static_cast<int>(px.x)]);
        // A hue counts only when it leads both others by more than 40. The background is about
        // (26, 26, 51), a lead of 25, so it cannot pass for blue.
        if (c.r > c.g + 40 && c.r > c.b + 40) ++reddish;
        if (c.g > c.r + 40 && c.g > c.b + 40) ++greenish;
        if (c.b > c.r + 40 && c.b > c.g + 40) ++bluish;
    }
    EXPECT_GT(reddish, 0);
    EXPECT_GT(greenish, 0);
    EXPECT_GT(bluish, 0);
    // The card: some of it cut away (background shows), some kept, some of the blue line.
    int cut = 0, kept = 0, line = 0;
    for (float y = -140; y <= 140; y += 7)
        for (float x = -140; x <= 140; x += 7) {
            const Vector2 px = box.ToPixel({375 + 200 + x, 667 + y});
            const Rgba8 c = Rgba8::From(frame.row(static_cast<int>(px.y))[static_cast<int>(px.x)]);
            // Where red and green are dark, strong blue means the cut line and weak blue, like the
            // background's 51, means cut away. The card's own 0.9 grey is about 230 and counts as
            // kept; blended pixels in between are not counted.
            if (c.r < 60 && c.g < 60) (c.b > 150 ? line : cut)++;
            else if (c.r > 200 && c.g > 200) ++kept;
        }
    EXPECT_GT(cut, 0);
    EXPECT_GT(kept, 0);
    EXPECT_GT(line, 0);
}

}  // namespace
