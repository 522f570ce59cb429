/*
 * Builds the classic and challenge mode cards through one shared template function, which differs
 * only in controller type, object name and face colour. Each card's parts are created first, then
 * the controller is added and given references to them, and the card is switched on last. The two
 * public functions return prefabs that wrap this work in a callback taking the parent, so the card
 * is built by the callback and not when the template is requested.
 */
#include "Scenes/ModeCardTemplates.h"

#include "Scenes/SceneKit.h"
#include "Scenes/TrophyPanels.h"
#include "Scripts/GameModeCardCtrl_Challenge.h"
#include "Scripts/GameModeCardCtrl_Classic.h"
#include "Scenes/Palette.h"
#include "engine/ui/UI.h"

namespace ModeCardTemplates {

using namespace engine;
using SceneKit::MakePlainImage;
using SceneKit::MakeRect;
using SceneKit::MakeText;

namespace {

// Builds the card's parts switched off, puts the controller on and hands it its parts, then switches
// the card on so that the controller starts with everything in place.
template <class Card>
GameObject* BuildCard(GameObject* parent, const char* name, Color face) {
    GameObject* card = SceneKit::MakeImage(name, parent, {0, 0}, {340, 460}, face, "card")->gameObject();
    card->SetActive(false);

    Text* title = MakeText("TEXT_Title", card, {0, 190}, {300, 56}, "", 36, Palette::kPlumInk);
    Text* progress = MakeText("TEXT_Progress", card, {0, -70}, {300, 40}, "", 26, Palette::kPlumInk);
    GameObject* bar = MakeRect("ProgressBar", card, {0, -110}, {280, 24});
    MakePlainImage("IMG_Back", bar, {0, 0}, {280, 24}, Palette::kBarBack, "bar");
    // The fill image lies inside a clipping rectangle of the same 280 by 24 size, so whatever part
    // of it is moved past the mask's edge is not drawn. The progress controller receives the
    // fill's rectangle, not the mask's.
    GameObject* mask = MakeRect("IMG_BarMask", bar, {0, 0}, {280, 24});
    mask->AddComponent<RectMask2D>();
    Image* slider = MakePlainImage("IMG_Bar", mask, {0, 0}, {280, 24}, Palette::kBarGold, "bar");
    auto* barCtrl = bar->AddComponent<TextureProgressBarCtrl>();
    barCtrl->progressBarRect = slider->GetComponent<RectTransform>();

    Image* leftIcon = MakePlainImage("IMG_LeftTime", card, {-70, 140}, {32, 32}, Palette::kWhite, "circle");
    Text* leftText = MakeText("TEXT_LeftTime", card, {20, 140}, {140, 36}, "", 24, Palette::kPlumInk, TextAnchor::MiddleLeft);

    const SceneKit::LabelledButton play =
        SceneKit::MakeLabelledButton("BUT_Play", card, {0, -180}, {240, 80}, Palette::kGreen, "button", " ", 34);
    auto* playCtrl = play.button->gameObject()->AddComponent<NormalButtonCtrl>();

    // The trophy area comes from its own template. If instantiating it gives null, the positioning
    // is skipped and the controller receives a null trophyAreaCtrl, so code using that field has
    // to allow for it.
    GameObject* areaRoot = Instantiate(TrophyPanels::TrophyAreaTemplate(), card);
    if (areaRoot) areaRoot->GetComponent<RectTransform>()->SetAnchoredPosition({0, 40});

    GameObject* hand = MakePlainImage("IMG_GuideHand", card, {0, 0}, {90, 110}, Palette::kWhite, "arrow_up")->gameObject();
    hand->SetActive(false);
    GameObject* guide = MakeText("TEXT_Guide", card, {0, -240}, {320, 40}, "Tap to play!", 26, Palette::kPlumInk)->gameObject();
    guide->SetActive(false);

    // Card is a compile-time choice: a type used here must be a component and offer the fields
    // assigned below.
    auto* ctrl = card->AddComponent<Card>();
    ctrl->titleText = title;
    ctrl->progressText = progress;
    ctrl->progressBarCtrl = barCtrl;
    ctrl->leftTimeText = leftText;
    ctrl->leftTimeIcon = leftIcon;
    ctrl->buttonCtrl = playCtrl;
    ctrl->buttonText = play.label;
    ctrl->trophyAreaCtrl = areaRoot ? areaRoot->GetComponent<TrophyAreaCtrl>() : nullptr;
    ctrl->guideHand = hand;
    ctrl->guideText = guide;
    card->SetActive(true);
    return card;
}

}  // namespace

Prefab ClassicCardTemplate() {
    return Prefab{"ClassicCard", [](GameObject* parent) {
                      return BuildCard<GameModeCardCtrl_Classic>(parent, "ClassicCard", Palette::kCream);
                  }};
}

Prefab ChallengeCardTemplate() {
    return Prefab{"ChallengeCard", [](GameObject* parent) {
                      return BuildCard<GameModeCardCtrl_Challenge>(parent, "ChallengeCard", Palette::kChallengeCard);
                  }};
}

}  // namespace ModeCardTemplates
