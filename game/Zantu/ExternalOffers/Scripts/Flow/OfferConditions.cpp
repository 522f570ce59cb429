/*
 * Judges one popup attempt from a context holding the configuration, the caller's data and the
 * time since the last show. A caller asks Applies first and IsOpen only for rules that apply.
 */
#include "Zantu/ExternalOffers/Scripts/Flow/OfferConditions.h"

#include <algorithm>

#include "engine/Parse.h"

namespace Zantu::ExternalOffers::Flow {

bool OfferConditionContext::TryGetInt(const std::string& key, int32_t& value) const {
    value = 0;
    auto it = data_.find(key);
    if (it == data_.end() || it->second.IsNull()) return false;
    // Parsed in 64 bits first, so "3000000000" is refused by the range check instead of wrapping
    // into a negative level.
    if (const std::string* text = it->second.AsString()) {
        // Read wide, then narrowed like an integer value, so "+7" and " -3 " count.
        int64_t wide = 0;
        if (!engine::Parse::TryInteger(engine::Parse::Trim(*text), wide)) return false;
        if (wide < std::numeric_limits<int32_t>::min() || wide > std::numeric_limits<int32_t>::max()) return false;
        value = static_cast<int32_t>(wide);
        return true;
    }
    int32_t out = 0;
    if (!Configs::OffersJson::ToInt32(it->second, out)) return false;
    value = out;
    return true;
}

// Tests only that the key is there. A null or unreadable level still makes the rule apply, and
// IsOpen then answers closed.
bool LevelCondition::Applies(const OfferConditionContext& context) const { return context.HasData(OfferDataKeys::Level); }

bool LevelCondition::IsOpen(const OfferConditionContext& context) const {
    int32_t level = 0;
    if (!context.TryGetInt(OfferDataKeys::Level, level)) return false;
    const auto& config = context.Config();
    const int64_t step = std::max<int64_t>(config.RepeatEveryNLevels, 1);
    const auto& placements = config.LevelPlacements;
    if (placements.empty()) return static_cast<int64_t>(level) % step == 0;
    if (std::find(placements.begin(), placements.end(), level) != placements.end()) return true;
    // Widened to 64 bits so that the subtraction below can't overflow. With placements 3, 7 and a
    // step of 5, levels 3, 7, 12 and 17 are open, while 10 is closed.
    const int64_t last = placements.back();
    return level > last && (static_cast<int64_t>(level) - last) % step == 0;
}

bool TimeCondition::Applies(const OfferConditionContext& context) const {
    return context.Config().TimeBetweenOffersSeconds > 0;
}

bool TimeCondition::IsOpen(const OfferConditionContext& context) const {
    return context.SecondsSinceLastShow() >= static_cast<double>(context.Config().TimeBetweenOffersSeconds);
}

}  // namespace Zantu::ExternalOffers::Flow
