#pragma once
// ExternalOffersTransport: the offers backend over two callable functions of the cloud backend.
//
//   "GetUserData"   {"adid", "app_id" (null without one), "install_country", "network_name",
//                    "campaign" (each only when given)}
//                -> {"network_id", "asset_token", "active_events": [{"source", "event_id"}],
//                    "eligible_rewards": [{"reward_id", "source", "event_id"}]}
//   "RewardClaimed" {"adid", "app_id", "reward_ids": [...], "days_since_install" (when known)}
//
// Every call fails after kCallTimeoutSeconds of unscaled time without an answer (a later answer
// is dropped), so the caller always hears back.  Answers are read leniently: a value of the wrong
// kind counts as absent, an event without a source and a reward without an id are dropped, and an
// answer that is no map reads as an empty response.
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "Zantu/ExternalOffers/Scripts/Core/IExternalOffersTransport.h"
#include "services/CloudFunctions.h"

namespace Zantu::ExternalOffers::Services {

class ExternalOffersTransport : public Core::IExternalOffersTransport {
public:
    static constexpr const char* GetUserDataFunctionName = "GetUserData";
    static constexpr const char* RewardClaimedFunctionName = "RewardClaimed";
    static constexpr double kCallTimeoutSeconds = 15.0;

    // The functions client is the cloud backend's unless one is given.
    explicit ExternalOffersTransport(std::optional<std::string> appId, services::ICloudFunctions* functions = nullptr);

    engine::Task<Core::UserInfoResponse> GetUserDataAsync(std::string adid,
                                                          std::optional<Core::AttributionInfo> attribution) override;
    engine::Task<> NotifyRewardClaimedAsync(std::string adid, std::vector<std::string> rewardIds,
                                            std::optional<int32_t> daysSinceInstall) override;

    static std::string ResolveFunctionName(const std::string& name) { return name; }
    static Core::UserInfoResponse ParseUserInfoResponse(const nlohmann::json& payload);

private:
    nlohmann::json AppIdValue() const { return appId_ ? nlohmann::json(*appId_) : nlohmann::json(nullptr); }

    services::ICloudFunctions* functions_;
    std::optional<std::string> appId_;
};

// The call's answer, or a fault once `seconds` of unscaled time pass without one.
engine::Task<nlohmann::json> CallWithDeadline(services::ICloudFunctions& functions, const std::string& name,
                                              const nlohmann::json& data, double seconds);

}  // namespace Zantu::ExternalOffers::Services
