#include "Scenes/StorePanels.h"

#include <string>
#include <vector>

#include "Scenes/PlayScene.h"
#include "Scenes/SceneKit.h"
#include "Scripts/IAPPopupCloseButton.h"
#include "Scripts/Ad/AdLoadingManager.h"
#include "Scripts/IAPStoreManager.h"
#include "Scripts/NoAdsChoicePopupManager.h"
#include "engine/ui/UI.h"

namespace StorePanels {

using namespace engine;
using SceneKit::MakeImage;
using SceneKit::MakePlainImage;
using SceneKit::MakeRect;
using SceneKit::MakeText;
using SceneKit::Rgb;

namespace {

const Color kInk = Rgb(255, 255, 255);
const Color kDark = Rgb(70, 60, 90);
const Color kSoft = Rgb(120, 112, 146);
const Color kGold = Rgb(255, 200, 64);
const Color kGreen = Rgb(86, 204, 120);
const Color kBlue = Rgb(72, 108, 230);
const Color kRed = Rgb(235, 87, 87);
const Color kGrey = Rgb(170, 168, 186);
const Color kCardFace = Rgb(255, 252, 246);
const Color kNight = Rgb(30, 40, 78);

RectTransform* RT(GameObject* go) { return go->GetComponent<RectTransform>(); }

// The buy button with its price displays: enable, disable and discount pairs (and the owned pair
// for products bought once).
GameObject* BuyButton(GameObject* card, Vector2 pos, Vector2 size, bool withUnlocked, const std::string& disabledText = "...") {
    Button* b = SceneKit::MakeButton("BUT_Purchase", card, pos, size, kGreen, "button");
    GameObject* go = b->gameObject();
    GameObject* enable = MakeRect("EnablePair", go, {0, 0}, size);
    MakeText("TEXT_Price", enable, {0, 0}, {size.x - 16, size.y - 10}, "", 34, kInk);
    GameObject* disable = MakeRect("DisablePair", go, {0, 0}, size);
    MakePlainImage("IMG_Grey", disable, {0, 0}, size, kGrey, "button");
    MakeText("TEXT_Price", disable, {0, 0}, {size.x - 16, size.y - 10}, disabledText, 30, kInk);
    GameObject* discount = MakeRect("DiscountPair", go, {0, 0}, size);
    MakeText("TEXT_NewPrice", discount, {0, -12}, {size.x - 16, 40}, "", 32, kInk);
    Text* old = MakeText("TEXT_OldPrice", discount, {0, 20}, {size.x - 16, 30}, "", 24, Rgb(226, 255, 232));
    MakePlainImage("IMG_StrikeThrough", old->gameObject(), {0, 0}, {60, 4}, Rgb(200, 40, 40), "rect");
    enable->SetActive(false);
    discount->SetActive(false);
    if (withUnlocked) {
        GameObject* unlocked = MakeRect("UnlockedPair", go, {0, 0}, size);
        MakePlainImage("IMG_Owned", unlocked, {0, 0}, size, Rgb(120, 150, 220), "button");
        MakeText("TEXT_Price", unlocked, {0, 0}, {size.x - 16, size.y - 10}, "", 30, kInk);
        unlocked->SetActive(false);
    }
    b->SetInteractable(false);
    return go;
}

// An item icon with its number: "<name>/TEXT_Num".
void Item(GameObject* parent, const std::string& name, Vector2 pos, const std::string& sprite, Color color, int fontSize = 30,
          float textWidth = 70) {
    GameObject* go = MakeRect(name, parent, pos, {40 + textWidth, 60});
    MakePlainImage("IMG_Icon", go, {-textWidth / 2 + 3, 0}, {44, 44}, color, sprite);
    MakeText("TEXT_Num", go, {22 + (textWidth - 70) / 2, 0}, {textWidth, 50}, "", fontSize, kDark, TextAnchor::MiddleLeft);
}

// A store card: root node, its face "IMG_Card" holding the title and the buy button.
GameObject* Card(GameObject* content, const std::string& name, float y, const std::string& title, Color accent) {
    GameObject* root = MakeRect(name, content, {350, y}, {660, 150});
    GameObject* face = MakeImage("IMG_Card", root, {0, 0}, {660, 150}, kCardFace, "card")->gameObject();
    MakePlainImage("IMG_Stripe", face, {-318, 0}, {16, 130}, accent, "bar");
    MakeText("TEXT_Title", face, {-150, 44}, {320, 44}, title, 30, kDark, TextAnchor::MiddleLeft);
    return root;
}

void CoinPackContents(GameObject* face, float x0, float y, int fontSize) {
    Item(face, "IMG_Coin", {x0 + 20, y}, "coin", kGold, fontSize, 110);
    Item(face, "IMG_Prop_Add", {x0 + 150, y}, "plus", kBlue, fontSize);
    Item(face, "IMG_Prop_Back", {x0 + 250, y}, "left", Rgb(150, 96, 230), fontSize);
    Item(face, "IMG_Prop_Remind", {x0 + 350, y}, "star", Rgb(255, 150, 60), fontSize);
}

// The owned-balance bar: coins, three boosters, skip-ad cards and the coupon badge.
void TopBar(GameObject* parent, Vector2 pos) {
    GameObject* bar = MakeImage("IMG_TopPropInfo", parent, pos, {720, 80}, Rgb(22, 30, 58, 230), "bar")->gameObject();
    struct Slot {
        const char* name;
        const char* sprite;
        Color color;
        float x;
    } slots[] = {{"IMG_Coin", "coin", kGold, -280},
                 {"IMG_Prop_Add", "plus", kBlue, -160},
                 {"IMG_Prop_Back", "left", Rgb(150, 96, 230), -60},
                 {"IMG_Prop_Remind", "star", Rgb(255, 150, 60), 40},
                 {"IMG_SkipTicket", "gem", Rgb(120, 220, 255), 140}};
    for (const Slot& s : slots) {
        GameObject* go = MakeRect(s.name, bar, {s.x, 0}, {s.x < -200 ? 140.f : 96.f, 60});
        MakePlainImage("IMG_Icon", go, {s.x < -200 ? -48.f : -28.f, 0}, {38, 38}, s.color, s.sprite);
        MakeText("TEXT_Num", go, {s.x < -200 ? 20.f : 18.f, 0}, {s.x < -200 ? 96.f : 56.f, 50}, "0", 28, kInk, TextAnchor::MiddleLeft);
    }
    GameObject* coupon = MakePlainImage("IMG_Coupon", bar, {290, 0}, {130, 66}, Rgb(240, 84, 96), "bar")->gameObject();
    GameObject* value = MakeRect("IMG_Coupon", coupon, {0, 14}, {120, 34});
    MakeText("TEXT_Value", value, {0, 0}, {120, 34}, "", 26, kInk);
    MakeText("TEXT_Num", coupon, {0, -16}, {124, 28}, "", 20, kInk);
    coupon->SetActive(false);
}

// The close button of a purchase popup with its countdown ring.
IAPPopupCloseButton* CloseButton(GameObject* panel, Vector2 pos) {
    // The cross is a picture, so the countdown ring lies over it while the button waits.
    Button* b = SceneKit::MakeButton("BUT_Exit", panel, pos, {76, 76}, kRed, "button");
    MakePlainImage("IMG_Cross", b->gameObject(), {0, 0}, {40, 40}, kInk, "close");
    GameObject* cd = MakeImage(IAPPopupCloseButton::kCountDownPath, b->gameObject(), {0, 0}, {76, 76}, Rgb(60, 56, 90), "circle")->gameObject();
    Image* ring = MakePlainImage(IAPPopupCloseButton::kProgressPath, cd, {0, 0}, {70, 70}, kGold, "circle");
    ring->SetType(Image::Type::Filled);
    ring->SetFillMethod(Image::FillMethod::Radial360);
    Text* seconds = MakeText(IAPPopupCloseButton::kSecondsPath, ring->gameObject(), {0, 0}, {60, 60}, "", 36, kInk);
    cd->SetActive(false);
    auto* close = b->gameObject()->AddComponent<IAPPopupCloseButton>();
    close->countDownObj = cd;
    close->countDownCircleImage = ring;
    close->countDownText = seconds;
    return close;
}

struct PopupParts {
    GameObject* root;
    GameObject* panel;
    IAPPopupCloseButton* close;
};
// A purchase popup: a dimmed background that takes taps, the card "IMG_Panel" and its close button.
PopupParts Popup(GameObject* parent, const std::string& name, Vector2 size, const std::string& title, bool topBar) {
    GameObject* root = SceneKit::MakeStretched(name, parent);
    // The dim only blocks taps: these popups close by their close button.
    MakeImage("IMG_BackGround", root, {0, 0}, SceneKit::kCanvasSize, Rgb(0, 0, 0, 204));
    if (topBar) TopBar(root, {0, 600});
    GameObject* panel = MakeImage("IMG_Panel", root, {0, -20}, size, kCardFace, "panel")->gameObject();
    MakeText("TEXT_Title", panel, {0, size.y / 2 - 60}, {size.x - 180, 70}, title, 44, kDark);
    IAPPopupCloseButton* close = CloseButton(panel, {size.x / 2 - 50, size.y / 2 - 50});
    root->SetActive(false);
    return {root, panel, close};
}

void Coupon(GameObject* panel, Vector2 pos) {
    GameObject* coupon = MakePlainImage("IMG_Coupon", panel, pos, {150, 70}, Rgb(240, 84, 96), "bar")->gameObject();
    GameObject* value = MakeRect("IMG_Coupon", coupon, {0, 14}, {140, 34});
    MakeText("TEXT_Value", value, {0, 0}, {140, 34}, "", 26, kInk);
    MakeText("TEXT_Num", coupon, {0, -16}, {140, 28}, "", 20, kInk);
    coupon->SetActive(false);
}

// A popup whose card is the panel itself (the no-ads popups).
PopupParts NoAdsPopup(GameObject* parent, const std::string& name, const std::string& title, const std::string& line) {
    PopupParts p = Popup(parent, name, {600, 640}, title, false);
    GameObject* face = MakeRect("IMG_Card", p.panel, {0, -10}, {600, 520});
    MakePlainImage("IMG_NoAds", face, {0, 110}, {170, 170}, Rgb(240, 130, 60), "circle");
    // The cross strikes through the word, so it belongs to it.
    Text* noAdsWord = MakeText("TEXT_NoAds", face, {0, 110}, {170, 60}, "AD", 60, kInk);
    MakePlainImage("IMG_Cross", noAdsWord->gameObject(), {0, 0}, {180, 16}, kRed, "rect");
    MakeText("TEXT_Description", face, {0, -40}, {520, 100}, line, 30, kSoft);
    BuyButton(face, {0, -180}, {300, 96}, true);
    Coupon(p.panel, {-200, 250});
    return p;
}

// One holiday popup: art, top bar, close and background buttons, one card with its rewards.
GameObject* HolidayPanel(GameObject* parent, const std::string& name, const std::string& title, Color accent, bool hints,
                         const std::string& themeSprite) {
    GameObject* root = SceneKit::MakeStretched(name, parent);
    Image* bg = MakeImage("IMG_BackGround", root, {0, 0}, SceneKit::kCanvasSize, Rgb(0, 0, 0, 204));
    bg->gameObject()->AddComponent<Button>()->transition = Selectable::Transition::None;
    TopBar(root, {0, 600});
    GameObject* panel = MakeImage("IMG_Panel", root, {0, -20}, {640, 860}, kCardFace, "panel")->gameObject();
    MakePlainImage("IMG_Ribbon", panel, {0, 360}, {640, 120}, accent, "bar");
    MakeText("TEXT_Title", panel, {0, 360}, {460, 80}, title, 50, kInk);
    CloseButton(panel, {270, 380});
    GameObject* face = MakeRect("IMG_Card", panel, {0, -40}, {600, 700});
    GameObject* left = MakeImage("IMG_LeftTime", face, {0, 250}, {320, 50}, Rgb(60, 56, 90), "bar")->gameObject();
    MakeText("TEXT_LeftTime", left, {0, 0}, {300, 44}, "", 28, kInk);
    auto reward = [&](const std::string& n, float y, const std::string& sprite, Color color) {
        GameObject* go = MakeImage(n, face, {0, y}, {460, 96}, Rgb(246, 238, 226), "card")->gameObject();
        MakePlainImage("IMG_Icon", go, {-170, 0}, {70, 70}, color, sprite);
        MakeText("TEXT_Num", go, {40, 0}, {340, 70}, "", 36, kDark, TextAnchor::MiddleLeft);
    };
    const bool theme = !themeSprite.empty();
    const float top = theme ? 160 : 130;
    reward("IMG_Coin", top, "coin", kGold);
    if (hints) reward("IMG_Prop_Remind", top - 110, "star", Rgb(255, 150, 60));
    else reward("IMG_SkipTicket", top - 110, "gem", Rgb(120, 220, 255));
    if (theme) {
        GameObject* t = MakeImage("IMG_Theme", face, {0, -60}, {460, 96}, Rgb(246, 238, 226), "card")->gameObject();
        MakePlainImage("IMG_Type", t, {-170, 0}, {70, 70}, Color::white(), themeSprite);
        MakeText("TEXT_Theme", t, {40, 0}, {340, 70}, "Ball theme", 36, kDark, TextAnchor::MiddleLeft);
    }
    BuyButton(face, {0, -250}, {340, 110}, true);
    root->SetActive(false);
    return root;
}

// A flying-items package of the purchase overlay.
GameObject* Package(GameObject* overlay, const std::string& name, const std::string& caption, Color color, bool skipFly) {
    GameObject* root = MakeRect(name, overlay, {0, 60}, {520, 520});
    MakePlainImage("IMG_Box", root, {0, 0}, {300, 260}, color, "card");
    MakeText("TEXT_Caption", root, {0, -200}, {500, 70}, caption, 44, kInk);
    GameObject* fly = MakeRect("Propertybag2_fly", root, {0, 200}, {500, 100});
    MakePlainImage("Coin_fly", fly, {-180, 0}, {70, 70}, kGold, "coin");
    MakePlainImage("Hint_fly", fly, {-60, 0}, {70, 70}, Rgb(255, 150, 60), "star");
    MakePlainImage("Tube_fly", fly, {60, 0}, {70, 70}, kBlue, "plus");
    MakePlainImage("Back_fly", fly, {180, 0}, {70, 70}, Rgb(150, 96, 230), "left");
    if (skipFly) MakePlainImage("SkipTicket_fly", fly, {60, 0}, {70, 70}, Rgb(120, 220, 255), "gem");
    root->SetActive(false);
    return root;
}

// The choice offered before the first interstitial: a dim background, a title, two cards and a tip
// line, each in its own fade group.
void BuildNoAdsChoicePopup(GameObject* parent) {
    GameObject* holder = SceneKit::MakeStretched("NoAdsChoice", parent);
    holder->SetActive(false);
    auto* m = holder->AddComponent<NoAdsChoicePopupManager>();
    GameObject* root = SceneKit::MakeStretched("PANEL_NoAdsChoicePopup", holder);
    Image* bg = MakeImage("IMG_BackGround", root, {0, 0}, SceneKit::kCanvasSize, Rgb(0, 0, 0, 204));
    m->backgroundCanvasGroup = bg->gameObject()->AddComponent<CanvasGroup>();
    GameObject* title = MakeRect("IMG_Title", root, {0, 420}, {640, 160});
    MakeText("TEXT_Title", title, {0, 30}, {640, 80}, "How do you want to play?", 46, kInk);
    MakeText("TEXT_Sub", title, {0, -40}, {640, 50}, "An ad is about to play.", 30, Rgb(196, 208, 236));
    m->titleCanvasGroup = title->AddComponent<CanvasGroup>();
    auto card = [&](const char* name, float x, const char* head, const char* line, Color color, const char* label) {
        GameObject* c = MakeImage(name, root, {x, 40}, {320, 520}, kCardFace, "panel")->gameObject();
        MakeText("TEXT_Head", c, {0, 190}, {290, 60}, head, 36, kDark);
        MakePlainImage("IMG_Icon", c, {0, 50}, {150, 150}, color, "circle");
        MakeText("TEXT_Line", c, {0, -90}, {290, 90}, line, 26, kSoft);
        Button* b = SceneKit::MakeButton("BUT_Choose", c, {0, -200}, {260, 90}, color, "button", label, 34);
        return std::pair<CanvasGroup*, Button*>{c->AddComponent<CanvasGroup>(), b};
    };
    auto withAds = card("IMG_WithAdsCard", -170, "Keep playing", "Watch ads now\nand then.", kBlue, "Play with ads");
    auto noAds = card("IMG_RemoveAdsCard", 170, "Remove ads", "No more forced\nads, ever.", Rgb(240, 130, 60), "Remove ads");
    m->withAdsCardCanvasGroup = withAds.first;
    m->playWithAdsButton = withAds.second;
    m->removeAdsCardCanvasGroup = noAds.first;
    m->removeAdsButton = noAds.second;
    GameObject* tip = MakeRect("IMG_Tip", root, {0, -300}, {640, 60});
    MakeText("TEXT_Tip", tip, {0, 0}, {640, 60}, "You will only be asked once.", 28, Rgb(196, 208, 236));
    m->tipCanvasGroup = tip->AddComponent<CanvasGroup>();
    root->SetActive(false);
    m->popup = root;
    holder->SetActive(true);
}

// The advertisement loading screen: a dim panel with a small television and a remove-ads button.
void BuildAdLoadingPanel(GameObject* parent) {
    GameObject* holder = SceneKit::MakeStretched("AdLoading", parent);
    holder->SetActive(false);
    auto* m = holder->AddComponent<AdLoadingManager>();
    GameObject* panel = MakeImage("IMG_AdLoading", holder, {0, 0}, SceneKit::kCanvasSize, Rgb(0, 0, 0, 204))->gameObject();
    GameObject* tv = MakeRect("TV", panel, {0, 80}, {420, 360});
    MakePlainImage("IMG_TV", tv, {0, 0}, {420, 320}, Rgb(90, 70, 120), "panel");
    MakePlainImage("IMG_ScreenBackground", tv, {-30, 0}, {300, 240}, Rgb(20, 24, 40), "rect");
    MakePlainImage("IMG_Screen", tv, {-30, 0}, {300, 240}, Rgb(80, 200, 255), "rect");
    MakePlainImage("IMG_Num", tv, {-30, 0}, {140, 140}, kNight, "num_3");
    MakePlainImage("IMG_Key", tv, {165, 40}, {40, 40}, kGold, "circle");
    SceneKit::MakeButton("BUT_NoAds", panel, {0, -260}, {320, 96}, Rgb(240, 130, 60), "button", "Remove ads", 36);
    panel->SetActive(false);
    m->adLoadingPanel = panel;
    m->numSprites = {"num_1", "num_2", "num_3"};
    holder->SetActive(true);
}

}  // namespace

IAPStoreManager* Build(GameObject* canvas, GameObject* playUi, GameObject* homePanel) {
    // Built inactive so the manager wakes with every reference set.
    GameObject* holder = SceneKit::MakeStretched(kRootName, canvas);
    holder->SetActive(false);
    auto* store = holder->AddComponent<IAPStoreManager>();

    // ---- Store panel ----
    GameObject* panel = MakeImage("IAPStorePanel", holder, {0, 0}, SceneKit::kCanvasSize, kNight, "background")->gameObject();
    store->iapStorePanel = panel;
    MakeText("TEXT_Title", panel, {0, 520}, {400, 80}, "Shop", 60, kInk);
    store->iapStoreClosePanelButton = SceneKit::MakeButton("BUT_Close", panel, {310, 520}, {84, 84}, kRed, "button", "X", 44);
    TopBar(panel, {0, 610});
    // The list ends under the close button and above the advertisement banner strip.
    GameObject* scrollGo = MakeRect("SCROLL_Item", panel, {0, -66}, {700, 1060});
    auto* scroll = scrollGo->AddComponent<ScrollRect>();
    scroll->horizontal = false;
    scroll->inertia = false;
    GameObject* viewport = SceneKit::MakeStretched("Viewport", scrollGo);
    // Pivot at the top: the content's local y is how far the list is scrolled.
    RT(viewport)->SetPivot({0.5f, 1});
    viewport->AddComponent<RectMask2D>();
    viewport->AddComponent<Image>()->SetColor(Rgb(0, 0, 0, 1));
    struct CardSpec {
        const char* name;
        const char* title;
    };
    const std::vector<CardSpec> order = {
        {"FreeCoin", "Free Coins"},
        {"NoForcedAds", "Remove Ads"},
        {"NoForcedAds24H", "No Ads for 24 Hours"},
        {"ConsumableItemCard_1", "Coin Pack"},
        {"ConsumableItemCard_2", "Coin Pack"},
        {"ConsumableItemCard_3", "Treasure Chest"},
        {"ConsumableBoosterCard_Tube", "Tube Bundle"},
        {"ConsumableBoosterCard_Undo", "Undo Bundle"},
        {"ConsumableBoosterCard_Hint", "Hint Bundle"},
        {"ConsumableSkipTicketCard_1", "Skip-Ad Cards"},
        {"ConsumableSkipTicketCard_2", "Skip-Ad Cards"},
        {"ConsumableSkipTicketCard_3", "Skip-Ad Cards"},
        {"Restore", "Restore Purchases"},
    };
    const float step = 166;
    GameObject* content = MakeRect("Content", viewport, {0, 0}, {700, 20 + step * static_cast<float>(order.size())});
    RT(content)->SetAnchors({0.5f, 1}, {0.5f, 1});
    RT(content)->SetPivot({0.5f, 1});
    RT(content)->SetAnchoredPosition({0, 0});
    scroll->SetViewport(RT(viewport));
    scroll->SetContent(RT(content));
    float y = -10 - 75;
    for (const CardSpec& c : order) {
        const std::string n = c.name;
        Color accent = n.rfind("Consumable", 0) == 0 ? kGold : n.rfind("NoForced", 0) == 0 ? Rgb(240, 130, 60) : kBlue;
        GameObject* root = Card(content, n, y, c.title, accent);
        // Pivot at the card's top: scrolled to, a card rests 40 below the list's top edge.
        RT(root)->SetAnchors({0, 1}, {0, 1});
        RT(root)->SetPivot({0.5f, 1});
        RT(root)->SetAnchoredPosition({350, y + 75});
        GameObject* face = root->Find("IMG_Card");
        if (n == "FreeCoin") {
            MakePlainImage("IMG_Coin", face, {-250, -20}, {70, 70}, kGold, "coin");
            MakeText("TEXT_Description", face, {-120, -20}, {170, 60}, "", 36, kDark, TextAnchor::MiddleLeft);
            GameObject* b = BuyButton(face, {190, 0}, {230, 96}, false, "");
            MakePlainImage("IMG_Play", b->transform()->Find("EnablePair")->gameObject(), {-70, 0}, {30, 30}, kInk, "play");
            b->transform()->Find("EnablePair/TEXT_Price")->gameObject()->GetComponent<Text>()->SetText("   Free");
        } else if (n == "Restore") {
            MakeText("TEXT_Description", face, {-120, -24}, {360, 50}, "Bought before? Get it back.", 24, kSoft, TextAnchor::MiddleLeft);
            Button* b = SceneKit::MakeButton("BUT_Purchase", face, {190, 0}, {230, 96}, kBlue, "button", "Restore", 34);
            (void)b;
        } else if (n.rfind("NoForcedAds", 0) == 0) {
            MakeText("TEXT_Description", face, {-120, -24}, {360, 50},
                     n == "NoForcedAds" ? "No more forced ads, ever" : "No forced ads for a day", 24, kSoft, TextAnchor::MiddleLeft);
            BuyButton(face, {190, 0}, {230, 96}, true);
        } else if (n.rfind("ConsumableItemCard", 0) == 0) {
            CoinPackContents(face, -260, -24, 26);
            BuyButton(face, {225, 0}, {170, 96}, false);
        } else if (n.rfind("ConsumableBoosterCard", 0) == 0) {
            const std::string kind = n.substr(std::string("ConsumableBoosterCard_").size());
            Item(face, "IMG_Prop", {-250, -24}, kind == "Tube" ? "plus" : kind == "Undo" ? "left" : "star", kBlue);
            MakeText("TEXT_Description", face, {-60, -24}, {200, 50}, "", 26, kSoft, TextAnchor::MiddleLeft);
            BuyButton(face, {190, 0}, {230, 96}, false);
        } else {
            Item(face, "IMG_Coin", {-250, -24}, "gem", Rgb(120, 220, 255));
            MakeText("TEXT_Description", face, {-60, -24}, {200, 60}, "", 22, kSoft, TextAnchor::MiddleLeft);
            BuyButton(face, {190, 0}, {230, 96}, false);
        }
        y -= step;
    }
    panel->SetActive(false);

    // ---- Fixed purchase popups ----
    {
        PopupParts p = Popup(holder, "IAPConsumablePackagePopup", {660, 820}, "Coin Packs", true);
        GameObject* list = MakeRect("ConsumableItemList", p.panel, {0, -40}, {620, 640});
        for (int i = 1; i <= 3; ++i) {
            GameObject* root = MakeRect("ConsumableItemCardSmall_" + std::to_string(i), list, {0, 220.f - 210.f * (i - 1)}, {600, 190});
            GameObject* face = MakeImage("IMG_Card", root, {0, 0}, {600, 190}, Rgb(246, 238, 226), "card")->gameObject();
            CoinPackContents(face, -210, 40, 26);
            BuyButton(face, {0, -40}, {260, 84}, false);
        }
        store->iapConsumablePopupPanel = p.root;
        store->iapConsumablePopupCloseButton = p.close;
    }
    {
        PopupParts p = Popup(holder, "IAPConsumableBoosterPopup", {640, 560}, "Booster Deal", true);
        GameObject* list = MakeRect("ConsumableBoosterItemList", p.panel, {0, -40}, {600, 420});
        for (const char* kind : {"Tube", "Undo", "Hint"}) {
            GameObject* root = MakeRect(std::string("ConsumableBoosterCardSmall_") + kind, list, {0, 0}, {600, 420});
            GameObject* face = MakeRect("IMG_Card", root, {0, 0}, {600, 420});
            const std::string k = kind;
            GameObject* prop = MakeRect("IMG_Prop", face, {0, 110}, {200, 130});
            MakePlainImage("IMG_Icon", prop, {0, 10}, {100, 100}, kBlue, k == "Tube" ? "plus" : k == "Undo" ? "left" : "star");
            MakeText("TEXT_Num", prop, {70, -50}, {100, 50}, "", 36, kDark);
            MakeText("TEXT_Description", face, {0, -30}, {560, 110}, "", 30, kSoft);
            BuyButton(face, {0, -150}, {280, 90}, false);
        }
        store->iapConsumableBoosterPopupPanel = p.root;
        store->iapConsumableBoosterPopupCloseButton = p.close;
    }
    {
        PopupParts p = Popup(holder, "IAPConsumableSkipTicketPopup", {660, 820}, "Skip-Ad Cards", true);
        GameObject* list = MakeRect("ConsumableSkipTicketList", p.panel, {0, -40}, {620, 640});
        for (int i = 1; i <= 3; ++i) {
            GameObject* root = MakeRect("ConsumableSkipTicketCardSmall_" + std::to_string(i), list, {0, 220.f - 210.f * (i - 1)}, {600, 190});
            GameObject* face = MakeImage("IMG_Card", root, {0, 0}, {600, 190}, Rgb(246, 238, 226), "card")->gameObject();
            Item(face, "IMG_Coin", {-160, 0}, "gem", Rgb(120, 220, 255), 34, 110);
            MakeText("TEXT_Description", face, {-40, 0}, {10, 10}, "", 10, kSoft);
            BuyButton(face, {150, 0}, {240, 90}, false);
        }
        store->iapConsumableSkipTicketPopupPanel = p.root;
        store->iapConsumableSkipTicketPopupCloseButton = p.close;
    }
    {
        PopupParts p = NoAdsPopup(holder, "IAPConsumable24hNoAdsPopup", "No Ads for a Day", "Play 24 hours without forced ads.");
        store->iapConsumableSpecPopupPanel = p.root;
        store->iapConsumableSpecPopupCloseButton = p.close;
    }
    {
        PopupParts p = NoAdsPopup(holder, "IAPNonConsumableNoAdsPopup", "Remove Ads", "Never see a forced ad again.");
        store->iapNonconsumablePopupPanel = p.root;
        store->iapNonconsumablePopupCloseButton = p.close;
    }

    // ---- Holiday popups under one parent ----
    GameObject* holidays = SceneKit::MakeStretched("IAPHolidayBundlePopups", holder);
    HolidayPanel(holidays, "PANEL_IAPHolidayBundlePopup_BlackFriday", "Black Friday", Rgb(40, 40, 48), true, "");
    HolidayPanel(holidays, "PANEL_IAPHolidayBundlePopup_Christmas", "Christmas", Rgb(200, 50, 60), true, "");
    HolidayPanel(holidays, "PANEL_IAPHolidayBundlePopup_WorldCup", "World Cup", Rgb(40, 150, 80), false, "ball_soccer");
    HolidayPanel(holidays, "PANEL_IAPHolidayBundlePopup_Weekend", "Weekend Pack", Rgb(90, 110, 230), false, "");
    GameObject* sortBowl = HolidayPanel(holidays, "PANEL_IAPHolidayBundlePopup_SortBowl", "Sort Bowl", Rgb(230, 120, 40), false, "ball_bolt");
    store->iapConsumableHolidayBundlePopupPanel = sortBowl;

    // ---- Restore and deferred panels ----
    {
        SceneKit::Popup p = SceneKit::MakePopupFrame("IAPRestorePopup", holder, {600, 460}, "Restore");
        auto line = [&](const char* name, const char* text) {
            GameObject* go = MakeText(name, p.panel, {0, -10}, {520, 160}, text, 32, kDark)->gameObject();
            go->SetActive(false);
            return go;
        };
        store->iapRestoreStartSuccessText = line("TEXT_StartSuccess", "Looking for your purchases...");
        store->iapRestoreStartErrorText = line("TEXT_StartError", "Restoring is not available on this device.");
        store->iapRestoreEndSuccessText = line("TEXT_EndSuccess", "Your purchases are back!");
        store->iapRestoreEndErrorText = line("TEXT_EndError", "Nothing could be restored.\nPlease try again later.");
        store->iapRestoreCloseButton = p.exit;
        p.root->SetActive(false);
        store->iapRestorePanel = p.root;
    }
    {
        SceneKit::Popup p = SceneKit::MakePopupFrame("IAPDeferedPopup", holder, {600, 460}, "Almost there");
        MakeText("TEXT_Info", p.panel, {0, -10}, {520, 180},
                 "Your purchase is waiting for approval.\nIt arrives as soon as it is approved.", 30, kDark);
        store->iapDeferedCloseButton = p.exit;
        p.root->SetActive(false);
        store->iapDeferedPanel = p.root;
    }

    // ---- Purchase overlay (on top of the store) ----
    {
        Image* overlay = MakeImage("IAPPurchasePanel", holder, {0, 0}, SceneKit::kCanvasSize, Rgb(0, 0, 0, 204));
        GameObject* o = overlay->gameObject();
        MakeText("TEXT_Purchasing", o, {0, 0}, {600, 80}, "Purchasing...", 48, kInk);
        GameObject* fail = MakeImage("IMG_Fail", o, {0, 0}, {560, 400}, kCardFace, "panel")->gameObject();
        MakeText("TEXT_Title", fail, {0, 110}, {480, 70}, "Purchase failed", 44, kDark);
        MakeText("TEXT_Info", fail, {0, 10}, {480, 90}, "Nothing was charged.\nPlease try again.", 30, kSoft);
        SceneKit::MakeButton("BUT_Exit", fail, {0, -120}, {240, 90}, kBlue, "button", "OK", 40);
        Package(o, "Propertybag1", "Treasure chest!", Rgb(180, 110, 50), false);
        Package(o, "Propertybag2", "Thank you!", Rgb(230, 170, 60), false);
        GameObject* noAds = MakeRect("RemoveForcedAds", o, {0, 60}, {520, 400});
        MakePlainImage("IMG_NoAds", noAds, {0, 40}, {220, 220}, Rgb(240, 130, 60), "circle");
        Text* noAdsWord = MakeText("TEXT_NoAds", noAds, {0, 40}, {220, 80}, "AD", 80, kInk);
        MakePlainImage("IMG_Cross", noAdsWord->gameObject(), {0, 0}, {240, 20}, kRed, "rect");
        MakeText("TEXT_Caption", noAds, {0, -140}, {500, 70}, "Ads removed!", 44, kInk);
        for (int i = 1; i <= 3; ++i) {
            GameObject* t = MakeRect("SkipTicket" + std::to_string(i), o, {0, 60}, {520, 400});
            for (int k = 0; k < i; ++k)
                MakePlainImage("IMG_Card" + std::to_string(k), t, {-70.f * (i - 1) / 2 + 70.f * k, 40}, {150, 190}, Rgb(120, 220, 255), "card");
            MakeText("TEXT_Caption", t, {0, -140}, {500, 70}, "Skip-Ad Cards!", 44, kInk);
        }
        GameObject* gift = Package(o, "HolidayBundle", "Holiday bundle!", Rgb(200, 50, 60), true);
        GameObject* giftNoAds = MakeImage("RemoveForcedAds", gift, {-170, -40}, {90, 90}, Rgb(240, 130, 60), "circle")->gameObject();
        MakeText("TEXT_NoAds", giftNoAds, {0, 0}, {90, 40}, "AD", 34, kInk);
        GameObject* themeUnlock = MakeRect("ThemeUnlock", gift, {170, -40}, {110, 110});
        MakePlainImage("IMG_Theme", themeUnlock, {0, 0}, {100, 100}, Color::white(), "ball");
        o->SetActive(false);
        store->iapPurchasePanel = o;
    }

    // ---- Play screen buttons ----
    if (playUi) {
        // In the row of event buttons under the top bar, beside the daily tasks.
        Button* storeButton = SceneKit::MakeButton("BUT_Store", playUi, {180, PlayScene::kEventRowY}, {84, 84}, kGreen, "button");
        MakePlainImage("IMG_Icon", storeButton->gameObject(), {0, 8}, {46, 46}, kGold, "coin");
        MakeText("TEXT_Label", storeButton->gameObject(), {0, -28}, {84, 24}, "Shop", 22, kInk);
        GameObject* coupon = MakePlainImage("Coupon", storeButton->gameObject(), {-20, -56}, {120, 34}, Rgb(240, 84, 96), "bar")->gameObject();
        GameObject* couponTime = MakeRect("IMG_CouponLeftTime", coupon, {0, 0}, {120, 34});
        MakeText("TEXT_LeftTime", couponTime, {0, 0}, {116, 30}, "", 20, kInk);
        coupon->SetActive(false);
        store->iapStoreOpenPanelButton = storeButton;
        if (GameObject* coins = playUi->Find("IMG_Coins")) {
            // Inside the counter's right end (the settings gear stands just right of it): the icon
            // and the number move left to make room.
            Button* add = SceneKit::MakeButton("BUT_Add", coins, {60, 0}, {40, 40}, kGreen, "circle");
            MakePlainImage("IMG_Plus", add->gameObject(), {0, 0}, {24, 24}, kInk, "plus");
            if (GameObject* icon = coins->FindChild("IMG_Icon")) RT(icon)->SetAnchoredPosition({-60, 0});
            if (GameObject* num = coins->FindChild("TEXT_Num")) {
                RT(num)->SetAnchoredPosition({2, 0});
                RT(num)->SetSizeDelta({74, 56});
            }
            store->dailyCoinOpenPanelButton = add;
        }
    }
    // ---- Home panel: holiday-bundle button and the remove-ads hints ----
    if (homePanel) {
        GameObject* layout = MakeRect("HolidayBundleLayout", homePanel, {-270, 420}, {140, 160});
        Button* h = SceneKit::MakeButton("BUT_HolidayBundle", layout, {0, 10}, {130, 130}, Rgb(200, 50, 60), "button");
        MakePlainImage("IMG_Icon", h->gameObject(), {0, 10}, {80, 80}, kGold, "star");
        GameObject* left = MakeImage("IMG_LeftTime", h->gameObject(), {0, -70}, {150, 36}, Rgb(22, 30, 58, 230), "bar")->gameObject();
        MakeText("TEXT_LeftTime", left, {0, 0}, {146, 32}, "", 20, kInk);
        layout->SetActive(false);
        store->iapHolidayBundleButton = h;
        store->iapHolidayBundleBlackFridayLobbySprite = "gem";
        store->iapHolidayBundleChristmasLobbySprite = "ball_snow";
        store->iapHolidayBundleWorldCupLobbySprite = "ball_soccer";
        store->iapHolidayBundleWeekendLobbySprite = "star";
        store->iapHolidayBundleSortBowlLobbySprite = "ball_bolt";
        auto hint = [&](const char* name, const char* text) {
            Image* img = MakePlainImage(name, homePanel, {0, -420}, {560, 80}, Rgb(22, 30, 58, 235), "panel");
            MakeText("TEXT_Remind", img->gameObject(), {0, 0}, {540, 70}, text, 28, kInk);
            img->gameObject()->SetActive(false);
            return img->gameObject();
        };
        store->iapNotReadyReminder = hint("IMG_IapNotReady", "The shop is not ready yet. Try again soon.");
        store->iapNotAvailableReminder = hint("IMG_IapNotAvailable", "Ads are already removed. Enjoy!");
    }
    holder->SetActive(true);
    BuildNoAdsChoicePopup(canvas);
    BuildAdLoadingPanel(canvas);
    return store;
}

}  // namespace StorePanels
