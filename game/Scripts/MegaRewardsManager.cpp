#include "Scripts/MegaRewardsManager.h"

std::string MegaRewardsManager::PlacementName(Placement placement) {
    switch (placement) {
        case Placement::DAILY_CHALLENGE: return "daily_challenge";
        case Placement::ADVENTURE_EVENT: return "adventure_event";
        case Placement::DAILY_TASK_COMPLETE: return "daily_task_complete";
    }
    return "unknown";
}

std::vector<std::pair<std::string, std::string>> MegaRewardsManager::UserData::ToDictionary() const {
    return {
        {"placement", placement},
        {"placement_id", placement_id},
        {"platform", platform},
        {"adid", adid},
        {"user_ip", user_ip},
        {"gaid", gaid},
        {"idfa", idfa},
        {"country_code", country_code},
        {"language_code", language_code},
        {"spender_profile", spender_profile},
        {"image_size", image_size},
    };
}

namespace {

// The text form of a member when present with a value, else "".
std::string GetString(const nlohmann::json& map, const char* key) {
    auto it = map.find(key);
    if (it == map.end() || it->is_null()) return "";
    if (it->is_string()) return it->get<std::string>();
    if (it->is_boolean()) return it->get<bool>() ? "True" : "False";
    return it->dump();
}

}  // namespace

MegaRewardsManager::FetchResult::FetchResult(const nlohmann::json& rawData) {
    auto fail = [&](std::string message) {
        result = ResultError;
        error_code = "400";
        error_message = std::move(message);
        rewards.clear();
    };
    if (rawData.is_null()) {
        result = ResultNoFill;
        return;
    }
    if (!rawData.is_object()) { fail("Response data is not a dictionary"); return; }
    result = GetString(rawData, "result");
    error_code = GetString(rawData, "error_code");
    error_message = GetString(rawData, "error_message");
    if (result != ResultOk) return;
    auto list = rawData.find("rewards");
    if (list == rawData.end()) { fail("Response does not contain rewards"); return; }
    if (!list->is_array()) { fail("Response rewards is not a list"); return; }
    if (list->empty()) {
        result = ResultNoFill;
        return;
    }
    for (size_t i = 0; i < list->size(); ++i) {
        const nlohmann::json& item = (*list)[i];
        if (!item.is_object()) { fail("Response rewards[" + std::to_string(i) + "] is not a dictionary"); return; }
        auto creative = item.find("creative");
        if (creative == item.end() || !creative->is_object()) { fail("Response creative is missing or invalid"); return; }
        Reward reward;
        reward.id = GetString(item, "id");
        reward.entry_url = GetString(item, "entry_url");
        reward.impression_url = GetString(item, "impression_url");
        reward.creative.image_url = GetString(*creative, "image_url");
        reward.creative.title = GetString(*creative, "title");
        reward.creative.description = GetString(*creative, "description");
        reward.creative.cta_text = GetString(*creative, "cta_text");
        reward.creative.disclaimer_text = GetString(*creative, "disclaimer_text");
        rewards.push_back(std::move(reward));
    }
}

void MegaRewardsManager::RequestOffer(Placement placement) { pendingRequests_.insert(placement); }

bool MegaRewardsManager::TryGetReadyOffer(Placement /*placement*/, std::shared_ptr<RewardCacheData>& readyOffer) {
    readyOffer.reset();
    return false;
}

bool MegaRewardsManager::TryPopupMegaRewards(Placement /*placement*/, std::shared_ptr<RewardCacheData> /*availableOffer*/,
                                             std::function<void()> /*onClosed*/) {
    return false;
}

void MegaRewardsManager::ShowMegaRewardsGiftPopup(Placement /*placement*/, std::shared_ptr<RewardCacheData> /*offer*/,
                                                  std::function<void()> /*onRewardFinished*/) {}

void MegaRewardsManager::OnFetchSuccess(Placement /*placement*/, const FetchResult& /*result*/) {}
void MegaRewardsManager::OnFetchError(const std::string& /*placement*/, const std::string& /*error*/) {}

void MegaRewardsManager::SaveRewardCache() {}
