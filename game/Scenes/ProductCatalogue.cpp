/*
 * Fills the purchase manager's item lists, one per category, with a fixed set of products and then
 * has the manager rebuild its catalogue from them. Small helpers create the items as shared
 * pointers of the category's own type, so Install reads like a table of product types and amounts.
 * Install does its work only while the manager's shop dictionary is empty, and the rebuild has to
 * stay the last step because it reads the lists assigned before it.
 */
#include "Scenes/ProductCatalogue.h"

#include <memory>

namespace ProductCatalogue {

namespace {
using Type = IAPManager::IAPProduct::Type;
using Defined = IAPManager::DefinedProductType;

// T must have Type and DefinedProductType members. Amounts that a category adds, such as Duration,
// keep T's own defaults until the caller sets them.
template <class T>
std::shared_ptr<T> Item(Type type, Defined defined) {
    auto item = std::make_shared<T>();
    item->Type = type;
    item->DefinedProductType = defined;
    return item;
}

// Mind the argument order: tubes, undos and hints go to AddNum, BackNum and RemindNum.
// CoinPack(COIN_PACKAGE_2, 3000, 2, 3, 3) gives 3000 coins, 2 tubes, 3 undos and 3 hints.
std::shared_ptr<IAPManager::ConsumableItem> CoinPack(Type type, int coins, int tubes, int undos, int hints) {
    auto item = Item<IAPManager::ConsumableItem>(type, Defined::Consumable);
    item->CoinNum = coins;
    item->AddNum = tubes;
    item->BackNum = undos;
    item->RemindNum = hints;
    return item;
}

std::shared_ptr<IAPManager::ConsumableBoosterItem> Bundle(Type type, IAPManager::BoosterType booster, int count) {
    auto item = Item<IAPManager::ConsumableBoosterItem>(type, Defined::Consumable);
    item->BoosterType = booster;
    item->BoosterNum = count;
    return item;
}

std::shared_ptr<IAPManager::ConsumableSkipTicketItem> Tickets(Type type, int count) {
    auto item = Item<IAPManager::ConsumableSkipTicketItem>(type, Defined::Consumable);
    item->SkipTicketNum = count;
    return item;
}
}  // namespace

void Install(IAPManager& m) {
    if (!m.ShopItemsDict().empty()) return;  // built already (the manager outlives scene loads)
    using B = IAPManager::BoosterType;
    m.consumableItemList = {CoinPack(Type::COIN_PACKAGE_1, 1000, 1, 1, 1), CoinPack(Type::COIN_PACKAGE_2, 3000, 2, 3, 3),
                            CoinPack(Type::COIN_PACKAGE_3, 8000, 5, 5, 5)};
    m.nonConsumableItemList = {Item<IAPManager::NonConsumableItem>(Type::NO_FORCED_ADS, Defined::NonConsumable)};
    auto pass = Item<IAPManager::ConsumableSpecItem>(Type::NO_FORCED_ADS_24_H, Defined::Consumable);
    pass->Duration = 24;
    m.consumableSpecItemList = {pass};
    m.subscriptionItemList = {};
    m.consumableBoosterItemList = {Bundle(Type::BOOSTER_TUBE_BUNDLE, B::BOOSTER_TUBE, 5),
                                   Bundle(Type::BOOSTER_UNDO_BUNDLE, B::BOOSTER_UNDO, 5),
                                   Bundle(Type::BOOSTER_HINT_BUNDLE, B::BOOSTER_HINT, 5)};
    m.consumableSkipTicketItemList = {Tickets(Type::SKIP_AD_CARD_1, 10), Tickets(Type::SKIP_AD_CARD_2, 50),
                                      Tickets(Type::SKIP_AD_CARD_3, 150)};
    m.holidayBundleItemList = {Item<IAPManager::ConsumableHolidayBundleItem>(Type::HOLIDAY_BUNDLE, Defined::Consumable)};
    m.holidayBundlePermanentItemList = {
        Item<IAPManager::NonConsumableHolidayBundleItem>(Type::HOLIDAY_BUNDLE_PERMANENT, Defined::NonConsumable)};
    // The manager may have had its first frame before the play scene was built.
    m.RebuildCatalogue();
}

}  // namespace ProductCatalogue
