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
#include "engine/Animator.h"
#include "engine/ui/UI.h"

namespace RewardPanels {

using namespace engine;
using SceneKit::MakeButton;
using SceneKit::MakeImage;
using SceneKit::MakeText;
using SceneKit::Rgb;

namespace {

const Color kInk = Rgb(70, 60, 90);
const Color kWhite = Rgb(255, 255, 255);
const Color kGreen = Rgb(86, 204, 120);
const Color kBlue = Rgb(72, 108, 230);
const Color kGold = Rgb(255, 200, 64);
const Color kTicket = Rgb(120, 220, 255);
const Color kRed = Rgb(226, 86, 96);

// A counter pill above a popup's card: "<name>/TEXT_<text>".
Text* TopCounter(const std::string& name, GameObject* parent, Vector2 pos, const std::string& icon, Color iconColor,
                 const std::string& textName = "TEXT_CoinCnt") {
    GameObject* pill = SceneKit::MakePlainImage(name, parent, pos, {200, 66}, Rgb(22, 30, 58, 220), "bar")->gameObject();
    SceneKit::MakePlainImage("IMG_Icon", pill, {-66, 0}, {48, 48}, iconColor, icon);
    return MakeText(textName, pill, {22, 0}, {130, 60}, "0", 34, kWhite);
}

// A button with a price pair: "<name>/EnablePair/TEXT_Price" beside an icon.
Button* PriceButton(const std::string& name, GameObject* parent, Vector2 pos, Vector2 size, Color color,
                    const std::string& icon, Color iconColor, const std::string& textName = "TEXT_Price") {
    Button* b = MakeButton(name, parent, pos, size, color, "button");
    GameObject* pair = SceneKit::MakeRect("EnablePair", b->gameObject(), {0, 0}, size);
    SceneKit::MakePlainImage("IMG_Icon", pair, {-size.x / 2 + 44, 0}, {46, 46}, iconColor, icon);
    MakeText(textName, pair, {24, 0}, {size.x - 90, size.y - 10}, "0", 36, kWhite);
    return b;
}

void BuildChooser(GameObject* canvas, SkipTicketManager* mgr) {
    SceneKit::Popup p = SceneKit::MakePopupFrame("IMG_SkipTicketChoose", canvas, {620, 640}, "Get reward");
    TopCounter("IMG_SkipTicket", p.root, {0, 420}, "gem", kTicket);
    GameObject* list = SceneKit::MakeRect("IMG_CardList", p.panel, {0, 90}, {520, 220});
    struct CardLook {
        SkipTicketManager::SkipTicketRewardType type;
        const char* icon;
        Color color;
    } looks[] = {
        {SkipTicketManager::SkipTicketRewardType::BOOSTER_UNDO, "arrow_left", kBlue},
        {SkipTicketManager::SkipTicketRewardType::BOOSTER_HINT, "star", kBlue},
        {SkipTicketManager::SkipTicketRewardType::BOOSTER_TUBE, "tube", kBlue},
        {SkipTicketManager::SkipTicketRewardType::LEVEL_WIN_MULTI_COIN, "coin", kGold},
        {SkipTicketManager::SkipTicketRewardType::ADVENTURE_TICKET_CLAIM, "gem", kTicket},
        {SkipTicketManager::SkipTicketRewardType::ADVENTURE_TICKET_LEFT_TIME_BOOST, "arrow_up", kTicket},
        {SkipTicketManager::SkipTicketRewardType::IAP_STORE_FREE_COIN, "coin", kGold},
    };
    for (const CardLook& look : looks) {
        GameObject* card = SceneKit::MakePlainImage(SkipTicketManager::SkipTicketRewardCardNames().at(look.type), list, {0, 0}, {240, 200},
                                 Rgb(236, 230, 250), "card")
                               ->gameObject();
        GameObject* prop = SceneKit::MakePlainImage("IMG_Prop", card, {0, 16}, {120, 120}, look.color, look.icon)->gameObject();
        MakeText("TEXT_Num", prop, {0, -84}, {200, 50}, look.type == SkipTicketManager::SkipTicketRewardType::ADVENTURE_TICKET_LEFT_TIME_BOOST ? "-30 min" : "x1", 36, kInk);
        card->SetActive(false);
    }
    Button* ad = MakeButton("BUT_Continue", p.panel, {-140, -180}, {250, 110}, kGreen, "button", "Watch", 40);
    SceneKit::MakePlainImage("IMG_Play", ad->gameObject(), {-92, 0}, {34, 34}, kWhite, "play");
    Button* ticket = MakeButton("BUT_SkipTicket", p.panel, {140, -180}, {250, 110}, kBlue, "button", "Use 1", 40);
    SceneKit::MakePlainImage("IMG_Ticket", ticket->gameObject(), {-92, 0}, {40, 40}, kTicket, "gem");
    GameObject* used = SceneKit::MakeRect("SkipTicketUsed", p.root, {0, 420}, {200, 100});
    SceneKit::MakePlainImage("IMG_Ticket", used, {0, -90}, {80, 80}, kTicket, "gem");
    MakeText("TEXT_Dec", used, {60, -90}, {80, 60}, "-1", 36, kRed);
    used->SetActive(false);
    p.root->SetActive(false);
    mgr->skipTicketChoose = p.root;
}

void BuildTicketGuide(GameObject* canvas, SkipTicketManager* mgr) {
    SceneKit::Popup p = SceneKit::MakePopupFrame("IMG_SkipTicketGuide", canvas, {620, 640}, "Skip tickets");
    TopCounter("IMG_SkipTicket", p.root, {0, 420}, "gem", kTicket);
    MakeText("TEXT_Description", p.panel, {0, 150}, {540, 120}, "Use a ticket instead of watching a video.", 32, kInk);
    GameObject* card = SceneKit::MakePlainImage("IMG_Card", p.panel, {0, -90}, {360, 300}, Rgb(236, 230, 250), "card")->gameObject();
    SceneKit::MakePlainImage("IMG_Ticket", card, {0, 60}, {120, 120}, kTicket, "gem");
    PriceButton("BUT_Purchase", card, {0, -80}, {260, 96}, kGreen, "check", kWhite, "TEXT_Num");
    GameObject* claim = SceneKit::MakeRect("SkipTicketClaim", p.root, {0, 420}, {200, 100});
    SceneKit::MakePlainImage("IMG_Ticket", claim, {0, -90}, {80, 80}, kTicket, "gem");
    claim->SetActive(false);
    p.root->SetActive(false);
    mgr->skipTicketGuide = p.root;
}

void BuildTicketRemind(GameObject* canvas, SkipTicketManager* mgr) {
    SceneKit::Popup p = SceneKit::MakePopupFrame("IMG_SkipTicketRemind", canvas, {620, 600}, "No tickets left");
    TopCounter("IMG_SkipTicket", p.root, {0, 400}, "gem", kTicket);
    GameObject* card = SceneKit::MakePlainImage("IMG_Card", p.panel, {0, -40}, {360, 320}, Rgb(236, 230, 250), "card")->gameObject();
    SceneKit::MakePlainImage("IMG_Ticket", card, {0, 60}, {120, 120}, kTicket, "gem");
    MakeButton("BUT_Purchase", card, {0, -90}, {260, 96}, kGreen, "button", "Shop", 40);
    p.root->SetActive(false);
    mgr->skipTicketPurchaseRemind = p.root;
}

// The star pops in, the coin sound plays as it lands, and its end leads on to the next level.
std::shared_ptr<AnimationClip> StarClip(const std::string& name) {
    auto clip = std::make_shared<AnimationClip>(name, 1.2f);
    clip->SetCurve("", AnimatedProperty::LocalScale, AnimationCurve::EaseInOut(0, 0.2f, 0.4f, 1.f));
    clip->AddEvent(0.4f, "PlayAudio");
    clip->AddEvent(1.2f, "LoadNextLevel");
    return clip;
}

// Plays as soon as the star is shown.
std::shared_ptr<AnimatorController> CoinStarController() {
    auto ctrl = std::make_shared<AnimatorController>("LevelWinCoinStar");
    ctrl->AddLayer("Base Layer").AddState("Show", StarClip("StarShow"));
    return ctrl;
}

// Waits for "Trible" or "Line".
std::shared_ptr<AnimatorController> TriggeredStarController() {
    auto ctrl = std::make_shared<AnimatorController>("LevelWinStar");
    ctrl->AddParameter("Trible", AnimatorControllerParameterType::Trigger);
    ctrl->AddParameter("Line", AnimatorControllerParameterType::Trigger);
    auto& layer = ctrl->AddLayer("Base Layer");
    auto& idle = layer.AddState("Idle", std::make_shared<AnimationClip>("StarIdle", 1.f, true));
    idle.AddTransition("Trible").AddCondition(AnimatorConditionMode::If, 0, "Trible");
    idle.AddTransition("Line").AddCondition(AnimatorConditionMode::If, 0, "Line");
    layer.AddState("Trible", StarClip("StarTrible"));
    layer.AddState("Line", StarClip("StarLine"));
    return ctrl;
}

PrizeWinAdd* CoinCounter(GameObject* parent) {
    Image* img = SceneKit::MakePlainImage("IMG_PrizeWinAdd", parent, {130, 470}, {260, 72}, Rgb(22, 30, 58, 230), "bar");
    Text* t = MakeText("TEXT_Cnt", img->gameObject(), {0, 0}, {220, 64}, "0", 36, kWhite);
    img->SetColor(Color{img->color().r, img->color().g, img->color().b, 0});
    t->SetColor(Color{1, 1, 1, 0});
    auto* counter = img->gameObject()->AddComponent<PrizeWinAdd>();
    counter->showText = t;
    return counter;
}

GameObject* Star(GameObject* panel) {
    GameObject* star = SceneKit::MakePlainImage("IMG_LevelWinStar", panel, {0, 250}, {170, 170}, kGold, "star")->gameObject();
    star->SetActive(false);
    return star;
}

VictoryMultiCoinCtrl* MultiplierBar(GameObject* panel) {
    GameObject* bar = SceneKit::MakeRect("IMG_MultiBar", panel, {0, 20}, {540, 110});
    GameObject* strip = SceneKit::MakeRect("IMG_ColorArea", bar, {0, 0}, {540, 70});
    GameObject* outline = SceneKit::MakePlainImage("IMG_Outline", bar, {0, 0}, {548, 78}, Rgb(70, 60, 90), "outline")->gameObject();
    auto* ctrl = bar->AddComponent<VictoryMultiCoinCtrl>();
    const struct {
        int multiple;
        Color color;
    } areas[] = {{2, Rgb(120, 190, 255)}, {3, Rgb(110, 210, 140)}, {5, Rgb(255, 170, 70)}, {3, Rgb(110, 210, 140)}, {2, Rgb(120, 190, 255)}};
    float x = -216;
    for (const auto& a : areas) {
        Image* img = SceneKit::MakePlainImage("IMG_Area", strip, {x, 0}, {108, 70}, a.color, "rect");
        Text* label = MakeText("TEXT_Multi", img->gameObject(), {0, 0}, {100, 60}, "", 32, kWhite);
        Color high = a.color;
        high.r = std::min(1.f, high.r + 0.25f);
        high.g = std::min(1.f, high.g + 0.25f);
        high.b = std::min(1.f, high.b + 0.25f);
        ctrl->multiCoinAreaList.push_back({a.multiple, a.color, high, img->GetComponent<RectTransform>(), label, img});
        x += 108;
    }
    GameObject* pointer = SceneKit::MakePlainImage("IMG_Pointer", bar, {-216, 50}, {40, 40}, kRed, "arrow_down")->gameObject();
    ctrl->colorAreaObj = strip;
    ctrl->outlineObj = outline;
    ctrl->pointerObj = pointer;
    return ctrl;
}

GameObject* BuildLargeWinPanel(GameObject* canvas) {
    SceneKit::Popup p = SceneKit::MakePopupFrame("IMG_LevelWin", canvas, {620, 760}, "Level complete!");
    if (p.exit) p.exit->gameObject()->SetActive(false);
    auto* ctrl = p.root->AddComponent<LargeLevelWinPanelCtrl>();
    GameObject* star = Star(p.panel);
    star->AddComponent<Animator>()->SetController(CoinStarController());
    star->AddComponent<LevelWinCoinAnim>();
    GameObject* reward = SceneKit::MakePlainImage("IMG_Reward", p.panel, {0, 140}, {300, 80}, Rgb(236, 230, 250), "bar")->gameObject();
    SceneKit::MakePlainImage("IMG_Coin", reward, {-100, 0}, {54, 54}, kGold, "coin");
    ctrl->normalCoinNumText = MakeText("TEXT_Normal", reward, {10, 0}, {160, 70}, "0", 40, kInk);
    ctrl->diamondLevelAddText = MakeText("TEXT_Add", p.panel, {0, 210}, {300, 60}, "+0", 44, Rgb(230, 150, 20));
    ctrl->victoryMultiCoinCtrl = MultiplierBar(p.panel);
    Button* claim = MakeButton("BUT_Claim", p.panel, {0, -130}, {360, 130}, kGreen, "button");
    ctrl->tripleCoinClaimText = MakeText("TEXT_Claim", claim->gameObject(), {-60, 0}, {180, 120}, "Claim\r\nx1", 32, kWhite);
    SceneKit::MakePlainImage("IMG_Coin", claim->gameObject(), {60, 0}, {40, 40}, kGold, "coin");
    ctrl->tripleCoinNumText = MakeText("TEXT_Num", claim->gameObject(), {120, 0}, {90, 60}, "0", 34, kWhite);
    ctrl->tripleCoinButton = claim;
    ctrl->nextLevelButton = MakeButton("BUT_Next", p.panel, {0, -280}, {260, 90}, kBlue, "button", "Next", 40);
    ctrl->g_levelWinStar = star;
    p.root->SetActive(false);
    return p.root;
}

// The lives counter of a popup: "TopFrame/IMG_LiveHeart/..." and the mask shown while a life goes.
void LivesCounter(GameObject* root) {
    GameObject* top = SceneKit::MakeRect("TopFrame", root, {0, 520}, {700, 100});
    GameObject* heart = SceneKit::MakePlainImage("IMG_LiveHeart", top, {-150, 0}, {300, 80}, Rgb(22, 30, 58, 230), "bar")->gameObject();
    SceneKit::MakePlainImage("IMG_Heart", heart, {-110, 0}, {60, 60}, kRed, "heart");
    MakeText("TEXT_Value", heart, {-110, 0}, {60, 50}, "5", 30, kWhite);
    MakeText("TEXT_LeftTime", heart, {20, 0}, {160, 60}, "Full", 32, kWhite);
    Button* add = MakeButton("BUT_Add", heart, {130, 0}, {56, 56}, kGreen, "button");
    SceneKit::MakePlainImage("IMG_Plus", add->gameObject(), {0, 0}, {30, 30}, kWhite, "plus");
    Text* dec = MakeText("TEXT_Dec", heart, {-110, -40}, {80, 50}, "", 34, kRed);
    dec->SetColor(Color{dec->color().r, dec->color().g, dec->color().b, 1});
    GameObject* mask = SceneKit::MakeStretched("IMG_Mask", root);
    mask->AddComponent<Image>()->SetColor(Color{0, 0, 0, 0});
    mask->SetActive(false);
}

GameObject* NoMovesPopup(GameObject* canvas) {
    SceneKit::Popup p = SceneKit::MakePopupFrame("IMG_LifeNoMoves", canvas, {600, 560}, "Out of moves");
    GameObject* top = SceneKit::MakeRect("TopFrame", p.root, {0, 520}, {700, 100});
    TopCounter("IMG_Coin_Play", top, {200, 0}, "coin", kGold);
    MakeText("TEXT_Description", p.panel, {0, 90}, {520, 120}, "Add an extra tube and keep going?", 34, kInk);
    SceneKit::MakePlainImage("IMG_Tube", p.panel, {0, -30}, {60, 110}, Rgb(120, 150, 220), "tube");
    PriceButton("BUT_Continue", p.panel, {0, -180}, {320, 110}, kGreen, "coin", kGold);
    p.root->SetActive(false);
    return p.root;
}

// The streak event's loss notice inside a popup's card: what to win again, and the streak before
// and after this loss.
void StreakReset(GameObject* panel, float y) {
    GameObject* group = SceneKit::MakeRect("RainbowReset", panel, {0, y}, {540, 150});
    MakeText("TEXT_Info", group, {0, 40}, {520, 56}, "", 30, kInk);
    GameObject* info = SceneKit::MakePlainImage("IMG_RainbowResetInfo", group, {0, -30}, {360, 66}, Rgb(236, 230, 250), "bar")->gameObject();
    MakeText("TEXT_ProgressBefore", info, {-110, 0}, {120, 56}, "", 32, kInk);
    SceneKit::MakePlainImage("IMG_Arrow", info, {0, 0}, {40, 40}, kRed, "arrow_right");
    MakeText("TEXT_ProgressAfter", info, {110, 0}, {120, 56}, "", 32, kRed);
}

// The level-lose popup; the streak variant trades its heart picture for the streak notice.
GameObject* LevelLosePopup(GameObject* canvas, const std::string& name, bool streak) {
    SceneKit::Popup p = SceneKit::MakePopupFrame(name, canvas, {600, streak ? 640.f : 560.f}, "Level");
    LivesCounter(p.root);
    if (streak) {
        MakeText("TEXT_Description", p.panel, {0, 140}, {520, 80}, "You lost a life.", 36, kInk);
        StreakReset(p.panel, 10);
    } else {
        MakeText("TEXT_Description", p.panel, {0, 60}, {520, 120}, "You lost a life.", 36, kInk);
        SceneKit::MakePlainImage("IMG_Heart", p.panel, {0, -40}, {110, 110}, kRed, "heart");
    }
    MakeButton("BUT_Retry", p.panel, {0, streak ? -220.f : -190.f}, {300, 110}, kGreen, "button", "Retry", 44);
    p.root->SetActive(false);
    return p.root;
}

GameObject* ConfirmPopup(GameObject* canvas, const std::string& name, bool streak) {
    SceneKit::Popup p = SceneKit::MakePopupFrame(name, canvas, {600, streak ? 640.f : 560.f}, "Restart");
    LivesCounter(p.root);
    MakeText("TEXT_Description", p.panel, {0, streak ? 130.f : 50.f}, {520, 140}, "", 36, kInk);
    if (streak) StreakReset(p.panel, -20);
    const float y = streak ? -220.f : -180.f;
    MakeButton("BUT_Cancel", p.panel, {-130, y}, {230, 100}, kBlue, "button", "Cancel", 38);
    MakeButton("BUT_Confirm", p.panel, {130, y}, {230, 100}, kRed, "button", "Confirm", 38);
    p.root->SetActive(false);
    return p.root;
}

GameObject* RefillPopup(GameObject* canvas) {
    SceneKit::Popup p = SceneKit::MakePopupFrame("IMG_LifeRefill", canvas, {620, 700}, "Lives");
    GameObject* top = SceneKit::MakeRect("TopFrame", p.root, {0, 520}, {700, 100});
    TopCounter("IMG_Coin_Play", top, {200, 0}, "coin", kGold);
    TopCounter("IMG_Coin_Home", p.root, {200, 520}, "coin", kGold);
    GameObject* heart = SceneKit::MakePlainImage("IMG_Heart", p.panel, {0, 140}, {150, 150}, kRed, "heart")->gameObject();
    MakeText("TEXT_Num", heart, {0, 0}, {100, 80}, "0", 56, kWhite);
    MakeText("TEXT_Description", p.panel, {0, 30}, {500, 60}, "Next Life Time:", 34, kInk);
    GameObject* left = SceneKit::MakePlainImage("IMG_LeftTime", p.panel, {0, -30}, {220, 60}, Rgb(236, 230, 250), "bar")->gameObject();
    MakeText("TEXT_LeftTime", left, {0, 0}, {200, 56}, "", 34, kInk);
    Button* ad = MakeButton("BUT_RewardedAd", p.panel, {-140, -200}, {250, 110}, kGreen, "button", "+1", 44);
    SceneKit::MakePlainImage("IMG_Play", ad->gameObject(), {-84, 0}, {34, 34}, kWhite, "play");
    ad->gameObject()->AddComponent<NormalButtonCtrl>();
    Button* all = PriceButton("BUT_Refill", p.panel, {140, -200}, {250, 110}, kBlue, "coin", kGold);
    all->gameObject()->AddComponent<NormalButtonCtrl>();
    GameObject* claim = SceneKit::MakeStretched("IMG_ClaimAnimBackground", p.root);
    claim->AddComponent<Image>()->SetColor(Color{0, 0, 0, 0.4f});
    GameObject* flyHeart = SceneKit::MakePlainImage("IMG_Heart", claim, {0, 0}, {160, 160}, kRed, "heart")->gameObject();
    MakeText("TEXT_Num", flyHeart, {0, 0}, {120, 80}, "+1", 52, kWhite);
    claim->SetActive(false);
    p.root->SetActive(false);
    return p.root;
}

}  // namespace

void RegisterAnimationEvents() {
    RegisterAnimationEvent<LevelWinCoinAnim>("PlayAudio", &LevelWinCoinAnim::PlayAudio);
    RegisterAnimationEvent<LevelWinCoinAnim>("LoadNextLevel", &LevelWinCoinAnim::LoadNextLevel);
    RegisterAnimationEvent<LevelWinStar>("PlayAudio", &LevelWinStar::PlayAudio);
    RegisterAnimationEvent<LevelWinStar>("LoadNextLevel", &LevelWinStar::LoadNextLevel);
    RegisterAnimationEvent<LevelWinVisual>("DestroyOneself", &LevelWinVisual::DestroyOneself);
}

GameObject* BuildSmallLevelWinPanel(GameObject* canvas) {
    SceneKit::Popup p = SceneKit::MakePopupFrame("IMG_SmallLevelWin", canvas, {600, 600}, "Level complete!");
    if (p.exit) p.exit->gameObject()->SetActive(false);
    auto* ctrl = p.root->AddComponent<SmallLevelWinPanelCtrl>();
    GameObject* star = Star(p.panel);
    star->AddComponent<Animator>()->SetController(TriggeredStarController());
    star->AddComponent<LevelWinStar>();
    ctrl->g_levelWinStar = star;
    ctrl->diamondLevelAddText = MakeText("TEXT_Add", p.panel, {0, 80}, {300, 70}, "+0", 48, Rgb(230, 150, 20));
    ctrl->tripleCoinButton = MakeButton("BUT_Triple", p.panel, {-130, -140}, {230, 110}, kGreen, "button", "x3", 44);
    ctrl->nextLevelButton = MakeButton("BUT_Next", p.panel, {130, -140}, {230, 110}, kBlue, "button", "Next", 40);
    ctrl->nextPureButton = MakeButton("BUT_NextPure", p.panel, {0, -140}, {300, 110}, kBlue, "button", "Next", 44);
    p.root->SetActive(false);
    return p.root;
}

GameObject* Build(GameObject* canvas) {
    RegisterAnimationEvents();
    auto* tickets = canvas->AddComponent<SkipTicketManager>();
    GameObject* winPanel = BuildLargeWinPanel(canvas);
    GameObject* smallWinPanel = BuildSmallLevelWinPanel(canvas);
    // One coin counter for both panels, on the canvas above them: it keeps counting, holding and
    // fading after a panel hides for the next level.
    PrizeWinAdd* counter = CoinCounter(canvas);
    winPanel->GetComponent<LargeLevelWinPanelCtrl>()->prizeWinCoinCtrl = counter;
    smallWinPanel->GetComponent<SmallLevelWinPanelCtrl>()->prizeWinCoinCtrl = counter;
    BuildChooser(canvas, tickets);
    BuildTicketGuide(canvas, tickets);
    BuildTicketRemind(canvas, tickets);
    auto* lives = canvas->AddComponent<LifeSystemManager>();
    lives->levelNoMovesPopup = NoMovesPopup(canvas);
    lives->levelLosePopup = LevelLosePopup(canvas, "IMG_LifeLevelLose", false);
    lives->rfLevelLosePopup = LevelLosePopup(canvas, "IMG_LifeLevelLoseFest", true);
    lives->levelLoseConfirmPopup = ConfirmPopup(canvas, "IMG_LifeConfirm", false);
    lives->rfLevelLoseConfirmPopup = ConfirmPopup(canvas, "IMG_LifeConfirmFest", true);
    lives->heartRefillPopup = RefillPopup(canvas);
    return winPanel;
}

}  // namespace RewardPanels
