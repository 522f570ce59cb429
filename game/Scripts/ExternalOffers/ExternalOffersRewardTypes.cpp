/*
 * Turns text from the offers configuration into reward types, analytics names and id keys. Type
 * names and ids are lower-cased and trimmed before use, so matching ignores case and outer white
 * space; types also lose their separators, while ids keep theirs. The helpers keep no state: the
 * id functions work on a list owned by the caller, and a null list contains nothing and accepts
 * nothing.
 */
#include "Scripts/ExternalOffers/ExternalOffersRewardTypes.h"

#include <climits>

#include "engine/Parse.h"
#include "engine/Saturating.h"

namespace {

char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string TrimLower(std::string_view text) {
    std::string out(engine::Parse::Trim(text));
    for (char& c : out) c = LowerAscii(c);
    return out;
}

}  // namespace

std::string ExternalOffersRewardTypes::Normalize(std::string_view type) {
    std::string out;
    for (char c : TrimLower(type))
        if (c != '_' && c != '-' && c != ' ') out += c;
    return out;
}

// Writes rewardType on both outcomes, which lets Parse and IsGrantable pass in an uninitialised
// variable. " Skip_Tickets " becomes "skiptickets" and matches SkipTicket.
bool ExternalOffersRewardTypes::TryParse(std::string_view type, ExternalOfferRewardType& rewardType) {
    const std::string n = Normalize(type);
    if (n == "coin" || n == "coins") rewardType = ExternalOfferRewardType::Coin;
    else if (n == "hint" || n == "hints") rewardType = ExternalOfferRewardType::Hint;
    else if (n == "undo" || n == "undos") rewardType = ExternalOfferRewardType::Undo;
    else if (n == "tube" || n == "tubes") rewardType = ExternalOfferRewardType::Tube;
    else if (n == "skipticket" || n == "skiptickets") rewardType = ExternalOfferRewardType::SkipTicket;
    else {
        rewardType = ExternalOfferRewardType::Unknown;
        return false;
    }
    return true;
}

ExternalOfferRewardType ExternalOffersRewardTypes::Parse(std::string_view type) {
    ExternalOfferRewardType t;
    TryParse(type, t);
    return t;
}

bool ExternalOffersRewardTypes::IsGrantable(const Zantu::ExternalOffers::OfferRewardEntry* item) {
    ExternalOfferRewardType t;
    return item && item->Amount > 0 && TryParse(item->Type, t);
}

// Clamps instead of wrapping: -5 gives 0, and 3000000000 gives INT_MAX.
int ExternalOffersRewardTypes::ToSafeInt(int64_t value) {
    if (value <= 0) return 0;
    if (value >= INT_MAX) return INT_MAX;
    return static_cast<int>(value);
}

// A zero or negative amount leaves the balance as it is, so this can't be used to subtract.
int ExternalOffersRewardTypes::SafeAdd(int current, int amount) {
    return amount <= 0 ? current : engine::SaturatingAdd(current, amount);
}

std::string ExternalOffersRewardTypes::GetAnalyticsParameterName(std::string_view rewardType) {
    constexpr size_t kMax = 40;
    const std::string lowered = TrimLower(rewardType);
    if (lowered.empty()) return "reward_unknown";
    std::string name;
    for (char c : lowered) {
        if (name.size() >= kMax) break;
        name += ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) ? c : '_';
    }
    const size_t first = name.find_first_not_of('_');
    if (first == std::string::npos) return "reward_unknown";
    // Outer underscores go before the first character is tested: "2x-Coins!" becomes "2x_coins_",
    // then "2x_coins", then "reward_2x_coins".
    name = name.substr(first, name.find_last_not_of('_') - first + 1);
    if (name[0] < 'a' || name[0] > 'z') name = "reward_" + name;
    // The prefix adds seven characters after the loop's limit was applied, so 40 can have grown to
    // 47 and must be cut again.
    if (name.size() > kMax) name.resize(kMax);
    return name;
}

std::string ExternalOffersRewardTypes::NormalizeRewardId(std::string_view rewardId) { return TrimLower(rewardId); }

bool ExternalOffersRewardTypes::ContainsRewardId(const std::vector<std::string>* rewardIds, std::string_view rewardId) {
    if (!rewardIds) return false;
    const std::string id = NormalizeRewardId(rewardId);
    if (id.empty()) return false;
    for (const auto& entry : *rewardIds)
        if (NormalizeRewardId(entry) == id) return true;
    return false;
}

bool ExternalOffersRewardTypes::TryAddRewardId(std::vector<std::string>* rewardIds, std::string_view rewardId) {
    if (!rewardIds) return false;
    std::string id = NormalizeRewardId(rewardId);
    // Blank ids and ids already present are refused, and what is stored is the normalised form.
    if (id.empty() || ContainsRewardId(rewardIds, id)) return false;
    rewardIds->push_back(std::move(id));
    return true;
}
