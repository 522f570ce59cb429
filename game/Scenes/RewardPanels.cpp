/*
 * Builds the level-win panels, the skip-ticket popups and the life popups under one canvas, and
 * hands their widgets to the components that drive them. Build is the entry point: it registers
 * the animation events, adds the ticket and life managers to the canvas, and passes them to
 * builder functions that write pointers into their fields. The win stars run on animator
 * controllers created here, and their clips reach code through event names, so the names in the
 * clips and in the registration have to agree. Popups are left inactive after building, while the
 * shared coin counter stays active but transparent.
 */
#include "Scenes/RewardPanels.h"

#include <algorithm>
#include <memory>
#include <string>

#include "Scenes/SceneKit.h"
#include "Scripts/LifeSystemManager.h"
#include "Scripts/NormalButtonCtrl.h"
#include "Scripts/LargeLevelWinPanelCtrl.h"
#include "Scripts/LevelWinStar.h"
#include "Scripts/LevelWinVisual.h"
#include "Scripts/PrizeWinAdd.h"
#include "Scripts/SkipTicketManager.h"
#include "Scripts/SmallLevelWinPanelCtrl.h"
#include "Scripts/VictoryMultiCoinCtrl.h"
#include "Scenes/Palette.h"
#include "engine/Animator.h"
#include "engine/ui/UI.h"

namespace RewardPanels {

using namespace engine;
using SceneKit::MakeButton;
using SceneKit::MakeImage;
using SceneKit::MakeText;

namespace {

// A counter pill above a popup's card: "<name>/TEXT_<text>".
Text* TopCounter(const std::string& name, GameObject* parent, Vector2 pos, const std::string& icon, Color iconColor,
                 const std::string& textName = "TEXT_CoinCnt", GameObject** counter = nullptr) {
    // The text is the return value because callers update it often; the pill itself comes out
    // through `counter` for a caller that must also show or hide it, as RefillPopup does with its
    // two coin counters.
    GameObject* pill = SceneKit::MakePlainImage(name, parent, pos, {200, 66}, Palette::WithAlpha(Palette::kPlate, 220), "bar")->gameObject();
    SceneKit::MakePlainImage("IMG_Icon", pill, {-66, 0}, {48, 48}, iconColor, icon);
    if (counter) *counter = pill;
    return MakeText(textName, pill, {22, 0}, {130, 60}, "0", 34, Palette::kWhite);
}

// A button with a price pair: "<name>/EnablePair/TEXT_Price" beside an icon; `price`, when given,
// receives the price text.
Button* PriceButton(const std::string& name, GameObject* parent, Vector2 pos, Vector2 size, Color color,
                    const std::string& icon, Color iconColor, const std::string& textName = "TEXT_Price", Text** price = nullptr) {
    // The button is made without a label of its own, since the pair built below supplies the icon
    // and the number.
    Button* b = MakeButton(name, parent, pos, size, color, "button");
    GameObject* pair = SceneKit::MakeRect("EnablePair", b->gameObject(), {0, 0}, size);
    // Icon and text are placed from the width so that they never overlap. At 260 wide the icon
    // covers x = -109 to -63 and the text box -61 to 109; the gap of 2 between them is the same
    // for any width.
    SceneKit::MakePlainImage("IMG_Icon", pair, {-size.x / 2 + 44, 0}, {46, 46}, iconColor, icon);
    Text* text = MakeText(textName, pair, {24, 0}, {size.x - 90, size.y - 10}, "0", 36, Palette::kWhite);
    if (price) *price = text;
    return b;
}

// Builds the popup that offers a reward for a video or a ticket. The manager must already exist,
// because the number text, the reward cards and the buttons are written straight into its fields.
GameObject* BuildChooser(GameObject* canvas, SkipTicketManager* mgr) {
    SceneKit::Popup p = SceneKit::MakePopupFrame("IMG_SkipTicketChoose", canvas, {620, 640}, "Get reward");
    mgr->skipTicketChooseNumText = TopCounter("IMG_SkipTicket", p.root, {0, 420}, "gem", Palette::kTicketBlue);
    GameObject* list = SceneKit::MakeRect("IMG_CardList", p.panel, {0, 90}, {520, 220});
    struct CardLook {
        SkipTicketManager::SkipTicketRewardType type;
        const char* icon;
        Color color;
    } looks[] = {
        {SkipTicketManager::SkipTicketRewardType::BOOSTER_UNDO, "arrow_left", Palette::kBlue},
        {SkipTicketManager::SkipTicketRewardType::BOOSTER_HINT, "star", Palette::kBlue},
        {SkipTicketManager::SkipTicketRewardType::BOOSTER_TUBE, "tube", Palette::kBlue},
        {SkipTicketManager::SkipTicketRewardType::LEVEL_WIN_MULTI_COIN, "coin", Palette::kGold},
        {SkipTicketManager::SkipTicketRewardType::ADVENTURE_TICKET_CLAIM, "gem", Palette::kTicketBlue},
        {SkipTicketManager::SkipTicketRewardType::ADVENTURE_TICKET_LEFT_TIME_BOOST, "arrow_up", Palette::kTicketBlue},
        {SkipTicketManager::SkipTicketRewardType::IAP_STORE_FREE_COIN, "coin", Palette::kGold},
    };
    // The seven cards all lie at the centre of the list and start hidden, so showing more than one
    // without moving them would stack them on top of each other.
    for (const CardLook& look : looks) {
        // The card's object name comes from the manager's table. A reward type added to `looks`
        // needs a name there as well, because at() throws for a missing key.
        GameObject* card = SceneKit::MakePlainImage(SkipTicketManager::SkipTicketRewardCardNames().at(look.type), list, {0, 0}, {240, 200},
                                 Palette::kLilac, "card")
                               ->gameObject();
        GameObject* prop = SceneKit::MakePlainImage("IMG_Prop", card, {0, 16}, {120, 120}, look.color, look.icon)->gameObject();
        // The entry is stored with a null number text first and completed below, once the text has
        // been created inside the prop.
        mgr->skipTicketRewardDict[look.type] = SkipTicketManager::SkipTicketReward{card, nullptr};
        // The time boost halves the wait for the next ticket: its card says so, the others show a count.
        const bool boost = look.type == SkipTicketManager::SkipTicketRewardType::ADVENTURE_TICKET_LEFT_TIME_BOOST;
        mgr->skipTicketRewardDict[look.type].NumText =
            SceneKit::MakeFittedText("TEXT_Num", prop, {0, -84}, {220, 50}, boost ? kTicketBoostText : "x1", 36, 24, Palette::kDarkInk);
        card->SetActive(false);
    }
    Button* ad = MakeButton("BUT_Continue", p.panel, {-140, -180}, {250, 110}, Palette::kGreen, "button", "Watch", 40);
    SceneKit::MakePlainImage("IMG_Play", ad->gameObject(), {-92, 0}, {34, 34}, Palette::kWhite, "play");
    Button* ticket = MakeButton("BUT_SkipTicket", p.panel, {140, -180}, {250, 110}, Palette::kBlue, "button", "Use 1", 40);
    SceneKit::MakePlainImage("IMG_Ticket", ticket->gameObject(), {-92, 0}, {40, 40}, Palette::kTicketBlue, "gem");
    // This group has the same position on the popup root as the ticket counter, {0, 420}. Its
    // children at y = -90 therefore appear at 330, just under the pill, whose lower edge is at
    // 387.
    GameObject* used = SceneKit::MakeRect("SkipTicketUsed", p.root, {0, 420}, {200, 100});
    SceneKit::MakePlainImage("IMG_Ticket", used, {0, -90}, {80, 80}, Palette::kTicketBlue, "gem");
    MakeText("TEXT_Dec", used, {60, -90}, {80, 60}, "-1", 36, Palette::kAlertRed);
    used->SetActive(false);
    p.root->SetActive(false);
    mgr->skipTicketChoose = p.root;
    mgr->skipTicketChooseExitButton = p.exit;
    mgr->skipTicketChooseTicketButton = ticket;
    mgr->skipTicketChooseRewardedAdButton = ad;
    mgr->skipTicketChooseUsedAnim = used;
    return p.root;
}

// Builds the popup that introduces tickets and lets the player claim free ones. The claim
// animation object is separate from the card, so it can be shown without touching the card's
// contents.
GameObject* BuildTicketGuide(GameObject* canvas, SkipTicketManager* mgr) {
    SceneKit::Popup p = SceneKit::MakePopupFrame("IMG_SkipTicketGuide", canvas, {620, 640}, "Skip tickets");
    mgr->skipTicketGuideNumText = TopCounter("IMG_SkipTicket", p.root, {0, 420}, "gem", Palette::kTicketBlue);
    MakeText("TEXT_Description", p.panel, {0, 150}, {540, 120}, "Use a ticket instead of watching a video.", 32, Palette::kDarkInk);
    GameObject* card = SceneKit::MakePlainImage("IMG_Card", p.panel, {0, -90}, {360, 300}, Palette::kLilac, "card")->gameObject();
    SceneKit::MakePlainImage("IMG_Ticket", card, {0, 60}, {120, 120}, Palette::kTicketBlue, "gem");
    Text* freeNum = nullptr;
    // PriceButton is used here without a price: a check mark takes the icon's place, and the text,
    // renamed TEXT_Num, becomes the number of free tickets. It arrives through the last argument
    // because the return value is the button.
    Button* claimButton = PriceButton("BUT_Purchase", card, {0, -80}, {260, 96}, Palette::kGreen, "check", Palette::kWhite, "TEXT_Num", &freeNum);
    // Lies over the ticket counter in the same way as the chooser's SkipTicketUsed, but holds just
    // the ticket picture without a "-1".
    GameObject* claim = SceneKit::MakeRect("SkipTicketClaim", p.root, {0, 420}, {200, 100});
    SceneKit::MakePlainImage("IMG_Ticket", claim, {0, -90}, {80, 80}, Palette::kTicketBlue, "gem");
    claim->SetActive(false);
    p.root->SetActive(false);
    mgr->skipTicketGuide = p.root;
    mgr->skipTicketGuideFreeNumText = freeNum;
    mgr->skipTicketGuideExitButton = p.exit;
    mgr->skipTicketGuideClaimButton = claimButton;
    mgr->skipTicketGuideClaimAnim = claim;
    return p.root;
}

// Builds the popup that sends a player without tickets to the shop.
GameObject* BuildTicketRemind(GameObject* canvas, SkipTicketManager* mgr) {
    SceneKit::Popup p = SceneKit::MakePopupFrame("IMG_SkipTicketRemind", canvas, {620, 600}, "No tickets left");
    mgr->skipTicketPurchaseRemindNumText = TopCounter("IMG_SkipTicket", p.root, {0, 400}, "gem", Palette::kTicketBlue);
    GameObject* card = SceneKit::MakePlainImage("IMG_Card", p.panel, {0, -40}, {360, 320}, Palette::kLilac, "card")->gameObject();
    SceneKit::MakePlainImage("IMG_Ticket", card, {0, 60}, {120, 120}, Palette::kTicketBlue, "gem");
    // The button's parent is the card, not the panel, so its offset adds to the card's: -40 - 90
    // puts it at y = -130 in the panel.
    Button* shop = MakeButton("BUT_Purchase", card, {0, -90}, {260, 96}, Palette::kGreen, "button", "Shop", 40);
    p.root->SetActive(false);
    mgr->skipTicketPurchaseRemind = p.root;
    mgr->skipTicketPurchaseRemindExitButton = p.exit;
    mgr->skipTicketPurchaseRemindShopButton = shop;
    return p.root;
}

// The star pops in, the coin sound plays as it lands, and its end leads on to the next level.
std::shared_ptr<AnimationClip> StarClip(const std::string& name) {
    // The scale eases from 0.2 to 1 during the first 0.4 s and stays there until the clip ends at
    // 1.2 s. The sound event is set to the moment the growth ends and the level event to the
    // clip's full length, so a change to either duration has to move the matching event too. The
    // event names are resolved through RegisterAnimationEvents.
    auto clip = std::make_shared<AnimationClip>(name, 1.2f);
    clip->SetCurve("", AnimatedProperty::LocalScale, AnimationCurve::EaseInOut(0, 0.2f, 0.4f, 1.f));
    clip->AddEvent(0.4f, "PlayAudio");
    clip->AddEvent(1.2f, "LoadNextLevel");
    return clip;
}

// Plays as soon as the star is shown.
std::shared_ptr<AnimatorController> CoinStarController() {
    auto ctrl = std::make_shared<AnimatorController>("LevelWinCoinStar");
    // The single state is also the starting one, so no trigger is involved: activating the star is
    // enough to run the clip and, at its end, load the next level.
    ctrl->AddLayer("Base Layer").AddState("Show", StarClip("StarShow"));
    return ctrl;
}

// Waits for "Trible" or "Line".
std::shared_ptr<AnimatorController> TriggeredStarController() {
    // Triggers, target states and transitions are tied together by name, so "Trible" and "Line"
    // must be spelt the same in the parameters, the conditions and the AddState calls.
    auto ctrl = std::make_shared<AnimatorController>("LevelWinStar");
    ctrl->AddParameter("Trible", AnimatorControllerParameterType::Trigger);
    ctrl->AddParameter("Line", AnimatorControllerParameterType::Trigger);
    auto& layer = ctrl->AddLayer("Base Layer");
    // Idle is added first, which makes it the starting state. Its looping clip has no curves and
    // no events, so the star stands still and no level is loaded until a trigger is set.
    auto& idle = layer.AddState("Idle", std::make_shared<AnimationClip>("StarIdle", 1.f, true));
    idle.AddTransition("Trible").AddCondition(AnimatorConditionMode::If, 0, "Trible");
    idle.AddTransition("Line").AddCondition(AnimatorConditionMode::If, 0, "Line");
    // These two states have no way back to Idle. Their clips differ in name only; motion and
    // events both come from StarClip.
    layer.AddState("Trible", StarClip("StarTrible"));
    layer.AddState("Line", StarClip("StarLine"));
    return ctrl;
}

PrizeWinAdd* CoinCounter(GameObject* parent) {
    Image* img = SceneKit::MakePlainImage("IMG_PrizeWinAdd", parent, {130, 470}, {260, 72}, Palette::WithAlpha(Palette::kPlate, 230), "bar");
    Text* t = MakeText("TEXT_Cnt", img->gameObject(), {0, 0}, {220, 64}, "0", 36, Palette::kWhite);
    // The plate and its text start with alpha 0 instead of being deactivated, so the counter
    // component stays active while nothing is visible. Red, green and blue are kept, so a fade has
    // to change the alpha alone.
    img->SetColor(Color{img->color().r, img->color().g, img->color().b, 0});
    t->SetColor(Palette::WithAlpha(Palette::kWhite, 0));
    auto* counter = img->gameObject()->AddComponent<PrizeWinAdd>();
    counter->showText = t;
    return counter;
}

GameObject* Star(GameObject* panel) {
    GameObject* star = SceneKit::MakePlainImage("IMG_LevelWinStar", panel, {0, 250}, {170, 170}, Palette::kGold, "star")->gameObject();
    // The star is switched off before the callers add the animator to it, so the clip, whose last
    // event loads the next level, cannot start while the panel is being built.
    star->SetActive(false);
    return star;
}

// Builds the strip of coin multipliers and the pointer above it. The areas are recorded in the
// controller from left to right as 2, 3, 5, 3, 2.
VictoryMultiCoinCtrl* MultiplierBar(GameObject* panel) {
    GameObject* bar = SceneKit::MakeRect("IMG_MultiBar", panel, {0, 20}, {540, 110});
    GameObject* strip = SceneKit::MakeRect("IMG_ColorArea", bar, {0, 0}, {540, 70});
    GameObject* outline = SceneKit::MakePlainImage("IMG_Outline", bar, {0, 0}, {548, 78}, Palette::kDarkInk, "outline")->gameObject();
    auto* ctrl = bar->AddComponent<VictoryMultiCoinCtrl>();
    const struct {
        int multiple;
        Color color;
    } areas[] = {{2, Palette::kAreaBlue}, {3, Palette::kAreaGreen}, {5, Palette::kAreaOrange}, {3, Palette::kAreaGreen}, {2, Palette::kAreaBlue}};
    // Centre of the first area: five areas of 108 fill the strip's 540, so the first centre is
    // -270 + 54 = -216 and the last one is 216. Changing the number or width of the areas means
    // changing this start value, the step below and the pointer's position.
    float x = -216;
    for (const auto& a : areas) {
        Image* img = SceneKit::MakePlainImage("IMG_Area", strip, {x, 0}, {108, 70}, a.color, "rect");
        Text* label = MakeText("TEXT_Multi", img->gameObject(), {0, 0}, {100, 60}, "", 32, Palette::kNightInk);
        // The highlight colour adds 0.25 to each colour channel and stops at 1, so 0.5 becomes
        // 0.75 and 0.9 becomes 1. Alpha is left as it was.
        Color high = a.color;
        high.r = std::min(1.f, high.r + 0.25f);
        high.g = std::min(1.f, high.g + 0.25f);
        high.b = std::min(1.f, high.b + 0.25f);
        // The braces fill the area's fields in their declared order, so reordering that struct
        // would put values in the wrong place, and the two colours could swap without a compile
        // error.
        ctrl->multiCoinAreaList.push_back({a.multiple, a.color, high, img->GetComponent<RectTransform>(), label, img});
        x += 108;
    }
    // The pointer starts over the centre of the first area. The strip is centred in the bar, so x
    // positions of the pointer and of the areas can be compared directly.
    GameObject* pointer = SceneKit::MakePlainImage("IMG_Pointer", bar, {-216, 50}, {40, 40}, Palette::kAlertRed, "arrow_down")->gameObject();
    ctrl->colorAreaObj = strip;
    ctrl->outlineObj = outline;
    ctrl->pointerObj = pointer;
    return ctrl;
}

GameObject* BuildLargeWinPanel(GameObject* canvas) {
    SceneKit::Popup p = SceneKit::MakePopupFrame("IMG_LevelWin", canvas, {620, 760}, "Level complete!");
    // Hides the frame's close button, which leaves Claim and Next as the panel's buttons.
    if (p.exit) p.exit->gameObject()->SetActive(false);
    auto* ctrl = p.root->AddComponent<LargeLevelWinPanelCtrl>();
    GameObject* star = Star(p.panel);
    star->AddComponent<Animator>()->SetController(CoinStarController());
    // Receives the clip's PlayAudio and LoadNextLevel events. It has to be on the same object as
    // the animator, and its type has to be registered for both names.
    star->AddComponent<LevelWinCoinAnim>();
    GameObject* reward = SceneKit::MakePlainImage("IMG_Reward", p.panel, {0, 140}, {300, 80}, Palette::kLilac, "bar")->gameObject();
    SceneKit::MakePlainImage("IMG_Coin", reward, {-100, 0}, {54, 54}, Palette::kGold, "coin");
    ctrl->normalCoinNumText = MakeText("TEXT_Normal", reward, {10, 0}, {160, 70}, "0", 40, Palette::kDarkInk);
    ctrl->diamondLevelAddText = MakeText("TEXT_Add", p.panel, {0, 210}, {300, 60}, "+0", 44, Palette::kGoldInk);
    ctrl->victoryMultiCoinCtrl = MultiplierBar(p.panel);
    Button* claim = MakeButton("BUT_Claim", p.panel, {0, -130}, {360, 130}, Palette::kGreen, "button");
    // The label with the multiplier and the coin amount are separate texts, so the controller can
    // change either without rebuilding the other.
    ctrl->tripleCoinClaimText = MakeText("TEXT_Claim", claim->gameObject(), {-60, 0}, {180, 120}, "Claim\r\nx1", 32, Palette::kWhite);
    SceneKit::MakePlainImage("IMG_Coin", claim->gameObject(), {60, 0}, {40, 40}, Palette::kGold, "coin");
    ctrl->tripleCoinNumText = MakeText("TEXT_Num", claim->gameObject(), {120, 0}, {90, 60}, "0", 34, Palette::kWhite);
    ctrl->tripleCoinButton = claim;
    ctrl->nextLevelButton = MakeButton("BUT_Next", p.panel, {0, -280}, {260, 90}, Palette::kBlue, "button", "Next", 40);
    // The controller's prizeWinCoinCtrl is still unset at this point; Build assigns it once the
    // shared counter exists.
    ctrl->g_levelWinStar = star;
    p.root->SetActive(false);
    return p.root;
}

// The lives counter of a popup: "TopFrame/IMG_LiveHeart/..." and the mask shown while a life goes.
LifeSystemManager::LiveHeartBox LivesCounter(GameObject* root) {
    // The box is returned by value and holds pointers into this one popup. Each popup that shows
    // lives calls this for itself and keeps its own set.
    LifeSystemManager::LiveHeartBox box;
    GameObject* top = SceneKit::MakeRect("TopFrame", root, {0, 520}, {700, 100});
    GameObject* heart = SceneKit::MakePlainImage("IMG_LiveHeart", top, {-150, 0}, {300, 80}, Palette::WithAlpha(Palette::kPlate, 230), "bar")->gameObject();
    SceneKit::MakePlainImage("IMG_Heart", heart, {-110, 0}, {60, 60}, Palette::kAlertRed, "heart");
    // The number has the same centre as the heart picture and is added after it, so it is drawn on
    // top of the heart.
    box.num = MakeText("TEXT_Value", heart, {-110, 0}, {60, 50}, "5", 30, Palette::kWhite);
    box.time = MakeText("TEXT_LeftTime", heart, {20, 0}, {160, 60}, "Full", 32, Palette::kWhite);
    Button* add = MakeButton("BUT_Add", heart, {130, 0}, {56, 56}, Palette::kGreen, "button");
    SceneKit::MakePlainImage("IMG_Plus", add->gameObject(), {0, 0}, {30, 30}, Palette::kWhite, "plus");
    box.add = add;
    Text* dec = MakeText("TEXT_Dec", heart, {-110, -40}, {80, 50}, "", 34, Palette::kAlertRed);
    dec->SetColor(Color{dec->color().r, dec->color().g, dec->color().b, 1});
    box.dec = dec;
    // The mask is stretched over the whole popup root. The callers make it right after the frame
    // and put their later widgets inside the panel, so it stays above those buttons even though it
    // is created before them.
    GameObject* mask = SceneKit::MakeStretched("IMG_Mask", root);
    mask->AddComponent<Image>()->SetColor(Palette::kClear);
    mask->SetActive(false);
    box.mask = mask;
    return box;
}

// Builds the offer to buy an extra tube when no move is left. Unlike the lose and confirm popups
// it shows the coin counter instead of the lives, because continuing costs coins.
void NoMovesPopup(GameObject* canvas, LifeSystemManager* lives) {
    SceneKit::Popup p = SceneKit::MakePopupFrame("IMG_LifeNoMoves", canvas, {600, 560}, "Out of moves");
    GameObject* top = SceneKit::MakeRect("TopFrame", p.root, {0, 520}, {700, 100});
    lives->noMovesCoin = TopCounter("IMG_Coin_Play", top, {200, 0}, "coin", Palette::kGold);
    MakeText("TEXT_Description", p.panel, {0, 90}, {520, 120}, "Add an extra tube and keep going?", 34, Palette::kDarkInk);
    SceneKit::MakePlainImage("IMG_Tube", p.panel, {0, -30}, {60, 110}, Palette::kSteelBlue, "tube");
    Text* price = nullptr;
    lives->noMovesContinueButton = PriceButton("BUT_Continue", p.panel, {0, -180}, {320, 110}, Palette::kGreen, "coin", Palette::kGold,
                                               "TEXT_Price", &price);
    // The price reads "0" until the manager writes the real one through this pointer.
    lives->noMovesPrice = price;
    lives->noMovesExitButton = p.exit;
    p.root->SetActive(false);
    lives->levelNoMovesPopup = p.root;
}

// The streak event's loss notice inside a popup's card: what to win again, and the streak before
// and after this loss.
void StreakReset(GameObject* panel, float y, LifeSystemManager::StakePopup& out) {
    // `y` is the centre of the group inside the panel; the group is 150 high, so the caller must
    // keep 75 free above and below it. Only the three texts are written to `out`.
    GameObject* group = SceneKit::MakeRect("RainbowReset", panel, {0, y}, {540, 150});
    out.festInfo = MakeText("TEXT_Info", group, {0, 40}, {520, 56}, "", 30, Palette::kDarkInk);
    GameObject* info = SceneKit::MakePlainImage("IMG_RainbowResetInfo", group, {0, -30}, {360, 66}, Palette::kLilac, "bar")->gameObject();
    out.progressBefore = MakeText("TEXT_ProgressBefore", info, {-110, 0}, {120, 56}, "", 32, Palette::kDarkInk);
    SceneKit::MakePlainImage("IMG_Arrow", info, {0, 0}, {40, 40}, Palette::kAlertRed, "arrow_right");
    out.progressAfter = MakeText("TEXT_ProgressAfter", info, {110, 0}, {120, 56}, "", 32, Palette::kAlertRed);
}

// The level-lose popup; the streak variant trades its heart picture for the streak notice.
GameObject* LevelLosePopup(GameObject* canvas, const std::string& name, bool streak, LifeSystemManager::StakePopup& out) {
    // The streak variant's card is 80 taller to make room for the notice. There the description
    // covers y = 100 to 180, the notice -65 to 85 and the retry button -275 to -165, inside a card
    // that ends at -320.
    SceneKit::Popup p = SceneKit::MakePopupFrame(name, canvas, {600, streak ? 640.f : 560.f}, "Level");
    out.root = p.root;
    out.title = p.title;
    out.box = LivesCounter(p.root);
    if (streak) {
        MakeText("TEXT_Description", p.panel, {0, 140}, {520, 80}, "You lost a life.", 36, Palette::kDarkInk);
        StreakReset(p.panel, 10, out);
    } else {
        // In this branch festInfo, progressBefore and progressAfter are not assigned, so code that
        // fills the streak texts must use the other popup's record.
        MakeText("TEXT_Description", p.panel, {0, 60}, {520, 120}, "You lost a life.", 36, Palette::kDarkInk);
        SceneKit::MakePlainImage("IMG_Heart", p.panel, {0, -40}, {110, 110}, Palette::kAlertRed, "heart");
    }
    out.retryButton = MakeButton("BUT_Retry", p.panel, {0, streak ? -220.f : -190.f}, {300, 110}, Palette::kGreen, "button", "Retry", 44);
    out.exitButton = p.exit;
    p.root->SetActive(false);
    return p.root;
}

// Builds the question shown before a restart, in a plain and a streak variant like the lose popup.
// The tip starts empty and its pointer goes to `out`, so the wording is supplied later by whoever
// opens the popup.
GameObject* ConfirmPopup(GameObject* canvas, const std::string& name, bool streak, LifeSystemManager::StakePopup& out) {
    SceneKit::Popup p = SceneKit::MakePopupFrame(name, canvas, {600, streak ? 640.f : 560.f}, "Restart");
    out.root = p.root;
    out.title = p.title;
    out.box = LivesCounter(p.root);
    out.tip = MakeText("TEXT_Description", p.panel, {0, streak ? 130.f : 50.f}, {520, 140}, "", 36, Palette::kDarkInk);
    if (streak) StreakReset(p.panel, -20, out);
    // Cancel and Confirm share this height. At x = -130 and 130 with a width of 230 they leave a
    // gap of 30 between them.
    const float y = streak ? -220.f : -180.f;
    out.cancelButton = MakeButton("BUT_Cancel", p.panel, {-130, y}, {230, 100}, Palette::kBlue, "button", "Cancel", 38);
    out.confirmButton = MakeButton("BUT_Confirm", p.panel, {130, y}, {230, 100}, Palette::kAlertRed, "button", "Confirm", 38);
    out.exitButton = p.exit;
    p.root->SetActive(false);
    return p.root;
}

// Builds the popup for getting lives back by video or with coins, together with the overlay that
// shows the life being claimed.
void RefillPopup(GameObject* canvas, LifeSystemManager* lives) {
    SceneKit::Popup p = SceneKit::MakePopupFrame("IMG_LifeRefill", canvas, {620, 700}, "Lives");
    GameObject* top = SceneKit::MakeRect("TopFrame", p.root, {0, 520}, {700, 100});
    GameObject *coinPlay = nullptr, *coinHome = nullptr;
    // Both coin counters end up at {200, 520}: this one through TopFrame at y = 520, the next
    // directly on the root. They would cover each other, so the pills are passed out as well as
    // the texts, which lets the manager show the one it needs.
    lives->refillCoinPlayText = TopCounter("IMG_Coin_Play", top, {200, 0}, "coin", Palette::kGold, "TEXT_CoinCnt", &coinPlay);
    lives->refillCoinHomeText = TopCounter("IMG_Coin_Home", p.root, {200, 520}, "coin", Palette::kGold, "TEXT_CoinCnt", &coinHome);
    lives->refillCoinPlay = coinPlay;
    lives->refillCoinHome = coinHome;
    GameObject* heart = SceneKit::MakePlainImage("IMG_Heart", p.panel, {0, 140}, {150, 150}, Palette::kAlertRed, "heart")->gameObject();
    lives->refillHeart = heart;
    lives->refillHeartNum = MakeText("TEXT_Num", heart, {0, 0}, {100, 80}, "0", 56, Palette::kWhite);
    lives->refillTip = MakeText("TEXT_Description", p.panel, {0, 30}, {500, 60}, "Next Life Time:", 34, Palette::kDarkInk);
    GameObject* left = SceneKit::MakePlainImage("IMG_LeftTime", p.panel, {0, -30}, {220, 60}, Palette::kLilac, "bar")->gameObject();
    lives->refillLeftTimeGroup = left;
    lives->refillLeftTime = MakeText("TEXT_LeftTime", left, {0, 0}, {200, 56}, "", 34, Palette::kDarkInk);
    Button* ad = MakeButton("BUT_RewardedAd", p.panel, {-140, -200}, {250, 110}, Palette::kGreen, "button", "+1", 44);
    SceneKit::MakePlainImage("IMG_Play", ad->gameObject(), {-84, 0}, {34, 34}, Palette::kWhite, "play");
    // The manager keeps the NormalButtonCtrl and not the Button, so the component must be on the
    // same object as the button it belongs to.
    lives->refillAdButton = ad->gameObject()->AddComponent<NormalButtonCtrl>();
    Text* price = nullptr;
    Button* all = PriceButton("BUT_Refill", p.panel, {140, -200}, {250, 110}, Palette::kBlue, "coin", Palette::kGold, "TEXT_Price", &price);
    lives->refillAllButton = all->gameObject()->AddComponent<NormalButtonCtrl>();
    lives->refillPriceText = price;
    lives->refillExitButton = p.exit;
    // The dimming layer is created after the panel, so it lies over the card and its buttons while
    // a claim is shown.
    GameObject* claim = SceneKit::MakeStretched("IMG_ClaimAnimBackground", p.root);
    claim->AddComponent<Image>()->SetColor(Palette::WithOpacity(Palette::kBlack, 0.4f));
    // The heart is a child of the dimming layer, so the single SetActive(false) on `claim` hides
    // the heart and its number too.
    GameObject* flyHeart = SceneKit::MakePlainImage("IMG_Heart", claim, {0, 0}, {160, 160}, Palette::kAlertRed, "heart")->gameObject();
    lives->refillClaimNum = MakeText("TEXT_Num", flyHeart, {0, 0}, {120, 80}, "+1", 52, Palette::kWhite);
    lives->refillClaimBackground = claim;
    lives->refillClaimHeart = flyHeart;
    claim->SetActive(false);
    p.root->SetActive(false);
    lives->heartRefillPopup = p.root;
}

}  // namespace

// Links event names to member functions per component type, which is why PlayAudio and
// LoadNextLevel appear twice: the large panel's star carries LevelWinCoinAnim and the small one's
// LevelWinStar. This has to run before a star clip plays, and the names must match the strings in
// StarClip exactly.
void RegisterAnimationEvents() {
    RegisterAnimationEvent<LevelWinCoinAnim>("PlayAudio", &LevelWinCoinAnim::PlayAudio);
    RegisterAnimationEvent<LevelWinCoinAnim>("LoadNextLevel", &LevelWinCoinAnim::LoadNextLevel);
    RegisterAnimationEvent<LevelWinStar>("PlayAudio", &LevelWinStar::PlayAudio);
    RegisterAnimationEvent<LevelWinStar>("LoadNextLevel", &LevelWinStar::LoadNextLevel);
    RegisterAnimationEvent<LevelWinVisual>("DestroyOneself", &LevelWinVisual::DestroyOneself);
}

// Builds the compact win panel, whose star waits for a trigger instead of playing when shown. The
// caller still has to set prizeWinCoinCtrl, as Build does.
GameObject* BuildSmallLevelWinPanel(GameObject* canvas) {
    SceneKit::Popup p = SceneKit::MakePopupFrame("IMG_SmallLevelWin", canvas, {600, 600}, "Level complete!");
    if (p.exit) p.exit->gameObject()->SetActive(false);
    auto* ctrl = p.root->AddComponent<SmallLevelWinPanelCtrl>();
    GameObject* star = Star(p.panel);
    star->AddComponent<Animator>()->SetController(TriggeredStarController());
    star->AddComponent<LevelWinStar>();
    ctrl->g_levelWinStar = star;
    ctrl->diamondLevelAddText = MakeText("TEXT_Add", p.panel, {0, 80}, {300, 70}, "+0", 48, Palette::kGoldInk);
    ctrl->tripleCoinButton = MakeButton("BUT_Triple", p.panel, {-130, -140}, {230, 110}, Palette::kGreen, "button", "x3", 44);
    ctrl->nextLevelButton = MakeButton("BUT_Next", p.panel, {130, -140}, {230, 110}, Palette::kBlue, "button", "Next", 40);
    // This button spans x = -150 to 150 at the same height as the Triple and Next pair and so
    // overlaps both. The pair and this button are alternatives, and the controller holds all three
    // in order to choose.
    ctrl->nextPureButton = MakeButton("BUT_NextPure", p.panel, {0, -140}, {300, 110}, Palette::kBlue, "button", "Next", 44);
    p.root->SetActive(false);
    return p.root;
}

// The order matters: events are registered before any controller is made, and each manager is
// added before the builders that write into it. Popups created later also lie above the win
// panels, since they are later children of the same canvas.
Built Build(GameObject* canvas) {
    RegisterAnimationEvents();
    auto* tickets = canvas->AddComponent<SkipTicketManager>();
    GameObject* winPanel = BuildLargeWinPanel(canvas);
    GameObject* smallWinPanel = BuildSmallLevelWinPanel(canvas);
    // One coin counter for both panels, on the canvas above them: it keeps counting, holding and
    // fading after a panel hides for the next level.
    PrizeWinAdd* counter = CoinCounter(canvas);
    // Both controllers point at the same counter, so neither panel owns it, and a change made
    // through one is visible to the other.
    winPanel->GetComponent<LargeLevelWinPanelCtrl>()->prizeWinCoinCtrl = counter;
    smallWinPanel->GetComponent<SmallLevelWinPanelCtrl>()->prizeWinCoinCtrl = counter;
    Built built;
    // Only the large panel goes back to the caller; the small one stays reachable through the
    // canvas.
    built.winPanel = winPanel;
    BuildChooser(canvas, tickets);
    BuildTicketGuide(canvas, tickets);
    BuildTicketRemind(canvas, tickets);
    auto* lives = canvas->AddComponent<LifeSystemManager>();
    NoMovesPopup(canvas, lives);
    // The popup's root is kept twice, as the return value here and as `root` in the record passed
    // in. Both must refer to the same object, and the same holds for the three calls that follow.
    lives->levelLosePopup = LevelLosePopup(canvas, "IMG_LifeLevelLose", false, lives->lose);
    lives->rfLevelLosePopup = LevelLosePopup(canvas, "IMG_LifeLevelLoseFest", true, lives->rfLose);
    lives->levelLoseConfirmPopup = ConfirmPopup(canvas, "IMG_LifeConfirm", false, lives->confirm);
    lives->rfLevelLoseConfirmPopup = ConfirmPopup(canvas, "IMG_LifeConfirmFest", true, lives->rfConfirm);
    RefillPopup(canvas, lives);
    return built;
}

}  // namespace RewardPanels
