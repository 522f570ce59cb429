/*
 * Pins down how records, single values and collections are laid out as preference keys, in the
 * plain store and in the obscured one. The tests save through one of the utilities and inspect the
 * raw keys, or damage raw keys and load through the utility, so both directions are checked
 * against the stored form. The two utilities share the key scheme and date format but differ on
 * absent fields and on how a bool is stored. Warnings are read from the engine's captured log,
 * which some tests clear before the step they check.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "Scripts/Obscure/ObscuredPrefsUtils.h"
#include "Scripts/RemoteConfig/PlayerPrefsUtils.h"
#include "Scripts/RemoteConfig/RemoteConfigData.h"
#include "engine/Debug.h"
#include "engine/PlayerPrefs.h"
#include "services/ObscuredPrefs.h"
#include "support/SavedDataFixture.h"

using engine::DateTime;
using engine::PlayerPrefs;
using services::ObscuredPrefs;

namespace {

// Covers the field types the key scheme has names for in these tests. The scalar defaults are all
// different from zero or empty, so a load that keeps defaults can be told apart from one that
// reads zero values.
struct SampleRecord {
    static constexpr const char* kRecordName = "SampleRecord";
    int Version = 3;
    float Ratio = 0.5f;
    std::string Title = "title";
    bool Enabled = true;
    DateTime When = DateTime(2020, 1, 2, 3, 4, 5);
    std::vector<int> Levels;
    std::map<std::string, int> Counts;

    // Saving and loading both reach the fields through this visitor. The name passed here becomes
    // the last part of the stored key, so changing it would leave values saved earlier unread.
    template <class V>
    void VisitFields(V& v) {
        v("Version", Version);
        v("Ratio", Ratio);
        v("Title", Title);
        v("Enabled", Enabled);
        v("When", When);
        v("Levels", Levels);
        v("Counts", Counts);
    }
};

// Spelled out instead of being built with GetSplicingName, so a change in the key scheme fails
// here rather than passing unnoticed. The third part is the .NET name of the field's type, such as
// Int32 for an int; changing a field's type therefore changes its key.
constexpr const char* kVersionKey = "SampleRecord_SampleRecord_Int32_Version";
constexpr const char* kRatioKey = "SampleRecord_SampleRecord_Single_Ratio";
constexpr const char* kTitleKey = "SampleRecord_SampleRecord_String_Title";
constexpr const char* kEnabledKey = "SampleRecord_SampleRecord_Boolean_Enabled";
constexpr const char* kWhenKey = "SampleRecord_SampleRecord_DateTime_When";
constexpr const char* kLevelsKey = "SampleRecord_SampleRecord_List`1_Levels";
constexpr const char* kCountsKey = "SampleRecord_SampleRecord_Dictionary`2_Counts";

class PrefsUtilsTest : public SavedDataTest {};

}  // namespace

TEST_F(PrefsUtilsTest, KeySchemeAndConstants) {
    EXPECT_EQ(PlayerPrefsUtils::GetSplicingName("SampleRecord", "SampleRecord", PrefsFieldInfo::Of<int>("Version")),
              kVersionKey);
    // Distinct short parts show the order: "P", "R", the type name Single, then the field "F".
    // With the sample record the first two parts are equal and a swap would not show.
    EXPECT_EQ(ObscuredPrefsUtils::GetSplicingName("P", "R", PrefsFieldInfo::Of<float>("F")), "P_R_Single_F");
    EXPECT_EQ(prefs_record::TypeName<std::string>(), "String");
    EXPECT_EQ(prefs_record::TypeName<bool>(), "Boolean");
    EXPECT_EQ(prefs_record::TypeName<DateTime>(), "DateTime");
    EXPECT_EQ(prefs_record::TypeName<std::vector<std::string>>(), "List`1");
    EXPECT_EQ((prefs_record::TypeName<std::map<int, DateTime>>()), "Dictionary`2");
    for (auto* fmt : {PlayerPrefsUtils::DATE_TIME_FORMAT, ObscuredPrefsUtils::DATE_TIME_FORMAT})
        EXPECT_STREQ(fmt, "yyyy/MM/dd HH:mm:ss");
    EXPECT_STREQ(PlayerPrefsUtils::DICT_KEY_FORMAT, "{0}_key_{1}");
    EXPECT_STREQ(PlayerPrefsUtils::DICT_VALUE_FORMAT, "{0}_value_{1}");
    EXPECT_STREQ(ObscuredPrefsUtils::DICT_KEY_FORMAT, "{0}_key_{1}");
    EXPECT_STREQ(ObscuredPrefsUtils::DICT_VALUE_FORMAT, "{0}_value_{1}");
}

TEST_F(PrefsUtilsTest, PlainSaveWritesEveryFieldKeyThenSaves) {
    SampleRecord r;
    r.Version = 1;
    r.Enabled = true;
    r.When = DateTime(2024, 3, 5, 14, 7, 9);
    r.Levels = {4, 5, 6};
    r.Counts = {{"x", 7}, {"y", 8}};
    PlayerPrefsUtils::SaveData(r);
    // Nothing is left unsaved, so SaveData itself flushes the store and the caller need not.
    EXPECT_FALSE(PlayerPrefs::HasUnsavedChanges());
    PlayerPrefs::ReloadForTests();  // what follows is what reached the disk

    EXPECT_EQ(PlayerPrefs::GetInt(kVersionKey, -1), 1);
    EXPECT_EQ(PlayerPrefs::GetFloat(kRatioKey), 0.5f);
    EXPECT_EQ(PlayerPrefs::GetString(kTitleKey), "title");
    EXPECT_EQ(PlayerPrefs::GetInt(kEnabledKey, -1), 1);  // a bool is the integer 1
    EXPECT_EQ(PlayerPrefs::GetString(kWhenKey), "2024/03/05 14:07:09");
    // A list is stored as a count plus one key per zero-based index. A dictionary has the count
    // and a key and value pair per index, in map order, so "y" is entry 1.
    EXPECT_EQ(PlayerPrefs::GetInt(std::string(kLevelsKey) + "_Count"), 3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(PlayerPrefs::GetInt(std::string(kLevelsKey) + "_" + std::to_string(i)), 4 + i);
    EXPECT_EQ(PlayerPrefs::GetInt(std::string(kCountsKey) + "_Count"), 2);
    EXPECT_EQ(PlayerPrefs::GetString(std::string(kCountsKey) + "_key_1"), "y");
    EXPECT_EQ(PlayerPrefs::GetInt(std::string(kCountsKey) + "_value_1"), 8);

    r.Enabled = false;
    // The pointer overload takes the same route as the reference one. Storing false writes a 0 and
    // does not remove the key, since the fallback of -1 is not returned.
    PlayerPrefsUtils::SaveData(&r);
    EXPECT_EQ(PlayerPrefs::GetInt(kEnabledKey, -1), 0);

    const auto back = PlayerPrefsUtils::LoadData<SampleRecord>();
    EXPECT_EQ(back.When, r.When);
    EXPECT_EQ(back.Levels, r.Levels);
    EXPECT_EQ(back.Counts, r.Counts);
    EXPECT_FALSE(back.Enabled);
}

TEST_F(PrefsUtilsTest, NullRecordSavesNothing) {
    // This unrelated change is the probe: if a null record still led to a save, the pending flag
    // would be cleared.
    PlayerPrefs::SetInt("pending", 1);
    PlayerPrefsUtils::SaveData<SampleRecord>(nullptr);
    ObscuredPrefsUtils::SaveData<SampleRecord>(nullptr);
    EXPECT_TRUE(PlayerPrefs::HasUnsavedChanges());
    EXPECT_FALSE(PlayerPrefs::HasKey(kVersionKey));
    EXPECT_FALSE(ObscuredPrefs::HasKey(kVersionKey));
}

TEST_F(PrefsUtilsTest, PlainLoadKeepsDefaultsOfAbsentKeys) {
    // The plain loader leaves a field at its initial value when its key is absent. The decision is
    // made field by field: with the title alone stored, the version and the flag keep their
    // defaults.
    const SampleRecord defaults;
    auto r = PlayerPrefsUtils::LoadData<SampleRecord>();
    EXPECT_EQ(r.Version, defaults.Version);
    EXPECT_EQ(r.Ratio, defaults.Ratio);
    EXPECT_EQ(r.Title, defaults.Title);
    EXPECT_EQ(r.Enabled, defaults.Enabled);
    EXPECT_EQ(r.When, defaults.When);

    PlayerPrefs::SetString(kTitleKey, "stored");
    r = PlayerPrefsUtils::LoadData<SampleRecord>();
    EXPECT_EQ(r.Title, "stored");
    EXPECT_EQ(r.Version, defaults.Version);
    EXPECT_EQ(r.Enabled, defaults.Enabled);
}

TEST_F(PrefsUtilsTest, ObscuredLoadReadsAbsentKeysAsZeroValues) {
    // Unlike the plain loader, this one overwrites the record's defaults: Version is 3 in a fresh
    // record but 0 after loading from an empty store. Code that moves a record from one store to
    // the other has to allow for this.
    auto r = ObscuredPrefsUtils::LoadData<SampleRecord>();
    EXPECT_EQ(r.Version, 0);
    EXPECT_EQ(r.Ratio, 0.f);
    EXPECT_EQ(r.Title, "");
    EXPECT_FALSE(r.Enabled);
    EXPECT_EQ(r.When, DateTime::MinValue());

    SampleRecord s;
    s.Levels = {9};
    s.Counts = {{"k", 2}};
    ObscuredPrefsUtils::SaveData(s);
    EXPECT_FALSE(ObscuredPrefs::Local().HasUnsavedChanges());
    EXPECT_TRUE(ObscuredPrefs::GetBool(kEnabledKey));  // the store's own boolean
    // Reloading before the load makes the comparison depend on what was really written, not on
    // values still held in memory.
    ObscuredPrefs::ReloadForTests();
    r = ObscuredPrefsUtils::LoadData<SampleRecord>();
    EXPECT_EQ(r.Version, 3);
    EXPECT_EQ(r.Title, "title");
    EXPECT_TRUE(r.Enabled);
    EXPECT_EQ(r.When, s.When);
    EXPECT_EQ(r.Levels, s.Levels);
    EXPECT_EQ(r.Counts, s.Counts);
}

TEST_F(PrefsUtilsTest, PlainBoolReadsTrueOnlyAboveZero) {
    // The test is "greater than zero", not "not zero": 7 reads as true, while -1 and -7 read as
    // false.
    const std::pair<int, bool> cases[] = {{1, true}, {7, true}, {0, false}, {-1, false}, {-7, false}};
    for (auto [stored, expected] : cases) {
        PlayerPrefs::SetInt(kEnabledKey, stored);
        EXPECT_EQ(PlayerPrefsUtils::ReadValue<bool>(kEnabledKey), expected) << stored;
        EXPECT_EQ(PlayerPrefsUtils::LoadData<SampleRecord>().Enabled, expected) << stored;
    }
}

TEST_F(PrefsUtilsTest, DateTextForms) {
    PlayerPrefsUtils::SaveValue(DateTime(2024, 3, 5, 14, 7, 9), "d");
    EXPECT_EQ(PlayerPrefs::GetString("d"), "2024/03/05 14:07:09");
    // Parsing is strict in both stores. Dashes for slashes, a month without its leading zero or a
    // day that does not exist, such as 30 February, give MinValue instead of an error or a nearby
    // date.
    const std::pair<const char*, DateTime> cases[] = {
        {"2024/03/05 14:07:09", DateTime(2024, 3, 5, 14, 7, 9)},
        {"2024-03-05 14:07:09", DateTime::MinValue()},  // the game-data store's form is not this one
        {"2024/02/30 10:00:00", DateTime::MinValue()},
        {"2024/3/5 14:07:09", DateTime::MinValue()},
        {"", DateTime::MinValue()},
    };
    for (const auto& [text, expected] : cases) {
        PlayerPrefs::SetString("d", text);
        EXPECT_EQ(PlayerPrefsUtils::ReadValue<DateTime>("d"), expected) << text;
        ObscuredPrefs::SetString("d", text);
        EXPECT_EQ(ObscuredPrefsUtils::ReadValue<DateTime>("d"), expected) << text;
    }
}

TEST_F(PrefsUtilsTest, CollectionsUseCountAndIndexedKeys) {
    PlayerPrefsUtils::SaveValue(std::vector<int>{10, 20, 30}, "K");
    EXPECT_EQ(PlayerPrefs::GetInt("K_Count"), 3);
    EXPECT_EQ(PlayerPrefs::GetInt("K_0"), 10);
    EXPECT_EQ(PlayerPrefs::GetInt("K_1"), 20);
    EXPECT_EQ(PlayerPrefs::GetInt("K_2"), 30);

    // Written with 5 first, but std::map orders by key, so 2 is stored as entry 0 and 5 as entry
    // 1.
    const std::map<int, DateTime> dict{{5, DateTime(2023, 1, 1)}, {2, DateTime(2022, 12, 31, 23, 59, 59)}};
    ObscuredPrefsUtils::SaveValue(dict, "D");
    EXPECT_EQ(ObscuredPrefs::GetInt("D_Count"), 2);
    EXPECT_EQ(ObscuredPrefs::GetInt("D_key_0"), 2);  // the map's enumeration order
    EXPECT_EQ(ObscuredPrefs::GetString("D_value_0"), "2022/12/31 23:59:59");
    EXPECT_EQ(ObscuredPrefs::GetInt("D_key_1"), 5);
    EXPECT_EQ((ObscuredPrefsUtils::ReadValue<std::map<int, DateTime>>("D")), dict);

    const std::vector<std::vector<std::string>> nested{{"a"}, {}, {"b", "c"}};
    PlayerPrefsUtils::SaveValue(nested, "N");
    // Nesting repeats the scheme with the item's key as the new base: "N_2" is the third inner
    // list and "N_2_1" its second item, "c". The empty list in the middle must survive, or the
    // later ones would move up.
    EXPECT_EQ(PlayerPrefs::GetString("N_2_1"), "c");
    EXPECT_EQ(PlayerPrefsUtils::ReadValue<std::vector<std::vector<std::string>>>("N"), nested);

    // An absent collection reads empty.
    EXPECT_TRUE(PlayerPrefsUtils::ReadValue<std::vector<int>>("none").empty());
}

TEST_F(PrefsUtilsTest, MissingItemsReadAsTheirDefaultsInBothStores) {
    // Count 3 with item 1 gone: the list keeps its length and the gap reads as 0.
    PlayerPrefsUtils::SaveValue(std::vector<int>{7, 8, 9}, "K");
    PlayerPrefs::DeleteKey("K_1");
    EXPECT_EQ(PlayerPrefsUtils::ReadValue<std::vector<int>>("K"), (std::vector<int>{7, 0, 9}));
    // The warning counts items from zero, so "item 1" is the second one, whose key was deleted.
    EXPECT_TRUE(engine::Debug::CapturedContains(engine::LogType::Warning, "K misses 1 of its 3 items (the first is item 1)"));

    ObscuredPrefsUtils::SaveValue(std::vector<int>{7, 8, 9}, "K");
    ObscuredPrefs::DeleteKey("K_1");
    EXPECT_EQ(ObscuredPrefsUtils::ReadValue<std::vector<int>>("K"), (std::vector<int>{7, 0, 9}));

    // Every element type reads its own default; a missing last item still counts.
    PlayerPrefsUtils::SaveValue(std::vector<std::string>{"a", "b"}, "S");
    PlayerPrefs::DeleteKey("S_0");
    EXPECT_EQ(PlayerPrefsUtils::ReadValue<std::vector<std::string>>("S"), (std::vector<std::string>{"", "b"}));
    PlayerPrefsUtils::SaveValue(std::vector<DateTime>{DateTime(2024, 3, 5), DateTime(2024, 3, 6)}, "T");
    PlayerPrefs::DeleteKey("T_1");
    EXPECT_EQ(PlayerPrefsUtils::ReadValue<std::vector<DateTime>>("T"),
              (std::vector<DateTime>{DateTime(2024, 3, 5), DateTime::MinValue()}));
    PlayerPrefsUtils::SaveValue(std::vector<std::vector<int>>{{1}, {2, 3}, {4}}, "N");
    // Without its count the inner list reads as empty, although the keys of its two items are
    // still stored. The lists around it keep their places.
    PlayerPrefs::DeleteKey("N_1_Count");
    EXPECT_EQ(PlayerPrefsUtils::ReadValue<std::vector<std::vector<int>>>("N"),
              (std::vector<std::vector<int>>{{1}, {}, {4}}));

    // A dictionary entry without its key takes the default key; without its value, the default value.
    ObscuredPrefsUtils::SaveValue(std::map<int, int>{{1, 10}, {2, 20}, {3, 30}}, "D");
    ObscuredPrefs::DeleteKey("D_key_1");
    ObscuredPrefs::DeleteKey("D_value_2");
    engine::Debug::ClearCaptured();
    // Entry 0 is whole and gives 1 to 10. Entry 1 lost its key, so its value 20 goes under the
    // default key 0; entry 2 lost its value, so 3 maps to 0. That makes two damaged entries of
    // three.
    EXPECT_EQ((ObscuredPrefsUtils::ReadValue<std::map<int, int>>("D")), (std::map<int, int>{{0, 20}, {1, 10}, {3, 0}}));
    EXPECT_TRUE(engine::Debug::CapturedContains(engine::LogType::Warning, "D misses 2 of its 3 items (the first is item 1)"));

    // A whole collection reads without a word.
    engine::Debug::ClearCaptured();
    PlayerPrefsUtils::SaveValue(std::vector<int>{1, 2}, "Whole");
    EXPECT_EQ(PlayerPrefsUtils::ReadValue<std::vector<int>>("Whole"), (std::vector<int>{1, 2}));
    // The log was cleared just before the save, so an empty capture shows that neither saving nor
    // reading an intact list logs anything.
    EXPECT_TRUE(engine::Debug::Captured().empty());
}

TEST_F(PrefsUtilsTest, DamagedCollectionCountsAreBounded) {
    using Utils = PlayerPrefsUtils;
    Utils::SaveValue(std::vector<int>{1, 2}, "K");
    // A damaged count must not decide how much is read and allocated. The list is cut to
    // kMaxItems: the two stored items come first and the rest of the places read as 0.
    PlayerPrefs::SetInt("K_Count", 2000000000);
    const auto list = Utils::ReadValue<std::vector<int>>("K");
    ASSERT_EQ(list.size(), static_cast<size_t>(Utils::kMaxItems));
    EXPECT_EQ(list[0], 1);
    EXPECT_EQ(list[1], 2);
    EXPECT_EQ(list.back(), 0);
    EXPECT_TRUE(engine::Debug::CapturedContains(engine::LogType::Warning,
                                                "claims 2000000000 items; only the first 100000 are read"));
    engine::Debug::ClearCaptured();
    PlayerPrefs::SetInt("K_Count", -5);
    EXPECT_TRUE(Utils::ReadValue<std::vector<int>>("K").empty());
    EXPECT_TRUE(engine::Debug::CapturedContains(engine::LogType::Warning, "claims -5 items; read as none"));

    // A repeated dictionary key keeps the first value instead of failing.
    Utils::SaveValue(std::map<std::string, int>{{"a", 1}, {"b", 2}}, "D");
    // Both entries now have the key "a". The first value, 1, stays and the second entry is dropped
    // with a warning, so the result has one entry although the count says two.
    PlayerPrefs::SetString("D_key_1", "a");
    EXPECT_EQ((Utils::ReadValue<std::map<std::string, int>>("D")), (std::map<std::string, int>{{"a", 1}}));
    EXPECT_TRUE(engine::Debug::CapturedContains(engine::LogType::Warning, "repeats a key"));
}

TEST_F(PrefsUtilsTest, RemoteConfigRecordVersionKey) {
    RemoteConfigData data;
    data.Version = 1;
    PlayerPrefsUtils::SaveData(data);
    EXPECT_FALSE(PlayerPrefs::HasUnsavedChanges());
    // The fallback of -1 tells an absent key from a stored 1. The literal key ties the record's
    // name and the field's type to what is already stored under it.
    EXPECT_EQ(PlayerPrefs::GetInt("RemoteConfigData_RemoteConfigData_Int32_Version", -1), 1);
}
