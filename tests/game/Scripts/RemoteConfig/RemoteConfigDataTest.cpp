/*
 * Checks the remote config record from several sides: its list of fields, its cache in
 * PlayerPrefs, its filling from a service and its lookup by field name. One table of expected
 * names, types and defaults is the reference for the field visitor, the data dictionary and the
 * stored keys, so these must agree with each other. Values travel from the service into a record
 * by a refresh, from the record into the store by a save, and back into a new record by a local
 * load. The advertisement model is tested last, as a user of the lookup by name.
 */
#include "Scripts/RemoteConfig/RemoteConfigData.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>

#include "Scripts/Ad/AdCtrl.h"
#include "Scripts/Ad/Model_Ad.h"
#include "Scripts/DataManager.h"
#include "engine/Engine.h"
#include "engine/PlayerPrefs.h"
#include "engine/Record.h"
#include "services/ObscuredPrefs.h"
#include "services/RemoteConfigService.h"
#include "support/SavedDataFixture.h"

using engine::PlayerPrefs;

namespace {

// Adds to the saved-data fixture the store's key format and a way to run service tasks to their
// end from within a test.
class RemoteConfigDataTest : public SavedDataQueueTest {
protected:
    // Builds the store key of a field: type Int32 and name undo_price give
    // RemoteConfigData_RemoteConfigData_Int32_undo_price. The type is part of the key, so a field
    // that changes its type is looked up under a new key and no longer finds its old cached value.
    static std::string Key(const char* type, const char* name) {
        return std::string("RemoteConfigData_RemoteConfigData_") + type + "_" + name;
    }
    // Runs the main-thread queue until the task has finished (each hop is one drain).
    template <class T>
    static void Wait(const engine::Task<T>& task) {
        // The limit of ten drains makes a task that never finishes fail the test instead of
        // hanging it.
        for (int i = 0; i < 10 && !task.IsCompleted(); ++i) engine::MainThreadQueue::Drain();
        // A failed ASSERT returns from this helper alone; the calling code goes on, with the test
        // already marked as failed.
        ASSERT_TRUE(task.IsCompleted());
    }
    // A service holding the record's defaults and these fetched, activated values.
    static services::LocalRemoteConfigService& ServiceWith(std::vector<std::pair<std::string, std::string>> values) {
        auto& service = services::RemoteConfigService::Local();
        // The defaults go in first, because a key without a server value is answered from them; a
        // service that lacks them leaves the record's fields as they were. Server values must be
        // in place before the fetch that picks them up, and activation follows the fetch.
        Wait(service.SetDefaultsAsync(RemoteConfigData().GetDataDict()));
        for (auto& [k, v] : values) service.SetServerValue(k, v);
        Wait(service.FetchAsync(engine::TimeSpan::Zero()));
        Wait(service.ActivateAsync());
        return service;
    }
};

// The record's fields as the game and the backend know them: name, type and default, in order.
struct Field {
    // The name is compared with the record's own field name and also forms the end of the store
    // key, so spelling and letter case both count.
    const char* name;
    const char* type;  // Int32, Single, Boolean, String
    std::string value;  // default as text; "<id>", "<uuid>" and "<link>" are given by form only
};

// The order matters: tests compare this table with the visitor's output and with the data
// dictionary index by index. A new field has to be entered here at the same position as in the
// record, with its default written the way Lister prints it, and the expected count of 114 has to
// follow.
const std::vector<Field>& ExpectedFields() {
    static const std::vector<Field> fields = {
        {"Version", "Int32", "1"}, {"LoadingMaxDuration", "Single", "5"}, {"allow_cheat_button", "Boolean", "false"},
        {"classic_hard_level_freq", "Int32", "0"}, {"classic_hard_level_amp", "Int32", "0"},
        {"challenge_hard_level_freq", "Int32", "0"}, {"challenge_hard_level_amp", "Int32", "0"},
        {"adventure_hard_level_freq", "Int32", "0"}, {"adventure_hard_level_amp", "Int32", "0"},
        {"challenge_c14_start_level", "Int32", "0"}, {"win_coins_reward_range_small_cfg", "String", ""},
        {"win_coins_reward_range_big_cfg", "String", ""}, {"win_coins_reward_range_huge_cfg", "String", ""},
        {"win_coins_range", "Int32", "50"}, {"undo_price", "Int32", "150"}, {"tube_part_price", "Int32", "300"},
        {"hint_price", "Int32", "200"}, {"undo_init_num", "Int32", "3"}, {"tube_init_num", "Int32", "1"},
        {"hint_init_num", "Int32", "2"}, {"adventure_ticket_claim_threshold_seconds", "Int32", "450"},
        {"adventure_theme_trial_remind_delay", "Int32", "1"}, {"iap_free_coin_reward", "Int32", "35"},
        {"iap_free_coin_reward_interval_min", "Int32", "10"}, {"iap_holiday_popup_live", "Boolean", "false"},
        {"iap_holiday_design", "String", ""}, {"iap_holiday_date_start", "String", ""},
        {"iap_holiday_date_end", "String", ""}, {"iap_holiday_bundle_booster_hint_count", "Int32", "5"},
        {"iap_holiday_bundle_coin_num", "Int32", "300"}, {"iap_holiday_bundle_purchase_count_max", "Int32", "1"},
        {"iap_holiday_bundle_skip_ticket_num", "Int32", "10"}, {"iap_coupon_cfg", "String", ""},
        {"skip_ticket_init_num", "Int32", "1"}, {"skip_ticket_popup_level", "Int32", "10"},
        {"life_system_enable", "Boolean", "false"}, {"life_refill_coin_cost", "Int32", "900"},
        {"revive_coin_cost", "Int32", "900"}, {"rainbowfest_level_progression", "Int32", "10"},
        {"rainbowfest_unlock_at_level", "Int32", "10"}, {"rainbowfest_tube_use_limit", "Int32", "4"},
        {"in_app_update_android_version", "String", ""}, {"in_app_update_android_info", "String", ""},
        {"in_app_update_android_priority", "Int32", "-1"}, {"in_app_update_ios_version", "String", ""},
        {"in_app_update_ios_info", "String", ""}, {"in_app_update_ios_priority", "Int32", "-1"},
        {"allow_bannerinter", "Boolean", "true"}, {"RV_android_1", "String", "<id>"}, {"RV_android_2", "String", "<id>"},
        {"RV_android_3", "String", "<id>"}, {"RV_android_4", "String", "<id>"}, {"RV_android_5", "String", "<id>"},
        {"Inter_android_1", "String", "<id>"}, {"Inter_android_2", "String", "<id>"},
        {"Banner_android_1", "String", "<id>"}, {"Banner_android_2", "String", "<id>"},
        {"App_open_1", "String", "<id>"}, {"Immersive_android_1", "String", ""}, {"Immersive_android_2", "String", ""},
        {"Icon_android_1", "String", ""}, {"Immersive_level_end_skip_count", "Int32", "0"},
        {"inter_cooldown_schedule", "String", ""}, {"Inter_cool_down_seconds", "Int32", "60"},
        {"inter_first_appearance_cooldown_time", "Int32", "0"}, {"inter_first_appearance_level", "Int32", "3"},
        {"app_open_ad_active", "Boolean", "true"}, {"days_until_app_open_unlocked", "Int32", "0"},
        {"IsNoAdsChoicePopupEnabled", "Boolean", "false"}, {"allow_iap_daily_popup", "Boolean", "false"},
        {"iap_daily_popup_min_level", "Int32", "3"}, {"iap_daily_popup_day_after_fp", "Int32", "0"},
        {"iap_daily_popup_coin_packages_after_rv_count", "Int32", "1"},
        {"iap_daily_popup_remove_ads_after_int_count", "Int32", "1"},
        {"iap_daily_popup_remove_ads_1_day_after_int_count", "Int32", "1"},
        {"iap_daily_popup_run_out_of_booster_count", "Int32", "1"},
        {"iap_holiday_level_start_popup_interval", "Int32", "2"},
        {"iap_holiday_level_start_popup_count_in_one_session", "Int32", "2"},
        {"enable_fallback_iap_popup", "Boolean", "true"}, {"select_fallback_popup", "String", "no_forced_ads"},
        {"fallback_popup_duration_secs", "Int32", "5"}, {"fallback_popup_count_max", "Int32", "5"},
        {"fallback_popup_count_reset_hour", "Int32", "24"}, {"almedia_enable", "Boolean", "false"},
        {"almedia_auto_popup_level_start", "Int32", "4"}, {"almedia_auto_popup_level_interval", "Int32", "3"},
        {"almedia_popup_count_in_one_session", "Int32", "3"}, {"almedia_reward_coin", "Int32", "300"},
        {"almedia_check_seconds", "Int32", "30"}, {"mistplay_enable", "Int32", "0"},
        {"mistplay_show_level", "Int32", "6"}, {"mistplay_hex_show_popup_level", "Int32", "0"},
        {"mistplay_check_seconds", "Int32", "30"}, {"mistplay_reward", "Int32", "3"},
        {"mistplay_auto_popup_level_start", "Int32", "1"}, {"mistplay_auto_popup_level_interval", "Int32", "3"},
        {"mistplay_popup_count_in_one_session", "Int32", "3"}, {"vybs_enable", "Boolean", "false"},
        {"vybs_auto_popup_level_start", "Int32", "4"}, {"vybs_auto_popup_level_interval", "Int32", "3"},
        {"vybs_popup_count_in_one_session", "Int32", "3"}, {"vybs_reward_coin", "Int32", "300"},
        {"vybs_check_seconds", "Int32", "30"}, {"vybs_promotion_button_show_level", "Int32", "20"},
        {"vybs_full_link", "String", "<link>"}, {"mega_rewards_enabled", "Boolean", "true"},
        {"mega_rewards_daily_cap", "Int32", "4"}, {"mega_rewards_image_size", "String", "x2"},
        {"mega_rewards_placement_daily_challenge_enabled", "Boolean", "true"},
        {"mega_rewards_placement_adventure_event_enabled", "Boolean", "true"},
        {"mega_rewards_placement_daily_task_complete_enabled", "Boolean", "true"},
        {"mega_rewards_android_daily_challenge", "String", "<uuid>"},
        {"mega_rewards_android_adventure_event", "String", "<uuid>"},
        {"mega_rewards_android_daily_task_complete", "String", "<uuid>"},
    };
    return fields;
}

// Each field of a record as (name, type, default text), in declaration order.
struct Lister {
    // Filled by one call per visited field, so the position in this list is the visiting order.
    std::vector<Field> out;
    template <class F>
    void operator()(const char* name, const F& v) {
        // The branch is chosen at compile time from the field's exact type. The last branch needs
        // a value that converts to a string, so a field of some other numeric type stops the build
        // here instead of being listed under a wrong type.
        if constexpr (std::is_same_v<F, int>) out.push_back({name, "Int32", std::to_string(v)});
        else if constexpr (std::is_same_v<F, float>) {
            // A stream prints 5.f as "5", as the table has it, while std::to_string would give
            // "5.000000".
            std::ostringstream s;
            s << v;
            out.push_back({name, "Single", s.str()});
        } else if constexpr (std::is_same_v<F, bool>) out.push_back({name, "Boolean", v ? "true" : "false"});
        else out.push_back({name, "String", v});
    }
};

}  // namespace

TEST_F(RemoteConfigDataTest, FieldsTypesAndDefaultsAreTheExpectedOnes) {
    // Stops the build, rather than failing at run time, if the record no longer satisfies what
    // engine::Record asks for.
    static_assert(engine::Record<RemoteConfigData>);
    engine::FieldCounter counter;
    RemoteConfigData record;
    record.VisitFields(counter);
    // The visited fields and the declared constant are each held against 114, so a failure shows
    // which of the two has drifted.
    EXPECT_EQ(counter.count, 114);
    EXPECT_EQ(RemoteConfigData::kFieldCount, 114);

    Lister lister;
    record.VisitFields(lister);
    const auto& expected = ExpectedFields();
    // This has to be an ASSERT: the loop below uses one index for both lists and would read past
    // the end of the shorter one.
    ASSERT_EQ(lister.out.size(), expected.size());
    // 'x' stands for one lower-case hex digit; anything else must match itself.
    auto matches = [](const std::string& v, std::string_view pattern) {
        // Equal lengths come first, since the loop indexes the pattern with positions taken from
        // the value.
        if (v.size() != pattern.size()) return false;
        for (size_t k = 0; k < v.size(); ++k) {
            const bool hex = (v[k] >= '0' && v[k] <= '9') || (v[k] >= 'a' && v[k] <= 'f');
            // The conditional yields the mismatch. At an 'x' a non-hex character fails, and so
            // does an upper-case 'A'; elsewhere a differing character fails, which is how the
            // dashes of the uuid pattern are held in place.
            if (pattern[k] == 'x' ? !hex : v[k] != pattern[k]) return false;
        }
        return true;
    };
    const std::string_view unitId = "xxxxxxxxxxxxxxxx";
    const std::string_view uuid = "xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx";
    // A set keeps one copy of equal ids, so a default pasted twice makes the final size too small.
    std::set<std::string> ids;
    for (size_t i = 0; i < expected.size(); ++i) {
        // Adds the field's name to failure messages from this round, which would otherwise not
        // tell which of the 114 fields is meant.
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(lister.out[i].name, std::string(expected[i].name));
        EXPECT_EQ(lister.out[i].type, std::string(expected[i].type));
        if (expected[i].value == "<id>") {
            EXPECT_TRUE(matches(lister.out[i].value, unitId)) << lister.out[i].value;
            ids.insert(lister.out[i].value);
        } else if (expected[i].value == "<uuid>") {
            EXPECT_TRUE(matches(lister.out[i].value, uuid)) << lister.out[i].value;
            ids.insert(lister.out[i].value);
        } else if (expected[i].value == "<link>") {
            // The default link has to carry its placeholder unreplaced, so the text in braces is
            // searched for literally.
            EXPECT_NE(lister.out[i].value.find("adid={adid}"), std::string::npos) << lister.out[i].value;
            // Searching backwards from position 0 can match at the very start alone, so this is a
            // prefix test.
            EXPECT_EQ(lister.out[i].value.rfind("https://", 0), 0u);
        } else {
            EXPECT_EQ(lister.out[i].value, expected[i].value);
        }
    }
    // The 13 are ten ad units (five RV, two Inter, two Banner, one App_open) and three uuid
    // placements. Fields whose default is empty are compared as plain text and never enter the
    // set.
    EXPECT_EQ(ids.size(), 13u) << "every unit and placement id is its own";
}

TEST_F(RemoteConfigDataTest, DataDictListsEveryFieldInOrderWithItsValue) {
    RemoteConfigData record;
    // One field of each of the four types is moved off its default, so the dictionary must carry
    // the record's current values and not the defaults.
    record.undo_price = 77;
    record.LoadingMaxDuration = 7.5f;
    record.vybs_enable = true;
    record.mega_rewards_image_size = "x3";
    const auto dict = record.GetDataDict();
    ASSERT_EQ(dict.size(), 114u);
    const auto& expected = ExpectedFields();
    for (size_t i = 0; i < dict.size(); ++i) EXPECT_EQ(dict[i].first, expected[i].name);
    auto find = [&](const char* name) {
        // A linear search is enough here, and it returns a copy of the value. The first entry with
        // the name wins, though the loop above has already tied each position to its expected
        // name.
        for (const auto& [k, v] : dict)
            if (k == name) return v;
        // An unknown name gives a default-constructed variant. std::get throws when the variant
        // holds another type, so the checks below test the stored type along with the value.
        return services::RemoteConfigDefault{};
    };
    EXPECT_EQ(std::get<int>(find("undo_price")), 77);
    EXPECT_EQ(std::get<float>(find("LoadingMaxDuration")), 7.5f);
    EXPECT_EQ(std::get<bool>(find("vybs_enable")), true);
    EXPECT_EQ(std::get<std::string>(find("mega_rewards_image_size")), "x3");
    EXPECT_EQ(std::get<int>(find("mistplay_enable")), 0);  // an int, not a bool
}

// ---- Cache in the plain store -----------------------------------------------------------------

TEST_F(RemoteConfigDataTest, FirstLaunchReturnsTheDefaultsAndWritesNothing) {
    // Nothing has been cached yet, so each field has to come from the record's own defaults.
    const RemoteConfigData loaded = RemoteConfigData::LoadFromLocal();
    EXPECT_EQ(loaded.Version, 1);
    EXPECT_EQ(loaded.LoadingMaxDuration, 5.f);
    EXPECT_EQ(loaded.GetDataDict(), RemoteConfigData().GetDataDict());
    // Loading is a pure read in this case: it neither creates the Version key nor leaves changes
    // waiting to be saved.
    EXPECT_FALSE(PlayerPrefs::HasKey(Key("Int32", "Version")));
    EXPECT_FALSE(PlayerPrefs::HasUnsavedChanges());
}

TEST_F(RemoteConfigDataTest, SaveWritesEveryFieldUnderItsRecordKeyAndSavesTheStore) {
    RemoteConfigData record;
    // Each changed value differs from its default (false, 5 and empty text), so a save that wrote
    // defaults would be caught.
    record.allow_cheat_button = true;
    record.LoadingMaxDuration = 7.9f;
    record.iap_coupon_cfg = "[]";
    record.Save();
    // No changes are left pending, so Save also flushes the store and callers need no separate
    // call for it.
    EXPECT_FALSE(PlayerPrefs::HasUnsavedChanges());
    EXPECT_EQ(PlayerPrefs::GetInt(Key("Int32", "Version"), 0), 1);
    // Booleans are stored as the integers 1 and 0. The fallback of -1 tells a missing key from a
    // stored false, which a fallback of 0 would hide.
    EXPECT_EQ(PlayerPrefs::GetInt(Key("Boolean", "allow_cheat_button"), -1), 1);
    EXPECT_EQ(PlayerPrefs::GetInt(Key("Boolean", "allow_bannerinter"), -1), 1);
    EXPECT_EQ(PlayerPrefs::GetInt(Key("Boolean", "vybs_enable"), -1), 0);
    EXPECT_EQ(PlayerPrefs::GetFloat(Key("Single", "LoadingMaxDuration"), 0), 7.9f);
    EXPECT_EQ(PlayerPrefs::GetString(Key("String", "iap_coupon_cfg"), "?"), "[]");
    EXPECT_EQ(PlayerPrefs::GetInt(Key("Int32", "mistplay_enable"), -1), 0);
    // The fallbacks above cover a few fields by hand; this loop proves that a key exists for each
    // one, under the type the table gives.
    for (const Field& f : ExpectedFields()) EXPECT_TRUE(PlayerPrefs::HasKey(Key(f.type, f.name))) << f.name;

    const RemoteConfigData back = RemoteConfigData::LoadFromLocal();
    // Comparing the two dictionaries covers all 114 fields at once, in names, types and values.
    EXPECT_EQ(back.GetDataDict(), record.GetDataDict());
}

TEST_F(RemoteConfigDataTest, CacheOfAnOlderVersionIsReplacedByTheDefaultsAndSaved) {
    // Version 0 is below the record's own 1, so the whole cache counts as outdated, including the
    // 99 stored next to it.
    PlayerPrefs::SetInt(Key("Int32", "Version"), 0);
    PlayerPrefs::SetInt(Key("Int32", "undo_price"), 99);
    const RemoteConfigData loaded = RemoteConfigData::LoadFromLocal();
    EXPECT_EQ(loaded.Version, 1);
    EXPECT_EQ(loaded.undo_price, 150);
    EXPECT_EQ(PlayerPrefs::GetInt(Key("Int32", "Version"), 0), 1);
    // The old 99 must be overwritten in the store too, not just left out of the returned record;
    // otherwise the next load, now at version 1, would accept it.
    EXPECT_EQ(PlayerPrefs::GetInt(Key("Int32", "undo_price"), 0), 150);
    // This key was not in the old cache, so finding it shows that the full record was saved and
    // not just the keys already there.
    EXPECT_EQ(PlayerPrefs::GetInt(Key("Int32", "hint_price"), 0), 200);
    EXPECT_FALSE(PlayerPrefs::HasUnsavedChanges());
}

TEST_F(RemoteConfigDataTest, MissingKeysKeepTheirDefaults) {
    // No Version key: counts as version 1 and the cache is used.
    PlayerPrefs::SetInt(Key("Int32", "undo_price"), 99);
    const RemoteConfigData loaded = RemoteConfigData::LoadFromLocal();
    // Built from the defaults with the one cached value put in, so the comparison also proves that
    // no other field was disturbed.
    RemoteConfigData expected;
    expected.undo_price = 99;
    EXPECT_EQ(loaded.GetDataDict(), expected.GetDataDict());
    // The load treats the missing key as current but does not write it.
    EXPECT_FALSE(PlayerPrefs::HasKey(Key("Int32", "Version")));

    // A bool saved as any positive integer reads true; 0 and negative values false.
    PlayerPrefs::SetInt(Key("Boolean", "allow_bannerinter"), 7);
    // This field defaults to false, so a true result can come only from the stored 7.
    PlayerPrefs::SetInt(Key("Boolean", "life_system_enable"), 7);
    // This one defaults to true, so a false result must come from the stored -2; a plain "not
    // zero" test would read it as true.
    PlayerPrefs::SetInt(Key("Boolean", "app_open_ad_active"), -2);
    const RemoteConfigData again = RemoteConfigData::LoadFromLocal();
    EXPECT_TRUE(again.allow_bannerinter);
    EXPECT_TRUE(again.life_system_enable);
    EXPECT_FALSE(again.app_open_ad_active);
}

// ---- Filling from the service -----------------------------------------------------------------

TEST_F(RemoteConfigDataTest, RefreshTakesEachValueByNameAndType) {
    // Values arrive as text and are read according to the type of the field: "0" becomes false for
    // a bool, while "1" stays a number for mistplay_enable, which is an int. The last key matches
    // no field and must be ignored without disturbing the rest.
    auto& service = ServiceWith({{"undo_price", "4294967297"},  // 2^32 + 1: the low 32 bits
                                 {"hint_price", "-4294967295"},
                                 {"revive_coin_cost", "2147483648"},
                                 {"LoadingMaxDuration", "7.9"},
                                 {"life_system_enable", "true"},
                                 {"allow_bannerinter", "0"},
                                 {"mistplay_enable", "1"},
                                 {"iap_coupon_cfg", "[{\"couponType\":\"Discount_40_percent\"}]"},
                                 {"unknown_key", "5"}});
    RemoteConfigData record;
    record.RefreshDataFromRemoteConfig(&service);
    EXPECT_EQ(record.undo_price, 1);
    // -4294967295 is 1 - 2^32, so its low 32 bits are 1 as well.
    EXPECT_EQ(record.hint_price, 1);
    // 2147483648 is 2^31, one more than the largest int; the same 32 bits read as a signed number
    // are the smallest int.
    EXPECT_EQ(record.revive_coin_cost, INT32_MIN);
    EXPECT_EQ(record.LoadingMaxDuration, 7.9f);
    EXPECT_TRUE(record.life_system_enable);
    EXPECT_FALSE(record.allow_bannerinter);
    EXPECT_EQ(record.mistplay_enable, 1);
    EXPECT_EQ(record.iap_coupon_cfg, "[{\"couponType\":\"Discount_40_percent\"}]");
    // Keys the server does not define come back as their defaults.
    EXPECT_EQ(record.tube_part_price, 300);
    EXPECT_EQ(record.RV_android_1, RemoteConfigData().RV_android_1);
    // Version is an ordinary field for the refresh and comes back from the defaults given to the
    // service.
    EXPECT_EQ(record.Version, 1);
}

TEST_F(RemoteConfigDataTest, RefreshKeepsFieldsWhoseValueDoesNotRead) {
    // Each entry breaks or bends one reading rule: trailing letters, a fraction and empty text are
    // no integers, 1e39 lies beyond the largest float (about 3.4e38), and "maybe" is no boolean.
    // One bad value must not stop the fields after it from being read.
    auto& service = ServiceWith({{"undo_price", "12abc"},
                                 {"hint_price", "7.9"},
                                 {"LoadingMaxDuration", "1e39"},
                                 {"win_coins_range", ""},
                                 {"life_system_enable", "maybe"},
                                 {"allow_bannerinter", "no"},
                                 {"revive_coin_cost", "+-5"},
                                 {"life_refill_coin_cost", "-+5"},
                                 {"tube_part_price", " +25 "}});
    RemoteConfigData record;
    // Neither the default of 150 nor the 12 at the front of the text, so an 11 afterwards shows
    // that the field was kept, not reset and not partly parsed.
    record.undo_price = 11;
    record.RefreshDataFromRemoteConfig(&service);
    EXPECT_EQ(record.undo_price, 11);
    EXPECT_EQ(record.hint_price, 200);
    EXPECT_EQ(record.revive_coin_cost, 900);  // two signs are no number, never -5
    EXPECT_EQ(record.life_refill_coin_cost, 900);
    EXPECT_EQ(record.tube_part_price, 25);    // one sign and white space around read
    // Out of range counts as unreadable: the field keeps 5 and does not become infinity.
    EXPECT_EQ(record.LoadingMaxDuration, 5.f);
    EXPECT_EQ(record.win_coins_range, 50);
    EXPECT_FALSE(record.life_system_enable);
    EXPECT_FALSE(record.allow_bannerinter);  // "no" reads as false
    // The warning carries both the key and the raw text, so a bad server value can be found from
    // the log alone.
    EXPECT_TRUE(engine::Debug::CapturedContains(engine::LogType::Warning, "\"undo_price\" is not an integer: \"12abc\""));
    EXPECT_TRUE(engine::Debug::CapturedContains(engine::LogType::Warning, "\"revive_coin_cost\" is not an integer: \"+-5\""));
    EXPECT_TRUE(engine::Debug::CapturedContains(engine::LogType::Warning, "\"LoadingMaxDuration\" is not a finite number"));
    // The field would be false after either outcome, so this warning is what tells an unreadable
    // value from one read as false.
    EXPECT_TRUE(engine::Debug::CapturedContains(engine::LogType::Warning, "\"life_system_enable\" is not a boolean"));
}

TEST_F(RemoteConfigDataTest, RefreshWithoutAServiceOrWithoutItsDefaultsChangesNothing) {
    RemoteConfigData record;
    record.undo_price = 42;
    // A null service is allowed and leaves the record as it is, so a caller may refresh before it
    // has one.
    record.RefreshDataFromRemoteConfig(nullptr);
    EXPECT_EQ(record.undo_price, 42);

    // A service that was never given the defaults knows nothing of the keys: fields stay.
    services::LocalRemoteConfigService bare;
    // This is a new instance and not the shared local one, which ServiceWith fills with defaults.
    record.RefreshDataFromRemoteConfig(&bare);
    // Entry 0 is Version; together with the changed undo_price and a string field it samples that
    // nothing was replaced by zero or empty text.
    EXPECT_EQ(record.GetDataDict()[0], RemoteConfigData().GetDataDict()[0]);
    EXPECT_EQ(record.undo_price, 42);
    EXPECT_EQ(record.RV_android_1, RemoteConfigData().RV_android_1);
}

TEST_F(RemoteConfigDataTest, RoundTripThroughServiceAndCache) {
    auto& service = ServiceWith({{"undo_price", "99"}, {"vybs_enable", "true"}, {"LoadingMaxDuration", "2.5"}});
    DataManager& data = DataManager::Instance();
    // The refresh changes the shared record in memory and the save then writes it to the store.
    // The load below builds a separate record, so it can know the new values only through the
    // cache.
    data.RemoteConfigData().RefreshDataFromRemoteConfig(&service);
    data.RemoteConfigData().Save();
    const RemoteConfigData next = RemoteConfigData::LoadFromLocal();
    EXPECT_EQ(next.undo_price, 99);
    EXPECT_TRUE(next.vybs_enable);
    EXPECT_EQ(next.LoadingMaxDuration, 2.5f);
    // The server has no value for this key, so the default has to survive the way through service,
    // record and store.
    EXPECT_EQ(next.hint_price, 200);
}

// ---- Lookup by field name ---------------------------------------------------------------------

TEST_F(RemoteConfigDataTest, FieldNameLookupNeedsTheExactNameAndType) {
    RemoteConfigData record;
    EXPECT_EQ(record.GetDataFromFieldName<std::string>("RV_android_1"), record.RV_android_1);
    // A type mismatch is not converted. It gives the requested type's empty value (0, 0.f, false
    // or an empty string), the same answer as for an unknown name, so a caller cannot tell a
    // misspelt or mistyped lookup from a field that really holds that value.
    EXPECT_EQ(record.GetDataFromFieldName<int>("RV_android_1"), 0);
    // Letter case counts: the lower-case spelling is simply another, unknown name.
    EXPECT_EQ(record.GetDataFromFieldName<std::string>("rv_android_1"), "");
    EXPECT_EQ(record.GetDataFromFieldName<std::string>("NoSuchField"), "");
    EXPECT_EQ(record.GetDataFromFieldName<int>("undo_price"), 150);
    // Even int to float is not converted: the result is 0, not 150.
    EXPECT_EQ(record.GetDataFromFieldName<float>("undo_price"), 0.f);
    EXPECT_EQ(record.GetDataFromFieldName<float>("LoadingMaxDuration"), 5.f);
    EXPECT_EQ(record.GetDataFromFieldName<bool>("allow_bannerinter"), true);
    EXPECT_EQ(record.GetDataFromFieldName<bool>("mistplay_enable"), false);  // an int field
    EXPECT_EQ(record.GetDataFromFieldName<int>("mistplay_enable"), 0);
}

TEST_F(RemoteConfigDataTest, AdvertisementModelReadsItsUnitsByFieldName) {
    DataManager& data = DataManager::Instance();
    Model_Ad& model = Model_Ad::Instance();
    EXPECT_FALSE(model.IsRewardedNonEmpty());  // before the units are read
    model.AdCtrlDictInit();
    EXPECT_TRUE(model.IsRewardedNonEmpty());
    // By default four ad types have unit ids: app open, rewarded, interstitial and banner. The
    // Immersive and Icon ids are empty, and they add no entry.
    ASSERT_EQ(model.AdCtrlDict().size(), 4u);
    EXPECT_EQ(model.AdCtrlDict()[0].first, Model_Ad::AdType::APP_OPEN);
    // Entry 1 holds the rewarded units, one controller for each of the five RV ids, and the first
    // controller uses the first id.
    EXPECT_EQ(model.AdCtrlDict()[1].second.AdCtrls.size(), 5u);
    EXPECT_EQ(model.AdCtrlDict()[1].second.AdCtrls[0]->SlotId(), data.RemoteConfigData().RV_android_1);

    // The ids are emptied in place in the shared record, the same one the model reads its units
    // from.
    for (std::string* id : {&data.RemoteConfigData().RV_android_1, &data.RemoteConfigData().RV_android_2,
                            &data.RemoteConfigData().RV_android_3, &data.RemoteConfigData().RV_android_4,
                            &data.RemoteConfigData().RV_android_5, &data.RemoteConfigData().App_open_1})
        id->clear();
    // The units are taken over during this call, so it has to run again after the ids change. It
    // rebuilds the list instead of adding to it: with app open and rewarded gone, interstitial
    // moves up to entry 0.
    model.AdCtrlDictInit();
    EXPECT_FALSE(model.IsRewardedNonEmpty());
    EXPECT_EQ(model.AdCtrlDict()[0].first, Model_Ad::AdType::INTERSTITIAL);
    EXPECT_EQ(model.InterstitialAdShowLevelMin(), 3);
}
