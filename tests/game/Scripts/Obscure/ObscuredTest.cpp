/*
 * Checks that the static getters and setters of Obscured and the raw keys in ObscuredPrefs are two
 * views of the same saved values. Three tables pair a literal key with a getter and a setter for
 * int, bool and string properties, and the tests loop over these tables, so a new property is
 * covered once it has a row. The fixture adds a second reader over the saved file, which lets a
 * test tell a value held in memory from one already written to disk.
 */
#include "Scripts/Obscure/Obscured.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "services/ObscuredPrefs.h"
#include "support/SavedDataFixture.h"

using services::ObscuredPrefs;

namespace {

// Plain function pointers are enough because the accessors are static; the key is a literal, so a
// row owns nothing.
struct IntProp { const char* key; int (*get)(); void (*set)(int); };
struct BoolProp { const char* key; bool (*get)(); void (*set)(bool); };
struct StringProp { const char* key; std::string (*get)(); void (*set)(const std::string&); };

// The key is the stringized property name and the setter is Set plus that name, so a property
// whose key differs from its name can't use these macros and needs a row written out, as
// PendingHolidayRewardSnapshot has.
#define INT_PROP(name) IntProp{#name, &Obscured::name, &Obscured::Set##name}
#define BOOL_PROP(name) BoolProp{#name, &Obscured::name, &Obscured::Set##name}
// The lambda adapts setters that don't take exactly a const std::string&. Some accept
// std::nullopt, and the address of such a function would not convert to the pointer type in
// StringProp.
#define STRING_PROP(name) StringProp{#name, &Obscured::name, [](const std::string& v) { Obscured::Set##name(v); }}

// The keys as the saved game knows them, spelled out here independently of the class.
const IntProp kInts[] = {
    INT_PROP(AdventureEvent), INT_PROP(AdventureStage), INT_PROP(AdventureTicketNum), INT_PROP(BoosterHintNum),
    INT_PROP(BoosterTubeNum), INT_PROP(BoosterUndoNum), INT_PROP(ChallengeLevel), INT_PROP(ChallengeLevelMax),
    INT_PROP(ClassicLevel), INT_PROP(ClassicLevelMax), INT_PROP(DailyAdventureLevelFinished),
    INT_PROP(DailyChallengeLevelFinished), INT_PROP(DailyClassicLevelFinished), INT_PROP(Diamond), INT_PROP(DiamondMax),
    INT_PROP(FreeSkipTicket), INT_PROP(HolidayBundlePurchaseCount), INT_PROP(IapCouponClaimedCount),
    INT_PROP(IapCouponDiscountPercent), INT_PROP(InterstitialFallbackPopupCount), INT_PROP(LiveHeartNum),
    INT_PROP(RainbowFestProgress), INT_PROP(RainbowFestSessionCount), INT_PROP(RainbowFestStreakLength),
    INT_PROP(SkipTicket), INT_PROP(TimeOffsetSeconds), INT_PROP(VybsPromotionButtonToShowLevel),
};
const BoolProp kBools[] = {
    BOOL_PROP(AlmediaLinked), BOOL_PROP(DailyTaskCompleteAll), BOOL_PROP(IsDailyTaskTutorialFinished),
    BOOL_PROP(IsDailyTaskTutorialTagClicked), BOOL_PROP(IsFreeSkipTicketClaimed), BOOL_PROP(IsMigrated),
    BOOL_PROP(IsNoAdsChoicePopupResolved), BOOL_PROP(IsRainbowFestActive), BOOL_PROP(IsRainbowFestUnlocked),
    BOOL_PROP(IsSkipTicketIapPurchased), BOOL_PROP(IsSkipTicketIapSatisfied), BOOL_PROP(MistplayLinked),
    BOOL_PROP(VybsLinked), BOOL_PROP(VybsShown),
};
const StringProp kStrings[] = {
    STRING_PROP(AdventureEndTimeStr), STRING_PROP(AdventureFailedArray), STRING_PROP(AdventureFinishedArray),
    STRING_PROP(AdventureLevelArray), STRING_PROP(AdventureNextFreeTicketClaimTimeStr),
    STRING_PROP(AdventureRewardFreeUndoExpireTimeStr), STRING_PROP(DailyTaskFinishedList),
    STRING_PROP(DailyTaskFinishedTimeStr), STRING_PROP(ExternalOfferGrantedRewardIds), STRING_PROP(FirstOpenTimeStr),
    STRING_PROP(HolidayBundlePurchaseTimeStr), STRING_PROP(HolidayBundlePurchaseTypeStr),
    STRING_PROP(IapCouponDiscountExpireTimeStr), STRING_PROP(InterstitialAdDisplayTimeStr),
    STRING_PROP(InterstitialFallbackPopupTimeStr), STRING_PROP(LiveHeartNextFreeTimeStr),
    STRING_PROP(NoForcedAdsExpireTimeStr), STRING_PROP(NoForcedAdsPurchaseType),
    StringProp{"PendingHolidayRewardSnapshot", &Obscured::PendingHolidayRewardSnapshotJson,
               &Obscured::SetPendingHolidayRewardSnapshotJson},
    STRING_PROP(SpecialBallUnlockStr),
};

class ObscuredTest : public SavedDataTest {
protected:
    // What the file holds, read by a second store over the same folder.
    static std::string OnDiskString(const char* key) {
        // A new store is built for each call, so it sees what has been saved by then and not the
        // pending writes of the store under test. The "<absent>" marker keeps a missing key apart
        // from a key saved with an empty value.
        services::LocalObscuredStore reader;
        return reader.HasKey(key) ? reader.GetString(key, "") : "<absent>";
    }
};

}  // namespace

// Each setter, called alone on an empty store, leaves exactly its own key in the store: no property
// writes another's key or a misspelt one, and the 61 keys are distinct.
TEST_F(ObscuredTest, EachSetterWritesOnlyItsOwnKey) {
    std::vector<std::pair<std::string, std::function<void()>>> setters;
    // Capturing p by reference is sound although the closure outlives the loop: p refers to an
    // element of a namespace-level array, not to a loop-local copy.
    for (const auto& p : kInts) setters.emplace_back(p.key, [&p] { p.set(1); });
    for (const auto& p : kBools) setters.emplace_back(p.key, [&p] { p.set(true); });
    for (const auto& p : kStrings) setters.emplace_back(p.key, [&p] { p.set("x"); });
    // 27 ints, 14 bools and 20 strings. Adding a property to a table means raising this number.
    ASSERT_EQ(setters.size(), 61u);
    for (const auto& [key, set] : setters) {
        SCOPED_TRACE(key);
        // Without this, keys left by the previous setter would fail the check for the next one.
        ObscuredPrefs::DeleteAll();
        set();
        for (const auto& [other, unused] : setters) EXPECT_EQ(ObscuredPrefs::HasKey(other), other == key) << other;
        // The property name is not a second key (the one renamed property included).
        EXPECT_FALSE(ObscuredPrefs::HasKey("PendingHolidayRewardSnapshotJson"));
    }
}

TEST_F(ObscuredTest, FreshInstallReadsZeroFalseAndEmpty) {
    for (const auto& p : kInts) EXPECT_EQ(p.get(), 0) << p.key;
    for (const auto& p : kBools) EXPECT_FALSE(p.get()) << p.key;
    for (const auto& p : kStrings) EXPECT_EQ(p.get(), "") << p.key;
}

TEST_F(ObscuredTest, EveryPropertyIsItsKey) {
    // Each int gets its own number, so a getter that reads a neighbour's key shows up as a wrong
    // value.
    int n = 1;
    for (const auto& p : kInts) {
        p.set(n);
        EXPECT_EQ(ObscuredPrefs::GetInt(p.key, -1), n) << p.key;
        // The way back: the raw key is written and the property read. Since n starts at 1, -n
        // always differs from the value just set.
        ObscuredPrefs::SetInt(p.key, -n);
        EXPECT_EQ(p.get(), -n) << p.key;
        ++n;
    }
    for (const auto& p : kBools) {
        p.set(true);
        EXPECT_TRUE(ObscuredPrefs::GetBool(p.key, false)) << p.key;
        ObscuredPrefs::SetBool(p.key, false);
        EXPECT_FALSE(p.get()) << p.key;
    }
    for (const auto& p : kStrings) {
        p.set(std::string("v-") + p.key);
        EXPECT_EQ(ObscuredPrefs::GetString(p.key, "?"), std::string("v-") + p.key) << p.key;
        ObscuredPrefs::SetString(p.key, "raw");
        EXPECT_EQ(p.get(), "raw") << p.key;
    }
}

TEST_F(ObscuredTest, OnlyTheTwoFlushingSettersSaveAtOnce) {
    // Left unsaved on purpose, so that a later flush has an earlier write to carry along.
    Obscured::SetDiamond(50);
    Obscured::SetSpecialBallUnlockStr(std::nullopt);  // no value: written as ""
    EXPECT_TRUE(ObscuredPrefs::HasKey("SpecialBallUnlockStr"));
    EXPECT_EQ(Obscured::SpecialBallUnlockStr(), "");
    EXPECT_EQ(OnDiskString("SpecialBallUnlockStr"), "<absent>");  // waits for the store's own save

    Obscured::SetExternalOfferGrantedRewardIds("a#b");
    EXPECT_EQ(OnDiskString("ExternalOfferGrantedRewardIds"), "a#b");
    Obscured::SetExternalOfferGrantedRewardIds(std::nullopt);
    EXPECT_EQ(Obscured::ExternalOfferGrantedRewardIds(), "");
    // An empty string here, not "<absent>": setting no value keeps the key and flushes it as well.
    EXPECT_EQ(OnDiskString("ExternalOfferGrantedRewardIds"), "");
    EXPECT_FALSE(ObscuredPrefs::Local().HasUnsavedChanges());  // the save took the earlier writes too

    Obscured::SetPendingHolidayRewardSnapshotJson("{\"coins\":5}");
    EXPECT_EQ(ObscuredPrefs::GetString("PendingHolidayRewardSnapshot"), "{\"coins\":5}");
    EXPECT_EQ(OnDiskString("PendingHolidayRewardSnapshot"), "{\"coins\":5}");
    EXPECT_FALSE(ObscuredPrefs::HasKey("PendingHolidayRewardSnapshotJson"));
}
