/*
 * Assembles the whole play screen in code: background, board, top bar, boosters, reminders,
 * tutorial, popups and the managers that run them. The small builders make hidden or visible parts
 * and return structs of pointers; Build then adds the managers to the canvas and copies those
 * pointers into their fields. Order matters, since later steps use what earlier ones return: the
 * shell's home panel and the win panel must exist before the store, offer, streak and partner
 * parts are hung on them, and the toasts are gathered once their builders have run.
 */
#include "Scenes/PlayScene.h"

#include <initializer_list>
#include <string>
#include <vector>

#include "Scenes/AdventurePanels.h"
#include "Scripts/AdventureManager.h"
#include "Scripts/Ad/AdLoadingManager.h"
#include "Scenes/AdPanels.h"
#include "Scenes/PartnerPanels.h"
#include "Scenes/PlayRows.h"
#include "Scripts/Ad/AdMgr.h"
#include "Scripts/BeginnerGuid.h"
#include "Scenes/DailyTaskPanels.h"
#include "Scenes/MegaRewardsPanels.h"
#include "Scenes/TrophyPanels.h"
#include "Scenes/ProductCatalogue.h"
#include "Scenes/OffersPanels.h"
#include "Scripts/HomeManager.h"
#include "Scripts/HomePanelCtrl.h"
#include "Scripts/IAPCouponManager.h"
#include "Scripts/IAPStoreManager.h"
#include "Scripts/LevelSetCtrl.h"
#include "Scripts/LifeSystemManager.h"
#include "Scripts/LocalizationText.h"
#include "Scripts/MapArrange.h"
#include "Scripts/ScenePlayManager.h"
#include "Scenes/BoardTemplates.h"
#include "Scenes/ProgressionPanels.h"
#include "Scenes/RewardPanels.h"
#include "Scenes/SceneKit.h"
#include "Scenes/StorePanels.h"
#include "Scenes/ShellScenes.h"
#include "Scripts/SkipTicketManager.h"
#include "Scripts/StoreButtonState.h"
#include "Scripts/StoreManager.h"
#include "Scenes/Palette.h"
#include "engine/ui/UI.h"

namespace PlayScene {

using namespace engine;
using SceneKit::MakeImage;
using SceneKit::MakeText;

namespace {

// The board area (MAP_SHOW_AREA_RECT, in board units) scaled into the space between the bars, with margins.
constexpr float kBoardY = -18;
// Applied to the board object as a local scale, so its children keep working in board units:
// something 100 units wide on the board covers 74 on the canvas.
constexpr float kBoardScale = 0.74f;
constexpr MapManager::RectSize kBoardArea = MapManager::MapArrange::MAP_SHOW_AREA_RECT;

// A counter pill of the top bar: icon on the left, number on the right.
constexpr SceneKit::CounterLook kCounterLook{
    .size = {168, 62}, .plateAlpha = 200, .iconX = -56, .iconSide = 46, .numX = 18, .numSize = {110, 56}, .fontSize = 34};
// Returns the whole pill, not just its number, because the callers also need the plate: it is what
// gets pinned to the screen edge.
StorePanels::CounterPill Counter(const std::string& name, GameObject* parent, Vector2 pos, const std::string& icon, Color iconColor) {
    return SceneKit::MakeCounterPill(name, parent, pos, kCounterLook, icon, iconColor);
}

// A banner reminder: a plate with a line of text, hidden until the driver shows it.
GameObject* Reminder(const std::string& name, GameObject* parent, Vector2 pos, const std::string& line, Color plate,
                     Vector2 size = {560, 96}, int fontSize = 34) {
    Image* img = MakeImage(name, parent, pos, size, plate, "panel");
    MakeText("TEXT_Remind", img->gameObject(), {0, 0}, {size.x - 30, size.y - 16}, line, fontSize, Palette::kWhite);
    img->gameObject()->SetActive(false);
    return img->gameObject();
}

// The button goes to the driver for its clicks, while `parts` goes to StoreButtonState for what
// the button shows.
struct BoosterParts {
    Button* button;
    StoreButtonState::ButtonParts parts;
};

// One booster button: its picture, the price icon, the advertisement icon and the label.
BoosterParts Booster(const std::string& name, GameObject* parent, float x, const std::string& icon, const std::string& caption) {
    // The price row at y -40 has two forms: coin and label side by side, or the advertisement icon
    // in the middle. The icon starts hidden so that they do not overlap. The caption is a child
    // but lies below the plate: the plate ends at -75 and the caption's box begins at -74.
    Button* b = SceneKit::MakeButton(name, parent, {x, 0}, {168, 150}, Palette::kBlue, "button");
    GameObject* go = b->gameObject();
    SceneKit::MakePlainImage("IMG_Face", go, {0, 26}, {62, 62}, Palette::kWhite, icon);
    MakeText("TEXT_Caption", go, {0, -94}, {190, 40}, caption, 26, Palette::kSoftInk);
    GameObject* price = SceneKit::MakePlainImage("IMG_Price", go, {-34, -40}, {34, 34}, Palette::kWhite, "coin")->gameObject();
    GameObject* ad = SceneKit::MakePlainImage("IMG_Ad", go, {0, -40}, {56, 38}, Palette::kGreen, "button")->gameObject();
    SceneKit::MakePlainImage("IMG_Play", ad, {2, 0}, {20, 20}, Palette::kWhite, "play");
    ad->SetActive(false);
    Text* label = MakeText("TEXT_Num", go, {14, -40}, {110, 40}, "", 30, Palette::kWhite);
    // The order follows the fields of ButtonParts: the button's object, the price icon, the
    // advertisement icon, the label. The first, third and fourth are plain objects of the same
    // type as the second, so a swap here would still compile.
    return {b, {go, price, ad, label->gameObject()}};
}

// Called before anything else is put on the canvas, so these pictures are the first children and
// lie behind the rest. The shelf is pinned to the bottom edge like the boosters in front of it,
// which keeps the two together when the screen's height changes.
void BuildBackground(GameObject* canvas) {
    SceneKit::Filled(SceneKit::MakePlainImage("IMG_Background", canvas, {0, 0}, SceneKit::kCanvasSize, Palette::kPlayNight, "background"));
    SceneKit::MakePlainImage("IMG_Glow", canvas, {0, 120}, {900, 900}, Palette::WithAlpha(Palette::kPlayGlow, 70), "circle");
    SceneKit::PinTo(SceneKit::MakePlainImage("IMG_Shelf", canvas, {0, -540}, {SceneKit::kCanvasWidth, 260}, Palette::WithAlpha(Palette::kShelf, 160), "rect"),
                    SceneKit::Edge::Bottom);
}

// Pointers into the objects BuildPlayUi makes, kept only while Build hands them to the managers;
// the scene's objects do not depend on this struct afterwards.
struct PlayUi {
    GameObject* root;
    Text *levelType, *levelCnt, *coins, *tickets;
    StorePanels::CounterPill coinCounter;  // its right end takes the store's coin-add button
    Button* restart;
    BoosterParts undo, addTube, hint;
    GameObject* freeTag;
    Text* freeTime;
};

// Lays out the bar by hand, so a change of width or position has to be checked against the
// neighbours. Restart spans -362 to -278, the ticket pill -256 to -88, the level text -75 to 75
// and the coin pill 88 to 256, which leaves 13 units on either side of the level.
PlayUi BuildPlayUi(GameObject* canvas) {
    PlayUi ui{};
    ui.root = SceneKit::MakeStretched("IMG_PlayUI", canvas);
    // The top bar, left to right: restart, tickets, the level, coins, and the settings gear (added
    // by the shell's builder at kGearPosition).
    // The bar and everything on it keep to the top edge, the boosters to the bottom one.
    SceneKit::PinTo(SceneKit::MakePlainImage("IMG_TopBar", ui.root, {0, PlayRows::kTopBarY}, {SceneKit::kCanvasWidth, PlayRows::kTopBarHeight},
                                             Palette::WithAlpha(Palette::kTopBar, 170), "rect"),
                    SceneKit::Edge::Top);
    ui.restart = SceneKit::PinTo(SceneKit::MakeButton("BUT_Restart", ui.root, {-320, PlayRows::kTopBarY}, {84, 84}, Palette::kBlue, "button"), SceneKit::Edge::Top);
    MakeText("TEXT_Icon", ui.restart->gameObject(), {0, 2}, {80, 80}, "\xE2\x86\xBA", 52, Palette::kWhite);  // ↺
    ui.tickets = Counter("IMG_Tickets", ui.root, {-172, PlayRows::kTopBarY}, "diamond", Palette::kTicketBlue).num;
    // Only the number was kept from this pill, so the plate is reached as the number's parent.
    // Pinning the number alone would part it from its plate and icon.
    SceneKit::PinTo(ui.tickets->transform()->parent()->gameObject(), SceneKit::Edge::Top);
    ui.levelType = SceneKit::PinTo(MakeText("TEXT_LevelType", ui.root, {0, PlayRows::kTopBarY + 24}, {150, 34}, "CLASSIC", 24, Palette::kSoftInk), SceneKit::Edge::Top);
    ui.levelCnt = SceneKit::PinTo(MakeText("TEXT_LevelCnt", ui.root, {0, PlayRows::kTopBarY - 16}, {150, 54}, "1", 44, Palette::kWhite), SceneKit::Edge::Top);
    // Long level numbers are handled in two ways: best fit lets the font shrink from 44 down to
    // 20, and overflow keeps the number on one line instead of wrapping it in the 150-wide box.
    ui.levelCnt->SetHorizontalOverflow(HorizontalWrapMode::Overflow);
    ui.levelCnt->SetResizeTextForBestFit(true);
    ui.levelCnt->SetResizeTextMinSize(20);
    ui.levelCnt->SetResizeTextMaxSize(44);
    ui.coinCounter = Counter("IMG_Coins", ui.root, {172, PlayRows::kTopBarY}, "coin", Palette::kGold);
    SceneKit::PinTo(ui.coinCounter.pill, SceneKit::Edge::Top);
    ui.coins = ui.coinCounter.num;

    // Above the advertisement banner strip along the bottom edge.
    GameObject* boosters = SceneKit::PinTo(SceneKit::MakeRect("IMG_Boosters", ui.root, {0, -480}, {700, 170}), SceneKit::Edge::Bottom);
    // Buttons 168 wide at a spacing of 220 leave gaps of 52; their 190-wide captions leave only
    // 30, so the captions set the limit on moving them closer.
    ui.undo = Booster("BUT_Undo", boosters, -220, "left", "Undo");
    ui.addTube = Booster("BUT_AddTube", boosters, 0, "plus", "Tube");
    ui.hint = Booster("BUT_Hint", boosters, 220, "star", "Hint");
    // Belongs to Undo alone. It is centred on the price row and added after it, so when shown it
    // lies over the coin and the label, with the remaining free time as its text.
    Image* tag = SceneKit::MakePlainImage("IMG_FreeTag", ui.undo.button->gameObject(), {0, -40}, {120, 40}, Palette::kGreen, "bar");
    ui.freeTime = MakeText("TEXT_Time", tag->gameObject(), {0, 0}, {116, 36}, "", 26, Palette::kWhite);
    tag->gameObject()->SetActive(false);
    ui.freeTag = tag->gameObject();
    return ui;
}

// Handles for BeginnerGuid: one page per guided level, plus the parts of the first page that it
// changes while the tutorial runs.
struct Guide {
    GameObject *root, *lv1, *lv2, *lv3;
    Button* skip;
    Transform* hand;
    Text* tip;
    LocalizationText* tipLocalization;
};

// The root stays active and each page starts hidden, so showing a step takes only switching on its
// page.
Guide BuildGuide(GameObject* canvas) {
    Guide g{};
    g.root = SceneKit::MakeStretched("IMG_Guide", canvas);
    g.lv1 = SceneKit::MakeStretched("IMG_GuideLv1", g.root);
    SceneKit::PinTo(SceneKit::MakePlainImage("IMG_Tip", g.lv1, {0, 500}, {640, 150}, Palette::WithAlpha(Palette::kPlate, 200), "panel"),
                    SceneKit::Edge::Top);
    // The plate and its text are siblings, not parent and child, so both need the same position
    // and the same pin; moving one without the other separates them.
    Text* tip = MakeText("TEXT_Introduct (1)", g.lv1, {0, 500}, {600, 130}, "Tap the tube the hand points at to pick up its top ball.", 36, Palette::kWhite);
    SceneKit::PinTo(tip, SceneKit::Edge::Top);
    auto* loc = tip->gameObject()->AddComponent<LocalizationText>();
    loc->contentType = LocalizationManager::ContentType::TIP_GUIDE_PLAY_WAY_1;
    g.tip = tip;
    g.tipLocalization = loc;
    GameObject* hand = SceneKit::MakeRect("GuideHand", g.lv1, {0, 0}, {70, 90});
    g.hand = hand->transform();
    // A pivot above 1 lies outside the picture: 1.45 of a height of 90 is 130.5 from the foot, or
    // 40.5 above the top edge. Placing the hand on a target therefore leaves the arrow hanging
    // 40.5 units below it, pointing up without covering it.
    hand->GetComponent<RectTransform>()->SetPivot({0.5f, 1.45f});
    SceneKit::MakePlainImage("IMG_Hand", hand, {0, 0}, {70, 90}, Palette::kGold, "arrow_up");
    g.lv1->SetActive(false);

    g.lv2 = SceneKit::MakeStretched("IMG_GuideLv2", g.root);
    SceneKit::PinTo(SceneKit::MakePlainImage("IMG_Tip", g.lv2, {0, 500}, {640, 150}, Palette::WithAlpha(Palette::kPlate, 200), "panel"),
                    SceneKit::Edge::Top);
    Text* tip2 = MakeText("TEXT_Introduct", g.lv2, {0, 500}, {600, 130}, "A ball only goes onto a ball of its own colour, or into an empty tube.", 34, Palette::kWhite);
    SceneKit::PinTo(tip2, SceneKit::Edge::Top);
    tip2->gameObject()->AddComponent<LocalizationText>()->contentType = LocalizationManager::ContentType::TIP_GUIDE_PLAY_WAY_2;
    g.lv2->SetActive(false);
    // This page gets no content here; the object is made so that the guide has a third page to
    // switch on and off like the others.
    g.lv3 = SceneKit::MakeStretched("IMG_GuideLv3", g.root);
    g.lv3->SetActive(false);

    // Sits on the root, not on a page, so one button can serve every step and its visibility is
    // separate from the pages'.
    g.skip = SceneKit::PinTo(SceneKit::MakeButton("BUT_Skip", g.root, {0, -560}, {300, 88}, Palette::kBlue, "button", "Skip tutorial", 32),
                             SceneKit::Edge::Bottom);
    g.skip->gameObject()->SetActive(false);
    return g;
}

// The developer level panel: one labelled number field per value, a confirm and an ad button.
LevelSetCtrl* BuildLevelSetPanel(GameObject* canvas) {
    // Each row pairs a label with the address of the controller field that will hold its input, so
    // one loop builds them all. The addresses stay good because the controller already exists and
    // the table is used only within this call.
    SceneKit::Popup p = SceneKit::MakePopupFrame("IMG_LevelSet", canvas, {660, 1060}, "Level set");
    auto* ctrl = p.root->AddComponent<LevelSetCtrl>();
    ctrl->levelSetPanel = p.root;
    struct Row {
        const char* label;
        Ref<InputField>* field;
    } rows[] = {
        {"Coins", &ctrl->coinInputField},
        {"Classic level", &ctrl->classicLevelInputField},
        {"Challenge level", &ctrl->challengeLevelInputField},
        {"Adventure event", &ctrl->adventureEventIndexInputField},
        {"Adventure stage", &ctrl->adventureMapIndexInputField},
        {"Stage levels won", &ctrl->adventurePuzzleCountInputField},
        {"Adventure tickets", &ctrl->adventureTicketCountInputField},
        {"Clock offset h", &ctrl->timeOffsetHourInputField},
        {"Clock offset m", &ctrl->timeOffsetMinuteInputField},
        {"Clock offset s", &ctrl->timeOffsetSecondInputField},
    };
    // Ten rows 68 apart run from 340 down to -272, and the last field ends at -302. The buttons
    // begin at -385, so an eleventh row, ending at -370, still fits, while a twelfth would run
    // into them.
    float y = 340;
    for (const Row& row : rows) {
        MakeText("TEXT_Label", p.panel, {-130, y}, {320, 60}, row.label, 30, Palette::kCardInk, TextAnchor::MiddleLeft);
        Image* box = MakeImage("IMG_Field", p.panel, {170, y}, {220, 60}, Palette::kFieldGrey, "button");
        Text* value = MakeText("TEXT_Value", box->gameObject(), {0, 0}, {200, 56}, "0", 30, Palette::kNightInk);
        auto* field = box->gameObject()->AddComponent<InputField>();
        field->SetTextComponent(value);
        // Restricts typing to whole numbers, which suits every row in the table.
        field->SetContentType(InputField::ContentType::IntegerNumber);
        *row.field = field;
        y -= 68;
    }
    ctrl->confirmButton = SceneKit::MakeButton("BUT_Confirm", p.panel, {-130, -430}, {240, 90}, Palette::kGreen, "button", "Confirm", 36);
    ctrl->adButton = SceneKit::MakeButton("BUT_Ad", p.panel, {150, -430}, {240, 90}, Palette::kBlue, "button", "Ad debug", 34);
    // The frame may come without an exit button, hence the check. The handler holds a Ref and
    // tests it, so a click after the controller is gone does nothing.
    if (p.exit) p.exit->onClick.AddFor(ctrl, [c = Ref<LevelSetCtrl>(ctrl)] {
        if (c) c->ExitLevelSetPanel();
    });
    p.root->SetActive(false);
    return ctrl;
}

// The coupon claim popup: a dim layer and a card holding the coupon and its claim button; the card
// flies into the home panel's store button when claimed.
void BuildCouponClaimPopup(GameObject* canvas, IAPCouponManager* manager) {
    // The background and the card are siblings under the root, so the card can move or shrink in
    // its flight without taking the dim layer along. Their names come from the manager's own
    // constants, which keeps both sides in step.
    GameObject* root = SceneKit::MakeStretched("Popup_CouponClaim", canvas);
    manager->claimBackgroundImage = SceneKit::Filled(SceneKit::MakeImage(IAPCouponManager::kBackGroundPath, root, {0, 0}, SceneKit::kCanvasSize, Palette::kClear));
    GameObject* card = SceneKit::MakeImage(IAPCouponManager::kPanelPath, root, {0, 0}, {580, 660}, Palette::kPaper, "panel")->gameObject();
    manager->claimPopupTrans = card->transform();
    MakeText("TEXT_Title", card, {0, 250}, {480, 80}, "A gift for you!", 50, Palette::kDarkInk);
    GameObject* coupon = SceneKit::MakePlainImage("IMG_Coupon", card, {0, 40}, {440, 220}, Palette::kCoral, "bar")->gameObject();
    // Filled in by the manager with the discount itself; the word OFF is a separate fixed text
    // below it.
    manager->discountText = MakeText("TEXT_Value", coupon, {0, 22}, {400, 120}, "", 96, Palette::kWhite);
    MakeText("TEXT_Off", coupon, {0, -68}, {400, 50}, "OFF", 40, Palette::kWhite);
    MakeText("TEXT_Line", card, {0, -140}, {500, 80}, "On every pack in the shop,\nfor a limited time", 28, Palette::kDarkInk);
    manager->claimButton = SceneKit::MakeButton("BUT_CTA", card, {0, -250}, {300, 100}, Palette::kGreen, "button", "Claim", 44);
    root->SetActive(false);
    manager->claimPopup = root;
}

// The toasts (reminders that only inform) in the overlay layer of the popup stack, above every
// panel and popup, so that a reminder raised from a popup ("No video is ready yet") shows over its
// dim layer; they never catch the pointer.
void BuildToastLayer(GameObject* canvas, const std::vector<GameObject*>& toasts) {
    // Toasts are built elsewhere at their own positions, and passing false to SetParent keeps
    // those local positions under the new parent. Every entry is used without a check, so the list
    // must hold no null.
    GameObject* layer = SceneKit::MakeStretched(kToastLayerName, canvas);
    for (GameObject* toast : toasts) {
        toast->transform()->SetParent(layer->transform(), false);
        if (auto* img = toast->GetComponent<Image>()) img->SetRaycastTarget(false);
        PopupStack::Track(toast, PopupLayer::Overlay);
    }
}

}  // namespace

void Build() {
    BoardTemplates::RegisterAnimationEvents();
    // The advertisement manager builds the ad units at its first frame; made before the scene's
    // own components, it does so before they read whether rewarded advertisements exist.
    AdMgr::Instance();
    // The purchase manager's lists are editor data; its first frame builds the catalogue from them.
    ProductCatalogue::Install(IAPManager::Instance());
    GameObject* canvas = SceneKit::MakeCanvas("Canvas");
    BuildBackground(canvas);
    // The board's rectangle has the size of the map area in board units; the scale on the next
    // line brings it down to canvas size around a centre at y -18.
    GameObject* board = SceneKit::MakeRect("Board", canvas, {0, kBoardY}, {kBoardArea.width, kBoardArea.height});
    board->transform()->SetLocalScale({kBoardScale, kBoardScale, 1});

    PlayUi ui = BuildPlayUi(canvas);
    // Shares the row of the event buttons, so it is narrower than the default: 400 wide it ends at
    // 200 on each side, where 560 would reach 280.
    GameObject* restartRemind =
        Reminder("IMG_RestartRemind", canvas, {0, PlayRows::kEventRowY}, "No more moves! Tap \xE2\x86\xBA to try again", Palette::WithAlpha(Palette::kAlertRed, 235),
                 {400, 116}, 30);
    SceneKit::PinTo(restartRemind, SceneKit::Edge::Top);
    // This reminder can be acted on, so it needs the pointer. That is why it is left out of the
    // toast list below, whose layer turns pointer hits off.
    auto* restartTrigger = restartRemind->AddComponent<EventTrigger>();
    GameObject* noSolution = Reminder("IMG_NoNextStepRemind", canvas, {0, 330}, "No solution from here", Palette::WithAlpha(Palette::kNoticePurple, 235));
    GameObject* insufficient =
        Reminder("IMG_InsufficientRemind", canvas, {0, -360}, "Not enough coins", Palette::WithAlpha(Palette::kAlertRed, 235));
    GameObject* adsNotReady = Reminder("IMG_AdsNotReady", canvas, {0, -360}, "No video is ready yet", Palette::WithAlpha(Palette::kNoticePurple, 235));
    Guide guide = BuildGuide(canvas);
    const RewardPanels::Built rewards = RewardPanels::Build(canvas);
    GameObject* winPanel = rewards.winPanel;

    // The managers live on the canvas, so the win effects they spawn are drawn on it.
    auto* store = canvas->AddComponent<StoreManager>();
    (void)store;
    auto* buttons = canvas->AddComponent<StoreButtonState>();
    // The manager's names differ from the captions: "back" is Undo and "remind" is Hint. Only Undo
    // has a free tag and a timer.
    buttons->addParts = ui.addTube.parts;
    buttons->backParts = ui.undo.parts;
    buttons->remindParts = ui.hint.parts;
    buttons->backFreeTag = ui.freeTag;
    buttons->backFreeTimeText = ui.freeTime;
    BoardTemplates::AddBallThemes(canvas);
    const std::vector<GameObject*> themeToasts = ProgressionPanels::Build(canvas);
    canvas->AddComponent<AdventureManager>();
    GameObject* adventureToast = AdventurePanels::Build(canvas, ui.root);
    DailyTaskPanels::Build(canvas, ui.root);
    TrophyPanels::Build(canvas);
    // Added now but filled in near the end, when its popup and the home panel's store button can
    // be supplied.
    auto* coupon = canvas->AddComponent<IAPCouponManager>();

    auto* beginner = canvas->AddComponent<BeginnerGuid>();
    beginner->guide_lv1 = guide.lv1;
    beginner->guide_lv2 = guide.lv2;
    beginner->guide_lv3 = guide.lv3;
    beginner->guideSkipButton = guide.skip;
    beginner->guidePoint = guide.hand;
    // The text and its localization component sit on the same object, so a change of tip has to
    // keep the two in agreement.
    beginner->guideText = guide.tip;
    beginner->guideTextLocalization = guide.tipLocalization;

    auto* driver = canvas->AddComponent<ScenePlayManager>();
    // The driver gets the scaled board here, not the canvas, so what it places under this
    // transform is measured in board units.
    driver->g_gameCanvasTrans = board->transform();
    driver->g_adsNotReadyRemind = adsNotReady;
    driver->g_insufficientBoosterOrCoinRemind = insufficient;
    driver->winEffect = BoardTemplates::WinEffectTemplate();
    driver->ballTemplate = BoardTemplates::BallTemplate();
    driver->containerTemplate = BoardTemplates::TubeTemplate();
    driver->g_winPanel = winPanel;
    driver->g_playUI = ui.root;
    driver->levelTypeText = ui.levelType;
    driver->levelCntText = ui.levelCnt;
    // Coins go to `diamondText`, although the pill with the diamond icon is the ticket counter,
    // which goes to `skipTicketText` on the next line.
    driver->diamondText = ui.coins;
    driver->skipTicketText = ui.tickets;
    driver->restartRemindObj = restartRemind;
    driver->restartRemindEventTrigger = restartTrigger;
    driver->noNextStepRemindObj = noSolution;
    driver->levelRestartButton = ui.restart;
    driver->propPrestepButton = ui.undo.button;
    driver->propAddContainerButton = ui.addTube.button;
    driver->propRemindButton = ui.hint.button;
    // Supplies the home panel and the settings title that the steps below attach to; the title may
    // be null and is checked, and without it the developer panel has no opener here.
    const ShellScenes::ShellParts shell = ShellScenes::BuildShellPanels(canvas, ui.root);
    Text* settingTitle = shell.settingTitle;
    // The developer panel hangs off the settings popup's title, and opens above it.
    LevelSetCtrl* levelSet = BuildLevelSetPanel(canvas);
    if (settingTitle) {
        // A text has to be a raycast target for the button added to it to receive clicks.
        settingTitle->SetRaycastTarget(true);
        settingTitle->gameObject()->AddComponent<Button>()->onClick.AddFor(levelSet, [ls = Ref<LevelSetCtrl>(levelSet)] {
            if (ls) ls->OnSettingTitleClicked();
        });
    }
    GameObject* home = shell.homePanel;
    ProgressionPanels::BuildStreakEvent(canvas, home, winPanel);
    // The fixed reminders and those returned by the theme and adventure builders are moved
    // together, so each of these builders must have run by now.
    std::vector<GameObject*> toasts{noSolution, insufficient, adsNotReady};
    toasts.insert(toasts.end(), themeToasts.begin(), themeToasts.end());
    toasts.push_back(adventureToast);
    BuildToastLayer(canvas, toasts);
    // What each builder makes is drawn in the order the popup stack gives it when it opens, not in
    // the order built here.
    GameObject* homePanel = shell.homePanel;
    StorePanels::Build(canvas, ui.root, homePanel, ui.coinCounter);
    MegaRewardsPanels::Build(canvas);
    OffersPanels::Build(canvas, ui.root, homePanel);
    // The claim card's flight ends on the home panel's store button.
    BuildCouponClaimPopup(canvas, coupon);
    // The store button is read at this moment, so it must already be set on the home panel's
    // controller. If the manager, the panel or the button is absent, `homeStoreButton` is left as
    // it was. The `home` declared here is the HomeManager and hides the panel of the same name
    // above.
    if (auto* home = canvas->GetComponent<HomeManager>(); home && home->homePanel)
        if (auto* ctrl = home->homePanel->GetComponent<HomePanelCtrl>(); ctrl && ctrl->iapStoreButton)
            coupon->homeStoreButton = ctrl->iapStoreButton->gameObject();
    PartnerPanels::Build(canvas, homePanel, winPanel);
    AdPanels::BuildAdPlaceholder(canvas);
}

}  // namespace PlayScene
