// The offer popup and widget views, on the sample templates the game ships.
#include <gtest/gtest.h>

#include <cmath>

#include "Zantu/ExternalOffers/Scripts/Assets/AddressableAssetService.h"
#include "Zantu/ExternalOffers/Scripts/Assets/LocalAssetSource.h"
#include "Zantu/ExternalOffers/Scripts/UI/OfferPopup.h"
#include "Zantu/ExternalOffers/Scripts/UI/OfferViewRouting.h"
#include "Zantu/ExternalOffers/Scripts/UI/OfferWidget.h"
#include "Zantu/ExternalOffers/Scripts/UI/OfferWidgetRoot.h"
#include "engine/Time.h"
#include "engine/ui/TestInput.h"
#include "support/CanvasFixture.h"

using namespace Zantu::ExternalOffers;
using UI::OfferPopup;
using UI::OfferPopupState;
using UI::OfferRewardDisplay;

// Gives each test the sample views, loaded through a real asset service over the local source.
// OfferViewRouting::Current() and the time scale are shared by the whole process, so a handler or
// a frozen clock left by one test would reach the next; TearDown puts both back.
class OfferViewsTest : public CanvasTest {
protected:
    std::unique_ptr<Assets::AddressableAssetService> service;
    void SetUp() override {
        CanvasTest::SetUp();
        UI::OfferViewRouting::Current() = {};
        service = std::make_unique<Assets::AddressableAssetService>(std::make_shared<Assets::LocalAssetSource>(), nullptr);
    }
    void TearDown() override {
        // Handlers set by a test capture its locals by reference, and those are gone by now. The
        // routing is emptied before the canvas comes down because a view may still call it while
        // being destroyed, as the widget root does.
        UI::OfferViewRouting::Current() = {};
        engine::Time::SetTimeScale(1);
        service.reset();
        CanvasTest::TearDown();
    }
    // Loads the template at the address, gives the load 20 frames to end, then puts a copy under
    // the canvas. A load that failed or is still pending records a test failure and returns null,
    // so callers assert on the result before using it.
    engine::GameObject* Make(const std::string& address) {
        auto load = service->LoadAsync(address);
        Step(20);
        EXPECT_TRUE(load.IsCompletedSuccessfully()) << (load.IsFaulted() ? load.ErrorMessage() : "pending");
        if (!load.IsCompletedSuccessfully()) return nullptr;
        return engine::Instantiate(load.Result().Template(), canvas);
    }
    OfferPopup* Popup() {
        auto* go = Make("sample.welcome");
        if (!go) return nullptr;
        // Deactivated before a test touches it, so that Open has to activate the object itself.
        go->SetActive(false);
        return go->GetComponent<OfferPopup>();
    }
    static float Alpha(OfferPopup* p) { return p->canvasGroup()->alpha(); }
    static float Scale(OfferPopup* p) { return p->panel()->localScale().x; }
};

// Walks Closed, Opening, Opened, Closing and back. With frames of 0.02 s, 5 frames (0.1 s) must
// land inside the fade and 20 frames (0.4 s) past its end, so a longer fade would need other step
// counts here.
TEST_F(OfferViewsTest, OpensAndClosesThroughItsStates) {
    OfferPopup* p = Popup();
    ASSERT_TRUE(p);
    int opened = 0, closed = 0;
    p->Opened.Add(&opened, [&](UI::OfferPopupBase*) { ++opened; });
    p->Closed.Add(&closed, [&](UI::OfferPopupBase*) { ++closed; });
    EXPECT_EQ(p->State(), OfferPopupState::Closed);
    p->Open();
    p->Open();
    EXPECT_EQ(opened, 1) << "Open twice raises Opened once";
    EXPECT_EQ(p->State(), OfferPopupState::Opening);
    EXPECT_TRUE(p->gameObject()->activeSelf());
    EXPECT_FLOAT_EQ(Scale(p), 0.5f);
    engine::Time::SetTimeScale(0);  // the fade runs on unscaled time
    Step(5, 0.02);
    EXPECT_GT(Alpha(p), 0.f);
    EXPECT_LT(Alpha(p), 1.f);
    EXPECT_GT(Scale(p), 0.5f);
    Step(15, 0.02);
    EXPECT_EQ(p->State(), OfferPopupState::Opened);
    EXPECT_FLOAT_EQ(Alpha(p), 1.f);
    EXPECT_FLOAT_EQ(Scale(p), 1.f);

    p->Close();
    EXPECT_EQ(closed, 1) << "raised at once";
    EXPECT_EQ(p->State(), OfferPopupState::Closing);
    Step(5, 0.02);
    EXPECT_TRUE(p->gameObject()->activeSelf()) << "active until the fade has ended";
    p->Open();  // reopened while closing: from where it is
    EXPECT_EQ(opened, 2);
    // No frame has passed since Open, so these are the values the closing fade had reached. A
    // restart from the closed look would give a scale of exactly 0.5, and a jump to the end would
    // give 1.
    EXPECT_LT(Alpha(p), 1.f);
    EXPECT_LT(Scale(p), 1.f);
    EXPECT_GT(Scale(p), 0.5f);
    Step(20, 0.02);
    EXPECT_EQ(p->State(), OfferPopupState::Opened);
    // Close(true) skips the fade: state, activity, alpha and scale must all hold their closed
    // values with no Step in between.
    p->Close(true);
    EXPECT_EQ(closed, 2);
    EXPECT_EQ(p->State(), OfferPopupState::Closed);
    EXPECT_FALSE(p->gameObject()->activeSelf());
    EXPECT_FLOAT_EQ(Alpha(p), 0.f);
    EXPECT_FLOAT_EQ(Scale(p), 0.5f);
    p->Close();
    EXPECT_EQ(closed, 2) << "Close while Closed does nothing";
}

TEST_F(OfferViewsTest, TheCloseButtonShowsAfterItsDelayInRealTime) {
    OfferPopup* p = Popup();
    ASSERT_TRUE(p);
    auto* close = p->closeButton()->gameObject();
    p->SetCloseButtonDelay(2);
    // With scaled time stopped, only a delay counted on unscaled time can ever run out.
    engine::Time::SetTimeScale(0);
    p->Open();
    EXPECT_FALSE(close->activeSelf());
    Step(95, 0.02);  // 1.9 s
    EXPECT_FALSE(close->activeSelf());
    // 95 + 6 frames of 0.02 s make 2.02 s, just past the 2 s delay.
    Step(6, 0.02);
    EXPECT_TRUE(close->activeSelf());

    struct Case {
        float set, stored;
    };
    // The stored delay stays within 0 to 30 s. Too large a number is cut to 30, but NaN and
    // infinity become 0, so a broken value shows the button at once instead of holding it back for
    // the longest time.
    for (auto c : {Case{-3, 0}, Case{NAN, 0}, Case{INFINITY, 0}, Case{100, 30}, Case{30, 30}, Case{0.5f, 0.5f}}) {
        p->SetCloseButtonDelay(c.set);
        EXPECT_FLOAT_EQ(p->CloseButtonDelay(), c.stored) << c.set;
    }
    // Closed first because the delay is applied on opening. The -3 is stored as 0, and the button
    // must be there without a single frame passing.
    p->Close(true);
    p->SetCloseButtonDelay(-3);
    p->Open();
    EXPECT_TRUE(close->activeSelf()) << "no delay: shown at once";
}

// A fade cut short jumps to the state it was heading for, Opening to Opened and Closing to Closed,
// so the popup is never left half transparent. Three frames of 0.02 s keep each fade unfinished
// when it is interrupted.
TEST_F(OfferViewsTest, DisablingMidFadeFinishesOnTheSpot) {
    OfferPopup* p = Popup();
    ASSERT_TRUE(p);
    p->Open();
    Step(3, 0.02);
    p->gameObject()->SetActive(false);
    EXPECT_EQ(p->State(), OfferPopupState::Opened);
    EXPECT_FLOAT_EQ(Alpha(p), 1.f);
    EXPECT_FLOAT_EQ(Scale(p), 1.f);

    p->gameObject()->SetActive(true);
    p->Close();
    Step(3, 0.02);
    // This disables the component alone, where the first half deactivated the whole object. The
    // popup ends up Closed while its object stays active, unlike after a normal close.
    p->SetEnabled(false);
    EXPECT_EQ(p->State(), OfferPopupState::Closed);
    EXPECT_FLOAT_EQ(Alpha(p), 0.f);
    EXPECT_TRUE(p->gameObject()->activeSelf()) << "the object's activity is left alone";

    // Opened while the component is disabled: at once.
    p->Open();
    // Checked without a Step: no fade runs on a disabled component, so Open has to reach the end
    // state by itself.
    EXPECT_EQ(p->State(), OfferPopupState::Opened);
}

TEST_F(OfferViewsTest, WithoutACanvasGroupItOpensAtOnceAndLeavesTheScale) {
    OfferPopup* p = Popup();
    ASSERT_TRUE(p);
    p->SetCanvasGroup(nullptr);
    // 0.8 is neither the closed scale of 0.5 nor the open scale of 1, so any write to the scale
    // would show.
    p->panel()->SetLocalScale({0.8f, 0.8f, 0.8f});
    p->Close(true);
    p->Open();
    EXPECT_EQ(p->State(), OfferPopupState::Opened);
    p->Close();
    EXPECT_EQ(p->State(), OfferPopupState::Closed);
    EXPECT_FALSE(p->gameObject()->activeSelf());
    p->Open();
    EXPECT_FLOAT_EQ(Scale(p), 0.8f) << "opened without a group, the panel keeps its scale (no fade would grow it back)";
    p->panel()->SetLocalScale({0.7f, 0.7f, 0.7f});
    p->Close(true);
    EXPECT_FLOAT_EQ(Scale(p), 0.7f) << "visibility without a group touches nothing";
}

TEST_F(OfferViewsTest, RewardRowsFollowTheLastCall) {
    OfferPopup* p = Popup();
    ASSERT_TRUE(p);
    // The rows cover a positive, a zero and a negative amount. The last two keep their row but
    // show no number, and the empty picture name covers the hidden image.
    p->SetRewards(std::vector<OfferRewardDisplay>{{"coin", 5}, {"gem", 0}, {"", -3}});
    auto rows = p->rewardItems();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0]->amountText()->text(), "5");
    EXPECT_EQ(rows[1]->amountText()->text(), "");
    EXPECT_EQ(rows[2]->amountText()->text(), "");
    EXPECT_EQ(rows[0]->icon()->sprite(), "coin");
    EXPECT_TRUE(rows[0]->icon()->gameObject()->activeSelf());
    EXPECT_FALSE(rows[2]->icon()->gameObject()->activeSelf()) << "no picture: the image is hidden";
    EXPECT_EQ(rows[0]->gameObject()->parent()->name(), "Rewards");
    EXPECT_TRUE(rows[0]->gameObject()->activeSelf());
    EXPECT_NE(rows[0]->gameObject(), rows[1]->gameObject());

    p->SetRewards(std::vector<OfferRewardDisplay>{{"star", 12}});
    // Gives the removal of the earlier rows a frame to take effect before the children are
    // counted.
    Step();
    ASSERT_EQ(p->rewardItems().size(), 1u);
    EXPECT_EQ(p->rewardItems()[0]->amountText()->text(), "12");
    auto* rewards = p->gameObject()->Find("IMG_Panel/Rewards");
    int activeRows = 0;
    // Only active children count, since the row template stays under Rewards as an inactive child.
    for (auto& child : rewards->children()) activeRows += child->activeSelf() ? 1 : 0;
    EXPECT_EQ(activeRows, 1) << "earlier rows destroyed, the template hidden";
    // No list at all clears the rows just as an empty list would.
    p->SetRewards(std::nullopt);
    Step();
    EXPECT_TRUE(p->rewardItems().empty());
}

TEST_F(OfferViewsTest, TheCallToActionReportsThenCloses) {
    OfferPopup* p = Popup();
    ASSERT_TRUE(p);
    std::vector<std::string> order;
    auto& routing = UI::OfferViewRouting::Current();
    routing.facadeExists = [] { return true; };
    // Records the popup's state at the moment of the call, which proves the order: the click is
    // reported while the popup is still Opened, and only then does closing start and raise Closed.
    routing.popupCtaClicked = [&](OfferPopup* popup) {
        order.push_back(std::string("cta:") + (popup->State() == OfferPopupState::Opened ? "open" : "closing"));
    };
    p->Closed.Add(&order, [&](UI::OfferPopupBase* popup) {
        order.push_back(std::string("closed:") + (popup->State() == OfferPopupState::Closing ? "fading" : "?"));
    });
    p->Bind("sample", "welcome");
    p->Open();
    Step(20);
    ASSERT_TRUE(engine::ui::TestInput::Click(p->ctaButton()->gameObject()));
    EXPECT_EQ(order, (std::vector<std::string>{"cta:open", "closed:fading"}));

    // Without the facade the popup only closes.
    routing = {};
    order.clear();
    p->Open();
    Step(20);
    // Calls the handler directly; with an empty routing it must skip the report and still close.
    p->OnCtaClicked();
    EXPECT_EQ(order, (std::vector<std::string>{"closed:fading"}));
    Step(20);
    p->Open();
    Step(150);  // the sample's close button shows after 2 s
    ASSERT_TRUE(engine::ui::TestInput::Click(p->closeButton()->gameObject()));
    EXPECT_EQ(p->State(), OfferPopupState::Closing);
}

TEST_F(OfferViewsTest, WidgetsUseTheirOwnButtonAndReportTaps) {
    auto* go = Make("sample.welcome.widget");
    ASSERT_TRUE(go);
    auto* w = go->GetComponent<UI::OfferWidget>();
    ASSERT_TRUE(w);
    // No button was set on the widget, so it falls back to the Button on its own object.
    EXPECT_EQ(w->button(), go->GetComponent<engine::Button>());
    w->Bind("sample", "welcome");
    std::vector<std::string> seen;
    w->Clicked.Add(&seen, [&](UI::OfferWidget* x) { seen.push_back("clicked:" + x->Source); });
    auto& routing = UI::OfferViewRouting::Current();
    routing.facadeExists = [] { return true; };
    routing.widgetClicked = [&](const std::string& s, const std::string& e) { seen.push_back("facade:" + s + "." + e); };
    ASSERT_TRUE(engine::ui::TestInput::Click(go));
    // The widget's own Clicked subscribers hear of the tap before the facade does.
    EXPECT_EQ(seen, (std::vector<std::string>{"clicked:sample", "facade:sample.welcome"}));
    w->SetVisible(false);
    EXPECT_FALSE(go->activeSelf());

    // Neither a set button nor one on the object: a tap reaches nothing.
    auto* bare = engine::GameObject::Create("Bare", canvas);
    bare->AddComponent<engine::RectTransform>();
    auto* lone = bare->AddComponent<UI::OfferWidget>();
    EXPECT_EQ(lone->button(), nullptr);
    engine::Destroy(bare);
    Step();
}

TEST_F(OfferViewsTest, AWidgetRootRegistersOnceTheFacadeIsThereAndClearsWhenDestroyed) {
    auto* rootObject = engine::GameObject::Create("Widgets", canvas);
    rootObject->AddComponent<engine::RectTransform>();
    auto* root = rootObject->AddComponent<UI::OfferWidgetRoot>();
    bool facade = false;
    std::vector<std::string> calls;
    auto& routing = UI::OfferViewRouting::Current();
    // Captures the flag by reference, so the test can make the facade appear later without
    // touching the routing again.
    routing.facadeExists = [&] { return facade; };
    routing.setWidgetsRoot = [&](engine::Transform* t) { calls.push_back("set:" + t->gameObject()->name()); };
    routing.clearWidgetsRoot = [&](engine::Transform* t) { calls.push_back("clear:" + t->gameObject()->name()); };
    Step(5);
    EXPECT_FALSE(root->registered());
    facade = true;
    // Nothing tells the root that the facade has appeared; it must notice by itself within two
    // frames.
    Step(2);
    EXPECT_TRUE(root->registered());
    engine::Destroy(rootObject);
    Step();
    // One "set" over all those frames shows it registers once, and the name in "clear" shows the
    // object can still be read when the root reports its end.
    EXPECT_EQ(calls, (std::vector<std::string>{"set:Widgets", "clear:Widgets"}));
}
