/*
 * Turns a theme index and a zero-based colour index into the sprite, the effect or both that a
 * ball shows. GetBallThemeInfo finds the theme's set in ballThemeSetList, and the set's row
 * numbers then lead into the colour tables of the component that Awake fetched from the same
 * object.
 */
#include "Scripts/BallThemeCtrl.h"

#include "Scripts/DataManager.h"

void BallThemeCtrl::Awake() {
    instance_ = this;
    colorCtrl = GetComponent<BallThemeColorCtrl>();
}

void BallThemeCtrl::OnDestroy() {
    // Only the registered instance clears the pointer, so a late destroy cannot unregister a newer
    // one.
    if (instance_.Get() == this) instance_ = nullptr;
}

std::optional<BallThemeCtrl::BallThemeInfo> BallThemeCtrl::GetBallThemeInfo(int themeIndex, int colorIndex) const {
    const BallThemeColorCtrl* colors = colorCtrl.Get();
    if (!colors) return std::nullopt;  // no colour tables: the ball keeps its look
    BallThemeInfo info;
    if (themeIndex < 0 || themeIndex >= static_cast<int>(ballThemeSetList.size())) {
        info.sprite = colors->UnknownSprite();
        return info;
    }
    // The swap follows the range check, so an index outside the list is not mapped, and a swap
    // target outside the list leaves the theme as it was.
    if (DataManager::Instance().IsAdventureThemeSwapEnable()) {
        auto it = DataManager::ContentThemeSwapDict.find(themeIndex);
        if (it != DataManager::ContentThemeSwapDict.end() && it->second >= 0 &&
            it->second < static_cast<int>(ballThemeSetList.size()))
            themeIndex = it->second;
    }
    if (colorIndex < 0) return std::nullopt;
    const BallThemeSet& set = ballThemeSetList[static_cast<size_t>(themeIndex)];
    if (set.themeType != ThemeType::ONLY_EFFECT) {
        const auto& rows = colors->SpriteColorList();
        if (set.spriteColorIndex < 0 || set.spriteColorIndex >= static_cast<int>(rows.size())) return std::nullopt;
        const auto& row = rows[static_cast<size_t>(set.spriteColorIndex)].spriteList;
        if (colorIndex >= static_cast<int>(row.size())) return std::nullopt;
        info.sprite = row[static_cast<size_t>(colorIndex)];
    }
    // SPRITE_AND_EFFECT passes through both blocks, so a missing effect entry also discards the
    // sprite found above.
    if (set.themeType != ThemeType::ONLY_SPRITE) {
        const auto& rows = colors->EffectColorList();
        if (set.effectColorIndex < 0 || set.effectColorIndex >= static_cast<int>(rows.size())) return std::nullopt;
        const auto& row = rows[static_cast<size_t>(set.effectColorIndex)].colorList;
        if (colorIndex >= static_cast<int>(row.size())) return std::nullopt;
        info.effectColorPara = row[static_cast<size_t>(colorIndex)];
        info.effect = set.effect;
    }
    return info;
}
