/*
 * Shows a purchase card and turns a button press into a yes or no for the purchasing service.
 * Install gives Show to that service; Show builds the card and pauses the runtime, and either
 * button leads to Answer, which undoes both and reports back. The sheet reference ties them
 * together.
 */
#include "PaymentSheet.h"

#include <functional>
#include <string>

#include "Scenes/SceneKit.h"
#include "Scripts/PopupView.h"
#include "engine/GameObject.h"
#include "engine/Object.h"
#include "engine/Runtime.h"
#include "engine/ui/UI.h"
#include "services/Purchasing.h"

namespace PaymentSheet {

namespace {

using SceneKit::Rgb;

engine::Ref<engine::GameObject> sheet;

// The callback runs last, when the sheet is gone and the game resumed. Were it called first and
// opened another sheet, the clean-up here would remove the new one.
void Answer(const std::function<void(bool)>& answer, bool buy) {
    if (engine::GameObject* root = sheet.Get()) {
        root->SetActive(false);
        engine::Destroy(root);
    }
    sheet = nullptr;
    engine::Runtime::SetPaused(false);
    if (answer) answer(buy);
}

void Show(const services::StoreProduct& product, std::function<void(bool)> answer) {
    engine::GameObject* canvas = SceneKit::MakeCanvas("PaymentSheet");
    PopupStack::Track(canvas, PopupLayer::Overlay);  // above the game, the purchase overlay included
    SceneKit::MakeImage("IMG_Dim", canvas, {0, 0}, {750, 1334}, Rgb(0, 0, 0, 170));
    engine::GameObject* card = SceneKit::MakeImage("IMG_Sheet", canvas, {0, -420}, {700, 460}, Rgb(255, 255, 255), "panel")->gameObject();
    const engine::Color ink = Rgb(40, 40, 48), soft = Rgb(110, 110, 124);
    SceneKit::MakeText("TEXT_Store", card, {0, 170}, {620, 50}, "Local store", 30, soft);
    SceneKit::MakeText("TEXT_Product", card, {0, 100}, {620, 60}, product.definition.id, 38, ink);
    const std::string price = product.metadata.localizedPriceString.empty() ? "-" : product.metadata.localizedPriceString;
    SceneKit::MakeText("TEXT_Price", card, {0, 30}, {620, 70}, price, 54, ink);
    auto* buy = SceneKit::MakeButton("BUT_Buy", card, {150, -130}, {280, 100}, Rgb(26, 115, 232), "button", "Buy", 42);
    auto* cancel = SceneKit::MakeButton("BUT_Cancel", card, {-150, -130}, {280, 100}, Rgb(200, 200, 208), "button", "Cancel", 42, ink);
    // Each handler holds its own copy of answer, because the parameter is gone once Show returns.
    buy->onClick.AddFor(canvas, [answer] { Answer(answer, true); });
    cancel->onClick.AddFor(canvas, [answer] { Answer(answer, false); });
    // Set before pausing, so code reacting to the pause already finds IsShowing true.
    sheet = canvas;
    engine::Runtime::SetPaused(true);
}

}  // namespace

void Install() { services::PurchasingService::Local().SetPaymentSheet(Show); }

bool IsShowing() { return sheet.Get() != nullptr; }

}  // namespace PaymentSheet
