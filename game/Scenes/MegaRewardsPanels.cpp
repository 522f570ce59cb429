/*
 * Builds the gift popup and the offer popup as hidden object trees and stores the parts that
 * MegaRewardsManager works with in its fields. Build finds or creates the manager first, then
 * passes it to both builders, which fill separate sets of fields. The gift box carries an animator
 * whose controller addresses the box's parts by child name, so the names and rest positions used
 * while building and the curves in GiftController have to agree. Showing the popups and filling in
 * the offer's content are left to the manager's side.
 */
#include "Scenes/MegaRewardsPanels.h"
#include "Scripts/PopupView.h"

#include <memory>
#include <string>

#include "Scenes/SceneKit.h"
#include "Scripts/MegaRewardsManager.h"
#include "Scenes/Palette.h"
#include "engine/Animator.h"
#include "engine/ui/UI.h"

namespace MegaRewardsPanels {

using namespace engine;
using SceneKit::MakePlainImage;
using SceneKit::MakeText;

namespace {

// Children are created from back to front: glow, tap area, body, ribbon, then lid. The glow, body
// and lid must stay direct children of IMG_Gift under these names, because the clips find them by
// that path.
GameObject* BuildGiftPopup(GameObject* canvas, MegaRewardsManager& manager) {
    // The dimmed screen takes every tap that misses the box.
    GameObject* root = SceneKit::Filled(SceneKit::MakeImage("IMG_MegaRewardsGift", canvas, {0, 0}, SceneKit::kCanvasSize, Palette::WithAlpha(Palette::kGiftNight, 200)))->gameObject();
    PopupStack::Track(root, PopupLayer::Popup);
    SceneKit::MakeFittedText("TEXT_Title", root, {0, 380}, {620, 100}, "A gift for you!", 64, 36, Palette::kAdventureGold);
    GameObject* gift = SceneKit::MakeRect("IMG_Gift", root, {0, 20}, {420, 420});
    // The glow behind the box, and the box itself: body, ribbons, lid and bow.
    MakePlainImage("IMG_Glow", gift, {0, 0}, {420, 420}, Palette::WithAlpha(Palette::kGiftGlow, 90), "circle");
    // The box's own image catches the taps (the trigger lives on it).
    SceneKit::MakeImage("IMG_Hit", gift, {0, -10}, {300, 320}, Palette::kClear);
    MakePlainImage("IMG_Body", gift, {0, -60}, {260, 200}, Palette::kGiftBox, "rounded");
    MakePlainImage("IMG_RibbonV", gift, {0, -60}, {44, 200}, Palette::kGiftRibbon, "rect");
    // The lid slightly overlaps the body: the body's top edge is at -60 + 100 = 40, while the
    // lid's bottom edge is at 66 - 35 = 31. The height 66 is also where the opening clip starts
    // its lift, so change both together.
    GameObject* lid = MakePlainImage("IMG_Lid", gift, {0, 66}, {300, 70}, Palette::kGiftLid, "rounded")->gameObject();
    lid->AddComponent<CanvasGroup>();  // the lid fades with its ribbon and bow
    // The ribbon piece and bow are children of the lid, with positions measured from its centre,
    // so the clip's lift and tilt of the lid carry them along without curves of their own.
    MakePlainImage("IMG_RibbonV", lid, {0, 0}, {48, 70}, Palette::kGiftRibbon, "rect");
    MakePlainImage("IMG_BowLeft", lid, {-34, 56}, {64, 46}, Palette::kGiftRibbon, "circle");
    MakePlainImage("IMG_BowRight", lid, {34, 56}, {64, 46}, Palette::kGiftRibbon, "circle");
    gift->AddComponent<EventTrigger>();
    gift->AddComponent<Animator>()->SetController(GiftController());
    SceneKit::MakeFittedText("TEXT_Tap", root, {0, -300}, {560, 70}, "Tap the box to open it", 38, 24, Palette::kWhite);
    root->SetActive(false);

    manager.megaRewardsGiftPopup = root;
    manager.megaRewardsGiftEventTrigger = gift->GetComponent<EventTrigger>();
    manager.megaRewardsGiftAtor = gift->GetComponent<Animator>();
    return root;
}

// The frame gets an empty title; its title text and exit button are handed to the manager together
// with the parts made here.
GameObject* BuildOfferPopup(GameObject* canvas, MegaRewardsManager& manager) {
    SceneKit::Popup p = SceneKit::MakePopupFrame("IMG_MegaRewards", canvas, {640, 1000}, "");
    // The picture on a plate; while it downloads the plate shows the loading line instead.
    GameObject* plate = MakePlainImage("IMG_Picture", p.panel, {0, 150}, {560, 400}, Palette::kPicturePlate, "rounded")->gameObject();
    auto* picture = SceneKit::MakeRect("RAW_Picture", plate, {0, 0}, {540, 380})->AddComponent<RawImage>();
    picture->SetRaycastTarget(false);
    // Created after RAW_Picture on the same plate and at the same size, so it covers the picture
    // area while active. The dots and the text are its children, and switching this one object
    // hides them all.
    GameObject* loading = SceneKit::MakeRect("IMG_Loading", plate, {0, 0}, {540, 380});
    MakePlainImage("IMG_Dot1", loading, {-44, 30}, {26, 26}, Palette::kLoadingDot1, "circle");
    MakePlainImage("IMG_Dot2", loading, {0, 30}, {26, 26}, Palette::kLoadingDot2, "circle");
    MakePlainImage("IMG_Dot3", loading, {44, 30}, {26, 26}, Palette::kLoadingDot3, "circle");
    MakeText("TEXT_Loading", loading, {0, -30}, {400, 50}, "Loading\xE2\x80\xA6", 30, Palette::kGreyInk);
    Text* description = SceneKit::MakeFittedText("TEXT_Description", p.panel, {0, -120}, {560, 120}, "", 30, 18, Palette::kDarkInk);
    const SceneKit::LabelledButton made =
        SceneKit::MakeLabelledButton("BUT_CTA", p.panel, {0, -290}, {420, 110}, Palette::kGreen, "button", "Go", 42);
    Button* cta = made.button;
    Text* ctaLabel = made.label;
    // A label too wide for the button at size 42 shrinks, down to 22 at the smallest.
    ctaLabel->SetResizeTextForBestFit(true);
    ctaLabel->SetResizeTextMinSize(22);
    ctaLabel->SetResizeTextMaxSize(42);
    Text* disclaimer = SceneKit::MakeFittedText("TEXT_Disclaimer", p.panel, {0, -415}, {560, 70}, "", 20, 12, Palette::kGreyInk);
    p.root->SetActive(false);

    manager.megaRewardsPopup = p.root;
    manager.rawImage = picture;
    manager.titleText = p.title;
    manager.descriptionText = description;
    manager.ctaText = ctaLabel;
    manager.disclaimerText = disclaimer;
    manager.ctaButton = cta;
    manager.exitButton = p.exit;
    manager.loadingObj = loading;
    return p.root;
}

}  // namespace

// The controller is built on the first call and the same one is returned afterwards, so a change
// made to it through one animator's pointer reaches the others using it.
std::shared_ptr<AnimatorController> GiftController() {
    static const std::shared_ptr<AnimatorController> ctrl = [] {
        auto c = std::make_shared<AnimatorController>("MegaRewardsGift");
        c->AddParameter(MegaRewardsManager::GiftOpenTrigger, AnimatorControllerParameterType::Trigger);
        auto& layer = c->AddLayer("Base Layer");
        auto idle = std::make_shared<AnimationClip>("Idle", 1.2f, true);
        // The first and last keys are both 1, so the looping clip restarts without a jump. Body
        // and lid share the curve to swell in step.
        AnimationCurve bounce({{0, 1}, {0.6f, 1.06f}, {1.2f, 1}});
        idle->SetCurve("IMG_Body", AnimatedProperty::LocalScale, bounce);
        idle->SetCurve("IMG_Lid", AnimatedProperty::LocalScale, bounce);
        idle->SetCurve("IMG_Glow", AnimatedProperty::Alpha, AnimationCurve({{0, 0.18f}, {0.6f, 0.32f}, {1.2f, 0.18f}}));
        auto open = std::make_shared<AnimationClip>("Open", 0.9f);
        open->SetCurve("IMG_Body", AnimatedProperty::LocalScale, AnimationCurve({{0, 1}, {0.3f, 0.9f}, {0.6f, 1.15f}, {0.9f, 1.1f}}));
        // The lid waits until 0.25 s, then rises from 66 to 190 by 0.7 s while tilting 18 degrees.
        // Its fade starts at 0.55 s, before the rise ends, and finishes with the clip at 0.9 s.
        open->SetCurve("IMG_Lid", AnimatedProperty::LocalPositionY, AnimationCurve::EaseInOut(0.25f, 66, 0.7f, 190));
        open->SetCurve("IMG_Lid", AnimatedProperty::LocalRotationZ, AnimationCurve::EaseInOut(0.25f, 0, 0.7f, 18));
        open->SetCurve("IMG_Lid", AnimatedProperty::Alpha, AnimationCurve::Linear(0.55f, 1, 0.9f, 0));
        open->SetCurve("IMG_Glow", AnimatedProperty::Alpha, AnimationCurve::Linear(0.3f, 0.18f, 0.8f, 0.6f));
        open->SetCurve("IMG_Glow", AnimatedProperty::LocalScale, AnimationCurve::Linear(0.3f, 1, 0.9f, 1.3f));
        // The trigger is the sole condition for leaving Idle. Open has no outgoing transition, so
        // the box stays in that state once opened.
        layer.AddState("Idle", idle)
            .AddTransition("Open")
            .AddCondition(AnimatorConditionMode::If, 0, MegaRewardsManager::GiftOpenTrigger);
        layer.AddState("Open", open);
        return c;
    }();
    return ctrl;
}

// A living manager is reused, and its popup fields are overwritten with the objects built under
// this canvas.
MegaRewardsManager* Build(GameObject* canvas) {
    MegaRewardsManager* manager = MegaRewardsManager::isInstanceAlive()
                                      ? &MegaRewardsManager::Instance()
                                      : GameObject::Create("MegaRewardsManager")->AddComponent<MegaRewardsManager>();
    BuildGiftPopup(canvas, *manager);
    BuildOfferPopup(canvas, *manager);
    return manager;
}

}  // namespace MegaRewardsPanels
