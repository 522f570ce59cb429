/*
 * Sends offer requests to two cloud functions and turns their answers into response structs. Both
 * request methods build a JSON object and await CallWithDeadline, where the backend's answer and a
 * per-frame clock check race to complete one shared source; whichever comes first wins. User data
 * then passes through a tolerant parser that skips malformed parts, while a reward claim ignores
 * the content of its answer. Failures and timeouts reach the awaiting caller as faults.
 */
#include "Zantu/ExternalOffers/Scripts/Services/ExternalOffersTransport.h"

#include <cstdio>

#include "engine/MainThreadQueue.h"
#include "engine/Time.h"
#include "services/CloudBackend.h"

namespace Zantu::ExternalOffers::Services {

namespace {
using nlohmann::json;

// Checked once per frame until the call has an answer or the deadline passes.
void WatchDeadline(engine::TaskCompletionSource<json> src, double deadline, std::string message) {
    // Ends the chain of posts once an answer has arrived; otherwise the check would keep posting
    // itself until the deadline.
    if (src.GetTask().IsCompleted()) return;
    // A hair of slack so that frame times summing to the deadline count as reaching it.
    if (engine::Time::realtimeSinceStartupAsDouble() >= deadline - 1e-6) {
        // The Try form matters: if the source was completed in the meantime, this has no effect.
        src.TrySetException(message, "TimeoutException: " + message);
        return;
    }
    // The copies of src captured here and in the continuation share one completion state, which is
    // what lets the two sides race.
    engine::MainThreadQueue::Post([src, deadline, message]() { WatchDeadline(src, deadline, message); });
}

// An empty value leaves the key out of the request instead of sending an empty string.
void AddIfPresent(json& map, const char* key, const std::string& value) {
    if (!value.empty()) map[key] = value;
}

const json* AsDict(const json& value) { return value.is_object() ? &value : nullptr; }
// A missing key and a value of another type both read as empty, so callers test only for
// emptiness.
std::string AsString(const json& map, const char* key) {
    auto it = map.find(key);
    return it != map.end() && it->is_string() ? it->get<std::string>() : std::string();
}
// Keeps absent apart from empty: "" gives an empty string, while a number or a missing key gives
// nullopt.
std::optional<std::string> AsOptionalString(const json& map, const char* key) {
    auto it = map.find(key);
    if (it != map.end() && it->is_string()) return it->get<std::string>();
    return std::nullopt;
}
// The pointer refers into the given map and is valid only as long as that map is.
const json* AsList(const json& map, const char* key) {
    auto it = map.find(key);
    return it != map.end() && it->is_array() ? &*it : nullptr;
}
}  // namespace

// Not a coroutine: it starts the call, attaches the continuation, starts the watch and returns the
// shared task. With zero seconds, a call that has not answered by then fails at once.
engine::Task<json> CallWithDeadline(services::ICloudFunctions& functions, const std::string& name, const json& data,
                                    double seconds) {
    engine::TaskCompletionSource<json> src;
    functions.Call(name, data).ContinueWith([src](engine::Task<json> call) mutable {
        if (call.IsCompletedSuccessfully())
            src.TrySetResult(call.Result());
        else if (call.IsFaulted())
            src.TrySetException(call.ErrorMessage(), call.ErrorText());
        else
            src.TrySetCanceled();
    });
    char text[64];
    // The %g format drops trailing zeros, so 15.0 gives "did not answer within 15 s." and 2.5
    // gives "2.5 s.".
    std::snprintf(text, sizeof(text), "%g", seconds);
    WatchDeadline(src, engine::Time::realtimeSinceStartupAsDouble() + seconds,
                  name + " did not answer within " + text + " s.");
    return src.GetTask();
}

// A client passed in is not owned and must outlive the transport and its calls.
ExternalOffersTransport::ExternalOffersTransport(std::optional<std::string> appId, services::ICloudFunctions* functions)
    : functions_(functions ? functions : &services::CloudBackend::Functions()), appId_(std::move(appId)) {}

engine::Task<Core::UserInfoResponse> ExternalOffersTransport::GetUserDataAsync(
    std::string adid, std::optional<Core::AttributionInfo> attribution) {
    // A braced list of pairs that each start with a string becomes a JSON object here, not an
    // array. The app_id key is present even without an id, with null as its value.
    json request = {{"adid", adid}, {"app_id", AppIdValue()}};
    if (attribution) {
        AddIfPresent(request, "install_country", attribution->InstallCountry);
        AddIfPresent(request, "network_name", attribution->NetworkName);
        AddIfPresent(request, "campaign", attribution->Campaign);
    }
    json data = co_await CallWithDeadline(*functions_, GetUserDataFunctionName, request, kCallTimeoutSeconds);
    co_return ParseUserInfoResponse(data);
}

engine::Task<> ExternalOffersTransport::NotifyRewardClaimedAsync(std::string adid, std::vector<std::string> rewardIds,
                                                                 std::optional<int32_t> daysSinceInstall) {
    // With nothing claimed, the task completes without a backend call.
    if (rewardIds.empty()) co_return;
    json request = {{"adid", adid}, {"app_id", AppIdValue()}, {"reward_ids", rewardIds}};
    // Tests presence, not value, so day 0 is still sent.
    if (daysSinceInstall) request["days_since_install"] = *daysSinceInstall;
    co_await CallWithDeadline(*functions_, RewardClaimedFunctionName, request, kCallTimeoutSeconds);
}

// Each list is read entry by entry, so one bad entry does not cost the others. For active_events
// of [{"source": "shop"}, {"event_id": "x"}, 7] only the first is kept, with an empty event id.
Core::UserInfoResponse ExternalOffersTransport::ParseUserInfoResponse(const json& payload) {
    Core::UserInfoResponse response;
    const json* map = AsDict(payload);
    if (!map) return response;
    response.NetworkId = AsOptionalString(*map, "network_id");
    response.AssetToken = AsOptionalString(*map, "asset_token");
    if (const json* events = AsList(*map, "active_events")) {
        for (const auto& e : *events) {
            if (!AsDict(e)) continue;
            Core::ActiveEventData event{AsString(e, "source"), AsString(e, "event_id")};
            if (!event.Source.empty()) response.ActiveEvents.push_back(std::move(event));
        }
    }
    if (const json* rewards = AsList(*map, "eligible_rewards")) {
        for (const auto& r : *rewards) {
            if (!AsDict(r)) continue;
            Core::EligibleReward reward{AsString(r, "reward_id"), AsString(r, "source"), AsString(r, "event_id")};
            // Only the id is required; a reward without a source or event is kept with those
            // fields empty.
            if (!reward.RewardId.empty()) response.EligibleRewards.push_back(std::move(reward));
        }
    }
    return response;
}

}  // namespace Zantu::ExternalOffers::Services
