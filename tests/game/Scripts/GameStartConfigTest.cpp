/*
 * Checks how a game start configuration is derived from a remote record: plain values, the
 * reordered level lists, and the coin bands that decide the reward for a win. The record holds raw
 * numbers and texts; building a Config from it parses the band texts and generates the lists once,
 * so later changes to the record need a new Config. Rewards are then looked up by coin balance,
 * passed in directly or read from DataManager, and drawn from a random source.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "Scripts/DataManager.h"
#include "engine/Engine.h"
#include "engine/PlayerPrefs.h"
#include "engine/Random.h"
#include "services/ObscuredPrefs.h"
#include "support/SavedDataFixture.h"

using Config = DataManager::GameStartConfig;
using Band = DataManager::LevelWinRewardConfig;

namespace {

class GameStartConfigTest : public SavedDataTest {};

}  // namespace

// Where index + 1 is a multiple of freq, the slot takes the level amp places further on, and the
// remaining levels fill the other slots in order. For 3, 2, 10, index 2 takes level 4 and index 5
// takes level 7; index 8 would need level 10, which is out of range, so it keeps the normal order.
// A count of zero or less gives an empty list.
TEST_F(GameStartConfigTest, GenerateGameListExamples) {
    struct Case {
        int freq, amp, maxCount;
        std::vector<int> expected;
    };
    const Case cases[] = {
        {3, 2, 10, {0, 1, 4, 2, 3, 7, 5, 6, 8, 9}},
        {1, 1, 5, {1, 2, 3, 4, 0}},
        {5, 3, 12, {0, 1, 2, 3, 7, 4, 5, 6, 8, 9, 10, 11}},
        {2, 5, 6, {0, 1, 2, 3, 4, 5}},
        {3, 2, 0, {}},
        {3, 2, -4, {}},
        {1, 1, 1, {0}},
        {0, 2, 4, {0, 1, 2, 3}},   // no position number is a multiple of 0 (never a division by zero)
        {-2, 2, 4, {0, 3, 1, 2}},  // the multiples of -2 are those of 2
        {INT_MIN, 1, 4, {0, 1, 2, 3}},
        // A negative amplitude brings an earlier level forward: position 1 takes level 0, then
        // position 3 takes level 2.
        {2, -1, 4, {1, 0, 3, 2}},
        // Position 0 would take level -1, which does not exist: nothing moves there.
        {1, -1, 3, {0, 2, 1}},
        {2, INT_MIN, 4, {0, 1, 2, 3}},
        {2, INT_MAX, 4, {0, 1, 2, 3}},  // no overflow in index + amp
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.freq << ", " << c.amp << ", " << c.maxCount);
        EXPECT_EQ(Config::GenerateGameList(c.freq, c.amp, c.maxCount), c.expected);
    }
    // Long tracks stay permutations of their levels.
    for (int freq : {1, 2, 7, -3}) {
        // Amplitudes of 299 and -299 are the extremes for 300 levels: just one index can still
        // reach a level that exists.
        for (int amp : {1, 3, 299, -1, -5, -299}) {
            auto list = Config::GenerateGameList(freq, amp, 300);
            // A list of 300 entries with 300 distinct values, the smallest 0 and the largest 299,
            // must hold each level exactly once: none lost, none played twice.
            std::set<int> seen(list.begin(), list.end());
            EXPECT_EQ(list.size(), 300u);
            EXPECT_EQ(seen.size(), 300u);
            EXPECT_EQ(*seen.begin(), 0);
            EXPECT_EQ(*seen.rbegin(), 299);
        }
    }
}

TEST_F(GameStartConfigTest, ConfigurationIsDerivedFromTheRecord) {
    RemoteConfigData r;
    // An untouched record gives the defaults. The level lists stay unset rather than empty, so
    // they must be tested before they are dereferenced.
    const Config defaults(r);
    EXPECT_EQ(defaults.LevelWinRewardBase, 50);
    EXPECT_EQ(defaults.IapExternalReward, 35);
    EXPECT_EQ(defaults.IapExternalRewardInterval, engine::TimeSpan::FromMinutes(10));
    EXPECT_EQ(defaults.BoosterUndoPrice, 150);
    EXPECT_EQ(defaults.BoosterTubePrice, 300);
    EXPECT_EQ(defaults.BoosterHintPrice, 200);
    EXPECT_EQ(defaults.BoosterUndoInit, 3);
    EXPECT_EQ(defaults.BoosterTubeInit, 1);
    EXPECT_EQ(defaults.BoosterHintInit, 2);
    EXPECT_FALSE(defaults.ClassicLevelHashMap);
    EXPECT_FALSE(defaults.ChallengeLevelHashMap);
    EXPECT_FALSE(defaults.AdventureLevelHashMap);
    EXPECT_EQ(defaults.ChallengeC14StartLevel, 0);
    ASSERT_EQ(defaults.LevelWinRewardConfigList.size(), 3u);
    // A start level of -1 marks a band whose text gave no valid range.
    for (const Band& b : defaults.LevelWinRewardConfigList) EXPECT_EQ(b.StartLevel, -1);
    EXPECT_EQ(defaults.AdventureTicketClaimThresholdTimeSpan, engine::TimeSpan::FromSeconds(450));
    EXPECT_EQ(defaults.AdventureThemeTrialRemindDelay, 1);
    EXPECT_FALSE(defaults.IapHolidayBundleConfig.IsActive);
    EXPECT_TRUE(defaults.IapCouponConfigs.items.empty());

    // Neighbouring fields get different values, so a price or a starting count read from the wrong
    // field would show up below.
    r.win_coins_range = 70;
    r.iap_free_coin_reward_interval_min = 15;
    r.undo_price = 1;
    r.tube_part_price = 2;
    r.hint_price = 3;
    r.undo_init_num = 4;
    r.tube_init_num = 5;
    r.hint_init_num = 6;
    r.classic_hard_level_freq = 3;
    r.classic_hard_level_amp = 2;
    r.challenge_hard_level_freq = 1;
    r.challenge_hard_level_amp = 0;  // amplitude below 1: no list
    r.adventure_hard_level_freq = 0;  // frequency below 1: no list
    r.adventure_hard_level_amp = 4;
    r.challenge_c14_start_level = 41;
    r.win_coins_reward_range_big_cfg = "20-40,100-999";
    r.adventure_ticket_claim_threshold_seconds = 60;
    r.adventure_theme_trial_remind_delay = 3;
    const Config c(r);
    EXPECT_EQ(c.LevelWinRewardBase, 70);
    EXPECT_EQ(c.IapExternalRewardInterval, engine::TimeSpan::FromMinutes(15));
    EXPECT_EQ(std::vector<int>({c.BoosterUndoPrice, c.BoosterTubePrice, c.BoosterHintPrice, c.BoosterUndoInit,
                                c.BoosterTubeInit, c.BoosterHintInit}),
              std::vector<int>({1, 2, 3, 4, 5, 6}));
    ASSERT_TRUE(c.ClassicLevelHashMap);
    // The classic list covers 300 levels.
    EXPECT_EQ(*c.ClassicLevelHashMap, Config::GenerateGameList(3, 2, 300));
    EXPECT_FALSE(c.ChallengeLevelHashMap);
    EXPECT_FALSE(c.AdventureLevelHashMap);
    EXPECT_EQ(c.ChallengeC14StartLevel, 41);
    // The list keeps the order small, big, huge, so index 1 is the big band. Its text
    // "20-40,100-999" gives the rewards first and then the balances, hence a start of 100.
    EXPECT_EQ(c.LevelWinRewardConfigList[1].StartLevel, 100);
    EXPECT_EQ(c.AdventureTicketClaimThresholdTimeSpan, engine::TimeSpan::FromSeconds(60));
    EXPECT_EQ(c.AdventureThemeTrialRemindDelay, 3);

    // Both lists now have a frequency and an amplitude of at least 1, so they are generated: 100
    // levels for the challenge, 300 for the adventure with frequency 2 and the amplitude of 4 set
    // earlier.
    r.challenge_hard_level_amp = 1;
    r.adventure_hard_level_freq = 2;
    const Config lists(r);
    ASSERT_TRUE(lists.ChallengeLevelHashMap);
    EXPECT_EQ(lists.ChallengeLevelHashMap->size(), 100u);
    ASSERT_TRUE(lists.AdventureLevelHashMap);
    EXPECT_EQ(*lists.AdventureLevelHashMap, Config::GenerateGameList(2, 4, 300));
}

// Spaces, commas and hyphens all separate, and a run of them counts as one. Parts that are not
// integers are dropped, and exactly four numbers must remain: minimum, maximum, start, end.
// "10,x,20,0,100" loses the x and is valid; three or five numbers reject the whole text, leaving
// 0, 0, -1, -1.
TEST_F(GameStartConfigTest, BandTexts) {
    struct Case {
        const char* text;
        int minNum, maxNum, start, end;
    };
    const Case cases[] = {
        {"10 20 0 100", 10, 20, 0, 100},
        {"10,20,0,100", 10, 20, 0, 100},
        {"10-20-0-100", 10, 20, 0, 100},
        {"30-60,0-499", 30, 60, 0, 499},
        {"  10 , 20 -- 0,,100 ", 10, 20, 0, 100},
        {"10,x,20,0,100", 10, 20, 0, 100},  // parts that are no integers are dropped
        {"-10,20,0,100", 10, 20, 0, 100},   // '-' separates: no bound is negative
        {"10,20,0", 0, 0, -1, -1},
        {"10,20,0,100,5", 0, 0, -1, -1},
        {"", 0, 0, -1, -1},
        {"a-b,c-d", 0, 0, -1, -1},
        {"10,20,0,99999999999", 0, 0, -1, -1},  // beyond int: not an integer, three remain
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const Band b(c.text);
        EXPECT_EQ(b.MinNum, c.minNum);
        EXPECT_EQ(b.MaxNum, c.maxNum);
        EXPECT_EQ(b.StartLevel, c.start);
        EXPECT_EQ(b.EndLevel, c.end);
    }
}

TEST_F(GameStartConfigTest, RewardComesFromTheFirstBandHoldingTheBalance) {
    RemoteConfigData r;
    r.win_coins_reward_range_small_cfg = "10-20,0-99";
    r.win_coins_reward_range_big_cfg = "20-40,100-999";
    r.win_coins_reward_range_huge_cfg = "500-500,50-2000";  // overlaps: small and big come first
    const Config c(r);
    // A fixed seed makes the draws the same on every run, so the coverage check below cannot fail
    // by chance.
    engine::RandomSource random(7);
    struct Case {
        int balance;
        int lo, hi;  // expected range [lo, hi]
    };
    // Both ends of a band belong to it: 99 is still small, 100 and 999 are big. 1000 lies only in
    // the huge band, which pays exactly 500. 2001 and -1 lie in none and get the base reward of
    // 50.
    const Case cases[] = {{0, 10, 19}, {99, 10, 19}, {100, 20, 39}, {999, 20, 39}, {1000, 500, 500},
                          {2000, 500, 500}, {2001, 50, 50}, {-1, 50, 50}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.balance);
        std::set<int> seen;
        // The widest range has 20 values, from 20 to 39, so 400 draws give about 20 for each.
        for (int i = 0; i < 400; ++i) {
            const int reward = c.LevelWinRewardFor(k.balance, random);
            EXPECT_GE(reward, k.lo);
            EXPECT_LE(reward, k.hi);
            seen.insert(reward);
        }
        // The draw covers its whole range (maximum excluded).
        EXPECT_EQ(static_cast<int>(seen.size()), k.hi - k.lo + 1);
    }
}

TEST_F(GameStartConfigTest, DegenerateBands) {
    RemoteConfigData r;
    // An unfilled band runs from -1 to -1, so a plain range check would accept a balance of -1 and
    // pay its 0 coins instead of the base 50.
    const Config defaults(r);
    engine::RandomSource random(1);
    // Three empty texts: no band matches, not even a balance of -1.
    EXPECT_EQ(defaults.LevelWinRewardFor(-1, random), 50);
    EXPECT_EQ(defaults.LevelWinRewardFor(0, random), 50);

    r.win_coins_reward_range_small_cfg = "40-30,0-100";  // maximum below minimum: pays the minimum
    r.win_coins_reward_range_big_cfg = "25-25,101-200";  // equal: that value
    r.win_coins_reward_range_huge_cfg = "1-9,500-300";   // start above end: never matches
    const Config c(r);
    // Repeated because a draw is random: a reversed or empty range has to give its minimum each
    // time, not just once.
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(c.LevelWinRewardFor(50, random), 40);
        EXPECT_EQ(c.LevelWinRewardFor(150, random), 25);
        EXPECT_EQ(c.LevelWinRewardFor(400, random), 50);
    }

    // Without a record there are no band texts to parse, so the base reward set here is what any
    // balance gets.
    Config empty;
    empty.LevelWinRewardBase = 12;
    EXPECT_EQ(empty.LevelWinRewardFor(5, random), 12);
}

TEST_F(GameStartConfigTest, LevelWinRewardReadsTheCoinBalance) {
    RemoteConfigData r;
    // With the maximum excluded, 10-11 can only give 10 and 20-21 only 20, so the band that was
    // used can be told from a single draw.
    r.win_coins_reward_range_small_cfg = "10-11,0-99";
    r.win_coins_reward_range_big_cfg = "20-21,100-999";
    const Config c(r);
    DataManager& data = DataManager::Instance();
    engine::RandomSource random(3);
    // LevelWinReward takes no balance; it reads the one stored here in the shared DataManager, so
    // the same Config answers differently after each SetDiamond.
    data.SetDiamond(99);
    EXPECT_EQ(c.LevelWinReward(random), 10);
    data.SetDiamond(100);
    EXPECT_EQ(c.LevelWinReward(random), 20);
    data.SetDiamond(1000);
    EXPECT_EQ(c.LevelWinReward(random), 50);
    // The balance is still 1000, outside both bands, so the result is the base reward whatever the
    // seed.
    engine::Random::InitState(5);
    EXPECT_EQ(c.LevelWinReward(), 50);  // the engine's own source by default
}
