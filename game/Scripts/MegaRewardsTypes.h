#pragma once
// MegaRewardsTypes: what one "fetchMegaRewards" call sends and answers, apart from
// MegaRewardsManager so that the backend's caller (FirebaseManager) can name it without the
// manager: the placements, an offer (`Reward` with its `Creative`), the request (`UserData`) and
// the answer (`FetchResult`). MegaRewardsManager derives from it, so MegaRewardsManager::Reward and
// MegaRewardsTypes::Reward are one type.
//
// Example:
//     MegaRewardsTypes::FetchResult answer(nlohmann::json::parse(R"({"result":"no_fill"})"));
//     // answer.result == MegaRewardsTypes::ResultNoFill
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

struct MegaRewardsTypes {
    enum class Placement { DAILY_CHALLENGE = 0, ADVENTURE_EVENT = 1, DAILY_TASK_COMPLETE = 2 };

    static constexpr const char* ResultOk = "ok";
    static constexpr const char* ResultNoFill = "no_fill";
    static constexpr const char* ResultError = "error";
    struct Creative {
        static constexpr const char* kRecordName = "Creative";
        std::string image_url, title, description, cta_text, disclaimer_text;
        template <class V>
        void VisitFields(V& v) {
            v("image_url", image_url);
            v("title", title);
            v("description", description);
            v("cta_text", cta_text);
            v("disclaimer_text", disclaimer_text);
        }
    };
    struct Reward {
        static constexpr const char* kRecordName = "Reward";
        std::string id, entry_url, impression_url;
        Creative creative;
        template <class V>
        void VisitFields(V& v) {
            v("id", id);
            v("entry_url", entry_url);
            v("impression_url", impression_url);
            v("creative", creative);
        }
    };
    // The request of one fetch.
    struct UserData {
        Placement placementEnum = Placement::DAILY_CHALLENGE;  // not sent
        std::string placement;
        std::string placement_id;
        std::string platform = "android";
        std::string adid;
        std::string user_ip;
        std::string gaid;
        std::string idfa;
        std::string country_code;
        std::string language_code;
        std::string spender_profile;
        std::string image_size;
        // The eleven texts sent to "fetchMegaRewards", in this order.
        std::vector<std::pair<std::string, std::string>> ToDictionary() const;
    };

    // The response of one fetch, read from the backend's answer.
    struct FetchResult {
        std::string result;
        std::string error_code;
        std::string error_message;
        std::vector<Reward> rewards;
        FetchResult() = default;
        // Null: "no_fill"; not a map, or a malformed "ok" answer: "error" with code "400".
        explicit FetchResult(const nlohmann::json& rawData);
    };

    // The text of `key` in `map`: a string as it stands, a boolean as "True"/"False", a missing or
    // null value as "", anything else as its JSON text.
    static std::string JsonText(const nlohmann::json& map, const char* key);
};
