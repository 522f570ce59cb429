#include "Scenes/AdPanels.h"

#include "Scenes/SceneKit.h"
#include "Scripts/Ad/AdPlaceholderView.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace AdPanels {

using SceneKit::Rgb;

namespace {
// The mediation client's views float above the game's own canvas (effects and popups included).
constexpr int kBannerSortingOrder = 900;
constexpr int kPlaceholderSortingOrder = 1000;

void OwnLayer(engine::GameObject* go, int order) {
    auto* layer = go->AddComponent<engine::Canvas>();
    layer->SetOverrideSorting(true);
    layer->SetSortingOrder(order);
}
}  // namespace

AdPlaceholderView* BuildAdPlaceholder(engine::GameObject* canvas) {
    const engine::Color ink = Rgb(255, 255, 255);
    const engine::Color softInk = Rgb(200, 210, 235);

    // Full screen: a dark page that takes every tap, a card in the middle and a close button.
    engine::Image* page = SceneKit::MakeImage("IMG_AdPlaceholder", canvas, {0, 0}, SceneKit::kCanvasSize, Rgb(12, 16, 30, 250));
    engine::GameObject* root = page->gameObject();
    OwnLayer(root, kPlaceholderSortingOrder);
    SceneKit::MakePlainImage("IMG_Card", root, {0, 40}, {600, 640}, Rgb(52, 66, 110), "panel");
    SceneKit::MakeText("TEXT_Sponsored", root, {0, 300}, {520, 50}, "SPONSORED", 30, softInk);
    engine::Text* format = SceneKit::MakeText("TEXT_Format", root, {0, 200}, {540, 80}, "Advertisement", 52, ink);
    SceneKit::MakePlainImage("IMG_Picture", root, {0, 40}, {300, 200}, Rgb(255, 200, 64), "star");
    engine::Text* placement = SceneKit::MakeText("TEXT_Placement", root, {0, -110}, {540, 44}, "", 28, softInk);
    engine::Text* reward = SceneKit::MakeText("TEXT_Reward", root, {0, -190}, {540, 56}, "", 34, ink);
    engine::Button* close =
        SceneKit::MakeButton("BUT_Close", root, {0, -420}, {300, 100}, Rgb(86, 204, 120), "button", "Close", 40);

    // The banner strip along the bottom edge.
    engine::Button* banner = SceneKit::MakeButton(kBannerName, canvas, {0, -SceneKit::kCanvasHeight / 2 + kBannerHeight / 2},
                                                  {SceneKit::kCanvasWidth, kBannerHeight}, Rgb(245, 245, 250), "", "", 24);
    OwnLayer(banner->gameObject(), kBannerSortingOrder);
    SceneKit::MakeText("TEXT_Banner", banner->gameObject(), {0, 0}, {700, 44}, "Ad  \xC2\xB7  Sponsored banner", 26,
                       Rgb(60, 70, 100));

    auto* view = canvas->AddComponent<AdPlaceholderView>();
    view->fullScreenRoot = root;
    view->formatText = format;
    view->placementText = placement;
    view->rewardText = reward;
    view->closeButton = close;
    view->bannerRoot = banner->gameObject();
    view->bannerButton = banner;
    root->SetActive(false);
    banner->gameObject()->SetActive(false);
    return view;
}

}  // namespace AdPanels
