#pragma once
// One granted reward line of an external offer: the reward type, its analytics parameter, the
// amount granted and the balance before and after.
#include <climits>
#include <string>

enum class ExternalOfferRewardType { Unknown = 0, Coin = 1, Hint = 2, Undo = 3, Tube = 4, SkipTicket = 5 };

class ExternalOfferRewardGrantData {
public:
    ExternalOfferRewardGrantData() = default;
    ExternalOfferRewardGrantData(ExternalOfferRewardType type, std::string parameterName, int amount, int balanceFrom,
                                 int balanceTo)
        : Type(type), ParameterName(std::move(parameterName)), Amount(amount), BalanceFrom(balanceFrom), BalanceTo(balanceTo) {}

    ExternalOfferRewardType Type = ExternalOfferRewardType::Unknown;
    std::string ParameterName;
    int Amount = 0;
    int BalanceFrom = 0;
    int BalanceTo = 0;

    // A further item of the same type: the new balance, and the amount grown (saturating at the
    // ends of int).
    void Add(int amount, int balanceTo) {
        BalanceTo = balanceTo;
        long long sum = static_cast<long long>(Amount) + amount;
        Amount = sum > INT_MAX ? INT_MAX : (sum < INT_MIN ? INT_MIN : static_cast<int>(sum));
    }
};
