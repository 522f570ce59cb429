/*
 * Turns a JSON answer into offers the game can read through plain string fields, and lists the
 * request's fields as key and text pairs. Parsing happens in the FetchResult constructor, which
 * reads every scalar through JsonText, so numbers and booleans arrive as text too. An "ok" answer
 * is accepted whole or not at all.
 */
#include "Scripts/MegaRewardsTypes.h"

std::string MegaRewardsTypes::JsonText(const nlohmann::json& map, const char* key) {
    auto it = map.find(key);
    if (it == map.end() || it->is_null()) return "";
    if (it->is_string()) return it->get<std::string>();
    if (it->is_boolean()) return it->get<bool>() ? "True" : "False";
    return it->dump();
}

std::vector<std::pair<std::string, std::string>> MegaRewardsTypes::UserData::ToDictionary() const {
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

MegaRewardsTypes::FetchResult::FetchResult(const nlohmann::json& rawData) {
    // Also clears offers already parsed: if rewards[2] is malformed, the two before it are
    // dropped. The backend's own error_code and error_message are overwritten.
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
    result = JsonText(rawData, "result");
    error_code = JsonText(rawData, "error_code");
    error_message = JsonText(rawData, "error_message");
    // Any other result, including "" when the key is missing, keeps the backend's code and message
    // and leaves rewards empty.
    if (result != ResultOk) return;
    auto list = rawData.find("rewards");
    if (list == rawData.end()) { fail("Response does not contain rewards"); return; }
    if (!list->is_array()) { fail("Response rewards is not a list"); return; }
    // An "ok" with nothing to offer becomes "no_fill", so a result still "ok" after parsing has at
    // least one reward.
    if (list->empty()) {
        result = ResultNoFill;
        return;
    }
    for (size_t i = 0; i < list->size(); ++i) {
        const nlohmann::json& item = (*list)[i];
        if (!item.is_object()) { fail("Response rewards[" + std::to_string(i) + "] is not a dictionary"); return; }
        auto creative = item.find("creative");
        // Only the creative object itself is required; absent texts inside it become "".
        if (creative == item.end() || !creative->is_object()) { fail("Response creative is missing or invalid"); return; }
        Reward reward;
        reward.id = JsonText(item, "id");
        reward.entry_url = JsonText(item, "entry_url");
        reward.impression_url = JsonText(item, "impression_url");
        reward.creative.image_url = JsonText(*creative, "image_url");
        reward.creative.title = JsonText(*creative, "title");
        reward.creative.description = JsonText(*creative, "description");
        reward.creative.cta_text = JsonText(*creative, "cta_text");
        reward.creative.disclaimer_text = JsonText(*creative, "disclaimer_text");
        rewards.push_back(std::move(reward));
    }
}
