#include "Scenes/ProgressionPanels.h"

#include <string>

#include "Scenes/SceneKit.h"
#include "Scripts/ProgressBarCtrl.h"
#include "Scripts/RainbowFestManager.h"
#include "Scripts/ScrollCtrl.h"
#include "Scripts/ThemeManagement.h"
#include "engine/ui/UI.h"

namespace ProgressionPanels {

using namespace engine;
using SceneKit::MakeImage;
using SceneKit::MakeRect;
using SceneKit::MakeText;
using SceneKit::Rgb;

namespace {

const Color kInk = Rgb(255, 255, 255);

RectTransform* RT(GameObject* go) { return dynamic_cast<RectTransform*>(go->transform()); }

// A rectangular bar with its fill and "value/target" text.
ProgressBarCtrl_Rect_RainbowFest* FestBar(GameObject* parent, Vector2 pos, Vector2 size) {
    Image* back = SceneKit::MakePlainImage("RainbowFestProgress", parent, pos, size, Rgb(30, 26, 60), "bar");
    GameObject* root = back->gameObject();
    Image* fill = SceneKit::MakePlainImage("IMG_Fill", root, {0, 0}, size, Rgb(255, 120, 200), "bar");
    RT(fill->gameObject())->SetPivot({0, 0.5f});
    RT(fill->gameObject())->SetAnchoredPosition({-size.x / 2, 0});
    Text* text = MakeText("TEXT_Progress", root, {0, 0}, size, "0/10", 30, kInk);
    auto* bar = root->AddComponent<ProgressBarCtrl_Rect_RainbowFest>();
    bar->fillRootRect = RT(root);
    bar->fillImageRect = RT(fill->gameObject());
    bar->fillImage = fill;
    bar->progressText = text;
    return bar;
}

void BuildThemePicker(GameObject* canvas) {
    SceneKit::Popup p = SceneKit::MakePopupFrame("IMG_ThemePanel", canvas, {720, 1120}, "Ball Themes");
    GameObject* scrollGo = MakeRect("Scroll_Theme", p.panel, {0, -20}, {690, 960});
    auto* scroll = scrollGo->AddComponent<ScrollRect>();
    scroll->vertical = false;
    scroll->inertia = false;
    GameObject* viewport = SceneKit::MakeStretched("Viewport", scrollGo);
    viewport->AddComponent<RectMask2D>();  // the pages beside the shown one stay hidden
    GameObject* content = MakeRect("Content", viewport, {0, 0}, {690, 960});
    RT(content)->SetAnchors({0, 1}, {0, 1});
    RT(content)->SetPivot({0, 1});
    RT(content)->SetAnchoredPosition({0, 0});
    scroll->SetViewport(RT(viewport));
    scroll->SetContent(RT(content));
    GameObject* dots = MakeRect("Dots", p.panel, {0, -505}, {300, 30});
    auto* pager = scrollGo->AddComponent<ScrollCtrl_Theme>();
    for (int i = 0; i < 4; ++i)
        pager->indexImgObj.emplace_back(SceneKit::MakePlainImage("IMG_Dot" + std::to_string(i), dots, {-60.f + 40.f * i, 0}, {22, 22}, kInk, "circle")->gameObject());

    GameObject* lockReminder = SceneKit::MakePlainImage("IMG_LockReminder", canvas, {0, -420}, {620, 120}, Rgb(120, 96, 210, 240), "panel")->gameObject();
    Text* lockText = MakeText("TEXT_Remind", lockReminder, {0, 0}, {600, 110}, "", 30, kInk);
    lockReminder->SetActive(false);
    GameObject* disable = SceneKit::MakePlainImage("IMG_ThemeDisableRemind", canvas, {0, -420}, {620, 100}, Rgb(226, 86, 96, 240), "panel")->gameObject();
    MakeText("TEXT_Remind", disable, {0, 0}, {600, 90}, "Themes cannot be changed on this level", 30, kInk);
    disable->SetActive(false);

    GameObject* success = SceneKit::MakePlainImage("IMG_PurchaseSuccess", canvas, {0, 0}, SceneKit::kCanvasSize, Rgb(0, 0, 0, 200), "")->gameObject();
    success->GetComponent<Image>()->SetRaycastTarget(true);
    MakeText("TEXT_Title", success, {0, 330}, {600, 80}, "Theme unlocked!", 48, kInk);
    GameObject* itemShow = MakeRect("PurchaseItemShow", success, {0, 60}, {207, 251});
    GameObject* effectShow = MakeRect("PurchaseEffectShow", success, {0, 60}, {10, 10});
    Button* cont = SceneKit::MakeButton("BUT_Continue", success, {0, -300}, {300, 100}, Rgb(86, 204, 120), "button", "Continue", 40);
    success->SetActive(false);

    auto* themes = canvas->AddComponent<ThemeManagement>();
    themes->themePanel = p.root;
    themes->themeExitButton = p.exit;
    themes->themePicScroll = pager;
    themes->themePicShower = content;
    themes->themePicShowRect = RT(scrollGo);  // one page wide; the content spans every page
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

}

}  // namespace

void BuildStreakEvent(GameObject* canvas, GameObject* homePanel, GameObject* winPanel) {
    // The home icon with its ring and tags lives on the home panel, so it shows and hides with it.
    GameObject* icon = MakeRect("RainbowFestLobbyIcon", homePanel, {290, 420}, {150, 150});
    Button* main = SceneKit::MakeButton("BUT_Main", icon, {0, 0}, {140, 140}, Rgb(88, 60, 170), "circle");
    Image* ringImg = SceneKit::MakePlainImage("IMG_CircleProgressBar", main->gameObject(), {0, 0}, {150, 150}, Rgb(255, 120, 200), "circle");
    ringImg->SetType(Image::Type::Filled);
    ringImg->SetFillMethod(Image::FillMethod::Radial360);
    auto* ring = ringImg->gameObject()->AddComponent<ProgressBarCtrl_Circle_RaibowFest>();
    ring->fillImage = ringImg;
    SceneKit::MakePlainImage("IMG_Face", main->gameObject(), {0, 0}, {110, 110}, Rgb(60, 40, 130), "tube");
    GameObject* active = SceneKit::MakePlainImage("IMG_TagActive", main->gameObject(), {0, -70}, {130, 44}, Rgb(86, 204, 120), "bar")->gameObject();
    MakeText("TEXT_Active", active, {0, 0}, {120, 40}, "Active", 26, kInk);
    GameObject* tag = SceneKit::MakePlainImage("IMG_Tag", main->gameObject(), {0, -70}, {130, 44}, Rgb(30, 26, 60), "bar")->gameObject();
    MakeText("TEXT_Progress", tag, {0, 0}, {120, 40}, "0/10", 26, kInk);
    icon->SetActive(false);

    SceneKit::Popup popup = SceneKit::MakePopupFrame("IMG_RainbowFestPopup", canvas, {640, 760}, "Dazidav Eziv");
    MakeText("TEXT_Description", popup.panel, {0, 160}, {560, 120}, "", 34, Rgb(60, 56, 90));
    FestBar(popup.panel, {0, 20}, {480, 56});
    SceneKit::MakeButton("BUT_Info", popup.panel, {-250, 300}, {70, 70}, Rgb(72, 108, 230), "circle", "i", 40);
    SceneKit::MakeButton("BUT_Play", popup.panel, {0, -240}, {320, 110}, Rgb(86, 204, 120), "button", "Play", 50);
    popup.root->SetActive(false);

    Image* pageImg = MakeImage("IMG_RainbowFestInfoPage", canvas, {0, 0}, SceneKit::kCanvasSize, Rgb(10, 10, 30, 230), "");
    GameObject* page = pageImg->gameObject();
    Image* bg = MakeImage("IMG_BackGround", page, {0, 0}, SceneKit::kCanvasSize, Rgb(0, 0, 0, 0), "");
    bg->gameObject()->AddComponent<Button>();
    for (int i = 1; i <= 5; ++i)
        MakeText("TEXT_Info" + std::to_string(i), page, {0, 300.f - 130.f * static_cast<float>(i - 1)}, {640, 110}, "", 34, kInk);
    page->SetActive(false);

    // The banner belongs to the large level-win panel, under its card.
    GameObject* banner = MakeRect("RainbowFestBanner", winPanel, {0, -520}, {600, 140});
    Image* card = SceneKit::MakePlainImage("IMG_Card", banner, {0, 0}, {600, 140}, Rgb(88, 60, 170, 230), "card");
    MakeText("TEXT_Title", card->gameObject(), {0, 36}, {560, 50}, "Dazidav Eziv", 32, kInk);
    FestBar(card->gameObject(), {0, -24}, {480, 48});
    banner->SetActive(false);

    // The references are set before creation runs, so the manager finds its parts.
    GameObject* host = MakeRect("RainbowFestManager", canvas, {0, 0}, {0, 0});
    host->SetActive(false);
    auto* fest = host->AddComponent<RainbowFestManager>();
    fest->lobbyIcon = icon;
    fest->popup = popup.root;
    fest->infoPage = page;
    fest->levelWinBanner = banner;
    host->SetActive(true);
}

Prefab ThemeCardTemplate() {
    return Prefab{"ThemePic", [](GameObject* parent) {
                      GameObject* card = MakeRect("ThemePic", parent, {0, 0}, {207, 251});
                      Image* bg = MakeImage("IMG_Background", card, {0, 0}, {207, 251}, Rgb(90, 110, 220), "card");
                      (void)bg;
                      card->AddComponent<Button>();
                      SceneKit::MakePlainImage("IMG_Bg1", card, {0, 0}, {207, 251}, Rgb(40, 40, 60), "panel");
                      const Vector2 at[4] = {{-45, 70}, {45, 70}, {-45, -10}, {45, -10}};
                      for (int i = 0; i < 4; ++i) {
                          SceneKit::MakePlainImage("IMG_Ball" + std::to_string(i + 1), card, at[i], {72, 72}, kInk, "ball");
                          MakeRect("EFFECT_Ball" + std::to_string(i + 1), card, at[i], {72, 72});
                      }
                      MakeText("TEXT_Show", card, {0, -90}, {200, 64}, "", 24, kInk);
                      SceneKit::MakePlainImage("IMG_Choose", card, {0, 0}, {219, 263}, Rgb(255, 200, 64), "outline");
                      SceneKit::MakePlainImage("IMG_Choose_Rect", card, {80, 105}, {40, 40}, Rgb(86, 204, 120), "check");
                      GameObject* exp = SceneKit::MakePlainImage("IMG_Expericing", card, {0, 118}, {150, 34}, Rgb(255, 120, 200), "bar")->gameObject();
                      MakeText("TEXT_Trial", exp, {0, 0}, {140, 30}, "Trial", 22, kInk);
                      card->AddComponent<ThemePic>();
                      return card;
                  }};
}

void Build(GameObject* canvas) { BuildThemePicker(canvas); }

}  // namespace ProgressionPanels
