// The local store's payment sheet as the window shows it: every product of the game by its title
// and price from the store's list, never its id; the texts fit; each button answers once and
// takes the sheet away.
#include "Scenes/PaymentSheetPanel.h"

#include <gtest/gtest.h>

#include <vector>

#include "Scripts/IAPManager.h"
#include "engine/ui/TestInput.h"
#include "engine/ui/Text.h"
#include "services/Purchasing.h"
#include "support/StoreFixture.h"

namespace {

using engine::ui::TestInput;

// Both tests open the sheet directly through Show, with a product taken from the local purchasing
// service, then read its texts or tap its buttons by scene path.
class PaymentSheetPanelTest : public StoreTest {
protected:
    // Null means that nothing stands at the path or that the object there has no Text. The pointer
    // belongs to the open sheet, so it is not to be used once the sheet is destroyed.
    static const engine::Text* TextAt(const char* path) {
        engine::GameObject* go = TestInput::Find(path);
        return go ? go->GetComponent<engine::Text>() : nullptr;
    }
};

TEST_F(PaymentSheetPanelTest, ShowsEveryProductsTitleAndPriceAndFits) {
    auto& purchasing = services::PurchasingService::Local();
    // The dictionary has two levels, product type and then discount, so the nested loops reach
    // each id listed for a type.
    for (const auto& [type, ids] : IAPManager::IAPProduct::ProductIdsDict)
        for (const auto& [discount, id] : ids) {
            SCOPED_TRACE(id);
            const auto product = purchasing.ProductWithId(id);
            ASSERT_TRUE(product.has_value());
            engine::GameObject* root = PaymentSheetPanel::Show(*product, nullptr);
            const engine::Text* title = TextAt(PaymentSheetPanel::kTitlePath);
            const engine::Text* price = TextAt(PaymentSheetPanel::kPricePath);
            ASSERT_TRUE(title && price);
            EXPECT_EQ(title->text(), purchasing.Listed(id).localizedTitle);
            EXPECT_EQ(title->text().find(id), std::string::npos) << "the title, not the product id";
            EXPECT_EQ(price->text(), purchasing.Listed(id).localizedPriceString);
            const auto* titleBox = title->gameObject()->GetComponent<engine::RectTransform>();
            // A width equal to the box still counts as fitting.
            EXPECT_LE(title->preferredWidth(), titleBox->rect().width) << "fits at its full size";
            // Each sheet uses the same paths, so the old one has to go before the next Show, or
            // TextAt could read the previous product's texts.
            root->SetActive(false);
            engine::Destroy(root);
            Step(1);
        }
}

TEST_F(PaymentSheetPanelTest, EachButtonAnswersOnceAndTakesTheSheetAway) {
    auto product = services::PurchasingService::Local().ProductWithId("coin_package_1");
    ASSERT_TRUE(product.has_value());
    for (const auto& [path, bought] : std::vector<std::pair<const char*, bool>>{{PaymentSheetPanel::kBuyPath, true},
                                                                               {PaymentSheetPanel::kCancelPath, false}}) {
        SCOPED_TRACE(path);
        // A list keeps the number of answers as well as their value: a button answering twice
        // would give {true, true}, which differs from {true}.
        std::vector<bool> answers;
        PaymentSheetPanel::Show(*product, [&](bool buy) { answers.push_back(buy); });
        Step(1);
        ASSERT_TRUE(TestInput::ClickPath(path)) << "the sheet takes the tap";
        // No frame has run since the first tap, so the sheet must stop taking taps at once. On the
        // cancel row, a Buy tap that got through would also show up as a second answer.
        EXPECT_FALSE(TestInput::ClickPath(PaymentSheetPanel::kBuyPath)) << "gone after the first";
        Step(1);
        EXPECT_EQ(answers, std::vector<bool>{bought});
        EXPECT_EQ(TestInput::Find(PaymentSheetPanel::kName), nullptr);
    }
    // With both texts blank, the sheet has to use its fallbacks: kUntitled for the title and a
    // dash for the price.
    product->metadata.localizedTitle.clear();
    product->metadata.localizedPriceString.clear();
    PaymentSheetPanel::Show(*product, nullptr);
    EXPECT_EQ(TextAt(PaymentSheetPanel::kTitlePath)->text(), PaymentSheetPanel::kUntitled) << "no id even then";
    EXPECT_EQ(TextAt(PaymentSheetPanel::kPricePath)->text(), "-");
}

}  // namespace
