/*
 * Drives the external offers manager through its public calls and checks what reaches the
 * analytics log, the opened links and the ad mask. The readiness table builds a fresh component
 * for each row, while the other tests share the singleton or call a static helper. Errors are read
 * back as the reason of each logged external_offers_error event, so a check sees everything since
 * the log was last cleared. That is why the order of setting flags, clearing the log and stepping
 * frames matters here.
 */
#include "Scripts/ExternalOffers/ExternalOffersManager.h"

#include <gtest/gtest.h>

#include "Scripts/Ad/AdMgr.h"
#include "Scripts/AdjustCtrl/AdjustCtrl.h"
#include "Scripts/DataManager.h"
#include "engine/Application.h"
#include "engine/Locale.h"
#include "support/AnalyticsFixture.h"

namespace {

class ExternalOffersManagerTest : public AnalyticsTest {
protected:
    void SetUp() override {
        AnalyticsTest::SetUp();
        // Opened links are held statically, so one left by an earlier test would break the exact
        // list comparison in the link test.
        engine::Application::ClearOpenedUrls();
    }
    void TearDown() override {
        // The region is static too; without this the "ca" of the start record test would reach
        // later tests.
        engine::Locale::SetDeviceRegion("");
        AnalyticsTest::TearDown();
    }
    static ExternalOffersManager& Mgr() { return ExternalOffersManager::Instance(); }
    // Reasons come out in logging order, so comparing with a list checks their number and order
    // too.
    std::vector<std::string> ErrorReasons() {
        std::vector<std::string> out;
        for (const auto& e : Events())
            if (e.value("name", "") == "external_offers_error") out.push_back(Param(e, "reason").get<std::string>());
        return out;
    }
};

// Readiness flags stop the start silently; a failed prerequisite reports once and starts nothing.
TEST_F(ExternalOffersManagerTest, ReadinessSkipsAreSilentAndPrerequisiteSkipsReportOnce) {
    // authReady counts only when authFinished is true. With authFinished false neither Mark call
    // runs and sign-in stays as it was, so the row with sign-in still running has to come first:
    // nothing in the loop takes a finished sign-in back.
    struct Case {
        bool initialized, synced, authFinished, authReady;
        std::vector<std::string> reasons;
    };
    const Case cases[] = {
        {true, true, false, false, {}},  // sign-in still running (the fixture's start)
        {false, true, true, false, {}},
        {true, false, true, false, {}},
        {true, true, true, false, {"firebase_auth_failed"}},
        {true, true, true, true, {"adjust_id_missing"}},  // no attribution id in this launch
    };
    for (const auto& c : cases) {
        auto& fb = Fb();
        fb.SetIsInitialized(c.initialized);
        fb.SetIsSyncWithAdjust(c.synced);
        if (c.authFinished && c.authReady) fb.MarkAuthReady("test");
        else if (c.authFinished) fb.MarkAuthFailed("test", "");
        // Cleared after the flags are set, so that only events sent from Init onwards are
        // compared.
        ClearEvents();
        auto* go = engine::GameObject::Create("offers");
        auto* mgr = go->AddComponent<ExternalOffersManager>();
        mgr->Init();
        EXPECT_EQ(ErrorReasons(), c.reasons);
        // Silent or reported, a skip has the same outcome: no SDK, no start in progress, and both
        // placement calls answer false.
        EXPECT_EQ(mgr->GetSdk(), nullptr);
        EXPECT_FALSE(mgr->IsInitializing());
        EXPECT_FALSE(mgr->TrySpawnHomeWidgetsForActiveEvents());
        EXPECT_FALSE(mgr->TryAutoPopupOnLevelStart());
        // Destroyed at once, so this row's component is gone before the next row creates its own.
        engine::DestroyImmediate(go);
    }
}

TEST_F(ExternalOffersManagerTest, OnlyAbsoluteWebLinksOpenAndTheCallToActionMasksOneAppOpenAd) {
    Mgr().OpenExternalOfferUrl("  ");
    Mgr().OpenExternalOfferUrl("javascript:alert(1)");
    Mgr().OpenExternalOfferUrl("file:///etc/passwd");
    Mgr().OpenExternalOfferUrl("https://offers.example.com/e?id=1");
    // The whole list is compared, so this also proves that the blank, javascript: and file: links
    // were not opened. Those three share one reason, cta_link_missing.
    EXPECT_EQ(engine::Application::OpenedUrls(), std::vector<std::string>{"https://offers.example.com/e?id=1"});
    EXPECT_EQ(ErrorReasons(), (std::vector<std::string>{"cta_link_missing", "cta_link_missing", "cta_link_missing"}));
    // Checked before the tap: opening a link directly leaves the ad unmasked, so the mask seen
    // afterwards comes from the call to action.
    EXPECT_FALSE(AdMgr::Instance().IsAdMasked(Model_Ad::AdType::APP_OPEN));
    Mgr().OnOfferPopupCtaClicked("mistplay", "ev1");
    EXPECT_TRUE(AdMgr::Instance().IsAdMasked(Model_Ad::AdType::APP_OPEN));
    const auto names = EventNames();
    EXPECT_NE(std::find(names.begin(), names.end(), "external_offer_link_tapped"), names.end());
}

// The package's popups are one window: reported open as one opens, closed as it closes, and an
// opening or closing told twice reports once.
TEST_F(ExternalOffersManagerTest, ThePackagesPopupIsReportedAsOneWindow) {
    ClearEvents();
    Mgr().OnOfferPopupClosed("mistplay", "ev1");  // never opened: nothing to close
    Mgr().OnOfferPopupOpened("mistplay", "ev1");
    Mgr().OnOfferPopupOpened("mistplay", "ev1");
    Mgr().OnOfferPopupCtaClicked("mistplay", "ev1");
    Mgr().OnOfferPopupClosed("mistplay", "ev1");
    Mgr().OnOfferPopupClosed("mistplay", "ev1");
    // Six calls give three reports: the close before any opening, the second opening and the
    // second close add nothing. The tap reports open_offer but leaves the window open, so the
    // first close after it still counts.
    EXPECT_EQ(WindowReports(), (std::vector<std::string>{"popup_displayed:external_offer", "popup_interaction:external_offer:open_offer",
                                                   "popup_interaction:external_offer:closed"}));
    const auto names = EventNames();
    EXPECT_EQ(std::count(names.begin(), names.end(), "external_offer_popup_shown"), 2) << "the offer's own event at each opening";
}

TEST_F(ExternalOffersManagerTest, StartRecordCarriesRegionAndLeavesBlankValuesOut) {
    engine::Locale::SetDeviceRegion("ca");
    // The padded id must come back trimmed and the lower-case region in upper case.
    const auto p = ExternalOffersManager::BuildInitParams("abcdefghijkl", "  adid-1 ");
    EXPECT_EQ(p.Adid, "adid-1");
    EXPECT_EQ(p.AppId, std::optional<std::string>("glintora_puzzle_android"));
    EXPECT_EQ(p.InstallCountry, "CA");
    EXPECT_TRUE(p.NetworkName.empty());
    EXPECT_TRUE(p.Campaign.empty());
    EXPECT_TRUE(p.AdvertisingId.empty());
    // No first-open time is stored yet, so the install date is absent rather than a default date;
    // storing one below makes it appear, marked as UTC.
    EXPECT_FALSE(p.InstallDate.has_value());
    ASSERT_TRUE(p.UrlOpener);
    const engine::DateTime firstOpen(2026, 3, 4, 5, 6, 7, engine::DateTimeKind::Utc);
    DataManager::Instance().SetFirstOpenTime(firstOpen);
    const auto withDate = ExternalOffersManager::BuildInitParams("abcdefghijkl", "adid-1");
    ASSERT_TRUE(withDate.InstallDate.has_value());
    EXPECT_EQ(withDate.InstallDate->Kind(), engine::DateTimeKind::Utc);
}

TEST_F(ExternalOffersManagerTest, PackageErrorsAreReportedAndFetchTimeIsSentOnce) {
    Mgr().OnOffersError("transport_failed", "boom");
    EXPECT_EQ(ErrorReasons(), std::vector<std::string>{"transport_failed"});
    // An empty event list still counts as a fetch, and the second one must not send the time
    // again.
    Mgr().OnActiveEventsFetched({});
    Mgr().OnActiveEventsFetched({});
    int fetchTimes = 0;
    for (const auto& e : Events())
        if (e.value("name", "") == "external_offers_fetch_time") ++fetchTimes;
    EXPECT_EQ(fetchTimes, 1);
}

}  // namespace

namespace {

// After a readiness skip the start runs once more when everything is ready; a prerequisite skip
// is final.
TEST_F(ExternalOffersManagerTest, ReadinessSkipRetriesOnceWhenReadyAndPrerequisiteSkipNever) {
    auto& fb = Fb();
    // With sync off, Init ends in a readiness skip, the kind that may be retried.
    fb.SetIsSyncWithAdjust(false);
    Mgr().Init();
    Mgr().RetryInitWhenReady();
    ClearEvents();
    Step(3);
    EXPECT_TRUE(ErrorReasons().empty());
    // Both conditions are needed, because the fixture starts with sign-in still running.
    fb.SetIsSyncWithAdjust(true);
    fb.MarkAuthReady("test");
    ClearEvents();
    Step(1);
    // The error is the proof that the start ran again: it got past the readiness flags and stopped
    // at the missing attribution id.
    EXPECT_EQ(ErrorReasons(), std::vector<std::string>{"adjust_id_missing"});  // the retried start
    Mgr().RetryInitWhenReady();
    ClearEvents();
    Step(3);
    EXPECT_TRUE(ErrorReasons().empty());
}

}  // namespace
