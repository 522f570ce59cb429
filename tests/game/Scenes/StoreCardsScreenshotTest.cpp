// The store as the player sees it: on a picture of the open store, every card's region is drawn
// (it is not the store's background showing through) and every price button reads the price the
// store stand-in gives that card's product, each product priced apart so a card bound to the
// wrong product shows.  Then the store at the stand-in's own price list: every card's price, and
// with a coupon the struck-through base price above the discounted one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Scripts/IAPCouponDataManager.h"
#include "Scripts/IAPManager.h"
#include "Scripts/IAPStoreManager.h"
#include "engine/GameObject.h"
#include "engine/ui/Png.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/SoftwareRenderer.h"
#include "engine/ui/Text.h"
#include "services/Purchasing.h"
#include "support/StoreFixture.h"

namespace {

using engine::GameObject;
using engine::PixelBuffer;
using engine::Rect;
using Product = IAPManager::IAPProduct;

// One canvas unit a pixel: the picture is the canvas.
constexpr int kW = 750, kH = 1334;

Rect WorldRect(const GameObject* go) { return go->GetComponent<engine::RectTransform>()->worldRect(); }

bool Inside(const Rect& outer, const Rect& inner) {
    return inner.xMin() >= outer.xMin() - 0.5f && inner.xMax() <= outer.xMax() + 0.5f && inner.yMin() >= outer.yMin() - 0.5f &&
           inner.yMax() <= outer.yMax() + 0.5f;
}

int Difference(engine::Rgba8 a, engine::Rgba8 b) { return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b); }

// Pixels of a canvas rectangle (y up) where `test` holds, and all of them.
template <class Test>
std::pair<int, int> Count(const Rect& r, Test test) {
    int hits = 0, all = 0;
    for (int y = static_cast<int>(r.yMin()) + 1; y < static_cast<int>(r.yMax()) - 1; ++y)
        for (int x = static_cast<int>(r.xMin()) + 1; x < static_cast<int>(r.xMax()) - 1; ++x) {
            if (x < 0 || y < 0 || x >= kW || y >= kH) continue;
            ++all;
            hits += test(x, kH - 1 - y) ? 1 : 0;
        }
    return {hits, all};
}

PixelBuffer Render() {
    engine::SoftwareRenderer renderer;
    PixelBuffer image(kW, kH);
    renderer.Render(image);
    return image;
}

struct Card {
    std::string name;
    const IAPStoreManager::BasicCard* card;  // null: a card without a price (free coins, restore)
    std::string productId;
    GameObject* root;
};

class StoreCardsTest : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        ASSERT_TRUE(store->ItemCardsMatchSuccess());
    }
    void TearDown() override {
        IAPCouponDataManager::IapCouponDiscountPercentCache = 0;
        StoreTest::TearDown();
    }

    template <class Cards, class Items>
    void AddCards(const char* kind, const Cards& cards, const Items& items) {
        ASSERT_EQ(cards.size(), items.size()) << kind;
        for (size_t i = 0; i < cards.size(); ++i)
            list.push_back({std::string(kind) + " " + std::to_string(i + 1), &cards[i],
                            Product::ProductIdsDict.at(items[i]->Type).at(Product::DISCOUNT_DEFAULT), cards[i].rootTrans.Get()});
    }
    std::vector<Card> AllCards() {
        list.clear();
        IAPManager& iap = IAPManager::Instance();
        GameObject* content = store->HandedParts().rootContent.Get();
        list.push_back({"free coins", nullptr, "", content->Find("FreeCoin")});
        AddCards("remove ads", store->HandedParts().storeNonconsumableCardList, iap.nonConsumableItemList);
        AddCards("no ads for a day", store->HandedParts().storeConsumableSpecCardList, iap.consumableSpecItemList);
        AddCards("coin pack", store->HandedParts().storeConsumableCardList, iap.consumableItemList);
        AddCards("booster bundle", store->HandedParts().storeConsumableBoosterCardList, iap.consumableBoosterItemList);
        AddCards("skip-ad cards", store->HandedParts().storeConsumableSkipTicketCardList, iap.consumableSkipTicketItemList);
        list.push_back({"restore", nullptr, "", content->Find("Restore")});
        return list;
    }
    // The list scrolled so the card's top rests just under the list's top (as far as the list goes).
    void ScrollTo(GameObject* root) {
        auto* content = store->HandedParts().rootContent->GetComponent<engine::RectTransform>();
        const float viewport = WorldRect(store->HandedParts().rootContent->parent()).height;
        const float most = std::max(0.f, content->rect().height - viewport);
        const float y = std::clamp(-10 - root->transform()->localPosition().y, 0.f, most);
        content->SetAnchoredPosition({content->anchoredPosition().x, y});
        Step(1, 0.02);
    }

    std::vector<Card> list;
};

class StoreCardsScreenshotTest : public StoreCardsTest {
protected:
    void BeforeScene() override {
        // Every product its own price: $1.09, $2.19, ...
        int n = 0;
        for (const auto& [type, ids] : Product::ProductIdsDict) {
            ++n;
            const std::string price = "$" + std::to_string(n) + "." + std::to_string(n % 10) + "9";
            services::PurchasingService::Local().SetProduct(ids.at(Product::DISCOUNT_DEFAULT), {true, {price, n + 0.09, "USD"}});
        }
    }
};

TEST_F(StoreCardsScreenshotTest, EveryCardIsDrawnAndShowsTheStandInPrice) {
    store->OnIapStorePanelOpenFromNormalButton();
    Step(15, 0.02);  // the 200 ms refresh makes the cards purchasable
    GameObject* content = store->HandedParts().rootContent.Get();
    const Rect viewport = WorldRect(content->parent());

    // The store with no cards: what a card that failed to draw would leave.
    content->SetActive(false);
    const PixelBuffer background = Render();
    content->SetActive(true);

    std::filesystem::create_directories("screenshots");
    const std::vector<Card> cards = AllCards();
    ASSERT_EQ(cards.size(), 13u);
    for (size_t i = 0; i < cards.size(); ++i) {
        const Card& c = cards[i];
        SCOPED_TRACE(c.name);
        ASSERT_NE(c.root, nullptr);
        ScrollTo(c.root);
        const PixelBuffer shot = Render();
        std::string error;
        EXPECT_TRUE(engine::png::Write("screenshots/store_card_" + std::to_string(i + 1) + ".png", shot, &error)) << error;

        const Rect face = WorldRect(c.root->Find("IMG_Card"));
        ASSERT_TRUE(Inside(viewport, face)) << "scrolled into view";
        const auto [drawn, all] = Count(face, [&](int x, int y) { return Difference(shot.Get(x, y), background.Get(x, y)) > 24; });
        EXPECT_GT(all, 0);
        EXPECT_GE(drawn, all * 95 / 100) << "the card's region shows the background";
        if (!c.card) continue;

        const auto product = services::PurchasingService::Local().ProductWithId(c.productId);
        ASSERT_TRUE(product.has_value()) << c.productId;
        const engine::Text* price = c.card->priceText.Get();
        ASSERT_NE(price, nullptr);
        EXPECT_TRUE(c.card->enableShowPair->activeInHierarchy()) << "purchasable";
        EXPECT_EQ(price->text(), product->metadata.localizedPriceString) << c.productId;
        // The price's letters are on the picture: light pixels on the green button.
        const auto [ink, box] = Count(WorldRect(price->gameObject()), [&](int x, int y) {
            const engine::Rgba8 p = shot.Get(x, y);
            return p.r > 200 && p.g > 200 && p.b > 200;
        });
        EXPECT_GT(ink, box / 50) << "the price \"" << price->text() << "\" is not drawn";
    }
}

// Unscripted, every card shows its product's price from the stand-in's list.
TEST_F(StoreCardsTest, EveryCardShowsThePriceListsPrice) {
    store->OnIapStorePanelOpenFromNormalButton();
    Step(15, 0.02);
    for (const Card& c : AllCards()) {
        if (!c.card) continue;
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(c.card->enableShowPair->activeInHierarchy());
        EXPECT_EQ(c.card->priceText->text(), services::PurchasingService::Local().Listed(c.productId).localizedPriceString);
    }
}

// With a 40 % coupon each card shows its base price struck through, above the discounted id's
// price, both from the stand-in's list; the strike spans the old price's letters and no more.
TEST_F(StoreCardsTest, ACouponShowsTheStruckBasePriceAboveTheDiscountedOne) {
    IAPCouponDataManager::IapCouponDiscountPercentCache = Product::DISCOUNT_TIER_1;
    store->OnIapStorePanelOpenFromNormalButton();
    Step(15, 0.02);
    const auto& listed = services::PurchasingService::Local();
    int checked = 0;
    for (const Card& c : AllCards()) {
        if (!c.card) continue;
        SCOPED_TRACE(c.name);
        ++checked;
        const std::string cheaperId = c.productId + "_discount";
        ASSERT_LT(listed.Listed(cheaperId).localizedPrice, listed.Listed(c.productId).localizedPrice);
        ASSERT_TRUE(c.card->discountShowPair->activeInHierarchy());
        EXPECT_FALSE(c.card->enableShowPair->activeInHierarchy());
        const engine::Text* oldPrice = c.card->discountOldPriceText.Get();
        const engine::Text* newPrice = c.card->discountNewPriceText.Get();
        EXPECT_EQ(oldPrice->text(), listed.Listed(c.productId).localizedPriceString);
        EXPECT_EQ(newPrice->text(), listed.Listed(cheaperId).localizedPriceString);

        const Rect oldBox = WorldRect(oldPrice->gameObject()), newBox = WorldRect(newPrice->gameObject());
        EXPECT_GE(oldBox.yMin(), newBox.yMax() - 0.5f) << "the old price sits above the new one, apart";
        EXPECT_LE(oldPrice->preferredWidth(), oldBox.width) << "the old price fits";
        EXPECT_LE(newPrice->preferredWidth(), newBox.width) << "the new price fits";
        const Rect strike = WorldRect(c.card->discountOldPriceStrikeThroughImage->gameObject());
        EXPECT_TRUE(c.card->discountOldPriceStrikeThroughImage->gameObject()->activeInHierarchy());
        EXPECT_NEAR(strike.width, oldPrice->preferredWidth(), 0.5f) << "the strike spans the letters";
        EXPECT_NEAR(strike.center().x, oldBox.center().x, 0.5f);
        EXPECT_GT(strike.center().y, oldBox.yMin());
        EXPECT_LT(strike.center().y, oldBox.yMax());
    }
    EXPECT_EQ(checked, 11) << "every priced card but the holiday ones takes the coupon";
}

}  // namespace
