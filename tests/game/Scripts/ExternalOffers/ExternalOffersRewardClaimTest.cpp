/*
 * Checks the path of an offer reward from delivery to the player's balance: the type names and
 * clamped sums, the granter, the saved list of granted ids and the claim service that uses them.
 * The service queues deliveries and shows one claim at a time; a tap pays, saves the id,
 * acknowledges the reward and opens the reward panel, whose closing brings up the next claim.
 * Fakes keep the panels' callbacks, so a test decides when the player taps or closes. The last
 * tests cover a full disk and a killed process: a reward is paid once and acknowledged only after
 * it has been saved.
 */
#include "Scripts/ExternalOffers/ExternalOffersRewardClaimService.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <fstream>
#include <stdexcept>

#include "Scripts/DataManager.h"
#include "Scripts/ExternalOffers/ExternalOffersRewardGranter.h"
#include "Scripts/ExternalOffers/ExternalOffersRewardTypes.h"
#include "Scripts/Obscure/Obscured.h"
#include "engine/AtomicFile.h"
#include "engine/PlayerPrefs.h"
#include "services/ObscuredPrefs.h"
#include "support/AnalyticsFixture.h"

using Zantu::ExternalOffers::OfferRewardEntry;
using Zantu::ExternalOffers::OfferRewardGrant;
using T = ExternalOffersRewardTypes;

namespace {

// Source and event id are passed on exactly as given, so a test can check what the service does
// with spaces and letter case. The source is copied, not moved, because the last argument reads it
// as well.
OfferRewardGrant MakeGrant(std::string source, std::string eventId, std::vector<OfferRewardEntry> items) {
    return OfferRewardGrant(source, eventId, {eventId}, std::move(items), {source + ":" + eventId + ":claim"});
}

// Stands in for the claim popup: it records what it was asked to show and keeps the button's
// callback until the test taps. With canShow false it refuses and records nothing.
class FakeClaimPanel final : public IExternalOfferRewardClaimPanel {
public:
    bool canShow = true;
    int shows = 0, hides = 0;
    std::vector<OfferRewardEntry> shownItems;
    std::function<void()> onClaim;
    bool Show(const std::vector<OfferRewardEntry>& items, std::function<void()> claim) override {
        if (!canShow) return false;
        ++shows;
        shownItems = items;
        onClaim = std::move(claim);
        return true;
    }
    // The callback is kept after hiding, so a test can press the button of a popup that has
    // already gone.
    void Hide() override { ++hides; }
    void Tap() {
        // Copied before the call, because the claim may show the next popup at once, and that Show
        // replaces onClaim while the old callback is still running.
        auto claim = onClaim;
        if (claim) claim();
    }
};

// Stands in for the panel that lists what was paid. The service waits for its closed callback
// before showing the next claim.
class FakeRewardPanel final : public IExternalOfferRewardPanel {
public:
    bool canShow = true;
    std::vector<ExternalOfferRewardGrantData> shown;
    std::function<void()> onClosed;
    bool Show(const std::vector<ExternalOfferRewardGrantData>& granted, std::function<void()> closed) override {
        if (!canShow) return false;
        shown = granted;
        onClosed = std::move(closed);
        return true;
    }
    void Close() {
        // Taken out and cleared before the call, so a second Close does nothing and a Show made
        // from inside the callback can store a new one. A moved-from std::function has no
        // guaranteed state, hence the explicit reset.
        auto closed = std::move(onClosed);
        onClosed = nullptr;
        if (closed) closed();
    }
};

class FakeSdk final : public IExternalOfferRewardAcknowledger {
public:
    std::vector<std::string> acked;  // reward ids, in order
    std::function<void()> onAck;
    bool throws = false;
    void ConfirmRewardGranted(const OfferRewardGrant* grant) override {
        // Runs before the id is recorded, so the kill test can end the process inside the
        // acknowledgement. With throws set the id isn't recorded either.
        if (onAck) onAck();
        if (throws) throw std::runtime_error("backend down");
        acked.push_back(grant->RewardId());
    }
};

class RewardClaimTest : public AnalyticsTest {
protected:
    void TearDown() override {
        service_.reset();
        // The faults are static; left in place they would make the saves of later tests fail.
        engine::AtomicFile::SetFaultsForTests({});
        AnalyticsTest::TearDown();
    }
    // The obscured store's file refuses every new content, as a full disk does.
    static void FillTheDisk() {
        const std::string file = services::ObscuredPrefs::Local().FilePath();
        // The third hook returns an errno for a path: ENOSPC for the store's file and 0, no fault,
        // for any other. The path is captured by value because the hook outlives this function.
        engine::AtomicFile::SetFaultsForTests({{}, {}, [file](const std::string& p) { return p == file ? ENOSPC : 0; }});
    }
    ExternalOffersRewardClaimService& Service(bool claimPanel = true, bool rewardPanel = true) {
        // Building a new service drops the one before it. A null panel stands for one that isn't
        // bound, the acknowledger is looked up through a function so that noSdk_ can change during
        // a test, and both reporting callbacks write to the same list in the order of their calls.
        service_ = std::make_unique<ExternalOffersRewardClaimService>(
            &granter_, claimPanel ? &claim_ : nullptr, rewardPanel ? &reward_ : nullptr,
            [this] { return noSdk_ ? nullptr : static_cast<IExternalOfferRewardAcknowledger*>(&sdk_); },
            [this](const std::string& k, const std::string& m) { errors_.push_back({k, m}); },
            [this](const std::string& k, const std::string& m) { errors_.push_back({k, m}); });
        return *service_;
    }
    static DataManager& Data() { return DataManager::Instance(); }
    // The offer events sent so far (the window reports left out).
    static std::vector<std::string> OfferEventNames() {
        std::vector<std::string> out;
        for (const auto& n : EventNames())
            if (n.rfind("external_offer", 0) == 0) out.push_back(n);
        return out;
    }
    std::vector<std::string> ErrorKeys() const {
        std::vector<std::string> keys;
        for (const auto& e : errors_) keys.push_back(e.first);
        return keys;
    }

    ExternalOffersRewardGranter granter_;
    FakeClaimPanel claim_;
    FakeRewardPanel reward_;
    FakeSdk sdk_;
    bool noSdk_ = false;
    std::vector<std::pair<std::string, std::string>> errors_;
    // Declared last, so it is destroyed before the granter, panels and acknowledger it points to.
    std::unique_ptr<ExternalOffersRewardClaimService> service_;
};

// ---- Types ----------------------------------------------------------------------------------------

TEST(ExternalOffersRewardTypesTest, TypeNamesParameterNamesAndArithmetic) {
    // Letter case, outer spaces and the separator in "skip ticket" don't matter, and the plural is
    // accepted. The match is still exact: "coinss" is not cut down to coin.
    const std::pair<const char*, ExternalOfferRewardType> names[] = {
        {"Coins", ExternalOfferRewardType::Coin},        {" coin ", ExternalOfferRewardType::Coin},
        {"HINTS", ExternalOfferRewardType::Hint},        {"undo", ExternalOfferRewardType::Undo},
        {"Tube", ExternalOfferRewardType::Tube},         {"Skip_Tickets", ExternalOfferRewardType::SkipTicket},
        {"skip-ticket", ExternalOfferRewardType::SkipTicket}, {"SKIP TICKET", ExternalOfferRewardType::SkipTicket},
        {"gem", ExternalOfferRewardType::Unknown},       {"", ExternalOfferRewardType::Unknown},
        {"coinss", ExternalOfferRewardType::Unknown},
    };
    for (const auto& [name, type] : names) {
        ExternalOfferRewardType parsed;
        EXPECT_EQ(T::TryParse(name, parsed), type != ExternalOfferRewardType::Unknown) << name;
        // Checked for the failing names too: a failed parse must set the result to Unknown, as the
        // variable starts out uninitialised.
        EXPECT_EQ(parsed, type) << name;
    }
    // Other characters become underscores and outer underscores are dropped, so "Coin#1" gives
    // "coin_1". A name starting with a digit gets the prefix "reward_", and one with nothing left
    // becomes "reward_unknown". Long names are cut after the prefix is added, so the prefix takes
    // room from the name.
    const std::pair<const char*, const char*> params[] = {
        {"Coins", "coins"},           {"Skip Ticket", "skip_ticket"}, {"2x", "reward_2x"},  {"", "reward_unknown"},
        {"  ", "reward_unknown"},     {"__", "reward_unknown"},       {"_Hint_", "hint"},   {"Coin#1", "coin_1"},
        {"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"},
        {"9aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", "reward_9aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"},
    };
    for (const auto& [type, name] : params) EXPECT_EQ(T::GetAnalyticsParameterName(type), name) << type;
    EXPECT_EQ(T::ToSafeInt(0), 0);
    EXPECT_EQ(T::ToSafeInt(-5), 0);
    EXPECT_EQ(T::ToSafeInt(7), 7);
    EXPECT_EQ(T::ToSafeInt(5'000'000'000LL), INT_MAX);
    EXPECT_EQ(T::ToSafeInt(INT_MAX), INT_MAX);
    // The plain sum would be 2,147,484,000, above the largest int of 2,147,483,647, so the result
    // stops at the limit instead of overflowing.
    EXPECT_EQ(T::SafeAdd(2'147'483'000, 1000), INT_MAX);
    EXPECT_EQ(T::SafeAdd(10, 0), 10);
    // A negative amount is ignored and can't lower a balance.
    EXPECT_EQ(T::SafeAdd(10, -3), 10);
    std::vector<std::string> ids;
    // Ids are trimmed and lower-cased before they are stored, so the same id in other letters
    // counts as a duplicate below.
    EXPECT_TRUE(T::TryAddRewardId(&ids, "  Mistplay.EV1 "));
    EXPECT_EQ(ids, std::vector<std::string>{"mistplay.ev1"});
    EXPECT_FALSE(T::TryAddRewardId(&ids, "MISTPLAY.ev1"));
    EXPECT_FALSE(T::TryAddRewardId(&ids, "   "));
    EXPECT_FALSE(T::TryAddRewardId(nullptr, "x"));
    EXPECT_TRUE(T::ContainsRewardId(&ids, "mistPlay.Ev1"));
    EXPECT_FALSE(T::ContainsRewardId(&ids, ""));
    EXPECT_FALSE(T::ContainsRewardId(nullptr, "mistplay.ev1"));
}

// ---- Granter --------------------------------------------------------------------------------------

TEST_F(RewardClaimTest, ValidationRejectsTheWholeGrantAndNamesEveryBadItem) {
    std::string error;
    EXPECT_FALSE(granter_.TryValidateRewardItems(nullptr, error));
    EXPECT_EQ(error, "Reward item list is null.");
    std::vector<OfferRewardEntry> items;
    EXPECT_FALSE(granter_.TryValidateRewardItems(&items, error));
    EXPECT_EQ(error, "Reward item list is empty.");
    // The last item is wrong twice, in type and in amount, but only the amount is named: each bad
    // item gets one reason, and the amount is checked first.
    items = {{"coin", 100}, {"gem", 5}, {"hint", 0}, {"gem", -1}};
    EXPECT_FALSE(granter_.TryValidateRewardItems(&items, error));
    EXPECT_EQ(error,
              "index=1, type='gem', amount=5 (unsupported QVR reward type); index=2, type='hint', amount=0 (amount must "
              "be positive); index=3, type='gem', amount=-1 (amount must be positive)");
    // Starts with one entry, to prove that a refused grant empties the list.
    std::vector<ExternalOfferRewardGrantData> granted{{}};
    Data().SetDiamond(10);
    EXPECT_FALSE(granter_.GrantRewardItems(&items, granted, error));
    EXPECT_TRUE(granted.empty());
    // The first item was a valid 100 coins, yet the balance stays at 10: all items are checked
    // before any is paid.
    EXPECT_EQ(Data().Diamond(), 10);
}

TEST_F(RewardClaimTest, GrantSaturatesMergesLinesAndGivesFreeSkipTickets) {
    Data().SetDiamond(2'147'483'000);
    Data().SetBoosterHintNum(3);
    Data().SetSkipTicket(2);
    Data().SetFreeSkipTicket(1);
    const std::vector<OfferRewardEntry> items{{"Coins", 1000}, {"hint", 100}, {"HINTS", 50},
                                              {"Skip Ticket", 4}, {"tube", 5'000'000'000LL}};
    std::vector<ExternalOfferRewardGrantData> granted;
    // Starts non-empty to show that a successful grant clears the message.
    std::string error = "x";
    ASSERT_TRUE(granter_.GrantRewardItems(&items, granted, error));
    EXPECT_EQ(error, "");
    EXPECT_EQ(Data().Diamond(), INT_MAX);
    EXPECT_EQ(Data().BoosterHintNum(), 153);
    EXPECT_EQ(Data().SkipTicket(), 2);
    // Skip tickets are added to the free ones, 1 + 4 = 5, and the two bought ones stay untouched.
    EXPECT_EQ(Data().FreeSkipTicket(), 5);
    EXPECT_EQ(Data().BoosterTubeNum(), INT_MAX);
    // Five items give four lines: "hint" and "HINTS" are one type, so 100 + 50 = 150 takes that
    // balance from 3 to 153.
    ASSERT_EQ(granted.size(), 4u);
    EXPECT_EQ(granted[0].Type, ExternalOfferRewardType::Coin);
    // The line keeps the granted amount of 1000, although the balance could rise by only 647
    // before reaching its limit.
    EXPECT_EQ(granted[0].Amount, 1000);
    EXPECT_EQ(granted[0].BalanceTo, INT_MAX);
    EXPECT_EQ(granted[1].ParameterName, "hint");
    EXPECT_EQ(granted[1].Amount, 150);
    EXPECT_EQ(granted[1].BalanceFrom, 3);
    EXPECT_EQ(granted[1].BalanceTo, 153);
    EXPECT_EQ(granted[2].ParameterName, "skip_ticket");
    EXPECT_EQ(granted[2].BalanceFrom, 3);  // bought plus free
    EXPECT_EQ(granted[2].BalanceTo, 7);
    // The amount of five billion is itself clamped to the int range.
    EXPECT_EQ(granted[3].Amount, INT_MAX);
}

TEST_F(RewardClaimTest, IconsFallBackAndUnknownTypesHaveNone) {
    ExternalOffersRewardGranter::Icons icons;
    icons.fallbackRewardIcon = "gift";
    icons.coinRewardIcon = "coin";
    ExternalOffersRewardGranter granter(icons);
    EXPECT_EQ(granter.ResolveRewardIcon("Coins"), "coin");
    // No hint icon is set, so the fallback is used; a type that isn't known gets an empty name
    // even though a fallback exists.
    EXPECT_EQ(granter.ResolveRewardIcon("hint"), "gift");
    EXPECT_EQ(granter.ResolveRewardIcon("gem"), "");
}

// ---- Saved list -----------------------------------------------------------------------------------

TEST_F(RewardClaimTest, GrantedIdsWithHashAndPercentRoundTripAndOldListsReadTheSame) {
    // The saved list separates ids with '#' and escapes with '%', so both have to survive inside
    // an id. "src.x%23y" already looks escaped and must not come back as "src.x#y".
    const std::vector<std::string> ids{"mistplay.a#b", "src.50%", "src.x%23y", "plain.id"};
    Data().SetExternalOfferGrantedRewardIdList(ids);
    EXPECT_EQ(Data().ExternalOfferGrantedRewardIdList(), ids);
    // Without escaping, the first id would be read back as two, "mistplay.a" and "b", and rewards
    // with those ids would count as granted.
    EXPECT_FALSE(T::ContainsRewardId(&ids, "mistplay.a"));
    services::ObscuredPrefs::ReloadForTests();  // what reached the disk
    const auto reread = Data().ExternalOfferGrantedRewardIdList();
    EXPECT_EQ(reread, ids);
    EXPECT_FALSE(T::ContainsRewardId(&reread, "mistplay.a"));
    EXPECT_FALSE(T::ContainsRewardId(&reread, "b"));
    // A list written before the escaping.
    Obscured::SetExternalOfferGrantedRewardIds("a.one#b.two#c.50%off");
    // In the last entry '%' is followed by "of", which is no hexadecimal code, so it is kept as
    // plain text.
    EXPECT_EQ(Data().ExternalOfferGrantedRewardIdList(), (std::vector<std::string>{"a.one", "b.two", "c.50%off"}));
}

// ---- Claim flow -----------------------------------------------------------------------------------

TEST_F(RewardClaimTest, ConstructorNamesTheMissingArgument) {
    // The exception text is just the argument's name. In the second call the panels and reporting
    // callbacks are null as well and only getSdk is named.
    try {
        ExternalOffersRewardClaimService s(nullptr, nullptr, nullptr, [] { return nullptr; }, nullptr, nullptr);
        FAIL();
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "rewardGranter");
    }
    try {
        ExternalOffersRewardClaimService s(&granter_, nullptr, nullptr, nullptr, nullptr, nullptr);
        FAIL();
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "getSdk");
    }
}

TEST_F(RewardClaimTest, ClaimGrantsSavesAcknowledgesReportsAndShowsTheNextAfterThePanel) {
    auto& s = Service();
    Data().SetDiamond(1500);
    const std::vector<OfferRewardGrant> grants{MakeGrant("mistplay", "EV1", {{"coin", 100}, {"Coins", 50}}),
                                               MakeGrant(" MistPlay", "ev1 ", {{"coin", 1}}),  // same id, other case
                                               MakeGrant("almedia", "e2", {{"hint", 2}})};
    s.HandleRewardsReceived(&grants);
    EXPECT_EQ(claim_.shows, 1);
    // Three deliveries make two claims: the second has the same id as the first once trimmed and
    // lower-cased, so its single coin is not queued.
    EXPECT_EQ(s.PendingClaimCount(), 2u);
    EXPECT_TRUE(sdk_.acked.empty());
    EXPECT_EQ(OfferEventNames(), std::vector<std::string>{"external_offer_reward_popup_shown"});
    ClearEvents();

    claim_.Tap();
    claim_.Tap();  // a second press of the same button
    // 1500 + 100 + 50 = 1650. The second tap finds its claim already handled and adds nothing.
    EXPECT_EQ(Data().Diamond(), 1650);
    EXPECT_EQ(Data().ExternalOfferGrantedRewardIdList(), std::vector<std::string>{"mistplay.ev1"});
    // The acknowledgement carries the id as it was delivered; the lower-cased form is for the
    // saved list.
    EXPECT_EQ(sdk_.acked, std::vector<std::string>{"mistplay.EV1"});
    EXPECT_EQ(claim_.hides, 1);
    ASSERT_EQ(reward_.shown.size(), 1u);
    EXPECT_EQ(reward_.shown[0].Amount, 150);
    EXPECT_EQ(reward_.shown[0].BalanceFrom, 1500);
    EXPECT_EQ(reward_.shown[0].BalanceTo, 1650);
    ASSERT_EQ(OfferEventNames(), std::vector<std::string>{"external_offer_reward_granted"});
    const auto granted = Events().back();
    EXPECT_EQ(Param(granted, "source"), "mistplay");
    EXPECT_EQ(Param(granted, "coin"), 150);
    EXPECT_EQ(Param(granted, "coins"), nullptr);  // named after the first coin item
    EXPECT_EQ(claim_.shows, 1);  // the next claim waits for the panel
    reward_.Close();
    EXPECT_EQ(claim_.shows, 2);
    EXPECT_EQ(claim_.shownItems, (std::vector<OfferRewardEntry>{{"hint", 2}}));
    EXPECT_TRUE(errors_.empty());
}

// The claim popup's window: opened with each claim shown, claimed and closed at its button, in
// that order around the offer's own events; a dispose hides it without a report.
TEST_F(RewardClaimTest, TheClaimPopupsWindowOpensWithEachClaimAndClosesAtItsButton) {
    auto& s = Service();
    const std::vector<OfferRewardGrant> grants{MakeGrant("mistplay", "ev1", {{"coin", 100}}),
                                               MakeGrant("almedia", "e2", {{"hint", 2}})};
    s.HandleRewardsReceived(&grants);
    claim_.Tap();
    reward_.Close();  // the next claim shows
    // Claimed and closed are both reported before the grant event, and the second claim repeats
    // the opening pair.
    EXPECT_EQ(EventNames(), (std::vector<std::string>{"popup_displayed", "external_offer_reward_popup_shown",
                                                      "popup_interaction", "popup_interaction", "external_offer_reward_granted",
                                                      "popup_displayed", "external_offer_reward_popup_shown"}));
    const auto events = Events();
    EXPECT_EQ(Param(events[0], "pop_up_name"), "external_offer_reward");
    EXPECT_EQ(Param(events[2], "pop_up_action"), "claimed");
    EXPECT_EQ(Param(events[3], "pop_up_action"), "closed");
    ClearEvents();
    s.Dispose();
    // One hide comes from the tap and one from the dispose, which takes down the second claim.
    EXPECT_EQ(claim_.hides, 2);
    EXPECT_TRUE(Events().empty()) << "a dispose reports nothing";
}

TEST_F(RewardClaimTest, AlreadyGrantedIdsAreOnlyAcknowledgedAndBadGrantsAcknowledgedUnpaid) {
    Data().SetExternalOfferGrantedRewardIdList({"mistplay.ev1"});
    auto& s = Service();
    const std::vector<OfferRewardGrant> grants{MakeGrant(" MISTPLAY", "EV1 ", {{"coin", 100}}),
                                               MakeGrant("vybs", "e3", {{"coin", 100}, {"hint", 0}})};
    s.HandleRewardsReceived(&grants);
    EXPECT_EQ(claim_.shows, 0);
    // Both are acknowledged without a popup: the first was paid before, the second can't be paid.
    // The padded id is sent back unchanged, although it was trimmed to find it in the saved list.
    EXPECT_EQ(sdk_.acked, (std::vector<std::string>{" MISTPLAY.EV1 ", "vybs.e3"}));
    // The hint of 0 spoils the whole second grant, so its valid 100 coins are not paid either.
    EXPECT_EQ(Data().Diamond(), 0);
    ASSERT_EQ(errors_.size(), 1u);
    EXPECT_EQ(errors_[0].first, "reward_config_missing");
    EXPECT_EQ(errors_[0].second,
              "Invalid QVR reward grant for vybs.e3, reward_id='vybs.e3': index=1, type='hint', amount=0 (amount must be "
              "positive)");
}

TEST_F(RewardClaimTest, UnboundClaimPopupLeavesEveryGrantUnacknowledged) {
    auto& s = Service(false);
    const std::vector<OfferRewardGrant> grants{MakeGrant("a", "1", {{"coin", 1}}), MakeGrant("b", "2", {{"coin", 1}})};
    s.HandleRewardsReceived(&grants);
    EXPECT_EQ(ErrorKeys(), (std::vector<std::string>{"reward_claim_popup_missing", "reward_claim_popup_missing"}));
    // Nothing was paid, so nothing is acknowledged or saved as granted, and the rewards can be
    // delivered again.
    EXPECT_TRUE(sdk_.acked.empty());
    EXPECT_TRUE(Data().ExternalOfferGrantedRewardIdList().empty());
    // The flow must not stay marked as running, or it would hold back a later delivery.
    EXPECT_FALSE(s.IsRewardClaimFlowRunning());
}

TEST_F(RewardClaimTest, UnboundRewardPanelStillGrantsAndShowsTheNextClaimAtOnce) {
    auto& s = Service(true, false);
    const std::vector<OfferRewardGrant> grants{MakeGrant("a", "1", {{"undo", 3}}), MakeGrant("b", "2", {{"tube", 1}})};
    s.HandleRewardsReceived(&grants);
    claim_.Tap();
    EXPECT_EQ(Data().BoosterUndoNum(), 3);
    EXPECT_EQ(sdk_.acked, std::vector<std::string>{"a.1"});
    EXPECT_EQ(ErrorKeys(), std::vector<std::string>{"reward_popup_missing"});
    // With no panel to wait for, the second claim is shown from inside the tap on the first.
    EXPECT_EQ(claim_.shows, 2);
}

TEST_F(RewardClaimTest, TapOnAClaimThatIsNotTheHeadDoesNothing) {
    auto& s = Service();
    const std::vector<OfferRewardGrant> grants{MakeGrant("a", "1", {{"coin", 5}}), MakeGrant("b", "2", {{"coin", 7}})};
    s.HandleRewardsReceived(&grants);
    // Carries the id of the second grant, which is queued but not yet at the head.
    ExternalOffersRewardClaimService::PendingRewardClaim other{grants[1], "b.2", 999};
    s.OnRewardClaimButtonClicked(other);
    EXPECT_EQ(Data().Diamond(), 0);
    EXPECT_EQ(s.PendingClaimCount(), 2u);
    // Kept before the tap, because showing the second claim replaces the panel's callback.
    auto staleTap = claim_.onClaim;
    claim_.Tap();
    reward_.Close();
    staleTap();  // the first popup's button, pressed again under the second claim
    // Five coins from the first claim: the stale press neither pays it again nor claims the seven
    // coins of the second.
    EXPECT_EQ(Data().Diamond(), 5);
    EXPECT_EQ(s.PendingClaimCount(), 1u);
}

TEST_F(RewardClaimTest, AcknowledgementFailuresAreReportedAndDisposeStopsTheFlow) {
    auto& s = Service();
    sdk_.throws = true;
    const std::vector<OfferRewardGrant> grants{MakeGrant("a", "1", {{"coin", 5}}), MakeGrant("b", "2", {{"coin", 7}})};
    s.HandleRewardsReceived(&grants);
    claim_.Tap();
    EXPECT_EQ(errors_.back(), (std::pair<std::string, std::string>{"reward_claim_failed", "backend down"}));
    // The id is saved although the acknowledgement failed, so a new delivery would be acknowledged
    // but not paid again.
    EXPECT_EQ(Data().ExternalOfferGrantedRewardIdList(), std::vector<std::string>{"a.1"});
    sdk_.throws = false;
    noSdk_ = true;
    // A missing SDK is reported as an error and not thrown to the caller.
    s.ConfirmRewardGranted(&grants[0]);
    EXPECT_EQ(errors_.back().second, "Reward ACK skipped because the SDK or grant is unavailable.");
    s.Dispose();
    // The panel outlives the service's flow; its closing after the dispose must not bring up the
    // second claim.
    reward_.Close();
    EXPECT_EQ(claim_.shows, 1);
    EXPECT_EQ(s.PendingClaimCount(), 0u);
}

TEST_F(RewardClaimTest, UserRewardedPropertyFollowsTheSavedList) {
    auto userProperty = [] {
        std::string value;
        // The log grows with every change of the property, so the loop goes on to the end and
        // keeps the last value.
        for (const auto& l : services::CloudBackend::LocalAnalyticsClient().Log().Lines())
            if (l.value("kind", "") == "user_property" && l.value("name", "") == "external_offer_rewarded")
                value = l.value("value", "");
        return value;
    };
    auto& s = Service();
    s.SyncUserRewardedPropertyFromLocalState();
    EXPECT_EQ(userProperty(), "false");
    Data().SetExternalOfferGrantedRewardIdList({"a.1"});
    s.SyncUserRewardedPropertyFromLocalState();
    EXPECT_EQ(userProperty(), "true");
}

// A full disk: the balances and the granted id stay in memory only, so the claim is not acknowledged
// and the backend delivers the reward again.  While the disk stays full a redelivery is neither paid
// again nor acknowledged; once there is room it is acknowledged once, and nothing is paid twice.
TEST_F(RewardClaimTest, AClaimIsAcknowledgedOnlyOnceItIsOnDisk) {
    auto& s = Service();
    Data().SetDiamond(40);
    // Puts the 40 coins on disk before it fills up, so there is a known saved state beneath the
    // changes held in memory.
    services::ObscuredPrefs::Save();
    ASSERT_TRUE(services::ObscuredPrefs::Flush());
    FillTheDisk();
    const std::vector<OfferRewardGrant> grants{MakeGrant("mistplay", "ev9", {{"coin", 100}})};
    s.HandleRewardsReceived(&grants);
    claim_.Tap();
    EXPECT_EQ(Data().Diamond(), 140) << "the player sees the reward";
    EXPECT_EQ(reward_.shown.size(), 1u);
    EXPECT_TRUE(sdk_.acked.empty()) << "nothing acknowledged while it is in memory only";
    ASSERT_FALSE(errors_.empty());
    EXPECT_EQ(errors_.back().first, "reward_claim_not_saved");
    reward_.Close();

    s.HandleRewardsReceived(&grants);  // the next fetch, the disk still full
    EXPECT_EQ(claim_.shows, 1) << "the granted id keeps it from being claimed twice";
    EXPECT_EQ(Data().Diamond(), 140);
    EXPECT_TRUE(sdk_.acked.empty());
    EXPECT_EQ(errors_.back().first, "reward_claim_not_saved");

    engine::AtomicFile::SetFaultsForTests({});  // room again
    s.HandleRewardsReceived(&grants);
    // This delivery gets the pending data saved first, and only then is the reward acknowledged,
    // without another popup.
    EXPECT_EQ(sdk_.acked, std::vector<std::string>{"mistplay.ev9"});
    EXPECT_EQ(claim_.shows, 1);
    // Drops the copy in memory, so the checks below read what was really written.
    services::ObscuredPrefs::ReloadForTests();
    EXPECT_EQ(Data().Diamond(), 140) << "on disk once";
    EXPECT_EQ(Data().ExternalOfferGrantedRewardIdList(), std::vector<std::string>{"mistplay.ev9"});
}

// ---- Killed while claiming ------------------------------------------------------------------------

// The child claims a 100-coin reward and dies at one of three moments; after the restart the backend
// delivers the reward again.  Whatever the moment, the coins are paid exactly once and the reward ends
// acknowledged.
TEST_F(RewardClaimTest, KilledWhileClaimingPaysExactlyOnce) {
    // Before the flush nothing of the claim is on disk, so it has to be made again. In the other
    // two cases coins and id are saved together, and the new delivery only needs an
    // acknowledgement.
    enum Moment { BeforeFlush, AfterFlushBeforeAck, AfterAck };
    const std::string ackFile = dir_ + "/acked.txt";
    for (Moment moment : {BeforeFlush, AfterFlushBeforeAck, AfterAck}) {
        SCOPED_TRACE(moment);
        services::ObscuredPrefs::DeleteAll();
        Data().SetExternalOfferGrantedRewardIdList({});
        Data().SetDiamond(40);
        // Each round starts with 40 coins and no granted ids on disk, since the disk is all that
        // the child and the parent share after the fork.
        services::ObscuredPrefs::Save();
        services::ObscuredPrefs::Flush();
        std::remove(ackFile.c_str());
        const std::vector<OfferRewardGrant> grants{MakeGrant("mistplay", "ev9", {{"coin", 100}})};

        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            FakeClaimPanel panel;
            FakeRewardPanel rewardPanel;
            FakeSdk sdk;
            // Ends the child while the coins are being paid, before the claim is saved. The
            // reporter is set in the child's copy of memory, so the parent isn't affected.
            if (moment == BeforeFlush) DataManager::CoinCollectReporter = [] { raise(SIGKILL); };
            sdk.onAck = [&] {
                if (moment == AfterFlushBeforeAck) raise(SIGKILL);
                std::ofstream(ackFile) << "acked";
            };
            ExternalOffersRewardClaimService s(&granter_, &panel, &rewardPanel, [&] { return &sdk; }, nullptr, nullptr);
            s.HandleRewardsReceived(&grants);
            panel.Tap();
            // A killed process runs no destructors or exit handlers, so nothing can be saved late.
            // This also ends the child in the AfterAck case, where the whole claim has gone
            // through.
            raise(SIGKILL);
            _exit(3);
        }
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        // Proves that the child died by a signal. Had it reached _exit, the round would not have
        // tested a kill.
        ASSERT_TRUE(WIFSIGNALED(status));

        services::ObscuredPrefs::ResetForTests();  // this process's copy is stale: read the disk again
        engine::PlayerPrefs::ResetForTests();
        sdk_.acked.clear();
        // A fresh panel starts counting from zero, so shows tells whether this round's new
        // delivery had to be claimed.
        claim_ = FakeClaimPanel();
        auto& s = Service();
        s.HandleRewardsReceived(&grants);  // the backend delivers the reward again
        // The popup appears only if the granted id had not reached the disk; otherwise the
        // delivery is acknowledged without a tap.
        if (claim_.shows) claim_.Tap();
        // 40 + 100 in all three cases: paid here after the early kill, and already paid by the
        // child in the other two.
        EXPECT_EQ(Data().Diamond(), 140);
        EXPECT_EQ(sdk_.acked, std::vector<std::string>{"mistplay.ev9"});
        EXPECT_EQ(claim_.shows, moment == BeforeFlush ? 1 : 0);
        // Dropped before the next round resets the panel and the store that the service works
        // with.
        service_.reset();
    }
}

}  // namespace
