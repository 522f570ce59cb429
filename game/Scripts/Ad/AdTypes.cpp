/*
 * Maps the format and platform enums to fixed text names, with the decimal number as the answer
 * for a value that has no name.
 */
#include "Scripts/Ad/AdTypes.h"

std::string AdTypes::AdTypeName(AdType type) {
    switch (type) {
        case AdType::NONE: return "none";
        case AdType::BANNER: return "banner";
        case AdType::INTERSTITIAL: return "interstitial";
        case AdType::REWARDED: return "rewarded";
        case AdType::APP_OPEN: return "app_open";
        case AdType::IMMERSIVE_1: return "immersive_1";
        case AdType::IMMERSIVE_2: return "immersive_2";
        case AdType::ICON: return "icon";
    }
    // Reached only by a value outside the listed enumerators: a cast 9 comes back as "9".
    return std::to_string(static_cast<int>(type));
}

std::string AdTypes::AdPlatformName(AdPlatform platform) {
    switch (platform) {
        case AdPlatform::NONE: return "none";
        case AdPlatform::MAX: return "max";
        case AdPlatform::ADMOB: return "admob";
        case AdPlatform::ODEEO: return "odeeo";
    }
    return std::to_string(static_cast<int>(platform));
}
