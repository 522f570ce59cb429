/*
 * Checks particle emission by call, by rate and by burst, then stopping, pausing, the particle cap
 * and the modules that act over a particle's life. Make builds each system so that it stays idle
 * until a test calls Play or Emit; Step or Simulate then moves time on. The gradient test at the
 * end works on plain values and needs no scene.
 */
#include "engine/ParticleSystem.h"

#include "engine/Engine.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

class ParticleTest : public EngineTest {
protected:
    ParticleSystem* Make(const char* name = "Fx", GameObject* parent = nullptr) {
        GameObject* go = GameObject::Create(name, parent);
        // Switched off while the component is added and set up, so playOnAwake and the seed are in
        // place before the object becomes active. The fixed seed keeps random choices repeatable.
        go->SetActive(false);
        auto* ps = go->AddComponent<ParticleSystem>();
        ps->main.playOnAwake = false;
        ps->randomSeed = 7;
        go->SetActive(true);
        return ps;
    }
};

TEST_F(ParticleTest, ARendererComesWithEverySystem) {
    auto* ps = Make();
    // Make adds no renderer, so this one must have come with the ParticleSystem.
    auto* r = ps->gameObject()->GetComponent<ParticleSystemRenderer>();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->sortingLayerName, "Default");
    EXPECT_FALSE(ps->isPlaying());
    EXPECT_TRUE(ps->isStopped());
}

TEST_F(ParticleTest, EmitWithParametersOverridesTheModules) {
    auto* ps = Make();
    ps->main.startColor = Color(1, 0, 0, 1);
    ParticleSystem::EmitParams p;
    p.position = Vector3(3, 4, 0);
    p.velocity = Vector3(10, 0, 0);
    p.startLifetime = 0.5f;
    p.startSize = 24;
    p.startColor = Color(0, 1, 0, 0.7f);
    ps->Emit(p, 2);
    ASSERT_EQ(ps->particleCount(), 2);
    const auto& q = ps->particles()[0];
    EXPECT_EQ(q.position, Vector3(3, 4, 0));
    EXPECT_FLOAT_EQ(q.startSize, 24);
    EXPECT_EQ(q.startColor, Color(0, 1, 0, 0.7f));
    ASSERT_EQ(ps->calls().size(), 1u);
    EXPECT_EQ(ps->calls()[0].kind, ParticleSystem::CallKind::Emit);
    EXPECT_EQ(ps->calls()[0].count, 2);
    ASSERT_TRUE(ps->calls()[0].params.has_value());

    // A quarter second at speed 10 moves x from 3 to 5.5.
    Step(1, 0.25);
    EXPECT_NEAR(ps->particles()[0].position.x, 5.5f, 1e-4);
    EXPECT_TRUE(ps->isPlaying());  // particles alive
    // The age is now 0.55 s, past the 0.5 s lifetime.
    Step(1, 0.3);
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_FALSE(ps->isPlaying());

    ps->Emit(1);  // no parameters: the module's start colour
    EXPECT_EQ(ps->particles()[0].startColor, Color(1, 0, 0, 1));
}

TEST_F(ParticleTest, RateOverTimeAndBurstsEmitWhilePlaying) {
    auto* ps = Make();
    ps->emission.rateOverTime = 20.f;
    ps->emission.bursts = {{0.f, 5}, {0.5f, 3}};
    ps->main.startLifetime = 10.f;
    ps->main.duration = 1.f;
    ps->main.loop = false;
    ps->Play();
    EXPECT_EQ(ps->particleCount(), 5);  // the burst at the start
    // 66 frames make 1.1 s, just past the 1 s duration. The total is 20 + 5 + 3 = 28, or 29 with
    // the extra one, hence 28.5 give or take 1.
    Step(66, 1.0 / 60);
    // 20 a second for 1 s, plus both bursts (the frame that crosses the end may add one).
    EXPECT_NEAR(ps->totalEmitted(), 28.5, 1);
    EXPECT_FALSE(ps->isEmitting());  // a system that does not loop ends its emission after its duration
    EXPECT_TRUE(ps->isPlaying());    // but plays on while particles live
}

TEST_F(ParticleTest, StopKeepsOrClearsParticlesAndSpreadsToChildren) {
    auto* ps = Make("Effect");
    auto* child = Make("Streamers", ps->gameObject());
    ps->main.startLifetime = 5.f;
    child->main.startLifetime = 5.f;
    ps->Play();
    EXPECT_TRUE(child->isEmitting());
    Step(1, 0.5);
    ASSERT_GT(ps->particleCount(), 0);
    // Without arguments, Stop reaches the children and ends emission but lets live particles run
    // on.
    ps->Stop();
    EXPECT_FALSE(child->isEmitting());
    EXPECT_GT(ps->particleCount(), 0);
    EXPECT_TRUE(ps->isPlaying());
    // The false keeps the call to this system, so the child's particles must survive it.
    ps->Stop(false, ParticleSystemStopBehavior::StopEmittingAndClear);
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_GT(child->particleCount(), 0);
    ps->Clear();
    EXPECT_EQ(child->particleCount(), 0);
    EXPECT_EQ(child->CallCount(ParticleSystem::CallKind::Play), 1);
}

TEST_F(ParticleTest, PauseFreezesAndSwitchingOffClears) {
    auto* ps = Make();
    ps->main.startLifetime = 5.f;
    ps->Play();
    Step(1, 0.5);
    int n = ps->particleCount();
    ps->Pause();
    EXPECT_TRUE(ps->isPaused());
    EXPECT_FALSE(ps->isPlaying());
    // With a 5 s lifetime no particle can die in this step, so an unchanged count also means
    // nothing was emitted.
    Step(1, 0.5);
    EXPECT_EQ(ps->particleCount(), n);
    ps->Play();
    EXPECT_TRUE(ps->isEmitting());
    ps->gameObject()->SetActive(false);
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_FALSE(ps->isPlaying());
}

TEST_F(ParticleTest, MaxParticlesCapsEmission) {
    auto* ps = Make();
    ps->main.maxParticles = 3;
    ps->Emit(10);
    EXPECT_EQ(ps->particleCount(), 3);
}

TEST_F(ParticleTest, LifetimeModulesShapeColourAndSize) {
    auto* ps = Make();
    ps->colorOverLifetime.enabled = true;
    Gradient g;
    // Colour keys come first, then alpha keys, each as value and time: alpha rises from 0 to 1 at
    // 0.16 of the life, then falls to 0. AddKey below takes the time first.
    g.SetKeys({{Color::white(), 0}, {Color::white(), 1}}, {{0, 0}, {1, 0.16f}, {0, 1}});
    ps->colorOverLifetime.color = g;
    ps->sizeOverLifetime.enabled = true;
    AnimationCurve size;
    size.AddKey(0, 0.25f);
    size.AddKey(0.18f, 1);
    size.AddKey(1, 0);
    ps->sizeOverLifetime.size = MinMaxCurve(1.f, size);
    ParticleSystem::EmitParams p;
    p.startLifetime = 1;
    p.startSize = 20;
    p.startColor = Color(1, 1, 1, 0.7f);
    ps->Emit(p, 1);
    const auto& q = ps->particles()[0];
    EXPECT_FLOAT_EQ(ps->GetCurrentColor(q).a, 0.f);
    // The curve scales the start size: 20 * 0.25 = 5 at age zero.
    EXPECT_FLOAT_EQ(ps->GetCurrentSize(q), 5.f);
    // With a 1 s lifetime this lands on the alpha peak, so the start alpha of 0.7 comes through
    // whole. The particle is looked up again rather than read through q.
    ps->Simulate(0.16f);
    EXPECT_NEAR(ps->GetCurrentColor(ps->particles()[0]).a, 0.7f, 1e-3);
}

TEST(GradientTest, BlendsAndSteps) {
    Gradient g;
    g.SetKeys({{Color(1, 0, 0, 1), 0}, {Color(0, 0, 1, 1), 1}}, {{1, 0}, {0, 1}});
    Color mid = g.Evaluate(0.5f);
    EXPECT_FLOAT_EQ(mid.r, 0.5f);
    EXPECT_FLOAT_EQ(mid.b, 0.5f);
    EXPECT_FLOAT_EQ(mid.a, 0.5f);
    g.mode = GradientMode::Fixed;
    // Fixed does not blend: between two keys it gives the later one, here full blue.
    EXPECT_FLOAT_EQ(g.Evaluate(0.5f).b, 1.f);
    MinMaxGradient two(Color(0, 0, 0, 1), Color(1, 1, 1, 1));
    // The second argument picks the point between the two colours: a quarter of the way from 0 to
    // 1.
    EXPECT_FLOAT_EQ(two.Evaluate(0, 0.25f).g, 0.25f);
}

}  // namespace
