/*
 * Emits particles by hand along an ellipse instead of using the particle system's own emission.
 * Configure prepares the system in Awake and again on each enable; Update turns frame time into a
 * particle count, and EmitOne places each particle on the ellipse that GetCurrentShape works out
 * afresh. emissionAccumulator carries the owed fraction from frame to frame and returns to zero on
 * every start.
 */
#include "Scripts/EffectCtrl/RainbowTubeGlowEmitter.h"

#include <algorithm>
#include <cmath>

#include "engine/GameObject.h"
#include "engine/Time.h"

namespace {
constexpr float kTwoPi = 6.28318530718f;
}

// Fills in only the references that are unset, so ones assigned beforehand are kept.
// fitRectTransform is left alone; GetCurrentShape uses the object's own rectangle when it is
// unset.
void RainbowTubeGlowEmitter::FindParts() {
    if (!targetParticleSystem) targetParticleSystem = GetComponent<engine::ParticleSystem>();
    if (!targetRenderer) targetRenderer = GetComponent<engine::ParticleSystemRenderer>();
    if (!selfRectTransform) selfRectTransform = GetComponent<engine::RectTransform>();
}

void RainbowTubeGlowEmitter::Configure() {
    FindParts();
    engine::ParticleSystem* ps = targetParticleSystem.Get();
    if (!ps) return;
    ps->main.loop = true;
    ps->main.playOnAwake = false;
    ps->main.simulationSpace = engine::ParticleSystemSimulationSpace::Local;
    ps->main.scalingMode = engine::ParticleSystemScalingMode::Hierarchy;
    // Lifetime, speed and size here are only defaults: EmitOne gives each particle its own
    // lifetime, velocity and size.
    ps->main.startLifetime = 1.f;
    ps->main.startSpeed = 0.f;
    ps->main.startSize = 24.f;
    ps->main.maxParticles = 96;
    // Must stay off, or the system would add its own particles to those counted out by Update.
    ps->emission.enabled = false;
    ps->shape.enabled = false;
    ps->trails.enabled = false;
    engine::Gradient fade;
    // Colour keys stay white so that the palette colour shows unchanged; only alpha moves, from 0
    // to full at 16% of the life and back to 0.
    fade.SetKeys({{engine::Color::white(), 0}, {engine::Color::white(), 0.45f}, {engine::Color::white(), 1}},
                 {{0, 0}, {1, 0.16f}, {0, 1}});
    ps->colorOverLifetime.enabled = true;
    ps->colorOverLifetime.color = fade;
    engine::AnimationCurve size;
    // A particle of size 20 starts at 5, reaches 20 at 18% of its life and shrinks to nothing.
    size.AddKey(0, 0.25f);
    size.AddKey(0.18f, 1);
    size.AddKey(1, 0);
    ps->sizeOverLifetime.enabled = true;
    ps->sizeOverLifetime.size = engine::MinMaxCurve(1.f, size);
    if (engine::ParticleSystemRenderer* r = targetRenderer.Get()) {
        if (particleMaterial) r->material = particleMaterial;
        r->sortingLayerName = sortingLayerName;
        r->sortingOrder = sortingOrder;
        r->renderMode = engine::ParticleSystemRenderMode::Billboard;
        r->maxParticleSize = 0.5f;
    }
}

void RainbowTubeGlowEmitter::Awake() {
    Configure();
    if (engine::ParticleSystem* ps = targetParticleSystem.Get()) {
        ps->Stop(true, engine::ParticleSystemStopBehavior::StopEmittingAndClear);
        ps->Clear();
    }
}

void RainbowTubeGlowEmitter::OnEnable() {
    Configure();
    // Drops the fraction owed from before the object was hidden.
    emissionAccumulator = 0;
    if (engine::ParticleSystem* ps = targetParticleSystem.Get()) {
        ps->Clear();
        ps->Play();
    }
}

void RainbowTubeGlowEmitter::OnDisable() {
    if (engine::ParticleSystem* ps = targetParticleSystem.Get()) {
        ps->Stop(true, engine::ParticleSystemStopBehavior::StopEmittingAndClear);
        ps->Clear();
    }
}

void RainbowTubeGlowEmitter::PlayGlow() {
    if (!gameObject()->activeSelf()) {
        gameObject()->SetActive(true);  // enabling starts the glow
        return;
    }
    // An object already active gets no OnEnable from SetActive, so the restart is done here.
    emissionAccumulator = 0;
    FindParts();
    if (engine::ParticleSystem* ps = targetParticleSystem.Get()) {
        ps->Clear();
        ps->Play();
    }
}

void RainbowTubeGlowEmitter::StopGlow() {
    if (engine::ParticleSystem* ps = targetParticleSystem.Get()) {
        ps->Stop(true, engine::ParticleSystemStopBehavior::StopEmittingAndClear);
        ps->Clear();
    }
    if (gameObject()->activeSelf()) gameObject()->SetActive(false);
}

// Without fitting, a usable rectangle or the needed transforms, the configured ellipse is returned
// at scale 1. Otherwise the radii are measured in the rectangle's space and converted to this
// object's space. With both spaces alike, a 200 x 400 rectangle gives radii 80 and 180 and a scale
// of 180 / 175, about 1.03.
RainbowTubeGlowEmitter::GlowShape RainbowTubeGlowEmitter::GetCurrentShape() const {
    GlowShape shape{ellipseCenter, ellipseRadius, 1};
    engine::RectTransform* fit = fitRectTransform ? fitRectTransform.Get() : selfRectTransform.Get();
    engine::RectTransform* self = selfRectTransform.Get();
    if (!fitToRectTransform || !fit || !self) return shape;
    const engine::Rect r = fit->rect();
    if (r.width <= 0 || r.height <= 0) return shape;
    const engine::Vector2 mid = r.center();
    const engine::Vector3 centreInFit{mid.x + ellipseCenter.x, mid.y + ellipseCenter.y, 0};
    const engine::Vector3 centreWorld = fit->TransformPoint(centreInFit);
    const engine::Vector3 c = self->InverseTransformPoint(centreWorld);
    const float rx = std::max(minimumEllipseRadius.x, r.width / 2 - rectPadding.x);
    const float ry = std::max(minimumEllipseRadius.y, r.height / 2 - rectPadding.y);
    // Converts a point at the given offset and measures its distance from the converted centre, so
    // scale and rotation between the two transforms count: at twice the scale, a radius of 80
    // becomes 160.
    auto distanceTo = [&](engine::Vector3 offset) {
        const engine::Vector3 p = self->InverseTransformPoint(
            fit->TransformPoint({centreInFit.x + offset.x, centreInFit.y + offset.y, 0}));
        const float dx = p.x - c.x, dy = p.y - c.y;
        return std::sqrt(dx * dx + dy * dy);
    };
    shape.center = {c.x, c.y};
    shape.radius = {std::max(minimumEllipseRadius.x, distanceTo({rx, 0, 0})),
                    std::max(minimumEllipseRadius.y, distanceTo({0, ry, 0}))};
    // The floor of 1 prevents division by zero. std::clamp needs sizeScaleClamp.x to be no greater
    // than sizeScaleClamp.y.
    const float s = shape.radius.y / std::max(ellipseRadius.y, 1.f);
    shape.sizeScale = std::clamp(s, sizeScaleClamp.x, sizeScaleClamp.y);
    return shape;
}

void RainbowTubeGlowEmitter::Update() {
    if (!targetParticleSystem || particlesPerSecond <= 0) return;
    emissionAccumulator += engine::Time::deltaTime() * particlesPerSecond;
    const int n = static_cast<int>(std::floor(emissionAccumulator));
    if (n <= 0) return;
    // Only whole particles are paid off. At 20 a second, a frame of 0.125 s owes 2.5: two are
    // emitted and 0.5 stays. The burst factor multiplies the count afterwards and does not touch
    // the debt.
    emissionAccumulator -= static_cast<float>(n);
    const int count = n * std::max(1, particlesPerBurst);
    for (int i = 0; i < count; ++i) EmitOne();
}

void RainbowTubeGlowEmitter::EmitOne() {
    engine::ParticleSystem* ps = targetParticleSystem.Get();
    if (!ps) return;
    const GlowShape shape = GetCurrentShape();
    engine::RandomSource& rng = Rng();
    const float theta = rng.Range(0.f, kTwoPi);
    const engine::Vector2 d{std::cos(theta), std::sin(theta)};
    // Dividing the direction by the radii and normalising gives the ellipse's outward normal,
    // which differs from the direction from the centre. With radii 80 and 180 at 45 degrees, m is
    // about (0.91, 0.41).
    engine::Vector2 m{d.x / std::max(shape.radius.x, 0.001f), d.y / std::max(shape.radius.y, 0.001f)};
    const float len = std::sqrt(m.x * m.x + m.y * m.y);
    m = len > 1e-5f ? engine::Vector2{m.x / len, m.y / len} : engine::Vector2{0, 0};
    const float jitter = rng.Range(-edgeJitter, edgeJitter);
    const float speed = rng.Range(speedRange.x, speedRange.y);
    const float swirl = rng.Range(-swirlSpeed, swirlSpeed);
    engine::Color colour = rainbowPalette[static_cast<size_t>(rng.Range(0, static_cast<int>(rainbowPalette.size())))];
    colour.a = alpha;
    const float s = shape.sizeScale;
    engine::ParticleSystem::EmitParams p;
    p.position = engine::Vector3{shape.center.x + d.x * shape.radius.x + m.x * jitter * s,
                                 shape.center.y + d.y * shape.radius.y + m.y * jitter * s, 0};
    // Speed runs along the normal and swirl along the tangent (-m.y, m.x). Swirl is drawn from
    // both signs, so particles drift either way round.
    p.velocity = engine::Vector3{s * (speed * m.x + swirl * -m.y), s * (speed * m.y + swirl * m.x), 0};
    p.startColor = colour;
    p.startLifetime = rng.Range(lifetimeRange.x, lifetimeRange.y);
    p.startSize = s * rng.Range(sizeRange.x, sizeRange.y);
    p.rotation = rng.Range(0.f, 2 * engine::Mathf::PI);  // a turn in radians
    ps->Emit(p, 1);
}
