/*
 * Checks that a popup's visibility and its analytics reports stay in step, and that an animated
 * transition moves its parts together and stops on its end pose. The popup tests share one
 * inactive root and a captured event list: they open, close or reopen the popup, then compare the
 * returned bool, the root's active state and the events. The transition tests need no analytics.
 * They build live objects, apply a share of the way directly or run it as a coroutine, and step
 * the engine's clock by hand with fixed frame times.
 */
#include "Scripts/PopupView.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/ui/CanvasGroup.h"
#include "support/AnalyticsFixture.h"

using Window = AppWindow::Name;
using Action = AppWindow::PopupAction;

namespace {
class PopupViewTest : public AnalyticsTest {
protected:
    // The home panel is reported open before the events are cleared, so the tests count from an
    // empty list. The root starts inactive, which gives a successful Open a visible change to
    // make.
    void SetUp() override {
        AnalyticsTest::SetUp();
        FirebaseManager::ReportWindowOpen(Window::HomePanel);
        root = engine::GameObject::Create("Popup");
        root->SetActive(false);
        ClearEvents();
    }
    // Each window report as "<event> <popup> <action>" (the action only on interactions).
    static std::vector<std::string> Reports() {
        // Flattens the captured events into lines such as "popup_interaction user_rate closed", so
        // one comparison covers names, actions and order. A display event has a null action and
        // gets no third word.
        std::vector<std::string> out;
        for (const auto& e : Events()) {
            std::string line = e.value("name", "") + " " + Param(e, "pop_up_name").get<std::string>();
            if (const auto action = Param(e, "pop_up_action"); !action.is_null()) line += " " + action.get<std::string>();
            out.push_back(line);
        }
        return out;
    }
    engine::GameObject* root = nullptr;
};
}  // namespace

TEST_F(PopupViewTest, OpensAndClosesOnceWithTheirReports) {
    PopupView popup(engine::Ref<engine::GameObject>(root), Window::UserRatePopup);
    EXPECT_TRUE(popup.Open());
    EXPECT_FALSE(popup.Open());  // already up: no second report
    EXPECT_TRUE(root->activeSelf());
    popup.Report(Action::Later);
    EXPECT_TRUE(popup.Close());
    EXPECT_FALSE(popup.Close());
    EXPECT_FALSE(root->activeSelf());
    // Five calls leave three events: the first Open, the Report and the first Close add one each,
    // while the repeated Open and Close return false and add none.
    const auto names = EventNames();
    // Fatal on purpose: the lines below index the events and would read past the end of a shorter
    // list.
    ASSERT_EQ(names.size(), 3u);
    EXPECT_EQ(names[0], "popup_displayed");
    EXPECT_EQ(Param(Events()[1], "pop_up_action"), "later");
    EXPECT_EQ(Param(Events()[2], "pop_up_action"), "closed");
}

TEST_F(PopupViewTest, FadeRunsOnTheRootAndBlocksTapsUntilItEnds) {
    PopupView popup(engine::Ref<engine::GameObject>(root), Window::UserRatePopup,
                    {.fadeSeconds = 0.2f, .unscaledTime = false, .blockInputWhileFading = true});
    popup.Open();
    // The test adds no CanvasGroup of its own, so it must be there by the time Open returns.
    auto* group = root->GetComponent<engine::CanvasGroup>();
    ASSERT_NE(group, nullptr);
    EXPECT_FLOAT_EQ(group->alpha(), 0.f);
    EXPECT_FALSE(group->interactable());
    // Five frames of 0.02 s make 0.1 s, about half of the 0.2 s fade, so alpha has to lie strictly
    // between 0 and 1. The ten frames further down bring the total to 0.3 s, past the end, where
    // input comes back.
    engine::Runtime::Frames(5, 0.02);
    EXPECT_TRUE(popup.IsFading());
    EXPECT_GT(group->alpha(), 0.f);
    EXPECT_LT(group->alpha(), 1.f);
    EXPECT_FALSE(group->interactable());
    engine::Runtime::Frames(10, 0.02);
    EXPECT_FALSE(popup.IsFading());
    EXPECT_FLOAT_EQ(group->alpha(), 1.f);
    EXPECT_TRUE(group->interactable());

    // Closed mid-fade: it comes back whole the next time, and the fade starts again.
    popup.Close();
    popup.Open();
    // Three frames are 0.06 s, well inside the 0.2 s fade. Close has to restore alpha and input
    // itself, or the group would stay half transparent and blocked with no fade left to finish it.
    engine::Runtime::Frames(3, 0.02);
    popup.Close();
    EXPECT_FLOAT_EQ(group->alpha(), 1.f);
    EXPECT_TRUE(group->interactable());
}

TEST_F(PopupViewTest, UnboundOrDestroyedRootDoesNothing) {
    PopupView unbound;
    EXPECT_FALSE(unbound.Open());
    EXPECT_FALSE(unbound.IsOpen());
    PopupView popup(engine::Ref<engine::GameObject>(root), Window::UserRatePopup);
    // The popup is bound before its root is destroyed, so the loss has to be noticed at the time
    // of use. Report stays silent as well, although the window is known.
    engine::DestroyImmediate(root);
    EXPECT_FALSE(popup.Open());
    popup.Report(Action::Later);
    EXPECT_TRUE(EventNames().empty());
}

TEST_F(PopupViewTest, ARootHandedByAssignmentKeepsTheWindowAndTheOptions) {
    PopupView popup(Window::UserRatePopup, {.fadeSeconds = 0.2f});
    EXPECT_FALSE(popup.Open()) << "no root yet";
    // Assigning a raw pointer replaces the root and nothing else: the window still reads
    // UserRatePopup, and the fade from the constructor's options runs on the next Open.
    popup = root;
    EXPECT_EQ(popup.Get(), root);
    EXPECT_EQ(popup.Window(), Window::UserRatePopup);
    EXPECT_TRUE(popup.Open());
    EXPECT_TRUE(popup->activeSelf());
    EXPECT_TRUE(popup.IsFading());
    ASSERT_EQ(EventNames().size(), 1u);
    EXPECT_EQ(EventNames()[0], "popup_displayed");

    // A second root: the popup now opens and closes that one.
    engine::GameObject* other = engine::GameObject::Create("Other");
    other->SetActive(false);
    popup = other;
    // The new root is inactive, so the popup counts as closed even though the first root is still
    // up. Assignment does not hide the old root, and the later Close acts on the new one alone.
    EXPECT_FALSE(popup.IsOpen());
    EXPECT_TRUE(popup.Open());
    EXPECT_TRUE(other->activeSelf());
    EXPECT_TRUE(popup.Close());
    EXPECT_TRUE(root->activeSelf()) << "the first root is no longer the popup's";
}

TEST_F(PopupViewTest, RootAndWindowChosenAtOpenCloseTheViewShownBefore) {
    engine::GameObject* plain = root;
    engine::GameObject* streak = engine::GameObject::Create("Streak");
    streak->SetActive(false);
    PopupView popup;
    struct Step {
        engine::GameObject* root;
        Window window;
        bool opens;
        std::vector<std::string> reports;
    };
    // The popup is identified by root and window together. The same pair again does nothing; a new
    // root with the same window, or a new window on the same root, first reports the old display
    // closed and then the new one shown.
    const Step steps[] = {
        {plain, Window::LifeSystemRestartConfirmPopup, true, {"popup_displayed life_system_restart_confirm"}},
        {plain, Window::LifeSystemRestartConfirmPopup, false, {}},
        {streak, Window::LifeSystemRestartConfirmPopup, true,
         {"popup_interaction life_system_restart_confirm closed", "popup_displayed life_system_restart_confirm"}},
        {streak, Window::LifeSystemBackHomeConfirmPopup, true,
         {"popup_interaction life_system_restart_confirm closed", "popup_displayed life_system_back_home_confirm"}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.reports.empty() ? "again" : s.reports.back());
        ClearEvents();
        EXPECT_EQ(popup.Open(engine::Ref<engine::GameObject>(s.root), s.window), s.opens);
        EXPECT_EQ(Reports(), s.reports);
        EXPECT_TRUE(s.root->activeSelf());
        // The plain root may be active only in the steps that show it. From the third step on,
        // opening the streak root must have hidden it.
        EXPECT_EQ(plain->activeSelf(), s.root == plain) << "one view at a time";
    }
    ClearEvents();
    // Report tells an action without closing anything, so the cancel is followed by a separate
    // closed event from Close.
    popup.Report(Action::Cancel);
    EXPECT_TRUE(popup.Close());
    EXPECT_FALSE(streak->activeSelf());
    EXPECT_EQ(Reports(), (std::vector<std::string>{"popup_interaction life_system_back_home_confirm cancel",
                                                           "popup_interaction life_system_back_home_confirm closed"}));
    ClearEvents();
    // The popup is already closed here, so an empty reference leaves nothing to open and nothing
    // to close: both calls return false and no event is added.
    EXPECT_FALSE(popup.Open(engine::Ref<engine::GameObject>(), Window::LifeSystemRestartConfirmPopup)) << "no view";
    EXPECT_FALSE(popup.Close());
    EXPECT_TRUE(Events().empty());
}

TEST_F(PopupViewTest, ReopenMakesItsOwnReportForEveryNewDisplay) {
    PopupView popup(engine::Ref<engine::GameObject>(root), Window::UserRatePopup);
    int reports = 0;
    const auto report = [&reports] { ++reports; };
    // Reopen runs the given callback for a display, even when the root is already up, where Open
    // would return false and stay silent. The window's own display event is left out, but Close
    // still sends the window's closed event.
    popup.Reopen(report);
    EXPECT_TRUE(root->activeSelf());
    EXPECT_EQ(reports, 1);
    EXPECT_TRUE(EventNames().empty()) << "its own report in place of the window's";
    popup.Reopen(report);
    EXPECT_EQ(reports, 2) << "already up: a new display, reported again";
    EXPECT_TRUE(popup.Close());
    EXPECT_EQ(Reports(), (std::vector<std::string>{"popup_interaction user_rate closed"}));
    popup.Reopen(nullptr);
    EXPECT_TRUE(root->activeSelf()) << "no report given: opens without one";
    EXPECT_EQ(reports, 2);

    PopupView unbound(Window::UserRatePopup);
    unbound.Reopen(report);
    EXPECT_EQ(reports, 2) << "no root: nothing shown, nothing reported";
}

// One root whose displays are windows of their own: each change of display closes the window shown
// so far and opens the new one, while the root stays up.
TEST_F(PopupViewTest, OpenAsMovesAnOpenRootFromWindowToWindow) {
    // Counts the root's hidings: a change of window must not hide it in between.
    struct Hidings : engine::Component {
        int count = 0;
        void OnDisable() override { ++count; }
    };
    auto* hidings = root->AddComponent<Hidings>();
    PopupView popup(engine::Ref<engine::GameObject>(root), Window::MistplayResultLoadingPopup);
    struct Step {
        Window window;
        bool reports;
        std::vector<std::string> lines;
    };
    const Step steps[] = {
        {Window::MistplayResultLoadingPopup, true, {"popup_displayed mistplay_result_loading"}},
        {Window::MistplayResultLoadingPopup, false, {}},
        {Window::MistplayResultFailedPopup, true,
         {"popup_interaction mistplay_result_loading closed", "popup_displayed mistplay_result_failed"}},
        {Window::MistplayResultRewardPopup, true,
         {"popup_interaction mistplay_result_failed closed", "popup_displayed mistplay_result_reward"}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.lines.empty() ? "again" : s.lines.back());
        ClearEvents();
        // OpenAs returns true when the window shown changes, and false when the open root already
        // shows that window. The old window's closed line has to come before the new window's
        // display line.
        EXPECT_EQ(popup.OpenAs(s.window), s.reports);
        EXPECT_EQ(Reports(), s.lines);
        EXPECT_TRUE(root->activeSelf());
        EXPECT_EQ(popup.Window(), s.window);
    }
    EXPECT_EQ(hidings->count, 0) << "the root stayed up from window to window";
    ClearEvents();
    EXPECT_TRUE(popup.Close());
    EXPECT_EQ(Reports(), (std::vector<std::string>{"popup_interaction mistplay_result_reward closed"}));
    ClearEvents();
    // Nothing is open at this point, so there is a display line with no closed line before it, and
    // the window is the one passed in rather than the last one shown.
    EXPECT_TRUE(popup.OpenAs(Window::MistplayResultFailedPopup)) << "closed: opens under the window asked for";
    EXPECT_EQ(Reports(), (std::vector<std::string>{"popup_displayed mistplay_result_failed"}));

    PopupView unbound(Window::MistplayResultLoadingPopup);
    ClearEvents();
    EXPECT_FALSE(unbound.OpenAs(Window::MistplayResultFailedPopup));
    EXPECT_TRUE(Events().empty()) << "no root: nothing shown, nothing reported";
}

TEST_F(PopupViewTest, AWindowShownElsewhereIsReportedOpenOnceAndClosedOnlyWhenOpen) {
    // There is no root object here, so the open state comes from the calls to Open and Close
    // alone. That state guards against doubled open and close events, but it does not hold back
    // reported actions.
    WindowReport screen(Window::MistplaySdkMilestonePopup);
    EXPECT_FALSE(screen.Close()) << "never opened: no close";
    EXPECT_TRUE(Events().empty());
    EXPECT_TRUE(screen.Open());
    EXPECT_FALSE(screen.Open());
    EXPECT_TRUE(screen.IsOpen());
    screen.Report(Action::Later);
    EXPECT_TRUE(screen.Close());
    EXPECT_FALSE(screen.Close());
    EXPECT_FALSE(screen.IsOpen());
    screen.Report(Action::OpenOffer);  // an action told after the close is still reported
    EXPECT_EQ(Reports(), (std::vector<std::string>{"popup_displayed mistplay_sdk_milestone",
                                                   "popup_interaction mistplay_sdk_milestone later",
                                                   "popup_interaction mistplay_sdk_milestone closed",
                                                   "popup_interaction mistplay_sdk_milestone open_offer"}));
    ClearEvents();
    EXPECT_TRUE(screen.Open()) << "closed: opens again";
    EXPECT_EQ(Reports(), (std::vector<std::string>{"popup_displayed mistplay_sdk_milestone"}));
}

namespace {

// A popup's dim, its panel and a bar that moves with it, each a live object.
class PopupTransitionTest : public ::testing::Test {
protected:
    // The runtime is reset before the objects are made, since the tests keep raw pointers to them.
    // The runner is a separate object, so destroying a part does not take the coroutine's host
    // with it.
    void SetUp() override {
        engine::Runtime::ResetForTests();
        dim = engine::GameObject::Create("Dim")->AddComponent<engine::Image>();
        panel = engine::GameObject::Create("Panel")->transform();
        bar = engine::GameObject::Create("Bar")->transform();
        runner = engine::GameObject::Create("Runner")->AddComponent<Runner>();
    }
    void TearDown() override { engine::Runtime::ResetForTests(); }
    // Has no behaviour; it exists because a coroutine is started on a component.
    struct Runner : engine::Component {};
    // Builds a transition whose end values differ between colour channels and between scale axes,
    // so a mixed-up component shows in the checks. The bar travels through the alongside list,
    // which holds the target with its own start and end position.
    PopupTransition Opening(float seconds) const {
        PopupTransition t{.dim = dim, .panel = panel, .seconds = seconds};
        t.from = {engine::Color{0, 0, 0, 0}, {0, 0, 0}, {0, -400, 0}};
        t.to = {engine::Color{0.2f, 0.4f, 0.6f, 0.8f}, {1, 2, 1}, {0, 100, 0}};
        t.alongside.push_back({bar, {0, 250, 0}, {0, 0, 0}});
        return t;
    }
    engine::Image* dim = nullptr;
    engine::Transform* panel = nullptr;
    engine::Transform* bar = nullptr;
    Runner* runner = nullptr;
};

// Compares with gtest's float tolerance. A failure is reported at these lines and not at the
// caller, which is why the loop over cases adds a trace with its share.
void ExpectVector(engine::Vector3 actual, engine::Vector3 expected) {
    EXPECT_FLOAT_EQ(actual.x, expected.x);
    EXPECT_FLOAT_EQ(actual.y, expected.y);
    EXPECT_FLOAT_EQ(actual.z, expected.z);
}

}  // namespace

// Every part goes the same share of its own way from the first pose to the other.
TEST_F(PopupTransitionTest, ApplyPutsEveryPartTheSameShareOfItsWay) {
    const PopupTransition t = Opening(0.3f);
    struct Case {
        float share;
        engine::Color dim;
        engine::Vector3 scale, position, bar;
    };
    // The middle row is start + 0.25 * (end - start): the panel's y is -400 + 0.25 * 500 = -275,
    // and the bar's y is 250 - 0.25 * 250 = 187.5.
    const Case cases[] = {
        {0.f, {0, 0, 0, 0}, {0, 0, 0}, {0, -400, 0}, {0, 250, 0}},
        {0.25f, {0.05f, 0.1f, 0.15f, 0.2f}, {0.25f, 0.5f, 0.25f}, {0, -275, 0}, {0, 187.5f, 0}},
        {1.f, {0.2f, 0.4f, 0.6f, 0.8f}, {1, 2, 1}, {0, 100, 0}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.share);
        t.Apply(c.share);
        EXPECT_FLOAT_EQ(dim->color().r, c.dim.r);
        EXPECT_FLOAT_EQ(dim->color().g, c.dim.g);
        EXPECT_FLOAT_EQ(dim->color().b, c.dim.b);
        EXPECT_FLOAT_EQ(dim->color().a, c.dim.a);
        ExpectVector(panel->localScale(), c.scale);
        ExpectVector(panel->localPosition(), c.position);
        ExpectVector(bar->localPosition(), c.bar);
    }
}

// Between picks the way: hidden to shown when opening, shown back to hidden when closing.
TEST_F(PopupTransitionTest, BetweenRunsTheClosingBackToTheHiddenPose) {
    const PopupTransition::Pose hidden{engine::Color{0, 0, 0, 0}, {0, 0, 0}, {0, -400, 0}};
    const PopupTransition::Pose shown{engine::Color{0, 0, 0, 0.8f}, {1, 1, 1}, {0, 100, 0}};
    PopupTransition t{.dim = dim, .panel = panel, .seconds = 0.25f};
    t.Between(true, hidden, shown).Apply(0.25f);
    EXPECT_FLOAT_EQ(dim->color().a, 0.2f);
    ExpectVector(panel->localScale(), {0.25f, 0.25f, 0.25f});
    ExpectVector(panel->localPosition(), {0, -275, 0});
    // Closing swaps the ends, so a quarter of the way leaves three quarters of the shown pose:
    // alpha 0.8 * 0.75 = 0.6 and y 100 - 0.25 * 500 = -25.
    t.Between(false, hidden, shown).Apply(0.25f);
    EXPECT_FLOAT_EQ(dim->color().a, 0.6f);
    ExpectVector(panel->localScale(), {0.75f, 0.75f, 0.75f});
    ExpectVector(panel->localPosition(), {0, -25, 0});
}

// Driven by the engine's scaled clock: the first step in the frame it starts, one a frame after,
// and the end pose exactly once the time is up.
TEST_F(PopupTransitionTest, PlayStepsWithTheScaledClockAndEndsOnTheEndPose) {
    bool ended = false;
    // The transition and the flag pointer are parameters, so the coroutine frame holds them across
    // its waits. The flag itself is a local of the test and has to outlive the routine.
    auto play = [](PopupTransition t, bool* done) -> engine::Routine {
        co_await PopupTransition::Play(std::move(t));
        *done = true;
    };
    engine::Runtime::Frame(0.0625);  // the frame the transition starts in
    // The first step already counts the current frame's 0.0625 s: 0.0625 / 0.25 is a share of
    // 0.25, and 0.25 * 0.8 gives alpha 0.2. These times are exact in binary, so four steps add up
    // to exactly 0.25 s.
    runner->StartCoroutine(play(Opening(0.25f), &ended));
    EXPECT_FLOAT_EQ(dim->color().a, 0.2f) << "a quarter of the way in the start frame";
    engine::Runtime::Frame(0.0625);
    EXPECT_FLOAT_EQ(dim->color().a, 0.4f);
    engine::Time::SetTimeScale(0.f);
    engine::Runtime::Frames(5, 0.0625);
    EXPECT_FLOAT_EQ(dim->color().a, 0.4f) << "the game's time stands still, so does the transition";
    engine::Time::SetTimeScale(1.f);
    // The five frames at time scale 0 added nothing, so this is the third step: a share of 0.75
    // and alpha 0.6. The fourth step reaches the full time, and the awaiting routine goes on in
    // that same frame.
    engine::Runtime::Frame(0.0625);
    EXPECT_FLOAT_EQ(dim->color().a, 0.6f);
    EXPECT_FALSE(ended);
    engine::Runtime::Frame(0.0625);
    EXPECT_TRUE(ended);
    EXPECT_FLOAT_EQ(dim->color().a, 0.8f);
    ExpectVector(panel->localScale(), {1, 2, 1});
    ExpectVector(panel->localPosition(), {0, 100, 0});
    ExpectVector(bar->localPosition(), {0, 0, 0});
}

// A part destroyed on the way is left alone; the others go on to their end.
TEST_F(PopupTransitionTest, APartDestroyedOnTheWayIsLeftAlone) {
    runner->StartCoroutine(PopupTransition::Play(Opening(0.25f)));
    // The first step has already run inside StartCoroutine, so the bar disappears in the middle of
    // the transition. Six frames of 0.0625 s are 0.375 s, more than the 0.25 s the others need.
    engine::DestroyImmediate(bar->gameObject());
    engine::Runtime::Frames(6, 0.0625);
    EXPECT_FLOAT_EQ(dim->color().a, 0.8f);
    ExpectVector(panel->localPosition(), {0, 100, 0});

    PopupTransition bare{.seconds = 0.1f};
    bare.from.position = {1, 1, 1};
    runner->StartCoroutine(PopupTransition::Play(bare));  // no dim, no panel: nothing to write
    // Three frames make 0.1875 s, past the 0.1 s duration. There is no object to check, so the
    // test passes if the run gets through without touching the null parts.
    engine::Runtime::Frames(3, 0.0625);
}
