#pragma once
// RainbowTubeGlowEmitter: rainbow sparks around the rainbow tube.  Particles are emitted one by one
// on an ellipse fitted to a rectangle (the tube's), drift outwards and swirl, in the seven colours
// of the palette.  The glow runs exactly while its object is shown: PlayGlow shows it (or restarts
// it), StopGlow clears and hides it.
//
// Emission: particlesPerSecond x frame time is owed each frame; each whole particle owed is
// emitted (x particlesPerBurst), so 20 a second at 60 frames a second is one every third frame.
// Fitting to a w x h rectangle: radii max(28, w/2 - 20) and max(90, h/2 - 20), particle size
// scaled by the y radius / 175, clamped to [0.7, 1.35].
#include <array>
#include <string>

#include "engine/Component.h"
#include "engine/Material.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/ParticleSystem.h"
#include "engine/Random.h"
#include "engine/ui/RectTransform.h"

class RainbowTubeGlowEmitter : public engine::Component {
public:
    engine::Ref<engine::ParticleSystem> targetParticleSystem;
    engine::Ref<engine::ParticleSystemRenderer> targetRenderer;
    engine::Ref<engine::RectTransform> selfRectTransform;
    engine::MaterialPtr particleMaterial;
    std::string sortingLayerName = "Container";
    int sortingOrder = 3;

    engine::Vector2 ellipseRadius{58, 175};
    engine::Vector2 ellipseCenter{0, 6};
    bool fitToRectTransform = true;
    engine::Ref<engine::RectTransform> fitRectTransform;
    engine::Vector2 rectPadding{20, 20};
    engine::Vector2 minimumEllipseRadius{28, 90};
    engine::Vector2 sizeScaleClamp{0.7f, 1.35f};

    float edgeJitter = 10;
    float particlesPerSecond = 20;
    int particlesPerBurst = 1;
    engine::Vector2 lifetimeRange{0.55f, 1.05f};
    engine::Vector2 speedRange{20, 42};
    engine::Vector2 sizeRange{15, 30};
    float swirlSpeed = 16;
    float alpha = 0.7f;
    std::array<engine::Color, 7> rainbowPalette{{{1, 0.2f, 0.35f, 1},
                                                 {1, 0.48f, 0.12f, 1},
                                                 {1, 0.88f, 0.16f, 1},
                                                 {0.24f, 0.92f, 0.34f, 1},
                                                 {0.1f, 0.82f, 1, 1},
                                                 {0.28f, 0.42f, 1, 1},
                                                 {0.78f, 0.24f, 1, 1}}};
    float emissionAccumulator = 0;

    // The ellipse particles start on, in the glow's own space, and their size scale.
    struct GlowShape {
        engine::Vector2 center;
        engine::Vector2 radius;
        float sizeScale = 1;
    };
    GlowShape GetCurrentShape() const;

    void PlayGlow();
    void StopGlow();
    // Emits one particle on the current shape.
    void EmitOne();

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    void FindParts();
    void Configure();
    engine::RandomSource& Rng() { return engine::Random::Source(); }
};
