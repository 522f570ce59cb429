#pragma once
// Particle systems: scripted emission (Play, Stop, Emit with parameters), a main module (start
// colour, size, speed, lifetime), emission over time and bursts, colour and size over lifetime.
// Headless nothing is drawn: the particles are simulated (the window draws them as dots) and
// every call is recorded so that tests can read what played.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Animator.h"  // AnimationCurve
#include "engine/Component.h"
#include "engine/Material.h"
#include "engine/Math.h"
#include "engine/Random.h"

namespace engine {

// ---------------------------------------------------------------- gradients and min-max values

struct GradientColorKey {
    Color color;
    float time = 0;
};
struct GradientAlphaKey {
    float alpha = 1;
    float time = 0;
};
enum class GradientMode { Blend, Fixed };

// Colour over 0..1: colour keys and alpha keys, blended (or stepped with Fixed).
class Gradient {
public:
    GradientMode mode = GradientMode::Blend;
    void SetKeys(std::vector<GradientColorKey> colorKeys, std::vector<GradientAlphaKey> alphaKeys);
    const std::vector<GradientColorKey>& colorKeys() const { return colorKeys_; }
    const std::vector<GradientAlphaKey>& alphaKeys() const { return alphaKeys_; }
    // White when there are no keys.
    Color Evaluate(float time) const;

private:
    std::vector<GradientColorKey> colorKeys_{{Color::white(), 0}, {Color::white(), 1}};
    std::vector<GradientAlphaKey> alphaKeys_{{1, 0}, {1, 1}};
};

enum class ParticleSystemGradientMode { Color, Gradient, TwoColors, TwoGradients, RandomColor };

struct MinMaxGradient {
    ParticleSystemGradientMode mode = ParticleSystemGradientMode::Color;
    engine::Color color = engine::Color::white();
    engine::Color colorMin = engine::Color::white();
    engine::Color colorMax = engine::Color::white();
    engine::Gradient gradient;
    engine::Gradient gradientMin;
    engine::Gradient gradientMax;

    MinMaxGradient() = default;
    MinMaxGradient(engine::Color c) : mode(ParticleSystemGradientMode::Color), color(c) {}
    MinMaxGradient(engine::Color a, engine::Color b) : mode(ParticleSystemGradientMode::TwoColors), colorMin(a), colorMax(b) {}
    MinMaxGradient(engine::Gradient g) : mode(ParticleSystemGradientMode::Gradient), gradient(std::move(g)) {}
    MinMaxGradient(engine::Gradient a, engine::Gradient b)
        : mode(ParticleSystemGradientMode::TwoGradients), gradientMin(std::move(a)), gradientMax(std::move(b)) {}

    // t: position along a gradient (particle age fraction, or the system's time fraction);
    // lerp: the particle's own random factor 0..1 between the two ends.
    engine::Color Evaluate(float t, float lerp = 0) const;
};

enum class ParticleSystemCurveMode { Constant, Curve, TwoCurves, TwoConstants };

struct MinMaxCurve {
    ParticleSystemCurveMode mode = ParticleSystemCurveMode::Constant;
    float constant = 0;
    float constantMin = 0;
    float constantMax = 0;
    float curveMultiplier = 1;
    AnimationCurve curve;
    AnimationCurve curveMin;
    AnimationCurve curveMax;

    MinMaxCurve() = default;
    MinMaxCurve(float c) : mode(ParticleSystemCurveMode::Constant), constant(c) {}
    MinMaxCurve(float lo, float hi) : mode(ParticleSystemCurveMode::TwoConstants), constantMin(lo), constantMax(hi) {}
    MinMaxCurve(float multiplier, AnimationCurve c)
        : mode(ParticleSystemCurveMode::Curve), curveMultiplier(multiplier), curve(std::move(c)) {}

    float Evaluate(float t, float lerp = 0) const;
};

enum class ParticleSystemSimulationSpace { Local, World, Custom };
enum class ParticleSystemScalingMode { Hierarchy, Local, Shape };
enum class ParticleSystemStopBehavior { StopEmittingAndClear, StopEmitting };
enum class ParticleSystemRenderMode { Billboard, Stretch, HorizontalBillboard, VerticalBillboard, Mesh, None };

// ---------------------------------------------------------------- the system

class ParticleSystem : public Component {
public:
    struct MainModule {
        float duration = 5.f;
        bool loop = true;
        bool playOnAwake = true;
        MinMaxCurve startLifetime{5.f};
        MinMaxCurve startSpeed{5.f};
        MinMaxCurve startSize{1.f};
        MinMaxCurve startRotation{0.f};  // radians
        MinMaxGradient startColor{Color::white()};
        ParticleSystemSimulationSpace simulationSpace = ParticleSystemSimulationSpace::Local;
        ParticleSystemScalingMode scalingMode = ParticleSystemScalingMode::Local;
        int maxParticles = 1000;
        float simulationSpeed = 1.f;
        bool useUnscaledTime = false;
    };
    struct Burst {
        float time = 0;
        int count = 1;
    };
    struct EmissionModule {
        bool enabled = true;
        MinMaxCurve rateOverTime{10.f};
        std::vector<Burst> bursts;
    };
    struct ShapeModule {
        bool enabled = true;
        float radius = 1.f;  // particles start on a disc of this radius, heading outwards
    };
    struct TrailModule {
        bool enabled = false;
    };
    struct ColorOverLifetimeModule {
        bool enabled = false;
        MinMaxGradient color;
    };
    struct SizeOverLifetimeModule {
        bool enabled = false;
        MinMaxCurve size{1.f};
    };

    // What Emit(params, n) overrides; unset fields come from the modules.
    struct EmitParams {
        std::optional<Vector3> position;
        std::optional<Vector3> velocity;
        std::optional<float> startLifetime;
        std::optional<float> startSize;
        std::optional<Color> startColor;
        std::optional<float> rotation;  // degrees
        bool applyShapeToPosition = false;
    };

    struct Particle {
        Vector3 position;  // in the simulation space
        Vector3 velocity;
        float startLifetime = 1;
        float remainingLifetime = 1;
        float startSize = 1;
        Color startColor = Color::white();
        float rotation = 0;  // degrees
        float randomLerp = 0;
        float age() const { return startLifetime - remainingLifetime; }
    };

    enum class CallKind { Play, Stop, Pause, Clear, Emit };
    struct CallRecord {
        CallKind kind;
        int count = 0;  // particles asked for by Emit
        int frame = 0;
        std::optional<EmitParams> params;
    };

    MainModule main;
    EmissionModule emission;
    ShapeModule shape;
    TrailModule trails;
    ColorOverLifetimeModule colorOverLifetime;
    SizeOverLifetimeModule sizeOverLifetime;
    uint32_t randomSeed = 0;  // 0: a seed from the object's id

    // The calls spread to the particle systems below this one unless withChildren is false.
    void Play(bool withChildren = true);
    void Stop(bool withChildren = true, ParticleSystemStopBehavior behavior = ParticleSystemStopBehavior::StopEmitting);
    void Pause(bool withChildren = true);
    void Clear(bool withChildren = true);
    void Emit(int count);
    void Emit(const EmitParams& params, int count);
    // Advances the simulation by the given seconds at once.
    void Simulate(float seconds);

    // Playing, or stopped but with particles still alive.
    bool isPlaying() const;
    bool isEmitting() const { return playing_ && !paused_; }
    bool isPaused() const { return paused_; }
    bool isStopped() const { return !playing_ && !paused_ && particles_.empty(); }
    int particleCount() const { return static_cast<int>(particles_.size()); }
    // Seconds into the current cycle of `main.duration`.
    float time() const { return time_; }
    const std::vector<Particle>& particles() const { return particles_; }
    // Colour and size of a particle now, after the lifetime modules.
    Color GetCurrentColor(const Particle& p) const;
    float GetCurrentSize(const Particle& p) const;

    const std::vector<CallRecord>& calls() const { return calls_; }
    int CallCount(CallKind kind) const;
    // Particles emitted since creation.
    int totalEmitted() const { return totalEmitted_; }
    void ClearCalls() { calls_.clear(); }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    std::vector<ParticleSystem*> Targets(bool withChildren);
    void SpawnOne(const EmitParams* params);
    void Step(float dt);
    RandomSource& Rng();

    bool playing_ = false;
    bool paused_ = false;
    float time_ = 0;
    float totalTime_ = 0;
    float emitAccumulator_ = 0;
    int totalEmitted_ = 0;
    std::vector<Particle> particles_;
    std::vector<CallRecord> calls_;
    std::unique_ptr<RandomSource> rng_;
};

// How a particle system is drawn; added beside every particle system.
class ParticleSystemRenderer : public Component {
public:
    MaterialPtr material;
    std::string sortingLayerName = "Default";
    int sortingOrder = 0;
    ParticleSystemRenderMode renderMode = ParticleSystemRenderMode::Billboard;
    float maxParticleSize = 0.5f;
};

}  // namespace engine
