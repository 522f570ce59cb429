/*
 * Builds the external-offer interface: a claim popup, a reward panel with an animated box, and
 * holders for widgets on the play and home screens. Build creates these pieces and then hands them
 * to a new ExternalOffersManager, while each panel's controller gets its own parts inside its
 * builder. The table of five reward types drives the rows, counters, flying icons and icon names,
 * and the code binds them to named fields by index. Both panels are left hidden, and the animation
 * depends on the child names and positions chosen by the panel builder.
 */
#include "Scenes/OffersPanels.h"
#include "Scripts/PopupView.h"

#include <memory>
#include <string>

#include "Scenes/SceneKit.h"
#include "Scripts/ExternalOffers/ExternalOfferRewardClaimPanelCtrl.h"
#include "Scripts/ExternalOffers/ExternalOfferRewardPanelCtrl.h"
#include "Scripts/ExternalOffers/ExternalOffersManager.h"
#include "Scripts/ExternalOffers/ExternalOffersPlacementCoordinator.h"
#include "Scenes/Palette.h"
#include "engine/Animator.h"
#include "engine/ui/Layout.h"

namespace OffersPanels {

using namespace engine;
using SceneKit::MakeText;

namespace {

// The five reward types in the order every row, counter and fly effect is listed.
struct TypeLook {
    const char* key;    // child-name part: IMG_<key>, IMG_Fly<key>
    const char* label;  // row caption
    const char* icon;   // sprite
    Color color;
};
// The order is fixed by the index-based assignments below: entry 0 goes to the coin fields, 1 to
// hint, 2 to undo, 3 to tube and 4 to skip ticket. Moving an entry without changing those
// assignments would put, for example, the hint amount in the coin row.
const TypeLook kTypes[5] = {
    {"Coin", "Coins", "coin", Palette::kGold},
    {"Hint", "Hints", "star", Palette::kHintAmber},
    {"Undo", "Undos", "left", Palette::kUndoBlue},
    {"Tube", "Extra tubes", "plus", Palette::kTubeGreen},
    {"SkipTicket", "Skip tickets", "diamond", Palette::kTicketCyan},
};

// What a caller needs from a finished row: the object to show or hide and the text that holds its
// amount.
struct Row {
    GameObject* root;
    Text* amount;
};

// The row is placed at the origin because the list's layout group positions it. It starts hidden
// with the amount "0", so a reward type stays out of the card until its row is switched on.
Row RewardRow(GameObject* list, const TypeLook& look) {
    GameObject* row = SceneKit::MakePlainImage(std::string("IMG_") + look.key, list, {0, 0}, {480, 64}, Palette::kRowPlate, "rounded")->gameObject();
    SceneKit::MakePlainImage("IMG_Icon", row, {-196, 0}, {48, 48}, look.color, look.icon);
    MakeText("TEXT_Name", row, {-30, 0}, {260, 50}, look.label, 30, Palette::kDarkInk, TextAnchor::MiddleLeft);
    Text* amount = MakeText("TEXT_Amount", row, {150, 0}, {160, 50}, "0", 34, Palette::kDarkInk, TextAnchor::MiddleRight);
    amount->SetHorizontalOverflow(HorizontalWrapMode::Overflow);
    amount->SetResizeTextForBestFit(true);
    amount->SetResizeTextMinSize(18);
    amount->SetResizeTextMaxSize(34);
    row->SetActive(false);
    return {row, amount};
}

// The claim popup: a dim layer holding a card with the reward rows and the claim button.
ExternalOfferRewardClaimPanelCtrl* BuildClaimPopup(GameObject* canvas) {
    // The dim image is itself the popup's root: it carries the controller, and hiding it hides the
    // card too.
    Image* dim = SceneKit::Filled(SceneKit::MakeImage(kClaimPopupName, canvas, {0, 0}, SceneKit::kCanvasSize, Palette::WithOpacity(Palette::kBlack, 0.8f)));
    PopupStack::Track(dim->gameObject(), PopupLayer::Popup);
    GameObject* root = dim->gameObject();
    auto* ctrl = root->AddComponent<ExternalOfferRewardClaimPanelCtrl>();
    ctrl->backgroundImage = dim;
    // The card fits its content: the title, a line, the rows shown and the claim button.
    Image* card = SceneKit::MakeImage("IMG_Panel", root, {0, 0}, {600, 740}, Palette::kPaper, "panel");
    GameObject* panel = card->gameObject();
    ctrl->popupTrans = panel->GetComponent<RectTransform>();
    // The column sets heights but leaves widths alone, and the fitter then replaces the card's
    // initial height of 740. With two rows shown, the list is 64 + 10 + 64 = 138 high, and the
    // card is 40 + 72 + 22 + 76 + 22 + 138 + 22 + 110 + 50 = 552.
    auto* column = panel->AddComponent<VerticalLayoutGroup>();
    column->padding = RectOffset(0, 0, 40, 50);
    column->spacing = 22;
    column->childAlignment = TextAnchor::UpperCenter;
    column->childControlWidth = false;
    column->childControlHeight = true;
    column->childForceExpandWidth = column->childForceExpandHeight = false;
    panel->AddComponent<ContentSizeFitter>()->verticalFit = ContentSizeFitter::FitMode::PreferredSize;
    // Because the column controls its children's heights, the heights passed when creating the
    // texts and button do not decide the layout. This helper attaches the preferred height that
    // does, such as 72 for the title created at 80.
    auto height = [](Component* c, float h) { c->gameObject()->AddComponent<LayoutElement>()->preferredHeightValue = h; };
    Text* title = MakeText("TEXT_Title", panel, {0, 0}, {520, 80}, "Reward unlocked!", 52, Palette::kDarkInk);
    title->SetResizeTextForBestFit(true);
    title->SetResizeTextMinSize(28);
    title->SetResizeTextMaxSize(52);
    height(title, 72);
    height(MakeText("TEXT_Info", panel, {0, 0}, {520, 80}, "Thanks for playing with our partner.\nHere is your reward:", 28,
                    Palette::kDarkInk),
           76);

    GameObject* list = SceneKit::MakeRect("IMG_Items", panel, {0, 0}, {480, 64});
    // Unlike the outer column, this group controls neither width nor height, so the rows keep
    // their 480 by 64 size. Its total height feeds into the column's layout.
    auto* layout = list->AddComponent<VerticalLayoutGroup>();
    layout->spacing = 10;
    layout->childAlignment = TextAnchor::MiddleCenter;
    layout->childControlWidth = layout->childControlHeight = false;
    layout->childForceExpandWidth = layout->childForceExpandHeight = false;
    ctrl->itemList = list->GetComponent<RectTransform>();
    Row rows[5];
    for (int i = 0; i < 5; ++i) rows[i] = RewardRow(list, kTypes[i]);
    ctrl->coinItemRoot = rows[0].root;
    ctrl->coinAmountText = rows[0].amount;
    ctrl->hintItemRoot = rows[1].root;
    ctrl->hintAmountText = rows[1].amount;
    ctrl->undoItemRoot = rows[2].root;
    ctrl->undoAmountText = rows[2].amount;
    ctrl->tubeItemRoot = rows[3].root;
    ctrl->tubeAmountText = rows[3].amount;
    ctrl->skipTicketItemRoot = rows[4].root;
    ctrl->skipTicketAmountText = rows[4].amount;

    ctrl->claimButton = SceneKit::MakeButton("BUT_Claim", panel, {0, 0}, {320, 110}, Palette::kGreen, "button", "Claim", 48);
    height(ctrl->claimButton.Get(), 110);
    // The claim button starts disabled and takes no clicks until other code makes it interactable.
    ctrl->claimButton->SetInteractable(false);
    root->SetActive(false);
    return ctrl;
}

// The box: it pops in, its lid lifts, and each paid type's icon flies from it to its counter.
std::shared_ptr<AnimatorController> RewardBoxController(const float counterX[5], float counterY) {
    // The pop ends at 0.35 s, the lid lifts from 0.3 to 0.55 s, and the icons emerge from 0.5 s
    // and reach the counters at 2.0 s. The remaining half second holds the final pose.
    auto clip = std::make_shared<AnimationClip>("Open", 2.5f);
    AnimationCurve pop;
    pop.AddKey(0, 0);
    pop.AddKey(0.25f, 1.1f);
    pop.AddKey(0.35f, 1);
    clip->SetCurve("IMG_Box", AnimatedProperty::LocalScale, pop);
    // The value 90 is the lid's built height within the box, held until 0.3 s so that the lid
    // stays in place during most of the pop. It then rises by 100.
    AnimationCurve lid;
    lid.AddKey(0, 90);
    lid.AddKey(0.3f, 90);
    lid.AddKey(0.55f, 190);
    clip->SetCurve("IMG_Box/IMG_Lid", AnimatedProperty::LocalPositionY, lid);
    for (int i = 0; i < 5; ++i) {
        // Must match the names BuildRewardPanel gives the flying icons, relative to the object
        // that holds the animator.
        const std::string path = std::string("IMG_Fly") + kTypes[i].key;
        AnimationCurve scale;
        scale.AddKey(0, 0);
        scale.AddKey(0.5f, 0);
        scale.AddKey(0.8f, 1.2f);
        scale.AddKey(1.5f, 1.2f);
        scale.AddKey(2.0f, 0.8f);
        clip->SetCurve(path, AnimatedProperty::LocalScale, scale);
        // Out of the box to a fan above it, then up to the counter.
        const float fanX = (static_cast<float>(i) - 2) * 90;
        // The fan places the icons 90 apart, at -180, -90, 0, 90 and 180. The first icon, for
        // example, moves from 0 to -180 by 0.8 s, waits there until 1.5 s, and then travels to its
        // counter at -284.
        AnimationCurve x;
        x.AddKey(0.5f, 0);
        x.AddKey(0.8f, fanX);
        x.AddKey(1.5f, fanX);
        x.AddKey(2.0f, counterX[i]);
        // The starting height of 40 equals the icons' built position, so the flight begins where
        // they were placed.
        AnimationCurve y;
        y.AddKey(0.5f, 40);
        y.AddKey(0.8f, 210);
        y.AddKey(1.5f, 210);
        y.AddKey(2.0f, counterY);
        clip->SetCurve(path, AnimatedProperty::LocalPositionX, x);
        clip->SetCurve(path, AnimatedProperty::LocalPositionY, y);
    }
    // A new controller is made on each call because the counter positions are baked into its
    // curves.
    auto ctrl = std::make_shared<AnimatorController>("ExternalOfferRewardBox");
    ctrl->AddLayer("Base Layer").AddState("Open", clip);
    return ctrl;
}

// The reward panel: a dim layer holding the balance bar along the top and the box in the middle.
ExternalOfferRewardPanelCtrl* BuildRewardPanel(GameObject* canvas) {
    Image* dim = SceneKit::Filled(SceneKit::MakeImage(kRewardPanelName, canvas, {0, 0}, SceneKit::kCanvasSize, Palette::WithOpacity(Palette::kBlack, 0.8f)));
    PopupStack::Track(dim->gameObject(), PopupLayer::Popup);
    GameObject* root = dim->gameObject();
    auto* ctrl = root->AddComponent<ExternalOfferRewardPanelCtrl>();
    ctrl->backgroundImage = dim;

    // Used both to place the bar and as the height where the icons land, which keeps the two in
    // agreement.
    constexpr float kBarY = 590;
    constexpr float kCounterGap = 142;
    float counterX[5];
    GameObject* bar = SceneKit::MakePlainImage("IMG_TopProps", root, {0, kBarY}, {730, 92}, Palette::kPlate, "rounded")->gameObject();
    Text* texts[5];
    for (int i = 0; i < 5; ++i) {
        // Gives -284, -142, 0, 142 and 284. Counters are 132 wide, leaving 10 between neighbours,
        // and the outer edges at 350 either side stay within the bar's half width of 365. The bar
        // is centred, so the same x values serve as flight targets.
        counterX[i] = (static_cast<float>(i) - 2) * kCounterGap;
        GameObject* counter = SceneKit::MakeRect(std::string("IMG_") + kTypes[i].key, bar, {counterX[i], 0}, {132, 70});
        SceneKit::MakePlainImage("IMG_Icon", counter, {-42, 0}, {44, 44}, kTypes[i].color, kTypes[i].icon);
        texts[i] = MakeText("TEXT_Num", counter, {22, 0}, {84, 56}, "0", 32, Palette::kWhite);
        texts[i]->SetHorizontalOverflow(HorizontalWrapMode::Overflow);
        texts[i]->SetResizeTextForBestFit(true);
        texts[i]->SetResizeTextMinSize(14);
        texts[i]->SetResizeTextMaxSize(32);
    }
    ctrl->topPropInfoRoot = bar;
    ctrl->coinText = texts[0];
    ctrl->hintText = texts[1];
    ctrl->undoText = texts[2];
    ctrl->tubeText = texts[3];
    ctrl->skipTicketText = texts[4];

    // Fills the root and shares its centre, so positions under it can be compared directly with
    // the bar's. Glow, box, caption and icons are all its children, while the bar stays outside
    // and is not hidden with it.
    GameObject* reward = SceneKit::Filled(SceneKit::MakeRect("IMG_Reward", root, {0, 0}, SceneKit::kCanvasSize));
    SceneKit::MakePlainImage("IMG_Glow", reward, {0, 40}, {560, 560}, Palette::WithAlpha(Palette::kWarmGlow, 70), "circle");
    GameObject* box = SceneKit::MakePlainImage("IMG_Box", reward, {0, -20}, {260, 180}, Palette::kChestWood, "rounded")->gameObject();
    SceneKit::MakePlainImage("IMG_Band", box, {0, 0}, {50, 180}, Palette::kGold, "rect");
    SceneKit::MakePlainImage("IMG_Lid", box, {0, 90}, {290, 64}, Palette::kChestLid, "rounded");
    MakeText("TEXT_Caption", reward, {0, -240}, {600, 70}, "Rewards collected!", 44, Palette::kWhite);
    // Pointers to the controller's reference fields, in the table's order, let the loop fill each
    // field by index.
    Ref<GameObject>* flyRoots[5] = {&ctrl->coinFlyRoot, &ctrl->hintFlyRoot, &ctrl->undoFlyRoot, &ctrl->tubeFlyRoot,
                                    &ctrl->skipTicketFlyRoot};
    for (int i = 0; i < 5; ++i) {
        GameObject* fly = SceneKit::MakePlainImage(std::string("IMG_Fly") + kTypes[i].key, reward, {0, 40}, {72, 72},
                                                   kTypes[i].color, kTypes[i].icon)->gameObject();
        // The clip moves and scales the icons but has no curve that activates them, so an icon
        // appears only after its object is switched on.
        fly->SetActive(false);
        *flyRoots[i] = fly;
    }
    // The animator sits on IMG_Reward because the clip's paths, such as IMG_Box/IMG_Lid, start
    // from its direct children.
    auto* animator = reward->AddComponent<Animator>();
    animator->SetController(RewardBoxController(counterX, kBarY));
    ctrl->rewardAnimator = animator;
    ctrl->rewardRoot = reward;
    // Both the box's holder and the whole panel start inactive, so activating the root alone shows
    // the bar without the box.
    reward->SetActive(false);
    root->SetActive(false);
    return ctrl;
}

// The home panel's widget column, left of the play and adventure buttons.
GameObject* BuildHomeWidgetArea(GameObject* homePanel) {
    GameObject* area = SceneKit::MakeRect(kHomeWidgetAreaName, homePanel, {-300, -30}, {120, 560});
    // Slots are numbered from 1 and run downwards: slot 1 is at 224, slot 2 at 112 and slot 3 at
    // 0. The step of 112 leaves 2 units between slots 110 high.
    for (int n = 1; n <= ExternalOffersPlacementCoordinator::HomeWidgetMaxCount; ++n)
        SceneKit::MakeRect(ExternalOffersPlacementCoordinator::HomeWidgetSlotName(n), area, {0, 224 - 112.f * (n - 1)}, {110, 110});
    return area;
}

}  // namespace

// Either screen argument may be null; its widget holder is then not built, and the manager
// receives null for that field. The canvas is needed in every case, since the popups are created
// under it.
void Build(GameObject* canvas, GameObject* playUi, GameObject* homePanel) {
    // The package opens its popups under this holder, outside the popup stack: the holder draws in
    // the popup layer beneath every popup the stack opens (order 0), above the screens.
    GameObject* popups = SceneKit::MakeStretched(kPopupsRootName, canvas);
    auto* popupsLayer = popups->AddComponent<engine::Canvas>();
    popupsLayer->SetOverrideSorting(true);
    popupsLayer->SetSortingLayer(static_cast<int>(PopupLayer::Popup));
    popupsLayer->SetSortingOrder(0);
    ExternalOfferRewardClaimPanelCtrl* claim = BuildClaimPopup(canvas);
    ExternalOfferRewardPanelCtrl* reward = BuildRewardPanel(canvas);
    // Under the adventure button, in the margin left of the board (the board is at most five tubes wide).
    GameObject* playWidget = playUi ? SceneKit::MakeRect(kPlayWidgetRootName, playUi, {-288, 265}, {120, 120}) : nullptr;
    GameObject* homeArea = homePanel ? BuildHomeWidgetArea(homePanel) : nullptr;

    auto* offers = GameObject::Create("ExternalOffersManager")->AddComponent<ExternalOffersManager>();
    offers->popupsRoot = popups;
    offers->playWidgetsRoot = playWidget;
    offers->homeWidgetsRoot = homeArea;
    offers->rewardClaimPanel = claim;
    offers->rewardPanel = reward;
    offers->fallbackRewardIcon = "gem";
    // The icon names come from the same table as the rows and counters, so a type keeps one sprite
    // name throughout. Only the names are passed, without the table's colours.
    offers->coinRewardIcon = kTypes[0].icon;
    offers->hintRewardIcon = kTypes[1].icon;
    offers->undoRewardIcon = kTypes[2].icon;
    offers->tubeRewardIcon = kTypes[3].icon;
    offers->skipTicketRewardIcon = kTypes[4].icon;
}

}  // namespace OffersPanels
