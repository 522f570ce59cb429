/*
 * Serves players' offers and remembers which rewards each id has claimed. Both handlers look the
 * player up through FindPlayer, which may read the file again, while claims stay in memory apart
 * from the player data. GetUserData filters the rewards by those claims and RewardClaimed adds to
 * them, so editing the file during a run does not bring a claimed reward back.
 */
#include "services/LocalOffersBackend.h"

#include <stdexcept>

#include "engine/Application.h"
#include "engine/Debug.h"
#include "services/DataFolderJson.h"

namespace services {

namespace {
std::string StringAt(const nlohmann::json& obj, const char* key) {
    if (!obj.is_object()) return {};
    auto it = obj.find(key);
    return it != obj.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// An entry that is not an object still yields a player with empty lists, so that id does not fall
// back to "*".
LocalOffersBackend::Player PlayerFromJson(const nlohmann::json& obj) {
    LocalOffersBackend::Player p;
    if (!obj.is_object()) return p;
    if (auto it = obj.find("active_events"); it != obj.end()) p.activeEvents = *it;
    if (auto it = obj.find("eligible_rewards"); it != obj.end()) p.eligibleRewards = *it;
    p.networkId = StringAt(obj, "network_id");
    p.assetToken = StringAt(obj, "asset_token");
    return p;
}
}  // namespace

// Claims already made under this id stay in force; only Reset forgets them.
void LocalOffersBackend::SetPlayer(const std::string& adid, Player player) { players_[adid] = std::move(player); }

void LocalOffersBackend::Reset() {
    players_.clear();
    claimed_.clear();
}

std::string LocalOffersBackend::FilePath() const { return engine::Application::persistentDataPath() + "/" + kFileName; }

bool LocalOffersBackend::ReadFile(std::map<std::string, Player>& out) const {
    const std::string path = FilePath();
    const DataFolderJson file = ReadDataFolderJson(path, kReadLimit);
    if (file.status == DataFolderJson::Status::Unusable) {
        engine::Debug::LogWarning("Offers backend file " + path + " " + file.why + "; the call fails.");
        return false;
    }
    for (auto it = file.doc.begin(); it != file.doc.end(); ++it) out[it.key()] = PlayerFromJson(it.value());
    return true;
}

// An exact id beats "*" wherever it comes from: tests' entry, file's entry, tests' "*", file's
// "*". An exact entry from the tests returns before the file is read, so an unusable file fails
// only the other lookups, including those the tests' "*" would have served.
std::optional<LocalOffersBackend::Player> LocalOffersBackend::FindPlayer(const std::string& adid) const {
    if (auto it = players_.find(adid); it != players_.end()) return it->second;
    std::map<std::string, Player> file;
    if (!ReadFile(file)) throw std::runtime_error("UNAVAILABLE");
    if (auto it = file.find(adid); it != file.end()) return it->second;
    if (auto it = players_.find(kAnyPlayer); it != players_.end()) return it->second;
    if (auto it = file.find(kAnyPlayer); it != file.end()) return it->second;
    return std::nullopt;
}

nlohmann::json LocalOffersBackend::GetUserData(const nlohmann::json& request) {
    const std::string adid = StringAt(request, "adid");
    nlohmann::json answer = {{"active_events", nlohmann::json::array()}, {"eligible_rewards", nlohmann::json::array()}};
    const auto player = FindPlayer(adid);
    if (!player) return answer;
    answer["active_events"] = player->activeEvents;
    // Keyed by the requesting id even when the "*" entry supplied the player, so two players
    // sharing that entry claim separately.
    const auto& claimed = claimed_[adid];
    if (player->eligibleRewards.is_array()) {
        nlohmann::json rewards = nlohmann::json::array();
        for (const auto& r : player->eligibleRewards)
            if (!claimed.count(StringAt(r, "reward_id"))) rewards.push_back(r);
        answer["eligible_rewards"] = std::move(rewards);
    } else {
        answer["eligible_rewards"] = player->eligibleRewards;  // a wrong kind is served as it stands
    }
    if (!player->networkId.empty()) answer["network_id"] = player->networkId;
    if (!player->assetToken.empty()) answer["asset_token"] = player->assetToken;
    return answer;
}

nlohmann::json LocalOffersBackend::RewardClaimed(const nlohmann::json& request) {
    const std::string adid = StringAt(request, "adid");
    nlohmann::json removed = nlohmann::json::array();
    const auto player = FindPlayer(adid);
    auto ids = request.is_object() ? request.find("reward_ids") : request.end();
    if (player && request.is_object() && ids != request.end() && ids->is_array() && player->eligibleRewards.is_array()) {
        auto& claimed = claimed_[adid];
        for (const auto& id : *ids) {
            if (!id.is_string()) continue;
            const std::string text = id.get<std::string>();
            // Skips repeats within one request as well as earlier claims: if only r1 is eligible
            // and unclaimed, ["r1", "r1", "x"] answers ["r1"], and sending it again answers an
            // empty list.
            if (claimed.count(text)) continue;
            for (const auto& r : player->eligibleRewards) {
                if (StringAt(r, "reward_id") == text) {
                    claimed.insert(text);
                    removed.push_back(text);
                    break;
                }
            }
        }
    }
    return {{"reward_ids", removed}};
}

}  // namespace services
