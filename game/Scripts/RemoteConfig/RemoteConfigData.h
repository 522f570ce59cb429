/*
 * Holds the game's configuration values together with a hand-written field list, because the
 * members cannot otherwise be walked by name at run time. VisitAll pairs a name with its member,
 * VisitFields offers that walk for const and non-const records, and export, refresh and lookup by
 * name are visitors over it. A visitor gets the name and a typed reference, so it can choose its
 * handling per type at compile time. A refresh skips what the service cannot supply, so the record
 * stays complete whether a value came from the code, the cache or the service.
 */
#pragma once
// RemoteConfigData: every tunable number, switch and identifier of the game in one record.  Each
// field's name is its key in the remote-configuration service and its initial value the built-in
// default.  The record is cached in the plain store between runs (PlayerPrefsUtils) and filled from
// the service by field name and type once the backend has values.
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "services/RemoteConfigService.h"

// A new field needs three edits that must agree: the member with its default, a line at the same
// place in VisitAll, and kFieldCount. A member left out of VisitAll still compiles, but a refresh
// passes it by, GetDataDict omits it and a lookup by name does not find it. Renaming a field and
// its string also changes the key asked of the service, so a value set there under the old name no
// longer arrives.
class RemoteConfigData {
public:
    static constexpr const char* kRecordName = "RemoteConfigData";
    // Kept in step with VisitAll by hand; nothing in this class checks it. GetDataDict uses it as
    // a reserve size, so there a wrong count costs memory or a reallocation but loses no field.
    static constexpr int kFieldCount = 114;

    // A field's value as handed to the service's defaults (always one of int, float, bool, string).
    using FieldValue = services::RemoteConfigDefault;

    // --- Record and start-up ---
    int Version = 1;
    // The one float in the record, and so the one field that passes through the finite and range
    // test of the refresh. A lookup for it must ask for float: asking for int or double gives 0.
    float LoadingMaxDuration = 5.0f;
    // Off in the built-in defaults, so it is on just when the cache or the service supplies true.
    bool allow_cheat_button = false;

    // --- Start configuration (DataManager::GameStartConfig) ---
    int classic_hard_level_freq = 0;
    int classic_hard_level_amp = 0;
    int challenge_hard_level_freq = 0;
    int challenge_hard_level_amp = 0;
    int adventure_hard_level_freq = 0;
    int adventure_hard_level_amp = 0;
    int challenge_c14_start_level = 0;
    // The record treats settings like this one as plain text. A refresh takes over whatever string
    // it gets without looking at the format, so parsing, and coping with text that does not parse,
    // belongs to the code that reads the field.
    std::string win_coins_reward_range_small_cfg = "";
    std::string win_coins_reward_range_big_cfg = "";
    std::string win_coins_reward_range_huge_cfg = "";
    int win_coins_range = 50;
    int undo_price = 150;
    int tube_part_price = 300;
    int hint_price = 200;
    int undo_init_num = 3;
    int tube_init_num = 1;
    int hint_init_num = 2;
    int adventure_ticket_claim_threshold_seconds = 450;
    int adventure_theme_trial_remind_delay = 1;
    int iap_free_coin_reward = 35;
    int iap_free_coin_reward_interval_min = 10;
    bool iap_holiday_popup_live = false;
    std::string iap_holiday_design = "";
    // Both dates are held as text too: nothing here checks that they are dates or that the start
    // comes before the end.
    std::string iap_holiday_date_start = "";
    std::string iap_holiday_date_end = "";
    int iap_holiday_bundle_booster_hint_count = 5;
    int iap_holiday_bundle_coin_num = 300;
    int iap_holiday_bundle_purchase_count_max = 1;
    int iap_holiday_bundle_skip_ticket_num = 10;
    std::string iap_coupon_cfg = "";

    // --- Play, lives, events and the update check ---
    int skip_ticket_init_num = 1;
    int skip_ticket_popup_level = 10;
    // ScenePlayManager reads this in two places. When it is on, a restart after a move asks for
    // confirmation first, and a board without a move left opens a lives popup instead of the plain
    // restart reminder.
    bool life_system_enable = false;
    int life_refill_coin_cost = 900;
    int revive_coin_cost = 900;
    int rainbowfest_level_progression = 10;
    int rainbowfest_unlock_at_level = 10;
    // Counts different colours, not pours or balls: with 4, the rainbow-fest tube goes inactive
    // once four distinct colours are registered, and pouring one of them again before that takes
    // no further slot. ScenePlayManager raises a negative value to 0, which leaves the tube
    // inactive from the start.
    int rainbowfest_tube_use_limit = 4;
    std::string in_app_update_android_version = "";
    std::string in_app_update_android_info = "";
    int in_app_update_android_priority = -1;
    std::string in_app_update_ios_version = "";
    std::string in_app_update_ios_info = "";
    int in_app_update_ios_priority = -1;

    // --- Advertisements and purchases ---
    bool allow_bannerinter = true;
    // For a string field the refresh has no test that could fail, so a mistyped identifier from
    // the service replaces the built-in one without the warning that an unreadable number would
    // log.
    std::string RV_android_1 = "b93e9d004ca2e7f8";
    std::string RV_android_2 = "dae70bfb007fb4d6";
    std::string RV_android_3 = "f5e6010be330021e";
    std::string RV_android_4 = "348ee334ba51f57f";
    std::string RV_android_5 = "3adaf8920922c7de";
    std::string Inter_android_1 = "32dd0fd17dc65786";
    std::string Inter_android_2 = "a443cb4a01a0f549";
    std::string Banner_android_1 = "dc7bbfc47e683f35";
    std::string Banner_android_2 = "de918bfdf0231286";
    std::string App_open_1 = "c525cd00fee0646c";
    std::string Immersive_android_1 = "";
    std::string Immersive_android_2 = "";
    std::string Icon_android_1 = "";
    int Immersive_level_end_skip_count = 0;
    std::string inter_cooldown_schedule = "";
    // Written with a capital I, unlike the inter_ fields around it. The spelling, case included,
    // is the key sent to the service and the name that GetDataFromFieldName compares, so tidying
    // it would cut the field off from its remote value.
    int Inter_cool_down_seconds = 60;
    int inter_first_appearance_cooldown_time = 0;
    int inter_first_appearance_level = 3;
    // On by default: a service that does not know the key, or sends text that does not read as a
    // boolean, leaves it as it was. Turning it off remotely takes a readable false.
    bool app_open_ad_active = true;
    int days_until_app_open_unlocked = 0;
    bool IsNoAdsChoicePopupEnabled = false;
    bool allow_iap_daily_popup = false;
    int iap_daily_popup_min_level = 3;
    int iap_daily_popup_day_after_fp = 0;
    int iap_daily_popup_coin_packages_after_rv_count = 1;
    int iap_daily_popup_remove_ads_after_int_count = 1;
    int iap_daily_popup_remove_ads_1_day_after_int_count = 1;
    int iap_daily_popup_run_out_of_booster_count = 1;
    int iap_holiday_level_start_popup_interval = 2;
    int iap_holiday_level_start_popup_count_in_one_session = 2;
    bool enable_fallback_iap_popup = true;
    std::string select_fallback_popup = "no_forced_ads";
    int fallback_popup_duration_secs = 5;
    int fallback_popup_count_max = 5;
    int fallback_popup_count_reset_hour = 24;

    // --- Reward partners and mega rewards ---
    bool almedia_enable = false;
    int almedia_auto_popup_level_start = 4;
    int almedia_auto_popup_level_interval = 3;
    int almedia_popup_count_in_one_session = 3;
    int almedia_reward_coin = 300;
    int almedia_check_seconds = 30;
    // An int, although almedia_enable and vybs_enable are bools. GetDataFromFieldName<bool>
    // therefore does not match it and returns false whatever its value; ask for int instead.
    int mistplay_enable = 0;
    int mistplay_show_level = 6;
    int mistplay_hex_show_popup_level = 0;
    int mistplay_check_seconds = 30;
    int mistplay_reward = 3;
    int mistplay_auto_popup_level_start = 1;
    int mistplay_auto_popup_level_interval = 3;
    int mistplay_popup_count_in_one_session = 3;
    bool vybs_enable = false;
    int vybs_auto_popup_level_start = 4;
    int vybs_auto_popup_level_interval = 3;
    int vybs_popup_count_in_one_session = 3;
    int vybs_reward_coin = 300;
    int vybs_check_seconds = 30;
    int vybs_promotion_button_show_level = 20;
    // The braces mark a placeholder that this class does not fill in, so a reader of the field
    // receives the text with {adid} still in it. A remote replacement has to carry the same
    // placeholder if its reader is to substitute something.
    std::string vybs_full_link = "https://link.vybs.example/c/ballsort?campaign=reward_partner&adid={adid}";
    bool mega_rewards_enabled = true;
    int mega_rewards_daily_cap = 4;
    std::string mega_rewards_image_size = "x2";
    bool mega_rewards_placement_daily_challenge_enabled = true;
    bool mega_rewards_placement_adventure_event_enabled = true;
    bool mega_rewards_placement_daily_task_complete_enabled = true;
    std::string mega_rewards_android_daily_challenge = "9c7b4f2c-c177-4ee7-aaee-66868b5b5bd5";
    std::string mega_rewards_android_adventure_event = "688a8ee7-9d2f-4cc1-8506-aaf247103059";
    std::string mega_rewards_android_daily_task_complete = "d9ccd233-5032-41a8-98da-68bd4082ceef";

    // The 114 fields in declaration order (the serialisers, the service and the name lookup walk
    // them through here).
    template <class V>
    void VisitFields(V& v) {
        // Members arrive as modifiable references here, which is what lets the refresh assign to
        // them. The visitor is taken by non-const reference, so it must be a named object: a
        // lambda written directly in the call does not bind.
        VisitAll(*this, v);
    }
    // The overload for const records, used by GetDataDict and the lookup by name. Members arrive
    // as const references, so visitors strip the const with decay_t before they compare types.
    template <class V>
    void VisitFields(V& v) const {
        VisitAll(*this, v);
    }

    // The cached record, or the built-in defaults (saved over a cache of an older layout).
    static RemoteConfigData LoadFromLocal();
    // Saves every field to the plain store under its record key, then saves the store.
    void Save() const;
    // Every field's name and current value, in field order.
    services::RemoteConfigDefaults GetDataDict() const;
    // Fills the record in place from the service's values; a missing service does nothing.  A value
    // that does not read as its field's type is logged and leaves the field as it was.
    void RefreshDataFromRemoteConfig(const services::IRemoteConfigService* service);
    // The value of the field of exactly this name and type; T's default when there is none.
    template <class T>
    T GetDataFromFieldName(std::string_view name) const {
        // Value-initialised, so a miss gives 0, false or empty text. The caller cannot tell a
        // missing field from one that really holds that value; a misspelt name reads as an
        // ordinary 0.
        T result{};
        bool found = false;
        auto visitor = [&](const char* fieldName, const auto& member) {
            using M = std::decay_t<decltype(member)>;
            // The test must be made at compile time: the visitor is instantiated for int, float,
            // bool and string members alike, and assigning a string to an int result would not
            // compile. No conversion is tried, so asking for a float by the name of an int field
            // finds nothing.
            if constexpr (std::is_same_v<M, T>) {
                // The whole name must match, case included. The walk has no way to stop early, so
                // after a hit this flag spares the remaining fields the text comparison.
                if (!found && name == fieldName) {
                    result = member;
                    found = true;
                }
            }
        };
        // The method is const, so this picks the const walk and the lookup cannot change the
        // record.
        VisitFields(visitor);
        return result;
    }

private:
    // The single list behind both overloads: Self is deduced as the const or the plain record,
    // which saves keeping two copies of it. The string beside a member is typed by hand and the
    // compiler does not compare the two, so a pair such as "undo_price" with s.hint_price would
    // build and put one setting's remote value into the other.
    template <class Self, class V>
    static void VisitAll(Self& s, V& v) {
        // Version is walked like an ordinary field, so it is among the values offered as defaults.
        // It also means that a readable value the service holds under this key replaces the number
        // that LoadFromLocal compares after the next Save.
        v("Version", s.Version);
        v("LoadingMaxDuration", s.LoadingMaxDuration);
        v("allow_cheat_button", s.allow_cheat_button);
        v("classic_hard_level_freq", s.classic_hard_level_freq);
        v("classic_hard_level_amp", s.classic_hard_level_amp);
        v("challenge_hard_level_freq", s.challenge_hard_level_freq);
        v("challenge_hard_level_amp", s.challenge_hard_level_amp);
        v("adventure_hard_level_freq", s.adventure_hard_level_freq);
        v("adventure_hard_level_amp", s.adventure_hard_level_amp);
        v("challenge_c14_start_level", s.challenge_c14_start_level);
        v("win_coins_reward_range_small_cfg", s.win_coins_reward_range_small_cfg);
        v("win_coins_reward_range_big_cfg", s.win_coins_reward_range_big_cfg);
        v("win_coins_reward_range_huge_cfg", s.win_coins_reward_range_huge_cfg);
        v("win_coins_range", s.win_coins_range);
        v("undo_price", s.undo_price);
        v("tube_part_price", s.tube_part_price);
        v("hint_price", s.hint_price);
        v("undo_init_num", s.undo_init_num);
        v("tube_init_num", s.tube_init_num);
        v("hint_init_num", s.hint_init_num);
        v("adventure_ticket_claim_threshold_seconds", s.adventure_ticket_claim_threshold_seconds);
        v("adventure_theme_trial_remind_delay", s.adventure_theme_trial_remind_delay);
        v("iap_free_coin_reward", s.iap_free_coin_reward);
        v("iap_free_coin_reward_interval_min", s.iap_free_coin_reward_interval_min);
        v("iap_holiday_popup_live", s.iap_holiday_popup_live);
        v("iap_holiday_design", s.iap_holiday_design);
        v("iap_holiday_date_start", s.iap_holiday_date_start);
        v("iap_holiday_date_end", s.iap_holiday_date_end);
        v("iap_holiday_bundle_booster_hint_count", s.iap_holiday_bundle_booster_hint_count);
        v("iap_holiday_bundle_coin_num", s.iap_holiday_bundle_coin_num);
        v("iap_holiday_bundle_purchase_count_max", s.iap_holiday_bundle_purchase_count_max);
        v("iap_holiday_bundle_skip_ticket_num", s.iap_holiday_bundle_skip_ticket_num);
        v("iap_coupon_cfg", s.iap_coupon_cfg);
        v("skip_ticket_init_num", s.skip_ticket_init_num);
        v("skip_ticket_popup_level", s.skip_ticket_popup_level);
        v("life_system_enable", s.life_system_enable);
        v("life_refill_coin_cost", s.life_refill_coin_cost);
        v("revive_coin_cost", s.revive_coin_cost);
        v("rainbowfest_level_progression", s.rainbowfest_level_progression);
        v("rainbowfest_unlock_at_level", s.rainbowfest_unlock_at_level);
        v("rainbowfest_tube_use_limit", s.rainbowfest_tube_use_limit);
        v("in_app_update_android_version", s.in_app_update_android_version);
        v("in_app_update_android_info", s.in_app_update_android_info);
        v("in_app_update_android_priority", s.in_app_update_android_priority);
        v("in_app_update_ios_version", s.in_app_update_ios_version);
        v("in_app_update_ios_info", s.in_app_update_ios_info);
        v("in_app_update_ios_priority", s.in_app_update_ios_priority);
        v("allow_bannerinter", s.allow_bannerinter);
        v("RV_android_1", s.RV_android_1);
        v("RV_android_2", s.RV_android_2);
        v("RV_android_3", s.RV_android_3);
        v("RV_android_4", s.RV_android_4);
        v("RV_android_5", s.RV_android_5);
        v("Inter_android_1", s.Inter_android_1);
        v("Inter_android_2", s.Inter_android_2);
        v("Banner_android_1", s.Banner_android_1);
        v("Banner_android_2", s.Banner_android_2);
        v("App_open_1", s.App_open_1);
        v("Immersive_android_1", s.Immersive_android_1);
        v("Immersive_android_2", s.Immersive_android_2);
        v("Icon_android_1", s.Icon_android_1);
        v("Immersive_level_end_skip_count", s.Immersive_level_end_skip_count);
        v("inter_cooldown_schedule", s.inter_cooldown_schedule);
        v("Inter_cool_down_seconds", s.Inter_cool_down_seconds);
        v("inter_first_appearance_cooldown_time", s.inter_first_appearance_cooldown_time);
        v("inter_first_appearance_level", s.inter_first_appearance_level);
        v("app_open_ad_active", s.app_open_ad_active);
        v("days_until_app_open_unlocked", s.days_until_app_open_unlocked);
        v("IsNoAdsChoicePopupEnabled", s.IsNoAdsChoicePopupEnabled);
        v("allow_iap_daily_popup", s.allow_iap_daily_popup);
        v("iap_daily_popup_min_level", s.iap_daily_popup_min_level);
        v("iap_daily_popup_day_after_fp", s.iap_daily_popup_day_after_fp);
        v("iap_daily_popup_coin_packages_after_rv_count", s.iap_daily_popup_coin_packages_after_rv_count);
        v("iap_daily_popup_remove_ads_after_int_count", s.iap_daily_popup_remove_ads_after_int_count);
        v("iap_daily_popup_remove_ads_1_day_after_int_count", s.iap_daily_popup_remove_ads_1_day_after_int_count);
        v("iap_daily_popup_run_out_of_booster_count", s.iap_daily_popup_run_out_of_booster_count);
        v("iap_holiday_level_start_popup_interval", s.iap_holiday_level_start_popup_interval);
        v("iap_holiday_level_start_popup_count_in_one_session", s.iap_holiday_level_start_popup_count_in_one_session);
        v("enable_fallback_iap_popup", s.enable_fallback_iap_popup);
        v("select_fallback_popup", s.select_fallback_popup);
        v("fallback_popup_duration_secs", s.fallback_popup_duration_secs);
        v("fallback_popup_count_max", s.fallback_popup_count_max);
        v("fallback_popup_count_reset_hour", s.fallback_popup_count_reset_hour);
        v("almedia_enable", s.almedia_enable);
        v("almedia_auto_popup_level_start", s.almedia_auto_popup_level_start);
        v("almedia_auto_popup_level_interval", s.almedia_auto_popup_level_interval);
        v("almedia_popup_count_in_one_session", s.almedia_popup_count_in_one_session);
        v("almedia_reward_coin", s.almedia_reward_coin);
        v("almedia_check_seconds", s.almedia_check_seconds);
        // Reaches visitors as an int, so the refresh expects a whole number for this key and not
        // the words true or false that suit the bool switches.
        v("mistplay_enable", s.mistplay_enable);
        v("mistplay_show_level", s.mistplay_show_level);
        v("mistplay_hex_show_popup_level", s.mistplay_hex_show_popup_level);
        v("mistplay_check_seconds", s.mistplay_check_seconds);
        v("mistplay_reward", s.mistplay_reward);
        v("mistplay_auto_popup_level_start", s.mistplay_auto_popup_level_start);
        v("mistplay_auto_popup_level_interval", s.mistplay_auto_popup_level_interval);
        v("mistplay_popup_count_in_one_session", s.mistplay_popup_count_in_one_session);
        v("vybs_enable", s.vybs_enable);
        v("vybs_auto_popup_level_start", s.vybs_auto_popup_level_start);
        v("vybs_auto_popup_level_interval", s.vybs_auto_popup_level_interval);
        v("vybs_popup_count_in_one_session", s.vybs_popup_count_in_one_session);
        v("vybs_reward_coin", s.vybs_reward_coin);
        v("vybs_check_seconds", s.vybs_check_seconds);
        v("vybs_promotion_button_show_level", s.vybs_promotion_button_show_level);
        v("vybs_full_link", s.vybs_full_link);
        v("mega_rewards_enabled", s.mega_rewards_enabled);
        v("mega_rewards_daily_cap", s.mega_rewards_daily_cap);
        v("mega_rewards_image_size", s.mega_rewards_image_size);
        v("mega_rewards_placement_daily_challenge_enabled", s.mega_rewards_placement_daily_challenge_enabled);
        v("mega_rewards_placement_adventure_event_enabled", s.mega_rewards_placement_adventure_event_enabled);
        v("mega_rewards_placement_daily_task_complete_enabled", s.mega_rewards_placement_daily_task_complete_enabled);
        v("mega_rewards_android_daily_challenge", s.mega_rewards_android_daily_challenge);
        v("mega_rewards_android_adventure_event", s.mega_rewards_android_adventure_event);
        // The order of these calls is the order of the entries in GetDataDict. A field added at
        // the end of the class goes after this line.
        v("mega_rewards_android_daily_task_complete", s.mega_rewards_android_daily_task_complete);
    }
};
