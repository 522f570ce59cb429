/*
 * Turns colour texts and alpha lists into colour values for particle systems. ColorSet stores the
 * current pair, then GetParticleColor builds a colour from the lists and GetColorFromStr resolves
 * the texts, reading the stored pair for the two named tones. Texts that are unknown or fail to
 * parse come out clear. RenderSortingSet stands apart and changes draw order alone.
 */
#include "Scripts/EffectColorCtrl.h"

#include "engine/GameObject.h"

using engine::Color;

namespace {
Color ParseHtmlOrClear(const std::string& text) {
    Color c;
    return Color::TryParseHtml(text.c_str(), c) ? c : Color::clear();
}
}  // namespace

// The pair's own texts go straight to the parser, so a pair holding "ColorLight" is not looked up
// a second time. Any other text without a leading '#' is clear, even a plain colour name.
Color EffectColorCtrl::GetColorFromStr(const std::string& text) const {
    if (text == "ColorLight") return effectColorPara ? ParseHtmlOrClear(effectColorPara->colorLight) : Color::clear();
    if (text == "ColorHeavy") return effectColorPara ? ParseHtmlOrClear(effectColorPara->colorHeavy) : Color::clear();
    if (!text.empty() && text[0] == '#') return ParseHtmlOrClear(text);
    return Color::clear();
}

engine::MinMaxGradient EffectColorCtrl::GetParticleColor(ColorType type, const std::vector<ColorGradientInfo>& colors,
                                                         const std::vector<AlphaGradientInfo>& alphas) const {
    auto colorAt = [&](size_t i) {
        Color c = i < colors.size() ? GetColorFromStr(colors[i].colorValue) : Color::clear();
        // The alpha entry of the same index replaces the alpha parsed from the text: "#FF000080"
        // with alphaValue 1 comes out as opaque red. A missing colour starts clear but still takes
        // its alpha.
        if (i < alphas.size()) c.a = alphas[i].alphaValue;
        return c;
    };
    switch (type) {
        case ColorType::SINGLE_COLOR: {
            Color c = colors.empty() ? Color::clear() : GetColorFromStr(colors[0].colorValue);
            if (!alphas.empty()) c.a = alphas[0].alphaValue;
            return engine::MinMaxGradient(c);
        }
        case ColorType::RANDOM_TWO_COLOR: return engine::MinMaxGradient(colorAt(0), colorAt(1));
        case ColorType::GRADIENT_COLOR: {
            std::vector<engine::GradientColorKey> ck;
            std::vector<engine::GradientAlphaKey> ak;
            for (const auto& c : colors) ck.push_back({GetColorFromStr(c.colorValue), c.position});
            for (const auto& a : alphas) ak.push_back({a.alphaValue, a.position});
            engine::Gradient g;
            g.SetKeys(std::move(ck), std::move(ak));
            return engine::MinMaxGradient(g);
        }
        case ColorType::INVARIABLE: break;
    }
    // Reached by direct callers passing INVARIABLE; ColorSet skips that type before calling.
    return engine::MinMaxGradient(Color::white());
}

void EffectColorCtrl::ColorSet(const std::shared_ptr<const EffectColorPara>& para) {
    // Compared by pointer, so a new object with equal texts is applied again.
    if (para == effectColorPara) return;
    // Stored before the loop because GetColorFromStr reads it; set afterwards, the named tones
    // would still come from the former pair.
    effectColorPara = para;
    for (const Effect& e : effectList) {
        engine::ParticleSystem* ps = e.effectPS.Get();
        if (!ps) break;
        if (e.startColorType != ColorType::INVARIABLE)
            ps->main.startColor = GetParticleColor(e.startColorType, e.startColorGradients, e.startAlphaGradients);
        if (e.lifeColorType != ColorType::INVARIABLE) {
            ps->colorOverLifetime.enabled = true;
            ps->colorOverLifetime.color = GetParticleColor(e.lifeColorType, e.lifeColorGradients, e.lifeAlphaGradients);
        }
    }
}

void EffectColorCtrl::RenderSortingSet(const std::string& layerName, int order) {
    sortingLayerName = layerName;
    sortingOrder = order;
    for (const Effect& e : effectList) {
        engine::ParticleSystem* ps = e.effectPS.Get();
        if (!ps) continue;
        if (auto* renderer = ps->GetComponent<engine::ParticleSystemRenderer>()) {
            renderer->sortingLayerName = layerName;
            renderer->sortingOrder = order;
        }
    }
}
