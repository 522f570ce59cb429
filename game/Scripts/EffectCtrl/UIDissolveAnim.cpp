/*
 * Gives the image its own copy of its material, so dissolve values do not spread to other images
 * sharing it, and writes the fields there.
 */
#include "Scripts/EffectCtrl/UIDissolveAnim.h"

#include <memory>

#include "engine/GameObject.h"

void UIDissolveAnim::Awake() {
    img = GetComponent<engine::Image>();
    if (engine::Image* image = img.Get(); image && image->material()) {
        runtimeMat = std::make_shared<engine::Material>(*image->material());
        runtimeMat->hideFlags = engine::HideFlags::DontSave;
        image->SetMaterial(runtimeMat);
    }
    Apply();
}

void UIDissolveAnim::Apply() {
    engine::Material* m = runtimeMat.get();
    // With no copy made in Awake, the image's present material is used, if any.
    if (!m)
        if (engine::Image* image = img.Get()) m = image->material().get();
    if (!m) return;
    m->SetFloat("_DissolveThreshold", DissolveThreshold);
    m->SetFloat("_LineWidth", LineWidth);
    m->SetColor("_DissolveColor", DissolveColor);
}
