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
    void SetUp() override {
        AnalyticsTest::SetUp();
        FirebaseManager::ReportWindowOpen(Window::HomePanel);
        root = engine::GameObject::Create("Popup");
        root->SetActive(false);
        ClearEvents();
    }
    // Each window report as "<event> <popup> <action>" (the action only on interactions).
    static std::vector<std::string> Reports() {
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
    const auto names = EventNames();
    ASSERT_EQ(names.size(), 3u);
    EXPECT_EQ(names[0], "popup_displayed");
    EXPECT_EQ(Param(Events()[1], "pop_up_action"), "later");
    EXPECT_EQ(Param(Events()[2], "pop_up_action"), "closed");
}

TEST_F(PopupViewTest, FadeRunsOnTheRootAndBlocksTapsUntilItEnds) {
    PopupView popup(engine::Ref<engine::GameObject>(root), Window::UserRatePopup,
                    {.fadeSeconds = 0.2f, .unscaledTime = false, .blockInputWhileFading = true});
    popup.Open();
    auto* group = root->GetComponent<engine::CanvasGroup>();
    ASSERT_NE(group, nullptr);
    EXPECT_FLOAT_EQ(group->alpha(), 0.f);
    EXPECT_FALSE(group->interactable());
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
    engine::DestroyImmediate(root);
    EXPECT_FALSE(popup.Open());
    popup.Report(Action::Later);
    EXPECT_TRUE(EventNames().empty());
}

TEST_F(PopupViewTest, ARootHandedByAssignmentKeepsTheWindowAndTheOptions) {
    PopupView popup(Window::UserRatePopup, {.fadeSeconds = 0.2f});
    EXPECT_FALSE(popup.Open()) << "no root yet";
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
        EXPECT_EQ(plain->activeSelf(), s.root == plain) << "one view at a time";
    }
    ClearEvents();
    popup.Report(Action::Cancel);
    EXPECT_TRUE(popup.Close());
    EXPECT_FALSE(streak->activeSelf());
    EXPECT_EQ(Reports(), (std::vector<std::string>{"popup_interaction life_system_back_home_confirm cancel",
                                                           "popup_interaction life_system_back_home_confirm closed"}));
    ClearEvents();
    EXPECT_FALSE(popup.Open(engine::Ref<engine::GameObject>(), Window::LifeSystemRestartConfirmPopup)) << "no view";
    EXPECT_FALSE(popup.Close());
    EXPECT_TRUE(Events().empty());
}

TEST_F(PopupViewTest, ReopenMakesItsOwnReportForEveryNewDisplay) {
    PopupView popup(engine::Ref<engine::GameObject>(root), Window::UserRatePopup);
    int reports = 0;
    const auto report = [&reports] { ++reports; };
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
