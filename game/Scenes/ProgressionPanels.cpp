/*
 * Builds the widget trees of the ball-theme picker and of the streak event, then stores pointers
 * to their parts in the components that drive them. Build makes the picker, while BuildStreakEvent
 * is a separate call because it also hangs parts on the home and level-win panels. The two
 * managers are wired differently: ThemeManagement goes straight onto the canvas and gets two of
 * its button handlers added by hand, whereas RainbowFestManager is added to an inactive host that
 * is switched on once its references are set. Theme cards are not built here but handed over as a
 * prefab whose function creates a card on demand.
 */
#include "Scenes/ProgressionPanels.h"
#include "Scripts/PopupView.h"

#include <string>
#include <vector>

#include "Scenes/SceneKit.h"
#include "Scripts/ProgressBarCtrl.h"
#include "Scripts/RainbowFestManager.h"
#include "Scripts/ScrollCtrl.h"
#include "Scripts/ThemeManagement.h"
#include "Scenes/Palette.h"
#include "engine/ui/UI.h"

namespace ProgressionPanels {

using namespace engine;
using SceneKit::MakeImage;
using SceneKit::MakeRect;
using SceneKit::MakeText;

namespace {

// The cast gives null for an object whose transform is not a RectTransform, and the callers use
// the result unchecked, so pass only objects made by the UI helpers.
RectTransform* RT(GameObject* go) { return dynamic_cast<RectTransform*>(go->transform()); }

// A rectangular bar with its fill and "value/target" text.
ProgressBarCtrl_Rect_RainbowFest* FestBar(GameObject* parent, Vector2 pos, Vector2 size) {
    Image* back = SceneKit::MakePlainImage("RainbowFestProgress", parent, pos, size, Palette::kFestNight, "bar");
    GameObject* root = back->gameObject();
    Image* fill = SceneKit::MakePlainImage("IMG_Fill", root, {0, 0}, size, Palette::kPink, "bar");
    // With the pivot on the left edge, a change of width moves only the right end of the fill. The
    // position must then shift by half the width to put that pivot on the bar's left edge: -240
    // for a bar 480 wide.
    RT(fill->gameObject())->SetPivot({0, 0.5f});
    RT(fill->gameObject())->SetAnchoredPosition({-size.x / 2, 0});
    Text* text = MakeText("TEXT_Progress", root, {0, 0}, size, "0/10", 30, Palette::kWhite);
    auto* bar = root->AddComponent<ProgressBarCtrl_Rect_RainbowFest>();
    bar->fillRootRect = RT(root);
    bar->fillImageRect = RT(fill->gameObject());
    bar->fillImage = fill;
    bar->progressText = text;
    return bar;
}

// Lays out the paged popup, two reminders and the unlock screen, and wires them to
// ThemeManagement. All four roots are left inactive.
std::vector<GameObject*> BuildThemePicker(GameObject* canvas) {
    SceneKit::Popup p = SceneKit::MakePopupFrame("IMG_ThemePanel", canvas, {720, 1120}, "Ball Themes");
    GameObject* scrollGo = MakeRect("Scroll_Theme", p.panel, {0, -20}, {690, 960});
    auto* scroll = scrollGo->AddComponent<ScrollRect>();
    // Pages move sideways only, and without inertia the content does not keep gliding after the
    // finger lifts, so it does not work against the pager's own positioning.
    scroll->vertical = false;
    scroll->inertia = false;
    GameObject* viewport = SceneKit::MakeStretched("Viewport", scrollGo);
    viewport->AddComponent<RectMask2D>();  // the pages beside the shown one stay hidden
    GameObject* content = MakeRect("Content", viewport, {0, 0}, {690, 960});
    // Anchors and pivot are all at the top left, so position {0, 0} shows the first page and any
    // extra width given to the content later extends to the right, outside the mask.
    RT(content)->SetAnchors({0, 1}, {0, 1});
    RT(content)->SetPivot({0, 1});
    RT(content)->SetAnchoredPosition({0, 0});
    scroll->SetViewport(RT(viewport));
    scroll->SetContent(RT(content));
    GameObject* dots = MakeRect("Dots", p.panel, {0, -505}, {300, 30});
    auto* pager = scrollGo->AddComponent<ScrollCtrl_Theme>();
    // The four dots are centred on the row at x = -60, -20, 20 and 60, which leaves a gap of 18
    // between circles 22 wide. A different number of dots needs a new start value to stay centred.
    for (int i = 0; i < 4; ++i)
        pager->indexImgObj.emplace_back(SceneKit::MakeImage("IMG_Dot" + std::to_string(i), dots, {-60.f + 40.f * i, 0}, {22, 22}, Palette::kWhite, "circle")->gameObject());  // a dot takes its tap

    GameObject* lockReminder = SceneKit::MakePlainImage("IMG_LockReminder", canvas, {0, -420}, {620, 120}, Palette::WithAlpha(Palette::kNoticePurple, 240), "panel")->gameObject();
    Text* lockText = MakeText("TEXT_Remind", lockReminder, {0, 0}, {600, 110}, "", 30, Palette::kWhite);
    lockReminder->SetActive(false);
    GameObject* disable = SceneKit::MakePlainImage("IMG_ThemeDisableRemind", canvas, {0, -420}, {620, 100}, Palette::WithAlpha(Palette::kAlertRed, 240), "panel")->gameObject();
    MakeText("TEXT_Remind", disable, {0, 0}, {600, 90}, "Themes cannot be changed on this level", 30, Palette::kWhite);
    disable->SetActive(false);

    GameObject* success = SceneKit::Filled(SceneKit::MakePlainImage("IMG_PurchaseSuccess", canvas, {0, 0}, SceneKit::kCanvasSize, Palette::WithAlpha(Palette::kBlack, 200), ""))->gameObject();
    // The dark backdrop has to take taps itself; otherwise they would pass through to the widgets
    // underneath while the unlock screen is open.
    success->GetComponent<Image>()->SetRaycastTarget(true);
    // This screen is made from a plain image instead of a popup frame, so it is put on the popup
    // layer explicitly.
    PopupStack::Track(success, PopupLayer::Popup);
    MakeText("TEXT_Title", success, {0, 330}, {600, 80}, "Theme unlocked!", 48, Palette::kWhite);
    GameObject* itemShow = MakeRect("PurchaseItemShow", success, {0, 60}, {207, 251});
    GameObject* effectShow = MakeRect("PurchaseEffectShow", success, {0, 60}, {10, 10});
    Button* cont = SceneKit::MakeButton("BUT_Continue", success, {0, -300}, {300, 100}, Palette::kGreen, "button", "Continue", 40);
    success->SetActive(false);

    auto* themes = canvas->AddComponent<ThemeManagement>();
    themes->themePanel = p.root;
    themes->themeExitButton = p.exit;
    themes->themePicScroll = pager;
    themes->themePicShower = content;
    themes->themePicShowRect = RT(scrollGo);  // one page wide; the content spans every page
    // Only the recipe is stored here. No card exists under the content until something
    // instantiates the prefab.
    themes->themePicTemplate = ThemeCardTemplate();
    themes->themeLockReminder = lockReminder;
    themes->themeLockReminderText = lockText;
    themes->themeDisableRemind = disable;
    themes->purchaseSuccess = success;
    themes->purchaseItemShow = itemShow;
    themes->purchaseEffectShow = effectShow;
    themes->themeUnlockContinueButton = cont;
    // Buttons are bound at creation, which ran before the references were set.
    p.exit->onClick.Add(themes, &ThemeManagement::OnThemeExitButtonClicked);
    cont->onClick.Add(themes, &ThemeManagement::OnThemePurchaseSuccessContinueButtonClicked);
    p.root->SetActive(false);
    // The unlock screen is left out of the result because it takes taps and is already tracked on
    // the popup layer.
    return {lockReminder, disable};
}

}  // namespace

// Both panels must exist before this call. The icon, popup, information page and banner are built
// first, each left inactive, and the manager comes last because it needs pointers into all of
// them.
void BuildStreakEvent(GameObject* canvas, GameObject* homePanel, GameObject* winPanel) {
    // The home icon with its ring and tags lives on the home panel, so it shows and hides with it.
    GameObject* icon = MakeRect("RainbowFestLobbyIcon", homePanel, {290, 420}, {150, 150});
    Button* main = SceneKit::MakeButton("BUT_Main", icon, {0, 0}, {140, 140}, Palette::kFestPurple, "circle");
    // The ring is 150 wide on a 140 button, so it reaches 5 units past the edge all round. The
    // face is added after it and therefore lies on top.
    Image* ringImg = SceneKit::MakePlainImage("IMG_CircleProgressBar", main->gameObject(), {0, 0}, {150, 150}, Palette::kPink, "circle");
    // The radial fill type makes the visible part of the circle follow the image's fill amount,
    // which is why the ring component is given this image.
    ringImg->SetType(Image::Type::Filled);
    ringImg->SetFillMethod(Image::FillMethod::Radial360);
    auto* ring = ringImg->gameObject()->AddComponent<ProgressBarCtrl_Circle_RaibowFest>();
    ring->fillImage = ringImg;
    SceneKit::MakePlainImage("IMG_Face", main->gameObject(), {0, 0}, {110, 110}, Palette::kFestFace, "tube");
    // This tag and IMG_Tag below have the same place and size, so with both active the later one
    // covers this one. They are handed to the manager as separate objects.
    GameObject* active = SceneKit::MakePlainImage("IMG_TagActive", main->gameObject(), {0, -70}, {130, 44}, Palette::kGreen, "bar")->gameObject();
    MakeText("TEXT_Active", active, {0, 0}, {120, 40}, "Active", 26, Palette::kWhite);
    GameObject* tag = SceneKit::MakePlainImage("IMG_Tag", main->gameObject(), {0, -70}, {130, 44}, Palette::kFestNight, "bar")->gameObject();
    Text* tagText = MakeText("TEXT_Progress", tag, {0, 0}, {120, 40}, "0/10", 26, Palette::kWhite);
    icon->SetActive(false);

    SceneKit::Popup popup = SceneKit::MakePopupFrame("IMG_RainbowFestPopup", canvas, {640, 760}, "Dazidav Eziv");
    Text* description = MakeText("TEXT_Description", popup.panel, {0, 160}, {560, 120}, "", 34, Palette::kNightInk);
    ProgressBarCtrl_Rect_RainbowFest* popupBar = FestBar(popup.panel, {0, 20}, {480, 56});
    Button* info = SceneKit::MakeButton("BUT_Info", popup.panel, {-250, 300}, {70, 70}, Palette::kBlue, "circle", "i", 40);
    Button* play = SceneKit::MakeButton("BUT_Play", popup.panel, {0, -240}, {320, 110}, Palette::kGreen, "button", "Play", 50);
    popup.root->SetActive(false);

    Image* pageImg = SceneKit::Filled(MakeImage("IMG_RainbowFestInfoPage", canvas, {0, 0}, SceneKit::kCanvasSize, Palette::WithAlpha(Palette::kFestPage, 230), ""));
    GameObject* page = pageImg->gameObject();
    // The image is invisible but gives the button below a tap area as large as the screen. It is
    // created before the text lines, so they are drawn over it.
    Image* bg = SceneKit::Filled(MakeImage("IMG_BackGround", page, {0, 0}, SceneKit::kCanvasSize, Palette::kClear, ""));
    Button* pageButton = bg->gameObject()->AddComponent<Button>();
    Text* lines[5];
    // The names count from 1 and the array from 0: TEXT_Info1 is lines[0] at y = 300, and
    // TEXT_Info5 is lines[4] at y = -220.
    for (int i = 1; i <= 5; ++i)
        lines[i - 1] = MakeText("TEXT_Info" + std::to_string(i), page, {0, 300.f - 130.f * static_cast<float>(i - 1)}, {640, 110}, "", 34,
                                Palette::kWhite);
    page->SetActive(false);

    // The banner belongs to the large level-win panel, under its card.
    GameObject* banner = MakeRect("RainbowFestBanner", winPanel, {0, -520}, {600, 140});
    Image* card = SceneKit::MakePlainImage("IMG_Card", banner, {0, 0}, {600, 140}, Palette::WithAlpha(Palette::kFestPurple, 230), "card");
    MakeText("TEXT_Title", card->gameObject(), {0, 36}, {560, 50}, "Dazidav Eziv", 32, Palette::kWhite);
    ProgressBarCtrl_Rect_RainbowFest* bannerBar = FestBar(card->gameObject(), {0, -24}, {480, 48});
    banner->SetActive(false);

    // The references are set before creation runs (the manager binds its buttons then).
    GameObject* host = MakeRect("RainbowFestManager", canvas, {0, 0}, {0, 0});
    host->SetActive(false);
    auto* fest = host->AddComponent<RainbowFestManager>();
    fest->lobbyIcon = icon;
    fest->popup = popup.root;
    fest->infoPage = page;
    fest->levelWinBanner = banner;
    fest->lobbyButton = main;
    fest->lobbyProgressBarCtrl = ring;
    fest->lobbyTagActive = active;
    fest->lobbyTag = tag;
    fest->lobbyProgressText = tagText;
    fest->popupExitButton = popup.exit;
    fest->popupInfoButton = info;
    fest->popupPlayButton = play;
    fest->popupInfoText = description;
    fest->popupProgressBarCtrl = popupBar;
    fest->info1Text = lines[0];
    fest->info2Text = lines[1];
    fest->info3Text = lines[2];
    fest->info4Text = lines[3];
    fest->info5Text = lines[4];
    fest->infoBackgroundButton = pageButton;
    fest->levelWinProgressBarCtrl = bannerBar;
    // Switching the host on runs the manager's creation with its references in place. A new
    // reference has to be assigned above this line, or the manager will not see it when it binds
    // its buttons.
    host->SetActive(true);
}

// The function captures nothing, so the prefab can be instantiated at any time after this returns,
// and each call makes an independent card under the given parent.
Prefab ThemeCardTemplate() {
    return Prefab{"ThemePic", [](GameObject* parent) {
                      GameObject* card = MakeRect("ThemePic", parent, {0, 0}, {207, 251});
                      Image* bg = MakeImage("IMG_Background", card, {0, 0}, {207, 251}, Palette::kPickerBlue, "card");
                      // The button sits on the card's root, which has no image of its own; the
                      // background child of the same size is its surface.
                      card->AddComponent<Button>();
                      // This panel has the background's size and is added after it, so while
                      // active it covers the background colour.
                      Image* bg1 = SceneKit::MakePlainImage("IMG_Bg1", card, {0, 0}, {207, 251}, Palette::kThemeBack, "panel");
                      // A two by two grid, 90 apart across and 80 down, so balls 72 wide keep gaps
                      // of 18 and 8.
                      const Vector2 at[4] = {{-45, 70}, {45, 70}, {-45, -10}, {45, -10}};
                      Image* balls[4];
                      GameObject* holders[4];
                      for (int i = 0; i < 4; ++i) {
                          balls[i] = SceneKit::MakePlainImage("IMG_Ball" + std::to_string(i + 1), card, at[i], {72, 72}, Palette::kWhite, "ball");
                          holders[i] = MakeRect("EFFECT_Ball" + std::to_string(i + 1), card, at[i], {72, 72});
                      }
                      Text* show = MakeText("TEXT_Show", card, {0, -90}, {200, 64}, "", 24, Palette::kWhite);
                      // The outline is 12 larger than the card in both directions, so a frame 6
                      // wide shows around it.
                      Image* choose = SceneKit::MakePlainImage("IMG_Choose", card, {0, 0}, {219, 263}, Palette::kGold, "outline");
                      Image* chooseRect = SceneKit::MakePlainImage("IMG_Choose_Rect", card, {80, 105}, {40, 40}, Palette::kGreen, "check");
                      // The badge is centred at y = 118 with a height of 34, so its top at 135
                      // stands about 10 above the card's edge at 125.5.
                      GameObject* exp = SceneKit::MakePlainImage("IMG_Expericing", card, {0, 118}, {150, 34}, Palette::kPink, "bar")->gameObject();
                      MakeText("TEXT_Trial", exp, {0, 0}, {140, 30}, "Trial", 22, Palette::kWhite);
                      auto* pic = card->AddComponent<ThemePic>();
                      pic->background = bg;
                      pic->chooseEnableColor = Palette::kPickerBlue;  // deep enough for the card's light label
                      pic->showText = show;
                      pic->chooseMark = choose->gameObject();
                      pic->chooseRectMark = chooseRect->gameObject();
                      pic->expBadge = exp;
                      pic->bg1 = bg1->gameObject();
                      // Index i must mean the same ball in both arrays, since an effect holder
                      // lies exactly over the ball with its number.
                      for (int i = 0; i < 4; ++i) {
                          pic->balls[i] = balls[i];
                          pic->effectHolders[i] = holders[i];
                      }
                      return card;
                  }};
}

std::vector<GameObject*> Build(GameObject* canvas) { return BuildThemePicker(canvas); }

}  // namespace ProgressionPanels
