#pragma once
// EffectColorCtrl: recolours a skin's particle effect from a colour pair.  Each entry of
// effectList names a particle system and how its start colour and its colour over lifetime are
// made: not touched (INVARIABLE), one colour, a random pick between two, or a gradient.  Colour
// texts are HTML colours ("#RRGGBB[AA]"), or "ColorLight" / "ColorHeavy" for the current pair.
//
//   effect->ColorSet(info.effectColorPara);   // recolours every listed system, once per pair
#include <memory>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/ParticleSystem.h"

class EffectColorCtrl : public engine::Component {
public:
    enum class ColorType { INVARIABLE = 0, SINGLE_COLOR = 1, RANDOM_TWO_COLOR = 2, GRADIENT_COLOR = 3 };
    struct ColorGradientInfo {
        std::string colorValue;
        float position = 0;
    };
    struct AlphaGradientInfo {
        float alphaValue = 1;
        float position = 0;
    };
    struct Effect {
        engine::Ref<engine::ParticleSystem> effectPS;
        ColorType startColorType = ColorType::INVARIABLE;
        std::vector<ColorGradientInfo> startColorGradients;
        std::vector<AlphaGradientInfo> startAlphaGradients;
        ColorType lifeColorType = ColorType::INVARIABLE;
        std::vector<ColorGradientInfo> lifeColorGradients;
        std::vector<AlphaGradientInfo> lifeAlphaGradients;
    };
    // Two HTML colour texts: the light and the heavy tone of one ball colour.
    struct EffectColorPara {
        std::string colorLight;
        std::string colorHeavy;
    };

    std::vector<Effect> effectList;
    // The pair applied last (the same object is not applied twice).
    std::shared_ptr<const EffectColorPara> effectColorPara;
    std::string sortingLayerName;
    int sortingOrder = 0;

    void ColorSet(const std::shared_ptr<const EffectColorPara>& para);
    void RenderSortingSet(const std::string& layerName, int order);
    engine::MinMaxGradient GetParticleColor(ColorType type, const std::vector<ColorGradientInfo>& colorGradients,
                                            const std::vector<AlphaGradientInfo>& alphaGradients) const;
    engine::Color GetColorFromStr(const std::string& text) const;
};
