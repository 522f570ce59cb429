/*
 * Builds trophies and the trophy room from their templates on a test canvas, then steps time and
 * reads back colours, scales, texts and positions. The trophy tests drive one TrophyCtrl through
 * its states and check that a refused change leaves the state alone and that a running pulse is
 * stopped cleanly. The room test writes both saved tables first, because the cards are expected
 * once the room is switched on. TrophyDataManager and DataManager are shared instances, so what a
 * test puts there outlives the objects it builds.
 */
#include <gtest/gtest.h>

#include "Scenes/SceneKit.h"
#include "Scenes/TrophyPanels.h"
#include "Scripts/DataManager.h"
#include "Scripts/TrophyCtrl.h"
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
    // Init sets the kind before SetInfo fills in rank and number. The info pair is {rank, number}:
    // {5, 500} is rank 5 with the tag Lv500.
    TrophyCtrl* MakeTrophy(Type type, TrophyDataManager::TrophyInfo info) {
        TrophyCtrl* t = engine::Instantiate<TrophyCtrl>(TrophyPanels::TrophyTemplate(), canvas);
        t->Init(type, 1, true);
        t->SetInfo(info);
        return t;
    }
    // Counts stars by alpha and not by active state, since a hidden star is still in starImages
    // but fully transparent.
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
    // The refused change must neither alter the state nor run its callback later, so done is read
    // again after 60 steps.
    t->SetStateWithAnim(State::COLLECTED, 1, [&done] { done = true; });
    EXPECT_EQ(t->GetState(), State::DISABLE) << "disabled to collected is not a change";
    Step(60);
    EXPECT_FALSE(done);

    t->SetStateWithAnim(State::READY, 1, [&done] { done = true; });
    // A step is 0.02 s, so this looks 0.5 s into the change, where the colour must lie strictly
    // between disabled and normal.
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
    EXPECT_FLOAT_EQ(t->transform()->localScale().x, 1) << "the pulse stops at the initial scale";
    Step(20);  // 0.4 s: the stars are still hidden and large
    EXPECT_EQ(ShownStars(t), 0);
    EXPECT_FLOAT_EQ(t->starImages[0]->transform()->localScale().x, TrophyCtrl::COLLECTED_STAR_SCALE);
    Step(40);
    EXPECT_TRUE(done);
    EXPECT_EQ(ShownStars(t), 3) << "rank 5: three cyan stars";
    EXPECT_FLOAT_EQ(t->starImages[0]->transform()->localPosition().x, -28);
    EXPECT_FLOAT_EQ(t->starImages[2]->transform()->localPosition().x, 28);

    // This callback would clear done. The last check of the test finds done still true, which
    // proves that the refused change did not call it.
    t->SetStateWithAnim(State::READY, 1, [&done] { done = false; });
    EXPECT_EQ(t->GetState(), State::COLLECTED) << "collected to ready is not a change";
    t->SetStateWithAnim(State::DISABLE, 1, nullptr);
    // The colour switches at once, before any step, while the scale grows over time.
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
    // Switching off in mid-pulse must put the scale back to 1. Otherwise the next pulse would take
    // the enlarged scale as its start and the trophy would grow with every switch.
    t->gameObject()->SetActive(false);
    EXPECT_FLOAT_EQ(t->transform()->localScale().x, 1);
    t->gameObject()->SetActive(true);
    EXPECT_FLOAT_EQ(t->transform()->localScale().x, 1);
    Step(40);
    EXPECT_GT(t->transform()->localScale().x, 1.f);
}

TEST_F(TrophyViewsTest, AKindWithoutAPictureShowsTheDefaultOne) {
    TrophyDataManager& tables = TrophyDataManager::Instance();
    // A full copy of the shared table, put back at the end so that later tests see the usual
    // pictures.
    const auto saved = tables.TrophySpriteInfoList;
    // Has two entries for CLASSIC and none for CHALLENGE, so one table covers both the duplicate
    // and the missing kind.
    tables.TrophySpriteInfoList = {{Type::CLASSIC, "gem"}, {Type::CLASSIC, "coin"}};
    EXPECT_EQ(tables.GetTrophySprite(Type::CLASSIC), "gem") << "the first entry of a kind wins";
    EXPECT_EQ(MakeTrophy(Type::CHALLENGE, {0, 1})->trophyImage->sprite(), TrophyDataManager::DEFAULT_TROPHY_SPRITE);
    tables.TrophySpriteInfoList = saved;
}

TEST_F(TrophyViewsTest, RoomListsTheSavedTablesByTimeThenNumberOverPagesOfNine) {
    DataManager& data = DataManager::Instance();
    DataManager::IntTimeDict classic;
    // Nine classic trophies, 50 to 450, one day apart. With the single challenge trophy that makes
    // ten cards, one more than a page holds, hence two pages.
    for (int i = 0; i < 9; ++i) classic.push_back({50 * (i + 1), DateTime(2026, 1, 1 + i, 8, 0, 0)});
    data.SetClassicTrophyDict(classic);
    // Collected at the same moment as classic 50: the smaller number first.
    data.SetChallengeTrophyDict({{3, DateTime(2026, 1, 1, 8, 0, 0)}});
    TrophyRoomCtrl* room = TrophyPanels::Build(canvas);
    room->gameObject()->SetActive(true);
    ASSERT_EQ(room->cardList.size(), 10u);
    EXPECT_EQ(room->trophyRoomScrollCtrl->pageNum, 2);
    TrophyCardCtrl* first = room->cardList[0].Get();
    EXPECT_EQ(first->info.Type, Type::CHALLENGE);
    EXPECT_EQ(first->modeText->text(), "Adventure");
    EXPECT_EQ(first->dateText->text(), "2026/01/01");
    EXPECT_EQ(first->trophyCtrl->GetState(), State::COLLECTED);
    EXPECT_FALSE(first->trophyCtrl->trophyImage->raycastTarget());
    TrophyCardCtrl* second = room->cardList[1].Get();
    EXPECT_EQ(second->modeText->text(), "Classic");
    EXPECT_EQ(second->trophyCtrl->infoText->text(), "Lv50");
    EXPECT_EQ(second->info.TrophyInfo.Index, 0) << "the rank is the place in its own table";
    // The last card is classic 450, ninth in its own table, so its index is 8 although its place
    // in the room is 9.
    EXPECT_EQ(room->cardList[9]->info.TrophyInfo.Index, 8);

    const float w = 700;  // (700 - 2 x 230) / 2 = 120 from the page's left edge
    struct Case {
        int i;
        float x, y;
    };
    // Columns are 230 apart and rows 346 apart. Card 4 is column 1, row 1: x = 120 + 230 = 350 and
    // y = -173 - 346 = -519. Card 9 opens the second page, so its x is 700 + 120 = 820 and its y
    // is that of the first row again.
    for (const Case c : {Case{0, 120, -173}, Case{2, 580, -173}, Case{4, 350, -519}, Case{8, 580, -865}, Case{9, 820, -173}}) {
        EXPECT_FLOAT_EQ(TrophyRoomCtrl::CardPosition(c.i, w).x, c.x) << c.i;
        EXPECT_FLOAT_EQ(TrophyRoomCtrl::CardPosition(c.i, w).y, c.y) << c.i;
        EXPECT_FLOAT_EQ(room->cardList[static_cast<size_t>(c.i)]->transform()->localPosition().x, c.x) << c.i;
    }
    room->gameObject()->SetActive(false);
    EXPECT_TRUE(room->cardList.empty());
}

}  // namespace
