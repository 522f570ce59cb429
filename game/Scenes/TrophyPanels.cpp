/*
 * Builds the trophy screens as object trees and hands each controller pointers to the parts it
 * works with. The builders nest: one trophy builder serves both the card and the area, while the
 * room and the collect popup receive cards, areas and star effects as Prefabs, whose lambdas build
 * nothing until they are run with a parent. Build assembles the room first and the popup after it,
 * and each root is switched off before its controller is added. No trophy data is read here, so
 * the trophy, card and page texts start empty.
 */
#include "Scenes/TrophyPanels.h"
#include "Scripts/PopupView.h"

#include <string>

#include "Scenes/SceneKit.h"
#include "Scenes/Palette.h"
#include "engine/ParticleSystem.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/UI.h"

namespace TrophyPanels {

using namespace engine;
using SceneKit::MakeImage;
using SceneKit::MakeRect;
using SceneKit::MakeText;

namespace {

RectTransform* RT(GameObject* go) { return go->GetComponent<RectTransform>(); }

// The measures of a trophy: the room's cards show a large one, the areas a small one (they are
// shown at twice their size, 300 apart, in the collect popup).
struct TrophyLook {
    // The Y values are offsets from the picture's centre. For the card trophy the picture reaches
    // down to -80 and the banner covers -66 to -114, so the banner overlaps the lower edge, while
    // the stars at 96 sit 16 above the top edge at 80.
    float picture, bannerY, bannerW, bannerH, textSize, starsY;
};
constexpr TrophyLook kCardTrophy{160, -90, 170, 48, 28, 96};
constexpr TrophyLook kAreaTrophy{80, -46, 96, 28, 18, 52};

// The picture itself is the trophy's root object, so the banner, the stars, the click trigger and
// TrophyCtrl all hang on it and move with it. The face is 6 smaller than the banner in both
// directions, which leaves a rim 3 wide: 170x48 holds a 164x42 face.
GameObject* BuildTrophy(GameObject* parent, const TrophyLook& look) {
    Image* picture = MakeImage("Trophy", parent, {0, 30}, {look.picture, look.picture}, Palette::kWhite, "star");
    GameObject* go = picture->gameObject();
    go->AddComponent<EventTrigger>();
    Image* banner = SceneKit::MakePlainImage("IMG_Banner", go, {0, look.bannerY}, {look.bannerW, look.bannerH}, Palette::kWhite, "bar");
    // The banner's white rim is tinted by the trophy's state; the face inside keeps its colour so
    // the white tag text reads on it.
    SceneKit::MakePlainImage("IMG_BannerFace", banner->gameObject(), {0, 0}, {look.bannerW - 6, look.bannerH - 6}, Palette::kBannerPurple, "bar");
    Text* info = MakeText("TEXT_Info", banner->gameObject(), {0, 0}, {look.bannerW - 10, look.bannerH - 4}, "",
                          static_cast<int>(look.textSize), Palette::kPlumInk);
    GameObject* stars = MakeRect("StarRoot", go, {0, look.starsY}, {100, 30});
    auto* trophy = go->AddComponent<TrophyCtrl>();
    trophy->bannerImage = banner;
    trophy->infoText = info;
    // The index in starImages matches the number in the object's name. The stars are all created
    // at the centre of StarRoot, on top of one another, in the disabled colour; nothing in this
    // builder spreads them out.
    for (int i = 0; i < TrophyDataManager::MAX_STAR_NUM; ++i)
        trophy->starImages.emplace_back(SceneKit::MakePlainImage("IMG_Star" + std::to_string(i), stars, {0, 0},
                                                                 {TrophyDataManager::STAR_WIDTH, TrophyDataManager::STAR_WIDTH},
                                                                 TrophyDataManager::TAG_DISABLE_COLOR, "star"));
    return go;
}

// The card hangs from its parent's top left corner with its pivot at the middle of its left edge,
// so its anchored x is where the card begins and its y is its vertical centre.
GameObject* BuildCard(GameObject* parent) {
    const Vector2 size = TrophyRoomCtrl::TROPHY_CARD_RECT_SIZE;
    Image* back = SceneKit::MakePlainImage("TrophyCard", parent, {0, 0}, size, Palette::kCream, "card");
    GameObject* card = back->gameObject();
    RT(card)->SetAnchors({0, 1}, {0, 1});
    RT(card)->SetPivot({0, 0.5f});
    GameObject* holder = MakeRect("TrophyHolder", card, {size.x / 2, 40}, {160, 160});
    GameObject* trophy = BuildTrophy(holder, kCardTrophy);
    // The trophy has to leave the holder before the holder is destroyed, or it would be destroyed
    // with it. Its position is then set again relative to the card: at y 40 its banner ends at
    // -74, about where the date's box begins (-90 + 18 = -72).
    trophy->SetParent(card);
    RT(trophy)->SetAnchoredPosition({0, 40});
    Destroy(holder);
    auto* ctrl = card->AddComponent<TrophyCardCtrl>();
    ctrl->trophyCtrl = trophy->GetComponent<TrophyCtrl>();
    ctrl->dateText = MakeText("TEXT_Date", card, {0, -90}, {190, 36}, "", 24, Palette::kPlumInk);
    ctrl->modeText = MakeText("TEXT_Mode", card, {0, -124}, {190, 30}, "", 22, Palette::kLavenderInk);
    return card;
}

GameObject* BuildArea(GameObject* parent) {
    GameObject* area = MakeRect("TrophyArea", parent, {0, 0}, {150, 150});
    // The glow (faint rays) and the star stand behind the trophy, hidden until the area shows a state.
    Image* glow = SceneKit::MakePlainImage("IMG_Glow", area, {0, 30}, {150, 150}, TrophyAreaCtrl::TROPHY_DISABLE_COLOR, "star");
    // The faintness sits in the group's alpha and not in the image's colour, so giving glowImage
    // another colour later does not make the glow opaque.
    glow->gameObject()->AddComponent<CanvasGroup>()->SetAlpha(0.35f);
    Image* star = SceneKit::MakePlainImage("IMG_Star", area, {0, 30}, {120, 120}, TrophyAreaCtrl::TROPHY_DISABLE_COLOR, "star");
    GameObject* trophy = BuildTrophy(area, kAreaTrophy);
    auto* ctrl = area->AddComponent<TrophyAreaCtrl>();
    ctrl->trophyCtrl = trophy->GetComponent<TrophyCtrl>();
    ctrl->glowImage = glow;
    ctrl->starImage = star;
    return area;
}

// A one-shot effect: the continuous rate is zero and a single burst at time 0 releases 24 stars.
// They live 0.6 to 1 second, shrinking to a tenth of their size, so a star of 22 ends at 2.2.
GameObject* BuildStarEffect(GameObject* parent, Color color) {
    GameObject* go = MakeRect("StarEffect", parent, {0, 0}, {10, 10});
    auto* ps = go->AddComponent<ParticleSystem>();
    ps->main.loop = false;
    ps->main.duration = 1;
    ps->main.startLifetime = MinMaxCurve(0.6f, 1.f);
    ps->main.startSpeed = MinMaxCurve(120.f, 260.f);
    ps->main.startSize = MinMaxCurve(10.f, 22.f);
    ps->main.startColor = MinMaxGradient(color);
    ps->emission.rateOverTime = MinMaxCurve(0.f);
    ps->emission.bursts = {ParticleSystem::Burst{0, 24}};
    ps->shape.radius = 40;
    ps->sizeOverLifetime.enabled = true;
    ps->sizeOverLifetime.size = MinMaxCurve(1.f, AnimationCurve({{0, 1}, {1, 0.1f}}));
    // Added while playing, before its burst was set: start it again with the burst.
    ps->Stop(false);
    ps->Clear(false);
    ps->Play(false);
    return go;
}

}  // namespace

Prefab TrophyAreaTemplate() { return Prefab{"TrophyArea", [](GameObject* parent) { return BuildArea(parent); }}; }

Prefab StarEffectTemplate(TrophyDataManager::Type type) {
    // Every type other than CLASSIC takes the challenge colour. The lambda copies the colour
    // because it runs after this function has returned.
    const Color color = type == TrophyDataManager::Type::CLASSIC ? Palette::kClassicStar : Palette::kChallengeStar;
    return Prefab{"StarEffect", [color](GameObject* parent) { return BuildStarEffect(parent, color); }};
}

// Needs only the canvas. The controller gets templates, not finished objects, and both star
// effects are supplied, so it can choose by trophy type when it needs one.
TrophyGetCtrl* BuildCollectPopup(GameObject* canvas) {
    GameObject* root = SceneKit::MakeStretched("TrophyGetPopup", canvas);
    PopupStack::Track(root, PopupLayer::Popup);
    Image* background = MakeImage("IMG_Background", root, {0, 0}, {0, 0}, TrophyGetCtrl::BACKGROUND_INIT_COLOR, "rect");
    // With the anchors at opposite corners the size is counted relative to the parent, so a zero
    // delta makes the background fill the whole popup at any canvas size.
    RT(background->gameObject())->SetAnchors({0, 0}, {1, 1});
    RT(background->gameObject())->SetSizeDelta({0, 0});
    root->SetActive(false);
    auto* popup = root->AddComponent<TrophyGetCtrl>();
    popup->backgroundImage = background;
    popup->trophyAreaTemplate = TrophyAreaTemplate();
    popup->classicStarEffectTemplate = StarEffectTemplate(TrophyDataManager::Type::CLASSIC);
    popup->challengeStarEffectTemplate = StarEffectTemplate(TrophyDataManager::Type::CHALLENGE);
    return popup;
}

// Uses the large card measures; the small trophy is only made as part of an area.
Prefab TrophyTemplate() { return Prefab{"Trophy", [](GameObject* parent) { return BuildTrophy(parent, kCardTrophy); }}; }
Prefab TrophyCardTemplate() { return Prefab{"TrophyCard", [](GameObject* parent) { return BuildCard(parent); }}; }

TrophyRoomCtrl* Build(GameObject* canvas) {
    SceneKit::Popup p = SceneKit::MakePopupFrame("IMG_TrophyRoom", canvas, {720, 1200}, "Trophy Room");
    const float pageWidth = 700;
    GameObject* scrollGo = MakeRect("Scroll_TrophyRoom", p.panel, {0, -10}, {pageWidth, 1040});
    auto* scroll = scrollGo->AddComponent<ScrollRect>();
    scroll->vertical = false;
    scroll->inertia = false;
    GameObject* viewport = SceneKit::MakeStretched("Viewport", scrollGo);
    viewport->AddComponent<RectMask2D>();  // the pages beside the shown one stay hidden
    GameObject* content = MakeRect("Content", viewport, {0, 0}, {pageWidth, 1040});
    // Anchoring and pivoting at the top left keeps the left edge fixed when the content is
    // widened, so added pages extend to the right. At x 0 the first 700 units are visible, and at
    // x -700 the next 700.
    RT(content)->SetAnchors({0, 1}, {0, 1});
    RT(content)->SetPivot({0, 1});
    RT(content)->SetAnchoredPosition({0, 0});
    scroll->SetViewport(RT(viewport));
    scroll->SetContent(RT(content));
    auto* pager = scrollGo->AddComponent<ScrollCtrl_TrophyRoom>();
    pager->previousPageButton = SceneKit::MakeButton("BUT_Previous", p.panel, {-250, -560}, {80, 70}, Palette::kBlue, "arrow_left");
    pager->nextPageButton = SceneKit::MakeButton("BUT_Next", p.panel, {250, -560}, {80, 70}, Palette::kBlue, "arrow_right");
    pager->pageText = MakeText("TEXT_Page", p.panel, {0, -560}, {200, 60}, "", 32, Palette::kPlumInk);
    // Called after both buttons and the page text are assigned, so that whatever it hooks up finds
    // them in place.
    pager->RegistUIEvent();
    Button* share = SceneKit::MakeButton("BUT_Share", p.panel, {-300, 560}, {70, 70}, Palette::kGreen, "arrow_up");

    p.root->SetActive(false);
    auto* room = p.root->AddComponent<TrophyRoomCtrl>();
    room->exitButton = p.exit;
    room->shareButton = share;
    room->trophyRoomScrollCtrl = pager;
    room->trophyCardTemplate = TrophyCardTemplate();
    // The returned popup pointer is not kept here; the object lives on under the canvas. A caller
    // of Build must not call BuildCollectPopup for the same canvas as well, or there will be two
    // popups.
    BuildCollectPopup(canvas);
    return room;
}

}  // namespace TrophyPanels
