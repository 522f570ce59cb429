/*
 * Checks how a game mode and a level number are turned into a map, and how map files are parsed.
 * The fixture feeds generated text into one manager, and each generated entry carries its own
 * index, so a lookup shows which entry was chosen and how far its colours were moved on. The order
 * config sits beside the manager and is read through a callback, so a test can change it between
 * two lookups. The later tests leave the fixture: they call the parser directly, read real files
 * from a temporary asset folder, or use the shared instance with the shipped maps. Captured log
 * lines are checked as well, so the log has to be cleared before a step whose message matters.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <string>

#include "Scripts/MapManager.h"
#include "engine/Assets.h"
#include "engine/Debug.h"
#include "engine/Runtime.h"

namespace {

using GameMode = MapManager::GameMode;
using MapData = MapManager::MapData;

// A file of `count` levels; entry i carries i in `para` and one tube holding 12, 1, 2, 3 (top first).
std::string NumberedFile(int count) {
    std::string s = "{\"datas\":[";
    for (int i = 0; i < count; ++i) {
        if (i) s += ',';
        // The top colour is 12 on purpose: it is the highest one, so moving the colours on by one
        // has to wrap it to 1, which a plain addition would miss.
        s += "{\"type\":0,\"para\":" + std::to_string(i) + ",\"mapList\":[{\"capacity\":4,\"map\":[12,1,2,3]}]}";
    }
    return s + "]}";
}

// Holds one manager loaded with generated files. The sizes matter to the expected numbers: 1000
// classic and 800 adventure entries reach exactly to the end of the first pass, while 10 and 20
// challenge entries make the two challenge files repeat at different levels.
class MapManagerTest : public testing::Test {
protected:
    void SetUp() override {
        engine::Debug::ClearCaptured();
        maps.GuideModeMap.SetText(NumberedFile(3));
        maps.ClassicModeMap.SetText(NumberedFile(1000));
        maps.AdventureModeMap.SetText(NumberedFile(800));
        maps.ChallengeMode11CMap.SetText(NumberedFile(10));
        maps.ChallengeMode14CMap.SetText(NumberedFile(20));
        // The callback returns the fixture's `order` as it is at the time of the call. Tests
        // assign to `order` after this point and expect the next lookup to follow it.
        maps.SetLevelOrderSource([this] { return order; });
    }

    // The entry index (its `para`) and the tube's colours of a lookup.
    struct Got {
        // Stays -1 when a lookup finds no map, so a failed lookup cannot be mistaken for entry 0.
        int entry = -1;
        std::vector<int> colors;
    };
    // Turns a missing map into a default Got instead of failing here, so the caller's EXPECT
    // reports it with its own trace. A map without tubes would throw from at(0).
    Got Lookup(GameMode mode, int level) {
        std::optional<MapData> d = maps.GetLevelMapData(mode, level);
        if (!d) return {};
        return {d->para, d->mapList.at(0).map};
    }

    MapManager maps;
    MapManager::LevelOrderConfig order;
};

// The stored colours and the same tube after one and two passes. 12 becomes 1 and then 2, while 1,
// 2, 3 become 2, 3, 4 and then 3, 4, 5.
const std::vector<int> kStored = {12, 1, 2, 3};
const std::vector<int> kPlusOne = {1, 2, 3, 4};
const std::vector<int> kPlusTwo = {2, 3, 4, 5};

// The expected values follow one rule. From index 500 on, a classic level takes entry 500 + (index
// - 500) % 500, and the quotient is the number of colour steps. Level 1501 has index 1500, so 1000
// / 500 gives two steps and remainder 0 gives entry 500. Adventure does the same with 400: level
// 801 has index 800, which gives entry 400 and one step.
TEST_F(MapManagerTest, ClassicAndAdventureTailsRepeatWithRotatedColours) {
    struct Case {
        GameMode mode;
        int level;
        int entry;
        std::vector<int> colors;
    } cases[] = {
        {GameMode::CLASSIC, 1, 0, kStored},
        {GameMode::CLASSIC, 500, 499, kStored},
        {GameMode::CLASSIC, 501, 500, kStored},
        {GameMode::CLASSIC, 1000, 999, kStored},
        {GameMode::CLASSIC, 1001, 500, kPlusOne},  // 12 becomes 1
        {GameMode::CLASSIC, 1500, 999, kPlusOne},
        {GameMode::CLASSIC, 1501, 500, kPlusTwo},
        {GameMode::CLASSIC, 500 + 500 * 12 + 1, 500, kStored},  // twelve passes bring the colours round
        {GameMode::ADVENTURE, 400, 399, kStored},
        {GameMode::ADVENTURE, 401, 400, kStored},
        {GameMode::ADVENTURE, 800, 799, kStored},
        {GameMode::ADVENTURE, 801, 400, kPlusOne},
        {GameMode::GUIDE, 1, 0, kStored},
        {GameMode::GUIDE, 3, 2, kStored},
        {GameMode::GUIDE, 40, 2, kStored},  // the last guide level, never rotated
    };
    for (const Case& c : cases) {
        // Names the row in a failure message, since the expectations below are shared by the whole
        // table.
        SCOPED_TRACE(testing::Message() << "mode " << static_cast<int>(c.mode) << " level " << c.level);
        const Got g = Lookup(c.mode, c.level);
        EXPECT_EQ(g.entry, c.entry);
        EXPECT_EQ(g.colors, c.colors);
    }
}

// With 600 entries, level 600 is the last one the file really has. Levels 601, 800 and 1000 ask
// for indices 600, 799 and 999, which are pulled back to 599 without any colour step, because they
// still belong to the first pass.
TEST_F(MapManagerTest, ShortClassicFileClampsToItsLastEntry) {
    maps.ClassicModeMap.SetText(NumberedFile(600));
    for (int level : {600, 601, 800, 1000}) {
        SCOPED_TRACE(level);
        const Got g = Lookup(GameMode::CLASSIC, level);
        EXPECT_EQ(g.entry, 599);
        EXPECT_EQ(g.colors, kStored);
    }
    // The clamp works on the index; the pass still counts the cycles.
    EXPECT_EQ(Lookup(GameMode::CLASSIC, 1001).entry, 500);
    EXPECT_EQ(Lookup(GameMode::CLASSIC, 1001).colors, kPlusOne);
    // Index 1099 is 599 past the start of the tail, and 599 % 500 = 99 gives entry 599, which is
    // exactly the last one present.
    EXPECT_EQ(Lookup(GameMode::CLASSIC, 1100).entry, 599);
}

// The list is indexed by level - 1 and holds zero-based positions. Classic level 3 reads slot 2,
// which holds 4, so entry 4 is played. A level beyond the list keeps its own index: classic level
// 11 gives entry 10, and adventure level 4 gives entry 3.
TEST_F(MapManagerTest, RemappingListIsUsedOnlyForLevelsItCovers) {
    order.ClassicLevelHashMap = std::vector<int>{0, 1, 4, 2, 3, 7, 5, 6, 8, 9};
    order.AdventureLevelHashMap = std::vector<int>{2, 0, 1};
    EXPECT_EQ(Lookup(GameMode::CLASSIC, 3).entry, 4);
    EXPECT_EQ(Lookup(GameMode::CLASSIC, 4).entry, 2);
    EXPECT_EQ(Lookup(GameMode::CLASSIC, 10).entry, 9);
    EXPECT_EQ(Lookup(GameMode::CLASSIC, 11).entry, 10);  // past the list
    EXPECT_EQ(Lookup(GameMode::ADVENTURE, 1).entry, 2);
    EXPECT_EQ(Lookup(GameMode::ADVENTURE, 4).entry, 3);
    // The remapped position goes through the tail rule and the clamp like any other.
    order.ClassicLevelHashMap = std::vector<int>{1000};
    // A list value of 1000 is treated like the index of level 1001, so it lands on entry 500 with
    // one colour step.
    EXPECT_EQ(Lookup(GameMode::CLASSIC, 1).entry, 500);
    EXPECT_EQ(Lookup(GameMode::CLASSIC, 1).colors, kPlusOne);
    order.ClassicLevelHashMap = std::vector<int>{-7};
    // A negative list value is clamped to the first entry rather than used as an index.
    EXPECT_EQ(Lookup(GameMode::CLASSIC, 1).entry, 0);
}

TEST_F(MapManagerTest, ChallengeChoosesItsFileByTheFourteenTubeStart) {
    // Files: 11C holds 10 entries, 14C 20 entries; the para tells them apart only with the file, so
    // give 14C entries a distinct para.
    std::string c14 = NumberedFile(20);
    // The key with its quotes and colon is 7 characters long, so p + 7 is where the number starts.
    // Moving p on by 7 puts the next search behind this key, so it is not found twice.
    for (size_t p = 0; (p = c14.find("\"para\":", p)) != std::string::npos; p += 7) c14.insert(p + 7, "1");
    maps.ChallengeMode14CMap.SetText(c14);  // paras 10, 11, 12, ..., 119 (a "1" prefixed)
    // Entries of the 11C file carry 0 to 9 and those of the 14C file 10 to 19 or 110 to 119, so 10
    // separates them. A lookup without a map gives -1 and counts as not 14C.
    auto is14 = [&](int level) { return Lookup(GameMode::CHALLENGE, level).entry >= 10; };

    // Zero, one and any value below (down to the lowest a remote int can hold) start with 14C.
    for (int start : {0, 1, -5, INT_MIN}) {
        SCOPED_TRACE(start);
        // INT_MIN is the hard case: subtracting it from a level in plain int arithmetic would
        // overflow, yet the result has to be the same as for a start of 1.
        order.ChallengeC14StartLevel = start;
        EXPECT_TRUE(is14(1));
        EXPECT_TRUE(is14(15));
    }
    order.ChallengeC14StartLevel = 5;
    // With a start of 5, levels 1 to 4 come from 11C. Level 5 is the first of 14C and counts from
    // that file's own beginning, which is why it gives entry 0 below.
    EXPECT_FALSE(is14(1));
    EXPECT_FALSE(is14(4));
    EXPECT_TRUE(is14(5));
    EXPECT_EQ(Lookup(GameMode::CHALLENGE, 5).entry, 10);  // 14C entry 0
    EXPECT_EQ(Lookup(GameMode::CHALLENGE, 5).colors, kStored);

    // Both files repeat from their start with the colours moved on.
    order.ChallengeC14StartLevel = 100;
    // With the start at 100 these levels stay in 11C, which has 10 entries. Level 11 has index 10,
    // so it is entry 0 after one pass; level 23 has index 22, so it is entry 2 after two passes.
    EXPECT_EQ(Lookup(GameMode::CHALLENGE, 11).entry, 0);
    EXPECT_EQ(Lookup(GameMode::CHALLENGE, 11).colors, kPlusOne);
    EXPECT_EQ(Lookup(GameMode::CHALLENGE, 23).entry, 2);
    EXPECT_EQ(Lookup(GameMode::CHALLENGE, 23).colors, kPlusTwo);
    order.ChallengeC14StartLevel = 1;
    // Here 14C serves all levels and has 20 entries, so level 21 is the first to repeat. It
    // returns to para 10 with one colour step.
    EXPECT_EQ(Lookup(GameMode::CHALLENGE, 21).entry, 10);
    EXPECT_EQ(Lookup(GameMode::CHALLENGE, 21).colors, kPlusOne);
}

// An absent map is an empty optional, not an exception or a default level. Level numbers start at
// 1, a mode value that matches no file must not fall back to another mode's file, and a file that
// parses but lists nothing ends the same way as one that does not parse.
TEST_F(MapManagerTest, NoMapBelowLevelOneForAnUnlistedModeOrWithoutAFile) {
    EXPECT_FALSE(maps.GetLevelMapData(GameMode::CLASSIC, 0));
    EXPECT_FALSE(maps.GetLevelMapData(GameMode::GUIDE, -3));
    EXPECT_FALSE(maps.GetLevelMapData(static_cast<GameMode>(9), 1));
    maps.AdventureModeMap.SetText("{\"datas\":[]}");
    EXPECT_FALSE(maps.GetLevelMapData(GameMode::ADVENTURE, 1));
    maps.AdventureModeMap.SetText("not json at all");
    EXPECT_FALSE(maps.GetLevelMapData(GameMode::ADVENTURE, 1));
}

// Levels 501 and 1001 share entry 500 and differ only in the colour step. If the step were applied
// to the parsed data, the second lookup of 1001 would show two steps and level 501 would no longer
// show the stored colours.
TEST_F(MapManagerTest, RotationIsMadeOnACopy) {
    const Got first = Lookup(GameMode::CLASSIC, 1001);
    const Got again = Lookup(GameMode::CLASSIC, 1001);
    EXPECT_EQ(first.colors, kPlusOne);
    EXPECT_EQ(again.colors, kPlusOne);
    EXPECT_EQ(Lookup(GameMode::CLASSIC, 501).colors, kStored);
    const MapManager::Maps* parsed = maps.ClassicModeMap.GetMaps();
    ASSERT_NE(parsed, nullptr);
    // Looks at the parsed data itself, where entry 500 must be untouched after the lookups.
    EXPECT_EQ(parsed->datas[500].mapList[0].map, kStored);
}

// Colours run from 1 to 12 and 0 marks an empty slot. A step of 3 takes 12 to 3, 1 to 4 and 11 to
// 2, while 0 stays 0; moving zeros as well would fill empty slots with balls.
TEST_F(MapManagerTest, RotateColoursMovesEveryPlayableColourAndLeavesEmptySlots) {
    MapData d;
    d.mapList = {{4, {0, 0, 12, 1}}, {4, {0, 5, 6, 11}}};
    MapManager::RotateColors(d, 3);
    EXPECT_EQ(d.mapList[0].map, (std::vector<int>{0, 0, 3, 4}));
    EXPECT_EQ(d.mapList[1].map, (std::vector<int>{0, 8, 9, 2}));
    // The 3 steps already made and these 9 add up to 12, a full round, so the tube is back at its
    // first colours.
    MapManager::RotateColors(d, 12 - 3);
    EXPECT_EQ(d.mapList[0].map, (std::vector<int>{0, 0, 12, 1}));
}

TEST_F(MapManagerTest, MaxGuideLevelIsTheGuideFilesLevelCount) {
    EXPECT_EQ(maps.MaxGuideLevel(), 3);
    maps.GuideModeMap.SetText("{");
    // Text that does not parse counts as zero guide levels instead of keeping the earlier count of
    // 3.
    EXPECT_EQ(maps.MaxGuideLevel(), 0);
}

// A broken entry keeps its place in the file, so the levels after it keep their numbers, and a
// lookup that hits it moves to a neighbour. The search goes back first and turns forward only when
// nothing before is playable.
TEST_F(MapManagerTest, BrokenLevelIsReplacedByTheNearestPlayableOneBeforeIt) {
    // Entries are marked by their para; a capacity-9 tube breaks an entry.
    auto file = [](const std::string& pattern) {  // 'o' playable, 'x' broken
        std::string text = "{\"datas\":[";
        for (size_t i = 0; i < pattern.size(); ++i) {
            // The broken tube lists nine slots for its capacity of 9, so the capacity alone makes
            // it invalid and not a mismatch in length.
            text += std::string(i ? "," : "") + "{\"type\":0,\"para\":" + std::to_string(i) + ",\"mapList\":[" +
                    (pattern[i] == 'o' ? "{\"capacity\":4,\"map\":[0,0,1,1]}" : "{\"capacity\":9,\"map\":[0,0,0,0,0,0,0,1,1]}") + "]}";
        }
        return text + "]}";
    };
    // Levels count from 1 and entries from 0. In "ooxo", level 3 is index 2, which is broken, so
    // index 1 is played.
    struct Case {
        const char* pattern;
        int level;
        int entry;  // para of the entry played
    } cases[] = {
        {"ooxo", 3, 1},   // the one before, not the one after
        {"oxxo", 3, 0},   // the nearest before, past other broken ones
        {"oooxx", 5, 2},  // the last level: back to the nearest before, never round to level 1
        {"xxoo", 1, 2},   // nothing before: the nearest after
        {"oxo", 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        maps.ClassicModeMap.SetText(file(c.pattern));
        engine::Debug::ClearCaptured();
        EXPECT_EQ(Lookup(GameMode::CLASSIC, c.level).entry, c.entry);
        // The message uses level numbers, hence the + 1: entry 1 is reported as level 2.
        EXPECT_TRUE(engine::Debug::CapturedContains(engine::LogType::Warning, "playing its level " + std::to_string(c.entry + 1) + " instead"));
    }

    // The warning comes once per broken level per run, even after the maps are read again.
    maps.ClassicModeMap.SetText(file("oxox"));
    engine::Debug::ClearCaptured();
    // Filters on "instead" because parsing a broken level writes a warning of its own, which must
    // not be counted here.
    auto warnings = [] {
        int n = 0;
        for (const auto& e : engine::Debug::Captured())
            if (e.type == engine::LogType::Warning && e.message.find("instead") != std::string::npos) ++n;
        return n;
    };
    Lookup(GameMode::CLASSIC, 2);
    Lookup(GameMode::CLASSIC, 2);
    // Level 2 with the same replacement was already warned about in the last row above, so setting
    // new text has to make the warning due again, whereas this reload must not. The lookup of
    // level 4 further down also needs the broken text to be in force after the reload.
    maps.ReloadMaps();
    Lookup(GameMode::CLASSIC, 2);
    EXPECT_EQ(warnings(), 1);
    Lookup(GameMode::CLASSIC, 4);
    EXPECT_EQ(warnings(), 2);

    // A file without one playable level gives none.
    maps.ClassicModeMap.SetText("{\"datas\":[{\"type\":0,\"para\":1,\"mapList\":[]}]}");
    EXPECT_FALSE(maps.GetLevelMapData(GameMode::CLASSIC, 1));
    EXPECT_TRUE(engine::Debug::CapturedContains(engine::LogType::Error, "holds no playable level"));
}

// Puts one broken level between two good ones and expects the parser to keep all three places,
// mark the middle one invalid and name it as level 2. Removing the broken entry instead would
// shift the numbers of the levels behind it.
TEST(MapManagerParseTest, BrokenLevelsAreReportedWithFileAndLevelNumber) {
    // Each row breaks one rule, and `log` is the part of the warning that tells which. Some values
    // are less obvious: a missing map counts as 0 slots, a slot too large for an int is reported
    // as colour -1, and four balls of colour 1 are refused because the largest tube holds three
    // and could not collect them.
    struct Case {
        const char* name;
        const char* level;
        const char* log;
    } cases[] = {
        {"capacity 0", R"({"type":0,"para":0,"mapList":[{"capacity":0,"map":[]}]})", "capacity 0"},
        {"capacity 9", R"({"type":0,"para":0,"mapList":[{"capacity":9,"map":[0,0,0,0,0,0,0,0,1]}]})", "capacity 9"},
        {"negative capacity", R"({"type":0,"para":0,"mapList":[{"capacity":-2,"map":[]}]})", "capacity -2"},
        {"map shorter than capacity", R"({"type":0,"para":0,"mapList":[{"capacity":4,"map":[0,1,1]}]})", "lists 3 slots for capacity 4"},
        {"map longer than capacity", R"({"type":0,"para":0,"mapList":[{"capacity":2,"map":[0,1,1]}]})", "lists 3 slots for capacity 2"},
        {"missing map", R"({"type":0,"para":0,"mapList":[{"capacity":2}]})", "lists 0 slots"},
        {"empty slot below a ball", R"({"type":0,"para":0,"mapList":[{"capacity":4,"map":[0,1,0,1]}]})", "empty slot below a ball"},
        {"colour 13", R"({"type":0,"para":0,"mapList":[{"capacity":4,"map":[0,0,13,1]}]})", "colour 13"},
        {"negative colour", R"({"type":0,"para":0,"mapList":[{"capacity":4,"map":[0,0,-1,1]}]})", "colour -1"},
        {"colour beyond every tube", R"({"type":0,"para":0,"mapList":[{"capacity":3,"map":[1,1,1]},{"capacity":3,"map":[0,0,1]}]})",
         "colour 1 has 4 balls, more than the largest tube (3)"},
        {"no tubes", R"({"type":0,"para":0,"mapList":[]})", "has no tubes"},
        {"no mapList", R"({"type":0,"para":0})", "has no tubes"},
        {"level not an object", R"([1,2])", "is not an object"},
        {"type a string", R"({"type":"x","para":0,"mapList":[{"capacity":1,"map":[1]}]})", "\"type\" that is not an integer"},
        {"mapList an object", R"({"type":0,"para":0,"mapList":{}})", "\"mapList\" that is not an array"},
        {"tube not an object", R"({"type":0,"para":0,"mapList":[4]})", "tube 1 is not an object"},
        {"capacity fractional", R"({"type":0,"para":0,"mapList":[{"capacity":4.5,"map":[0,0,0,1]}]})", "\"capacity\" that is not an integer"},
        {"slot a string", R"({"type":0,"para":0,"mapList":[{"capacity":2,"map":[0,"1"]}]})", "slot that is not an integer"},
        {"slot huge", R"({"type":0,"para":0,"mapList":[{"capacity":2,"map":[0,99999999999]}]})", "colour -1"},
        {"map an object", R"({"type":0,"para":0,"mapList":[{"capacity":2,"map":{}}]})", "\"map\" that is not an array"},
    };
    // The second tube is all zeros, so an empty tube has to be accepted as part of a valid level.
    const std::string good = R"({"type":0,"para":0,"mapList":[{"capacity":4,"map":[0,0,2,1]},{"capacity":4,"map":[0,0,0,0]}]})";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::Debug::ClearCaptured();
        const std::string text = "{\"datas\":[" + good + "," + c.level + "," + good + "]}";
        const auto maps = MapManager::ParseMaps(text, "Broken.json");
        ASSERT_TRUE(maps.has_value());
        ASSERT_EQ(maps->datas.size(), 3u);
        // `valid` runs parallel to `datas`, one flag per level of the file.
        EXPECT_EQ(maps->valid, (std::vector<bool>{true, false, true}));
        EXPECT_EQ(maps->ValidCount(), 2);
        EXPECT_TRUE(maps->datas[1].mapList.empty());  // nothing of it is kept
        EXPECT_TRUE(engine::Debug::CapturedContains(engine::LogType::Warning, "Broken.json level 2"));
        EXPECT_TRUE(engine::Debug::CapturedContains(engine::LogType::Warning, c.log));
    }
}

// Unknown keys, even nested ones like `note`, must not make a level invalid. The second level
// leaves out `type` and `para` and is still accepted, with type 0.
TEST(MapManagerParseTest, AcceptedLevelKeepsItsFieldsAndMissingNumbersDefault) {
    const auto maps = MapManager::ParseMaps(
        R"({"datas":[{"type":1,"para":7,"mapList":[{"capacity":4,"map":[0,0,2,1],"note":{"a":[1,{"b":2}]}},{"capacity":4,"map":[0,0,0,0]}],"extra":true},
                     {"mapList":[{"capacity":1,"map":[5]}]}],"version":3})",
        "Good.json");
    ASSERT_TRUE(maps.has_value());
    ASSERT_EQ(maps->ValidCount(), 2);
    EXPECT_EQ(maps->datas[0].type, 1);
    EXPECT_EQ(maps->datas[0].levelType(), MapManager::LevelType::PEEK_SHOW);
    EXPECT_EQ(maps->datas[0].para, 7);
    EXPECT_EQ(maps->datas[0].mapList[0], (MapManager::ContainerMap{4, {0, 0, 2, 1}}));
    EXPECT_EQ(maps->datas[1].type, 0);
    // The time and step limits have no behaviour: they play as normal levels.
    MapData limited;
    limited.type = static_cast<int>(MapManager::LevelType::LIMIT_TIME);
    EXPECT_EQ(limited.levelType(), MapManager::LevelType::NORMAL);
}

// These inputs fail as a whole, so the parser returns no value and logs an error. That differs
// from a file with broken levels, which still returns a value and logs warnings.
TEST(MapManagerParseTest, UnreadableFilesYieldNoLevels) {
    struct Case {
        const char* name;
        const char* text;
        const char* log;
    } cases[] = {
        {"empty", "", "cannot be parsed"},
        {"truncated", R"({"datas":[{"type":0,)", "cannot be parsed"},
        {"binary", "\x01\x02\xff", "cannot be parsed"},
        {"root array", "[]", "is not a JSON object"},
        {"no datas", R"({"levels":[]})", "no \"datas\" array"},
        {"datas an object", R"({"datas":{}})", "no \"datas\" array"},
    };
    // A complete file followed by NUL bytes and garbage (a file padded or cut by a crash).
    const std::string padded = std::string(R"({"datas":[]})") + std::string("\0\0garbage", 9);
    // The explicit length is needed because a NUL would otherwise end the literal. The padded text
    // above passes 9 for the same reason: two NULs and the seven letters of "garbage".
    const std::string nulInside = std::string(R"({"datas":[)") + std::string("\0", 1) + "]}";
    // At 100000 levels a parser that recurses per bracket could run out of stack, so the depth
    // limit has to stop it first.
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    const std::string deepInLevel = R"({"datas":[{"mapList":)" + deep + "}]}";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::Debug::ClearCaptured();
        EXPECT_FALSE(MapManager::ParseMaps(c.text, "Bad.json").has_value());
        EXPECT_TRUE(engine::Debug::CapturedContains(engine::LogType::Error, "Bad.json"));
        EXPECT_TRUE(engine::Debug::CapturedContains(engine::LogType::Error, c.log));
    }
    // These texts are handled apart from the table because its `const char*` fields would be cut
    // at the first NUL and the bytes behind it would go untested.
    for (const std::string* text : {&padded, &nulInside}) {
        engine::Debug::ClearCaptured();
        EXPECT_FALSE(MapManager::ParseMaps(*text, "Padded.json").has_value());
        EXPECT_TRUE(engine::Debug::CapturedContains(engine::LogType::Error, "Padded.json"));
        EXPECT_TRUE(engine::Debug::CapturedContains(engine::LogType::Error, "NUL byte at offset"));
    }
    // Deep nesting, at the top or inside a level, neither crashes nor yields levels.
    for (const std::string* text : {&deep, &deepInLevel}) {
        engine::Debug::ClearCaptured();
        EXPECT_FALSE(MapManager::ParseMaps(*text, "Deep.json").has_value());
        EXPECT_TRUE(engine::Debug::CapturedContains(engine::LogType::Error, "nesting deeper than"));
    }
    // A syntax error after broken levels reports the file only, not its levels.
    engine::Debug::ClearCaptured();
    // The level before the cut has no tubes and would earn a warning in a file that parses. Since
    // this one does not, level warnings must not have been written before the syntax error was
    // found.
    EXPECT_FALSE(MapManager::ParseMaps(R"({"datas":[{"mapList":[]},)", "Cut.json").has_value());
    EXPECT_FALSE(engine::Debug::CapturedContains(engine::LogType::Warning, "Cut.json"));
}

TEST(MapManagerFileTest, FilesAreReadFromTheAssetFolderOnceAndMissingOnesAreReported) {
    namespace fs = std::filesystem;
    // The process id keeps test processes that run at the same time out of each other's folder.
    const fs::path root = fs::temp_directory_path() / ("mapmanager_test_" + std::to_string(::getpid()));
    const fs::path dir = root / "Maps";
    fs::create_directories(dir);
    {
        // The stream is a temporary, so it is flushed and closed at the end of the statement and
        // the file is complete before the manager reads it.
        std::ofstream(dir / "ClassicModeMap.json") << NumberedFile(5);
        std::ofstream(dir / "GuideModeMap.json") << "{\"datas\":[{\"type\":0";  // broken
    }
    engine::Assets::SetRoot(root.string());
    EXPECT_EQ(MapManager::MapFolder(), dir.string());
    engine::Debug::ClearCaptured();
    {
        MapManager maps;
        // A default order config is supplied so that no remapping interferes: level 3 is expected
        // to be entry 2.
        maps.SetLevelOrderSource([] { return MapManager::LevelOrderConfig{}; });
        EXPECT_EQ(maps.GetLevelMapData(GameMode::CLASSIC, 3)->para, 2);
        // Parsed once: a changed file is not read again during the run ...
        std::ofstream(dir / "ClassicModeMap.json") << NumberedFile(1);
        EXPECT_EQ(maps.GetLevelMapData(GameMode::CLASSIC, 3)->para, 2);
        // ... unless the maps are reloaded.
        maps.ReloadMaps();
        // The rewritten file has one entry, so level 3 is now clamped to entry 0. That shows the
        // new content was read.
        EXPECT_EQ(maps.GetLevelMapData(GameMode::CLASSIC, 3)->para, 0);

        EXPECT_FALSE(maps.GetLevelMapData(GameMode::GUIDE, 1));
        EXPECT_TRUE(engine::Debug::CapturedContains(engine::LogType::Error, "GuideModeMap.json cannot be parsed"));
        // No adventure file was written to the folder, so this covers a missing file, while the
        // guide file above covers a present but damaged one. The log texts must tell the two
        // apart.
        EXPECT_FALSE(maps.GetLevelMapData(GameMode::ADVENTURE, 1));
        EXPECT_TRUE(engine::Debug::CapturedContains(engine::LogType::Error, "AdventureModeMap.json is missing"));
    }
    // The root is put back before the temporary tree is deleted, as the last check depends on the
    // default folder.
    engine::Assets::SetRoot("");
    fs::remove_all(root);
    // The build's own asset folder holds the shipped maps.
    EXPECT_TRUE(fs::exists(fs::path(MapManager::MapFolder()) / "ClassicModeMap.json"));
}

// Uses the shared instance, so the runtime is reset before and after to keep its state out of
// other tests. The guide count is only required to be at least 1, which lets the shipped maps
// change without breaking this test.
TEST(MapManagerServiceTest, InstanceServesTheShippedMaps) {
    engine::Runtime::ResetForTests();
    MapManager& maps = MapManager::Instance();
    EXPECT_TRUE(MapManager::isInstanceAlive());
    EXPECT_TRUE(Singleton<MapManager>::keepAlive);
    EXPECT_EQ(&maps, &MapManager::Instance());
    EXPECT_GE(maps.MaxGuideLevel(), 1);
    EXPECT_TRUE(maps.GetLevelMapData(GameMode::GUIDE, 1).has_value());
    EXPECT_EQ(maps.MapArrangeData, nullptr);
    engine::Runtime::ResetForTests();
}

}  // namespace
