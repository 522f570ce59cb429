/*
 * Runs the trophy views on a bare canvas: a single trophy, the room listing the collected ones,
 * the area with glow and star behind a trophy, and the popup that presents new trophies and flies
 * them to a target. The views build on each other, as the popup makes areas and each area holds a
 * trophy, so the later tests rely on state rules checked in the earlier ones. Animations are
 * checked by stepping a known number of frames, 0.02 s each, and reading scale, colour or
 * position. The tables behind Instance() are shared, so tests that change them put them back.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Scenes/SceneKit.h"
#include "Scenes/TrophyPanels.h"
#include "Scripts/DataManager.h"
#include "Scripts/TrophyAreaCtrl.h"
#include "Scripts/TrophyCtrl.h"
#include "Scripts/TrophyGetCtrl.h"
#include "services/ShareSheet.h"
#include "engine/ui/Png.h"
#include "engine/ui/SoftwareRenderer.h"
#include "support/SavedDataFixture.h"

namespace {

using engine::DateTime;
using State = TrophyDataManager::State;
using Type = TrophyDataManager::Type;

class TrophyViewsTest : public SavedDataTest {
protected:
    void SetUp() override {
        SavedDataTest::SetUp();
        canvas = SceneKit::MakeCanvas("Canvas");
    }
    TrophyCtrl* MakeTrophy(Type type, TrophyDataManager::TrophyInfo info) {
        TrophyCtrl* t = engine::Instantiate<TrophyCtrl>(TrophyPanels::TrophyTemplate(), canvas);
        t->Init(type, 1, true);
        t->SetInfo(info);
        return t;
    }
    // Hidden stars are still in the list and only have alpha 0, so the visible ones are counted by
    // colour and not by the list's size.
    static int ShownStars(const TrophyCtrl* t) {
        int n = 0;
        for (const auto& s : t->starImages) n += s->color().a > 0 ? 1 : 0;
        return n;
    }
    engine::GameObject* canvas = nullptr;
};

TEST_F(TrophyViewsTest, StateViewsAndTheirAllowedChanges) {
    TrophyCtrl* t = MakeTrophy(Type::CLASSIC, {5, 500});
    EXPECT_EQ(t->infoText->text(), "Lv500");
    t->SetStateDirect(State::DISABLE);
    EXPECT_EQ(t->trophyImage->color(), TrophyDataManager::TROPHY_DISABLE_COLOR);
    EXPECT_EQ(ShownStars(t), 0);

    bool done = false;
    // A refused change leaves the state alone and never runs its callback, so code waiting for
    // that callback would wait for ever.
    t->SetStateWithAnim(State::COLLECTED, 1, [&done] { done = true; });
    EXPECT_EQ(t->GetState(), State::DISABLE) << "disabled to collected is not a change";
    Step(60);
    EXPECT_FALSE(done);

    t->SetStateWithAnim(State::READY, 1, [&done] { done = true; });
    // Half of the one-second change: the picture is part of the way from the disabled colour to
    // the normal one.
    Step(25);
    EXPECT_GT(t->trophyImage->color().r, 0.5f);
    EXPECT_LT(t->trophyImage->color().r, 1.f);
    Step(30);
    EXPECT_TRUE(done);
    EXPECT_EQ(t->trophyImage->color(), TrophyDataManager::TROPHY_NORMAL_COLOR);
    Step(50);  // the ready pulse: about half way up after 0.5 s
    EXPECT_GT(t->transform()->localScale().x, 1.05f);

    done = false;
    t->SetStateWithAnim(State::COLLECTED, 1, [&done] { done = true; });
    // Read without a step in between, so the pulse must be stopped and its scale reset inside the
    // call itself. Otherwise the stars would appear on a trophy of some random size.
    EXPECT_FLOAT_EQ(t->transform()->localScale().x, 1) << "the pulse stops at the initial scale";
    Step(20);  // 0.4 s: the stars are still hidden and large
    EXPECT_EQ(ShownStars(t), 0);
    EXPECT_FLOAT_EQ(t->starImages[0]->transform()->localScale().x, TrophyCtrl::COLLECTED_STAR_SCALE);
    Step(40);
    EXPECT_TRUE(done);
    EXPECT_EQ(ShownStars(t), 3) << "rank 5: three cyan stars";
    EXPECT_FLOAT_EQ(t->starImages[0]->transform()->localPosition().x, -28);
    EXPECT_FLOAT_EQ(t->starImages[2]->transform()->localPosition().x, 28);

    // This callback would set done back to false, so the check at the end of the test also proves
    // that the refused change never ran it.
    t->SetStateWithAnim(State::READY, 1, [&done] { done = false; });
    EXPECT_EQ(t->GetState(), State::COLLECTED) << "collected to ready is not a change";
    // Going back to disabled is allowed from collected, and the callback may be null. The colour
    // changes at once, while the size grows from 0 over the following second.
    t->SetStateWithAnim(State::DISABLE, 1, nullptr);
    EXPECT_EQ(t->trophyImage->color(), TrophyDataManager::TROPHY_DISABLE_COLOR);
    Step(25);
    EXPECT_LT(t->transform()->localScale().x, 0.7f) << "grows from 0";
    EXPECT_TRUE(done);
}

TEST_F(TrophyViewsTest, AReadyTrophySwitchedOffAndOnPulsesAgainFromItsInitialScale) {
    TrophyCtrl* t = MakeTrophy(Type::CHALLENGE, {0, 3});
    EXPECT_EQ(t->infoText->text(), "S3");
    t->SetStateDirect(State::READY);
    Step(40);
    EXPECT_GT(t->transform()->localScale().x, 1.f);
    t->gameObject()->SetActive(false);
    // Switching off in mid-pulse must restore the initial scale; if the swollen size were kept,
    // the next pulse would start from it and the trophy could grow each time.
    EXPECT_FLOAT_EQ(t->transform()->localScale().x, 1);
    t->gameObject()->SetActive(true);
    EXPECT_FLOAT_EQ(t->transform()->localScale().x, 1);
    Step(40);
    EXPECT_GT(t->transform()->localScale().x, 1.f);
}

TEST_F(TrophyViewsTest, AKindWithoutAPictureShowsTheDefaultOne) {
    TrophyDataManager& tables = TrophyDataManager::Instance();
    // The tables outlive this test, so the list is copied here and put back at the end.
    const auto saved = tables.TrophySpriteInfoList;
    // There is no entry for CHALLENGE, which forces the default picture, and two for CLASSIC,
    // which shows that the first is taken.
    tables.TrophySpriteInfoList = {{Type::CLASSIC, "gem"}, {Type::CLASSIC, "coin"}};
    EXPECT_EQ(tables.GetTrophySprite(Type::CLASSIC), "gem") << "the first entry of a kind wins";
    EXPECT_EQ(MakeTrophy(Type::CHALLENGE, {0, 1})->trophyImage->sprite(), TrophyDataManager::DEFAULT_TROPHY_SPRITE);
    tables.TrophySpriteInfoList = saved;
}

TEST_F(TrophyViewsTest, RoomListsTheSavedTablesByTimeThenNumberOverPagesOfNine) {
    DataManager& data = DataManager::Instance();
    DataManager::IntTimeDict classic;
    // Numbers 50 to 450, one day apart from 1 to 9 January, so time order and number order agree
    // within this table.
    for (int i = 0; i < 9; ++i) classic.push_back({50 * (i + 1), DateTime(2026, 1, 1 + i, 8, 0, 0)});
    data.SetClassicTrophyDict(classic);
    // Collected at the same moment as classic 50 and listed first, yet with the larger number:
    // equal times go by number, whatever the table.
    data.SetChallengeTrophyDict({{100, DateTime(2026, 1, 1, 8, 0, 0)}});
    TrophyRoomCtrl* room = TrophyPanels::Build(canvas);
    room->gameObject()->SetActive(true);
    // Nine classic cards and one challenge card make ten, one more than a page holds, hence the
    // second page.
    ASSERT_EQ(room->cardList.size(), 10u);
    EXPECT_EQ(room->trophyRoomScrollCtrl->pageNum, 2);
    TrophyCardCtrl* first = room->cardList[0].Get();
    EXPECT_EQ(first->info.Type, Type::CLASSIC);
    EXPECT_EQ(first->modeText->text(), "Classic");
    EXPECT_EQ(first->trophyCtrl->infoText->text(), "Lv50");
    EXPECT_EQ(first->info.TrophyInfo.Index, 0) << "the rank is the place in its own table";
    TrophyCardCtrl* second = room->cardList[1].Get();
    EXPECT_EQ(second->info.Type, Type::CHALLENGE);
    EXPECT_EQ(second->modeText->text(), "Adventure");
    EXPECT_EQ(second->dateText->text(), "2026/01/01");
    EXPECT_EQ(second->trophyCtrl->GetState(), State::COLLECTED);
    EXPECT_FALSE(second->trophyCtrl->trophyImage->raycastTarget());
    // The challenge card took the second place, so the last classic trophy is the tenth card
    // although its rank in its own table is 8.
    EXPECT_EQ(room->cardList[9]->info.TrophyInfo.Index, 8);

    const float w = 700;  // (700 - 2 x 230) / 2 = 120 from the page's left edge
    struct Case {
        int i;
        float x, y;
    };
    // Columns are 230 apart and rows 346 apart, three cards to a row. Card 4 is in the middle of
    // the second row: 120 + 230 = 350 and -173 - 346 = -519. Card 9 opens the second page: 700 +
    // 120 = 820.
    for (const Case c : {Case{0, 120, -173}, Case{2, 580, -173}, Case{4, 350, -519}, Case{8, 580, -865}, Case{9, 820, -173}}) {
        EXPECT_FLOAT_EQ(TrophyRoomCtrl::CardPosition(c.i, w).x, c.x) << c.i;
        EXPECT_FLOAT_EQ(TrophyRoomCtrl::CardPosition(c.i, w).y, c.y) << c.i;
        EXPECT_FLOAT_EQ(room->cardList[static_cast<size_t>(c.i)]->transform()->localPosition().x, c.x) << c.i;
    }
    // Share sends the game from the trophy room.
    const size_t shares = services::ShareSheet::Local().Requests().size();
    room->OnShareClicked();
    EXPECT_EQ(services::ShareSheet::Local().Requests().size(), shares + 1);
    // The cards live only while the room is shown: switching it off empties the list, so card
    // pointers taken earlier must not be used after this line.
    room->gameObject()->SetActive(false);
    EXPECT_TRUE(room->cardList.empty());
}

}  // namespace

namespace {

using engine::Vector3;

class TrophyAreaTest : public TrophyViewsTest {
protected:
    // The area's target scale is 2 and its trophy is not clickable. popupAnim decides whether the
    // area grows to that scale and whether the star shows when the trophy is collected.
    TrophyAreaCtrl* MakeArea(Type type, bool popupAnim) {
        auto* a = engine::Instantiate<TrophyAreaCtrl>(TrophyPanels::TrophyAreaTemplate(), canvas);
        a->Init(type, false, popupAnim, 2);
        a->SetTrophyInfo({2, 200});
        return a;
    }
    // Degrees around z, the axis that turns a flat picture on the screen.
    static float GlowAngle(const TrophyAreaCtrl* a) { return a->glowImage->transform()->localEulerAngles().z; }
};

TEST_F(TrophyAreaTest, InitSetsUpTheTrophyAndTheKindsBackdropStar) {
    TrophyDataManager& tables = TrophyDataManager::Instance();
    const auto saved = tables.TrophyAreaStarSpriteInfoList;
    tables.TrophyAreaStarSpriteInfoList = {{Type::CHALLENGE, "gem"}, {Type::CLASSIC, "coin"}};
    TrophyAreaCtrl* a = MakeArea(Type::CHALLENGE, true);
    EXPECT_EQ(a->starImage->sprite(), "gem");
    // Init only stores the target scale here; the area grows to it later, during a collected
    // change with the pop-up animation.
    EXPECT_EQ(a->targetScale, (Vector3{2, 2, 2}));
    ASSERT_NE(a->GetTrophyCtrl(), nullptr);
    EXPECT_EQ(a->GetTrophyCtrl()->infoText->text(), "S200");
    EXPECT_FLOAT_EQ(a->GetTrophyCtrl()->initScale, 1) << "the trophy keeps its own size; the area scales";
    EXPECT_FALSE(a->GetTrophyCtrl()->IsClickable());
    tables.TrophyAreaStarSpriteInfoList = saved;
}

TEST_F(TrophyAreaTest, BackdropFadesToEachStateAndTheGlowTurnsOncePerTenSeconds) {
    TrophyAreaCtrl* a = MakeArea(Type::CLASSIC, false);
    a->SetState(State::READY);
    EXPECT_EQ(a->GetTrophyCtrl()->GetState(), State::READY) << "the trophy changes at once";
    Step(13);  // 0.26 s: half way to the ready glow
    EXPECT_NEAR(a->glowImage->color().a, 0.25f, 0.03f);
    // 250 steps in all make 5 s; at 36 degrees per second the glow has turned 180 degrees.
    Step(237);  // 5 s in all: half a turn
    EXPECT_EQ(a->glowImage->color(), TrophyAreaCtrl::TROPHY_READY_COLOR);
    EXPECT_EQ(a->starImage->color(), TrophyAreaCtrl::TROPHY_DISABLE_COLOR);
    EXPECT_NEAR(GlowAngle(a), 180, 1);
    Step(260);  // 10.2 s: the turn restarts from 0
    EXPECT_NEAR(GlowAngle(a), 7.2f, 1);

    // Collected without the pop-up animation: glow and star full, the glow still, no growth.
    a->SetState(State::COLLECTED);
    // Checked before any step: without the pop-up animation, the change to collected stops the
    // glow and sets it upright inside the call.
    EXPECT_FLOAT_EQ(GlowAngle(a), 0);
    Step(30);
    EXPECT_EQ(a->glowImage->color(), TrophyAreaCtrl::TROPHY_COLLECTED_COLOR);
    EXPECT_EQ(a->starImage->color(), TrophyAreaCtrl::TROPHY_COLLECTED_COLOR);
    // The target scale of 2 is ignored without the pop-up animation.
    EXPECT_FLOAT_EQ(a->transform()->localScale().x, 1);

    bool done = false;
    // The second argument is the trophy's callback and the third the backdrop's; either may be
    // null.
    a->RefreshState(State::DISABLE, nullptr, [&done] { done = true; });
    EXPECT_TRUE(done) << "the disabled backdrop is shown at once";
    EXPECT_EQ(a->glowImage->color(), TrophyAreaCtrl::TROPHY_DISABLE_COLOR);
    EXPECT_EQ(a->starImage->color(), TrophyAreaCtrl::TROPHY_DISABLE_COLOR);
}

TEST_F(TrophyAreaTest, PopupRefreshGrowsTheAreaAndEachSideReportsWhenItEnds) {
    TrophyAreaCtrl* a = MakeArea(Type::CLASSIC, true);
    // Only a ready trophy may become collected. From disabled the trophy would refuse the change
    // and trophyDone would never be set. Calling the trophy directly leaves the backdrop alone.
    a->GetTrophyCtrl()->SetStateDirect(State::READY);
    bool trophyDone = false, areaDone = false;
    a->RefreshState(State::COLLECTED, [&trophyDone] { trophyDone = true; }, [&areaDone] { areaDone = true; });
    // 0.26 s is about half of the backdrop's 0.5 s, so the scale is half way from 1 to 2.
    Step(13);
    EXPECT_NEAR(a->transform()->localScale().x, 1.5f, 0.05f);
    EXPECT_FALSE(areaDone);
    Step(13);  // 0.52 s
    EXPECT_TRUE(areaDone);
    EXPECT_FALSE(trophyDone) << "the trophy takes 1 s";
    EXPECT_FLOAT_EQ(a->transform()->localScale().x, 2);
    EXPECT_EQ(a->glowImage->color(), TrophyAreaCtrl::TROPHY_COLLECTED_COLOR);
    EXPECT_EQ(a->starImage->color(), TrophyAreaCtrl::TROPHY_DISABLE_COLOR) << "the star stays hidden with the pop-up";
    EXPECT_GT(GlowAngle(a), 0) << "and the glow turns";
    // 52 steps in all make 1.04 s, just past the trophy's own second.
    Step(26);
    EXPECT_TRUE(trophyDone);
    EXPECT_EQ(a->GetTrophyCtrl()->GetState(), State::COLLECTED);

    a->gameObject()->SetActive(false);
    EXPECT_FLOAT_EQ(GlowAngle(a), 0) << "switching off stops the glow";
}

// Sets up the collect popup with three classic trophies waiting. The popup starts presenting when
// it is switched on, so a test must finish changing the tables or effect templates before that.
class TrophyCollectTest : public TrophyViewsTest {
protected:
    void SetUp() override {
        TrophyViewsTest::SetUp();
        popup = TrophyPanels::BuildCollectPopup(canvas);
        TrophyDataManager& tables = TrophyDataManager::Instance();
        // The whole table object is copied, callback included, before any field is changed.
        saved = tables;
        tables.CollectTrophyType = Type::CLASSIC;
        tables.CollectTrophyInfoList = {{0, 50}, {1, 100}, {2, 200}};
        tables.TrophyTargetPosition = {300, -500, 0};
        // The callback holds this fixture's address, so it must not stay in the shared tables once
        // the fixture is gone; TearDown removes it by restoring the copy.
        tables.OnTrophyCollectFinished = [this] { ++finished; };
    }
    void TearDown() override {
        // Restored before the base fixture's clean-up, so nothing that runs there can still reach
        // this test's list or callback.
        TrophyDataManager::Instance() = saved;
        TrophyViewsTest::TearDown();
    }
    // Reads the names of the effect objects, which tell the templates apart once a test has put
    // its own named ones in place.
    std::vector<std::string> EffectNames() const {
        std::vector<std::string> names;
        for (const auto& e : popup->effectList) names.push_back(e->name());
        return names;
    }
    TrophyGetCtrl* popup = nullptr;
    TrophyDataManager saved;
    // A count and not a flag, so that a callback run twice is noticed.
    int finished = 0;
};

TEST_F(TrophyCollectTest, AreasStackThreeHundredApartAroundTheCentre) {
    struct Case {
        int i, n;
        float y;
    };
    // The height is 110 + (i - (n - 1) / 2) x 300. The first of four stands at 110 - 450 = -340
    // and the last at 110 + 450 = 560; a single one stands at 110.
    for (const Case c : {Case{0, 1, 110}, Case{0, 2, -40}, Case{1, 2, 260}, Case{0, 3, -190}, Case{1, 3, 110}, Case{2, 3, 410},
                         Case{0, 4, -340}, Case{3, 4, 560}}) {
        const Vector3 p = TrophyGetCtrl::AreaLocalPosition(c.i, c.n);
        EXPECT_FLOAT_EQ(p.y, c.y) << c.i << " of " << c.n;
        EXPECT_FLOAT_EQ(p.x, 0);
    }
}

TEST_F(TrophyCollectTest, PresentsTheListThenFliesItToTheTargetAndCloses) {
    popup->gameObject()->SetActive(true);
    ASSERT_EQ(popup->trophyAreaList.size(), 1u) << "the first area comes at once";
    Step(5);  // 0.1 s
    EXPECT_EQ(popup->trophyAreaList.size(), 1u);
    Step(6);  // 0.22 s
    EXPECT_EQ(popup->trophyAreaList.size(), 2u) << "0.2 s apart";
    Step(10);  // 0.42 s
    ASSERT_EQ(popup->trophyAreaList.size(), 3u);
    // The background fades to alpha 0.9 in 0.5 s, so at 0.42 s it should be near 0.76.
    EXPECT_NEAR(popup->backgroundImage->color().a, 0.9f * 0.42f / 0.5f, 0.05f);

    const float ys[] = {-190, 110, 410};
    const char* tags[] = {"Lv50", "Lv100", "Lv200"};
    for (size_t i = 0; i < 3; ++i) {
        TrophyAreaCtrl* a = popup->trophyAreaList[i].Get();
        // Places are worked out for the full list of three from the start, so an area already
        // shown does not move when the next one joins.
        EXPECT_FLOAT_EQ(a->transform()->localPosition().y, ys[i]) << i;
        EXPECT_EQ(a->GetTrophyCtrl()->infoText->text(), tags[i]) << i;
        EXPECT_EQ(a->GetTrophyCtrl()->trophyInfo.Index, static_cast<int>(i));
        EXPECT_EQ(a->GetTrophyCtrl()->GetState(), State::COLLECTED);
        EXPECT_FALSE(a->GetTrophyCtrl()->IsClickable());
        EXPECT_TRUE(a->isPlayPopupAnim);
    }
    EXPECT_EQ(popup->effectList.size(), 0u) << "an effect comes when its area's backdrop has finished";
    Step(10);  // 0.62 s: the first area's backdrop ended at 0.5 s
    ASSERT_EQ(popup->effectList.size(), 1u);
    // An effect stands 110 above its area's own place, here at -80.
    EXPECT_FLOAT_EQ(popup->effectList[0]->transform()->localPosition().y, -190 + 110);
    EXPECT_EQ(popup->backgroundImage->color(), TrophyGetCtrl::BACKGROUND_FINAL_COLOR);
    // The third area appears at 0.4 s and its backdrop ends 0.5 s later, at about 0.9 s, so all
    // three effects are present by now.
    Step(30);  // 1.22 s
    ASSERT_EQ(popup->effectList.size(), 3u);
    EXPECT_FLOAT_EQ(popup->effectList[2]->transform()->localPosition().y, 410 + 110);
    EXPECT_FLOAT_EQ(popup->trophyAreaList[2]->transform()->localScale().x, TrophyGetCtrl::TROPHY_AREA_SIZE);

    // The flight starts 1.5 s after the last area (0.4 s): nothing moves before 1.9 s.
    Step(32);  // 1.86 s
    TrophyAreaCtrl* first = popup->trophyAreaList[0].Get();
    EXPECT_FLOAT_EQ(first->transform()->localPosition().y, -190);
    EXPECT_FLOAT_EQ(first->transform()->localScale().x, 2);
    const Vector3 target = TrophyDataManager::Instance().TrophyTargetPosition;
    // Uses position and not localPosition, because the target is compared in the same space as the
    // flying area, whatever its parent.
    auto distance = [&target](const TrophyAreaCtrl* a) {
        const Vector3 p = a->transform()->position();
        return std::hypot(p.x - target.x, p.y - target.y);
    };
    const float before = distance(first);
    // The start must be well away from the target, or the check that the distance has shrunk by a
    // tenth would mean little.
    ASSERT_GT(before, 100.f);
    Step(10);  // 2.06 s: under way, shrinking, clearing the background
    EXPECT_LT(first->transform()->localScale().x, 2.f);
    EXPECT_GT(first->transform()->localScale().x, 0.f);
    EXPECT_LT(distance(first), before * 0.9f);
    EXPECT_GT(distance(first), 1.f);
    EXPECT_LT(popup->backgroundImage->color().a, 0.9f);
    EXPECT_GT(popup->backgroundImage->color().a, 0.f);
    EXPECT_EQ(finished, 0);
    // The landing does everything at once: it reports, empties both lists, resets the background
    // and switches the popup off, leaving it ready to be shown again.
    Step(20);  // 2.46 s: landed
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(popup->gameObject()->activeSelf());
    EXPECT_TRUE(popup->trophyAreaList.empty());
    EXPECT_TRUE(popup->effectList.empty());
    EXPECT_EQ(popup->backgroundImage->color(), TrophyGetCtrl::BACKGROUND_INIT_COLOR);
    // Two more seconds without a second report show that no timer or flight is left running after
    // the close.
    Step(100);
    EXPECT_EQ(finished, 1) << "the callback runs once";
}

TEST_F(TrophyCollectTest, ChallengeTrophiesGetTheChallengeEffectAndClosingEarlyStopsEverything) {
    // Makes a template that builds an empty rectangle carrying the given name, so the template the
    // popup chose can be read from the object it created.
    auto named = [](const char* name) {
        return engine::Prefab{name, [name](engine::GameObject* parent) { return SceneKit::MakeRect(name, parent, {0, 0}, {1, 1}); }};
    };
    popup->classicStarEffectTemplate = named("ClassicFx");
    popup->challengeStarEffectTemplate = named("ChallengeFx");
    TrophyDataManager::Instance().CollectTrophyType = Type::CHALLENGE;
    TrophyDataManager::Instance().CollectTrophyInfoList = {{4, 3}};
    popup->gameObject()->SetActive(true);
    ASSERT_EQ(popup->trophyAreaList.size(), 1u);
    EXPECT_FLOAT_EQ(popup->trophyAreaList[0]->transform()->localPosition().y, 110) << "a single trophy stands at the centre";
    EXPECT_EQ(popup->trophyAreaList[0]->GetTrophyCtrl()->infoText->text(), "S3");
    // 0.6 s, just after the single area's backdrop has ended and its effect has appeared.
    Step(30);
    EXPECT_EQ(EffectNames(), std::vector<std::string>{"ChallengeFx"});
    // The reference tests false once its object is destroyed, so it can be asked after the popup
    // has dropped the area; a plain pointer could not.
    engine::Ref<TrophyAreaCtrl> area = popup->trophyAreaList[0];

    popup->gameObject()->SetActive(false);
    EXPECT_TRUE(popup->trophyAreaList.empty()) << "the areas exist only while the popup is shown";
    // Four seconds, far longer than a full presentation with its flight, so a leftover timer would
    // have reported by now.
    Step(200);
    EXPECT_FALSE(area) << "destroyed";
    EXPECT_EQ(finished, 0) << "a popup closed early does not report a finished collection";
}

TEST_F(TrophyCollectTest, ScreenshotWhileCollecting) {
    popup->gameObject()->SetActive(true);
    // This moment lies after the last effect has appeared and before the flight starts at 1.9 s,
    // so the picture shows the areas at rest and at full size.
    Step(61);  // 1.22 s: three collected trophies on their glows, the background dark
    ASSERT_EQ(popup->trophyAreaList.size(), 3u);
    engine::SoftwareRenderer renderer;
    engine::PixelBuffer image(375, 667);
    renderer.Render(image);
    std::string error;
    ASSERT_TRUE(engine::png::Write(std::string(::testing::TempDir()) + "trophy_collect.png", image, &error)) << error;
}

}  // namespace
