#pragma once
// The offers backend behind the callable functions "GetUserData" and "RewardClaimed", as the local
// stand-in answers them.  It holds, per attribution id, the partner events running for the player,
// the rewards the player may receive, the network id and the asset token:
//
//   GetUserData  {"adid": A, ...}              -> {"active_events": [{"source", "event_id"}...],
//                                                  "eligible_rewards": [{"reward_id", "source", "event_id"}...],
//                                                  "network_id": ..., "asset_token": ...}  (the last two when set)
//   RewardClaimed {"adid": A, "reward_ids": [...]} -> {"reward_ids": [the ids it removed]}
//
// An acknowledgement removes its ids from the player's eligible rewards for the rest of the run.
// Players come from tests (SetPlayer) or from the optional file "offers_backend.json" in the data
// folder, read at every call like remote_config.json: one JSON object from attribution id to a
// player object of the shape above; the id "*" stands for every player without an entry of his
// own.  The file is read through the data folder's reader (no link followed, regular files only,
// at most kReadLimit bytes).  Without the file both functions answer empty lists; a file that
// cannot be read (a link, FIFO, device or folder in its place, a file over the cap), or that the
// engine's JSON reader refuses, fails the call with a warning and is left as it is.  Failures, silence, delays and
// wrong kinds of answer are scripted on LocalCloudFunctions like any other call.
#include <cstddef>
#include <map>
#include <optional>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

namespace services {

class LocalOffersBackend {
public:
    static constexpr const char* kFileName = "offers_backend.json";
    static constexpr const char* kAnyPlayer = "*";
    // The largest file read: a few players' events and rewards are far smaller.
    static constexpr size_t kReadLimit = size_t{1} << 20;

    struct Player {
        nlohmann::json activeEvents = nlohmann::json::array();     // [{"source", "event_id"}]
        nlohmann::json eligibleRewards = nlohmann::json::array();  // [{"reward_id", "source", "event_id"}]
        std::string networkId;
        std::string assetToken;
    };

    // A player the tests set wins over the file's entry for the same id.
    void SetPlayer(const std::string& adid, Player player);
    void Reset();

    // The handlers; they throw std::runtime_error when the file is unusable.
    nlohmann::json GetUserData(const nlohmann::json& request);
    nlohmann::json RewardClaimed(const nlohmann::json& request);

    std::string FilePath() const;

private:
    // The player as the file or the tests give it, before acknowledgements.
    std::optional<Player> FindPlayer(const std::string& adid) const;
    // Reads the file's players into `out`; false (logged) when it exists but is unusable.
    bool ReadFile(std::map<std::string, Player>& out) const;

    std::map<std::string, Player> players_;
    std::map<std::string, std::set<std::string>> claimed_;  // per attribution id
};

}  // namespace services
