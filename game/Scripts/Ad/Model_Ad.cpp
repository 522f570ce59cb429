/*
 * Builds the unit controllers from the table and the remote record, and picks one out of a
 * format's group. AdCtrlDictInit has to run before FindGroup or IsRewardedNonEmpty can find
 * anything; a row without a configured id adds no unit, so a format with no ids gets no group at
 * all. The pick methods ask the units' CanShow at the time of the call, and Index carries the
 * round-robin position between calls.
 */
#include "Scripts/Ad/Model_Ad.h"

#include <algorithm>

#include "Scripts/Ad/AdCtrl.h"
#include "Scripts/Ad/MaxAppOpenCtrl.h"
#include "Scripts/Ad/MaxBannerCtrl.h"
#include "Scripts/Ad/MaxInterstitialCtrl.h"
#include "Scripts/Ad/MaxRewardedCtrl.h"
#include "Scripts/DataManager.h"

// Row order matters: it sets the order of units within a group, and with it the round-robin and
// the positions that decide the rewarded delays. A REWARDED row must create a MaxRewardedCtrl,
// because AdCtrlDictInit casts to that type without a check.
const std::vector<Model_Ad::AdConfig> Model_Ad::AD_CONFIGS = {
    {AdPlatform::MAX, AdType::APP_OPEN, "App_open_1", &MaxAppOpenCtrl::Create},
    {AdPlatform::MAX, AdType::REWARDED, "RV_android_1", &MaxRewardedCtrl::Create},
    {AdPlatform::MAX, AdType::REWARDED, "RV_android_2", &MaxRewardedCtrl::Create},
    {AdPlatform::MAX, AdType::REWARDED, "RV_android_3", &MaxRewardedCtrl::Create},
    {AdPlatform::MAX, AdType::REWARDED, "RV_android_4", &MaxRewardedCtrl::Create},
    {AdPlatform::MAX, AdType::REWARDED, "RV_android_5", &MaxRewardedCtrl::Create},
    {AdPlatform::MAX, AdType::INTERSTITIAL, "Inter_android_1", &MaxInterstitialCtrl::Create},
    {AdPlatform::MAX, AdType::INTERSTITIAL, "Inter_android_2", &MaxInterstitialCtrl::Create},
    {AdPlatform::MAX, AdType::BANNER, "Banner_android_1", &MaxBannerCtrl::Create},
    {AdPlatform::MAX, AdType::BANNER, "Banner_android_2", &MaxBannerCtrl::Create},
};

const std::vector<Model_Ad::AdType> Model_Ad::FORCED_AD_TYPE_LIST = {
    AdType::APP_OPEN, AdType::BANNER, AdType::INTERSTITIAL, AdType::IMMERSIVE_1, AdType::IMMERSIVE_2, AdType::ICON,
};

// Differs from the forced list both ways: REWARDED covers the screen but is not forced, while
// BANNER and ICON are forced but do not cover it.
const std::vector<Model_Ad::AdType> Model_Ad::FULL_SCREEN_DISPLAY_AD_LIST = {
    AdType::APP_OPEN, AdType::INTERSTITIAL, AdType::REWARDED, AdType::IMMERSIVE_1, AdType::IMMERSIVE_2,
};

Model_Ad::Model_Ad() = default;
Model_Ad::~Model_Ad() = default;

bool Model_Ad::IsFullScreen(AdType type) {
    return std::find(FULL_SCREEN_DISPLAY_AD_LIST.begin(), FULL_SCREEN_DISPLAY_AD_LIST.end(), type) !=
           FULL_SCREEN_DISPLAY_AD_LIST.end();
}

bool Model_Ad::IsForced(AdType type) {
    return std::find(FORCED_AD_TYPE_LIST.begin(), FORCED_AD_TYPE_LIST.end(), type) != FORCED_AD_TYPE_LIST.end();
}

// The pointer leads into the vector's storage, so do not keep it across AdCtrlDictInit, which
// clears and refills the groups.
Model_Ad::AdCtrlGroup* Model_Ad::FindGroup(AdType type) {
    for (auto& [t, group] : adCtrlDict)
        if (t == type) return &group;
    return nullptr;
}

void Model_Ad::AdCtrlDictInit() {
    adCtrlDict.clear();
    adCtrlDictBuilt = true;
    constexpr int lastPosition = static_cast<int>(std::size(ExRvAdConfig::PreloadDelay)) - 1;
    int k = 0;     // position among the configured rewarded units
    float sum = 0;  // running first-load delay
    const RemoteConfigData& record = DataManager::Instance().RemoteConfigData();
    for (const AdConfig& row : AD_CONFIGS) {
        std::string slotId = record.GetDataFromFieldName<std::string>(row.remoteConfigKey);
        if (slotId.empty()) continue;  // that unit does not exist until the next launch
        AdCtrlGroup* group = FindGroup(row.type);
        if (!group) group = &adCtrlDict.emplace_back(row.type, AdCtrlGroup{}).second;
        std::shared_ptr<AdCtrl> ctrl = row.adCtrlType();
        ctrl->InitBaseInfo(AdBaseInfo(row.platform, row.type, std::move(slotId)));
        group->AdCtrls.push_back(ctrl);
        if (row.type == AdType::REWARDED) {
            auto* rewarded = static_cast<MaxRewardedCtrl*>(ctrl.get());
            // k counts configured units only: with no id for RV_android_1, RV_android_2 takes
            // position 0. With all five configured, j runs 0, 1, 2, 2, 2 and the steps 0, 10, 30,
            // 30, 30 add up to first-load delays of 0, 10, 40, 70 and 100 seconds. From the third
            // unit on, the reload delay is 30 and the limit 3.
            const int j = std::min(k, lastPosition);
            sum += ExRvAdConfig::PreloadDelay[j];
            rewarded->SetPreloadDelay(sum);
            rewarded->SetReloadDelayConstant(ExRvAdConfig::ReloadDelayConstant[j]);
            rewarded->SetReloadCountLimit(ExRvAdConfig::ReloadCountLimit[j]);
            ++k;
        }
    }
}

bool Model_Ad::AdCtrlGroup::TryGetReadyAd(std::shared_ptr<AdCtrl>& adCtrl) {
    adCtrl.reset();
    const int count = static_cast<int>(AdCtrls.size());
    for (int i = 0; i < count; ++i) {
        // Wraps round the group and brings an out-of-range or negative Index back into it: with 5
        // units, Index 3 tries 3, 4, 0, 1, 2, and Index -1 starts at 4. An empty group never gets
        // here, so there is no division by zero.
        const int at = ((Index + i) % count + count) % count;
        if (AdCtrls[static_cast<size_t>(at)]->CanShow()) {
            adCtrl = AdCtrls[static_cast<size_t>(at)];
            // Index stays on the chosen unit, so the next call tries it first again unless
            // ChangeIndex moves on.
            Index = at;
            return true;
        }
    }
    return false;
}

bool Model_Ad::AdCtrlGroup::TryGetTopRevenueAd(std::shared_ptr<AdCtrl>& adCtrl) const {
    adCtrl.reset();
    // The strict comparison keeps the earlier of equals: revenues 0.02, 0.05, 0.05, all showable,
    // give the second unit.
    for (const auto& c : AdCtrls)
        if (c->CanShow() && (!adCtrl || c->Revenue > adCtrl->Revenue)) adCtrl = c;
    return adCtrl != nullptr;
}

void Model_Ad::AdCtrlGroup::ChangeIndex() {
    Index = Index + 1;
    if (Index >= static_cast<int>(AdCtrls.size())) Index = 0;
}

void Model_Ad::AdCtrlGroup::ChangeIndex(const std::shared_ptr<AdCtrl>& adCtrl) {
    auto it = std::find(AdCtrls.begin(), AdCtrls.end(), adCtrl);
    if (it == AdCtrls.end()) return;
    // Finds the unit by pointer identity, not by id. In a group of 5, the unit at 4 gives 5, which
    // wraps to 0.
    Index = static_cast<int>(it - AdCtrls.begin()) + 1;
    if (Index >= static_cast<int>(AdCtrls.size())) Index = 0;
}

const std::map<Model_Ad::AdType, bool>& Model_Ad::AdTypeMaskStateDict() {
    if (!adTypeMaskStateDict) {
        std::map<AdType, bool> dict;
        for (AdType t : kAllAdTypes) dict[t] = false;
        adTypeMaskStateDict = std::move(dict);
    }
    return *adTypeMaskStateDict;
}

// Being const, it does not build the map; a missing map or format reads as unmasked.
bool Model_Ad::GetAdTypeMaskState(AdType type) const {
    if (!adTypeMaskStateDict) return false;
    auto it = adTypeMaskStateDict->find(type);
    return it != adTypeMaskStateDict->end() && it->second;
}

void Model_Ad::SetAdTypeMaskState(AdType type, bool state) {
    // Called for its side effect: it fills the optional, which the next line dereferences.
    AdTypeMaskStateDict();
    (*adTypeMaskStateDict)[type] = state;
}

bool Model_Ad::IsRewardedNonEmpty() const {
    // A group is created only when a unit is about to join it, so finding the group is enough.
    return std::any_of(adCtrlDict.begin(), adCtrlDict.end(), [](const auto& g) { return g.first == AdType::REWARDED; });
}

int Model_Ad::InterstitialAdShowLevelMin() const {
    return DataManager::Instance().RemoteConfigData().inter_first_appearance_level;
}
