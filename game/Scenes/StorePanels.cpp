/*
 * Builds the store's interface in code: the shop panel with its scrolling list, the purchase and
 * holiday popups, the restore and waiting panels, the purchase overlay, and the buttons on the
 * play screen and home panel that lead to them. Small helpers create a piece of the node tree and
 * return a struct of pointers into it; the Hand overloads copy those pointers into the store's
 * card and popup fields, and one Parts value gathers them. Build makes the holder inactive, runs
 * the builders, moves Parts into the manager and activates the holder last. The tables kStoreCards
 * and kHolidayPopups decide which list cards and holiday popups exist. The no-ads choice and the
 * ad loading screen are made afterwards, under holders and managers of their own.
 */
#include "Scenes/StorePanels.h"
#include "Scripts/PopupView.h"

#include <iterator>
#include <string>
#include <vector>

#include "Scenes/PlayRows.h"
#include "Scenes/SceneKit.h"
#include "Scripts/IAPPopupCloseButton.h"
#include "Scripts/Ad/AdLoadingManager.h"
#include "Scripts/IAPStoreManager.h"
#include "Scripts/NoAdsChoicePopupManager.h"
#include "Scenes/Palette.h"
#include "engine/ui/UI.h"

namespace StorePanels {

using namespace engine;
using SceneKit::MakeImage;
using SceneKit::MakePlainImage;
using SceneKit::MakeRect;
using SceneKit::MakeText;
using Store = IAPStoreManager;

namespace {

// Callers use the result without a check, so the object must already have a RectTransform.
RectTransform* RT(GameObject* go) { return go->GetComponent<RectTransform>(); }

// The buy button's parts: the price displays in their enable, disable and discount pairs (and the
// owned pair for products bought once).
struct BuyParts {
    // The pairs are sibling nodes stacked on the same spot of one button, so a change of state is
    // a change of which node is active. unlocked and unlockedText stay null when the button is
    // built without its owned pair.
    Button* button = nullptr;
    GameObject *enable = nullptr, *disable = nullptr, *discount = nullptr, *unlocked = nullptr;
    Text *price = nullptr, *disabledPrice = nullptr, *newPrice = nullptr, *oldPrice = nullptr, *unlockedText = nullptr;
    Image* strike = nullptr;
};
// Starts in the waiting state: the disable pair is the one left active, and the button takes no
// taps. Whoever fills in the price must both switch the pair and make the button interactable.
// disabledText is what shows until then.
BuyParts BuyButton(GameObject* card, Vector2 pos, Vector2 size, bool withUnlocked, const std::string& disabledText = "...") {
    BuyParts p;
    p.button = SceneKit::MakeButton("BUT_Purchase", card, pos, size, Palette::kGreen, "button");
    GameObject* go = p.button->gameObject();
    p.enable = MakeRect("EnablePair", go, {0, 0}, size);
    p.price = MakeText("TEXT_Price", p.enable, {0, 0}, {size.x - 16, size.y - 10}, "", 34, Palette::kWhite);
    p.disable = MakeRect("DisablePair", go, {0, 0}, size);
    MakePlainImage("IMG_Grey", p.disable, {0, 0}, size, Palette::kGrey, "button");
    p.disabledPrice = MakeText("TEXT_Price", p.disable, {0, 0}, {size.x - 16, size.y - 10}, disabledText, 30, Palette::kWhite);
    p.discount = MakeRect("DiscountPair", go, {0, 0}, size);
    // The base price, struck through, above the discounted one; the two boxes apart.
    p.newPrice = MakeText("TEXT_NewPrice", p.discount, {0, -15}, {size.x - 16, 40}, "", 32, Palette::kWhite);
    // The new price covers y -35 to 5 and this one 6 to 36, so a larger font or box on either
    // needs both offsets moved. The strike is a child of the old price and goes wherever that text
    // goes.
    p.oldPrice = MakeText("TEXT_OldPrice", p.discount, {0, 21}, {size.x - 16, 30}, "", 24, Palette::kMint);
    p.strike = MakePlainImage("IMG_StrikeThrough", p.oldPrice->gameObject(), {0, 0}, {60, 4}, Palette::kStrikeRed, "rect");
    p.enable->SetActive(false);
    p.discount->SetActive(false);
    if (withUnlocked) {
        p.unlocked = MakeRect("UnlockedPair", go, {0, 0}, size);
        MakePlainImage("IMG_Owned", p.unlocked, {0, 0}, size, Palette::kSteelBlue, "button");
        p.unlockedText = MakeText("TEXT_Price", p.unlocked, {0, 0}, {size.x - 16, size.y - 10}, "", 30, Palette::kWhite);
        p.unlocked->SetActive(false);
    }
    // Blocks purchases until the store has put a price on the card; the grey pair alone would
    // change the look but not stop a tap.
    p.button->SetInteractable(false);
    return p;
}
// A card on its root, its buy button handed over.
void Hand(Store::BasicCard& card, GameObject* root, const BuyParts& b) {
    // Copies pointers and changes no node, so the card shows whatever state BuyButton left. root
    // is the node that stands for the whole card, which in the no-ads and holiday popups is the
    // popup's panel.
    card.rootTrans = root;
    card.buyButton = b.button;
    card.enableShowPair = b.enable;
    card.disableShowPair = b.disable;
    card.discountShowPair = b.discount;
    card.priceText = b.price;
    card.discountNewPriceText = b.newPrice;
    card.discountOldPriceText = b.oldPrice;
    card.discountOldPriceStrikeThroughImage = b.strike;
}
void Hand(Store::NonConsumableCard& card, GameObject* root, const BuyParts& b) {
    // The cast picks the BasicCard overload. Without it the call would match this same function
    // again and recurse without end.
    Hand(static_cast<Store::BasicCard&>(card), root, b);
    // Needs a button built with withUnlocked true; otherwise both fields receive null.
    card.unlockedShowPair = b.unlocked;
    card.unlockedShowText = b.unlockedText;
}

// An item icon with its number "<name>/TEXT_Num", which it answers.
Text* Item(GameObject* parent, const std::string& name, Vector2 pos, const std::string& sprite, Color color, int fontSize = 30,
           float textWidth = 70) {
    // The offsets keep the number's left edge at x -13 for whatever textWidth is given, while the
    // icon moves left as the text grows. With 70 the icon is centred at -32 and the text at 22;
    // with 110 they are at -52 and 42, and 42 - 55 is again -13.
    GameObject* go = MakeRect(name, parent, pos, {40 + textWidth, 60});
    MakePlainImage("IMG_Icon", go, {-textWidth / 2 + 3, 0}, {44, 44}, color, sprite);
    return MakeText("TEXT_Num", go, {22 + (textWidth - 70) / 2, 0}, {textWidth, 50}, "", fontSize, Palette::kDarkInk, TextAnchor::MiddleLeft);
}

// A store card: root node, its face "IMG_Card" holding the title and the buy button.
struct CardParts {
    // root is what the store gets as the card's node and what the list positions; the contents
    // hang on face, so they use coordinates from the centre of the card's picture.
    GameObject* root;
    GameObject* face;
};
// The 660 by 150 size is relied on elsewhere: StoreListCard adds 75, half the height, to find the
// top edge, and kCardStep leaves 16 between cards. x 350 is the middle of the 700 wide content.
// The title's box starts at -310, exactly where the accent stripe ends.
CardParts Card(GameObject* content, const std::string& name, float y, const std::string& title, Color accent) {
    GameObject* root = MakeRect(name, content, {350, y}, {660, 150});
    GameObject* face = MakeImage("IMG_Card", root, {0, 0}, {660, 150}, Palette::kCardFace, "card")->gameObject();
    MakePlainImage("IMG_Stripe", face, {-318, 0}, {16, 130}, accent, "bar");
    MakeText("TEXT_Title", face, {-150, 44}, {320, 44}, title, 30, Palette::kDarkInk, TextAnchor::MiddleLeft);
    return {root, face};
}

// Lays four items in a row to the right of x0, on one height. The coin item has a wider number, so
// it takes 150 and ends at x0 + 95, where the 110 wide booster item begins; the boosters then
// follow 100 apart. The store list passes x0 -260, which puts the coin at -240 and the last item
// at 90.
void CoinPackContents(Store::ConsumableCard& card, GameObject* face, float x0, float y, int fontSize) {
    card.coinText = Item(face, "IMG_Coin", {x0 + 20, y}, "coin", Palette::kGold, fontSize, 110);
    card.addText = Item(face, "IMG_Prop_Add", {x0 + 150, y}, "plus", Palette::kBlue, fontSize);
    card.backText = Item(face, "IMG_Prop_Back", {x0 + 250, y}, "left", Palette::kViolet, fontSize);
    card.remindText = Item(face, "IMG_Prop_Remind", {x0 + 350, y}, "star", Palette::kHintOrange, fontSize);
}

// A coupon badge "IMG_Coupon": the discount over the time left, hidden until a coupon runs.
struct CouponParts {
    // root is the node to show or hide; the two texts live under it and follow it.
    GameObject* root;
    Text* discount;
    Text* leftTime;
};
// The text heights are fixed: the discount reaches up to y 31 and the time down to -30, so a badge
// should be at least 62 high. The callers use 66 and 70. leftTimeWidth is passed apart from size
// so that the caller can fit the running clock to its badge.
CouponParts Coupon(GameObject* parent, Vector2 pos, Vector2 size, float leftTimeWidth) {
    GameObject* coupon = MakePlainImage("IMG_Coupon", parent, pos, size, Palette::kCoral, "bar")->gameObject();
    GameObject* value = MakeRect("IMG_Coupon", coupon, {0, 14}, {size.x - 10, 34});
    Text* discount = MakeText("TEXT_Value", value, {0, 0}, {size.x - 10, 34}, "", 26, Palette::kWhite);
    Text* leftTime = MakeText("TEXT_Num", coupon, {0, -16}, {leftTimeWidth, 28}, "", 20, Palette::kWhite);
    // The badge is hidden as a whole, so a discount or time written early stays out of sight until
    // root is activated.
    coupon->SetActive(false);
    return {coupon, discount, leftTime};
}

// Writes into the three separate fields the store keeps for one coupon place. The top bar and the
// two no-ads popups have different field names for them, hence the references instead of a struct.
void Hand(const CouponParts& c, Ref<GameObject>& coupon, Ref<Text>& discount, Ref<Text>& leftTime) {
    coupon = c.root;
    discount = c.discount;
    leftTime = c.leftTime;
}

// The owned-balance bar: coins, three boosters, skip-ad cards and the coupon badge.
Store::TopPropInfo TopBar(GameObject* parent, Vector2 pos) {
    // Filled through pointers while the slots are made, then returned by value; the pointers in
    // slots end with this call, so nothing refers to the local afterwards.
    Store::TopPropInfo info;
    // Along the top edge of the screen, whatever its height.
    GameObject* bar =
        SceneKit::PinTo(MakeImage("IMG_TopPropInfo", parent, pos, {720, 80}, Palette::WithAlpha(Palette::kPlate, 230), "bar")->gameObject(), SceneKit::Edge::Top);
    info.root = bar;
    // Ties one balance to its node name, picture, tint, place and the field that receives its
    // text, so a new balance is one more row. text points into info and must not be null, as the
    // loop writes through it.
    struct Slot {
        const char* name;
        const char* sprite;
        Color color;
        float x;
        Ref<Text>* text;
    } slots[] = {{"IMG_Coin", "coin", Palette::kGold, -280, &info.coinText},
                 {"IMG_Prop_Add", "plus", Palette::kBlue, -160, &info.addText},
                 {"IMG_Prop_Back", "left", Palette::kViolet, -60, &info.backText},
                 {"IMG_Prop_Remind", "star", Palette::kHintOrange, 40, &info.remindText},
                 {"IMG_SkipTicket", "gem", Palette::kTicketBlue, 140, &info.skipTicketText}};
    // The test x < -200 singles out the coin slot, which needs room for a longer number: it is 140
    // wide against 96. The slots then run from -350 to -210 for coins, -208 to -112 for the next,
    // and so on up to 188, leaving 225 to 355 for the coupon on the 720 wide bar. Moving another
    // slot left of -200 would turn it into a wide one too.
    for (const Slot& s : slots) {
        GameObject* go = MakeRect(s.name, bar, {s.x, 0}, {s.x < -200 ? 140.f : 96.f, 60});
        MakePlainImage("IMG_Icon", go, {s.x < -200 ? -48.f : -28.f, 0}, {38, 38}, s.color, s.sprite);
        *s.text = MakeText("TEXT_Num", go, {s.x < -200 ? 20.f : 18.f, 0}, {s.x < -200 ? 96.f : 56.f, 50}, "0", 28, Palette::kWhite,
                           TextAnchor::MiddleLeft);
    }
    Hand(Coupon(bar, {290, 0}, {130, 66}, 124), info.coupon, info.couponDiscountText, info.couponLeftTimeText);
    return info;
}

// The close button of a purchase popup with its countdown ring.
IAPPopupCloseButton* CloseButton(GameObject* panel, Vector2 pos) {
    // The cross is a picture, so the countdown ring lies over it while the button waits.
    Button* b = SceneKit::MakeButton("BUT_Exit", panel, pos, {76, 76}, Palette::kCloseRed, "button");
    // Made before the countdown plate, which at 76 square is larger than the cross and covers it
    // while active.
    MakePlainImage("IMG_Cross", b->gameObject(), {0, 0}, {40, 40}, Palette::kWhite, "close");
    // The node names here come from IAPPopupCloseButton's own constants, so the tree and that
    // class keep the same names if the constants change. The ring is a child of the plate and the
    // seconds a child of the ring, so one SetActive on the plate shows or hides the whole
    // countdown.
    GameObject* cd = MakeImage(IAPPopupCloseButton::kCountDownPath, b->gameObject(), {0, 0}, {76, 76}, Palette::kNightInk, "circle")->gameObject();
    Image* ring = MakePlainImage(IAPPopupCloseButton::kProgressPath, cd, {0, 0}, {70, 70}, Palette::kGold, "circle");
    // Radial fill lets the circle be drawn as a sector, so the remaining time can be shown by
    // changing the fill amount instead of the size. The ring is 70 wide on a 76 plate, which
    // leaves a dark rim of 3 around it.
    ring->SetType(Image::Type::Filled);
    ring->SetFillMethod(Image::FillMethod::Radial360);
    Text* seconds = MakeText(IAPPopupCloseButton::kSecondsPath, ring->gameObject(), {0, 0}, {60, 60}, "", 36, Palette::kWhite);
    cd->SetActive(false);
    auto* close = b->gameObject()->AddComponent<IAPPopupCloseButton>();
    close->countDownObj = cd;
    close->countDownCircleImage = ring;
    close->countDownText = seconds;
    return close;
}

// Carries a finished popup from Popup to the Hand overload that gives it to the store. panel()
// reads the frame, so it is of use only once Popup has filled it in.
struct PopupParts {
    GameObject* root;
    Store::PopupFrame frame;
    Store::TopPropInfo bar;  // empty without a top bar
    IAPPopupCloseButton* close;
    GameObject* panel() const { return frame.panel.Get(); }
};
// A purchase popup: a dimmed background that takes taps, the card "IMG_Panel" and its close button.
PopupParts Popup(GameObject* parent, const std::string& name, Vector2 size, const std::string& title, bool topBar) {
    // The empty braces matter: root and close are plain pointers without initialisers and would
    // otherwise start with garbage.
    PopupParts p{};
    p.root = SceneKit::MakeStretched(name, parent);
    // The dim only blocks taps: these popups close by their close button.
    p.frame.background = SceneKit::Filled(MakeImage("IMG_BackGround", p.root, {0, 0}, SceneKit::kCanvasSize, Palette::kDeepDim));
    if (topBar) p.bar = TopBar(p.root, {0, 600});
    GameObject* panel = MakeImage("IMG_Panel", p.root, {0, -20}, size, Palette::kCardFace, "panel")->gameObject();
    p.frame.panel = panel;
    // The title is 180 narrower than the panel to stay clear of the close button. On a 660 wide
    // panel it ends at x 240 and the button begins at 242, so a larger button needs a narrower
    // title.
    MakeText("TEXT_Title", panel, {0, size.y / 2 - 60}, {size.x - 180, 70}, title, 44, Palette::kDarkInk);
    p.close = CloseButton(panel, {size.x / 2 - 50, size.y / 2 - 50});
    // Popups start hidden on their own root, so they stay closed when Build activates the holder
    // above them.
    p.root->SetActive(false);
    return p;
}

// A popup whose card is the panel itself (the no-ads popups), with its coupon badge.
struct NoAdsParts {
    // Holds the three groups that are handed to the store separately: the popup's frame, its
    // single card's button and its coupon.
    PopupParts popup;
    BuyParts buy;
    CouponParts coupon;
};
// Shared by the permanent and the 24-hour offer, which differ in node name, title and line. The
// buy button is built with an owned pair, because both are handed to cards that can show the
// product as already active.
NoAdsParts NoAdsPopup(GameObject* parent, const std::string& name, const std::string& title, const std::string& line) {
    NoAdsParts p;
    p.popup = Popup(parent, name, {600, 640}, title, false);
    GameObject* face = MakeRect("IMG_Card", p.popup.panel(), {0, -10}, {600, 520});
    MakePlainImage("IMG_NoAds", face, {0, 110}, {170, 170}, Palette::kNoAdsOrange, "circle");
    // The cross strikes through the word, so it belongs to it.
    Text* noAdsWord = MakeText("TEXT_NoAds", face, {0, 110}, {170, 60}, "AD", 60, Palette::kWhite);
    MakePlainImage("IMG_Cross", noAdsWord->gameObject(), {0, 0}, {180, 16}, Palette::kCloseRed, "rect");
    MakeText("TEXT_Description", face, {0, -40}, {520, 100}, line, 30, Palette::kMutedInk);
    // Belongs to face, which sits 10 below the panel's centre, whereas the coupon below is placed
    // on the panel itself. The two sets of coordinates therefore differ by 10 in y.
    p.buy = BuyButton(face, {0, -180}, {300, 96}, true);
    // Beside the picture, clear of the title (over it, it hid the title's first word).
    p.coupon = Coupon(p.popup.panel(), {190, 150}, {150, 70}, 140);
    return p;
}

// A popup's parts handed to the store: its root, frame and close button, and its bar if it has one.
void Hand(const PopupParts& p, PopupView& popup, Store::PopupFrame& frame, Ref<IAPPopupCloseButton>& close,
          Store::TopPropInfo* bar = nullptr) {
    // bar stays null for the no-ads popups, which are made without a top bar. A popup built with
    // topBar true has to pass its field here, or the balances on its bar are not known to the
    // store.
    popup = p.root;
    frame = p.frame;
    close = p.close;
    if (bar) *bar = p.bar;
}

// Row i (from 1) of a popup's list of three cards: "<name>/IMG_Card".
CardParts RowCard(GameObject* list, const std::string& name, int i) {
    // Rows step down by 210 for cards 190 high, a gap of 20: i = 1, 2, 3 gives y 220, 10 and -200.
    // In the 640 high list that spans 315 down to -295, so a fourth row would need a taller list
    // and panel. Counting from 0 would put the first card above the list.
    GameObject* root = MakeRect(name, list, {0, 220.f - 210.f * static_cast<float>(i - 1)}, {600, 190});
    return {root, MakeImage("IMG_Card", root, {0, 0}, {600, 190}, Palette::kStoreCard, "card")->gameObject()};
}

// One holiday popup: art, top bar, close and background buttons, one card with its rewards.
Store::HolidayBundleView HolidayPanel(GameObject* parent, const std::string& name, const std::string& title, Color accent, bool hints,
                                      const std::string& themeSprite) {
    // Assembles its own frame instead of calling Popup, because here the background carries a
    // button and a ribbon lies behind the title. The bar, the close button and the buy button come
    // from the same helpers as in the other popups.
    Store::HolidayBundleView v;
    GameObject* root = SceneKit::MakeStretched(name, parent);
    PopupStack::Track(root, PopupLayer::Popup);
    v.panel = root;
    Image* bg = SceneKit::Filled(MakeImage("IMG_BackGround", root, {0, 0}, SceneKit::kCanvasSize, Palette::kDeepDim));
    v.frame.background = bg;
    // This dim can be tapped as a button, unlike the one made by Popup. The transition is switched
    // off so that a press does not tint the full-screen picture.
    Button* bgButton = bg->gameObject()->AddComponent<Button>();
    bgButton->transition = Selectable::Transition::None;
    v.backgroundButton = bgButton;
    v.topPropInfo = TopBar(root, {0, 600});
    GameObject* panel = MakeImage("IMG_Panel", root, {0, -20}, {640, 860}, Palette::kCardFace, "panel")->gameObject();
    v.frame.panel = panel;
    MakePlainImage("IMG_Ribbon", panel, {0, 360}, {640, 120}, accent, "bar");
    MakeText("TEXT_Title", panel, {0, 360}, {460, 80}, title, 50, Palette::kWhite);
    v.closeButton = CloseButton(panel, {270, 380});
    // Filled as a local and moved into the view's list at the end. The reward lambda writes into
    // it by reference, so every reward has to be added before that move.
    Store::ConsumableHolidayBundleCard card;
    GameObject* face = MakeRect("IMG_Card", panel, {0, -40}, {600, 700});
    GameObject* left = MakeImage("IMG_LeftTime", face, {0, 250}, {320, 50}, Palette::kNightInk, "bar")->gameObject();
    card.leftTimeText = MakeText("TEXT_LeftTime", left, {0, 0}, {300, 44}, "", 28, Palette::kWhite);
    auto reward = [&](IAPManager::HolidayBundleRewardType type, const std::string& n, float y, const std::string& sprite, Color color) {
        GameObject* go = MakeImage(n, face, {0, y}, {460, 96}, Palette::kStoreCard, "card")->gameObject();
        MakePlainImage("IMG_Icon", go, {-170, 0}, {70, 70}, color, sprite);
        Text* num = MakeText("TEXT_Num", go, {40, 0}, {340, 70}, "", 36, Palette::kDarkInk, TextAnchor::MiddleLeft);
        // Keyed by reward type: a second reward of the same type would replace this entry while
        // the first node stayed on the card with no one to write its number.
        card.rewardViewDict[type] = {go, num};
    };
    using Reward = IAPManager::HolidayBundleRewardType;
    // The theme adds a third row, so the rows start higher to make room. With a theme they sit at
    // 160, 50 and -60; without one at 130 and 20. The step of 110 leaves 14 between rows 96 high,
    // and the lowest edge, -108, stays above the buy button's top at -195.
    const bool theme = !themeSprite.empty();
    const float top = theme ? 160 : 130;
    reward(Reward::Coin, "IMG_Coin", top, "coin", Palette::kGold);
    if (hints) reward(Reward::HintBooster, "IMG_Prop_Remind", top - 110, "star", Palette::kHintOrange);
    else reward(Reward::SkipTicket, "IMG_SkipTicket", top - 110, "gem", Palette::kTicketBlue);
    if (theme) {
        GameObject* t = MakeImage("IMG_Theme", face, {0, -60}, {460, 96}, Palette::kStoreCard, "card")->gameObject();
        MakePlainImage("IMG_Type", t, {-170, 0}, {70, 70}, Palette::kWhite, themeSprite);
        MakeText("TEXT_Theme", t, {40, 0}, {340, 70}, "Ball theme", 36, Palette::kDarkInk, TextAnchor::MiddleLeft);
        // Set only along with the theme row, so the sprite in the view and the row on the card
        // agree. The row's text is fixed and has no entry in rewardViewDict.
        v.specialBallThemeRewardSprite = themeSprite;
    }
    // The card's root is the whole panel, not face, so showing or hiding the card acts on the
    // ribbon, title and close button as well.
    Hand(card, panel, BuyButton(face, {0, -250}, {340, 110}, true));
    v.cardList.push_back(std::move(card));
    root->SetActive(false);
    return v;
}

// A flying-items package of the purchase overlay.
Store::OverlayPackage Package(GameObject* overlay, const std::string& name, const std::string& caption, Color color,
                              const char* figure, bool skipFly) {
    // Makes one large picture with a caption and a row of small reward icons above it. The figure
    // is a sprite name such as "package_gift", tinted with color. The root starts hidden, so the
    // overlay opens without a package until one is chosen.
    Store::OverlayPackage p;
    GameObject* root = MakeRect(name, overlay, {0, 60}, {520, 520});
    p.root = root;
    MakePlainImage("IMG_Box", root, {0, 0}, {320, 320}, color, figure);
    MakeText("TEXT_Caption", root, {0, -200}, {500, 70}, caption, 44, Palette::kWhite);
    // The row has this node name in each package, whatever the package itself is called, so a
    // search by name must start from the package's root.
    GameObject* fly = MakeRect("Propertybag2_fly", root, {0, 200}, {500, 100});
    p.coinFly = MakePlainImage("Coin_fly", fly, {-180, 0}, {70, 70}, Palette::kGold, "coin")->gameObject();
    p.hintFly = MakePlainImage("Hint_fly", fly, {-60, 0}, {70, 70}, Palette::kHintOrange, "star")->gameObject();
    p.tubeFly = MakePlainImage("Tube_fly", fly, {60, 0}, {70, 70}, Palette::kBlue, "plus")->gameObject();
    p.backFly = MakePlainImage("Back_fly", fly, {180, 0}, {70, 70}, Palette::kViolet, "left")->gameObject();
    // Shares x 60 with the tube icon, so these two take the same place in the row. Packages made
    // with skipFly false leave skipTicketFly at its default.
    if (skipFly) p.skipTicketFly = MakePlainImage("SkipTicket_fly", fly, {60, 0}, {70, 70}, Palette::kTicketBlue, "gem")->gameObject();
    root->SetActive(false);
    return p;
}

// The choice offered before the first interstitial: a dim background, a title, two cards and a tip
// line, each in its own fade group.
void BuildNoAdsChoicePopup(GameObject* parent) {
    // The manager sits on the holder and the visible popup is a child of it. That way the popup
    // can be hidden while its manager's object stays active.
    GameObject* holder = SceneKit::MakeStretched("NoAdsChoice", parent);
    holder->SetActive(false);
    auto* m = holder->AddComponent<NoAdsChoicePopupManager>();
    GameObject* root = SceneKit::MakeStretched("PANEL_NoAdsChoicePopup", holder);
    Image* bg = SceneKit::Filled(MakeImage("IMG_BackGround", root, {0, 0}, SceneKit::kCanvasSize, Palette::kDeepDim));
    m->backgroundCanvasGroup = bg->gameObject()->AddComponent<CanvasGroup>();
    GameObject* title = MakeRect("IMG_Title", root, {0, 420}, {640, 160});
    MakeText("TEXT_Title", title, {0, 30}, {640, 80}, "How do you want to play?", 46, Palette::kWhite);
    MakeText("TEXT_Sub", title, {0, -40}, {640, 50}, "An ad is about to play.", 30, Palette::kSoftInk);
    m->titleCanvasGroup = title->AddComponent<CanvasGroup>();
    // Builds one card and returns the two things the manager needs from it: the group to fade and
    // the button to listen to. Cards are 320 wide and placed at x -170 and 170, which leaves a gap
    // of 20 between them.
    auto card = [&](const char* name, float x, const char* head, const char* line, Color color, const char* label,
                    const char* icon) {
        GameObject* c = MakeImage(name, root, {x, 40}, {320, 520}, Palette::kCardFace, "panel")->gameObject();
        MakeText("TEXT_Head", c, {0, 190}, {290, 60}, head, 36, Palette::kDarkInk);
        MakePlainImage("IMG_Icon", c, {0, 50}, {150, 150}, color, icon);
        MakeText("TEXT_Line", c, {0, -90}, {290, 90}, line, 26, Palette::kMutedInk);
        Button* b = SceneKit::MakeButton("BUT_Choose", c, {0, -200}, {260, 90}, color, "button", label, 34);
        return std::pair<CanvasGroup*, Button*>{c->AddComponent<CanvasGroup>(), b};
    };
    auto withAds = card("IMG_WithAdsCard", -170, "Keep playing", "Watch ads now\nand then.", Palette::kBlue, "Play with ads", "icon_ads");
    auto noAds = card("IMG_RemoveAdsCard", 170, "Remove ads", "No more forced\nads, ever.", Palette::kNoAdsOrange, "Remove ads", "icon_no_ads");
    m->withAdsCardCanvasGroup = withAds.first;
    m->playWithAdsButton = withAds.second;
    m->removeAdsCardCanvasGroup = noAds.first;
    m->removeAdsButton = noAds.second;
    GameObject* tip = MakeRect("IMG_Tip", root, {0, -300}, {640, 60});
    MakeText("TEXT_Tip", tip, {0, 0}, {640, 60}, "You will only be asked once.", 28, Palette::kSoftInk);
    m->tipCanvasGroup = tip->AddComponent<CanvasGroup>();
    // The popup is hidden before the holder is activated below, so it does not flash up when the
    // screen is built.
    root->SetActive(false);
    m->popup = root;
    holder->SetActive(true);
}

// The advertisement loading screen: a dim panel with a small television and a remove-ads button.
void BuildAdLoadingPanel(GameObject* parent) {
    // Follows the same order as the no-ads choice: holder off, manager and its fields, panel
    // hidden, holder on. The manager then wakes with its pictures and button set.
    GameObject* holder = SceneKit::MakeStretched("AdLoading", parent);
    holder->SetActive(false);
    auto* m = holder->AddComponent<AdLoadingManager>();
    GameObject* panel = SceneKit::Filled(MakeImage("IMG_AdLoading", holder, {0, 0}, SceneKit::kCanvasSize, Palette::kDeepDim))->gameObject();
    PopupStack::Track(panel, PopupLayer::Popup);
    GameObject* tv = MakeRect("TV", panel, {0, 80}, {420, 360});
    m->tvImage = MakePlainImage("IMG_TV", tv, {0, 0}, {420, 320}, Palette::kTvPurple, "panel");
    // The two screen pictures cover exactly the same rectangle and the number is centred on it, so
    // these three must be moved together. They sit 30 left of the set's middle to leave space for
    // the knob at x 165.
    m->backgroundScreenImage = MakePlainImage("IMG_ScreenBackground", tv, {-30, 0}, {300, 240}, Palette::kTvScreen, "rect");
    m->screenImage = MakePlainImage("IMG_Screen", tv, {-30, 0}, {300, 240}, Palette::kScreenBlue, "rect");
    m->numImage = MakePlainImage("IMG_Num", tv, {-30, 0}, {140, 140}, Palette::kStoreNight, "num_3");
    m->keyImage = MakePlainImage("IMG_Key", tv, {165, 40}, {40, 40}, Palette::kGold, "circle");
    m->noAdsButton = SceneKit::MakeButton("BUT_NoAds", panel, {0, -260}, {320, 96}, Palette::kNoAdsOrange, "button", "Remove ads", 36);
    panel->SetActive(false);
    m->adLoadingPanel = panel;
    // Kept in counting order, index 0 holding "num_1", so the number n is found at n - 1. The
    // picture made above starts on "num_3", the last of them.
    m->numSprites = {"num_1", "num_2", "num_3"};
    holder->SetActive(true);
}

}  // namespace

namespace {

using Parts = Store::Parts;

// ---- The store panel ----------------------------------------------------------------------------

// What a card of the store's list is: it names the builder that fills its face and the list of the
// handed parts it joins.
enum class CardKind { FreeCoins, NoAds, NoAds24h, CoinPack, Booster, SkipTickets, Restore };
// One card of the store's list: its kind, the product it sells (its node under the list's content),
// its title, what it grants (the description line or the icon of what it grants; null: the card
// writes it from its product) and, by its place in the table, where it sits (the list's order, top
// first).
struct StoreCard {
    // grants has two meanings: for the two no-ads kinds it is the description, for a booster it is
    // the icon's sprite name. Such rows must not leave it null, since Item takes the sprite as a
    // std::string, which cannot be built from a null pointer.
    CardKind kind;
    const char* product;
    const char* title;
    const char* grants;
};
// The order here is also the order in which cards join the lists handed to the store, so swapping
// two coin packs swaps their places in storeConsumableCardList. The content's height follows the
// number of rows by itself. A booster's product must begin with "ConsumableBoosterCard_", because
// BuildBoosterPopup cuts that prefix off.
constexpr StoreCard kStoreCards[] = {
    {CardKind::FreeCoins, "FreeCoin", "Free Coins", nullptr},
    {CardKind::NoAds, "NoForcedAds", "Remove Ads", "No more forced ads, ever"},
    {CardKind::NoAds24h, "NoForcedAds24H", "No Ads for 24 Hours", "No forced ads for a day"},
    {CardKind::CoinPack, "ConsumableItemCard_1", "Coin Pack", nullptr},
    {CardKind::CoinPack, "ConsumableItemCard_2", "Coin Pack", nullptr},
    {CardKind::CoinPack, "ConsumableItemCard_3", "Treasure Chest", nullptr},
    {CardKind::Booster, "ConsumableBoosterCard_Tube", "Tube Bundle", "plus"},
    {CardKind::Booster, "ConsumableBoosterCard_Undo", "Undo Bundle", "left"},
    {CardKind::Booster, "ConsumableBoosterCard_Hint", "Hint Bundle", "star"},
    {CardKind::SkipTickets, "ConsumableSkipTicketCard_1", "Skip-Ad Cards", nullptr},
    {CardKind::SkipTickets, "ConsumableSkipTicketCard_2", "Skip-Ad Cards", nullptr},
    {CardKind::SkipTickets, "ConsumableSkipTicketCard_3", "Skip-Ad Cards", nullptr},
    {CardKind::Restore, "Restore", "Restore Purchases", nullptr},
};
// Cards are 150 high, so this leaves a gap of 16. StoreList uses it both to place the cards and to
// size the content.
constexpr float kCardStep = 166;  // from one card's top to the next one's

// The switch names each kind and has no default, so a compiler that checks enum switches can point
// here when a kind is added. The two kinds that break out share the blue below.
Color AccentOf(CardKind kind) {
    switch (kind) {
        case CardKind::NoAds:
        case CardKind::NoAds24h: return Palette::kNoAdsOrange;
        case CardKind::CoinPack:
        case CardKind::Booster:
        case CardKind::SkipTickets: return Palette::kGold;
        case CardKind::FreeCoins:
        case CardKind::Restore: break;
    }
    return Palette::kBlue;
}

// Uses the buy button for its looks only: nothing is bought here, so the pieces go to the
// dailyCoin fields and not to a card list. The discount pair is not handed over and stays hidden.
void FreeCoinsCard(GameObject* face, Parts& parts) {
    MakePlainImage("IMG_Coin", face, {-250, -20}, {70, 70}, Palette::kGold, "coin");
    parts.dailyCoinText = MakeText("TEXT_Description", face, {-120, -20}, {170, 60}, "", 36, Palette::kDarkInk, TextAnchor::MiddleLeft);
    const BuyParts b = BuyButton(face, {190, 0}, {230, 96}, false, "");
    MakePlainImage("IMG_Play", b.enable, {-70, 0}, {30, 30}, Palette::kWhite, "play");
    // The leading spaces push the word to the right of the play picture, which sits at x -70 in
    // the same pair.
    b.price->SetText("   Free");
    parts.dailyCoinButton = b.button;
    parts.dailyCoinButtonEnableShow = b.enable;
    parts.dailyCoinButtonDisableShow = b.disable;
    parts.dailyCoinButtonDisableShowText = b.disabledPrice;
}

// Makes its button directly, without price pairs, so it is not switched off at the start as the
// buy buttons are.
void RestoreCard(GameObject* face, Parts& parts) {
    MakeText("TEXT_Description", face, {-120, -24}, {360, 50}, "Bought before? Get it back.", 24, Palette::kMutedInk, TextAnchor::MiddleLeft);
    parts.restoreButton = SceneKit::MakeButton("BUT_Purchase", face, {190, 0}, {230, 96}, Palette::kBlue, "button", "Restore", 34);
}

// The permanent and the 24-hour no-ads cards: the line, and a buy button with an owned state.
template <class Card>
void NoAdsCard(const CardParts& card, const StoreCard& row, std::vector<Card>& list) {
    MakeText("TEXT_Description", card.face, {-120, -24}, {360, 50}, row.grants, 24, Palette::kMutedInk, TextAnchor::MiddleLeft);
    // The two lists hold different card types, which is why this is a template; the Hand overload
    // is chosen by the type of the new element. The description ends at x 60 and the button begins
    // at 75.
    Hand(list.emplace_back(), card.root, BuyButton(card.face, {190, 0}, {230, 96}, true));
}

void CoinPackCard(const CardParts& card, Parts& parts) {
    // The reference is good until the list grows again. Nothing below adds to this list, so it can
    // be filled in place.
    Store::ConsumableCard& pack = parts.storeConsumableCardList.emplace_back();
    CoinPackContents(pack, card.face, -260, -24, 26);
    // The button is 170 wide here, against 230 on the other cards, to make room for the row of
    // four items.
    Hand(pack, card.root, BuyButton(card.face, {225, 0}, {170, 96}, false));
}

// The number and description start empty and are handed over as texts to be written later; just
// the icon comes from the table. The accent and button are the same as for the other priced cards,
// so the icon is what tells one booster from another before the texts arrive.
void BoosterCard(const CardParts& card, const StoreCard& row, Parts& parts) {
    Store::ConsumableBoosterCard& booster = parts.storeConsumableBoosterCardList.emplace_back();
    booster.numText = Item(card.face, "IMG_Prop", {-250, -24}, row.grants, Palette::kBlue);
    booster.descriptionText = MakeText("TEXT_Description", card.face, {-60, -24}, {200, 50}, "", 26, Palette::kMutedInk, TextAnchor::MiddleLeft);
    Hand(booster, card.root, BuyButton(card.face, {190, 0}, {230, 96}, false));
}

// The node is named "IMG_Coin" although it shows the skip-ad card's picture, so look it up by that
// name.
void SkipTicketsCard(const CardParts& card, Parts& parts) {
    Store::ConsumableSkipTicketCard& tickets = parts.storeConsumableSkipTicketCardList.emplace_back();
    tickets.numText = Item(card.face, "IMG_Coin", {-250, -24}, "gem", Palette::kTicketBlue);
    tickets.descriptionText = MakeText("TEXT_Description", card.face, {-60, -24}, {200, 60}, "", 22, Palette::kMutedInk, TextAnchor::MiddleLeft);
    Hand(tickets, card.root, BuyButton(card.face, {190, 0}, {230, 96}, false));
}

// One card of the list, its centre `y` from the content's top.
void StoreListCard(GameObject* content, const StoreCard& row, float y, Parts& parts) {
    // Card places its root by the centre, and the lines below then re-anchor it to the content's
    // top left corner. The position is set last because anchors and pivot change what it is
    // measured from. The first row comes in with y -85 and ends with its top edge at -10; the
    // second goes from -251 to -176.
    const CardParts card = Card(content, row.product, y, row.title, AccentOf(row.kind));
    // Pivot at the card's top: scrolled to, a card rests 40 below the list's top edge.
    RT(card.root)->SetAnchors({0, 1}, {0, 1});
    RT(card.root)->SetPivot({0.5f, 1});
    RT(card.root)->SetAnchoredPosition({350, y + 75});
    // Fills the face and registers the card in Parts. A kind missing here would give a card with a
    // title and stripe but no button, and the store would not know of it.
    switch (row.kind) {
        case CardKind::FreeCoins: FreeCoinsCard(card.face, parts); break;
        case CardKind::Restore: RestoreCard(card.face, parts); break;
        case CardKind::NoAds: NoAdsCard(card, row, parts.storeNonconsumableCardList); break;
        case CardKind::NoAds24h: NoAdsCard(card, row, parts.storeConsumableSpecCardList); break;
        case CardKind::CoinPack: CoinPackCard(card, parts); break;
        case CardKind::Booster: BoosterCard(card, row, parts); break;
        case CardKind::SkipTickets: SkipTicketsCard(card, parts); break;
    }
}

// The scrolling list under the header, its content holding every card of the table.
void StoreList(GameObject* panel, Parts& parts) {
    // Pinned to both edges, so the list takes up the extra height of a taller screen while the
    // cards keep their size.
    GameObject* scrollGo = SceneKit::PinTo(MakeRect("SCROLL_Item", panel, {0, -66}, {700, 1060}), SceneKit::Edge::Both);
    auto* scroll = scrollGo->AddComponent<ScrollRect>();
    scroll->horizontal = false;
    // With inertia off the list stops when the finger does, and it moves up and down only,
    // horizontal being off as well.
    scroll->inertia = false;
    GameObject* viewport = SceneKit::MakeStretched("Viewport", scrollGo);
    // Pivot at the top: the content's local y is how far the list is scrolled.
    RT(viewport)->SetPivot({0.5f, 1});
    viewport->AddComponent<RectMask2D>();
    // All but invisible at alpha 1, yet it gives the viewport a graphic of its own, so that a drag
    // can also begin between two cards.
    viewport->AddComponent<Image>()->SetColor(Palette::WithAlpha(Palette::kBlack, 1));
    constexpr float count = static_cast<float>(std::size(kStoreCards));
    // The 20 is a margin of 10 at each end, and the last card's step adds its own gap of 16 below.
    // For the 13 rows this makes 20 + 166 * 13 = 2178, and the last card ends at -2152, 26 above
    // the content's end.
    GameObject* content = MakeRect("Content", viewport, {0, 0}, {700, 20 + kCardStep * count});
    RT(content)->SetAnchors({0.5f, 1}, {0.5f, 1});
    RT(content)->SetPivot({0.5f, 1});
    RT(content)->SetAnchoredPosition({0, 0});
    scroll->SetViewport(RT(viewport));
    scroll->SetContent(RT(content));
    parts.rootContent = content;
    // The centre of the first card: 10 of margin plus half of its height of 150, measured
    // downwards from the content's top.
    float y = -10 - 75;
    for (const StoreCard& row : kStoreCards) {
        StoreListCard(content, row, y, parts);
        y -= kCardStep;
    }
}

// Stacks three bands on the unstretched canvas: the balance bar from y 650 to 570, the title with
// the close button below it, and the list from 464 down. Moving the title or the list means
// checking these edges against each other.
void BuildStorePanel(GameObject* holder, Parts& parts) {
    GameObject* panel =
        SceneKit::Filled(MakeImage("IAPStorePanel", holder, {0, 0}, SceneKit::kCanvasSize, Palette::kStoreNight, "background"))->gameObject();
    parts.iapStorePanel = panel;
    // The header keeps to the top edge; the list runs from under it to above the advertisement
    // banner strip, longer on a taller screen.
    SceneKit::PinTo(MakeText("TEXT_Title", panel, {0, 520}, {400, 80}, "Shop", 60, Palette::kWhite), SceneKit::Edge::Top);
    parts.iapStoreClosePanelButton = SceneKit::PinTo(
        SceneKit::MakeButton("BUT_Close", panel, {310, 520}, {84, 84}, Palette::kCloseRed, "button", "X", 44), SceneKit::Edge::Top);
    parts.storeTopPropInfo = TopBar(panel, {0, 610});
    StoreList(panel, parts);
    panel->SetActive(false);
}

// ---- The fixed purchase popups ------------------------------------------------------------------

// A popup with a top bar and a list of three row cards "<list>/<card>_<i>", each filled by `fill`
// (given the card it adds to `cards` and the row's parts).
template <class Card, class Fill>
PopupParts RowsPopup(GameObject* holder, const char* name, const char* title, const char* list, const char* card, std::vector<Card>& cards,
                     Fill fill) {
    // Always makes the top bar, so callers must hand over p.bar with the rest.
    PopupParts p = Popup(holder, name, {660, 820}, title, true);
    GameObject* rows = MakeRect(list, p.panel(), {0, -40}, {620, 640});
    // The new element is passed by reference and is valid for this one call of fill, since the
    // next emplace_back may move the list's storage. fill must not keep it. The parentheses make a
    // std::string first, as two character pointers cannot be added; the names come out as
    // "ConsumableItemCardSmall_1" to "_3".
    for (int i = 1; i <= 3; ++i) fill(cards.emplace_back(), RowCard(rows, card + ("_" + std::to_string(i)), i));
    return p;
}

// Rows are made by number and do not read kStoreCards. A fourth coin pack in the table would
// appear in the shop but not here.
void BuildCoinPackPopup(GameObject* holder, Parts& parts) {
    PopupParts p = RowsPopup(holder, "IAPConsumablePackagePopup", "Coin Packs", "ConsumableItemList", "ConsumableItemCardSmall",
                             parts.popupConsumableCardList, [](Store::ConsumableCard& pack, const CardParts& row) {
                                 // The items sit in the upper part of the row at y 40 and end at
                                 // 10, and the button below reaches up to 2. The wide row has no
                                 // title, unlike the shop's card for the same kind of product.
                                 CoinPackContents(pack, row.face, -210, 40, 26);
                                 Hand(pack, row.root, BuyButton(row.face, {0, -40}, {260, 84}, false));
                             });
    Hand(p, parts.iapConsumablePopupPanel, parts.consumablePopupFrame, parts.iapConsumablePopupCloseButton,
         &parts.consumablePopupTopPropInfo);
}

// One card per booster, all in one place: the popup shows the run-out booster's alone.
void BuildBoosterPopup(GameObject* holder, Parts& parts) {
    // Reads the boosters from the shop's table, so both handed booster lists have the same order
    // and an index means the same booster in each.
    PopupParts p = Popup(holder, "IAPConsumableBoosterPopup", {640, 560}, "Booster Deal", true);
    GameObject* list = MakeRect("ConsumableBoosterItemList", p.panel(), {0, -40}, {600, 420});
    for (const StoreCard& row : kStoreCards) {
        if (row.kind != CardKind::Booster) continue;
        // Takes what follows the prefix as the node's ending: "ConsumableBoosterCard_Tube" gives
        // "Tube", and the node becomes "ConsumableBoosterCardSmall_Tube". A product name shorter
        // than the prefix would make substr throw.
        const std::string kind = std::string(row.product).substr(std::string("ConsumableBoosterCard_").size());
        // The cards lie exactly on top of one another and are all left active here, so the ones
        // not wanted must be hidden before the popup is shown.
        GameObject* root = MakeRect("ConsumableBoosterCardSmall_" + kind, list, {0, 0}, {600, 420});
        GameObject* face = MakeRect("IMG_Card", root, {0, 0}, {600, 420});
        GameObject* prop = MakeRect("IMG_Prop", face, {0, 110}, {200, 130});
        MakePlainImage("IMG_Icon", prop, {0, 10}, {100, 100}, Palette::kBlue, row.grants);
        Store::ConsumableBoosterCard& booster = parts.popupConsumableBoosterCardList.emplace_back();
        booster.numText = MakeText("TEXT_Num", prop, {70, -50}, {100, 50}, "", 36, Palette::kDarkInk);
        booster.descriptionText = MakeText("TEXT_Description", face, {0, -30}, {560, 110}, "", 30, Palette::kMutedInk);
        Hand(booster, root, BuyButton(face, {0, -150}, {280, 90}, false));
    }
    Hand(p, parts.iapConsumableBoosterPopupPanel, parts.consumableBoosterPopupFrame, parts.iapConsumableBoosterPopupCloseButton,
         &parts.consumableBoosterPopupTopPropInfo);
}

void BuildSkipTicketPopup(GameObject* holder, Parts& parts) {
    PopupParts p = RowsPopup(holder, "IAPConsumableSkipTicketPopup", "Skip-Ad Cards", "ConsumableSkipTicketList", "ConsumableSkipTicketCardSmall",
                             parts.popupConsumableSkipTicketCardList, [](Store::ConsumableSkipTicketCard& tickets, const CardParts& row) {
                                 // The number is larger than in the shop list, at size 34 with a
                                 // box of 110, because it is the row's main content.
                                 tickets.numText = Item(row.face, "IMG_Coin", {-160, 0}, "gem", Palette::kTicketBlue, 34, 110);
                                 // Gives the card a text for its description field, though the box
                                 // is just 10 square: in this row the number does the telling.
                                 tickets.descriptionText =
                                     MakeText("TEXT_Description", row.face, {-40, 0}, {10, 10}, "", 10, Palette::kMutedInk);
                                 Hand(tickets, row.root, BuyButton(row.face, {150, 0}, {240, 90}, false));
                             });
    Hand(p, parts.iapConsumableSkipTicketPopupPanel, parts.consumableSkipTicketPopupFrame, parts.iapConsumableSkipTicketPopupCloseButton,
         &parts.consumableSkipTicketPopupTopPropInfo);
}

// Three separate hand-overs from one popup: the frame, the single card and the coupon. The card's
// root is the panel, as the popup has no list of its own.
void BuildNoAds24hPopup(GameObject* holder, Parts& parts) {
    NoAdsParts p = NoAdsPopup(holder, "IAPConsumable24hNoAdsPopup", "No Ads for a Day", "Play 24 hours without forced ads.");
    Hand(p.popup, parts.iapConsumableSpecPopupPanel, parts.consumableSpecPopupFrame, parts.iapConsumableSpecPopupCloseButton);
    Hand(parts.popupConsumableSpecCardList.emplace_back(), p.popup.panel(), p.buy);
    Hand(p.coupon, parts.consumableSpecCoupon, parts.consumableSpecCouponDiscountText, parts.consumableSpecCouponLeftTimeText);
}

// Same layout as the 24-hour popup but with fields of its own, so the two offers can show
// different coupons and owned states.
void BuildNoAdsPopup(GameObject* holder, Parts& parts) {
    NoAdsParts p = NoAdsPopup(holder, "IAPNonConsumableNoAdsPopup", "Remove Ads", "Never see a forced ad again.");
    Hand(p.popup, parts.iapNonconsumablePopupPanel, parts.nonconsumablePopupFrame, parts.iapNonconsumablePopupCloseButton);
    Hand(parts.popupNonconsumableCardList.emplace_back(), p.popup.panel(), p.buy);
    Hand(p.coupon, parts.nonconsumableCoupon, parts.nonconsumableCouponDiscountText, parts.nonconsumableCouponLeftTimeText);
}

// ---- The holiday popups -------------------------------------------------------------------------

// One holiday design's popup: its panel, title and ribbon colour, whether its second reward is hint
// boosters (else skip-ad cards), the ball theme it unlocks (empty: none) and the home button's icon.
struct HolidayPopup {
    // lobbySprite is a pointer to a member of Parts: it names which string field receives
    // lobbyIcon, so the home button's code can loop over the table without a case per holiday.
    IAPManager::HolidayBundleType type;
    const char* panel;
    const char* title;
    Color accent;
    bool hints;
    const char* themeSprite;
    std::string Parts::*lobbySprite;
    const char* lobbyIcon;
};
using Holiday = IAPManager::HolidayBundleType;
// type is the key under which the finished view is stored, so it has to be unique in the table. A
// second row with the same type would replace the first one's view and leave its panel in the
// tree, unreachable through the dictionary.
constexpr HolidayPopup kHolidayPopups[] = {
    {Holiday::BLACK_FRIDAY, "PANEL_IAPHolidayBundlePopup_BlackFriday", "Black Friday", Palette::kBlackFridayGrey, true, "",
     &Parts::iapHolidayBundleBlackFridayLobbySprite, "gem"},
    {Holiday::CHRISTMAS, "PANEL_IAPHolidayBundlePopup_Christmas", "Christmas", Palette::kChristmasRed, true, "",
     &Parts::iapHolidayBundleChristmasLobbySprite, "ball_snow"},
    {Holiday::WORLD_CUP, "PANEL_IAPHolidayBundlePopup_WorldCup", "World Cup", Palette::kWorldCupGreen, false, "ball_soccer",
     &Parts::iapHolidayBundleWorldCupLobbySprite, "ball_soccer"},
    {Holiday::WEEKEND_PACK, "PANEL_IAPHolidayBundlePopup_Weekend", "Weekend Pack", Palette::kWeekendBlue, false, "",
     &Parts::iapHolidayBundleWeekendLobbySprite, "star"},
    {Holiday::SORT_BOWL, "PANEL_IAPHolidayBundlePopup_SortBowl", "Sort Bowl", Palette::kSortBowlOrange, false, "ball_bolt",
     &Parts::iapHolidayBundleSortBowlLobbySprite, "ball_bolt"},
};

void BuildHolidayPopups(GameObject* holder, Parts& parts) {
    // A common parent that stays active; the panels under it hide themselves one by one, so one
    // holiday can be opened alone.
    GameObject* holidays = SceneKit::MakeStretched("IAPHolidayBundlePopups", holder);
    for (const HolidayPopup& h : kHolidayPopups)
        parts.holidayBundleViewDict[h.type] = HolidayPanel(holidays, h.panel, h.title, h.accent, h.hints, h.themeSprite);
}

// ---- The side panels ----------------------------------------------------------------------------

void BuildRestorePanel(GameObject* holder, Parts& parts) {
    SceneKit::Popup p = SceneKit::MakePopupFrame("IAPRestorePopup", holder, {600, 460}, "Restore");
    // The four messages share one place and size, so they would print over each other if two were
    // active. They start hidden, and the popup opens with no message until one is switched on.
    auto line = [&](const char* name, const char* text) {
        GameObject* go = MakeText(name, p.panel, {0, -10}, {520, 160}, text, 32, Palette::kDarkInk)->gameObject();
        go->SetActive(false);
        return go;
    };
    parts.iapRestoreStartSuccessText = line("TEXT_StartSuccess", "Looking for your purchases...");
    parts.iapRestoreStartErrorText = line("TEXT_StartError", "Restoring is not available on this device.");
    parts.iapRestoreEndSuccessText = line("TEXT_EndSuccess", "Your purchases are back!");
    parts.iapRestoreEndErrorText = line("TEXT_EndError", "Nothing could be restored.\nPlease try again later.");
    parts.iapRestoreCloseButton = p.exit;
    p.root->SetActive(false);
    parts.iapRestorePanel = p.root;
}

// Has one fixed message, so unlike the restore panel it needs no texts to switch and hands over
// just its root and close button.
void BuildDeferredPanel(GameObject* holder, Parts& parts) {
    SceneKit::Popup p = SceneKit::MakePopupFrame("IAPDeferedPopup", holder, {600, 460}, "Almost there");
    MakeText("TEXT_Info", p.panel, {0, -10}, {520, 180}, "Your purchase is waiting for approval.\nIt arrives as soon as it is approved.",
             30, Palette::kDarkInk);
    parts.iapDeferedCloseButton = p.exit;
    p.root->SetActive(false);
    parts.iapDeferedPanel = p.root;
}

// ---- The purchase overlay -----------------------------------------------------------------------

// The pending text and the failure box.
void OverlayStates(GameObject* o, Parts& parts) {
    // This text and the failure box are left active and cover the same middle of the screen,
    // hidden at first only because the overlay is. The same goes for the displays in
    // OverlayNoAdsAndTickets, whereas Package hides its own root. Opening the overlay therefore
    // needs an explicit choice of what to show.
    parts.purchaseHandleReminder = MakeText("TEXT_Purchasing", o, {0, 0}, {600, 80}, "Purchasing...", 48, Palette::kWhite)->gameObject();
    GameObject* fail = MakeImage("IMG_Fail", o, {0, 0}, {560, 400}, Palette::kCardFace, "panel")->gameObject();
    parts.purchaseFailReminder = fail;
    MakeText("TEXT_Title", fail, {0, 110}, {480, 70}, "Purchase failed", 44, Palette::kDarkInk);
    MakeText("TEXT_Info", fail, {0, 10}, {480, 90}, "Nothing was charged.\nPlease try again.", 30, Palette::kMutedInk);
    parts.purchaseFailExitButton = SceneKit::MakeButton("BUT_Exit", fail, {0, -120}, {240, 90}, Palette::kBlue, "button", "OK", 40);
}

// The no-ads display and the three skip-ad card displays (one, two and three cards).
void OverlayNoAdsAndTickets(GameObject* o, Parts& parts) {
    GameObject* noAds = MakeRect("RemoveForcedAds", o, {0, 60}, {520, 400});
    parts.purchaseNoAds = noAds;
    MakePlainImage("IMG_NoAds", noAds, {0, 40}, {240, 240}, Palette::kNoAdsOrange, "icon_no_ads");
    MakeText("TEXT_Caption", noAds, {0, -140}, {500, 70}, "Ads removed!", 44, Palette::kWhite);
    // Pointers to the three fields, so that the loop can fill them by number: i = 2 writes
    // purchaseSkipTicket2. The loop's limit must match the length of this array.
    Ref<GameObject>* tickets[] = {&parts.purchaseSkipTicket1, &parts.purchaseSkipTicket2, &parts.purchaseSkipTicket3};
    for (int i = 1; i <= 3; ++i) {
        GameObject* t = MakeRect("SkipTicket" + std::to_string(i), o, {0, 60}, {520, 400});
        // Spreads i cards 70 apart around the centre: one card at x 0, two at -35 and 35, three at
        // -70, 0 and 70. At 150 wide they overlap like a hand of cards.
        for (int k = 0; k < i; ++k)
            MakePlainImage("IMG_Card" + std::to_string(k), t, {-70.f * (i - 1) / 2 + 70.f * k, 40}, {150, 190}, Palette::kTicketBlue, "card");
        MakeText("TEXT_Caption", t, {0, -140}, {500, 70}, "Skip-Ad Cards!", 44, Palette::kWhite);
        *tickets[i - 1] = t;
    }
}

// The holiday gift with its no-ads badge and the ball theme it unlocks.
void OverlayHolidayGift(GameObject* o, Parts& parts) {
    parts.purchaseHolidayGiftBundle = Package(o, "HolidayBundle", "Holiday bundle!", Palette::kChristmasRed, "package_gift", true);
    // The badge and the theme are children of the package's root, so they vanish with it. Each is
    // handed over as a node of its own, since a bundle may come without it.
    GameObject* gift = parts.purchaseHolidayGiftBundle.root.Get();
    GameObject* giftNoAds = MakeImage("RemoveForcedAds", gift, {-170, -40}, {100, 100}, Palette::kNoAdsOrange, "icon_no_ads")->gameObject();
    parts.purchaseHolidayGiftNoAds = giftNoAds;
    GameObject* themeUnlock = MakeRect("ThemeUnlock", gift, {170, -40}, {110, 110});
    parts.purchaseHolidayBundleThemeRewardRoot = themeUnlock;
    // "ball" is a placeholder picture; the image is handed over so that the unlocked theme's
    // sprite can take its place.
    parts.purchaseHolidayBundleThemeRewardImage = MakePlainImage("IMG_Theme", themeUnlock, {0, 0}, {100, 100}, Palette::kWhite, "ball");
}

// On top of the store: each state and each purchase's display is a child of its own.
void BuildPurchaseOverlay(GameObject* holder, Parts& parts) {
    // The dim picture is itself the overlay's root, so hiding it hides the states and displays
    // below it. The image is kept in Parts as well as the node, which allows its colour to be
    // changed apart from its children.
    Image* overlay = SceneKit::Filled(MakeImage("IAPPurchasePanel", holder, {0, 0}, SceneKit::kCanvasSize, Palette::kDeepDim));
    GameObject* o = overlay->gameObject();
    parts.purchasePanelImage = overlay;
    OverlayStates(o, parts);
    parts.purchaseCoinPackage1 = Package(o, "Propertybag1", "Treasure chest!", Palette::kBagBronze, "package_chest", false);
    parts.purchaseCoinPackage2 = Package(o, "Propertybag2", "Thank you!", Palette::kBagGold, "package_gift", false);
    OverlayNoAdsAndTickets(o, parts);
    OverlayHolidayGift(o, parts);
    o->SetActive(false);
    parts.iapPurchasePanel = o;
}

// ---- The buttons on the play screen and the home panel ------------------------------------------

// In the row of event buttons under the top bar, beside the daily tasks, with its coupon badge.
void BuildStoreButton(GameObject* playUi, Parts& parts) {
    Button* storeButton = SceneKit::MakeButton("BUT_Store", playUi, {180, PlayRows::kEventRowY}, {84, 84}, Palette::kGreen, "button");
    SceneKit::PinTo(storeButton, SceneKit::Edge::Top);
    MakePlainImage("IMG_Icon", storeButton->gameObject(), {0, 8}, {46, 46}, Palette::kGold, "coin");
    MakeText("TEXT_Label", storeButton->gameObject(), {0, -28}, {84, 24}, "Shop", 22, Palette::kWhite);
    // Under the button's left half, clear of the daily tasks' tag beside it.
    GameObject* coupon = MakePlainImage("Coupon", storeButton->gameObject(), {-30, -56}, {100, 34}, Palette::kCoral, "bar")->gameObject();
    // This badge shows the remaining time but no discount, so it is built here by hand and not
    // with Coupon, whose two lines would not fit in 34 of height.
    GameObject* couponTime = MakeRect("IMG_CouponLeftTime", coupon, {0, 0}, {100, 34});
    parts.playSceneCouponLeftTimeText = MakeText("TEXT_LeftTime", couponTime, {0, 0}, {96, 30}, "", 20, Palette::kWhite);
    coupon->SetActive(false);
    parts.playSceneCoupon = coupon;
    parts.iapStoreOpenPanelButton = storeButton;
}

// Inside the coin counter's right end (the settings gear stands just right of it): the icon and
// the number move left to make room.
void BuildCoinAddButton(const CounterPill& coins, Parts& parts) {
    // Covers x 40 to 80 of the counter. The number, narrowed to 74 and centred at 2, ends at 39,
    // so the two stay 1 apart; a wider number box would run under the button.
    Button* add = SceneKit::MakeButton("BUT_Add", coins.pill, {60, 0}, {40, 40}, Palette::kGreen, "circle");
    MakePlainImage("IMG_Plus", add->gameObject(), {0, 0}, {24, 24}, Palette::kWhite, "plus");
    // The icon and the number may be missing and are then skipped, but the pill is used above
    // without a check, so the caller must make sure of it.
    if (coins.icon) RT(coins.icon)->SetAnchoredPosition({-60, 0});
    if (coins.num) {
        RT(coins.num->gameObject())->SetAnchoredPosition({2, 0});
        RT(coins.num->gameObject())->SetSizeDelta({74, 56});
    }
    parts.dailyCoinOpenPanelButton = add;
}

void BuildHolidayButton(GameObject* homePanel, Parts& parts) {
    GameObject* layout = MakeRect("HolidayBundleLayout", homePanel, {-270, 420}, {140, 160});
    Button* h = SceneKit::MakeButton("BUT_HolidayBundle", layout, {0, 10}, {130, 130}, Palette::kChristmasRed, "button");
    parts.iapHolidayBundleButtonIconImage = MakePlainImage("IMG_Icon", h->gameObject(), {0, 10}, {80, 80}, Palette::kGold, "star");
    GameObject* left =
        MakeImage("IMG_LeftTime", h->gameObject(), {0, -70}, {150, 36}, Palette::WithAlpha(Palette::kPlate, 230), "bar")->gameObject();
    parts.iapHolidayBundleButtonLeftTimeText = MakeText("TEXT_LeftTime", left, {0, 0}, {146, 32}, "", 20, Palette::kWhite);
    // Hides the button together with its clock, so one switch on the layout root brings both back
    // while a bundle is on offer.
    layout->SetActive(false);
    parts.iapHolidayBundleButton = h;
    parts.iapHolidayBundleButtonLayoutRoot = layout;
    // Writes each holiday's icon name into the field its row points to. The member access binds
    // first, so this reads as parts.*(holiday.lobbySprite). It runs only when there is a home
    // panel; otherwise those names stay unset.
    for (const HolidayPopup& holiday : kHolidayPopups) parts.*holiday.lobbySprite = holiday.lobbyIcon;
}

// The remove-ads button's two hints, over the home panel's bottom.
void BuildRemoveAdsHints(GameObject* homePanel, Parts& parts) {
    // Both hints take the same place and start hidden, so one has to be put away before the other
    // appears.
    auto hint = [&](const char* name, const char* text) {
        Image* img = MakePlainImage(name, homePanel, {0, -420}, {560, 80}, Palette::WithAlpha(Palette::kPlate, 235), "panel");
        MakeText("TEXT_Remind", img->gameObject(), {0, 0}, {540, 70}, text, 28, Palette::kWhite);
        img->gameObject()->SetActive(false);
        return img->gameObject();
    };
    parts.iapNotReadyReminder = hint("IMG_IapNotReady", "The shop is not ready yet. Try again soon.");
    parts.iapNotAvailableReminder = hint("IMG_IapNotAvailable", "Ads are already removed. Enjoy!");
}

}  // namespace

// playUi and homePanel may be null, and the buttons that would stand on them are then left out,
// with their Parts fields at their defaults. The coin counter's plus button needs both playUi and
// coins.pill.
IAPStoreManager* Build(GameObject* canvas, GameObject* playUi, GameObject* homePanel, const CounterPill& coins) {
    // Built inactive so the manager wakes with every part handed.
    GameObject* holder = SceneKit::MakeStretched(kRootName, canvas);
    holder->SetActive(false);
    auto* store = holder->AddComponent<IAPStoreManager>();
    Parts parts;
    BuildStorePanel(holder, parts);
    BuildCoinPackPopup(holder, parts);
    BuildBoosterPopup(holder, parts);
    BuildSkipTicketPopup(holder, parts);
    BuildNoAds24hPopup(holder, parts);
    BuildNoAdsPopup(holder, parts);
    BuildHolidayPopups(holder, parts);
    BuildRestorePanel(holder, parts);
    BuildDeferredPanel(holder, parts);
    // Built after the other children of the holder, so that it lies over the shop and the popups
    // it reports on.
    BuildPurchaseOverlay(holder, parts);
    if (playUi) {
        BuildStoreButton(playUi, parts);
        if (coins.pill) BuildCoinAddButton(coins, parts);
    }
    if (homePanel) {
        BuildHolidayButton(homePanel, parts);
        BuildRemoveAdsHints(homePanel, parts);
    }
    // Has to come after the last builder and before the activation below. parts is moved from here
    // on, so anything added to it later would not reach the store.
    store->HandParts(std::move(parts));
    holder->SetActive(true);
    // These two hang on the canvas and not on the store's holder, so hiding the store does not
    // hide them. They come after it and take nothing from parts.
    BuildNoAdsChoicePopup(canvas);
    BuildAdLoadingPanel(canvas);
    return store;
}

}  // namespace StorePanels
