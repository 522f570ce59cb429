// The popup stack on the play scene: every popup the scene builds goes through it, and what opens
// last is drawn on top and takes the tap, whatever order the builders made the objects in.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Scenes/SceneKit.h"
#include "Scripts/Ad/AdMgr.h"
#include "Scripts/AdventureManager.h"
#include "Scripts/AdventurePanelCtrl.h"
#include "Scripts/IAPStoreManager.h"
#include "Scripts/NoAdsChoicePopupManager.h"
#include "Scripts/PopupView.h"
#include "Scripts/Rate.h"
#include "Scripts/ScenePlayManager.h"
#include "Scripts/SkipTicketManager.h"
#include "Scripts/ViewHelpers.h"
#include "engine/GameObject.h"
#include "engine/ui/TestInput.h"
#include "engine/ui/UI.h"
#include "services/Purchasing.h"
#include "support/EngineFixture.h"
#include "support/ScreenStageFixture.h"

namespace {

using engine::GameObject;

std::string PathOf(const GameObject* go) {
    std::string path;
    for (const GameObject* g = go; g; g = g->parent()) path = g->name() + (path.empty() ? "" : "/" + path);
    return path;
}

bool CoversCanvas(const GameObject* go) {
    auto* rt = dynamic_cast<engine::RectTransform*>(go->transform());
    if (!rt) return false;
    const engine::Rect r = rt->worldRect();
    return r.width >= engine::Canvas::kReferenceWidth - 1 && r.height >= engine::Canvas::kReferenceHeight - 1;
}

// Hidden, canvas-covering objects that no tracked root holds: popups shown outside the stack.
void Untracked(GameObject* go, bool underTracked, std::vector<std::string>& out) {
    const bool tracked = underTracked || PopupStack::IsTracked(go);
    if (!tracked && !go->activeSelf() && CoversCanvas(go)) out.push_back(PathOf(go));
    for (auto& ch : go->children()) Untracked(ch.get(), tracked, out);
}

using engine::ui::TestInput;

// The canvas that draws the object: the nearest one up its chain that draws by itself.
const engine::Canvas* DrawingCanvas(const GameObject* go) {
    for (const GameObject* g = go; g; g = g->parent())
        if (auto* c = g->GetComponent<engine::Canvas>(); c && c->drawsSeparately()) return c;
    return nullptr;
}
// Its place in the drawing order of the canvases (-1: not drawn).
int DrawPlace(const GameObject* go) {
    const auto order = engine::Canvas::CanvasesInDrawOrder();
    const auto it = std::find(order.begin(), order.end(), DrawingCanvas(go));
    return it == order.end() ? -1 : static_cast<int>(it - order.begin());
}

// ---------------------------------------------------------------- the stack's rules

// Three full-screen popups built in one order and opened in others, on a canvas of their own: the
// top-most drawn and the top-most hit at the centre is the one the rules put on top.
class PopupStackRulesTest : public EngineTest {};

TEST_F(PopupStackRulesTest, TheLastOpenedOfTheHighestLayerIsOnTopAndTakesTheTap) {
    struct Case {
        const char* what;
        std::vector<std::string> steps;  // "+A" opens A, "-A" closes it
        const char* top;
    } cases[] = {
        {"opened last, built first", {"+C", "+A"}, "A"},
        {"closing the top one gives the tap back to the one beneath", {"+A", "+B", "-B"}, "A"},
        {"reopened goes back on top", {"+A", "+B", "-A", "+A"}, "A"},
        {"a screen opened after a popup stays beneath it", {"+A", "+S"}, "A"},
        {"an overlay opened before a popup stays above it", {"+O", "+A"}, "O"},
        {"nothing open: the scene's own canvas", {"+A", "-A"}, "Base"},
        {"a screen covers the scene's own canvas", {"+S"}, "S"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine::Runtime::ResetForTests();
        GameObject* canvas = SceneKit::MakeCanvas("Canvas");
        SceneKit::MakeImage("Base", canvas, {0, 0}, SceneKit::kCanvasSize, engine::Color::white());
        std::map<std::string, GameObject*> roots;
        for (auto [name, layer] : {std::pair{"A", PopupLayer::Popup}, std::pair{"B", PopupLayer::Popup}, std::pair{"C", PopupLayer::Popup},
                                   std::pair{"O", PopupLayer::Overlay}, std::pair{"S", PopupLayer::Screen}}) {
            GameObject* root = SceneKit::MakeImage(name, canvas, {0, 0}, SceneKit::kCanvasSize, engine::Color::white())->gameObject();
            root->SetActive(false);
            PopupStack::Track(root, layer);
            roots[name] = root;
        }
        // Built after them all: drawn last by the tree, beneath them all by the stack.
        SceneKit::MakeImage("Late", canvas, {0, 0}, {10, 10}, engine::Color::white());
        for (const std::string& step : c.steps) roots.at(step.substr(1))->SetActive(step[0] == '+');
        GameObject* hit = TestInput::TopObjectAt({engine::Canvas::kReferenceWidth / 2 + 100, engine::Canvas::kReferenceHeight / 2});
        EXPECT_EQ(hit ? hit->name() : "-", c.top);
        // The renderer's order agrees: the top one's canvas is the last drawn of those open.
        if (std::string(c.top) != "Base") {
            int last = -1;
            for (auto& [name, root] : roots)
                if (root->activeSelf()) last = std::max(last, DrawPlace(root));
            EXPECT_EQ(DrawPlace(roots.at(c.top)), last);
        }
    }
}

// ---------------------------------------------------------------- the play scene

class PopupStackTest : public ScreenStageTest {
protected:
    void Open(const std::string& screen) {
        const ScreenEntry* entry = FindScreen(screen);
        ASSERT_NE(entry, nullptr) << screen;
        entry->open(*this);
    }
    static GameObject* Named(const std::string& name) {
        for (engine::Canvas* c : engine::Canvas::CanvasesInDrawOrder())
            if (c->isRootCanvas())
                if (GameObject* go = FindIn(c->gameObject(), name)) return go;
        return nullptr;
    }
    static GameObject* FindIn(GameObject* go, const std::string& name) {
        if (go->name() == name && go->activeInHierarchy()) return go;
        for (auto& ch : go->children())
            if (GameObject* f = FindIn(ch.get(), name)) return f;
        return nullptr;
    }
};

TEST_F(PopupStackTest, FreeCoinsInTheStoreShowsTheChooserAboveTheStoreAndItsWatchButtonTakesTheTap) {
    Open("store panel");
    IAPStoreManager* store = IAPStoreManager::instance();
    ASSERT_TRUE(store->HandedParts().iapStorePanel.IsOpen());
    ASSERT_TRUE(Click("Canvas/IAPStore/IAPStorePanel/SCROLL_Item/Viewport/Content/FreeCoin/IMG_Card/BUT_Purchase"));
    Frames(30);
    SkipTicketManager* tickets = SkipTicketManager::Instance();
    ASSERT_TRUE(tickets->skipTicketChoose.IsOpen()) << "Free Coins opens the advertisement-or-ticket chooser";
    EXPECT_TRUE(store->HandedParts().iapStorePanel.IsOpen()) << "over the store, which stays open beneath";
    EXPECT_GT(DrawPlace(tickets->skipTicketChoose.Root()), DrawPlace(store->HandedParts().iapStorePanel.Root()));
    ASSERT_TRUE(TestInput::Click(tickets->skipTicketChooseRewardedAdButton->gameObject())) << "the chooser's Watch button takes the tap";
    EXPECT_TRUE(AdMgr::Instance().AdNotReadyRemindShow()) << "no advertisement is loaded: the tap asked for one and was told";
}

TEST_F(PopupStackTest, AFailedPurchaseFromTheNoAdsChoiceShowsItsBoxAboveThePopupAndItsExitTakesTheTap) {
    Open("no-ads choice popup, its purchase to fail");
    NoAdsChoicePopupManager* choice = NoAdsChoicePopupManager::Instance();
    ASSERT_TRUE(choice && choice->popup.IsOpen());
    ASSERT_TRUE(TestInput::Click(choice->removeAdsButton->gameObject()));
    IAPStoreManager* store = IAPStoreManager::instance();
    for (int i = 0; i < 60 && !view::IsShown(store->HandedParts().purchaseFailReminder.Get()); ++i) Frames(1);
    GameObject* box = store->HandedParts().purchaseFailReminder.Get();
    ASSERT_TRUE(view::IsShown(box)) << "the purchase failed";
    EXPECT_TRUE(choice->popup.IsOpen());
    EXPECT_GT(DrawPlace(box), DrawPlace(choice->popup.Root()));
    GameObject* exit = box->Find("BUT_Exit");
    ASSERT_NE(exit, nullptr);
    ASSERT_TRUE(TestInput::Click(exit)) << "the failure box's exit button takes the tap";
    Frames(30);
    EXPECT_FALSE(view::IsShown(box)) << "and closes the box";
}

TEST_F(PopupStackTest, WinConfettiIsDrawnBeneathTheRewardChooserAndTheRatingPopup) {
    Open("large level-win panel with the rating popup");
    ASSERT_TRUE(Rate::Instance()->panelRate.IsOpen()) << "the win opened the rating popup";
    SkipTicketManager* tickets = SkipTicketManager::Instance();
    tickets->OpenSkipTicketChoose(SkipTicketManager::SkipTicketRewardType::BOOSTER_HINT, 1, [] {});
    Frames(20);
    ASSERT_TRUE(tickets->skipTicketChoose.IsOpen());
    std::vector<GameObject*> confetti;
    for (const auto& fx : ScenePlayManager::Instance()->LevelWinEffects())
        if (fx && fx->activeInHierarchy()) confetti.push_back(fx.Get());
    ASSERT_FALSE(confetti.empty()) << "the win still plays its confetti";
    for (GameObject* fx : confetti) {
        EXPECT_LT(DrawPlace(fx), DrawPlace(tickets->skipTicketChoose.Root())) << "confetti over the reward chooser";
        EXPECT_LT(DrawPlace(fx), DrawPlace(Rate::Instance()->panelRate.Root())) << "confetti over the rating popup";
    }
    // The chooser, opened last, takes the taps over the confetti and the rating popup.
    GameObject* watch = tickets->skipTicketChooseRewardedAdButton->gameObject();
    GameObject* hit = TestInput::TopObjectAt(TestInput::CenterOf(watch));
    EXPECT_TRUE(hit && (hit == watch || hit->parent() == watch)) << (hit ? PathOf(hit) : "nothing");
}

// The won piece flies to its place on the adventure panel that Continue opened: the win popup
// stays above the panel until it has closed, and the panel then takes the taps.
TEST_F(PopupStackTest, TheAdventureWinPopupPlaysItsClosingOverThePanelItOpens) {
    Open("adventure: level won");
    AdventureManager* adventure = AdventureManager::Instance();
    ASSERT_TRUE(adventure->adventureWinPanel.IsOpen());
    ASSERT_TRUE(Click("Canvas/IMG_AdventureWin/BUT_Continue"));
    Frames(5);
    ASSERT_TRUE(adventure->adventurePanel.IsOpen());
    ASSERT_TRUE(adventure->adventureWinPanel.IsOpen()) << "the piece is on its way";
    EXPECT_GT(DrawPlace(adventure->adventureWinPanel.Root()), DrawPlace(adventure->adventurePanel.Root()));
    Frames(60);
    EXPECT_FALSE(adventure->adventureWinPanel.IsOpen());
    auto* panel = adventure->adventurePanel->GetComponent<AdventurePanelCtrl>();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(TestInput::Click(panel->playButton->gameObject())) << "the panel takes the taps once the popup has closed";
}

TEST_F(PopupStackTest, EveryPopupTheSceneBuildsGoesThroughTheStack) {
    // The play screen's own interface and its guide's later steps are pages of the screen, not popups.
    const std::set<std::string> pages = {"Canvas/IMG_PlayUI", "Canvas/IMG_Guide/IMG_GuideLv2", "Canvas/IMG_Guide/IMG_GuideLv3"};
    std::vector<std::string> found;
    for (engine::Canvas* c : engine::Canvas::CanvasesInDrawOrder())
        if (c->isRootCanvas()) Untracked(c->gameObject(), false, found);
    for (const std::string& path : found)
        if (!pages.count(path)) ADD_FAILURE() << path << " is a popup that opens outside the popup stack";
}

}  // namespace
