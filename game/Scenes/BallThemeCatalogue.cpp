/*
 * Holds the looks of the ball themes as tables and loads them into the theme components of a host
 * object. AddTo walks Looks() in order and gives a look its sprite row in the colours of
 * BallColors(), an effect prefab and a theme set that refers to the row by index. The prefab from
 * EffectTemplate builds nothing until it is instantiated; its function then turns the rows of
 * SystemsOf into particle systems and lists them, with their colour choices, in an
 * EffectColorCtrl. Positions in the tables serve as theme and colour indices, so their order
 * matters.
 */
#include "Scenes/BallThemeCatalogue.h"

#include <memory>
#include <string>

#include "Scenes/SceneKit.h"
#include "Scripts/BallThemeExperience.h"
#include "Scripts/EffectColorCtrl.h"
#include "engine/ParticleSystem.h"

namespace BallThemeCatalogue {

using engine::Color;
using engine::GameObject;
using engine::ParticleSystem;
using SceneKit::Rgb;
using Type = BallThemeCtrl::ThemeType;
using ColorType = EffectColorCtrl::ColorType;

// The position of a row is its theme index, so a row inserted in the middle renumbers the ones
// after it: Spirit Orb is theme 20 because twenty rows precede it. The table is a function-local
// static, built on the first call, and callers may keep the returned reference.
const std::vector<ThemeLook>& Looks() {
    static const std::vector<ThemeLook> looks = {
        {"Classic", "ball", Type::ONLY_SPRITE, Effect::None},
        {"Candy Shine", "ball_glossy", Type::ONLY_SPRITE, Effect::None},
        {"Pool Stripe", "ball_striped", Type::ONLY_SPRITE, Effect::None},
        {"Polka Dots", "ball_dotted", Type::ONLY_SPRITE, Effect::None},
        {"Bullseye", "ball_ringed", Type::ONLY_SPRITE, Effect::None},
        {"Starlight", "ball_star", Type::SPRITE_AND_EFFECT, Effect::Sparkle},
        {"Gemstone", "ball_faceted", Type::ONLY_SPRITE, Effect::None},
        {"Planets", "ball_planet", Type::ONLY_SPRITE, Effect::None},
        {"Orchard", "ball_fruit", Type::ONLY_SPRITE, Effect::None},
        {"Smiles", "ball_smile", Type::ONLY_SPRITE, Effect::None},
        {"Chrome", "ball_metal", Type::ONLY_SPRITE, Effect::None},
        {"Glass Marble", "ball_glass", Type::ONLY_SPRITE, Effect::None},
        {"Lollipop", "ball_swirl", Type::ONLY_SPRITE, Effect::None},
        {"Sweethearts", "ball_heart", Type::SPRITE_AND_EFFECT, Effect::Embers},
        {"Blossom", "ball_flower", Type::ONLY_SPRITE, Effect::None},
        {"Donut Shop", "ball_donut", Type::ONLY_SPRITE, Effect::None},
        {"Moonlit", "ball_moon", Type::ONLY_SPRITE, Effect::None},
        {"Sunburst", "ball_sun", Type::SPRITE_AND_EFFECT, Effect::Embers},
        {"Kitty", "ball_cat", Type::ONLY_SPRITE, Effect::None},
        {"Beach Day", "ball_beach", Type::ONLY_SPRITE, Effect::None},
        {"Spirit Orb", "ball", Type::ONLY_EFFECT, Effect::Orb},
        {"Buttons", "ball_button", Type::ONLY_SPRITE, Effect::None},
        {"Eyeballs", "ball_eye", Type::ONLY_SPRITE, Effect::None},
        {"Dice", "ball_dice", Type::ONLY_SPRITE, Effect::None},
        {"Soap Bubbles", "ball_bubble", Type::SPRITE_AND_EFFECT, Effect::Bubbles},
        {"Googly Eyes", "ball_googly", Type::ONLY_SPRITE, Effect::None},
        {"Checkers", "ball_checker", Type::ONLY_SPRITE, Effect::None},
        {"Pumpkin Patch", "ball_pumpkin", Type::ONLY_SPRITE, Effect::None},
        {"Snowfall", "ball_snow", Type::SPRITE_AND_EFFECT, Effect::Snow},
        {"Thunder", "ball_bolt", Type::SPRITE_AND_EFFECT, Effect::Sparks},
        {"Honeycomb", "ball_hex", Type::ONLY_SPRITE, Effect::None},
        {"Sort Cup", "ball_soccer", Type::SPRITE_AND_EFFECT, Effect::Confetti},
        {"Sort Bowl", "ball_football", Type::SPRITE_AND_EFFECT, Effect::Confetti},
    };
    return looks;
}

// The order is shared with kEffectTones: entry i there belongs to colour i here, and its heavy
// tone is the same colour in hex. Colour 236, 72, 72 is #EC4848, and its light tone #F6ADAD lies
// about 55% of the way to white (72 + 0.55 * 183 gives 173, hex AD). A changed colour needs a
// change in both tables.
const std::array<Color, 12>& BallColors() {
    static const std::array<Color, 12> colors = {
        Rgb(236, 72, 72),   Rgb(255, 152, 42),  Rgb(250, 214, 52),  Rgb(76, 196, 98),
        Rgb(58, 200, 222),  Rgb(60, 112, 236),  Rgb(152, 82, 222),  Rgb(246, 112, 182),
        Rgb(142, 92, 58),   Rgb(172, 228, 72),  Rgb(34, 62, 128),   Rgb(238, 238, 244),
    };
    return colors;
}

namespace {

// The light and the heavy tone of each ball colour, for the effects.
constexpr const char* kEffectTones[12][2] = {
    {"#F6ADAD", "#EC4848"}, {"#FFD19F", "#FF982A"}, {"#FDEDA4", "#FAD634"}, {"#AEE4B8", "#4CC462"},
    {"#A6E6F0", "#3AC8DE"}, {"#A7BFF6", "#3C70EC"}, {"#D1B1F0", "#9852DE"}, {"#FBBFDE", "#F670B6"},
    {"#CCB6A6", "#8E5C3A"}, {"#DAF3AD", "#ACE448"}, {"#9CA8C6", "#223E80"}, {"#F7F7FA", "#EEEEF4"},
};

// One looping system of an effect.  Sizes, distances and speeds are in the effect's own units:
// the ball wears the effect scaled up (BallThemeCtrl::IN_GAME_LOCAL_SCALE), so 0.22 is about
// the ball's radius.
struct SystemLook {
    float rate;
    float radius;
    float speedMin, speedMax;
    float sizeMin, sizeMax;
    float lifeMin, lifeMax;
    // Caps the live particles. The rows in SystemsOf keep it above rate times longest life, so
    // emission isn't cut short: the Orb core needs up to 60 * 0.9 = 54 and allows 60.
    int maxParticles;
    bool shrink;  // the size falls to nothing over the life, else it swells in and out
    ColorType startType;
    std::vector<EffectColorCtrl::ColorGradientInfo> startColors;
    std::vector<EffectColorCtrl::AlphaGradientInfo> startAlphas;
};

// Applies one row to a new system on `go`. The start colour isn't set here, because EffectTemplate
// passes the colour choice to the EffectColorCtrl instead. The returned pointer refers to a
// component that belongs to `go`.
ParticleSystem* AddSystem(GameObject* go, const SystemLook& look) {
    auto* ps = go->AddComponent<ParticleSystem>();
    ps->main.loop = true;
    ps->main.duration = 1;
    ps->main.startLifetime = engine::MinMaxCurve(look.lifeMin, look.lifeMax);
    ps->main.startSpeed = engine::MinMaxCurve(look.speedMin, look.speedMax);
    ps->main.startSize = engine::MinMaxCurve(look.sizeMin, look.sizeMax);
    ps->main.maxParticles = look.maxParticles;
    ps->emission.rateOverTime = engine::MinMaxCurve(look.rate);
    ps->shape.radius = look.radius;
    ps->sizeOverLifetime.enabled = true;
    // The curves are factors on the start size. A shrinking particle born at 0.09 ends at 0.018;
    // the other kind starts at a fifth, is full at 30% of its life and ends at 0.3.
    ps->sizeOverLifetime.size = look.shrink
        ? engine::MinMaxCurve(1.f, engine::AnimationCurve({{0, 1}, {1, 0.2f}}))
        : engine::MinMaxCurve(1.f, engine::AnimationCurve({{0, 0.2f}, {0.3f, 1}, {1, 0.3f}}));
    ps->colorOverLifetime.enabled = true;
    engine::Gradient fade;
    // The alpha keys are value, then time as a share of the life: a particle living 1 s is fully
    // visible from 0.15 s to 0.6 s and fades to nothing at 1 s, so it neither pops in nor out. The
    // white colour keys leave the hue to the start colour.
    fade.SetKeys({{Color::white(), 0}, {Color::white(), 1}}, {{0, 0}, {1, 0.15f}, {1, 0.6f}, {0, 1}});
    ps->colorOverLifetime.color = engine::MinMaxGradient(fade);
    return ps;
}

using Tone = EffectColorCtrl::ColorGradientInfo;
using Alpha = EffectColorCtrl::AlphaGradientInfo;

// The braces follow the field order of SystemLook, so a field added or moved there shifts the
// numbers in these rows. "ColorLight" and "ColorHeavy" are names for the ball's own tones, while
// strings starting with # are fixed colours.
std::vector<SystemLook> SystemsOf(Effect effect) {
    const Tone light{"ColorLight", 0}, heavy{"ColorHeavy", 1}, white{"#FFFFFF", 0};
    switch (effect) {
        case Effect::Sparkle:  // white and light twinkles over the ball
            // Seven particles a second living 0.7 s on average leave about five in view at a time.
            return {{7, 0.2f, 0.02f, 0.08f, 0.05f, 0.09f, 0.5f, 0.9f, 12, false, ColorType::RANDOM_TWO_COLOR, {white, light}, {}}};
        case Effect::Embers:  // a warm halo drifting off the ball
            return {{10, 0.18f, 0.1f, 0.2f, 0.05f, 0.09f, 0.6f, 1.0f, 16, true, ColorType::RANDOM_TWO_COLOR, {light, heavy}, {{0.9f, 0}, {0.9f, 1}}}};
        case Effect::Bubbles:  // slow clear bubbles
            return {{5, 0.2f, 0.04f, 0.1f, 0.05f, 0.1f, 1.0f, 1.6f, 10, false, ColorType::SINGLE_COLOR, {light}, {{0.6f, 0}}}};
        case Effect::Snow:  // white flakes
            return {{8, 0.22f, 0.03f, 0.09f, 0.04f, 0.07f, 0.9f, 1.4f, 14, false, ColorType::SINGLE_COLOR, {white}, {{0.95f, 0}}}};
        case Effect::Sparks:  // quick bright sparks
            // Short lives keep the fast sparks near the ball: at most 0.6 * 0.35 = 0.21 units of
            // travel.
            return {{14, 0.14f, 0.35f, 0.6f, 0.03f, 0.05f, 0.2f, 0.35f, 8, true, ColorType::RANDOM_TWO_COLOR, {{"#FFF3A0", 0}, light}, {}}};
        case Effect::Confetti:  // party colours with the ball's own
            // One system draws from two colours, so three fixed colours plus the ball's light tone
            // take two systems.
            return {{6, 0.2f, 0.1f, 0.22f, 0.04f, 0.07f, 0.5f, 0.8f, 8, false, ColorType::RANDOM_TWO_COLOR, {{"#FFD84A", 0}, {"#FF5FA2", 1}}, {}},
                    {5, 0.2f, 0.1f, 0.22f, 0.04f, 0.07f, 0.5f, 0.8f, 8, false, ColorType::RANDOM_TWO_COLOR, {{"#5FD3FF", 0}, light}, {}}};
        case Effect::Orb:  // a glowing ball of particles: a dense core and a light haze
            // The core must pass for a ball without a sprite behind it, hence the large particles
            // and the high rate: about 60 * 0.75 = 45 overlap at once.
            return {{60, 0.1f, 0.01f, 0.05f, 0.13f, 0.19f, 0.6f, 0.9f, 60, true, ColorType::RANDOM_TWO_COLOR, {heavy, light}, {{0.9f, 0}, {0.9f, 1}}},
                    {14, 0.16f, 0.05f, 0.12f, 0.05f, 0.08f, 0.5f, 0.9f, 14, false, ColorType::SINGLE_COLOR, {light}, {}}};
        case Effect::None: break;
    }
    return {};
}

}  // namespace

engine::Prefab EffectTemplate(Effect effect) {
    if (effect == Effect::None) return {};
    // `effect` is captured by value because the function runs later, once per instance, after this
    // call has returned.
    return engine::Prefab{"Effect_Ball", [effect](GameObject* parent) {
                              GameObject* root = SceneKit::MakeRect("Effect_Ball", parent, {0, 0}, {1, 1});
                              auto* colors = root->AddComponent<EffectColorCtrl>();
                              int n = 0;
                              for (const SystemLook& look : SystemsOf(effect)) {
                                  // The first system sits on the root itself and later ones on
                                  // children named Layer1, Layer2 and so on; Confetti gives the
                                  // root and Layer1.
                                  GameObject* go = n == 0 ? root : SceneKit::MakeRect("Layer" + std::to_string(n), root, {0, 0}, {1, 1});
                                  EffectColorCtrl::Effect entry;
                                  entry.effectPS = AddSystem(go, look);
                                  entry.startColorType = look.startType;
                                  entry.startColorGradients = look.startColors;
                                  entry.startAlphaGradients = look.startAlphas;
                                  colors->effectList.push_back(std::move(entry));
                                  ++n;
                              }
                              return root;
                          }};
}

// Fills both components side by side: the colour component holds the rows, and the theme component
// holds sets that point into them by index.
void AddTo(GameObject* host) {
    auto* colors = host->AddComponent<BallThemeColorCtrl>();
    auto* themes = host->AddComponent<BallThemeCtrl>();
    BallThemeColorCtrl::EffectColor tones;
    for (const auto& pair : kEffectTones)
        tones.colorList.push_back(std::make_shared<const BallThemeColorCtrl::EffectColorPara>(
            BallThemeColorCtrl::EffectColorPara{pair[0], pair[1]}));
    // This is the sole effect row, which is why the sets below use effect index 0.
    colors->effectColorList.push_back(std::move(tones));
    for (const ThemeLook& look : Looks()) {
        BallThemeColorCtrl::SpriteColor row;
        // The row has one entry per ball colour, the same figure with another tint. An ONLY_EFFECT
        // look gets a row too, which keeps row and theme indices equal.
        for (const Color& c : BallColors()) row.spriteList.push_back({look.sprite, c});
        BallThemeCtrl::BallThemeSet set;
        set.themeType = look.type;
        // The size is read before the row is pushed, so it is the index the row is about to get:
        // theme 5 finds five rows and takes index 5. Pushing first would make it point one row too
        // far.
        set.spriteColorIndex = static_cast<int>(colors->spriteColorList.size());
        set.effectColorIndex = 0;
        set.effect = EffectTemplate(look.effect);
        colors->spriteColorList.push_back(std::move(row));
        themes->ballThemeSetList.push_back(std::move(set));
    }
    themes->colorCtrl = colors;
    // No level carries a trial skin of its own yet: the table is there, empty.
    host->AddComponent<BallThemeExperience>();
}

}  // namespace BallThemeCatalogue
