/*
 * Builds the splash scene and the shell's settings, home, rating, loading, update and network
 * panels. The builders create their objects through SceneKit, then store pointers to them in the
 * public fields of a controller or manager; what a tap does is left to those scripts.
 * BuildShellPanels runs the panel builders in order on one canvas and returns the settings title
 * and the home panel. The panels are left inactive, so something must show them later.
 */
#include "Scenes/ShellScenes.h"

#include <string>

#include "Scenes/PlayRows.h"
#include "Scenes/SceneKit.h"
#include "Scripts/HomeManager.h"
#include "Scripts/InAppUpdateManager.h"
#include "Scripts/NetworkManager.h"
#include "Scripts/Rate.h"
#include "Scripts/SettingCtrl.h"
#include "Scripts/HomePanelCtrl.h"
#include "Scripts/LoadingManager.h"
#include "Scripts/LoadingPanelCtrl.h"
#include "Scripts/NormalButtonCtrl.h"
#include "Scripts/ProgressBarCtrl.h"
#include "Scripts/SceneSplashManager.h"
#include "Scenes/Palette.h"
#include "engine/ui/Layout.h"
#include "engine/ui/UI.h"

namespace ShellScenes {

using namespace engine;
using SceneKit::MakeImage;
using SceneKit::MakeText;

namespace {

// A row of coloured balls, the game's own emblem.
void Emblem(GameObject* parent, Vector2 centre, float ball) {
    const Color colors[] = {Palette::kCoral, Palette::kGold, Palette::kLogoGreen, Palette::kSkyBlue};
    // The offsets -1.5, -0.5, 0.5 and 1.5 centre the row on centre.x, and 1.15 leaves a gap of 15%
    // of a ball. With ball 88 the step is 101.2, so the outer balls sit 151.8 from the centre. The
    // loop count must match the colour array.
    for (int i = 0; i < 4; ++i)
        SceneKit::MakePlainImage("IMG_Ball", parent, {centre.x + (static_cast<float>(i) - 1.5f) * ball * 1.15f, centre.y}, {ball, ball}, colors[i], "ball");
}

// A bar drawn by a horizontally filled image, with a "TEXT_Progress" label on it.
ProgressBarCtrl* Bar(const std::string& name, GameObject* parent, Vector2 pos, Vector2 size, Color fill) {
    Image* back = SceneKit::MakePlainImage(name, parent, pos, size, Palette::WithAlpha(Palette::kTrack, 220), "bar");
    Image* front = SceneKit::MakePlainImage("IMG_Fill", back->gameObject(), {0, 0}, size, fill, "bar");
    // Progress shows by revealing part of a full-size image, not by resizing it, so an amount of 0
    // is an empty bar.
    front->SetType(Image::Type::Filled);
    front->SetFillMethod(Image::FillMethod::Horizontal);
    front->SetFillAmount(0);
    auto* bar = back->gameObject()->AddComponent<ProgressBarCtrl>();
    bar->fillImage = front;
    // The font follows the bar's height, cut to a whole number: a bar 36 high gets size 25, one 26
    // high gets 18.
    bar->progressText = MakeText("TEXT_Progress", back->gameObject(), {0, 0}, size, "", static_cast<int>(size.y * 0.7f), Palette::kWhite);
    return bar;
}

// A counter box: icon, number, and an add button ("BUT_Add").
struct CounterBox {
    GameObject* box;
    Text* num;
    Button* add;
};
// The number sits between the icon and the add button.
constexpr SceneKit::CounterLook kCounterLook{
    .size = {210, 70}, .plateAlpha = 210, .iconX = -72, .iconSide = 52, .numX = 4, .numSize = {100, 60}, .fontSize = 36};
CounterBox Counter(const std::string& name, GameObject* parent, Vector2 pos, const std::string& icon, Color iconColor) {
    const SceneKit::CounterPill made = SceneKit::MakeCounterPill(name, parent, pos, kCounterLook, icon, iconColor);
    // There is almost no slack inside the 210-wide pill: the icon ends at -46 where the number
    // starts, the number ends at 54, and this button runs from 55 to the pill's right edge at 105.
    // Widening one means moving the others.
    Button* add = SceneKit::MakeButton("BUT_Add", made.pill, {80, 0}, {50, 50}, Palette::kGreen, "circle");
    SceneKit::MakePlainImage("IMG_Plus", add->gameObject(), {0, 0}, {30, 30}, Palette::kWhite, "plus");
    return {made.pill, made.num, add};
}

void BuildLoadingPanel(GameObject* canvas) {
    GameObject* panel = SceneKit::Filled(MakeImage("IMG_Loading", canvas, {0, 0}, SceneKit::kCanvasSize, Palette::kShellNight, "background"))->gameObject();
    SceneKit::MakePlainImage("IMG_Glow", panel, {0, 160}, {820, 820}, Palette::WithAlpha(Palette::kShellGlow, 80), "circle");
    Emblem(panel, {0, 250}, 88);
    MakeText("TEXT_Title", panel, {0, 90}, {700, 110}, "Ball Sort", 92, Palette::kWhite);
    MakeText("TEXT_Subtitle", panel, {0, 10}, {700, 50}, "Sort the colours", 34, Palette::kSoftInk);

    Image* track = SceneKit::MakePlainImage("IMG_Bar", panel, {0, -420}, {520, 40}, Palette::WithAlpha(Palette::kTrack, 230), "bar");
    // The fill is a stretched child of a stretched area, so the slider can drive its rectangle
    // relative to the full track.
    GameObject* fillArea = SceneKit::MakeStretched("IMG_FillArea", track->gameObject());
    GameObject* fill = SceneKit::MakeStretched("IMG_Fill", fillArea);
    Image* fillImg = fill->AddComponent<Image>();
    fillImg->SetColor(Palette::kGold);
    fillImg->SetSprite("bar");
    fillImg->SetRaycastTarget(false);
    auto* slider = track->gameObject()->AddComponent<Slider>();
    // Display only: the player cannot drag it, and the starting value is set without notifying
    // listeners.
    slider->SetInteractable(false);
    slider->SetFillRect(fill->GetComponent<RectTransform>());
    slider->SetValueWithoutNotify(0);
    Text* text = MakeText("TEXT_Loading", panel, {-0, -480}, {300, 50}, "loading", 34, Palette::kSoftInk);

    auto* ctrl = panel->AddComponent<LoadingPanelCtrl>();
    ctrl->loadingSlider = slider;
    ctrl->loadingText = text;
    // The manager lives on the canvas because the panel is switched off below; on the panel it
    // would be inactive along with it.
    auto* manager = canvas->AddComponent<LoadingManager>();
    manager->loadingPanel = panel;
    panel->SetActive(false);
}

// The controller sits on the panel and receives pointers to its widgets, while HomeManager on the
// canvas receives the panel. A new widget that the controller should fill needs both its object
// here and its pointer stored on ctrl.
GameObject* BuildHomePanel(GameObject* canvas) {
    GameObject* panel = SceneKit::Filled(MakeImage("IMG_Home", canvas, {0, 0}, SceneKit::kCanvasSize, Palette::kShellNight, "background"))->gameObject();
    SceneKit::MakePlainImage("IMG_Glow", panel, {0, 60}, {900, 900}, Palette::WithAlpha(Palette::kShellGlow, 70), "circle");
    auto* ctrl = panel->AddComponent<HomePanelCtrl>();

    CounterBox hearts = Counter("IMG_Hearts", panel, {-245, 590}, "heart", Palette::kCoral);
    ctrl->liveHeartTimeText = MakeText("TEXT_Time", hearts.box, {0, -52}, {200, 34}, "", 24, Palette::kSoftInk);
    CounterBox coins = Counter("IMG_Coins", panel, {0, 590}, "coin", Palette::kGold);
    CounterBox tickets = Counter("IMG_Tickets", panel, {245, 590}, "gem", Palette::kTicketBlue);
    // Pinning the box is enough: the icon, number, button and the hearts' time text are its
    // children and move with it. At 245 apart, the 210-wide boxes leave gaps of 35.
    for (GameObject* counter : {hearts.box, coins.box, tickets.box}) SceneKit::PinTo(counter, SceneKit::Edge::Top);
    ctrl->liveHeartBoxObj = hearts.box;
    ctrl->liveHeartNumText = hearts.num;
    ctrl->liveHeartAddButton = hearts.add;
    ctrl->coinText = coins.num;
    ctrl->coinAddButton = coins.add;
    ctrl->skipTicketBoxObj = tickets.box;
    ctrl->skipTicketText = tickets.num;
    ctrl->skipTicketAddButton = tickets.add;

    Emblem(panel, {0, 360}, 70);
    MakeText("TEXT_Title", panel, {0, 250}, {700, 100}, "Ball Sort", 84, Palette::kWhite);

    Button* classic = SceneKit::MakeButton("BUT_Classic", panel, {0, 20}, {460, 150}, Palette::kGreen, "button", "Play", 64);
    auto* classicCtrl = classic->gameObject()->AddComponent<NormalButtonCtrl>();
    classicCtrl->button = classic;
    ctrl->classicButtonCtrl = classicCtrl;
    ctrl->classicProgressBarCtrl = Bar("IMG_ClassicProgress", panel, {0, -90}, {420, 36}, Palette::kGold);

    // No label is passed, so no TEXT_Label is made: the title is added separately at y 20 to make
    // room for the progress bar at -36.
    Button* adventure = SceneKit::MakeButton("BUT_Adventure", panel, {0, -250}, {460, 130}, Palette::kViolet, "button");
    ctrl->adventureButton = adventure;
    ctrl->adventureTitleText = MakeText("TEXT_Title", adventure->gameObject(), {0, 20}, {420, 60}, "Adventure", 46, Palette::kWhite);
    ctrl->adventureProgressBarCtrl = Bar("IMG_AdventureProgress", adventure->gameObject(), {0, -36}, {300, 26}, Palette::kGold);
    // A wrapper, so the countdown can be hidden through its root. Its lower edge at 66 lies just
    // above the button's top at 65.
    GameObject* leftTime = SceneKit::MakeRect("IMG_LeftTime", adventure->gameObject(), {0, 84}, {260, 36});
    ctrl->adventureLeftTimeRootObj = leftTime;
    ctrl->adventureLeftTimeText = MakeText("TEXT_LeftTime", leftTime, {0, 0}, {260, 36}, "", 26, Palette::kSoftInk);
    ctrl->adventureLockIcon = SceneKit::MakePlainImage("IMG_Lock", adventure->gameObject(), {190, 0}, {54, 54}, Palette::kWhite, "lock")->gameObject();
    ctrl->adventureCompletedCountText = MakeText("TEXT_Completed", panel, {0, -340}, {460, 40}, "", 26, Palette::kSoftInk);

    // The store and remove-ads buttons sit in a row that closes up when one of them is hidden.
    GameObject* row = SceneKit::PinTo(SceneKit::MakeRect("IMG_ShopRow", panel, {0, -520}, {560, 130}), SceneKit::Edge::Bottom);
    auto* layout = row->AddComponent<HorizontalLayoutGroup>();
    layout->spacing = 40;
    layout->childAlignment = TextAnchor::MiddleCenter;
    // The group only places the buttons: with control and expand off they keep their 240 by 110
    // size, and the {0, 0} positions below give way to the layout. Two buttons and the spacing
    // take 520 of the row's 560.
    layout->childControlWidth = layout->childControlHeight = false;
    layout->childForceExpandWidth = layout->childForceExpandHeight = false;
    Button* store = SceneKit::MakeButton("BUT_Store", row, {0, 0}, {240, 110}, Palette::kBlue, "button", "Shop", 44);
    // A badge over the button's top right corner, reaching 30 past the side and 15 past the top.
    // It takes no taps, so the part of the button it covers still works.
    GameObject* coupon = SceneKit::MakePlainImage("Coupon", store->gameObject(), {90, 50}, {120, 40}, Palette::kCoral, "bar")->gameObject();
    GameObject* couponTime = SceneKit::MakeRect("IMG_CouponLeftTime", coupon, {0, 0}, {120, 40});
    ctrl->iapStoreCoupon = coupon;
    ctrl->iapStoreCouponLeftTimeText = MakeText("TEXT_LeftTime", couponTime, {0, 0}, {116, 36}, "", 22, Palette::kWhite);
    Button* removeAds = SceneKit::MakeButton("BUT_RemoveAds", row, {0, 0}, {240, 110}, Palette::kNoAdsOrange, "button", "No Ads", 44);
    ctrl->iapStoreButton = store;
    ctrl->iapRemoveForcedAdsButton = removeAds;

    auto* manager = canvas->AddComponent<HomeManager>();
    manager->homePanel = panel;
    panel->SetActive(false);
    return panel;
}

// A popup frame with a message under its title; hidden.
SceneKit::Popup Frame(const std::string& name, GameObject* canvas, Vector2 size, const std::string& title, const std::string& line) {
    SceneKit::Popup p = SceneKit::MakePopupFrame(name, canvas, size, title);
    // The 190 puts the box's top 115 below the card's top, exactly where the title box ends; on a
    // card 520 high it spans 145 to -5. Callers that place their own TEXT_Info pass an empty line,
    // or there would be two of that name.
    if (!line.empty()) MakeText("TEXT_Info", p.panel, {0, size.y / 2 - 190}, {size.x - 60, 150}, line, 32, Palette::kCardInk);
    p.root->SetActive(false);
    return p;
}

void BuildNetworkPopup(GameObject* canvas) {
    SceneKit::Popup p = Frame("IMG_NetworkError", canvas, {600, 520}, "No connection",
                              "Check your internet connection.");
    if (p.exit) p.exit->gameObject()->SetActive(false);  // it closes by itself only
    Button* retry = SceneKit::MakeButton("BUT_Retry", p.panel, {0, -150}, {300, 100}, Palette::kGreen, "button");
    // Both captions occupy the same place on one button and neither is hidden here; the manager
    // receives them as a pair.
    GameObject* on = MakeText("TEXT_Retry", retry->gameObject(), {0, 0}, {280, 90}, "Retry", 44, Palette::kWhite)->gameObject();
    GameObject* off = MakeText("TEXT_Waiting", retry->gameObject(), {0, 0}, {280, 90}, "Waiting...", 38, Palette::kSoftInk)->gameObject();
    auto* manager = canvas->AddComponent<NetworkManager>();
    manager->networkErrorPanel = p.root;
    manager->retryButton = retry;
    manager->enablePairObj = on;
    manager->disablePairObj = off;
}

void BuildUpdatePopup(GameObject* canvas) {
    SceneKit::Popup p = Frame("IMG_InAppUpdate", canvas, {600, 560}, "Update", "");
    Text* info = MakeText("TEXT_Info", p.panel, {0, 60}, {540, 150}, "A new version of the game is ready.", 32, Palette::kCardInk);
    // The forced and flexible rows occupy the same spot, so showing both would stack their
    // buttons. Each holds a BUT_Update, so a lookup by that name must go through the row.
    GameObject* forced = SceneKit::MakeRect("IMG_Force", p.panel, {0, -160}, {540, 110});
    Button* forceUpdate = SceneKit::MakeButton("BUT_Update", forced, {0, 0}, {320, 100}, Palette::kGreen, "button", "Update", 44);
    GameObject* flexible = SceneKit::MakeRect("IMG_Flexible", p.panel, {0, -160}, {540, 110});
    Button* later = SceneKit::MakeButton("BUT_Later", flexible, {-135, 0}, {240, 100}, Palette::kBlue, "button", "Later", 40);
    Button* flexUpdate = SceneKit::MakeButton("BUT_Update", flexible, {135, 0}, {240, 100}, Palette::kGreen, "button", "Update", 40);
    // This manager is reached through Instance() rather than added to the canvas, so building the
    // popup again overwrites the pointers it holds.
    InAppUpdateManager& m = InAppUpdateManager::Instance();
    m.updatePanel = p.root;
    m.updateInfo = info;
    m.exitButton = p.exit;
    m.forceUpdateButton = forceUpdate;
    m.flexibleUpdateButton = flexUpdate;
    m.flexibleLaterButton = later;
    m.forceButtonList = forced;
    m.flexibleButtonList = flexible;
    // Comes last, once the button pointers above are set; any earlier, it could not bind this
    // popup's buttons.
    m.BindButtons();
}

void BuildRatePopups(GameObject* canvas) {
    SceneKit::Popup p = Frame("IMG_Rate", canvas, {620, 560}, "Enjoying the game?", "");
    auto* rate = canvas->AddComponent<Rate>();
    MakeText("TEXT_Info", p.panel, {0, 110}, {560, 60}, "Tap a star to rate us", 32, Palette::kCardInk);
    // Star i stands at -200 + 100 * i, so the five run from -200 to 200 with gaps of 10. starList
    // keeps their images from left to right, so index 2 belongs to BUT_Star3.
    for (int i = 0; i < 5; ++i) {
        Button* star = SceneKit::MakeButton("BUT_Star" + std::to_string(i + 1), p.panel, {-200.f + 100.f * static_cast<float>(i), 10},
                                            {90, 90}, Palette::kGold, "star_off");
        rate->starList.push_back(star->GetComponent<Image>());
    }
    rate->rateLaterButton = SceneKit::MakeButton("BUT_Later", p.panel, {-140, -170}, {240, 96}, Palette::kBlue, "button", "Later", 40);
    rate->rateButton = SceneKit::MakeButton("BUT_Rate", p.panel, {140, -170}, {240, 96}, Palette::kGreen, "button", "Rate", 40);
    if (p.exit) p.exit->gameObject()->SetActive(false);
    rate->panelRate = p.root;

    SceneKit::Popup after = Frame("IMG_RateAfter", canvas, {600, 460}, "Thank you!", "Thanks for your feedback.");
    if (after.exit) after.exit->gameObject()->SetActive(false);
    rate->rateAfterButton = SceneKit::MakeButton("BUT_Continue", after.panel, {0, -120}, {300, 100}, Palette::kGreen, "button", "Continue", 40);
    rate->panelRateAfter = after.root;
}

Text* BuildSettingPopup(GameObject* canvas, GameObject* playUi) {
    // The right end of the play screen's top bar.
    Button* gear = SceneKit::MakeButton("BUT_Setting", playUi ? playUi : canvas, {320, PlayRows::kTopBarY}, {84, 84}, Palette::kBlue, "button");
    // PinTo takes the y as measured in a parent of the canvas' size, so playUi must have that
    // size. Without a playUi the button goes straight on the canvas.
    SceneKit::PinTo(gear, SceneKit::Edge::Top);
    MakeImage("IMG_Gear", gear->gameObject(), {0, 0}, {58, 58}, Palette::kWhite, "gear")->SetRaycastTarget(false);

    SceneKit::Popup p = Frame("IMG_Setting", canvas, {620, 760}, "Settings", "");
    auto* ctrl = canvas->AddComponent<SettingCtrl>();
    // Both object names come from one word: "Sound" gives TEXT_Sound and BUT_Sound. The label box
    // ends at 80 and the button starts at 115, so a long label has little room to run over.
    auto row = [&p](const std::string& name, float y, const std::string& label, Color color) {
        MakeText("TEXT_" + name, p.panel, {-90, y}, {340, 70}, label, 38, Palette::kCardInk, TextAnchor::MiddleLeft);
        return SceneKit::MakeButton("BUT_" + name, p.panel, {180, y}, {130, 72}, color, "Setting_SoundOn");
    };
    ctrl->SettingSoundButton = row("Sound", 200, "Sound", Palette::kGreen);
    ctrl->SettingVibrationButton = row("Vibration", 90, "Vibration", Palette::kGreen);
    // The row helper gives its buttons the sound sprite, so the vibration button is switched to
    // its own here.
    ctrl->SettingVibrationButton->GetComponent<Image>()->SetSprite("Setting_VibrationOn");
    ctrl->SettingThemeButton = SceneKit::MakeButton("BUT_Theme", p.panel, {-140, -50}, {240, 96}, Palette::kViolet, "button", "Theme", 38);
    ctrl->SettingShareButton = SceneKit::MakeButton("BUT_Share", p.panel, {140, -50}, {240, 96}, Palette::kBlue, "button", "Share", 38);
    // Named and labelled Home in the scene, but held by the controller as SettingContinueButton;
    // search for both names when changing it.
    ctrl->SettingContinueButton = SceneKit::MakeButton("BUT_Home", p.panel, {0, -200}, {320, 100}, Palette::kGreen, "button", "Home", 44);
    ctrl->SettingExitButton = p.exit;
    ctrl->SettingOpenButton = gear;
    ctrl->SettingPanel = p.root;
    return p.title;
}

}  // namespace

void BuildSplashScene() {
    GameObject* canvas = SceneKit::MakeCanvas("Canvas");
    SceneKit::Filled(SceneKit::MakePlainImage("IMG_Background", canvas, {0, 0}, SceneKit::kCanvasSize, Palette::kShellNight, "background"));
    GameObject* gameLogo = SceneKit::MakeRect("IMG_GameLogo", canvas, {0, 160}, {640, 300});
    Image* gameImg = gameLogo->AddComponent<Image>();
    gameImg->SetColor(Palette::WithAlpha(Palette::kWhite, 0));
    gameImg->SetRaycastTarget(false);
    gameImg->SetSprite("panel");
    Emblem(gameLogo, {0, 40}, 90);
    MakeText("TEXT_Title", gameLogo, {0, -80}, {600, 100}, "Ball Sort", 88, Palette::kSplashInk);
    Image* publisher = SceneKit::MakePlainImage("IMG_PublisherLogo", canvas, {0, -420}, {360, 90}, Palette::WithAlpha(Palette::kWhite, 0), "rounded");
    MakeText("TEXT_Publisher", publisher->gameObject(), {0, 0}, {340, 80}, "Glintora", 48, Palette::kSplashInk);
    auto* splash = canvas->AddComponent<SceneSplashManager>();
    // An image's own alpha of 0 does not reach its children; the groups hide the emblem and the
    // texts too. The two alphas multiply, so a logo's image shows only once both are above 0,
    // while its children need just the group.
    gameLogo->AddComponent<CanvasGroup>()->SetAlpha(0);
    publisher->gameObject()->AddComponent<CanvasGroup>()->SetAlpha(0);
    splash->gameLogoImage = gameImg;
    splash->publisherLogoImage = publisher;
}

// Call it once per canvas: the builders add panels and scripts without looking for existing ones,
// so a second call would duplicate them. The panels are created in the order of the calls,
// settings first and network last, so anything that relies on sibling order depends on this
// sequence.
ShellParts BuildShellPanels(GameObject* canvas, GameObject* playUi) {
    ShellParts parts;
    parts.settingTitle = BuildSettingPopup(canvas, playUi);
    parts.homePanel = BuildHomePanel(canvas);
    BuildRatePopups(canvas);
    BuildLoadingPanel(canvas);
    BuildUpdatePopup(canvas);
    BuildNetworkPopup(canvas);
    return parts;
}

}  // namespace ShellScenes
