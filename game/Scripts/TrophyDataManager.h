#pragma once
// TrophyDataManager: the shared tables of the trophy views: star ranks, tag texts and colours.
// Nothing in the game writes the saved trophy tables; the views only read them.
//
//   TrophyDataManager::GetStarInfo(5);                              // 3 stars, "#09E6FB"
//   TrophyDataManager::GetInfoText(TrophyDataManager::Type::CLASSIC, 500);  // "Lv500"
#include <functional>
#include <string>
#include <vector>

#include "engine/Math.h"

class TrophyDataManager {
public:
    enum class Type { CHALLENGE = 0, CLASSIC = 1 };
    enum class State { DISABLE = 0, READY = 1, COLLECTED = 2 };
    struct TrophyInfo {
        int Index = 0;  // the rank within its kind: selects the stars
        int Key = 0;    // the number on the tag: a level (classic) or a season (challenge)
    };
    struct StarInfo {
        int Num = 1;
        engine::Color Color;
    };

    static constexpr engine::Color TROPHY_NORMAL_COLOR{1, 1, 1, 1};
    static constexpr engine::Color TROPHY_DISABLE_COLOR{0.5f, 0.5f, 0.5f, 1};
    static constexpr engine::Color TAG_NORMAL_COLOR{1, 1, 1, 1};
    static constexpr engine::Color TAG_DISABLE_COLOR{1, 1, 1, 0};
    static constexpr const char* STAR_COLOR_HTML_LIST[4] = {"#2FEF39", "#09E6FB", "#B17BFF", "#FF8747"};
    static constexpr int MAX_STAR_NUM = 3;
    static constexpr float STAR_WIDTH = 24;
    static constexpr float STAR_HORIZONTOAL_SPACING = 4;

    // The picture of each kind (editor-set); the first entry of a kind wins.
    struct TrophySpriteInfo {
        Type type = Type::CLASSIC;
        std::string trophySprite;
    };
    // The shared tables of the trophy views.
    static TrophyDataManager& Instance() {
        static TrophyDataManager tables;
        return tables;
    }

    // Shown for a kind without a picture of its own.
    static constexpr const char* DEFAULT_TROPHY_SPRITE = "star";
    std::vector<TrophySpriteInfo> TrophySpriteInfoList{{Type::CLASSIC, "star"}, {Type::CHALLENGE, "gem"}};
    std::vector<TrophySpriteInfo> TrophyAreaStarSpriteInfoList{{Type::CLASSIC, "star"}, {Type::CHALLENGE, "star"}};
    // The kind's picture, or the default one (logged) when the list has none or an empty name.
    std::string GetTrophySprite(Type type) const { return Lookup(TrophySpriteInfoList, type); }
    std::string GetTrophyAreaStarSprite(Type type) const { return Lookup(TrophyAreaStarSpriteInfoList, type); }

    // What the collect popup presents and where its trophies fly; it calls the callback when it has
    // finished.  Nothing in the game fills these yet.
    Type CollectTrophyType = Type::CLASSIC;
    std::vector<TrophyInfo> CollectTrophyInfoList;
    engine::Vector3 TrophyTargetPosition{};
    std::function<void()> OnTrophyCollectFinished;

    // Ranks 0..11: rank mod 3 + 1 stars in the colour of tier rank / 3; later ranks 3 stars in the
    // last colour.  A colour text that does not read gives the hidden colour.
    static StarInfo GetStarInfo(int starLevel);
    // "S{0}" for challenge, "Lv{0}" for classic, "" for another kind.
    static std::string GetInfoText(Type type, int key);
    // The x of star i of `num` shown stars, 28 apart around the centre.
    static float StarX(int i, int num) {
        return (static_cast<float>(i) - static_cast<float>(num - 1) / 2) * (STAR_WIDTH + STAR_HORIZONTOAL_SPACING);
    }

private:
    static std::string Lookup(const std::vector<TrophySpriteInfo>& list, Type type);
};
