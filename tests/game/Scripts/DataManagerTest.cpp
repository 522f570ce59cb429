/*
 * Checks that saved game data survives a round trip through two stores: the engine's plain
 * PlayerPrefs and an obscured store, replaced here by an in-memory recorder. The fixture fixes the
 * clock and installs the recorder before a test first asks for DataManager::Instance(), because
 * creating that instance already reads and writes: it migrates old keys, loads the remote-config
 * record and opens a popup session. Tests of creation therefore seed the stores and hooks first,
 * while the others seed at will, since getters decode the stored value when called. A table of
 * properties drives one generic write, inspect and read test. The remaining tests cover text
 * decoding, setter side effects, game modes, sessions, migration and the theme tables.
 */
#include "Scripts/DataManager.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <limits>
#include <map>
#include <variant>

#include "Scripts/IAPManager.h"
#include "Scripts/TimerManager.h"
#include "engine/Clock.h"
#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/PlayerPrefs.h"
#include "services/ObscuredPrefs.h"
#include "services/RemoteConfigService.h"
#include "support/LegacyProgress.h"
#include "support/SavedDataFixture.h"

using engine::DateTime;
using engine::PlayerPrefs;
using engine::TimeSpan;
using Mode = MapManager::GameMode;

namespace {

// An obscured store in memory that shows what was written (with its type) and counts saves.
class RecordingObscuredStore final : public services::IObscuredStore {
public:
    using Value = std::variant<int, float, bool, std::string>;
    // The transparent comparator lets find() take a string_view without building a std::string.
    // The tests also read, copy and clear this map directly, going past DataManager.
    std::map<std::string, Value, std::less<>> table;
    // Counts flushes apart from writes: a set changes the table at once, so only this counter
    // shows whether a setter also asked for a save.
    int saves = 0;

    // Returns the stored value only when the held type is exactly T. A missing key and a key of
    // another type both give the default, so an int 1 read as a bool comes back as the caller's
    // default, not as true.
    template <class T>
    T Get(std::string_view key, T def) {
        auto it = table.find(key);
        if (it == table.end()) return def;
        if (auto* v = std::get_if<T>(&it->second)) return *v;
        return def;
    }
    int GetInt(std::string_view key, int d) override { return Get<int>(key, d); }
    // Assigning to the variant replaces the held type along with the value, so a key keeps the
    // type of its last writer. That is what lets the tests notice a setter that uses the wrong
    // type.
    void SetInt(std::string_view key, int v) override { table[std::string(key)] = v; }
    float GetFloat(std::string_view key, float d) override { return Get<float>(key, d); }
    void SetFloat(std::string_view key, float v) override { table[std::string(key)] = v; }
    bool GetBool(std::string_view key, bool d) override { return Get<bool>(key, d); }
    void SetBool(std::string_view key, bool v) override { table[std::string(key)] = v; }
    std::string GetString(std::string_view key, std::string_view d) override { return Get<std::string>(key, std::string(d)); }
    void SetString(std::string_view key, std::string_view v) override { table[std::string(key)] = std::string(v); }
    bool HasKey(std::string_view key) override { return table.find(key) != table.end(); }
    // Looks the key up first and erases by iterator, since erasing a std::map entry directly by
    // string_view needs C++23. Deleting an absent key does nothing.
    void DeleteKey(std::string_view key) override {
        auto it = table.find(key);
        if (it != table.end()) table.erase(it);
    }
    void DeleteAll() override { table.clear(); }
    void Save() override { ++saves; }
};

// Names the store a property must land in; the generic test picks PlainRaw or ObscuredRaw by it.
enum class Store { Plain, Obscured };
enum class Kind { Int, Bool, String };
// Names the store a setter must save immediately. None means the write stays pending until some
// later save.
enum class Flush { None, Plain, Obscured };

// The raw value under a key as "<kind>:<text>", or "absent".
std::string PlainRaw(std::string_view key) {
    if (!PlayerPrefs::HasKey(key)) return "absent";
    // Finds the stored type by probing with two different defaults. A stored int ignores both, so
    // the reads agree: 25 gives 25 and 25. With another type the getter falls back to its
    // defaults, and INT_MIN differs from INT_MAX. Using two probes keeps this right even when the
    // stored int equals one of them.
    if (PlayerPrefs::GetInt(key, INT_MIN) == PlayerPrefs::GetInt(key, INT_MAX))
        return "int:" + std::to_string(PlayerPrefs::GetInt(key, 0));
    // The same probe for strings; the two defaults only have to differ from each other. A stored
    // empty text still counts as a string, because both reads return the empty text.
    if (PlayerPrefs::GetString(key, "\x01") == PlayerPrefs::GetString(key, "\x02"))
        return "string:" + PlayerPrefs::GetString(key, "");
    return "other";
}

// The property macros call Text on whatever the getter returns, so overload choice turns each type
// into comparable text. The bool overload matters: without it a flag would convert to int and
// print as 1 instead of true.
std::string Text(int v) { return std::to_string(v); }
std::string Text(bool v) { return v ? "true" : "false"; }
// Uses the same pattern as the stored dates, so a date's expected read-back text equals the text
// expected in the store.
std::string Text(DateTime v) { return v.ToString("yyyy-MM-dd HH:mm:ss"); }
// Prints ticks rather than seconds, so a leftover fraction of a second would show up as a
// difference.
std::string Text(TimeSpan v) { return std::to_string(v.Ticks()); }
std::string Text(const std::vector<int>& v) {
    std::string s = "[";
    // Puts the comma before all elements but the first, so an empty list gives "[]" and {3, 5, 12}
    // gives "[3,5,12]".
    for (size_t i = 0; i < v.size(); ++i) s += (i ? "," : "") + std::to_string(v[i]);
    return s + "]";
}
std::string Text(const std::vector<std::string>& v) {
    std::string s = "[";
    for (size_t i = 0; i < v.size(); ++i) s += (i ? "," : "") + v[i];
    return s + "]";
}

// The daily-task claim record's text form as the daily tasks define it ("{flag}-{index}").
struct ClaimInfo {
    // Written as 1 or 0 before the dash, so {true, 0} becomes "1-0".
    bool isRewardInAdventureDisableState = false;
    int index = 0;
    std::string ToString() const { return std::string(isRewardInAdventureDisableState ? "1" : "0") + "-" + std::to_string(index); }
    // Accepts "flag-index" or a bare index, which means flag false: "1-2" gives {true, 2} and "7"
    // gives {false, 7}. Use out only after a true result, since it may be assigned before the
    // trailing-text check fails.
    static bool TryGetFromString(const std::string& text, ClaimInfo& out) {
        if (text.empty()) return false;
        size_t dash = text.find('-');
        try {
            // Receives how many characters stoi consumed. Comparing it with the length rejects
            // trailing text, which stoi alone would accept: "7x" consumes 1 of 2 characters.
            size_t used = 0;
            if (dash == std::string::npos) {
                out = {false, std::stoi(text, &used)};
                return used == text.size();
            }
            // A text that starts with a dash leaves an empty flag part, stoi throws, and the
            // result is false. So "-5" is not read as a bare index of -5.
            int flag = std::stoi(text.substr(0, dash), &used);
            if (used != dash) return false;
            std::string rest = text.substr(dash + 1);
            // Only the number 1 sets the flag; other numbers that parse, such as 2, read as false.
            out = {flag == 1, std::stoi(rest, &used)};
            return used == rest.size();
        } catch (...) {
            // stoi throws both for text that is no number and for a number outside the int range;
            // either way the entry is reported as unreadable.
            return false;
        }
    }
};

class DataManagerTest : public SavedDataTest {
protected:
    // Runs before each test body and must not touch DataManager itself, because tests seed the
    // stores before the creation step runs.
    void SetUp() override {
        SavedDataTest::SetUp();
        // Time moves only when a test moves it, so session ids and last-active stamps, which are
        // built from the current time, can be compared for exact equality.
        engine::Clock::SetManual(DateTime(2024, 3, 5, 12, 0, 0, engine::DateTimeKind::Utc));
        // With a zero offset local time equals UTC; a test about local midnights sets its own
        // offset.
        engine::Clock::SetFixedUtcOffset(TimeSpan::Zero());
        obscured_ = std::make_shared<RecordingObscuredStore>();
        services::ObscuredPrefs::SetStore(obscured_);
    }
    // A new launch over the same scripted store (the world's reset puts the local store back).
    void Relaunch() {
        // The reset makes the next Instance() call run the creation step again. The fixture's own
        // pointer keeps the recorder and its table alive, and installing it once more lets the new
        // instance see what the last one saved.
        engine::Runtime::ResetForTests();
        services::ObscuredPrefs::SetStore(obscured_);
    }

    // The obscured counterpart of PlainRaw, reading the recorder's table directly, so the check
    // does not depend on the getters under test.
    std::string ObscuredRaw(std::string_view key) {
        auto it = obscured_->table.find(key);
        if (it == obscured_->table.end()) return "absent";
        // std::visit needs one return type for all alternatives, hence the explicit std::string:
        // the "float" branch would otherwise return a plain character pointer. Floats report just
        // their kind, without a value.
        return std::visit(
            [](const auto& v) -> std::string {
                using V = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<V, int>) return "int:" + std::to_string(v);
                else if constexpr (std::is_same_v<V, bool>) return std::string("bool:") + (v ? "true" : "false");
                else if constexpr (std::is_same_v<V, std::string>) return "string:" + v;
                else return "float";
            },
            it->second);
    }

    // Shared with ObscuredPrefs, so a test can look into the very table that DataManager writes
    // through.
    std::shared_ptr<RecordingObscuredStore> obscured_;
};

// One row of the round-trip table: call set, compare the raw value under key with stored, then
// compare read with readBack. All values are held as text so that properties of different types
// fit one table.
struct PropertyCase {
    // Used as the trace label on failure. It can differ from the key: AdventureLevelList is stored
    // under "AdventureLevelArray".
    const char* property;
    Store store;
    const char* key;
    std::function<void(DataManager&)> set;
    std::string stored;  // "<kind>:<text>" under the key after the set
    std::function<std::string(DataManager&)> read;
    std::string readBack;
    // Kept last with a default, so rows and macros can leave it out when the setter does not save
    // at once.
    Flush flush = Flush::None;
};

// Here the key equals the property name. P is pasted into both the setter and getter names, and #V
// turns the argument's own spelling into text, so V must be a plain literal: 1234 gives
// "int:1234", whereas a named constant would give its name.
#define OBS_INT(P, V)                                                                                          \
    PropertyCase{#P, Store::Obscured, #P, [](DataManager& d) { d.Set##P(V); }, "int:" #V,                     \
                 [](DataManager& d) { return Text(d.P()); }, #V}
// The obscured store holds a real bool, unlike the plain store, where PLAIN_BOOL expects an int.
#define OBS_BOOL(P)                                                                                            \
    PropertyCase{#P, Store::Obscured, #P, [](DataManager& d) { d.Set##P(true); }, "bool:true",                \
                 [](DataManager& d) { return Text(d.P()); }, "true"}
// Takes the key separately because the date keys end in "Str". The sample time 14:07:09 shows both
// a 24-hour clock and two-digit padding.
#define OBS_DATE(P, K)                                                                                          \
    PropertyCase{#P, Store::Obscured, K, [](DataManager& d) { d.Set##P(DateTime(2024, 3, 5, 14, 7, 9)); },    \
                 "string:2024-03-05 14:07:09", [](DataManager& d) { return Text(d.P()); }, "2024-03-05 14:07:09"}
// Levels count from 1 for callers but from 0 in the store: setting 7 stores 6, and the getter adds
// the one back. Raw values checked elsewhere follow the same shift.
#define OBS_LEVEL(P)                                                                                           \
    PropertyCase{#P, Store::Obscured, #P, [](DataManager& d) { d.Set##P(7); }, "int:6",                       \
                 [](DataManager& d) { return Text(d.P()); }, "7"}
// Integer lists are one string joined with '#', so {3, 5, 12} is stored as "3#5#12".
#define OBS_INT_LIST(P, K)                                                                                      \
    PropertyCase{#P, Store::Obscured, K, [](DataManager& d) { d.Set##P({3, 5, 12}); }, "string:3#5#12",       \
                 [](DataManager& d) { return Text(d.P()); }, "[3,5,12]"}
// The key is a separate argument because plain keys may differ from the property name.
#define PLAIN_INT(P, K, V)                                                                                      \
    PropertyCase{#P, Store::Plain, K, [](DataManager& d) { d.Set##P(V); }, "int:" #V,                         \
                 [](DataManager& d) { return Text(d.P()); }, #V}
// Flags in the plain store are ints, with 1 for true. The audio and shake switches are stored the
// other way round, so they have rows of their own instead of this macro.
#define PLAIN_BOOL(P, K)                                                                                        \
    PropertyCase{#P, Store::Plain, K, [](DataManager& d) { d.Set##P(true); }, "int:1",                        \
                 [](DataManager& d) { return Text(d.P()); }, "true"}
#define PLAIN_DATE(P, K)                                                                                        \
    PropertyCase{#P, Store::Plain, K, [](DataManager& d) { d.Set##P(DateTime(2024, 3, 5, 14, 7, 9)); },       \
                 "string:2024-03-05 14:07:09", [](DataManager& d) { return Text(d.P()); }, "2024-03-05 14:07:09"}

// Rows run in order on one DataManager, and some share a key: SpecialBallUnlockStr and
// SpecialBallUnlockList write the same one. That works because each row is checked right after its
// own set. A new saved property needs a row here to be covered by the generic test.
std::vector<PropertyCase> AllProperties() {
    return {
        // Obscured integers, raw.
        OBS_INT(AdventureEvent, 4), OBS_INT(AdventureStage, 2), OBS_INT(AdventureTicketNum, 3),
        OBS_INT(BoosterHintNum, 5), OBS_INT(BoosterTubeNum, 6), OBS_INT(BoosterUndoNum, 7),
        OBS_INT(DailyAdventureLevelFinished, 8), OBS_INT(DailyChallengeLevelFinished, 9),
        OBS_INT(DailyClassicLevelFinished, 10), OBS_INT(Diamond, 1234), OBS_INT(DiamondMax, 4321),
        OBS_INT(FreeSkipTicket, 2), OBS_INT(HolidayBundlePurchaseCount, 1), OBS_INT(IapCouponClaimedCount, 3),
        OBS_INT(IapCouponDiscountPercent, 40), OBS_INT(InterstitialFallbackPopupCount, 5), OBS_INT(LiveHeartNum, 4),
        OBS_INT(RainbowFestProgress, 6), OBS_INT(RainbowFestSessionCount, 7), OBS_INT(RainbowFestStreakLength, 8),
        OBS_INT(SkipTicket, 11), OBS_INT(VybsPromotionButtonToShowLevel, 20),
        // Obscured booleans, raw.
        OBS_BOOL(AlmediaLinked), OBS_BOOL(DailyTaskCompleteAll), OBS_BOOL(IsDailyTaskTutorialFinished),
        OBS_BOOL(IsDailyTaskTutorialTagClicked), OBS_BOOL(IsFreeSkipTicketClaimed), OBS_BOOL(IsMigrated),
        OBS_BOOL(IsNoAdsChoicePopupResolved), OBS_BOOL(IsRainbowFestActive), OBS_BOOL(IsRainbowFestUnlocked),
        OBS_BOOL(IsSkipTicketIapPurchased), OBS_BOOL(IsSkipTicketIapSatisfied), OBS_BOOL(MistplayLinked),
        OBS_BOOL(VybsLinked), OBS_BOOL(VybsShown),
        // Obscured strings, raw.
        PropertyCase{"HolidayBundlePurchaseTypeStr", Store::Obscured, "HolidayBundlePurchaseTypeStr",
                     [](DataManager& d) { d.SetHolidayBundlePurchaseTypeStr("Christmas"); }, "string:Christmas",
                     [](DataManager& d) { return d.HolidayBundlePurchaseTypeStr(); }, "Christmas"},
        PropertyCase{"NoForcedAdsPurchaseType", Store::Obscured, "NoForcedAdsPurchaseType",
                     [](DataManager& d) { d.SetNoForcedAdsPurchaseType("Consumable"); }, "string:Consumable",
                     [](DataManager& d) { return d.NoForcedAdsPurchaseType(); }, "Consumable"},
        PropertyCase{"SpecialBallUnlockStr", Store::Obscured, "SpecialBallUnlockStr",
                     [](DataManager& d) { d.SetSpecialBallUnlockStr("31#32"); }, "string:31#32",
                     [](DataManager& d) { return Text(d.SpecialBallUnlockList()); }, "[31,32]"},
        PropertyCase{"PendingHolidayRewardSnapshotJson", Store::Obscured, "PendingHolidayRewardSnapshot",
                     [](DataManager& d) { d.SetPendingHolidayRewardSnapshotJson("{\"CoinNum\":300}"); },
                     "string:{\"CoinNum\":300}", [](DataManager& d) { return d.PendingHolidayRewardSnapshotJson(); },
                     "{\"CoinNum\":300}", Flush::Obscured},
        // Obscured, encoded.
        OBS_LEVEL(ClassicLevel), OBS_LEVEL(ChallengeLevel), OBS_LEVEL(ClassicLevelMax), OBS_LEVEL(ChallengeLevelMax),
        PropertyCase{"TimeOffset", Store::Obscured, "TimeOffsetSeconds",
                     [](DataManager& d) { d.SetTimeOffset(TimeSpan::FromSeconds(90.9)); }, "int:90",
                     [](DataManager& d) { return Text(d.TimeOffset()); }, Text(TimeSpan::FromSeconds(90))},
        OBS_DATE(FirstOpenTime, "FirstOpenTimeStr"), OBS_DATE(AdventureEndTime, "AdventureEndTimeStr"),
        OBS_DATE(AdventureNextFreeTicketClaimTime, "AdventureNextFreeTicketClaimTimeStr"),
        OBS_DATE(AdventureRewardFreeUndoExpireTime, "AdventureRewardFreeUndoExpireTimeStr"),
        OBS_DATE(DailyTaskFinishedTime, "DailyTaskFinishedTimeStr"),
        OBS_DATE(InterstitialAdDisplayTime, "InterstitialAdDisplayTimeStr"),
        OBS_DATE(NoForcedAdsExpireTime, "NoForcedAdsExpireTimeStr"),
        OBS_DATE(HolidayBundlePurchaseTime, "HolidayBundlePurchaseTimeStr"),
        OBS_DATE(InterstitialFallbackPopupTime, "InterstitialFallbackPopupTimeStr"),
        OBS_DATE(IapCouponDiscountExpireTime, "IapCouponDiscountExpireTimeStr"),
        OBS_DATE(LiveHeartNextFreeTime, "LiveHeartNextFreeTimeStr"),
        OBS_INT_LIST(AdventureLevelList, "AdventureLevelArray"),
        OBS_INT_LIST(AdventureFinishedEventList, "AdventureFinishedArray"),
        OBS_INT_LIST(AdventureFailedEventList, "AdventureFailedArray"),
        OBS_INT_LIST(SpecialBallUnlockList, "SpecialBallUnlockStr"),
        PropertyCase{"ExternalOfferGrantedRewardIdList", Store::Obscured, "ExternalOfferGrantedRewardIds",
                     [](DataManager& d) { d.SetExternalOfferGrantedRewardIdList({"s1.e1", "s2.e9"}); },
                     "string:s1.e1#s2.e9", [](DataManager& d) { return Text(d.ExternalOfferGrantedRewardIdList()); },
                     "[s1.e1,s2.e9]", Flush::Obscured},
        PropertyCase{"DailyTaskRewardedList", Store::Obscured, "DailyTaskFinishedList",
                     [](DataManager& d) { d.SetDailyTaskRewardedList<ClaimInfo>({{false, 3}, {true, 0}}); },
                     "string:0-3#1-0",
                     [](DataManager& d) {
                         // Joins the decoded claims with ";" through ToString, since Text has no
                         // overload for ClaimInfo. The two claims stored as "0-3#1-0" must come
                         // back as "0-3;1-0;".
                         std::string s;
                         for (const auto& i : d.DailyTaskRewardedList<ClaimInfo>()) s += i.ToString() + ";";
                         return s;
                     },
                     "0-3;1-0;"},
        // Plain store.
        PropertyCase{"AudioEnable", Store::Plain, "AudioEnable", [](DataManager& d) { d.SetAudioEnable(false); },
                     "int:1", [](DataManager& d) { return Text(d.AudioEnable()); }, "false"},
        PropertyCase{"ShakeEnable", Store::Plain, "ShakeEnable", [](DataManager& d) { d.SetShakeEnable(false); },
                     "int:1", [](DataManager& d) { return Text(d.ShakeEnable()); }, "false"},
        PLAIN_INT(RateLevel, "RateLevel", 25), PLAIN_BOOL(IsGuideModeFinished, "IsGuideModeFinished"),
        PLAIN_BOOL(IsClassicPropAddUsed, "AddReserve"), PLAIN_BOOL(IsChallengePropAddUsed, "IsChallengePropAddUsed"),
        PLAIN_BOOL(IsAdventurePropAddUsed, "IsAdventurePropAddUsed"),
        PLAIN_BOOL(IsChallengeLevelAllClear, "IsChallengeLevelAllClear"),
        PLAIN_INT(AdventureLevelFinished, "AdventureLevelFinished", 17), PLAIN_INT(BallChoose, "BallChoose", 31),
        PropertyCase{"BallUnlockStr", Store::Plain, "BallUnlockStr", [](DataManager& d) { d.SetBallUnlockStr("0#4#31"); },
                     "string:0#4#31", [](DataManager& d) { return d.BallUnlockStr(); }, "0#4#31"},
        PropertyCase{"BallUnlockList", Store::Plain, "BallUnlockStr", [](DataManager& d) { d.SetBallUnlockList({0, 2, 9}); },
                     "string:0#2#9", [](DataManager& d) { return Text(d.BallUnlockList()); }, "[0,2,9]"},
        PLAIN_BOOL(IsAdventureBallTrying, "AdventureBallChoose"),
        PLAIN_BOOL(IsAdventureThemeTryReminded, "IsAdventureThemeTryReminded"),
        PLAIN_INT(AdventureTrilaThemeStartCount, "AdventureTrilaThemeStartCount", 2),
        PLAIN_BOOL(IsAdventureThemeSwapEnable, "IsAdventureThemeSwapEnable"),
        PLAIN_INT(AdventureAutoRemindLevel, "AdventureAutoRemindLevel", 12),
        PLAIN_INT(MegaRewardsImpCount, "MegaRewardsImpCount", 3), PLAIN_DATE(MegaRewardsImpTime, "MegaRewardsImpTime"),
        PLAIN_BOOL(IsMistplayPopuped, "IsMistplayPopuped"),
        PropertyCase{"FirebasePopupSessionId", Store::Plain, "FirebasePopupSessionId",
                     [](DataManager& d) { d.SetFirebasePopupSessionId("1700000000000"); }, "string:1700000000000",
                     [](DataManager& d) { return d.FirebasePopupSessionId(); }, "1700000000000"},
        PropertyCase{"FirebasePopupSessionLastActiveTime", Store::Plain, "FirebasePopupSessionLastActiveTime",
                     [](DataManager& d) { d.SetFirebasePopupSessionLastActiveTime("1709640000123"); },
                     "string:1709640000123", [](DataManager& d) { return d.FirebasePopupSessionLastActiveTime(); },
                     "1709640000123"},
        PLAIN_DATE(LastIAPCoinClaimTime, "LastDailyCoinTime"), PLAIN_DATE(LastIAPAutoPopupDay, "LastIAPAutoPopupDay"),
        PropertyCase{"IsUserPurchased", Store::Plain, "IsUserPurchased", [](DataManager& d) { d.SetIsUserPurchased(true); },
                     "int:1", [](DataManager& d) { return Text(d.IsUserPurchased()); }, "true", Flush::Plain},
        PropertyCase{"HolidayBundleTypeStr", Store::Plain, "HolidayBundleTypeStr",
                     [](DataManager& d) { d.SetHolidayBundleTypeStr("World Cup"); }, "string:World Cup",
                     [](DataManager& d) { return d.HolidayBundleTypeStr(); }, "World Cup"},
        PLAIN_INT(HolidayBundleOpenCount, "HolidayBundleOpenCount", 2),
        PLAIN_INT(HolidayBundleClickCount, "HolidayBundleClickCount", 3),
        PLAIN_INT(IAPConsumablePanelAutoPopupCount, "IAPConsumablePanelAutoPopupCount", 1),
        PLAIN_INT(IAPNonconsumablePanelAutoPopupCount, "IAPNonconsumablePanelAutoPopupCount", 2),
        PLAIN_INT(IAPConsumableSpecPanelAutoPopupCount, "IAPConsumableSpecPanelAutoPopupCount", 3),
        PLAIN_INT(IAPConsumableBoosterHintAutoPopupCount, "IAPConsumableBoosterHintAutoPopupCount", 4),
        PLAIN_INT(IAPConsumableBoosterUndoAutoPopupCount, "IAPConsumableBoosterUndoAutoPopupCount", 5),
        PLAIN_INT(IAPConsumableBoosterTubeAutoPopupCount, "IAPConsumableBoosterTubeAutoPopupCount", 6),
        PLAIN_BOOL(IsIAPConsumablePanelAutoPopuped, "IsIAPConsumablePanelAutoPopuped"),
        PLAIN_BOOL(IsIAPNonconsumablePanelAutoPopuped, "IsIAPNonconsumablePanelAutoPopuped"),
        PLAIN_BOOL(IsIAPConsumableSpecPanelAutoPopuped, "IsIAPConsumableSpecPanelAutoPopuped"),
        PLAIN_BOOL(IsIAPConsumableBoosterTubeAutoPopuped, "IsIAPConsumableBoosterTubeAutoPopuped"),
        PLAIN_BOOL(IsIAPConsumableBoosterUndoAutoPopuped, "IsIAPConsumableBoosterUndoAutoPopuped"),
        PLAIN_BOOL(IsIAPConsumableBoosterHintAutoPopuped, "IsIAPConsumableBoosterHintAutoPopuped"),
    };
}

}  // namespace

// Every property: the set lands under its key with its type and text at once, reads back, and
// only the documented properties flush their store.
TEST_F(DataManagerTest, EveryPropertyWritesItsKeyTypeAndTextAndFlushesOnlyAtItsSavePoint) {
    DataManager& data = DataManager::Instance();
    for (const PropertyCase& c : AllProperties()) {
        SCOPED_TRACE(c.property);
        // Clears the pending-changes mark left by the creation step or the previous row, so what
        // the mark shows later comes from this row alone. The assert stops the test if that fails,
        // as the later flush checks would mean nothing.
        PlayerPrefs::Save();
        ASSERT_FALSE(PlayerPrefs::HasUnsavedChanges());
        // Reset for the same reason: the expected count below is for this one setter.
        obscured_->saves = 0;

        c.set(data);

        const std::string raw = c.store == Store::Plain ? PlainRaw(c.key) : ObscuredRaw(c.key);
        EXPECT_EQ(raw, c.stored) << "key " << c.key;
        if (c.store == Store::Plain) {
            // Catches a plain property that also went to the obscured store. The reverse mistake
            // shows up further down, where an obscured row expects no unsaved plain changes.
            EXPECT_EQ(ObscuredRaw(c.key), "absent") << "written to the wrong store";
        }
        EXPECT_EQ(c.read(data), c.readBack);

        const bool plainWritten = c.store == Store::Plain;
        // Evaluated after the read as well as the set, so a getter that writes to the plain store
        // fails too. A plain row must leave its change pending unless its setter saves by itself.
        EXPECT_EQ(PlayerPrefs::HasUnsavedChanges(), plainWritten && c.flush != Flush::Plain);
        // Exactly one save is expected where a flush is due, so a setter that saved twice would
        // fail as well.
        EXPECT_EQ(obscured_->saves, c.flush == Flush::Obscured ? 1 : 0);
    }
}

TEST_F(DataManagerTest, FreshInstallReadsTheDefaults) {
    DataManager& d = DataManager::Instance();
    // An absent level reads as 1, the same as a stored 0, because the getter adds one to the raw
    // value.
    EXPECT_EQ(d.ClassicLevel(), 1);
    EXPECT_EQ(d.ChallengeLevel(), 1);
    EXPECT_EQ(d.ClassicLevelMax(), 1);
    EXPECT_EQ(d.Diamond(), 0);
    // The next few defaults are not zero or empty, so code that reads these keys outside
    // DataManager would need the same fallbacks.
    EXPECT_EQ(d.RateLevel(), 10);
    EXPECT_EQ(d.AdventureAutoRemindLevel(), -1);
    EXPECT_EQ(d.BallUnlockStr(), "0");
    // The default text "0" decodes to a list holding the number 0, not to an empty list.
    EXPECT_EQ(d.BallUnlockList(), std::vector<int>{0});
    EXPECT_TRUE(d.AudioEnable());
    EXPECT_TRUE(d.ShakeEnable());
    EXPECT_EQ(d.TimeOffset(), TimeSpan::Zero());
    EXPECT_EQ(d.NoForcedAdsPurchaseType(), "");
    EXPECT_TRUE(d.AdventureLevelList().empty());
    EXPECT_TRUE(d.ExternalOfferGrantedRewardIdList().empty());
    EXPECT_TRUE(d.ClassicTrophyDict().empty());
    // DateTime::MinValue() stands for "not set" in all these dates, so callers compare with it
    // instead of asking whether the key exists.
    for (DateTime t : {d.FirstOpenTime(), d.AdventureEndTime(), d.NoForcedAdsExpireTime(), d.LiveHeartNextFreeTime(),
                       d.IapCouponDiscountExpireTime(), d.MegaRewardsImpTime(), d.LastIAPCoinClaimTime()})
        EXPECT_EQ(t, DateTime::MinValue());
    EXPECT_EQ(d.GameMode, Mode::CLASSIC);
    EXPECT_EQ(d.guideLevel, 1);
    // With no first-open date the result is 0, not the number of days since the minimum date.
    EXPECT_EQ(d.UserLifecycleDay(), 0);
}

TEST_F(DataManagerTest, StoredTextsDecodeWithTheirRules) {
    DataManager& d = DataManager::Instance();
    // The read function captures the DataManager by reference and runs after the text has been
    // stored, so it decodes the row's own text.
    struct Case {
        const char* key;
        std::string text;
        std::function<std::string()> read;
        std::string expected;
    };
    // Int lists split at '#' and drop pieces that do not parse: "3##x#5" gives [3,5]. Spaces
    // around a number and a single sign are fine, while doubled signs, a space after the sign and
    // values beyond int are dropped. String lists drop blank pieces but keep the spaces in others.
    // Dates must fit the exact pattern and the calendar, so 30 February reads as the minimum date.
    const std::vector<Case> cases = {
        {"AdventureLevelArray", "3##x#5", [&] { return Text(d.AdventureLevelList()); }, "[3,5]"},
        {"AdventureLevelArray", "", [&] { return Text(d.AdventureLevelList()); }, "[]"},
        {"AdventureFinishedArray", "-2# 7 #99999999999#+4", [&] { return Text(d.AdventureFinishedEventList()); }, "[-2,7,4]"},
        {"AdventureFailedArray", "+-5#-+5#--5#+ 5#6", [&] { return Text(d.AdventureFailedEventList()); }, "[6]"},
        {"ExternalOfferGrantedRewardIds", "a# #b##\t", [&] { return Text(d.ExternalOfferGrantedRewardIdList()); }, "[a,b]"},
        {"ExternalOfferGrantedRewardIds", " a ", [&] { return Text(d.ExternalOfferGrantedRewardIdList()); }, "[ a ]"},
        {"DailyTaskFinishedList", "0-3##x#1-2#7# ",
         [&] {
             // The bare piece "7" prints as "0-7" because ToString writes the flag out, while "x",
             // the empty piece and the lone space are skipped without losing their neighbours.
             std::string s;
             for (const auto& i : d.DailyTaskRewardedList<ClaimInfo>()) s += i.ToString() + ";";
             return s;
         },
         "0-3;1-2;0-7;"},
        {"FirstOpenTimeStr", "2024-02-30 10:00:00", [&] { return Text(d.FirstOpenTime() == DateTime::MinValue()); }, "true"},
        {"FirstOpenTimeStr", "2024/02/03 10:00:00", [&] { return Text(d.FirstOpenTime() == DateTime::MinValue()); }, "true"},
        {"FirstOpenTimeStr", "garbage", [&] { return Text(d.FirstOpenTime() == DateTime::MinValue()); }, "true"},
        {"FirstOpenTimeStr", "2024-02-03 10:00:00", [&] { return Text(d.FirstOpenTime()); }, "2024-02-03 10:00:00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " = '" + c.text + "'");
        // Writes past DataManager's setters, which allows texts they would not produce. The
        // getters show the new text straight away, so they must not cache decoded values.
        obscured_->SetString(c.key, c.text);
        EXPECT_EQ(c.read(), c.expected);
    }

    // Plain-store encodings.
    PlayerPrefs::SetString("MegaRewardsImpTime", "2024-13-01 00:00:00");
    // Month 13 does not exist, so the plain store's dates fall back to the minimum date just like
    // the obscured ones.
    EXPECT_EQ(d.MegaRewardsImpTime(), DateTime::MinValue());
    // The audio switch is stored inverted: 0 means on, and nonzero values, here 5 and -1, mean
    // off. That fits an absent key reading as enabled.
    PlayerPrefs::SetInt("AudioEnable", 5);
    EXPECT_FALSE(d.AudioEnable());
    PlayerPrefs::SetInt("AudioEnable", -1);
    EXPECT_FALSE(d.AudioEnable());
    PlayerPrefs::SetInt("AudioEnable", 0);
    EXPECT_TRUE(d.AudioEnable());
    // Enabling must write 0, the other half of the inverted encoding.
    d.SetShakeEnable(true);
    EXPECT_EQ(PlainRaw("ShakeEnable"), "int:0");
    // Ordinary flags follow a different rule from the switches above: a positive number is true,
    // and a negative one such as -3 is false.
    PlayerPrefs::SetInt("IsGuideModeFinished", 7);
    EXPECT_TRUE(d.IsGuideModeFinished());
    PlayerPrefs::SetInt("IsGuideModeFinished", -3);
    EXPECT_FALSE(d.IsGuideModeFinished());
    // The piece "x" and the empty piece after the last '#' are dropped, leaving 0 and 5.
    PlayerPrefs::SetString("BallUnlockStr", "0#x#5#");
    EXPECT_EQ(d.BallUnlockList(), (std::vector<int>{0, 5}));

    // Empty lists store the empty text; the minimum date stores its date text.
    d.SetAdventureLevelList({});
    // Storing an empty list keeps the key with an empty text instead of deleting it; both forms
    // read back as an empty list.
    EXPECT_EQ(ObscuredRaw("AdventureLevelArray"), "string:");
    d.SetExternalOfferGrantedRewardIdList({});
    EXPECT_EQ(ObscuredRaw("ExternalOfferGrantedRewardIds"), "string:");
    d.SetIapCouponDiscountExpireTime(DateTime::MinValue());
    // The minimum date is written as real text, so the getter gives the same answer for "stored as
    // minimum" and "not stored". Only the raw key tells them apart.
    EXPECT_EQ(ObscuredRaw("IapCouponDiscountExpireTimeStr"), "string:0001-01-01 00:00:00");
    EXPECT_EQ(d.IapCouponDiscountExpireTime(), DateTime::MinValue());
}

// The no-ads state is saved as a text; each text reads as one state and each known state writes its
// own text back. A text no state has (another case, a store type, a later build's) keeps forced ads
// removed without being the timed pass or a permanent removal, warns once, and is never written.
TEST_F(DataManagerTest, NoForcedAdsStateReadsAndWritesTheSavedTexts) {
    using State = IAPTypes::NoForcedAdsState;
    DataManager& d = DataManager::Instance();
    // Lists each text with its state and the two questions asked of a state. In these rows
    // permanent implies owned, but Consumable and Unknown are owned without being permanent.
    // Matching is exact, so a different letter case or a leading space gives Unknown.
    const struct Case {
        const char* text;
        State state;
        bool owned;
        bool permanent;
    } cases[] = {
        {"", State::None, false, false},
        {"Consumable", State::Consumable, true, false},
        {"NonConsumable", State::NonConsumable, true, true},
        {"legacy", State::Legacy, true, true},
        {"consumable", State::Unknown, true, false},
        {"Legacy", State::Unknown, true, false},
        {"Subscription", State::Unknown, true, false},
        {" NonConsumable", State::Unknown, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.text + "\"");
        EXPECT_EQ(IAPTypes::ParseNoForcedAdsState(c.text), c.state);
        EXPECT_EQ(IAPTypes::IsNoForcedAdsOwned(c.state), c.owned);
        EXPECT_EQ(IAPTypes::IsNoForcedAdsPermanent(c.state), c.permanent);

        // Drops log entries from earlier rows, so the count below belongs to this text.
        engine::Debug::ClearCaptured();
        d.SetNoForcedAdsPurchaseType(c.text);
        EXPECT_EQ(d.NoForcedAdsState(), c.state);
        // The repeated read is deliberate: the warning must come from the first read and not again
        // from the second.
        EXPECT_EQ(d.NoForcedAdsState(), c.state);
        // All four unknown texts expect a warning on the same DataManager, so the once-only rule
        // applies per text and not per launch.
        size_t warnings = 0;
        for (const engine::LogEntry& e : engine::Debug::Captured())
            warnings += e.type == engine::LogType::Warning && e.message.find("NoForcedAdsPurchaseType") != std::string::npos;
        EXPECT_EQ(warnings, c.state == State::Unknown ? 1u : 0u) << "an unknown text warns once, a known one never";

        if (c.state == State::Unknown) {
            // Unknown has no text of its own and shares the empty text with None. Writing it would
            // make the saved state read as None, which does not count as owned; hence the setter
            // refuses.
            EXPECT_STREQ(IAPTypes::NoForcedAdsStateText(c.state), "");
            d.SetNoForcedAdsState(State::Unknown);
            EXPECT_EQ(ObscuredRaw("NoForcedAdsPurchaseType"), std::string("string:") + c.text) << "refused, kept";
            EXPECT_TRUE(engine::Debug::CapturedContains(engine::LogType::Error, "SetNoForcedAdsState"));
        } else {
            EXPECT_STREQ(IAPTypes::NoForcedAdsStateText(c.state), c.text);
            // Puts a different text in place first, so the final check can pass only if
            // SetNoForcedAdsState really wrote its own.
            d.SetNoForcedAdsPurchaseType("Subscription");
            d.SetNoForcedAdsState(c.state);
            EXPECT_EQ(ObscuredRaw("NoForcedAdsPurchaseType"), std::string("string:") + c.text);
        }
    }
}

TEST_F(DataManagerTest, TimeOffsetKeepsWholeSecondsTowardZero) {
    DataManager& d = DataManager::Instance();
    // Fractions are cut toward zero, so -90.9 becomes -90 and not -91, and 0.999 becomes 0.
    // Amounts beyond the int range stop at INT_MAX or INT_MIN instead of wrapping round.
    struct Case {
        double seconds;
        int stored;
    } cases[] = {{90.9, 90}, {-90.9, -90}, {0.999, 0}, {3600, 3600}, {1e12, INT_MAX}, {-1e12, INT_MIN}};
    for (const auto& c : cases) {
        d.SetTimeOffset(TimeSpan::FromSeconds(c.seconds));
        EXPECT_EQ(ObscuredRaw("TimeOffsetSeconds"), "int:" + std::to_string(c.stored)) << c.seconds;
        // The stored seconds are widened to 64 bits before multiplying, because the tick count for
        // INT_MAX seconds is far beyond an int.
        EXPECT_EQ(d.TimeOffset(), TimeSpan(static_cast<int64_t>(c.stored) * TimeSpan::TicksPerSecond));
    }
}

TEST_F(DataManagerTest, IntTimeTablesUseCapitalKeyAndValueNames) {
    DataManager& d = DataManager::Instance();
    // Keys are given out of order, 30 before 10, and must keep that order in the numbered entries
    // and on reading. The table is a sequence of pairs, not a sorted map.
    const DataManager::IntTimeDict dict = {{30, DateTime(2024, 1, 2, 3, 4, 5)}, {10, DateTime(2023, 12, 31, 23, 59, 59)}};
    d.SetClassicTrophyDict(dict);
    // A table is spread over a count key plus one key and one value entry per index, all sharing
    // the table's name as prefix.
    EXPECT_EQ(PlainRaw("ClassicTrophyDict_Count"), "int:2");
    EXPECT_EQ(PlainRaw("ClassicTrophyDict_Key_0"), "int:30");
    EXPECT_EQ(PlainRaw("ClassicTrophyDict_Value_0"), "string:2024-01-02 03:04:05");
    EXPECT_EQ(PlainRaw("ClassicTrophyDict_Key_1"), "int:10");
    EXPECT_EQ(PlainRaw("ClassicTrophyDict_Value_1"), "string:2023-12-31 23:59:59");
    EXPECT_EQ(d.ClassicTrophyDict(), dict);
    // The other table has its own prefix, so filling the classic one must not make entries appear
    // here.
    EXPECT_TRUE(d.ChallengeTrophyDict().empty());

    // A damaged table that repeats a key keeps the first entry and says so.
    PlayerPrefs::SetInt("ChallengeTrophyDict_Count", 3);
    // Entries 0 and 1 both use key 5, while the count of 3 also promises an entry 2 that is not
    // stored.
    PlayerPrefs::SetInt("ChallengeTrophyDict_Key_0", 5);
    PlayerPrefs::SetString("ChallengeTrophyDict_Value_0", "2024-01-01 00:00:00");
    PlayerPrefs::SetInt("ChallengeTrophyDict_Key_1", 5);
    PlayerPrefs::SetString("ChallengeTrophyDict_Value_1", "2025-01-01 00:00:00");
    const auto read = d.ChallengeTrophyDict();
    // Three entries were promised and one repeat is dropped, leaving two. The assert guards the
    // indexing that follows.
    ASSERT_EQ(read.size(), 2u);  // entry 2 is missing: key 0, never
    // The 2024 date comes from entry 0; the 2025 date of the repeated key is discarded.
    EXPECT_EQ(read[0], std::make_pair(5, DateTime(2024, 1, 1)));
    EXPECT_EQ(read[1], std::make_pair(0, DateTime::MinValue()));
    EXPECT_TRUE(engine::Debug::CapturedContains(engine::LogType::Warning, "repeats the key 5"));
}

TEST_F(DataManagerTest, SettersWithEffects) {
    DataManager& d = DataManager::Instance();
    int reports = 0;
    // A static hook that can be set before any instance exists, which the migration test uses to
    // observe writes made during creation.
    DataManager::CoinCollectReporter = [&] { ++reports; };
    // Coins are reported on a rise: 0 to 100 reports, writing 100 again or dropping to 80 does
    // not, and 101 reports again.
    d.SetDiamond(100);
    EXPECT_EQ(reports, 1);
    d.SetDiamond(100);
    d.SetDiamond(80);
    EXPECT_EQ(reports, 1);
    d.SetDiamond(101);
    EXPECT_EQ(reports, 2);
    EXPECT_EQ(d.Diamond(), 101);

    int stageChanges = 0, ticketChanges = 0;
    d.OnAdventureStageChanged.Add(&stageChanges, [&] { ++stageChanges; });
    d.OnAdventureTicketNumChanged.Add(&ticketChanges, [&] { ++ticketChanges; });
    // Unlike the coin hook, the stage event fires on each write, so setting 1 twice counts twice.
    d.SetAdventureStage(1);
    d.SetAdventureStage(1);
    d.SetAdventureTicketNum(3);
    EXPECT_EQ(stageChanges, 2);
    EXPECT_EQ(ticketChanges, 1);

    // The no-ads state raises its change on every write, changed or not.
    int noAdsChanges = 0;
    IAPManager::Instance().onNoForcedAdsStateChanged.Add(&noAdsChanges, [&] { ++noAdsChanges; });
    d.SetNoForcedAdsPurchaseType("NonConsumable");
    d.SetNoForcedAdsPurchaseType("NonConsumable");
    EXPECT_EQ(noAdsChanges, 2);
    EXPECT_EQ(d.TotalSkipTicket(), 0);
    d.SetSkipTicket(3);
    d.SetFreeSkipTicket(2);
    EXPECT_EQ(d.TotalSkipTicket(), 5);
    // Adding the 2 free tickets to INT_MAX would overflow a signed int, so the total has to stop
    // at the maximum.
    d.SetSkipTicket(std::numeric_limits<int>::max());
    EXPECT_EQ(d.TotalSkipTicket(), std::numeric_limits<int>::max()) << "the total saturates";
}

TEST_F(DataManagerTest, LevelAndExtraTubeFlagFollowTheGameMode) {
    DataManager& d = DataManager::Instance();
    d.SetClassicLevel(12);
    d.SetChallengeLevel(4);
    d.guideLevel = 3;
    // Supplies the adventure level from outside DataManager. The value 9 differs from the other
    // modes' levels, so a mix-up between modes would show.
    DataManager::AdventureRealLevelSource = [] { return 9; };

    // In guide mode the level comes from the guideLevel field and there is no extra-tube flag:
    // reads give false and writes change none of the three stored flags.
    d.GameMode = Mode::GUIDE;
    EXPECT_EQ(d.Level(), 3);
    EXPECT_FALSE(d.IsPropAddUsed());
    d.SetIsPropAddUsed(true);  // ignored
    EXPECT_FALSE(d.IsClassicPropAddUsed() || d.IsChallengePropAddUsed() || d.IsAdventurePropAddUsed());
    d.SetLevel(5);
    EXPECT_EQ(d.guideLevel, 5);

    d.GameMode = Mode::CLASSIC;
    EXPECT_EQ(d.Level(), 12);
    d.SetLevel(13);
    // Level 13 is stored as 12, so SetLevel applies the same shift as SetClassicLevel.
    EXPECT_EQ(ObscuredRaw("ClassicLevel"), "int:12");
    d.SetIsPropAddUsed(true);
    // The classic flag is stored under "AddReserve", unlike the challenge and adventure flags,
    // whose keys match their names.
    EXPECT_EQ(PlainRaw("AddReserve"), "int:1");

    d.GameMode = Mode::CHALLENGE;
    EXPECT_EQ(d.Level(), 4);
    d.SetIsPropAddUsed(true);
    EXPECT_TRUE(d.IsChallengePropAddUsed());
    EXPECT_FALSE(d.IsAdventurePropAddUsed());

    d.GameMode = Mode::ADVENTURE;
    EXPECT_EQ(d.Level(), 9);
    // Copies the whole table, so the comparison after SetLevel catches a write to any obscured
    // key, not just to the two level keys.
    const auto before = obscured_->table;
    d.SetLevel(5);  // the adventure keeps its own progress
    EXPECT_EQ(obscured_->table, before);
    EXPECT_EQ(d.ClassicLevel(), 13);
    EXPECT_EQ(d.ChallengeLevel(), 4);
    d.SetIsPropAddUsed(true);
    EXPECT_TRUE(d.IsAdventurePropAddUsed());

    // Without a source the adventure level reads as 0 instead of calling an empty function.
    DataManager::AdventureRealLevelSource = nullptr;
    EXPECT_EQ(d.Level(), 0);
}

TEST_F(DataManagerTest, IncLevelAdvancesTheCountersOfTheCurrentMode) {
    DataManager& d = DataManager::Instance();
    d.SetClassicLevel(5);
    d.SetChallengeLevel(2);
    // Each row lists all the obscured keys its mode may change, with their values after one
    // IncLevel. Classic level 5 is stored as 4 and becomes 5, and its daily counter goes from
    // absent to 1.
    struct Case {
        Mode mode;
        std::vector<std::pair<const char*, std::string>> changed;
    };
    const std::vector<Case> cases = {
        {Mode::GUIDE, {}},
        {Mode::CLASSIC, {{"ClassicLevel", "int:5"}, {"DailyClassicLevelFinished", "int:1"}}},
        {Mode::CHALLENGE, {{"ChallengeLevel", "int:2"}, {"DailyChallengeLevelFinished", "int:1"}}},
        {Mode::ADVENTURE, {{"DailyAdventureLevelFinished", "int:1"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        d.GameMode = c.mode;
        // A mutable copy, because the keys expected to change are removed from it before the
        // comparison.
        auto before = obscured_->table;
        const int guideBefore = d.guideLevel;
        const int adventureWonBefore = d.AdventureLevelFinished();
        d.IncLevel();
        for (const auto& [key, value] : c.changed) {
            EXPECT_EQ(ObscuredRaw(key), value) << key;
            // Taken out of both copies: a level key exists beforehand with another value, while a
            // daily counter may not exist yet. What remains must match exactly.
            before.erase(key);
        }
        auto after = obscured_->table;
        for (const auto& [key, value] : c.changed) after.erase(key);
        EXPECT_EQ(after, before) << "other obscured keys changed";
        // guideLevel and the adventure win count live outside the obscured table, so the
        // comparison above cannot see them and they need checks of their own.
        EXPECT_EQ(d.guideLevel, guideBefore + (c.mode == Mode::GUIDE ? 1 : 0));
        EXPECT_EQ(d.AdventureLevelFinished(), adventureWonBefore + (c.mode == Mode::ADVENTURE ? 1 : 0));
    }
    EXPECT_EQ(d.ClassicLevel(), 6);
    EXPECT_EQ(d.ChallengeLevel(), 3);
    // The highest-level value is separate from the current level, so code that advances a level
    // must raise it in a step of its own.
    EXPECT_EQ(d.ClassicLevelMax(), 1);  // not advanced here
    EXPECT_EQ(PlainRaw("AdventureLevelFinished"), "int:1");
}

TEST_F(DataManagerTest, SkipTicketGuideIsDueOnlyInsideItsRange) {
    DataManager& d = DataManager::Instance();
    // Each row sets all the inputs again, so no row depends on the state an earlier one left
    // behind.
    struct Case {
        const char* name;
        Mode mode;
        int initNum;
        int popupLevel;
        int classicLevel;
        bool freeClaimed;
        bool purchased;
        bool due;
    };
    // The guide is due when the initial number is from 1 to 98, the popup level is at least 1 and
    // has been reached, the mode is not GUIDE, and no ticket was claimed or bought. Each refusing
    // row breaks just one of these conditions, so a failure points to its rule.
    const Case cases[] = {
        {"defaults at level 10", Mode::CLASSIC, 1, 10, 10, false, false, true},
        {"one level early", Mode::CLASSIC, 1, 10, 9, false, false, false},
        {"init 98", Mode::CLASSIC, 98, 10, 10, false, false, true},
        {"init 99", Mode::CLASSIC, 99, 10, 10, false, false, false},
        {"init 0", Mode::CLASSIC, 0, 10, 10, false, false, false},
        {"popup level 1", Mode::CHALLENGE, 1, 1, 1, false, false, true},
        {"popup level 0", Mode::CLASSIC, 1, 0, 50, false, false, false},
        {"guide", Mode::GUIDE, 1, 10, 20, false, false, false},
        {"free ticket claimed", Mode::CLASSIC, 1, 10, 20, true, false, false},
        {"tickets bought", Mode::CLASSIC, 1, 10, 20, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        d.GameMode = c.mode;
        // RemoteConfigData() gives access to the live record, so these assignments take effect on
        // the next call without a reload.
        d.RemoteConfigData().skip_ticket_init_num = c.initNum;
        d.RemoteConfigData().skip_ticket_popup_level = c.popupLevel;
        d.SetClassicLevel(c.classicLevel);
        d.SetIsFreeSkipTicketClaimed(c.freeClaimed);
        d.SetIsSkipTicketIapPurchased(c.purchased);
        int calls = 0;
        EXPECT_EQ(d.TryPopupSkipTicketGuide([&] { ++calls; }), c.due);
        // The action has already run when the call returns, once if the guide is due and not at
        // all otherwise.
        EXPECT_EQ(calls, c.due ? 1 : 0);
        EXPECT_EQ(d.TryPopupSkipTicketGuide(nullptr), c.due);  // no action: still answers
    }
}

TEST_F(DataManagerTest, UserLifecycleDayCountsLocalMidnights) {
    // Local time is two hours ahead of the clock, so local midnight falls at 22:00 on the manual
    // clock. The first-open time is given in local time.
    engine::Clock::SetFixedUtcOffset(TimeSpan(2, 0, 0));
    DataManager& d = DataManager::Instance();
    // First open at 23:50 local time.
    d.SetFirstOpenTime(DateTime(2024, 3, 5, 23, 50, 0));
    engine::Clock::SetManual(DateTime(2024, 3, 5, 21, 55, 0));  // 23:55 local
    EXPECT_EQ(d.UserLifecycleDay(), 0);
    // About ten minutes after the first open the day is already 1: the count follows calendar
    // dates, not spans of 24 hours.
    engine::Clock::SetManual(DateTime(2024, 3, 5, 22, 0, 1));  // 00:00:01 local, next day
    EXPECT_EQ(d.UserLifecycleDay(), 1);
    // This is 22:00 local on 9 March, less than four full days after the first open, yet the date
    // difference 9 - 5 gives 4.
    engine::Clock::SetManual(DateTime(2024, 3, 9, 20, 0, 0));
    EXPECT_EQ(d.UserLifecycleDay(), 4);
    // A first open after today (a clock set back) counts as 0.
    d.SetFirstOpenTime(DateTime(2024, 3, 20, 8, 0, 0));
    // The plain date difference would be 9 - 20 = -11; the result is held at 0.
    EXPECT_EQ(d.UserLifecycleDay(), 0);
}

// ---- Popup-analytics session ----------------------------------------------------------------

TEST_F(DataManagerTest, PopupSessionExpiresAfterExactlyThirtyMinutesIdle) {
    DataManager& d = DataManager::Instance();
    // The manual clock stands still during this test, so this value equals the time DataManager
    // sees, and limits can be checked to the millisecond.
    const int64_t now = TimerManager::LocalTimeToUnixTimeMilliseconds();
    struct Case {
        const char* name;
        std::string storedId;
        std::string storedLastActive;
        bool newSession;
    };
    // The limit is 30 * 60 * 1000 = 1,800,000 ms, and reaching it exactly already expires the
    // session. A missing id or an unreadable time also starts a new one. The last row matters for
    // the arithmetic: now minus INT64_MIN does not fit in 64 bits, yet it must still count as long
    // idle, while a time in the future keeps the session.
    const Case cases[] = {
        {"29:59.999 idle", "111", std::to_string(now - 1'799'999), false},
        {"30:00 idle", "111", std::to_string(now - 1'800'000), true},
        {"no id", "", std::to_string(now - 1000), true},
        {"unreadable last active", "111", "yesterday", true},
        {"last active with two signs", "111", "+-" + std::to_string(now - 1000), true},
        {"last active with white space around", "111", " " + std::to_string(now - 1000) + "\t", false},
        {"last active far in the future", "111", std::to_string(INT64_MAX), false},
        {"last active far in the past", "111", std::to_string(INT64_MIN), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        d.SetFirebasePopupSessionId(c.storedId);
        d.SetFirebasePopupSessionLastActiveTime(c.storedLastActive);
        d.InitializeFirebasePopupSession();
        // A new session takes the current time in milliseconds as its id; a surviving one keeps
        // the stored id.
        EXPECT_EQ(d.FirebasePopupSessionId(), c.newSession ? std::to_string(now) : c.storedId);
        // The last-active time is stamped either way, so continuing a session also restarts its
        // idle period.
        EXPECT_EQ(d.FirebasePopupSessionLastActiveTime(), std::to_string(now));
    }
}

TEST_F(DataManagerTest, PopupDisplayCountsRestartInEachSession) {
    DataManager& d = DataManager::Instance();  // creation opens a session
    const std::string session = d.FirebasePopupSessionId();
    EXPECT_EQ(session, std::to_string(TimerManager::LocalTimeToUnixTimeMilliseconds()));

    // Counted 7 in an earlier session.
    PlayerPrefs::SetInt("FirebasePopupDisplayCount_LevelWinPopup", 7);
    // Each popup's count is stored beside the id of the session it was counted in. As "12345" is
    // not the current session, the stored 7 is ignored and the next count is 1, not 8.
    PlayerPrefs::SetString("FirebasePopupDisplayCountSession_LevelWinPopup", "12345");
    EXPECT_EQ(d.GetNextFirebasePopupDisplayCount("LevelWinPopup"), 1);
    EXPECT_EQ(d.GetNextFirebasePopupDisplayCount("LevelWinPopup"), 2);
    // Counts are kept per popup name, so this one starts at 1 although another popup already
    // stands at 2.
    EXPECT_EQ(d.GetNextFirebasePopupDisplayCount("SettingsPopup"), 1);
    EXPECT_EQ(PlainRaw("FirebasePopupDisplayCount_LevelWinPopup"), "int:2");
    EXPECT_EQ(PlainRaw("FirebasePopupDisplayCountSession_LevelWinPopup"), "string:" + session);

    // An empty name would produce a key made of the bare prefix. Comparing its presence before and
    // after shows that the refused call, which returns 0, leaves no such key.
    const bool before = PlayerPrefs::HasKey("FirebasePopupDisplayCount_");
    EXPECT_EQ(d.GetNextFirebasePopupDisplayCount(""), 0);
    EXPECT_EQ(PlayerPrefs::HasKey("FirebasePopupDisplayCount_"), before);

    // Activity refreshes the last-active time but never the session.
    engine::Clock::Advance(TimeSpan::FromHours(2));
    // Two hours is well past the idle limit, but this call only stamps the time. Expiry is decided
    // in InitializeFirebasePopupSession, so the id stays and the next count continues at 3.
    d.RefreshFirebasePopupSessionLastActiveTime();
    EXPECT_EQ(d.FirebasePopupSessionLastActiveTime(), std::to_string(TimerManager::LocalTimeToUnixTimeMilliseconds()));
    EXPECT_EQ(d.FirebasePopupSessionId(), session);
    EXPECT_EQ(d.GetNextFirebasePopupDisplayCount("LevelWinPopup"), 3);
}

// ---- Migration ------------------------------------------------------------------------------

TEST_F(DataManagerTest, MigrationCopiesLegacyKeysOnce) {
    // The old keys and both listeners must be in place before the first Instance() call, because
    // the copying happens inside it.
    WriteLegacyProgress();
    int reports = 0;
    DataManager::CoinCollectReporter = [&] { ++reports; };
    int noAdsChanges = 0;
    IAPManager::Instance().onNoForcedAdsStateChanged.Add(&noAdsChanges, [&] { ++noAdsChanges; });

    DataManager& d = DataManager::Instance();  // the creation step migrates
    EXPECT_EQ(ObscuredRaw("IsMigrated"), "bool:true");
    // The raw level is copied without a shift, since both forms count from 0: 41 in the store
    // reads as level 42.
    EXPECT_EQ(ObscuredRaw("ClassicLevel"), "int:41");
    EXPECT_EQ(d.ClassicLevel(), 42);
    EXPECT_EQ(ObscuredRaw("ChallengeLevel"), "int:6");
    EXPECT_EQ(ObscuredRaw("ChallengeLevelMax"), "int:9");
    EXPECT_EQ(ObscuredRaw("Diamond"), "int:750");
    // Migrated coins trigger the same reporter as SetDiamond, once for the whole amount.
    EXPECT_EQ(reports, 1);
    EXPECT_EQ(ObscuredRaw("NoForcedAdsPurchaseType"), "string:legacy");
    EXPECT_EQ(noAdsChanges, 1);
    EXPECT_EQ(ObscuredRaw("BoosterHintNum"), "int:4");
    EXPECT_EQ(ObscuredRaw("BoosterTubeNum"), "int:2");
    EXPECT_EQ(ObscuredRaw("BoosterUndoNum"), "int:3");
    for (const char* key : kLegacyKeys) EXPECT_EQ(PlainRaw(key), "absent") << key << ": copied, then deleted";
    EXPECT_GE(obscured_->saves, 1) << "the copies were saved before the legacy keys went";

    // A later creation changes nothing, whatever the legacy keys hold now.
    PlayerPrefs::SetInt("GameLevel", 80);
    // Different values are planted under old keys, so a second copy would overwrite the migrated
    // ones and be noticed.
    PlayerPrefs::SetInt("Diamond", 9999);
    const auto before = obscured_->table;
    // The obscured table survives the relaunch and with it the IsMigrated mark, on which a second
    // migration depends.
    Relaunch();
    DataManager& again = DataManager::Instance();
    EXPECT_EQ(again.ClassicLevel(), 42);
    EXPECT_EQ(again.Diamond(), 750);
    EXPECT_EQ(obscured_->table.at("ClassicLevel"), before.at("ClassicLevel"));
    EXPECT_EQ(reports, 1);
}

TEST_F(DataManagerTest, MigrationSkipsZeroValuesAndLevelOne) {
    PlayerPrefs::SetInt("GameLevel", 0);  // level 1
    PlayerPrefs::SetInt("ChallengeCurrentLevel", 1);  // level 2
    PlayerPrefs::SetInt("Diamond", 0);
    PlayerPrefs::SetInt("IsNonConsumableItemUnlocked", 0);
    // Called just for its creation step; the result is not needed.
    DataManager::Instance();
    // A zero is not copied, so the key stays absent instead of holding "int:0". The getter reports
    // level 1 in both situations.
    EXPECT_EQ(ObscuredRaw("ClassicLevel"), "absent");
    EXPECT_EQ(ObscuredRaw("ChallengeLevel"), "int:1");
    for (const char* key : {"ChallengeLevelMax", "Diamond", "NoForcedAdsPurchaseType", "BoosterHintNum",
                            "BoosterTubeNum", "BoosterUndoNum"})
        EXPECT_EQ(ObscuredRaw(key), "absent") << key;
}

TEST_F(DataManagerTest, FreshInstallMigrationLeavesEveryCounterAtItsDefault) {
    DataManager& d = DataManager::Instance();
    EXPECT_EQ(d.ClassicLevel(), 1);
    EXPECT_EQ(d.Diamond(), 0);
    EXPECT_EQ(d.NoForcedAdsPurchaseType(), "");
    // The mark is set even when there was nothing to copy, so later launches skip the migration as
    // well.
    EXPECT_TRUE(d.IsMigrated());
}

// ---- Creation step and first frame ----------------------------------------------------------

TEST_F(DataManagerTest, CreationLoadsTheRecordBuildsTheStartConfigAndOpensTheSession) {
    // Must be stored before Instance(), since the creation step is what loads the record.
    PlayerPrefs::SetInt("RemoteConfigData_RemoteConfigData_Int32_undo_price", 99);
    DataManager& d = DataManager::Instance();
    EXPECT_EQ(d.RemoteConfigData().undo_price, 99);
    // The start config takes its price from the loaded record, so the record has to be read before
    // the config is built; the reverse order would lose the stored 99.
    EXPECT_EQ(d.GameStartConfigs().BoosterUndoPrice, 99);
    EXPECT_EQ(d.GameStartConfigs().LevelWinRewardBase, 50);
    EXPECT_FALSE(d.FirebasePopupSessionId().empty());
    // Creation leaves this flag false; it becomes true when a caller sets it.
    EXPECT_FALSE(d.IsLoadFinished());
    d.SetIsLoadFinished(true);
    EXPECT_TRUE(d.IsLoadFinished());
}

TEST_F(DataManagerTest, CreationMarksTheDailyTaskTutorialSeenAfterAChallengeWin) {
    struct Case {
        int storedChallenge;  // 0-based
        bool finished;
    } cases[] = {{0, false}, {1, true}, {5, true}};
    for (const auto& c : cases) {
        // The mark is made during creation, so each row needs a fresh instance.
        Relaunch();
        // Without clearing, the mark from one row would still be there in the next. It has to
        // happen before Instance(), together with the new challenge value.
        obscured_->table.clear();
        obscured_->SetInt("ChallengeLevel", c.storedChallenge);
        DataManager::Instance();
        // A stored 1 is challenge level 2, meaning one win. With no win the key must stay absent,
        // not hold a false.
        EXPECT_EQ(ObscuredRaw("IsDailyTaskTutorialFinished"), c.finished ? "bool:true" : "absent") << c.storedChallenge;
    }
}

TEST_F(DataManagerTest, FirstFrameClaimsFreeLivesAndOnEveryTick) {
    int claims = 0;
    DataManager::FreeLiveHeartsClaimer = [&] { ++claims; };
    // Creating both objects must not claim yet; the first claim waits for a frame.
    DataManager::Instance();
    TimerManager::Instance();
    EXPECT_EQ(claims, 0);
    Step(1, 0.02);
    EXPECT_EQ(claims, 1);
    // 0.2 s of game time later the tick claims again.
    Step(10, 0.02);
    EXPECT_EQ(claims, 2);
    // Ten frames of 0.02 s make another 0.2 s, which shows that the tick repeats and does not fire
    // just once.
    Step(10, 0.02);
    EXPECT_EQ(claims, 3);
}

TEST_F(DataManagerTest, ThemeTables) {
    // Themes are numbered 0 to 30, hence 31 entries. Theme 0 has neither condition; theme i from 1
    // on has adventure level i for both.
    EXPECT_EQ(DataManager::ContentThemeExpInfoDict.size(), 31u);
    const auto& zero = DataManager::ContentThemeExpInfoDict.at(0);
    EXPECT_FALSE(zero.UnlockCondition || zero.ExpCondition);
    for (int i = 1; i <= 30; ++i) {
        const auto& info = DataManager::ContentThemeExpInfoDict.at(i);
        const DataManager::ThemeCondition expected{Mode::ADVENTURE, i};
        EXPECT_EQ(info.UnlockCondition, expected);
        EXPECT_EQ(info.ExpCondition, expected);
    }
    // The special themes use numbers 31 and 32, right after the regular ones, so the two tables do
    // not overlap.
    ASSERT_EQ(DataManager::SpecialBallThemeInfoDict.size(), 2u);
    EXPECT_EQ(DataManager::SpecialBallThemeInfoDict.at(31).LockReminderText,
              "Purchase the Sort Cup Bundle to unlock this theme");
    EXPECT_EQ(DataManager::SpecialBallThemeInfoDict.at(32).LockReminderText,
              "Purchase the Sort Bowl Bundle to unlock this theme");
    EXPECT_EQ(DataManager::SpecialBallThemeInfoDict.at(32).LockText, "Exclusive\r\nTheme");
    EXPECT_EQ(DataManager::SpecialBallThemeInfoDict.at(31).UnlockCondition,
              DataManager::SpecialBallThemeUnlockCondition::IAP);
    // The swap is listed in both directions, so a lookup from either theme finds the other.
    EXPECT_EQ(DataManager::ContentThemeSwapDict, (std::map<int, int>{{1, 6}, {6, 1}}));

    const auto& byMode = DataManager::Instance().GameModeLevelContentThemeExpDict();
    // The by-mode table is the reverse view of the theme conditions: mode, then level, then theme.
    // As those conditions all name the adventure, no other mode has an entry, and theme 0 adds
    // nothing.
    ASSERT_EQ(byMode.size(), 1u);
    const auto& adventure = byMode.at(Mode::ADVENTURE);
    ASSERT_EQ(adventure.size(), 30u);
    for (int i = 1; i <= 30; ++i) EXPECT_EQ(adventure.at(i), i);
}

TEST_F(DataManagerTest, PlainDateHelpersAndKeysOfEarlierVersionsStayUntouched) {
    // The date helpers are static and work directly on the plain store, so they are used here
    // before any instance exists.
    DataManager::SetDateTime("SomeDate", DateTime(2024, 12, 31, 23, 59, 59));
    EXPECT_EQ(PlainRaw("SomeDate"), "string:2024-12-31 23:59:59");
    EXPECT_EQ(DataManager::GetDateTime("SomeDate"), DateTime(2024, 12, 31, 23, 59, 59));
    EXPECT_EQ(DataManager::GetDateTime("Missing"), DateTime::MinValue());
    EXPECT_EQ(DataManager::GetStringFromDateTime(DateTime(2024, 3, 5, 4, 7, 9)), "2024-03-05 04:07:09");
    // The hour has one digit, and the pattern needs two, so the text is rejected and gives the
    // minimum date.
    EXPECT_EQ(DataManager::GetDateTimeFromString("2024-03-05 4:07:09"), DateTime::MinValue());

    DataManager& d = DataManager::Instance();
    // Creating DataManager must not bring these keys into being, not even with default values.
    for (const char* key : {"LastSignTime", "LastTaskTime", "ConsecutiveSignDay", "DailyPassLevel", "DailyChangeTheme",
                            "DailyTaskFinishedIndexListStr", "IsMainSceneShowed", "ChallengeSeasonIndex",
                            "ChallengeSeasonEndTime"})
        EXPECT_FALSE(PlayerPrefs::HasKey(key)) << key;
    (void)d;
}
