#pragma once
// The rules that decide whether an offer popup may open right now, judged on an
// OfferConditionContext made per attempt:
//   LevelCondition ("level"): applies when the data carry "level"; open when the level is one of
//     the configured placements, or lies past the last placement (in configuration order) by a
//     multiple of max(repeat_every_n_levels, 1); without placements, when it is such a multiple.
//   TimeCondition ("time"): applies when time_between_offers_seconds is above 0; open once that
//     many seconds have passed since the last popup of the run (always before the first).
// Both are stateless.
#include <cstdint>
#include <limits>
#include <map>
#include <string>

#include "Zantu/ExternalOffers/Scripts/Configs/OffersJson.h"
#include "Zantu/ExternalOffers/Scripts/Configs/OffersRemoteConfig.h"

namespace Zantu::ExternalOffers {

struct OfferConditionIds {
    static constexpr const char* Level = "level";
    static constexpr const char* Time = "time";
};
struct OfferDataKeys {
    static constexpr const char* Level = "level";
};

}  // namespace Zantu::ExternalOffers

namespace Zantu::ExternalOffers::Flow {

// Condition data: any value under a text key.
using OfferData = std::map<std::string, Configs::JsonValue>;

class OfferConditionContext {
public:
    OfferConditionContext(const Configs::OffersRemoteConfig& config, OfferData data,
                          double secondsSinceLastShow = std::numeric_limits<double>::infinity())
        : config_(config), data_(std::move(data)), secondsSinceLastShow_(secondsSinceLastShow) {}

    const Configs::OffersRemoteConfig& Config() const { return config_; }
    const OfferData& Data() const { return data_; }
    double SecondsSinceLastShow() const { return secondsSinceLastShow_; }

    bool HasData(const std::string& key) const { return data_.count(key) > 0; }
    // An integer (low 32 bits), a real (truncated), or a text read as a decimal integer (white
    // space around and a sign allowed); false (value 0) otherwise.
    bool TryGetInt(const std::string& key, int32_t& value) const;

private:
    const Configs::OffersRemoteConfig& config_;
    OfferData data_;
    double secondsSinceLastShow_;
};

class IOfferCondition {
public:
    virtual ~IOfferCondition() = default;
    virtual std::string Id() const = 0;
    virtual bool Applies(const OfferConditionContext& context) const = 0;
    virtual bool IsOpen(const OfferConditionContext& context) const = 0;
};

class LevelCondition : public IOfferCondition {
public:
    std::string Id() const override { return OfferConditionIds::Level; }
    bool Applies(const OfferConditionContext& context) const override;
    bool IsOpen(const OfferConditionContext& context) const override;
};

class TimeCondition : public IOfferCondition {
public:
    std::string Id() const override { return OfferConditionIds::Time; }
    bool Applies(const OfferConditionContext& context) const override;
    bool IsOpen(const OfferConditionContext& context) const override;
};

}  // namespace Zantu::ExternalOffers::Flow
