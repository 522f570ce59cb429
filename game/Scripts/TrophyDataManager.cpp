/*
 * Turns a trophy's rank, number and kind into what the views draw: a star count with its colour, a
 * tag text and a picture name. Nothing here keeps state, and both picture getters of the header
 * end in the same lookup.
 */
#include "Scripts/TrophyDataManager.h"

#include "engine/Debug.h"

TrophyDataManager::StarInfo TrophyDataManager::GetStarInfo(int starLevel) {
    constexpr int tiers = 4;
    // Rank 7 gives 7 % 3 + 1 = 2 stars in the colour of tier 7 / 3 = 2. The range check also keeps
    // a negative rank from indexing before the colour list.
    const bool ranked = starLevel >= 0 && starLevel < tiers * MAX_STAR_NUM;
    const int num = ranked ? starLevel % MAX_STAR_NUM + 1 : MAX_STAR_NUM;
    const char* html = STAR_COLOR_HTML_LIST[ranked ? starLevel / MAX_STAR_NUM : tiers - 1];
    engine::Color color;
    if (!engine::Color::TryParseHtml(html, color)) color = TAG_DISABLE_COLOR;
    return {num, color};
}

std::string TrophyDataManager::GetInfoText(Type type, int key) {
    switch (type) {
        case Type::CHALLENGE: return "S" + std::to_string(key);
        case Type::CLASSIC: return "Lv" + std::to_string(key);
    }
    return "";
}

std::string TrophyDataManager::Lookup(const std::vector<TrophySpriteInfo>& list, Type type) {
    for (const TrophySpriteInfo& info : list)
        if (info.type == type) {
            // An entry with an empty name ends the search, so a later entry of the same kind is
            // not tried.
            if (!info.trophySprite.empty()) return info.trophySprite;
            break;
        }
    engine::Debug::LogWarning("TrophyDataManager: no picture for trophy kind " + std::to_string(static_cast<int>(type)) +
                              "; the default one is shown");
    return DEFAULT_TROPHY_SPRITE;
}
