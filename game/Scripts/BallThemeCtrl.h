#pragma once
// BallThemeCtrl: the skin catalogue of the balls and its lookup.  A skin (theme) shows a ball of
// each colour as a sprite, a particle effect, or both; the rows of the colour tables
// (BallThemeColorCtrl, on the same object) hold one entry per ball colour.
//
//   auto info = BallThemeCtrl::Instance()->GetBallThemeInfo(theme, color - 1);
//   if (!info) { /* the ball keeps its look */ }
//
// An index outside the catalogue answers with the fallback sprite alone; a colour beyond a row
// answers nothing.  While the adventure theme swap is on, themes 1 and 6 trade places.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Scripts/EffectColorCtrl.h"
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/Object.h"

// The colour tables of the skins.
class BallThemeColorCtrl : public engine::Component {
public:
    // A ball picture: a sprite name drawn in a colour.
    struct Sprite {
        std::string name;
        engine::Color color = engine::Color::white();
    };
    struct SpriteColor {
        std::vector<Sprite> spriteList;  // entry k for colour k + 1
    };
    using EffectColorPara = EffectColorCtrl::EffectColorPara;
    struct EffectColor {
        std::vector<std::shared_ptr<const EffectColorPara>> colorList;
    };

    std::vector<SpriteColor> spriteColorList;
    std::vector<EffectColor> effectColorList;
    Sprite spriteUnknown{"ball", engine::Color(0.55f, 0.57f, 0.62f, 1)};

    const std::vector<SpriteColor>& SpriteColorList() const { return spriteColorList; }
    const std::vector<EffectColor>& EffectColorList() const { return effectColorList; }
    const Sprite& UnknownSprite() const { return spriteUnknown; }
};

class BallThemeCtrl : public engine::Component {
public:
    enum class ThemeType { ONLY_SPRITE = 0, ONLY_EFFECT = 1, SPRITE_AND_EFFECT = 2 };
    struct BallThemeSet {
        ThemeType themeType = ThemeType::ONLY_SPRITE;
        int spriteColorIndex = 0;
        int effectColorIndex = 0;
        engine::Prefab effect;
    };
    struct BallThemeInfo {
        std::optional<BallThemeColorCtrl::Sprite> sprite;
        engine::Prefab effect;
        std::shared_ptr<const BallThemeColorCtrl::EffectColorPara> effectColorPara;
    };

    static constexpr engine::Vector3 THEME_CARD_LOCAL_SCALE{125, 125, 125};
    static constexpr engine::Vector3 IN_GAME_LOCAL_SCALE{150, 150, 150};

    static BallThemeCtrl* Instance() { return instance_.Get(); }

    std::vector<BallThemeSet> ballThemeSetList;
    engine::Ref<BallThemeColorCtrl> colorCtrl;

    const std::vector<BallThemeSet>& BallThemeSetList() const { return ballThemeSetList; }
    std::optional<BallThemeInfo> GetBallThemeInfo(int themeIndex, int colorIndex) const;

    void Awake() override;
    void OnDestroy() override;

private:
    static inline engine::Ref<BallThemeCtrl> instance_;
};
