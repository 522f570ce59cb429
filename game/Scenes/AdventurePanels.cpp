/*
 * Builds the adventure event's interface under the canvas: the paged puzzle panel, the ticket,
 * reward, start, expiry, theme trial and win popups, and the button with its reminder bubble.
 * Build is the entry point: it installs the event catalogue, finds or adds the manager, runs each
 * builder and stores the results in the manager's fields. The builders create the objects, attach
 * a controller and hand it references to the parts it works with. The panel, the popups, the
 * button and the reminder notice are all left inactive, to be shown later by other code.
 */
#include "Scenes/AdventurePanels.h"

#include <memory>
#include <string>

#include "Scenes/AdventureCatalogue.h"
#include "engine/Animator.h"
#include "Scenes/PlayRows.h"
#include "Scenes/SceneKit.h"
#include "Scripts/AdventureDataManager.h"
#include "Scripts/AdventureManager.h"
#include "Scripts/AdventurePanelCtrl.h"
#include "Scripts/AdventurePlayButtonCtrl.h"
#include "Scripts/AdventurePuzzleMapCtrl.h"
#include "Scripts/AdventurePuzzlePieceCtrl.h"
#include "Scripts/AdventureRewardPanelCtrl.h"
#include "Scripts/AdventureStartPanelCtrl.h"
#include "Scripts/AdventureTicketClaimCtrl.h"
#include "Scripts/BallThemeCtrl.h"
#include "Scripts/ProgressBarCtrl.h"
#include "Scripts/ScrollCtrl.h"
#include "Scenes/Palette.h"
#include "engine/ui/UI.h"

namespace AdventurePanels {

using engine::Button;
using engine::GameObject;
using engine::Image;
using engine::RectTransform;
using engine::Text;
using engine::Vector2;
using SceneKit::MakeButton;
using SceneKit::MakeImage;
using SceneKit::MakeRect;
using SceneKit::MakeText;

namespace {

constexpr float kCard = 600;   // a puzzle card's side
// Leaves 20 units on each side of a card.
constexpr float kPager = 640;  // the pager's page

// The cast is unchecked, so go must be an interface object whose transform really is a
// RectTransform.
RectTransform* RT(GameObject* go) { return static_cast<RectTransform*>(go->transform()); }

// One piece: its shape (which catches the tap), the picture part over it and its outline.
AdventurePuzzlePieceCtrl* MakePiece(const std::string& name, GameObject* parent, Vector2 pos, float side) {
    Image* shape = MakeImage(name, parent, pos, {side, side}, Palette::WithAlpha(Palette::kWhite, 40), "rounded");
    // Six units smaller than the shape, which leaves a border of 3 on each side.
    Image* root = MakeImage("IMG_Root", shape->gameObject(), {0, 0}, {side - 6, side - 6}, Palette::kBlack, "rounded");
    // The picture and the outline both lie over the shape and must let the pointer through, or
    // they would catch the tap in its place.
    root->SetRaycastTarget(false);
    // Starts with alpha 0: the outline is there but cannot be seen until its alpha is raised.
    Image* outline = MakeImage("IMG_Inline", shape->gameObject(), {0, 0}, {side, side}, Palette::WithAlpha(Palette::kWhite, 0), "outline");
    outline->SetRaycastTarget(false);
    auto* piece = shape->gameObject()->AddComponent<AdventurePuzzlePieceCtrl>();
    piece->shapeImage = shape;
    piece->rootImage = root;
    piece->inlineImage = outline;
    return piece;
}

// A card of n x n pieces; pieces are numbered row by row from the top left.
engine::Prefab CardTemplate(int n) {
    // Only a recipe: nothing is created until the prefab's function runs with a parent, and each
    // run makes a new card. n is captured by value because the function outlives this call. The
    // prefab is named by the side and the card by the piece count, so n = 3 gives
    // AdventurePuzzleMap3 and AdventurePuzzleMap9.
    return {"AdventurePuzzleMap" + std::to_string(n), [n](GameObject* parent) {
                GameObject* card = MakeRect("AdventurePuzzleMap" + std::to_string(n * n), parent, {0, 0}, {kCard, kCard});
                // Anchored at the parent's top left corner, the same corner the pager's content
                // uses as its pivot, so card positions are measured from there.
                RT(card)->SetAnchors({0, 1}, {0, 1});
                // The frame shows 8 units beyond the card on each side.
                MakeImage("IMG_Frame", card, {0, 0}, {kCard + 16, kCard + 16}, Palette::kAdventurePlate, "panel")->SetRaycastTarget(false);
                auto* ctrl = card->AddComponent<AdventurePuzzleMapCtrl>();
                const float cell = kCard / static_cast<float>(n);
                for (int row = 0; row < n; ++row)
                    for (int col = 0; col < n; ++col) {
                        // The centre of the cell, measured from the centre of the card with y
                        // upwards. For n = 3 a cell is 200, so the top left piece sits at (-200,
                        // 200); for n = 5 a cell is 120 and it sits at (-240, 240). Pieces are 4
                        // smaller than their cell, which leaves a gap of 4 between neighbours.
                        const Vector2 pos{-kCard / 2 + cell * (static_cast<float>(col) + 0.5f), kCard / 2 - cell * (static_cast<float>(row) + 0.5f)};
                        AdventurePuzzlePieceCtrl* piece = MakePiece("Piece" + std::to_string(row * n + col + 1), card, pos, cell - 4);
                        // Row 0 is the top of the card and of the picture (v upwards).
                        piece->pictureRect = {static_cast<float>(col) / static_cast<float>(n),
                                              1.f - static_cast<float>(row + 1) / static_cast<float>(n), 1.f / static_cast<float>(n),
                                              1.f / static_cast<float>(n)};
                        // The list keeps the same row by row order, so the index is the number in
                        // the name minus one. On a 3 x 3 card, row 1 and column 2 give Piece6 at
                        // index 5, and its picture part starts at u = 2/3, v = 1/3.
                        ctrl->puzzlePicecList.emplace_back(piece);
                    }
                // The lock starts in its unlocked look: only a card first shown locked animates it away.
                Image* lock = MakeImage("IMG_Lock", card, {0, 0}, {160, 160}, Palette::WithAlpha(Palette::kWhite, 0), "lock");
                lock->SetRaycastTarget(false);
                // Double size and zero alpha together make the unlocked look; the object itself
                // stays active.
                lock->transform()->SetLocalScale({2, 2, 2});
                ctrl->lockImage = lock;
                return card;
            }};
}

// A theme card: six ball slots, each with a holder for the theme's particle effect.  A theme
// effect worn at the card scale surrounds a ball of kEffectBallSide pixels (its own units put the
// ball's radius at 0.22); each holder scales that to its slot, so the effect fits the ball on a
// large reward card and on the small card of the adventure button alike.
constexpr float kEffectBallSide = 0.44f * BallThemeCtrl::THEME_CARD_LOCAL_SCALE.x;

// Balls and effect holders are sized from the card's width alone; the height only shapes the
// background. A caller that wants a flatter card must check that two rows still fit.
AdventureRewardCard_Theme* MakeThemeCard(const std::string& name, GameObject* parent, Vector2 pos, Vector2 size) {
    Image* bg = MakeImage(name, parent, pos, size, Palette::kAdventureCard, "card");
    auto* card = bg->gameObject()->AddComponent<AdventureRewardCard_Theme>();
    const float ball = size.x / 4.f;
    for (int i = 0; i < 6; ++i) {
        // Slots 0 to 2 form the upper row and 3 to 5 the lower one, each from left to right. A
        // card 207 wide has balls of 51.75, columns about 57 apart and rows about 31 above and
        // below the centre.
        const Vector2 p{(static_cast<float>(i % 3) - 1) * ball * 1.1f, (i < 3 ? 1.f : -1.f) * ball * 0.6f};
        Image* img = MakeImage("IMG_Ball" + std::to_string(i), bg->gameObject(), p, {ball, ball}, Palette::kWhite, "ball");
        img->SetRaycastTarget(false);
        GameObject* holder = MakeRect("EFFECT_Ball" + std::to_string(i), img->gameObject(), {0, 0}, {ball, ball});
        // A slot exactly kEffectBallSide wide gets scale 1, and other slots scale in proportion.
        // The 110 wide card of the adventure button has balls of 27.5, so its effects come out at
        // about 0.53 times the size of those on a 207 wide card.
        const float fit = ball / kEffectBallSide;
        holder->transform()->SetLocalScale({fit, fit, fit});
        // Both lists grow together, so one index means the same slot in each.
        card->ballImgList.emplace_back(img);
        card->ballEffectRootTransList.emplace_back(holder);
    }
    return card;
}

// The size is fixed at 207 x 260, the same as the theme cards in the popups, so that the two kinds
// match when placed side by side. The texts given here are starting values; the controller holds
// references to them and to the picture.
AdventureRewardCard_BoosterFree* MakeFreeUndoCard(GameObject* parent, Vector2 pos) {
    Image* bg = MakeImage("IMG_FreeUndoCard", parent, pos, {207, 260}, Palette::kFreeUndoGreen, "card");
    auto* card = bg->gameObject()->AddComponent<AdventureRewardCard_BoosterFree>();
    card->boosterImage = MakeImage("IMG_Booster", bg->gameObject(), {0, 40}, {100, 100}, Palette::kWhite, "arrow_left");
    card->descriptionText = MakeText("TEXT_Description", bg->gameObject(), {0, -60}, {200, 80}, "Free UNDO\r\nfor 30 min", 26, Palette::kWhite);
    card->tagText = MakeText("TEXT_Tag", bg->gameObject(), {60, 100}, {90, 60}, "Free\r\n30m", 20, Palette::kWhite);
    return card;
}

// The controller receives no references to the picture or the text, so both are set up completely
// here.
AdventureRewardCard_TicketRefill* MakeTicketCard(GameObject* parent, Vector2 pos) {
    Image* bg = MakeImage("IMG_TicketCard", parent, pos, {207, 260}, Palette::kTicketViolet, "card");
    MakeImage("IMG_Ticket", bg->gameObject(), {0, 40}, {110, 80}, Palette::kAdventureGold, "gem")->SetRaycastTarget(false);
    MakeText("TEXT_Description", bg->gameObject(), {0, -60}, {200, 80}, "Tickets\r\nrefilled", 26, Palette::kWhite);
    return bg->gameObject()->AddComponent<AdventureRewardCard_TicketRefill>();
}

// Builds the full-screen adventure page from top to bottom: header, pager with its dots, progress
// bar, play button and the card templates. No puzzle card is created here; the controller gets the
// templates and the pager to put cards into.
AdventurePanelCtrl* BuildPanel(GameObject* canvas) {
    GameObject* root = SceneKit::Filled(MakeImage("IMG_AdventurePanel", canvas, {0, 0}, SceneKit::kCanvasSize, Palette::kAdventureNight, "background"))->gameObject();
    // Switched off before the controller is attached, so its references are all filled in before
    // the panel is first shown.
    root->SetActive(false);
    auto* panel = root->AddComponent<AdventurePanelCtrl>();
    panel->adventureTitleText = MakeText("TEXT_Title", root, {0, 580}, {500, 70}, "Adventure", 52, Palette::kWhite);
    panel->leftTimeText = MakeText("TEXT_LeftTime", root, {0, 515}, {500, 50}, "", 32, Palette::kPaleInk);
    Button* exit = MakeButton("BUT_Exit", root, {-310, 590}, {90, 90}, Palette::kAlertRed, "close");
    panel->exitButton = exit;
    Button* ticket = MakeButton("BUT_Ticket", root, {270, 590}, {170, 80}, Palette::kTicketViolet, "button");
    panel->externaTicketButton = ticket;
    panel->leftTicketText = MakeText("TEXT_Tickets", ticket->gameObject(), {10, 0}, {150, 70}, "5/5", 34, Palette::kWhite);
    // The header keeps to the top edge, the play button to the bottom one.
    for (GameObject* top : {panel->adventureTitleText.Get()->gameObject(), panel->leftTimeText.Get()->gameObject(), exit->gameObject(), ticket->gameObject()})
        SceneKit::PinTo(top, SceneKit::Edge::Top);
    // A child of the ticket button, so it moves along with the pinned button and needs no pin of
    // its own.
    MakeImage("IMG_TicketIcon", ticket->gameObject(), {-60, 0}, {44, 34}, Palette::kAdventureGold, "gem")->SetRaycastTarget(false);

    // The pager: a scroll view with its content anchored at the top left, one page per card.
    GameObject* view = MakeRect("ScrollView", root, {0, 80}, {kPager, kPager});
    // Gives the view a graphic of its own that can take the pointer in the space around a card,
    // since a page is 640 wide and a card 600.
    view->AddComponent<Image>()->SetColor(Palette::kClear);
    auto* scroll = view->AddComponent<engine::ScrollRect>();
    scroll->vertical = false;
    // Without inertia the content does not coast on after a drag ends.
    scroll->inertia = false;
    GameObject* viewport = MakeRect("Viewport", view, {0, 0}, {0, 0});
    // With the anchors stretched to the parent's corners, the size of {0, 0} means no difference
    // from the parent, so the viewport covers the whole view. The mask then cuts off the pages to
    // either side.
    RT(viewport)->SetAnchors({0, 0}, {1, 1});
    viewport->AddComponent<engine::Mask>();
    GameObject* content = MakeRect("Content", viewport, {0, 0}, {kPager, 0});
    RT(content)->SetAnchors({0, 0}, {0, 1});
    // The content stretches over the viewport's height and hangs from its left edge. With the
    // pivot at the top left, a greater width extends it to the right and leaves the first page in
    // place. It starts one page wide.
    RT(content)->SetPivot({0, 1});
    scroll->SetViewport(RT(viewport));
    scroll->SetContent(RT(content));
    auto* pager = view->AddComponent<ScrollCtrl_Adventure>();
    GameObject* dots = MakeRect("IMG_Dots", root, {0, -265}, {200, 30});
    // Dots at x = -50, 0 and 50, stored from left to right; there are as many as the catalogue has
    // stages in an event.
    for (int i = 0; i < 3; ++i)
        pager->indexImgObj.emplace_back(MakeImage("IMG_Dot" + std::to_string(i), dots, {(static_cast<float>(i) - 1) * 50, 0}, {24, 24}, Palette::kWhite, "circle")->gameObject());
    panel->adventureScrollCtrl = pager;

    Image* barBack = MakeImage("IMG_Progress", root, {0, -340}, {600, 36}, Palette::kAdventureTrack, "bar");
    Image* fill = MakeImage("IMG_Fill", barBack->gameObject(), {0, 0}, {600, 36}, Palette::kAdventureGold, "bar");
    // A filled image shows progress by how much of it is drawn, so its rectangle stays 600 wide.
    // The medals are children of that rectangle and rely on it keeping its size.
    fill->SetType(Image::Type::Filled);
    fill->SetFillMethod(Image::FillMethod::Horizontal);
    auto* bar = barBack->gameObject()->AddComponent<ProgressBarCtrl_Adventure>();
    bar->fillImage = fill;
    bar->fillAreaRectTrans = RT(fill->gameObject());
    // All three medals start at the centre of the bar; their places along it are not set here.
    bar->goldMedalObj = MakeImage("IMG_Gold", fill->gameObject(), {0, 0}, {56, 56}, Palette::kMedalGold, "star")->gameObject();
    bar->silverMedalObj = MakeImage("IMG_Silver", fill->gameObject(), {0, 0}, {48, 48}, Palette::kSilver, "star")->gameObject();
    bar->bronzeMedalObj = MakeImage("IMG_Bronze", fill->gameObject(), {0, 0}, {44, 44}, Palette::kBronze, "star")->gameObject();
    panel->adventureProgressBarCtrl = bar;

    // PinTo returns the button it was given, so it can be pinned and stored in one step.
    panel->playButton = SceneKit::PinTo(MakeButton("BUT_Play", root, {0, -480}, {320, 120}, Palette::kGreen, "button", "Play", 56), SceneKit::Edge::Bottom);
    Image* use = MakeImage("IMG_TicketUse", root, {0, -360}, {200, 90}, Palette::kTicketViolet, "rounded");
    MakeText("TEXT_Use", use->gameObject(), {0, 0}, {200, 90}, "-1", 48, Palette::kAdventureGold);
    // Stays hidden until the controller, which gets this object below, shows that a ticket was
    // spent.
    use->gameObject()->SetActive(false);
    panel->adventureTicketUseAnimObj = use->gameObject();
    // The templates make 9, 16 and 25 pieces, the same counts as the catalogue's three stages. A
    // new stage size in the catalogue needs a template here too.
    panel->map3x3 = CardTemplate(3);
    panel->map4x4 = CardTemplate(4);
    panel->map5x5 = CardTemplate(5);
    return panel;
}

// Two pairs of texts in this popup share the names TEXT_Tickets and TEXT_LeftTime: one pair in the
// main view and one in the boost note. Reach them through the controller's fields, because a
// search by name could find the wrong one.
GameObject* BuildTicketPopup(GameObject* canvas) {
    SceneKit::Popup p = SceneKit::MakePopupFrame("IMG_AdventureTicketClaim", canvas, {620, 620}, "Adventure Tickets");
    p.root->SetActive(false);
    auto* c = p.root->AddComponent<AdventureTicketClaimCtrl>();
    c->panel = p.panel;
    c->exitButton = p.exit;
    c->leftTicketText = MakeText("TEXT_Tickets", p.panel, {0, 170}, {300, 70}, "", 52, Palette::kGoldInk);
    GameObject* row = MakeRect("IMG_NextTicket", p.panel, {0, 95}, {520, 50});
    // The time text is a child of this row, so switching the row off hides the text as well.
    c->nextTicketTimeRootObj = row;
    c->leftTimeText = MakeText("TEXT_LeftTime", row, {0, 0}, {520, 50}, "", 32, Palette::kDarkInk);
    c->claimInfoText = MakeText("TEXT_Info", p.panel, {0, 0}, {540, 110}, "", 26, Palette::kCardInk);
    c->ticketClaimButton = MakeButton("BUT_Claim", p.panel, {0, -190}, {340, 110}, Palette::kGreen, "button", "Claim 1", 44);
    // The boost button below has the same place and size, so the two cover each other whenever
    // both are active.
    c->leftTimeBoostButton = MakeButton("BUT_Boost", p.panel, {0, -190}, {340, 110}, Palette::kBlue, "button", "Speed up", 44);
    Image* claimed = MakeImage("IMG_ClaimAnim", p.panel, {0, 170}, {300, 90}, Palette::kGreen, "rounded");
    MakeText("TEXT_Plus", claimed->gameObject(), {0, 0}, {300, 90}, "+1", 52, Palette::kWhite);
    claimed->gameObject()->SetActive(false);
    c->ticketClaimAnimObj = claimed->gameObject();
    // The boost note carries its own ticket and time texts, so it can show values that differ from
    // the main view behind it.
    Image* boost = MakeImage("IMG_BoostAnim", p.panel, {0, 120}, {520, 150}, Palette::kBlue, "rounded");
    c->timeBoostAnimTicketText = MakeText("TEXT_Tickets", boost->gameObject(), {0, 35}, {300, 60}, "", 40, Palette::kAdventureGold);
    c->timeBoostAnimLeftTimeText = MakeText("TEXT_LeftTime", boost->gameObject(), {0, -35}, {500, 60}, "", 32, Palette::kWhite);
    boost->gameObject()->SetActive(false);
    c->timeBoostAnimObj = boost->gameObject();
    return p.root;
}

GameObject* BuildRewardPopup(GameObject* canvas) {
    GameObject* root = SceneKit::Filled(MakeImage("IMG_AdventureReward", canvas, {0, 0}, SceneKit::kCanvasSize, Palette::kClear))->gameObject();
    root->SetActive(false);
    auto* c = root->AddComponent<AdventureRewardPanelCtrl>();
    c->glow = MakeImage("IMG_Glow", root, {0, 60}, {640, 640}, Palette::WithAlpha(Palette::kWarmGlow, 60), "circle")->gameObject();
    MakeText("TEXT_Title", root, {0, 330}, {600, 80}, "Stage Complete!", 52, Palette::kAdventureGold);
    GameObject* row = MakeRect("IMG_Rewards", root, {0, 60}, {700, 300});
    c->rewardRoot = row;
    // All three cards are made at the centre of the row, one over the other, and have to be moved
    // or hidden before they can be read. The row is 700 wide, enough for three cards of 207 side
    // by side (621).
    c->themeRewardCardCtrl = MakeThemeCard("IMG_ThemeCard", row, {0, 0}, {207, 260});
    c->boosterFreeRewardCardCtrl = MakeFreeUndoCard(row, {0, 0});
    c->ticketRefillRewardCardCtrl = MakeTicketCard(row, {0, 0});
    c->continueButton = MakeButton("BUT_Continue", root, {0, -260}, {320, 110}, Palette::kGreen, "button", "Continue", 44);
    return root;
}

// The part that the start, expiry and theme trial popups share. Ctrl must have the fields panel
// and exitButton. The frame is handed back through p, so that the caller can place its own parts
// on p.panel, and the return value is the controller to fill in.
template <class Ctrl>
Ctrl* PatternPopup(GameObject* canvas, const std::string& name, const std::string& title, SceneKit::Popup& p) {
    p = SceneKit::MakePopupFrame(name, canvas, {620, 700}, title);
    p.root->SetActive(false);
    auto* c = p.root->AddComponent<Ctrl>();
    c->panel = p.panel;
    c->exitButton = p.exit;
    return c;
}

void BuildPatternPopups(GameObject* canvas, AdventureManager* manager) {
    SceneKit::Popup p;
    auto* start = PatternPopup<AdventureStartPanelCtrl>(canvas, "IMG_AdventureStart", "New Adventure!", p);
    start->themeRewardCardCtrl = MakeThemeCard("IMG_ThemeCard", p.panel, {-115, 90}, {207, 260});
    start->boosterFreeRewardCardCtrl = MakeFreeUndoCard(p.panel, {115, 90});
    start->leftTimeText = MakeText("TEXT_LeftTime", p.panel, {0, -90}, {500, 50}, "", 32, Palette::kCardInk);
    start->playButton = MakeButton("BUT_Play", p.panel, {120, -230}, {210, 100}, Palette::kGreen, "button", "Play", 44);
    start->laterButton = MakeButton("BUT_Later", p.panel, {-120, -230}, {210, 100}, Palette::kBlue, "button", "Later", 44);
    // Stored before the next PatternPopup call, because that call overwrites p with the next
    // popup's frame.
    manager->adventureStartPanel = p.root;

    auto* expire = PatternPopup<AdventureExpirePanelCtrl>(canvas, "IMG_AdventureExpire", "Adventure Over", p);
    MakeText("TEXT_Info", p.panel, {0, 240}, {540, 60}, "Time is up! These rewards were missed:", 26, Palette::kCardInk);
    // The same pair of rewards as in the start popup, 30 units lower to make room for the line of
    // text above. With centres 230 apart and a width of 207, the cards have 23 units between them.
    expire->themeRewardCardCtrl = MakeThemeCard("IMG_ThemeCard", p.panel, {-115, 60}, {207, 260});
    expire->boosterFreeRewardCardCtrl = MakeFreeUndoCard(p.panel, {115, 60});
    expire->continueButton = MakeButton("BUT_Continue", p.panel, {0, -230}, {300, 100}, Palette::kGreen, "button", "Continue", 44);
    manager->adventureExpirePanel = p.root;

    auto* trial = PatternPopup<AdventureThemeTryPanelCtrl>(canvas, "IMG_AdventureThemeTry", "Try the Event Theme", p);
    trial->themePreviousCardCtrl = MakeThemeCard("IMG_OwnTheme", p.panel, {-130, 70}, {207, 260});
    trial->themeTrialCardCtrl = MakeThemeCard("IMG_TrialTheme", p.panel, {130, 70}, {207, 260});
    // The cards' inner edges are at x = -26.5 and 26.5, so an arrow 50 wide just fits between
    // them. Wider cards or closer centres would run into it.
    MakeImage("IMG_Arrow", p.panel, {0, 70}, {50, 50}, Palette::kWhite, "arrow_right")->SetRaycastTarget(false);
    trial->tryButton = MakeButton("BUT_Try", p.panel, {120, -230}, {210, 100}, Palette::kGreen, "button", "Keep", 44);
    trial->revertButton = MakeButton("BUT_Revert", p.panel, {-120, -230}, {210, 100}, Palette::kBlue, "button", "Revert", 44);
    manager->adventureThemeTryPanel = p.root;
}

GameObject* BuildWinPopup(GameObject* canvas) {
    GameObject* root = SceneKit::Filled(MakeImage("IMG_AdventureWin", canvas, {0, 0}, SceneKit::kCanvasSize, Palette::kClear))->gameObject();
    root->SetActive(false);
    auto* c = root->AddComponent<AdventureWinPanelCtrl>();
    c->glow = MakeImage("IMG_Glow", root, {0, 150}, {560, 560}, Palette::WithAlpha(Palette::kWarmGlow, 70), "circle")->gameObject();
    MakeText("TEXT_Title", root, {0, 430}, {600, 80}, "Piece Won!", 56, Palette::kAdventureGold);
    // The same piece as on the puzzle cards, but its pictureRect is not set here, since which
    // piece was won is not known when the popup is built. The size comes from the controller's own
    // constant, so the two cannot drift apart.
    c->puzzlePieceCtrl = MakePiece("IMG_Piece", root, {0, 150}, AdventureWinPanelCtrl::NORMAL_SHAPE_SIZE);
    c->continueButton = MakeButton("BUT_Continue", root, {0, -220}, {320, 110}, Palette::kGreen, "button", "Continue", 44);
    return root;
}

}  // namespace

// The adventure button's look by the "enable" bool its script sends: the reward card dimmed while
// no event can be played, at full strength while one can.
std::shared_ptr<engine::AnimatorController> AdventureButtonController() {
    using engine::AnimationClip;
    using engine::AnimationCurve;
    using engine::AnimatedProperty;
    // Built on the first call and then shared by every button that asks for it, so a change made
    // to it for one button would affect the others.
    static const std::shared_ptr<engine::AnimatorController> ctrl = [] {
        auto c = std::make_shared<engine::AnimatorController>("AdventureButton");
        c->AddParameter("enable", engine::AnimatorControllerParameterType::Bool);
        auto& layer = c->AddLayer("Base Layer");
        auto off = std::make_shared<AnimationClip>("Disabled", 0.1f, true);
        // The curve finds its target by name, so it must match the IMG_CardBack child made in
        // BuildAdventureButton; renaming one without the other breaks the dimming. The curve is
        // constant and holds alpha at 0.55 for the whole clip.
        off->SetCurve("IMG_CardBack", AnimatedProperty::Alpha, AnimationCurve::Constant(0, 0.1f, 0.55f));
        auto on = std::make_shared<AnimationClip>("Enabled", 0.1f, true);
        on->SetCurve("IMG_CardBack", AnimatedProperty::Alpha, AnimationCurve::Constant(0, 0.1f, 1));
        // The two transitions form a switch: enable set to true leads to Enabled, and false leads
        // back. States and parameter are linked by their strings, which must stay the same on both
        // lines.
        layer.AddState("Disabled", off).AddTransition("Enabled").AddCondition(engine::AnimatorConditionMode::If, 0, "enable");
        layer.AddState("Enabled", on).AddTransition("Disabled").AddCondition(engine::AnimatorConditionMode::IfNot, 0, "enable");
        return c;
    }();
    return ctrl;
}

// Makes the button with everything it may show in its different states: reward card, lock, back
// arrow, time, tickets and reminder bubble. Choosing between them is left to the controller, which
// is added last and gets a reference to each part.
AdventurePlayButtonCtrl* BuildAdventureButton(GameObject* parent, Vector2 pos) {
    Button* button = MakeButton("BUT_Adventure", parent, pos, {150, 150}, Palette::kTicketViolet, "button");
    GameObject* go = button->gameObject();
    go->AddComponent<engine::Animator>()->SetController(AdventureButtonController());
    Image* cardBack = MakeImage("IMG_CardBack", go, {0, 14}, {110, 90}, Palette::kCardBackPurple, "card");
    cardBack->SetRaycastTarget(false);
    AdventureRewardCard_Theme* theme = MakeThemeCard("IMG_Theme", cardBack->gameObject(), {0, 0}, {110, 90});
    // MakeThemeCard turns the pointer off for the balls but leaves it on for the background. Here
    // the card lies on a button, so the background must let taps through as well.
    theme->GetComponent<Image>()->SetRaycastTarget(false);
    Image* lock = MakeImage("IMG_Lock", go, {48, 48}, {44, 44}, Palette::kAdventureGold, "lock");
    lock->SetRaycastTarget(false);
    Image* back = MakeImage("IMG_Back", go, {0, 14}, {80, 80}, Palette::kWhite, "arrow_left");
    back->SetRaycastTarget(false);
    // The arrow shares its place with the reward card, so it starts hidden.
    back->gameObject()->SetActive(false);
    Text* time = MakeText("TEXT_LeftTime", go, {-34, -52}, {80, 36}, "", 24, Palette::kWhite);
    Text* tickets = MakeText("TEXT_Tickets", go, {36, -52}, {80, 36}, "", 24, Palette::kWhite);
    // The bubble opens to the right of the button, in the row under the top bar.
    Image* bubble = MakeImage("IMG_Remind", go, {250, 0}, {320, 110}, Palette::kNotePaper, "rounded");
    Text* remindText = MakeText("TEXT_Remind", bubble->gameObject(), {0, 0}, {300, 100}, "", 26, Palette::kDeepPlum);
    // Unlike the other pictures on the button, the bubble keeps its pointer input, so this trigger
    // can receive events on it.
    auto* trigger = bubble->gameObject()->AddComponent<engine::EventTrigger>();
    // When shown, the bubble's left edge is at x = 90 (250 - 160), 15 units clear of the button's
    // right edge at 75.
    bubble->gameObject()->SetActive(false);

    auto* ctrl = go->AddComponent<AdventurePlayButtonCtrl>();
    ctrl->buttonBackgroundImage = button->GetComponent<Image>();
    ctrl->rewardCardBackgroundImage = cardBack;
    ctrl->rewardCardThemeCtrl = theme;
    ctrl->lockIconImage = lock;
    ctrl->backIconObj = back->gameObject();
    ctrl->leftTimeText = time;
    ctrl->leftTicketText = tickets;
    ctrl->remindObj = bubble->gameObject();
    ctrl->remindEventTrigger = trigger;
    ctrl->remindText = remindText;
    return ctrl;
}

GameObject* Build(GameObject* canvas, GameObject* playUi) {
    // Comes first, so the service already holds the events when the panels and the manager are put
    // together. The list is assigned, not appended to, so a second call does not double the
    // events.
    AdventureCatalogue::Install(AdventureDataManager::Instance());
    auto* manager = canvas->GetComponent<AdventureManager>();
    // A manager already on the canvas is reused; a second one would split the references between
    // two components.
    if (!manager) manager = canvas->AddComponent<AdventureManager>();
    // playUi may be null, and the button then goes directly on the canvas. The panels and popups
    // always go on the canvas.
    AdventurePlayButtonCtrl* button = BuildAdventureButton(playUi ? playUi : canvas, {-282, PlayRows::kEventRowY});
    SceneKit::PinTo(button->gameObject(), SceneKit::Edge::Top);
    button->gameObject()->SetActive(false);  // shown by the level start
    manager->adventurePlayButtonCtrl = button;
    manager->adventurePanel = BuildPanel(canvas)->gameObject();
    manager->adventureTicketClaimPanel = BuildTicketPopup(canvas);
    manager->adventureRewardPanel = BuildRewardPopup(canvas);
    BuildPatternPopups(canvas, manager);
    manager->adventureWinPanel = BuildWinPopup(canvas);
    Image* reminder = MakeImage("IMG_AdventureDisableRemind", canvas, {0, 300}, {560, 130}, Palette::WithAlpha(Palette::kNoticePurple, 235), "rounded");
    // The notice only informs, so its background lets taps through to whatever lies beneath.
    reminder->SetRaycastTarget(false);
    manager->adventureDisableReminderText = MakeText("TEXT_Remind", reminder->gameObject(), {0, 0}, {540, 120}, "", 28, Palette::kWhite);
    reminder->gameObject()->SetActive(false);
    manager->adventureDisableReminder = reminder->gameObject();
    // The caller gets the reminder notice; everything else built here is reached through the
    // manager's fields.
    return reminder->gameObject();
}

}  // namespace AdventurePanels
