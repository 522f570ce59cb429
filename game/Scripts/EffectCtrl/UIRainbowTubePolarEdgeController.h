#pragma once
// UIRainbowTubePolarEdgeController: the rainbow tube's animated edge, drawn by its image's material
// (engine::Shaders::RainbowPolarEdge).  The image gets a private copy of its material, which is
// given back when the controller goes away.  Each time the object is enabled the edge fades in:
// "_RainbowOpacity" goes from 0 to rainbowOpacity over fadeInDuration; the other properties copy
// the fields of the same name.
#include "engine/Component.h"
#include "engine/Material.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "engine/ui/Image.h"

class UIRainbowTubePolarEdgeController : public engine::Component {
public:
    float rainbowOpacity = 1;
    float brightness = 1.15f;
    float bandContrast = 1.5f;
    float rotateSpeed = 0.25f;
    float angularRepeat = 3;
    float radialRepeat = 0.15f;
    engine::Vector2 polarCenter{0.5f, 0.55f};
    float maskThreshold = 0.72f;
    float maskSoftness = 0.08f;
    float edgeOnly = 0.85f;
    float edgeSampleScale = 1.2f;
    float edgeBoost = 4;
    float contourOnly = 0.85f;
    float contourBoost = 5;
    float interiorSuppress = 0.65f;
    float minAlpha = 0.01f;
    bool playFadeInOnEnable = true;
    float fadeInDuration = 0.4f;

    engine::Ref<engine::Image> targetImage;
    engine::MaterialPtr originalMaterial;
    engine::MaterialPtr runtimeMaterial;
    float currentOpacity = 0;
    bool isFading = false;

    void PlayFadeIn();
    void ShowImmediately();
    // Writes the values to the material now.
    void Apply();

protected:
    void OnEnable() override;
    void Update() override;
    void OnDestroy() override;

private:
    void EnsureRuntimeMaterial();
    engine::RoutineHandle fade_;
};
