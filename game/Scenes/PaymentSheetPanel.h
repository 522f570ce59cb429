#pragma once
// The local store's payment sheet: the card a phone's store puts over the game when a purchase
// starts.  A dimmed page that takes every tap, on a canvas of its own above the game, holding a
// card with the store's name, the product's title and price (from the store's metadata; never the
// raw product id), Buy and Cancel.  Either button removes the sheet, then answers.
//
// Example (the window's hook):
//     services::PurchasingService::Local().SetPaymentSheet([](const services::StoreProduct& p, auto answer) {
//         PaymentSheetPanel::Show(p, std::move(answer));
//     });
#include <functional>

#include "engine/GameObject.h"
#include "services/Purchasing.h"

namespace PaymentSheetPanel {

constexpr const char* kName = "PaymentSheet";
constexpr const char* kBuyPath = "PaymentSheet/IMG_Dim/IMG_Sheet/BUT_Buy";
constexpr const char* kCancelPath = "PaymentSheet/IMG_Dim/IMG_Sheet/BUT_Cancel";
constexpr const char* kTitlePath = "PaymentSheet/IMG_Dim/IMG_Sheet/TEXT_Product";
constexpr const char* kPricePath = "PaymentSheet/IMG_Dim/IMG_Sheet/TEXT_Price";
// What the sheet says when the store gives no title.
constexpr const char* kUntitled = "In-app purchase";

// Builds the sheet for `product`; returns its root.  Buy or Cancel destroys it and calls
// `answer(true)` or `answer(false)`, once.
engine::GameObject* Show(const services::StoreProduct& product, std::function<void(bool buy)> answer);

}  // namespace PaymentSheetPanel
