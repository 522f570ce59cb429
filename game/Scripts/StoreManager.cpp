/*
 * Answers whether a booster can be paid for and takes the payment, reading stock, coins and prices
 * from DataManager on every call. The Can and Consume methods apply the same rule, so a Can that
 * has just returned true means the matching Consume has something to take.
 */
#include "Scripts/StoreManager.h"

#include <algorithm>

#include "Scripts/AdventureDataManager.h"
#include "Scripts/DataManager.h"

namespace {
bool CanPay(int stock, int price) { return stock > 0 || DataManager::Instance().Diamond() >= price; }

// Stock first, then coins; nothing when neither suffices.
template <class GetStock, class SetStock>
void Pay(GetStock get, SetStock set, int price) {
    // With no stock, 150 coins and a price of 100, 50 coins remain. The result is not reported, so
    // callers must ask the Can method first.
    DataManager& data = DataManager::Instance();
    const int stock = (data.*get)();
    if (stock > 0)
        (data.*set)(stock - 1);
    else if (data.Diamond() >= price)
        data.SetDiamond(data.Diamond() - price);
}
}  // namespace

// The floor matters in Pay: subtracting a negative price would add coins.
int StoreManager::TubePrice() { return std::max(0, DataManager::Instance().GameStartConfigs().BoosterTubePrice); }
int StoreManager::UndoPrice() { return std::max(0, DataManager::Instance().GameStartConfigs().BoosterUndoPrice); }
int StoreManager::HintPrice() { return std::max(0, DataManager::Instance().GameStartConfigs().BoosterHintPrice); }

bool StoreManager::IsFreeUndoRunning() {
    return AdventureDataManager::Instance().AdventureRewardFreeUndoLeftTime() > engine::TimeSpan::Zero();
}

bool StoreManager::CanAdd() const { return CanPay(DataManager::Instance().BoosterTubeNum(), TubePrice()); }
bool StoreManager::CanBack() const {
    return IsFreeUndoRunning() || CanPay(DataManager::Instance().BoosterUndoNum(), UndoPrice());
}
bool StoreManager::CanRemind() const { return CanPay(DataManager::Instance().BoosterHintNum(), HintPrice()); }

void StoreManager::AddConsume() { Pay(&DataManager::BoosterTubeNum, &DataManager::SetBoosterTubeNum, TubePrice()); }
void StoreManager::BackConsume() {
    // Returning here leaves both stock and coins untouched during the free window.
    if (IsFreeUndoRunning()) return;
    Pay(&DataManager::BoosterUndoNum, &DataManager::SetBoosterUndoNum, UndoPrice());
}
void StoreManager::RemindConsume() { Pay(&DataManager::BoosterHintNum, &DataManager::SetBoosterHintNum, HintPrice()); }
