#include "Scripts/TrophyDataManager.h"

TrophyDataManager::StarInfo TrophyDataManager::GetStarInfo(int starLevel) {
    constexpr int tiers = 4;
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
