/*
 * Validates reward items, adds them to the player's balances in DataManager and picks the icon for
 * each reward type. GrantRewardItems checks the whole list first and then applies it item by item,
 * reading the balance around each change to build one result line per type. The balances are only
 * set here; saving them is left to the caller.
 */
#include "Scripts/ExternalOffers/ExternalOffersRewardGranter.h"

#include "Scripts/DataManager.h"
#include "Scripts/ExternalOffers/ExternalOffersRewardTypes.h"

// Coins are held as DataManager's diamonds. Skip tickets are read as the total, whereas
// AddToBalance raises the free count, so the before and after values of a grant show the total.
// Unknown reads as 0.
int ExternalOffersRewardGranter::CurrentBalance(ExternalOfferRewardType type) {
    DataManager& data = DataManager::Instance();
    switch (type) {
        case ExternalOfferRewardType::Coin: return data.Diamond();
        case ExternalOfferRewardType::Hint: return data.BoosterHintNum();
        case ExternalOfferRewardType::Undo: return data.BoosterUndoNum();
        case ExternalOfferRewardType::Tube: return data.BoosterTubeNum();
        case ExternalOfferRewardType::SkipTicket: return data.TotalSkipTicket();
        case ExternalOfferRewardType::Unknown: break;
    }
    return 0;
}

namespace {

// Each case must raise a value that CurrentBalance reflects for the same type, or the reported
// before and after would not match the payment. A new reward type needs a case in both switches.
void AddToBalance(ExternalOfferRewardType type, int amount) {
    DataManager& data = DataManager::Instance();
    switch (type) {
        case ExternalOfferRewardType::Coin: data.SetDiamond(ExternalOffersRewardTypes::SafeAdd(data.Diamond(), amount)); break;
        case ExternalOfferRewardType::Hint:
            data.SetBoosterHintNum(ExternalOffersRewardTypes::SafeAdd(data.BoosterHintNum(), amount));
            break;
        case ExternalOfferRewardType::Undo:
            data.SetBoosterUndoNum(ExternalOffersRewardTypes::SafeAdd(data.BoosterUndoNum(), amount));
            break;
        case ExternalOfferRewardType::Tube:
            data.SetBoosterTubeNum(ExternalOffersRewardTypes::SafeAdd(data.BoosterTubeNum(), amount));
            break;
        case ExternalOfferRewardType::SkipTicket:
            data.SetFreeSkipTicket(ExternalOffersRewardTypes::SafeAdd(data.FreeSkipTicket(), amount));
            break;
        case ExternalOfferRewardType::Unknown: break;
    }
}

// Merges items of one type into one line. With 100 coins, items of 10 and 5 first create a line
// with amount 10, before 100 and after 110, then call Add(5, 115) on it. The first item's before
// value and parameter name are kept.
void AddGrantedReward(std::vector<ExternalOfferRewardGrantData>& granted, ExternalOfferRewardType type,
                      std::string parameterName, int amount, int before, int after) {
    for (auto& line : granted) {
        if (line.Type == type) {
            line.Add(amount, after);
            return;
        }
    }
    granted.emplace_back(type, std::move(parameterName), amount, before, after);
}

}  // namespace

// Changes no balance and collects the problems of all items rather than stopping at the first. A
// null or an empty list is invalid too, so a successful check means there is at least one item to
// pay.
bool ExternalOffersRewardGranter::TryValidateRewardItems(const Items* rewardItems, std::string& validationError) const {
    validationError.clear();
    if (!rewardItems) {
        validationError = "Reward item list is null.";
        return false;
    }
    if (rewardItems->empty()) {
        validationError = "Reward item list is empty.";
        return false;
    }
    std::string problems;
    for (size_t i = 0; i < rewardItems->size(); ++i) {
        const auto& item = (*rewardItems)[i];
        std::string problem;
        ExternalOfferRewardType type;
        // The amount is tested first, so an item gets one problem at most: amount 0 with an
        // unsupported type is reported only as "amount must be positive".
        if (item.Amount <= 0)
            problem = "index=" + std::to_string(i) + ", type='" + item.Type + "', amount=" + std::to_string(item.Amount) +
                      " (amount must be positive)";
        else if (!ExternalOffersRewardTypes::TryParse(item.Type, type))
            problem = "index=" + std::to_string(i) + ", type='" + item.Type + "', amount=" + std::to_string(item.Amount) +
                      " (unsupported QVR reward type)";
        if (problem.empty()) continue;
        if (!problems.empty()) problems += "; ";
        problems += problem;
    }
    validationError = problems;
    return problems.empty();
}

// All or nothing with regard to validation: one bad item rejects the list before any balance
// changes, and grantedRewards comes back empty.
bool ExternalOffersRewardGranter::GrantRewardItems(const Items* rewardItems,
                                                   std::vector<ExternalOfferRewardGrantData>& grantedRewards,
                                                   std::string& validationError) const {
    grantedRewards.clear();
    if (!TryValidateRewardItems(rewardItems, validationError)) return false;
    for (const auto& item : *rewardItems) {
        const ExternalOfferRewardType type = ExternalOffersRewardTypes::Parse(item.Type);
        // Balances are int, so the amount is converted before it is added, and the result line
        // records that converted amount.
        const int amount = ExternalOffersRewardTypes::ToSafeInt(item.Amount);
        const int before = CurrentBalance(type);
        AddToBalance(type, amount);
        // The balance is read again after the setter instead of being computed as before + amount,
        // so the line reports what DataManager now returns.
        AddGrantedReward(grantedRewards, type, ExternalOffersRewardTypes::GetAnalyticsParameterName(item.Type), amount,
                         before, CurrentBalance(type));
    }
    if (grantedRewards.empty()) {
        validationError = "Validated reward grant produced no QVR items.";
        return false;
    }
    validationError.clear();
    return true;
}

// A known type without its own icon gets the fallback icon. Unknown returns an empty string
// instead, so callers have to cope with having no icon name.
std::string ExternalOffersRewardGranter::ResolveRewardIcon(ExternalOfferRewardType rewardType) const {
    const std::string* own = nullptr;
    switch (rewardType) {
        case ExternalOfferRewardType::Coin: own = &icons_.coinRewardIcon; break;
        case ExternalOfferRewardType::Hint: own = &icons_.hintRewardIcon; break;
        case ExternalOfferRewardType::Undo: own = &icons_.undoRewardIcon; break;
        case ExternalOfferRewardType::Tube: own = &icons_.tubeRewardIcon; break;
        case ExternalOfferRewardType::SkipTicket: own = &icons_.skipTicketRewardIcon; break;
        case ExternalOfferRewardType::Unknown: return {};
    }
    return own->empty() ? icons_.fallbackRewardIcon : *own;
}

// Text that Parse maps to Unknown therefore yields no icon, not the fallback.
std::string ExternalOffersRewardGranter::ResolveRewardIcon(const std::string& rewardType) const {
    return ResolveRewardIcon(ExternalOffersRewardTypes::Parse(rewardType));
}
