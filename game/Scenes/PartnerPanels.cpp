/*
 * Builds the screens of three partner promotions in code and hands the pieces to the managers that
 * drive them. Build does Mistplay first, through one function per screen that returns a filled
 * view struct, then sends Almedia and Vybs through a single template that writes straight into the
 * manager's fields. The state they share is the manager objects reached through Instance(): each
 * one has its views assigned first and BindViews called last. Texts created empty or as "0" are
 * placeholders, while the literal sentences are the wording the player sees.
 */
#include "Scenes/PartnerPanels.h"
#include "Scripts/PopupView.h"

#include <string>

#include "Scenes/SceneKit.h"
#include "Scripts/AlmediaManager.h"
#include "Scripts/MistplayManager.h"
#include "Scripts/ProgressBarCtrl.h"
#include "Scripts/VybsManager.h"
#include "Scenes/Palette.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UI.h"

namespace PartnerPanels {

using namespace engine;
using SceneKit::MakeButton;
using SceneKit::MakePlainImage;
using SceneKit::MakeRect;
using SceneKit::MakeText;

namespace {

// Gives null when the object's transform is not a RectTransform. Bar calls through the result
// without a check, so pass only objects made by the UI builders.
RectTransform* RT(GameObject* go) { return dynamic_cast<RectTransform*>(go->transform()); }

// Makes a text that shrinks to fit its box: `fontSize` is the largest size it may take and 18 the
// smallest, so pass 18 or more. The smallest size used here is 20, which leaves little room to
// shrink; a longer text there needs a larger box.
Text* Line(const std::string& name, GameObject* parent, Vector2 pos, Vector2 size, const std::string& text, int fontSize,
           Color color) {
    Text* t = MakeText(name, parent, pos, size, text, fontSize, color);
    t->SetResizeTextForBestFit(true);
    t->SetResizeTextMinSize(18);
    t->SetResizeTextMaxSize(fontSize);
    return t;
}

// A bar with its fill and "value/target" text.
ProgressBarCtrl_Rect* Bar(GameObject* parent, Vector2 pos, Vector2 size) {
    Image* back = MakePlainImage("IMG_Progress", parent, pos, size, Palette::kPartnerTrack, "bar");
    GameObject* root = back->gameObject();
    Image* fill = MakePlainImage("IMG_Fill", root, {0, 0}, size, Palette::kGold, "bar");
    // With the pivot on the left edge and the position at minus half the width, the fill starts
    // where the track starts, and a change of width moves only its right end. For a bar 420 wide
    // the left edge sits at -210 and a full fill ends at 210. A centred pivot would make the fill
    // grow both ways from the middle.
    RT(fill->gameObject())->SetPivot({0, 0.5f});
    RT(fill->gameObject())->SetAnchoredPosition({-size.x / 2, 0});
    // Dark figures on a light track and fill: they read wherever the fill ends.
    Text* text = MakeText("TEXT_Progress", root, {0, 0}, size, "0/6", 30, Palette::kNightInk);
    // The controller sits on the track object and finds nothing by itself here: the track, fill
    // and text are all assigned by hand. The "0/6" above is just the starting text.
    auto* bar = root->AddComponent<ProgressBarCtrl_Rect>();
    bar->fillRootRect = RT(root);
    bar->fillImageRect = RT(fill->gameObject());
    bar->fillImage = fill;
    bar->progressText = text;
    return bar;
}

// Three tube boosters side by side, the promotion's reward.
void Tubes(GameObject* parent, Vector2 pos) {
    GameObject* row = MakeRect("IMG_Tubes", parent, pos, {240, 150});
    // The centres fall at -80, 0 and 80. With tubes 56 wide that leaves gaps of 24, and the three
    // span 216 of the row's 240.
    for (int i = 0; i < 3; ++i)
        MakePlainImage("IMG_Tube" + std::to_string(i + 1), row, {-80.f + 80.f * static_cast<float>(i), 0}, {56, 140},
                       Palette::kTubeBlue, "tube");
}

// ---- Mistplay ---------------------------------------------------------------------------------

MistplayManager::MistplayPopup MistplayPopup(GameObject* canvas, bool unlocked) {
    // Builds either variant of the popup from the same frame. The locked one fills subtitleText
    // and progressBarCtrl; the unlocked one leaves both unset, so code that handles both popups
    // must check them first. The button and the tube title exist in both.
    SceneKit::Popup p = SceneKit::MakePopupFrame(unlocked ? "IMG_MistplayUnlocked" : "IMG_MistplayLocked", canvas, {620, 760},
                                                 "Mistplay Rewards");
    // Relies on the frame's root carrying an Image, since the result is used unchecked. The same
    // Image is handed out below as backgroundImage.
    p.root->GetComponent<Image>()->SetColor(Palette::kDeepDim);
    MistplayManager::MistplayPopup v;
    v.rootObj = p.root;
    v.backgroundImage = p.root->GetComponent<Image>();
    v.panelRect = RT(p.panel);
    v.exitButton = p.exit;
    if (unlocked) {
        MakePlainImage("IMG_Badge", p.panel, {0, 200}, {120, 120}, Palette::kMistplayPurple, "gem");
        Tubes(p.panel, {0, 40});
        v.tubeBoosterTitleText = Line("TEXT_TubeTitle", p.panel, {0, -80}, {540, 60}, "", 38, Palette::kDarkInk);
        Line("TEXT_Info", p.panel, {0, -160}, {540, 70}, "Install Mistplay and link your account\nto claim your tubes",
             26, Palette::kGreyInk);
        v.ctaButton = MakeButton("BUT_CTA", p.panel, {0, -280}, {320, 110}, Palette::kGreen, "button", "Claim", 44);
    } else {
        v.subtitleText = Line("TEXT_Subtitle", p.panel, {0, 240}, {420, 44}, "", 30, Palette::kGreyInk);
        Tubes(p.panel, {0, 100});
        v.tubeBoosterTitleText = Line("TEXT_TubeTitle", p.panel, {0, -20}, {540, 60}, "", 38, Palette::kDarkInk);
        v.progressBarCtrl = Bar(p.panel, {0, -110}, {420, 48});
        v.ctaButton = MakeButton("BUT_CTA", p.panel, {0, -270}, {320, 110}, Palette::kGreen, "button", "Play", 44);
    }
    // The window name has to follow the same flag as the layout, because both popups pass through
    // this line and would otherwise be bound under one name.
    v.window.Bind(Ref<GameObject>(p.root), unlocked ? AppWindow::Name::MistplayUnlockedPopup : AppWindow::Name::MistplayLockedPopup);
    return v;
}

// An owned-item pill of the reward strip: "IMG_<name>/TEXT_Num".
void OwnedItem(GameObject* strip, const std::string& name, float x, Color color, const std::string& sprite) {
    // The name is used unchanged, so callers pass it with its "IMG_" prefix already on.
    GameObject* pill = MakePlainImage(name, strip, {x, 0}, {128, 60}, Palette::kPartnerPill, "bar")->gameObject();
    MakePlainImage("IMG_Icon", pill, {-40, 0}, {40, 40}, color, sprite);
    Line("TEXT_Num", pill, {18, 0}, {84, 50}, "0", 26, Palette::kWhite);
}

// The checking text, the fail card and the reward block are alternatives stacked at the centre of
// one dim layer. This function sets no active state on them, so showing one at a time is up to the
// code that holds the view.
MistplayManager::ResultView MistplayResult(GameObject* canvas) {
    Image* dim = SceneKit::Filled(SceneKit::MakeImage("IMG_MistplayResult", canvas, {0, 0}, SceneKit::kCanvasSize, Palette::kDeepDim));
    // This root is a plain image and not a MakePopupFrame one, so it is registered with the popup
    // stack by hand.
    PopupStack::Track(dim->gameObject(), PopupLayer::Popup);
    GameObject* root = dim->gameObject();
    MistplayManager::ResultView v;
    v.rootObj = root;
    v.backgroundImage = dim;
    v.checkingText = Line("TEXT_Checking", root, {0, 0}, {600, 80}, "Checking your Mistplay account...", 36, Palette::kWhite);

    GameObject* fail = MakePlainImage("IMG_Fail", root, {0, 0}, {600, 480}, Palette::kPaper, "panel")->gameObject();
    Line("TEXT_Title", fail, {0, 160}, {500, 70}, "Not linked yet", 48, Palette::kDarkInk);
    Line("TEXT_Info", fail, {0, 20}, {520, 150},
         "We could not confirm your Mistplay account.\nInstall Mistplay, link your account\nand come back to claim.", 28,
         Palette::kGreyInk);
    v.failView.rootObj = fail;
    v.failView.exitButton = MakeButton("BUT_Exit", fail, {0, -150}, {280, 100}, Palette::kGreen, "button", "OK", 44);

    GameObject* rewardRoot = SceneKit::Filled(MakeRect("IMG_Reward", root, {0, 0}, SceneKit::kCanvasSize));
    v.rewardView.rootObj = rewardRoot;
    GameObject* strip = MakeRect("IMG_TopPropInfo", rewardRoot, {0, 400}, {700, 70});
    // Pills are 128 wide and set 138 apart, which leaves gaps of 10. The outer ones end at 340
    // either side, inside the strip's half width of 350, so a sixth pill would not fit without new
    // spacing.
    OwnedItem(strip, "IMG_Coin", -276, Palette::kGold, "coin");
    OwnedItem(strip, "IMG_Prop_Add", -138, Palette::kTubeBlue, "tube");
    OwnedItem(strip, "IMG_Prop_Back", 0, Palette::kUndoSky, "arrow_left");
    OwnedItem(strip, "IMG_Prop_Remind", 138, Palette::kWarmGlow, "star");
    OwnedItem(strip, "IMG_SkipTicket", 276, Palette::kTicketSalmon, "check");
    // Only the strip's rect is kept. The count texts are not stored anywhere, so code that updates
    // them has to find them by path, such as IMG_Coin/TEXT_Num; renaming a pill breaks that path.
    v.rewardView.topPropInfo.rootRect = RT(strip);
    GameObject* card = MakePlainImage("IMG_RewardCard", rewardRoot, {0, 0}, {560, 460}, Palette::kPaper, "panel")->gameObject();
    Line("TEXT_Title", card, {0, 160}, {480, 70}, "Account linked!", 48, Palette::kDarkInk);
    // The three tubes hang under one object so that moving or hiding it carries them together.
    v.rewardView.tubeFlyRootObj = MakeRect("IMG_TubeFly", card, {0, 0}, {260, 160});
    Tubes(v.rewardView.tubeFlyRootObj.Get(), {0, 0});
    Line("TEXT_Info", card, {0, -150}, {480, 60}, "Tube boosters added", 32, Palette::kGreyInk);
    // The other reward looks of the presentation (coins, hints, undos) are not shown for tubes.
    v.rewardView.coinFlyRootObj = MakeRect("IMG_CoinFly", card, {0, 0}, {10, 10});
    // Empty objects, not null, so that code which moves or toggles these fields still has
    // something to act on.
    v.rewardView.hintFlyRootObj = MakeRect("IMG_HintFly", card, {0, 0}, {10, 10});
    v.rewardView.backFlyRootObj = MakeRect("IMG_BackFly", card, {0, 0}, {10, 10});
    return v;
}

ManualMilestonePanelView MistplayMilestonePanel(GameObject* canvas) {
    SceneKit::Popup p = SceneKit::MakePopupFrame("IMG_MistplayMilestone", canvas, {600, 560}, "Mistplay Milestones");
    if (p.exit) p.exit->gameObject()->SetActive(false);  // it closes with its own button
    ManualMilestonePanelView v;
    v.rootObj = p.root;
    // The loading and fail blocks share the same centre, so they are meant to be shown in turn.
    // Both are left as created here.
    GameObject* loading = MakeRect("IMG_Loading", p.panel, {0, -30}, {540, 300});
    Line("TEXT_Loading", loading, {0, 0}, {500, 80}, "Loading your milestones...", 34, Palette::kGreyInk);
    GameObject* fail = MakeRect("IMG_Fail", p.panel, {0, -30}, {540, 400});
    Line("TEXT_Info", fail, {0, 60}, {520, 130}, "Milestones are not available right now.\nPlease try again later.", 30, Palette::kGreyInk);
    v.loadingObj = loading;
    v.failObj = fail;
    // A child of the fail block, so it appears and disappears with that block.
    v.failCloseButton = MakeButton("BUT_Close", fail, {0, -110}, {280, 100}, Palette::kGreen, "button", "OK", 44);
    return v;
}

HomeEntryButtonView MistplayHomeEntry(GameObject* homePanel) {
    HomeEntryButtonView v;
    Button* button = MakeButton("BUT_Mistplay", homePanel, {-300, -60}, {120, 170}, Palette::kMistplayPurple, "button");
    GameObject* root = button->gameObject();
    v.rootObj = root;
    v.button = button;
    GameObject* icon = MakeRect("IMG_Icon", root, {0, 34}, {80, 80});
    v.hexIconPlaceholder = RT(icon);
    // The two pictures lie on the same spot under the icon, and the view holds both so that one
    // can be switched on and the other off.
    v.unlockedRootObj = MakePlainImage("IMG_Unlocked", icon, {0, 0}, {80, 80}, Palette::kWhite, "gem")->gameObject();
    v.lockedRootObj = MakePlainImage("IMG_Locked", icon, {0, 0}, {64, 64}, Palette::kLockLilac, "lock")->gameObject();
    GameObject* info = MakeRect("IMG_Info", root, {0, -44}, {112, 70});
    v.infoRootObj = info;
    v.infoText = Line("TEXT_Info", info, {0, 0}, {108, 66}, "GET\nREWARDS", 20, Palette::kWhite);
    // The button stays hidden until something activates rootObj.
    root->SetActive(false);
    return v;
}

// The unlock-progress block above the large level-win panel's card (the streak banner takes the
// place below it): the bar toward the unlock level, or the hex icon once unlocked.
LevelWinProgressView MistplayLevelWinBlock(GameObject* winPanel) {
    // Places a plate 560 by 124 whose left part holds the title and the bar, and whose right part
    // holds the icon. The bar spans -260 to 140 and the icon 162 to 266, so the two never overlap
    // within the plate's half width of 280.
    LevelWinProgressView v;
    GameObject* root = MakePlainImage("IMG_Mistplay", winPanel, {0, 465}, {560, 124}, Palette::kMistplayPlate, "card")->gameObject();
    v.rootObj = root;
    Line("TEXT_Title", root, {-60, 30}, {400, 44}, "Mistplay rewards", 28, Palette::kWhite);
    GameObject* locked = MakeRect("IMG_Locked", root, {-60, -24}, {400, 44});
    v.lockedProgress.rootObj = locked;
    v.lockedProgress.progressBarCtrl = Bar(locked, {0, 0}, {400, 40});
    // Centred at x 214, so its child text at -274 lands at -60, exactly where the locked bar is
    // centred. Being a child, that text hides with the icon; if the icon moves, the text's offset
    // must change by the same amount the other way.
    GameObject* icon = MakeRect("IMG_Hex", root, {214, 0}, {104, 104});
    v.unlockedIcon.rootObj = icon;
    v.hasUnlockedIcon = true;
    Image* glow = MakePlainImage("IMG_Glow", icon, {0, 0}, {100, 100}, Palette::kHexGlow, "star");
    v.unlockedIcon.glowTrans = RT(glow->gameObject());
    Image* hex = MakePlainImage("IMG_HexIcon", icon, {0, 0}, {72, 72}, Palette::kHexViolet, "gem");
    v.unlockedIcon.hexIconPlaceholder = RT(hex->gameObject());
    v.unlockedIcon.loadingObj = Line("TEXT_Loading", icon, {0, 0}, {90, 40}, "...", 30, Palette::kWhite)->gameObject();
    // Beside the bar's place, shown with the icon.
    Line("TEXT_Unlocked", icon, {-274, -24}, {400, 40}, "Your tube boosters are ready", 24, Palette::kHexReady);
    // Set after the icon's root, glow, hex and loading objects are assigned, because an earlier
    // call would find those fields still unset.
    v.unlockedIcon.SetHexIconVisualState(MistplayHexIconVisualState::HIDDEN);
    root->SetActive(false);
    return v;
}

// Either panel may be null. Its block is then skipped and the manager's matching field keeps
// whatever it held before. The canvas is used without a check, so it must exist.
void BuildMistplay(GameObject* canvas, GameObject* homePanel, GameObject* winPanel) {
    MistplayManager& m = MistplayManager::Instance();
    if (homePanel) m.homeEntry = MistplayHomeEntry(homePanel);
    if (winPanel) m.largeLevelWinProgressEntry = MistplayLevelWinBlock(winPanel);
    m.lockedPopup = MistplayPopup(canvas, false);
    m.unlockedPopup = MistplayPopup(canvas, true);
    m.manualMilestonePanel = MistplayMilestonePanel(canvas);
    m.resultView = MistplayResult(canvas);
    // Last, because the views are assigned by the lines above and binding earlier would work on
    // unset ones.
    m.BindViews();
}

// ---- Almedia and Vybs -------------------------------------------------------------------------

struct PartnerLook {
    // `name` goes into object names and `brand` into what the player reads: "Almedia" gives
    // Popup_Almedia, IMG_AlmediaResult and BUT_Almedia, while the title shows "Freecash". Build
    // fills this struct by position, so reordering the members would silently swap the strings.
    std::string name, brand, linkLabel, checking;
    Color color;
    Vector2 buttonPos;
};

// Works with a manager type that has these field names, a kBackgroundPath constant and BindViews.
// There is no common base to satisfy: a renamed field in one manager shows up as a compile error
// here.
template <class M>
void BuildPartner(M& m, GameObject* canvas, GameObject* homePanel, const PartnerLook& look) {
    // The popup: the dim layer holding the card, under a stretched root.
    GameObject* popup = SceneKit::MakeStretched("Popup_" + look.name, canvas);
    // The object's name is taken from the manager's own constant, so the two cannot drift apart.
    GameObject* dimLayer = SceneKit::Filled(SceneKit::MakeImage(M::kBackgroundPath, popup, {0, 0}, SceneKit::kCanvasSize, Palette::kDeepDim))->gameObject();
    GameObject* panel = SceneKit::MakeImage("IMG_Panel", dimLayer, {0, 0}, {620, 820}, Palette::kPaper, "panel")->gameObject();
    Line("TEXT_Title", panel, {0, 340}, {400, 80}, look.brand, 52, Palette::kDarkInk);
    m.exitButton = MakeButton("BUT_Exit", panel, {260, 360}, {76, 76}, Palette::kCloseRed, "button", "X", 40);
    // The manager can outlive one build, and without this a second build would append three more
    // rows after the old ones.
    m.itemTextList.clear();
    for (int i = 0; i < 3; ++i) {
        // The rows sit at y 190, 40 and -110; at 130 high they leave gaps of 20.
        GameObject* row = MakePlainImage("IMG_Item" + std::to_string(i + 1), panel, {0, 190.f - 150.f * static_cast<float>(i)},
                                         {560, 130}, Palette::kMilestoneCard, "card")
                              ->gameObject();
        // The middle row shows a gold coin, the outer two a star in the partner's colour.
        MakePlainImage("IMG_Icon", row, {-220, 0}, {70, 70}, i == 1 ? Palette::kGold : look.color, i == 1 ? "coin" : "star");
        PartnerItemTexts item;
        item.TitleText = Line("TEXT_Title", row, {40, 24}, {430, 48}, "", 30, Palette::kDarkInk);
        item.DescriptionText = Line("TEXT_Description", row, {40, -26}, {430, 44}, "", 24, Palette::kGreyInk);
        // Rows are added from top to bottom, so index 0 is IMG_Item1.
        m.itemTextList.push_back(item);
    }
    m.linkButton = MakeButton("BUT_Link", panel, {0, -310}, {360, 110}, look.color, "button", look.linkLabel, 40);
    m.popup = popup;

    // The link-check overlay with its coin reward, and the check-failed popup above it.
    Image* dim = SceneKit::Filled(SceneKit::MakeImage("IMG_" + look.name + "Result", canvas, {0, 0}, SceneKit::kCanvasSize, Palette::kDeepDim));
    GameObject* result = dim->gameObject();
    m.result = result;
    m.resultBackgroundImage = dim;
    m.checkingText = Line("TEXT_Checking", result, {0, 0}, {600, 80}, look.checking, 36, Palette::kWhite);
    GameObject* reward = MakePlainImage("IMG_Reward", result, {0, 0}, {520, 420}, Palette::kPaper, "panel")->gameObject();
    Line("TEXT_Title", reward, {0, 140}, {440, 70}, "Account linked!", 46, Palette::kDarkInk);
    MakePlainImage("IMG_Coin", reward, {-110, 0}, {90, 90}, Palette::kGold, "coin");
    m.rewardCoinText = Line("TEXT_Coin", reward, {50, 0}, {220, 80}, "0", 52, Palette::kDarkInk);
    Line("TEXT_Info", reward, {0, -130}, {440, 60}, "Coins added", 32, Palette::kGreyInk);
    m.reward = reward;
    reward->SetActive(false);
    GameObject* fail = MakePlainImage("IMG_CheckFail", result, {0, 0}, {600, 480}, Palette::kPaper, "panel")->gameObject();
    Line("TEXT_Title", fail, {0, 160}, {500, 70}, "Not linked yet", 48, Palette::kDarkInk);
    Line("TEXT_Info", fail, {0, 20}, {520, 150}, "We could not confirm your account.\nFinish linking in " + look.brand + "\nand come back to claim.",
         28, Palette::kGreyInk);
    m.exitFailButton = MakeButton("BUT_Exit", fail, {0, -150}, {280, 100}, Palette::kGreen, "button", "OK", 44);
    m.checkFailPopup = fail;
    fail->SetActive(false);
    // The reward and fail cards are switched off separately from the overlay, so activating the
    // overlay alone shows just the dim layer and the checking text. Each card must then be
    // activated by itself.
    result->SetActive(false);

    // Without a home panel no button is made and promotionButton keeps its earlier value.
    if (homePanel) {
        Button* button = MakeButton("BUT_" + look.name, homePanel, look.buttonPos, {120, 150}, look.color, "button");
        MakePlainImage("IMG_Icon", button->gameObject(), {0, 28}, {70, 70}, Palette::kWhite, "coin");
        Line("TEXT_Label", button->gameObject(), {0, -44}, {110, 50}, look.brand, 22, Palette::kWhite);
        m.promotionButton = button;
    }
    // Comes after the home button so that promotionButton is already set when the views are bound.
    m.BindViews();
}

}  // namespace

// Only the Mistplay part uses `winPanel`. On the home panel, Mistplay's button takes the left side
// at x -300 and the other two share the right at x 300; their centres are 190 apart and they are
// 150 high, which leaves 40 between them.
void Build(GameObject* canvas, GameObject* homePanel, GameObject* winPanel) {
    BuildMistplay(canvas, homePanel, winPanel);
    BuildPartner(AlmediaManager::Instance(), canvas, homePanel,
                 {"Almedia", "Freecash", "Link account", "Checking your Freecash account...", Palette::kFreecashGreen, {300, -60}});
    BuildPartner(VybsManager::Instance(), canvas, homePanel,
                 {"Vybs", "VYBS", "Sign in to VYBS", "Checking your VYBS account...", Palette::kVybsPink, {300, -250}});
}

}  // namespace PartnerPanels
