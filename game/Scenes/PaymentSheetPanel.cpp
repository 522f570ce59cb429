#include "Scenes/PaymentSheetPanel.h"

#include <memory>
#include <string>

#include "Scenes/AdPanels.h"
#include "Scenes/SceneKit.h"
#include "engine/Object.h"
#include "engine/ui/UI.h"

namespace PaymentSheetPanel {

namespace {
using SceneKit::Rgb;

// The store's own look, not the game's: white card, blue Buy.
const engine::Color kInk = Rgb(40, 40, 48), kSoftInk = Rgb(96, 96, 110), kBuyBlue = Rgb(26, 100, 210),
                    kCancelGrey = Rgb(214, 214, 222);

engine::Text* FittedText(const char* name, engine::GameObject* card, engine::Vector2 pos, engine::Vector2 size,
                         const std::string& text, int fontSize, int minSize, engine::Color colour) {
    engine::Text* t = SceneKit::MakeText(name, card, pos, size, text, fontSize, colour);
    t->SetResizeTextForBestFit(true);
    t->SetResizeTextMinSize(minSize);
    return t;
}
}  // namespace

engine::GameObject* Show(const services::StoreProduct& product, std::function<void(bool buy)> answer) {
    engine::GameObject* canvas = SceneKit::MakeCanvas(kName);
    // Above the game and its popups, beneath the advertisement banner, which floats over the whole
    // app; the card stays clear of the banner's strip.
    canvas->GetComponent<engine::Canvas>()->SetSortingOrder(AdPanels::kBannerSortingOrder - 1);
    engine::GameObject* dim = SceneKit::MakeImage("IMG_Dim", canvas, {0, 0}, SceneKit::kCanvasSize, Rgb(0, 0, 0, 170))->gameObject();
    engine::GameObject* card =
        SceneKit::MakeImage("IMG_Sheet", dim, {0, -SceneKit::kCanvasHeight / 2 + AdPanels::kBannerHeight + 24 + 230}, {700, 460}, Rgb(255, 255, 255), "panel")->gameObject();
    const auto& meta = product.metadata;
    SceneKit::MakeText("TEXT_Store", card, {0, 170}, {620, 50}, "Local store", 30, kSoftInk);
    FittedText("TEXT_Product", card, {0, 100}, {620, 60}, meta.localizedTitle.empty() ? kUntitled : meta.localizedTitle, 38, 24, kInk);
    FittedText("TEXT_Price", card, {0, 30}, {620, 70}, meta.localizedPriceString.empty() ? "-" : meta.localizedPriceString, 54, 30, kInk);
    auto* buy = SceneKit::MakeButton("BUT_Buy", card, {150, -130}, {280, 100}, kBuyBlue, "button", "Buy", 42);
    auto* cancel = SceneKit::MakeButton("BUT_Cancel", card, {-150, -130}, {280, 100}, kCancelGrey, "button", "Cancel", 42, kInk);
    // One answer, whichever button is tapped first.
    auto pending = std::make_shared<std::function<void(bool)>>(std::move(answer));
    auto close = [root = engine::Ref<engine::GameObject>(canvas), pending](bool bought) {
        if (engine::GameObject* r = root.Get()) {
            r->SetActive(false);
            engine::Destroy(r);
        }
        auto reply = std::move(*pending);
        *pending = nullptr;
        if (reply) reply(bought);
    };
    buy->onClick.AddFor(canvas, [close] { close(true); });
    cancel->onClick.AddFor(canvas, [close] { close(false); });
    return canvas;
}

}  // namespace PaymentSheetPanel
