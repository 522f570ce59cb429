/*
 * Puts up a purchase card on its own canvas and turns its two buttons into a single yes-or-no
 * answer. Show lays out the page and the product's title and price, then returns the root at once;
 * the answer comes later, from a click. Both clicks run the same closing step, which takes the
 * sheet down before it replies.
 */
#include "Scenes/PaymentSheetPanel.h"

#include <memory>
#include <string>

#include "Scenes/AdPanels.h"
#include "Scenes/Palette.h"
#include "Scenes/SceneKit.h"
#include "Scripts/PopupView.h"
#include "engine/Object.h"
#include "engine/ui/UI.h"

namespace PaymentSheetPanel {

namespace {
// The card's rows are placed from its centre, so half of 460 bounds them: the 100-high buttons at
// -130 end at -180, 50 short of the foot at -230.
constexpr engine::Vector2 kCardSize{700, 460};
// The card's centre: its foot a margin above the banner strip.
constexpr float kCardY = -SceneKit::kCanvasHeight / 2 + AdPanels::kBannerHeight + 24 + kCardSize.y / 2;
}  // namespace

engine::GameObject* Show(const services::StoreProduct& product, std::function<void(bool buy)> answer) {
    engine::GameObject* canvas = SceneKit::MakeCanvas(kName);
    // An overlay: above the game, its popups and the advertisement banner; the card stays clear of
    // the banner's strip all the same.
    PopupStack::Track(canvas, PopupLayer::Overlay);
    engine::GameObject* dim = SceneKit::Filled(SceneKit::MakeImage("IMG_Dim", canvas, {0, 0}, SceneKit::kCanvasSize, Palette::kSheetDim))->gameObject();
    engine::GameObject* card =
        SceneKit::MakeImage("IMG_Sheet", dim, {0, kCardY}, kCardSize, Palette::kWhite, "panel")->gameObject();
    const auto& meta = product.metadata;
    SceneKit::MakeText("TEXT_Store", card, {0, 170}, {620, 50}, "Local store", 30, Palette::kSheetSoftInk);
    SceneKit::MakeFittedText("TEXT_Product", card, {0, 100}, {620, 60}, meta.localizedTitle.empty() ? kUntitled : meta.localizedTitle, 38, 24, Palette::kSheetInk);
    SceneKit::MakeFittedText("TEXT_Price", card, {0, 30}, {620, 70}, meta.localizedPriceString.empty() ? "-" : meta.localizedPriceString, 54, 30, Palette::kSheetInk);
    auto* buy = SceneKit::MakeButton("BUT_Buy", card, {150, -130}, {280, 100}, Palette::kSheetBuyBlue, "button", "Buy", 42);
    auto* cancel = SceneKit::MakeButton("BUT_Cancel", card, {-150, -130}, {280, 100}, Palette::kSheetCancelGrey, "button", "Cancel", 42, Palette::kSheetInk);
    // One answer, whichever button is tapped first.
    auto pending = std::make_shared<std::function<void(bool)>>(std::move(answer));
    // Each button holds a copy of this lambda, but the copies share one `pending`, so an answer
    // used by one is gone for the other.
    auto close = [root = engine::Ref<engine::GameObject>(canvas), pending](bool bought) {
        if (engine::GameObject* r = root.Get()) {
            r->SetActive(false);
            engine::Destroy(r);
        }
        // Emptied before the call, so a click that comes while the reply runs finds no function to
        // call.
        auto reply = std::move(*pending);
        *pending = nullptr;
        if (reply) reply(bought);
    };
    buy->onClick.AddFor(canvas, [close] { close(true); });
    cancel->onClick.AddFor(canvas, [close] { close(false); });
    return canvas;
}

}  // namespace PaymentSheetPanel
