#pragma once
// UIDissolveAnim: drives an image's dissolve material (engine::Shaders::Dissolve).  At creation the
// image gets a private copy of its material; Apply writes DissolveThreshold, LineWidth and
// DissolveColor to "_DissolveThreshold", "_LineWidth" and "_DissolveColor", at creation and again
// each time an animator has written animated values to the object.
#include "engine/Component.h"
#include "engine/Material.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/ui/Image.h"

class UIDissolveAnim : public engine::Component {
public:
    float DissolveThreshold = 0;
    float LineWidth = 0.1f;
    engine::Color DissolveColor{0, 0, 1, 1};

    engine::Ref<engine::Image> img;
    engine::MaterialPtr runtimeMat;

    void Apply();

protected:
    void Awake() override;
    void OnDidApplyAnimationProperties() override { Apply(); }
};
