/*
 * Runs a rainbow shader on an image through a private material copy and fades its opacity in.
 * OnEnable and PlayFadeIn only reset currentOpacity and raise isFading; Update then starts the
 * tween, whose steps store the opacity and call Apply to send it to the material. ShowImmediately
 * skips the fade, and OnDestroy gives the image its first material back. Before a new state is
 * set, fade_ is stopped so that an older tween cannot overwrite it.
 */
#include "Scripts/EffectCtrl/UIRainbowTubePolarEdgeController.h"

#include <algorithm>
#include <cmath>

#include "Scripts/CoroutineHelper.h"
#include "engine/GameObject.h"

namespace {
// The property ids, looked up once.
struct Ids {
    int opacity = engine::Shader::PropertyToID("_RainbowOpacity");
    int brightness = engine::Shader::PropertyToID("_Brightness");
    int bandContrast = engine::Shader::PropertyToID("_BandContrast");
    int rotateSpeed = engine::Shader::PropertyToID("_RotateSpeed");
    int angularRepeat = engine::Shader::PropertyToID("_AngularRepeat");
    int radialRepeat = engine::Shader::PropertyToID("_RadialRepeat");
    int polarCenter = engine::Shader::PropertyToID("_PolarCenter");
    int maskThreshold = engine::Shader::PropertyToID("_MaskThreshold");
    int maskSoftness = engine::Shader::PropertyToID("_MaskSoftness");
    int edgeOnly = engine::Shader::PropertyToID("_EdgeOnly");
    int edgeSampleScale = engine::Shader::PropertyToID("_EdgeSampleScale");
    int edgeBoost = engine::Shader::PropertyToID("_EdgeBoost");
    int contourOnly = engine::Shader::PropertyToID("_ContourOnly");
    int contourBoost = engine::Shader::PropertyToID("_ContourBoost");
    int interiorSuppress = engine::Shader::PropertyToID("_InteriorSuppress");
    int minAlpha = engine::Shader::PropertyToID("_MinAlpha");
};
// The function-local static delays the lookups until the first Apply that has a material, instead
// of running them at program start.
const Ids& PropertyIds() {
    static const Ids ids;
    return ids;
}
}  // namespace

void UIRainbowTubePolarEdgeController::EnsureRuntimeMaterial() {
    engine::Image* img = targetImage.Get();
    if (!img) return;
    // An existing copy is reused on later enables. If the image has been given another material
    // meanwhile, the copy replaces it, and originalMaterial keeps the first one.
    if (runtimeMaterial) {
        if (img->material() != runtimeMaterial) img->SetMaterial(runtimeMaterial);
        return;
    }
    // Nothing is made without a material to copy; the next enable tries again, and until then
    // Apply does nothing.
    if (!img->material()) return;
    originalMaterial = img->material();
    runtimeMaterial = std::make_shared<engine::Material>(*originalMaterial);
    runtimeMaterial->hideFlags = engine::HideFlags::DontSave;
    img->SetMaterial(runtimeMaterial);
}

void UIRainbowTubePolarEdgeController::OnEnable() {
    if (!targetImage) targetImage = GetComponent<engine::Image>();
    EnsureRuntimeMaterial();
    StopCoroutine(fade_);
    if (playFadeInOnEnable) {
        currentOpacity = 0;
        isFading = true;
    } else {
        currentOpacity = rainbowOpacity;
        isFading = false;
    }
    Apply();
}

void UIRainbowTubePolarEdgeController::Update() {
    // The fade starts in the frame after it was asked for, with that frame's own step, and moves
    // the opacity by 1 in fadeInDuration (a shorter way takes its share).
    if (!isFading || fade_.IsRunning()) return;
    std::function<void(float)> step = [this](float opacity) {
        currentOpacity = opacity;
        // This reads rainbowOpacity live, while the tween aims at the value copied into way. If it
        // is raised from 0.8 to 1 during the fade, the tween ends at 0.8, isFading stays true and
        // Update starts another from 0.8 to 1.
        if (opacity == rainbowOpacity) isFading = false;
        Apply();
    };
    CoroutineHelper::TweenOptions way{.endOnTime = true, .from = currentOpacity, .to = rainbowOpacity};
    // The lower bound keeps the duration above zero when fadeInDuration is zero or negative.
    fade_ = StartCoroutine(CoroutineHelper::Tween(std::max(fadeInDuration, 0.0001f), CoroutineHelper::EaseLinear, std::move(step), way));
}

void UIRainbowTubePolarEdgeController::PlayFadeIn() {
    StopCoroutine(fade_);
    currentOpacity = 0;
    isFading = true;
    // Sends the zero opacity at once; otherwise the old opacity would stay in the material until
    // the tween's first step.
    Apply();
}

void UIRainbowTubePolarEdgeController::ShowImmediately() {
    StopCoroutine(fade_);
    isFading = false;
    currentOpacity = rainbowOpacity;
    Apply();
}

// Writes currentOpacity, not the target rainbowOpacity. The other fields are sent along each time,
// so a changed field reaches the material at the next Apply and not by itself.
void UIRainbowTubePolarEdgeController::Apply() {
    engine::Material* m = runtimeMaterial.get();
    if (!m) return;
    const Ids& id = PropertyIds();
    m->SetFloat(id.opacity, currentOpacity);
    m->SetFloat(id.brightness, brightness);
    m->SetFloat(id.bandContrast, bandContrast);
    m->SetFloat(id.rotateSpeed, rotateSpeed);
    m->SetFloat(id.angularRepeat, angularRepeat);
    m->SetFloat(id.radialRepeat, radialRepeat);
    m->SetVector(id.polarCenter, {polarCenter.x, polarCenter.y, 0, 0});
    m->SetFloat(id.maskThreshold, maskThreshold);
    m->SetFloat(id.maskSoftness, maskSoftness);
    m->SetFloat(id.edgeOnly, edgeOnly);
    m->SetFloat(id.edgeSampleScale, edgeSampleScale);
    m->SetFloat(id.edgeBoost, edgeBoost);
    m->SetFloat(id.contourOnly, contourOnly);
    m->SetFloat(id.contourBoost, contourBoost);
    m->SetFloat(id.interiorSuppress, interiorSuppress);
    m->SetFloat(id.minAlpha, minAlpha);
}

void UIRainbowTubePolarEdgeController::OnDestroy() {
    // The original goes back only if the image still uses the copy, so a material set by other
    // code is left in place.
    if (engine::Image* img = targetImage.Get(); img && img->material() == runtimeMaterial) img->SetMaterial(originalMaterial);
    runtimeMaterial.reset();
    originalMaterial.reset();
}
