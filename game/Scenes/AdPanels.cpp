#include "Scenes/AdPanels.h"

#include "Scenes/SceneKit.h"
#include "Scripts/Ad/AdPlaceholderView.h"
#include "Scripts/PopupView.h"
#include "Scenes/Palette.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace AdPanels {

namespace {
// The mediation client's banner floats above the game's screens and popups, at the bottom of the
// overlay layer (order 0: beneath every overlay the popup stack opens).
void BannerLayer(engine::GameObject* go) {
    auto* layer = go->AddComponent<engine::Canvas>();
    layer->SetOverrideSorting(true);
    layer->SetSortingLayer(static_cast<int>(PopupLayer::Overlay));
    layer->SetSortingOrder(0);
}
}  // namespace

AdPlaceholderView* BuildAdPlaceholder(engine::GameObject* canvas) {
    // Full screen: a dark page that takes every tap, a card in the middle and a close button.
    engine::Image* page = SceneKit::Filled(SceneKit::MakeImage("IMG_AdPlaceholder", canvas, {0, 0}, SceneKit::kCanvasSize, Palette::WithAlpha(Palette::kAdNight, 250)));
    engine::GameObject* root = page->gameObject();
    PopupStack::Track(root, PopupLayer::Overlay);  // a full-screen advertisement covers everything
    SceneKit::MakePlainImage("IMG_Card", root, {0, 40}, {600, 640}, Palette::kAdCard, "panel");
    SceneKit::MakeText("TEXT_Sponsored", root, {0, 300}, {520, 50}, "SPONSORED", 30, Palette::kPaleInk);
    engine::Text* format = SceneKit::MakeText("TEXT_Format", root, {0, 200}, {540, 80}, "Advertisement", 52, Palette::kWhite);
    SceneKit::MakePlainImage("IMG_Picture", root, {0, 40}, {300, 200}, Palette::kGold, "star");
    engine::Text* placement = SceneKit::MakeText("TEXT_Placement", root, {0, -110}, {540, 44}, "", 28, Palette::kPaleInk);
    engine::Text* reward = SceneKit::MakeText("TEXT_Reward", root, {0, -190}, {540, 56}, "", 34, Palette::kWhite);
    engine::Button* close =
        SceneKit::MakeButton("BUT_Close", root, {0, -420}, {300, 100}, Palette::kGreen, "button", "Close", 40);

    // The banner strip along the bottom edge.
    engine::Button* banner = SceneKit::MakeButton(kBannerName, canvas, {0, -SceneKit::kCanvasHeight / 2 + kBannerHeight / 2},
                                                  {SceneKit::kCanvasWidth, kBannerHeight}, Palette::kBannerWhite, "", "", 24);
    SceneKit::PinTo(banner, SceneKit::Edge::Bottom);
    BannerLayer(banner->gameObject());
    SceneKit::MakeText("TEXT_Banner", banner->gameObject(), {0, 0}, {700, 44}, "Ad  \xC2\xB7  Sponsored banner", 26,
                       Palette::kBannerInk);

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
