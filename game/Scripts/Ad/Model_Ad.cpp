#include "Scripts/Ad/Model_Ad.h"

#include <algorithm>

#include "Scripts/DataManager.h"

const std::vector<Model_Ad::AdConfig> Model_Ad::AD_CONFIGS = {
    {AdPlatform::MAX, AdType::APP_OPEN, "App_open_1"},          {AdPlatform::MAX, AdType::REWARDED, "RV_android_1"},
    {AdPlatform::MAX, AdType::REWARDED, "RV_android_2"},        {AdPlatform::MAX, AdType::REWARDED, "RV_android_3"},
    {AdPlatform::MAX, AdType::REWARDED, "RV_android_4"},        {AdPlatform::MAX, AdType::REWARDED, "RV_android_5"},
    {AdPlatform::MAX, AdType::INTERSTITIAL, "Inter_android_1"}, {AdPlatform::MAX, AdType::INTERSTITIAL, "Inter_android_2"},
    {AdPlatform::MAX, AdType::BANNER, "Banner_android_1"},      {AdPlatform::MAX, AdType::BANNER, "Banner_android_2"},
};

const std::vector<Model_Ad::AdType> Model_Ad::FORCED_AD_TYPE_LIST = {
    AdType::APP_OPEN, AdType::BANNER, AdType::INTERSTITIAL, AdType::IMMERSIVE_1, AdType::IMMERSIVE_2, AdType::ICON,
};

const std::vector<Model_Ad::AdType> Model_Ad::FULL_SCREEN_DISPLAY_AD_LIST = {
    AdType::APP_OPEN, AdType::INTERSTITIAL, AdType::REWARDED, AdType::IMMERSIVE_1, AdType::IMMERSIVE_2,
};

std::string Model_Ad::AdTypeName(AdType type) {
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
    return std::to_string(static_cast<int>(type));
}

std::string Model_Ad::AdPlatformName(AdPlatform platform) {
    switch (platform) {
        case AdPlatform::NONE: return "none";
        case AdPlatform::MAX: return "max";
        case AdPlatform::ADMOB: return "admob";
        case AdPlatform::ODEEO: return "odeeo";
    }
    return std::to_string(static_cast<int>(platform));
}

void Model_Ad::AdCtrlDictInit() {
    configuredUnits.clear();
    const RemoteConfigData& record = DataManager::Instance().RemoteConfigData();
    for (const AdConfig& row : AD_CONFIGS) {
        std::string slotId = record.GetDataFromFieldName<std::string>(row.remoteConfigKey);
        if (slotId.empty()) continue;  // that unit does not exist until the next launch
        auto group = std::find_if(configuredUnits.begin(), configuredUnits.end(),
                                  [&](const auto& g) { return g.first == row.type; });
        if (group == configuredUnits.end()) {
            configuredUnits.emplace_back(row.type, std::vector<AdBaseInfo>{});
            group = configuredUnits.end() - 1;
        }
        group->second.emplace_back(row.platform, row.type, std::move(slotId));
    }
}

const std::map<Model_Ad::AdType, bool>& Model_Ad::AdTypeMaskStateDict() {
    if (!adTypeMaskStateDict) {
        std::map<AdType, bool> dict;
        for (AdType t : kAllAdTypes) dict[t] = false;
        adTypeMaskStateDict = std::move(dict);
    }
    return *adTypeMaskStateDict;
}

bool Model_Ad::GetAdTypeMaskState(AdType type) const {
    if (!adTypeMaskStateDict) return false;
    auto it = adTypeMaskStateDict->find(type);
    return it != adTypeMaskStateDict->end() && it->second;
}

void Model_Ad::SetAdTypeMaskState(AdType type, bool state) {
    AdTypeMaskStateDict();
    (*adTypeMaskStateDict)[type] = state;
}

bool Model_Ad::IsRewardedNonEmpty() const {
    return std::any_of(configuredUnits.begin(), configuredUnits.end(),
                       [](const auto& g) { return g.first == AdType::REWARDED && !g.second.empty(); });
}

int Model_Ad::InterstitialAdShowLevelMin() const {
    return DataManager::Instance().RemoteConfigData().inter_first_appearance_level;
}
