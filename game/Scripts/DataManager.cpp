/*
 * Keeps the player's saved state behind typed getters and setters over two stores: an obscured
 * one, holding among others progress, currency and purchases, and the plain PlayerPrefs, holding
 * settings, popup counters and the legacy values. Dates and lists travel as text through the
 * encoders near the top, and the properties read their store at the call instead of holding a
 * copy. Rules built on these properties pick the level by game mode, decide theme ownership and
 * choose the day's automatic purchase popup. At wake the legacy values are migrated first, then
 * the remote configuration is loaded and turned into a GameStartConfig, whose holiday part may
 * write the saved bundle records. Other managers are reached through function slots, each tested
 * before it is called.
 */
#include "Scripts/DataManager.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "Scripts/CustomDateTime.h"
#include "Scripts/Obscure/Obscured.h"
#include "Scripts/TimerManager.h"
#include "engine/Debug.h"
#include "engine/Parse.h"
#include "engine/PlayerPrefs.h"
#include "engine/Runtime.h"
#include "engine/Saturating.h"
#include "engine/TextFormat.h"
#include "services/ObscuredPrefs.h"

using engine::DateTime;
using engine::PlayerPrefs;
using engine::TimeSpan;
using Mode = MapManager::GameMode;

namespace {

// ---- Encodings ----------------------------------------------------------------------------------

// 1-based level over a 0-based counter (saturating at the ends of int).
int FromStoredLevel(int stored) { return engine::SaturatingAdd(stored, 1); }
// The inverse of FromStoredLevel: level 7 is saved as 6, and a stored 0 reads back as level 1.
// Code that writes the stored counter directly, as IncLevel and MigrateData do, has to work in the
// 0-based form.
int ToStoredLevel(int level) { return engine::SaturatingSub(level, 1); }
// A counter at the largest int stays there instead of wrapping to a negative number, which would
// read as no progress.
int Inc(int v) { return engine::SaturatingAdd(v, 1); }

// A reward count read from the remote configuration: a negative one would take from the player, so
// it reads as 0.
int RemoteReward(const char* key, int value) {
    if (value >= 0) return value;
    // The key goes into the warning text alone; it is not used to look anything up, so callers may
    // pass a pattern that covers several keys.
    engine::Debug::LogWarning(std::string("Remote reward \"") + key + "\" is negative (" + std::to_string(value) +
                              "); 0 is granted instead");
    return 0;
}

// Plain-store boolean: 1 or 0, read as true when above 0.
bool GetPlainBool(std::string_view key) { return PlayerPrefs::GetInt(key, 0) > 0; }
// GetPlainBool tests for above 0, so a stored negative number also reads as false; this setter
// writes just 1 or 0.
void SetPlainBool(std::string_view key, bool v) { PlayerPrefs::SetInt(key, v ? 1 : 0); }

// Inverted switch: stored 0 (or nothing) is on; any other value is off.
bool GetInvertedSwitch(std::string_view key) { return PlayerPrefs::GetInt(key, 0) == 0; }
// Off is written as 1, the opposite of SetPlainBool, so a key must keep to one pair of helpers:
// reading an inverted key with GetPlainBool would turn the setting round.
void SetInvertedSwitch(std::string_view key, bool on) { PlayerPrefs::SetInt(key, on ? 0 : 1); }

// A whole decimal integer with white space around allowed, as the saved texts have always been read.
template <class I>
bool TryParseTrimmed(std::string_view text, I& out) {
    return engine::Parse::TryInteger(engine::Parse::Trim(text), out);
}

// Keeps empty parts: "1##2" gives three parts and "1#" gives two, the last one empty; the callers
// drop what they can't use. Empty text gives no parts at all, not one empty part. The parts are
// views into the given text, so that text must outlive them.
std::vector<std::string_view> SplitHash(std::string_view text) {
    std::vector<std::string_view> parts;
    if (text.empty()) return parts;
    for (;;) {
        size_t at = text.find('#');
        parts.push_back(text.substr(0, at));
        // Without this exit the loop would not end: npos + 1 wraps to 0, so remove_prefix would
        // take nothing away and the last part would be added again and again.
        if (at == std::string_view::npos) break;
        text.remove_prefix(at + 1);
    }
    return parts;
}

bool IsBlank(std::string_view s) { return engine::Parse::Trim(s).empty(); }

}  // namespace

// ---- Static encoders ----------------------------------------------------------------------------

DateTime DataManager::GetDateTimeFromString(std::string_view dateTimeStr) {
    return DateTime::ParseExactOrMin(dateTimeStr, DATE_FORMAT_STRING);
}

// Must write with the same format string that GetDateTimeFromString parses with. A change to the
// format makes the dates already saved on devices unreadable.
std::string DataManager::GetStringFromDateTime(DateTime dateTime) { return dateTime.ToString(DATE_FORMAT_STRING); }

DateTime DataManager::GetDateTime(std::string_view dataName) {
    return GetDateTimeFromString(PlayerPrefs::GetString(dataName, ""));
}

void DataManager::SetDateTime(std::string_view dataName, DateTime value) {
    PlayerPrefs::SetString(dataName, GetStringFromDateTime(value));
}

// A table is spread over several keys: name_Count, then name_Key_0 and name_Value_0, name_Key_1
// and name_Value_1, and so on. A count of 0, a missing count or a negative one gives an empty
// table. A key entry missing below the count reads as key 0. Entries keep their saved order.
DataManager::IntTimeDict DataManager::GetIntTimeDict(std::string_view dataName) {
    const std::string name(dataName);
    IntTimeDict dict;
    const int count = PlayerPrefs::GetInt(name + "_Count", 0);
    for (int i = 0; i < count; ++i) {
        const std::string index = std::to_string(i);
        const int key = PlayerPrefs::GetInt(name + "_Key_" + index, 0);
        const DateTime value = GetDateTime(name + "_Value_" + index);
        bool known = std::any_of(dict.begin(), dict.end(), [&](const auto& e) { return e.first == key; });
        if (known) {
            // A damaged table: the first entry of a key stays.
            engine::Debug::LogWarning("Saved table " + name + " repeats the key " + std::to_string(key) +
                                      " at entry " + index + "; the later entry is ignored.");
            continue;
        }
        dict.emplace_back(key, value);
    }
    return dict;
}

// The reader goes by _Count, so shrinking a table from 3 entries to 1 leaves the old _Key_1 and
// _Key_2 in the store, unread, until a longer table overwrites them. The keys must be unique in
// dict, since GetIntTimeDict keeps just the first entry of a repeated one.
void DataManager::SetIntTimeDict(std::string_view dataName, const IntTimeDict& dict) {
    const std::string name(dataName);
    PlayerPrefs::SetInt(name + "_Count", static_cast<int>(dict.size()));
    for (size_t i = 0; i < dict.size(); ++i) {
        const std::string index = std::to_string(i);
        PlayerPrefs::SetInt(name + "_Key_" + index, dict[i].first);
        SetDateTime(name + "_Value_" + index, dict[i].second);
    }
}

// Skips the parts that are not integers and keeps the rest in order: "3#x# 5 " gives 3 and 5.
// Repeated numbers are kept; callers that need a set remove them themselves.
std::vector<int> DataManager::ParseIntList(std::string_view text) {
    std::vector<int> list;
    for (std::string_view part : SplitHash(text)) {
        int v = 0;
        if (TryParseTrimmed(part, v)) list.push_back(v);
    }
    return list;
}

// The inverse of ParseIntList: 3 and 5 become "3#5", and an empty list becomes empty text, which
// reads back as an empty list.
std::string DataManager::JoinInts(const std::vector<int>& list) {
    std::string s;
    for (size_t i = 0; i < list.size(); ++i) {
        if (i) s += '#';
        s += std::to_string(list[i]);
    }
    return s;
}

// Drops blank parts but leaves white space on the others, so " a" stays " a". An entry that is
// empty or all white space therefore does not survive saving and reading.
std::vector<std::string> DataManager::SplitStringList(std::string_view text) {
    std::vector<std::string> list;
    for (std::string_view part : SplitHash(text))
        if (!IsBlank(part)) list.emplace_back(part);
    return list;
}

// Writes the entries as they are. One that holds a "#" would come back as two, so callers with
// free text must escape it first, as SetExternalOfferGrantedRewardIdList does.
std::string DataManager::JoinStrings(const std::vector<std::string>& list) {
    std::string s;
    for (size_t i = 0; i < list.size(); ++i) {
        if (i) s += '#';
        s += list[i];
    }
    return s;
}

// ---- Obscured store: raw values -----------------------------------------------------------------

int DataManager::AdventureEvent() const { return Obscured::AdventureEvent(); }
void DataManager::SetAdventureEvent(int v) { Obscured::SetAdventureEvent(v); }
int DataManager::AdventureStage() const { return Obscured::AdventureStage(); }
void DataManager::SetAdventureStage(int v) {
    Obscured::SetAdventureStage(v);
    // Raised after the store is written, so a listener that reads AdventureStage sees the new
    // value. It is raised on each call, also when the stage did not change.
    OnAdventureStageChanged.Invoke();
}
int DataManager::AdventureTicketNum() const { return Obscured::AdventureTicketNum(); }
void DataManager::SetAdventureTicketNum(int v) {
    Obscured::SetAdventureTicketNum(v);
    // As with the stage, listeners run after the write and may read the new count; setting the
    // same number again still notifies them.
    OnAdventureTicketNumChanged.Invoke();
}
int DataManager::BoosterHintNum() const { return Obscured::BoosterHintNum(); }
void DataManager::SetBoosterHintNum(int v) { Obscured::SetBoosterHintNum(v); }
int DataManager::BoosterTubeNum() const { return Obscured::BoosterTubeNum(); }
void DataManager::SetBoosterTubeNum(int v) { Obscured::SetBoosterTubeNum(v); }
int DataManager::BoosterUndoNum() const { return Obscured::BoosterUndoNum(); }
void DataManager::SetBoosterUndoNum(int v) { Obscured::SetBoosterUndoNum(v); }
int DataManager::DailyAdventureLevelFinished() const { return Obscured::DailyAdventureLevelFinished(); }
void DataManager::SetDailyAdventureLevelFinished(int v) { Obscured::SetDailyAdventureLevelFinished(v); }
int DataManager::DailyChallengeLevelFinished() const { return Obscured::DailyChallengeLevelFinished(); }
void DataManager::SetDailyChallengeLevelFinished(int v) { Obscured::SetDailyChallengeLevelFinished(v); }
int DataManager::DailyClassicLevelFinished() const { return Obscured::DailyClassicLevelFinished(); }
void DataManager::SetDailyClassicLevelFinished(int v) { Obscured::SetDailyClassicLevelFinished(v); }
int DataManager::Diamond() const { return Obscured::Diamond(); }
void DataManager::SetDiamond(int v) {
    // The old balance has to be read before the write, because the report depends on the direction
    // of the change.
    const int before = Obscured::Diamond();
    Obscured::SetDiamond(v);
    // Reports gains alone: a move from 50 to 70 reports, while a move from 70 to 40, or setting 70
    // again, does not.
    if (v > before && CoinCollectReporter) CoinCollectReporter();
}
int DataManager::DiamondMax() const { return Obscured::DiamondMax(); }
void DataManager::SetDiamondMax(int v) { Obscured::SetDiamondMax(v); }
int DataManager::FreeSkipTicket() const { return Obscured::FreeSkipTicket(); }
void DataManager::SetFreeSkipTicket(int v) { Obscured::SetFreeSkipTicket(v); }
int DataManager::HolidayBundlePurchaseCount() const { return Obscured::HolidayBundlePurchaseCount(); }
void DataManager::SetHolidayBundlePurchaseCount(int v) { Obscured::SetHolidayBundlePurchaseCount(v); }
int DataManager::IapCouponClaimedCount() const { return Obscured::IapCouponClaimedCount(); }
void DataManager::SetIapCouponClaimedCount(int v) { Obscured::SetIapCouponClaimedCount(v); }
int DataManager::IapCouponDiscountPercent() const { return Obscured::IapCouponDiscountPercent(); }
void DataManager::SetIapCouponDiscountPercent(int v) { Obscured::SetIapCouponDiscountPercent(v); }
int DataManager::InterstitialFallbackPopupCount() const { return Obscured::InterstitialFallbackPopupCount(); }
void DataManager::SetInterstitialFallbackPopupCount(int v) { Obscured::SetInterstitialFallbackPopupCount(v); }
int DataManager::LiveHeartNum() const { return Obscured::LiveHeartNum(); }
void DataManager::SetLiveHeartNum(int v) { Obscured::SetLiveHeartNum(v); }
int DataManager::RainbowFestProgress() const { return Obscured::RainbowFestProgress(); }
void DataManager::SetRainbowFestProgress(int v) { Obscured::SetRainbowFestProgress(v); }
int DataManager::RainbowFestSessionCount() const { return Obscured::RainbowFestSessionCount(); }
void DataManager::SetRainbowFestSessionCount(int v) { Obscured::SetRainbowFestSessionCount(v); }
int DataManager::RainbowFestStreakLength() const { return Obscured::RainbowFestStreakLength(); }
void DataManager::SetRainbowFestStreakLength(int v) { Obscured::SetRainbowFestStreakLength(v); }
int DataManager::SkipTicket() const { return Obscured::SkipTicket(); }
void DataManager::SetSkipTicket(int v) { Obscured::SetSkipTicket(v); }
int DataManager::VybsPromotionButtonToShowLevel() const { return Obscured::VybsPromotionButtonToShowLevel(); }
void DataManager::SetVybsPromotionButtonToShowLevel(int v) { Obscured::SetVybsPromotionButtonToShowLevel(v); }

bool DataManager::AlmediaLinked() const { return Obscured::AlmediaLinked(); }
void DataManager::SetAlmediaLinked(bool v) { Obscured::SetAlmediaLinked(v); }
bool DataManager::DailyTaskCompleteAll() const { return Obscured::DailyTaskCompleteAll(); }
void DataManager::SetDailyTaskCompleteAll(bool v) { Obscured::SetDailyTaskCompleteAll(v); }
bool DataManager::IsDailyTaskTutorialFinished() const { return Obscured::IsDailyTaskTutorialFinished(); }
void DataManager::SetIsDailyTaskTutorialFinished(bool v) { Obscured::SetIsDailyTaskTutorialFinished(v); }
bool DataManager::IsDailyTaskTutorialTagClicked() const { return Obscured::IsDailyTaskTutorialTagClicked(); }
void DataManager::SetIsDailyTaskTutorialTagClicked(bool v) { Obscured::SetIsDailyTaskTutorialTagClicked(v); }
bool DataManager::IsFreeSkipTicketClaimed() const { return Obscured::IsFreeSkipTicketClaimed(); }
void DataManager::SetIsFreeSkipTicketClaimed(bool v) { Obscured::SetIsFreeSkipTicketClaimed(v); }
bool DataManager::IsMigrated() const { return Obscured::IsMigrated(); }
void DataManager::SetIsMigrated(bool v) { Obscured::SetIsMigrated(v); }
bool DataManager::IsNoAdsChoicePopupResolved() const { return Obscured::IsNoAdsChoicePopupResolved(); }
void DataManager::SetIsNoAdsChoicePopupResolved(bool v) { Obscured::SetIsNoAdsChoicePopupResolved(v); }
bool DataManager::IsRainbowFestActive() const { return Obscured::IsRainbowFestActive(); }
void DataManager::SetIsRainbowFestActive(bool v) { Obscured::SetIsRainbowFestActive(v); }
bool DataManager::IsRainbowFestUnlocked() const { return Obscured::IsRainbowFestUnlocked(); }
void DataManager::SetIsRainbowFestUnlocked(bool v) { Obscured::SetIsRainbowFestUnlocked(v); }
bool DataManager::IsSkipTicketIapPurchased() const { return Obscured::IsSkipTicketIapPurchased(); }
void DataManager::SetIsSkipTicketIapPurchased(bool v) { Obscured::SetIsSkipTicketIapPurchased(v); }
bool DataManager::IsSkipTicketIapSatisfied() const { return Obscured::IsSkipTicketIapSatisfied(); }
void DataManager::SetIsSkipTicketIapSatisfied(bool v) { Obscured::SetIsSkipTicketIapSatisfied(v); }
bool DataManager::MistplayLinked() const { return Obscured::MistplayLinked(); }
void DataManager::SetMistplayLinked(bool v) { Obscured::SetMistplayLinked(v); }
bool DataManager::VybsLinked() const { return Obscured::VybsLinked(); }
void DataManager::SetVybsLinked(bool v) { Obscured::SetVybsLinked(v); }
bool DataManager::VybsShown() const { return Obscured::VybsShown(); }
void DataManager::SetVybsShown(bool v) { Obscured::SetVybsShown(v); }

std::string DataManager::HolidayBundlePurchaseTypeStr() const { return Obscured::HolidayBundlePurchaseTypeStr(); }
void DataManager::SetHolidayBundlePurchaseTypeStr(std::string_view v) { Obscured::SetHolidayBundlePurchaseTypeStr(std::string(v)); }
std::string DataManager::NoForcedAdsPurchaseType() const { return Obscured::NoForcedAdsPurchaseType(); }
void DataManager::SetNoForcedAdsPurchaseType(std::string_view v) {
    // The text is stored before the reporter runs, so a reporter that reads the state back gets
    // the new one.
    Obscured::SetNoForcedAdsPurchaseType(std::string(v));
    // Set while a purchase manager lives; a data write never creates one.
    if (NoForcedAdsStateReporter) NoForcedAdsStateReporter();
}
IAPTypes::NoForcedAdsState DataManager::NoForcedAdsState() const {
    const std::string text = NoForcedAdsPurchaseType();
    const IAPTypes::NoForcedAdsState state = IAPTypes::ParseNoForcedAdsState(text);
    // Read every 200 ms: one warning per text.
    if (state == IAPTypes::NoForcedAdsState::Unknown && text != noForcedAdsWarnedText) {
        // Just the last warned text is remembered, so the repeated reads of one bad text stay
        // silent, while a different unknown text in the store warns again.
        noForcedAdsWarnedText = text;
        engine::Debug::LogWarning("NoForcedAdsPurchaseType \"" + text + "\" is no known state: forced ads stay removed");
    }
    return state;
}
// Saving goes through SetNoForcedAdsPurchaseType, so the reporter is told as well. An Unknown
// state is refused before anything is written; that way a state read from unreadable text can't
// overwrite that text.
void DataManager::SetNoForcedAdsState(IAPTypes::NoForcedAdsState state) {
    if (state == IAPTypes::NoForcedAdsState::Unknown) {
        engine::Debug::LogError("SetNoForcedAdsState: an unknown state has no text to save; the saved state stays");
        return;
    }
    SetNoForcedAdsPurchaseType(IAPTypes::NoForcedAdsStateText(state));
}
std::string DataManager::SpecialBallUnlockStr() const { return Obscured::SpecialBallUnlockStr(); }
void DataManager::SetSpecialBallUnlockStr(std::string_view v) { Obscured::SetSpecialBallUnlockStr(std::string(v)); }
std::string DataManager::PendingHolidayRewardSnapshotJson() const { return Obscured::PendingHolidayRewardSnapshotJson(); }
void DataManager::SetPendingHolidayRewardSnapshotJson(std::string_view v) {
    Obscured::SetPendingHolidayRewardSnapshotJson(std::string(v));  // saves the obscured store
}

// ---- Obscured store: encoded values -------------------------------------------------------------

int DataManager::ClassicLevel() const { return FromStoredLevel(Obscured::ClassicLevel()); }
// Takes the 1-based level the rest of the game uses; the same holds for the three level setters
// below. Passing the raw stored counter here would move the player back by one level.
void DataManager::SetClassicLevel(int v) { Obscured::SetClassicLevel(ToStoredLevel(v)); }
int DataManager::ChallengeLevel() const { return FromStoredLevel(Obscured::ChallengeLevel()); }
void DataManager::SetChallengeLevel(int v) { Obscured::SetChallengeLevel(ToStoredLevel(v)); }
int DataManager::ClassicLevelMax() const { return FromStoredLevel(Obscured::ClassicLevelMax()); }
void DataManager::SetClassicLevelMax(int v) { Obscured::SetClassicLevelMax(ToStoredLevel(v)); }
int DataManager::ChallengeLevelMax() const { return FromStoredLevel(Obscured::ChallengeLevelMax()); }
void DataManager::SetChallengeLevelMax(int v) { Obscured::SetChallengeLevelMax(ToStoredLevel(v)); }

TimeSpan DataManager::TimeOffset() const {
    // The seconds are widened to 64 bits before the multiplication, because a large int count of
    // seconds times the ticks in a second does not fit in an int.
    return TimeSpan(static_cast<int64_t>(Obscured::TimeOffsetSeconds()) * TimeSpan::TicksPerSecond);
}
void DataManager::SetTimeOffset(TimeSpan v) {
    // Whole seconds, truncated toward zero, within int's range.
    int64_t seconds = v.Ticks() / TimeSpan::TicksPerSecond;
    // Without the clamp, the cast to int below would turn an offset beyond int's range into an
    // unrelated number, possibly with the other sign.
    seconds = std::clamp<int64_t>(seconds, INT_MIN, INT_MAX);
    Obscured::SetTimeOffsetSeconds(static_cast<int>(seconds));
}

// Defines the getter and the setter of one date kept as text in the obscured store. Property is
// the name callers use and Key the matching Obscured accessor; both directions go through the
// shared date format.
#define DM_OBSCURED_DATE(Property, Key)                                                                  \
    DateTime DataManager::Property() const { return GetDateTimeFromString(Obscured::Key()); }             \
    void DataManager::Set##Property(DateTime v) { Obscured::Set##Key(GetStringFromDateTime(v)); }
// Each line pairs a property with its Obscured accessor. Pairing two properties with one accessor
// would make them overwrite each other's date.
DM_OBSCURED_DATE(FirstOpenTime, FirstOpenTimeStr)
DM_OBSCURED_DATE(AdventureEndTime, AdventureEndTimeStr)
DM_OBSCURED_DATE(AdventureNextFreeTicketClaimTime, AdventureNextFreeTicketClaimTimeStr)
DM_OBSCURED_DATE(AdventureRewardFreeUndoExpireTime, AdventureRewardFreeUndoExpireTimeStr)
DM_OBSCURED_DATE(DailyTaskFinishedTime, DailyTaskFinishedTimeStr)
DM_OBSCURED_DATE(InterstitialAdDisplayTime, InterstitialAdDisplayTimeStr)
DM_OBSCURED_DATE(NoForcedAdsExpireTime, NoForcedAdsExpireTimeStr)
DM_OBSCURED_DATE(HolidayBundlePurchaseTime, HolidayBundlePurchaseTimeStr)
DM_OBSCURED_DATE(InterstitialFallbackPopupTime, InterstitialFallbackPopupTimeStr)
DM_OBSCURED_DATE(IapCouponDiscountExpireTime, IapCouponDiscountExpireTimeStr)
DM_OBSCURED_DATE(LiveHeartNextFreeTime, LiveHeartNextFreeTimeStr)
#undef DM_OBSCURED_DATE

#define DM_OBSCURED_INT_LIST(Property, Key)                                                              \
    std::vector<int> DataManager::Property() const { return ParseIntList(Obscured::Key()); }              \
    void DataManager::Set##Property(const std::vector<int>& v) { Obscured::Set##Key(JoinInts(v)); }
DM_OBSCURED_INT_LIST(AdventureLevelList, AdventureLevelArray)
DM_OBSCURED_INT_LIST(AdventureFinishedEventList, AdventureFinishedArray)
DM_OBSCURED_INT_LIST(AdventureFailedEventList, AdventureFailedArray)
DM_OBSCURED_INT_LIST(SpecialBallUnlockList, SpecialBallUnlockStr)
#undef DM_OBSCURED_INT_LIST

// Each id is written with "%" as "%25" and "#" as "%23", so the "#" between ids never splits one
// apart; ids saved before the escaping read the same unless they held "%23" or "%25".
namespace {

// "a#1%" becomes "a%231%25". The percent sign has to be escaped as well: an id that really
// contains "%23" would otherwise be saved unchanged and read back with a "#" in its place.
std::string EscapeListEntry(std::string_view id) {
    std::string out;
    for (char c : id) {
        if (c == '%') out += "%25";
        else if (c == '#') out += "%23";
        else out += c;
    }
    return out;
}

// Undoes EscapeListEntry in one pass from left to right and does not look again at what it has
// written. So "%2523", the saved form of "%23", gives "%" and then the plain characters "23". Two
// separate replacement passes could turn it into "#". A "%" followed by anything else is kept as
// it is.
std::string UnescapeListEntry(std::string_view id) {
    std::string out;
    for (size_t i = 0; i < id.size(); ++i) {
        if (id[i] == '%' && id.substr(i, 3) == "%23") {
            out += '#';
            // Skips the two digits; the loop's own increment has already accounted for the percent
            // sign.
            i += 2;
        } else if (id[i] == '%' && id.substr(i, 3) == "%25") {
            out += '%';
            i += 2;
        } else {
            out += id[i];
        }
    }
    return out;
}

}  // namespace

std::vector<std::string> DataManager::ExternalOfferGrantedRewardIdList() const {
    // Split first, unescape after: the other way round, a "#" restored inside an id would be taken
    // for a separator.
    std::vector<std::string> list = SplitStringList(Obscured::ExternalOfferGrantedRewardIds());
    for (auto& id : list) id = UnescapeListEntry(id);
    return list;
}
void DataManager::SetExternalOfferGrantedRewardIdList(const std::vector<std::string>& v) {
    std::vector<std::string> escaped;
    escaped.reserve(v.size());
    // Escaping comes before the join, so the "#" characters JoinStrings adds are the only ones in
    // the saved text. A blank id is written but dropped by SplitStringList at the next read.
    for (const auto& id : v) escaped.push_back(EscapeListEntry(id));
    Obscured::SetExternalOfferGrantedRewardIds(JoinStrings(escaped));  // saves and flushes the obscured store
}

std::string DataManager::DailyTaskFinishedListStr() const { return Obscured::DailyTaskFinishedList(); }
void DataManager::SetDailyTaskFinishedListStr(std::string_view v) { Obscured::SetDailyTaskFinishedList(std::string(v)); }

// ---- Plain store --------------------------------------------------------------------------------

bool DataManager::AudioEnable() const { return GetInvertedSwitch("AudioEnable"); }
void DataManager::SetAudioEnable(bool v) { SetInvertedSwitch("AudioEnable", v); }
bool DataManager::ShakeEnable() const { return GetInvertedSwitch("ShakeEnable"); }
void DataManager::SetShakeEnable(bool v) { SetInvertedSwitch("ShakeEnable", v); }
int DataManager::RateLevel() const { return PlayerPrefs::GetInt("RateLevel", 10); }
void DataManager::SetRateLevel(int v) { PlayerPrefs::SetInt("RateLevel", v); }

// Defines a getter and setter pair for a flag in the plain store. The key is given apart from the
// property name because the two can differ. A missing key reads as false.
#define DM_PLAIN_BOOL(Property, Key)                                               \
    bool DataManager::Property() const { return GetPlainBool(Key); }              \
    void DataManager::Set##Property(bool v) { SetPlainBool(Key, v); }
// Default is what the getter returns while the key has not been written. Most lines below use 0;
// AdventureAutoRemindLevel uses -1, so an unset value can be told from a stored 0.
#define DM_PLAIN_INT(Property, Key, Default)                                         \
    int DataManager::Property() const { return PlayerPrefs::GetInt(Key, Default); } \
    void DataManager::Set##Property(int v) { PlayerPrefs::SetInt(Key, v); }
// Dates in the plain store use the same text format as those in the obscured store, through
// GetDateTime and SetDateTime.
#define DM_PLAIN_DATE(Property, Key)                                                \
    DateTime DataManager::Property() const { return GetDateTime(Key); }            \
    void DataManager::Set##Property(DateTime v) { SetDateTime(Key, v); }

// The quoted keys are the save format. Some differ from their property: IsClassicPropAddUsed lives
// under "AddReserve", IsAdventureBallTrying under "AdventureBallChoose" and LastIAPCoinClaimTime
// under "LastDailyCoinTime". Renaming a property costs nothing, but changing a key makes existing
// players lose the saved value.
DM_PLAIN_BOOL(IsGuideModeFinished, "IsGuideModeFinished")
DM_PLAIN_BOOL(IsClassicPropAddUsed, "AddReserve")
DM_PLAIN_BOOL(IsChallengePropAddUsed, "IsChallengePropAddUsed")
DM_PLAIN_BOOL(IsAdventurePropAddUsed, "IsAdventurePropAddUsed")
DM_PLAIN_BOOL(IsChallengeLevelAllClear, "IsChallengeLevelAllClear")
DM_PLAIN_INT(AdventureLevelFinished, "AdventureLevelFinished", 0)
DM_PLAIN_INT(BallChoose, "BallChoose", 0)
DM_PLAIN_BOOL(IsAdventureBallTrying, "AdventureBallChoose")
DM_PLAIN_BOOL(IsAdventureThemeTryReminded, "IsAdventureThemeTryReminded")
DM_PLAIN_INT(AdventureTrilaThemeStartCount, "AdventureTrilaThemeStartCount", 0)
DM_PLAIN_BOOL(IsAdventureThemeSwapEnable, "IsAdventureThemeSwapEnable")
DM_PLAIN_INT(AdventureAutoRemindLevel, "AdventureAutoRemindLevel", -1)
DM_PLAIN_INT(MegaRewardsImpCount, "MegaRewardsImpCount", 0)
DM_PLAIN_DATE(MegaRewardsImpTime, "MegaRewardsImpTime")
DM_PLAIN_BOOL(IsMistplayPopuped, "IsMistplayPopuped")
DM_PLAIN_DATE(LastIAPCoinClaimTime, "LastDailyCoinTime")
DM_PLAIN_DATE(LastIAPAutoPopupDay, "LastIAPAutoPopupDay")
DM_PLAIN_INT(HolidayBundleOpenCount, "HolidayBundleOpenCount", 0)
DM_PLAIN_INT(HolidayBundleClickCount, "HolidayBundleClickCount", 0)
DM_PLAIN_INT(IAPConsumablePanelAutoPopupCount, "IAPConsumablePanelAutoPopupCount", 0)
DM_PLAIN_INT(IAPNonconsumablePanelAutoPopupCount, "IAPNonconsumablePanelAutoPopupCount", 0)
DM_PLAIN_INT(IAPConsumableSpecPanelAutoPopupCount, "IAPConsumableSpecPanelAutoPopupCount", 0)
DM_PLAIN_INT(IAPConsumableBoosterHintAutoPopupCount, "IAPConsumableBoosterHintAutoPopupCount", 0)
DM_PLAIN_INT(IAPConsumableBoosterUndoAutoPopupCount, "IAPConsumableBoosterUndoAutoPopupCount", 0)
DM_PLAIN_INT(IAPConsumableBoosterTubeAutoPopupCount, "IAPConsumableBoosterTubeAutoPopupCount", 0)
DM_PLAIN_BOOL(IsIAPConsumablePanelAutoPopuped, "IsIAPConsumablePanelAutoPopuped")
DM_PLAIN_BOOL(IsIAPNonconsumablePanelAutoPopuped, "IsIAPNonconsumablePanelAutoPopuped")
DM_PLAIN_BOOL(IsIAPConsumableSpecPanelAutoPopuped, "IsIAPConsumableSpecPanelAutoPopuped")
DM_PLAIN_BOOL(IsIAPConsumableBoosterTubeAutoPopuped, "IsIAPConsumableBoosterTubeAutoPopuped")
DM_PLAIN_BOOL(IsIAPConsumableBoosterUndoAutoPopuped, "IsIAPConsumableBoosterUndoAutoPopuped")
DM_PLAIN_BOOL(IsIAPConsumableBoosterHintAutoPopuped, "IsIAPConsumableBoosterHintAutoPopuped")
#undef DM_PLAIN_BOOL
#undef DM_PLAIN_INT
#undef DM_PLAIN_DATE

std::string DataManager::BallUnlockStr() const { return PlayerPrefs::GetString("BallUnlockStr", "0"); }
void DataManager::SetBallUnlockStr(std::string_view v) { PlayerPrefs::SetString("BallUnlockStr", v); }
// While nothing is saved the text defaults to "0", so a fresh install reads as a list with the one
// entry 0, not as an empty list.
std::vector<int> DataManager::BallUnlockList() const { return ParseIntList(BallUnlockStr()); }
// Replaces the whole list. To add one theme use UnlockAdventureBallTheme, which reads the list,
// adds to it and keeps it sorted and free of repeats.
void DataManager::SetBallUnlockList(const std::vector<int>& v) { SetBallUnlockStr(JoinInts(v)); }

DataManager::IntTimeDict DataManager::ClassicTrophyDict() const { return GetIntTimeDict("ClassicTrophyDict"); }
void DataManager::SetClassicTrophyDict(const IntTimeDict& v) { SetIntTimeDict("ClassicTrophyDict", v); }
DataManager::IntTimeDict DataManager::ChallengeTrophyDict() const { return GetIntTimeDict("ChallengeTrophyDict"); }
void DataManager::SetChallengeTrophyDict(const IntTimeDict& v) { SetIntTimeDict("ChallengeTrophyDict", v); }

std::string DataManager::FirebasePopupSessionId() const { return PlayerPrefs::GetString(FIREBASE_POPUP_SESSION_ID_KEY, ""); }
void DataManager::SetFirebasePopupSessionId(std::string_view v) { PlayerPrefs::SetString(FIREBASE_POPUP_SESSION_ID_KEY, v); }
std::string DataManager::FirebasePopupSessionLastActiveTime() const {
    return PlayerPrefs::GetString(FIREBASE_POPUP_SESSION_LAST_ACTIVE_TIME_KEY, "");
}
void DataManager::SetFirebasePopupSessionLastActiveTime(std::string_view v) {
    PlayerPrefs::SetString(FIREBASE_POPUP_SESSION_LAST_ACTIVE_TIME_KEY, v);
}

bool DataManager::IsUserPurchased() const { return GetPlainBool("IsUserPurchased"); }
void DataManager::SetIsUserPurchased(bool v) {
    SetPlainBool("IsUserPurchased", v);
    // Saved to disk at once, where the plain setters around it leave the save for later, so this
    // flag does not depend on a later save.
    PlayerPrefs::Save();
}
std::string DataManager::HolidayBundleTypeStr() const { return PlayerPrefs::GetString("HolidayBundleTypeStr", ""); }
void DataManager::SetHolidayBundleTypeStr(std::string_view v) { PlayerPrefs::SetString("HolidayBundleTypeStr", v); }

// ---- Legacy keys --------------------------------------------------------------------------------

int DataManager::LegacyClassicLevel() const { return FromStoredLevel(PlayerPrefs::GetInt("GameLevel", 0)); }
// A missing key reads as 0 and so as level 1. MigrateData therefore takes level 1 as nothing to
// carry over.
int DataManager::LegacyChallengeCurrentLevel() const {
    return FromStoredLevel(PlayerPrefs::GetInt("ChallengeCurrentLevel", 0));
}
int DataManager::LegacyChallengeTopLevel() const { return FromStoredLevel(PlayerPrefs::GetInt("ChallengeTopLevel", 0)); }
int DataManager::LegacyDiamond() const { return PlayerPrefs::GetInt("Diamond", 0); }
int DataManager::LegacyHintNum() const { return PlayerPrefs::GetInt("remind", 0); }
int DataManager::LegacyTubeNum() const { return PlayerPrefs::GetInt("add", 0); }
int DataManager::LegacyUndoNum() const { return PlayerPrefs::GetInt("back", 0); }
bool DataManager::LegacyIsNonConsumableItemUnlocked() const { return GetPlainBool("IsNonConsumableItemUnlocked"); }

namespace {
// Every plain key the migration reads.
constexpr const char* kLegacyKeys[] = {"GameLevel", "ChallengeCurrentLevel", "ChallengeTopLevel", "Diamond",
                                       "remind",    "add",                   "back",              "IsNonConsumableItemUnlocked"};

// The legacy keys are gone once their values are in the obscured store, so that losing or
// replacing that store can never grant them again.
void DeleteLegacyKeys() {
    // Remembers whether a key was really removed, so a launch that finds no legacy keys does not
    // write the store. MigrateData comes here on each launch once the migration is done.
    bool any = false;
    for (const char* key : kLegacyKeys) {
        if (!PlayerPrefs::HasKey(key)) continue;
        PlayerPrefs::DeleteKey(key);
        any = true;
    }
    if (any) PlayerPrefs::Save();
}
}  // namespace

// ---- Computed values ----------------------------------------------------------------------------

int DataManager::Level() const {
    // The answer depends on the current GameMode. The guide level is a plain member and is not
    // written to a store here, and the adventure level comes from its own manager, or is 0 while
    // no source is set.
    switch (GameMode) {
        case Mode::GUIDE: return guideLevel;
        case Mode::CLASSIC: return ClassicLevel();
        case Mode::CHALLENGE: return ChallengeLevel();
        case Mode::ADVENTURE: return AdventureRealLevelSource ? AdventureRealLevelSource() : 0;
    }
    return 0;
}

// Writes the level of the current mode, so GameMode has to be set first. In adventure mode the
// value is dropped without a message, and a following Level() still returns what the adventure
// source says.
void DataManager::SetLevel(int v) {
    switch (GameMode) {
        case Mode::CHALLENGE: SetChallengeLevel(v); break;
        case Mode::CLASSIC: SetClassicLevel(v); break;
        case Mode::GUIDE: guideLevel = v; break;
        case Mode::ADVENTURE: break;  // the adventure keeps its own progress
    }
}

bool DataManager::IsPropAddUsed() const {
    // Each mode has its own saved mark, so using the extra in a classic level leaves the challenge
    // and adventure marks alone. The guide has no mark and reads as unused.
    switch (GameMode) {
        case Mode::CLASSIC: return IsClassicPropAddUsed();
        case Mode::CHALLENGE: return IsChallengePropAddUsed();
        case Mode::ADVENTURE: return IsAdventurePropAddUsed();
        case Mode::GUIDE: break;
    }
    return false;
}

void DataManager::SetIsPropAddUsed(bool v) {
    // The counterpart of IsPropAddUsed; in guide mode the value is ignored and reading it back
    // still gives false.
    switch (GameMode) {
        case Mode::CLASSIC: SetIsClassicPropAddUsed(v); break;
        case Mode::CHALLENGE: SetIsChallengePropAddUsed(v); break;
        case Mode::ADVENTURE: SetIsAdventurePropAddUsed(v); break;
        case Mode::GUIDE: break;
    }
}

int DataManager::UserLifecycleDay() const {
    const DateTime firstOpen = FirstOpenTime();
    // No readable first-open time counts as day 0; without this test the span would run from the
    // smallest date and give a huge day number.
    if (firstOpen == DateTime::MinValue()) return 0;
    // Counts calendar days, not spans of 24 hours: a first launch at 23:50 followed by a visit at
    // 00:10 gives day 1.
    const TimeSpan span = TimerManager::Instance().CurrentDay() - firstOpen.Date();
    // The clamp covers a current day before the first-open day, for example after the clock was
    // moved back; such a player is on day 0.
    return std::max(span.Days(), 0);
}

// ---- Ball themes --------------------------------------------------------------------------------

namespace {
// Theme 0 gets an entry without conditions. Themes 1 to 30 use one condition for both purposes,
// the adventure level of the same number: theme 7 belongs to adventure level 7.
std::map<int, DataManager::ThemeInfo> BuildContentThemes() {
    std::map<int, DataManager::ThemeInfo> dict;
    dict[0] = DataManager::ThemeInfo{};
    for (int i = 1; i <= 30; ++i) {
        DataManager::ThemeCondition c{Mode::ADVENTURE, i};
        dict[i] = DataManager::ThemeInfo{c, c};
    }
    return dict;
}
}  // namespace

// This table also decides which indices count as event themes: OwnedBallThemeList and
// UnlockAdventureBallTheme refuse an index that is missing here, so a new theme must be added to
// it before it can be owned.
const std::map<int, DataManager::ThemeInfo> DataManager::ContentThemeExpInfoDict = BuildContentThemes();

const std::map<int, DataManager::SpecialBallThemeInfo> DataManager::SpecialBallThemeInfoDict = {
    {WORLD_CUP_THEME_INDEX,
     {SpecialBallThemeUnlockCondition::IAP, "Exclusive\r\nTheme", "Purchase the Sort Cup Bundle to unlock this theme"}},
    {SORT_BOWL_THEME_INDEX,
     {SpecialBallThemeUnlockCondition::IAP, "Exclusive\r\nTheme", "Purchase the Sort Bowl Bundle to unlock this theme"}},
};

// Holds both directions, so looking a theme up twice leads back to where it started: 1 to 6 and 6
// to 1. A theme without an entry has no partner.
const std::map<int, int> DataManager::ContentThemeSwapDict = {{1, 6}, {6, 1}};

// Turns the theme table round, from mode and level to theme, at the first call and keeps the
// result. The source table is constant, so the kept copy can't go out of date. With the present
// table, adventure level 7 leads to theme 7.
const std::map<Mode, std::map<int, int>>& DataManager::GameModeLevelContentThemeExpDict() {
    if (!gameModeLevelContentThemeExpDict) {
        std::map<Mode, std::map<int, int>> dict;
        for (const auto& [theme, info] : ContentThemeExpInfoDict) {
            // Skips themes without such a condition, such as theme 0, which therefore can't be
            // found through a level.
            if (!info.ExpCondition) continue;
            // The first theme met for a mode and level stays.
            dict[info.ExpCondition->GameMode].emplace(info.ExpCondition->Level, theme);
        }
        gameModeLevelContentThemeExpDict = std::move(dict);
    }
    return *gameModeLevelContentThemeExpDict;
}

bool DataManager::IsSpecialBallTheme(int index) { return SpecialBallThemeInfoDict.count(index) > 0; }

// Owned means listed by OwnedBallThemeList: a saved entry that names no theme owns nothing.
bool DataManager::IsBallThemeOwned(int index) const {
    const std::vector<int> owned = OwnedBallThemeList();
    return std::find(owned.begin(), owned.end(), index) != owned.end();
}

// Merges the two saved unlock lists and files each index by what the theme is, not by the list
// that held it. The result is the default theme, then the special themes in rising order, then the
// event themes in rising order. Event themes saved as 5, 2, 5 come out as 2, 5.
std::vector<int> DataManager::OwnedBallThemeList() const {
    std::vector<int> special, event;
    auto file = [&](int index) {
        // The default theme is put at the front below whatever the lists say; filing it here as
        // well would show it twice.
        if (index == DEFAULT_BALL_THEME_INDEX) return;
        std::vector<int>& into = IsSpecialBallTheme(index) ? special : event;
        if (!IsSpecialBallTheme(index) && !ContentThemeExpInfoDict.count(index)) return;  // names no theme
        if (std::find(into.begin(), into.end(), index) == into.end()) into.push_back(index);
    };
    for (int i : BallUnlockList()) file(i);
    for (int i : SpecialBallUnlockList()) file(i);
    std::sort(special.begin(), special.end());
    std::sort(event.begin(), event.end());
    std::vector<int> owned{DEFAULT_BALL_THEME_INDEX};
    owned.insert(owned.end(), special.begin(), special.end());
    owned.insert(owned.end(), event.begin(), event.end());
    return owned;
}

// Returns true just when the theme is newly added, so a caller can use the result to react once.
// An index outside the theme table and one already saved both return false and write nothing.
bool DataManager::UnlockAdventureBallTheme(int index) {
    if (!ContentThemeExpInfoDict.count(index)) return false;
    std::vector<int> list = BallUnlockList();
    if (std::find(list.begin(), list.end(), index) != list.end()) return false;
    list.push_back(index);
    // The saved list is kept in rising order whatever the order of the unlocks.
    std::sort(list.begin(), list.end());
    SetBallUnlockList(list);
    return true;
}

// Works as UnlockAdventureBallTheme does, but on the special table and its own list in the
// obscured store. False means either an index that is no special theme or one already in the list.
bool DataManager::UnlockSpecialBallTheme(int index) {
    if (!IsSpecialBallTheme(index)) return false;
    std::vector<int> list = SpecialBallUnlockList();
    if (std::find(list.begin(), list.end(), index) != list.end()) return false;
    list.push_back(index);
    std::sort(list.begin(), list.end());
    SetSpecialBallUnlockList(list);
    return true;
}

bool DataManager::UnlockSpecialBallTheme(int index, SpecialBallThemeUnlockCondition unlockCondition) {
    const auto it = SpecialBallThemeInfoDict.find(index);
    // The chain stops at the first test that fails, so nothing is saved unless the theme exists
    // and is meant to be unlocked in the given way.
    return it != SpecialBallThemeInfoDict.end() && it->second.UnlockCondition == unlockCondition && UnlockSpecialBallTheme(index);
}

// Sends the index to the list that fits its kind. The result keeps the meaning it has in both:
// true for a new unlock, false for an unknown or already saved theme.
bool DataManager::UnlockBallTheme(int index) {
    return IsSpecialBallTheme(index) ? UnlockSpecialBallTheme(index) : UnlockAdventureBallTheme(index);
}

// Gives the mode and level that unlock a theme, such as "Adventure 7" for theme 7. The text is
// cleared before the lookup, so after false it is empty and holds nothing from an earlier call.
bool DataManager::TryGetAdventureBallThemeUnlockText(int index, std::string& unlockText) {
    unlockText.clear();
    const auto it = ContentThemeExpInfoDict.find(index);
    // Fails for an index missing from the table and also for theme 0, which is in the table but
    // has no condition.
    if (it == ContentThemeExpInfoDict.end() || !it->second.UnlockCondition) return false;
    std::string mode;
    switch (it->second.UnlockCondition->GameMode) {
        case Mode::GUIDE: mode = "Guide"; break;
        case Mode::CLASSIC: mode = "Classic"; break;
        case Mode::CHALLENGE: mode = "Challenge"; break;
        case Mode::ADVENTURE: mode = "Adventure"; break;
    }
    unlockText = mode + " " + std::to_string(it->second.UnlockCondition->Level);
    return true;
}

// Tries the level condition first, which gives "Complete", a line break and "Adventure 7" for
// theme 7. Then it falls back to the text of a special theme. A theme with neither, such as theme
// 0, gives empty text.
std::string DataManager::GetBallThemeLockText(int index) {
    std::string text;
    if (TryGetAdventureBallThemeUnlockText(index, text)) return "Complete\r\n" + text;
    const auto it = SpecialBallThemeInfoDict.find(index);
    return it != SpecialBallThemeInfoDict.end() ? it->second.LockText : "";
}

// Follows the same order as GetBallThemeLockText, with the longer wording; a new kind of theme has
// to be added to both.
std::string DataManager::GetBallThemeLockReminderText(int index) {
    std::string text;
    if (TryGetAdventureBallThemeUnlockText(index, text)) return "Complete " + text + "\r\nto unlock the theme";
    const auto it = SpecialBallThemeInfoDict.find(index);
    return it != SpecialBallThemeInfoDict.end() ? it->second.LockReminderText : "";
}

// ---- Operations ---------------------------------------------------------------------------------

void DataManager::IncLevel() {
    // Called for a win: it moves the progress of the current mode and, outside the guide, the
    // day's counter the daily tasks read. Both have to move here, since a level counted in just
    // one place would leave the daily tasks out of step with the progress.
    switch (GameMode) {
        case Mode::GUIDE: guideLevel = Inc(guideLevel); break;
        case Mode::CLASSIC:
            // Raises the stored 0-based counter directly, which has the same effect as raising the
            // level by one. ClassicLevelMax is not touched here.
            Obscured::SetClassicLevel(Inc(Obscured::ClassicLevel()));
            Obscured::SetDailyClassicLevelFinished(Inc(Obscured::DailyClassicLevelFinished()));
            break;
        case Mode::CHALLENGE:
            Obscured::SetChallengeLevel(Inc(Obscured::ChallengeLevel()));
            Obscured::SetDailyChallengeLevelFinished(Inc(Obscured::DailyChallengeLevelFinished()));
            break;
        case Mode::ADVENTURE:
            Obscured::SetDailyAdventureLevelFinished(Inc(Obscured::DailyAdventureLevelFinished()));
            // The running total of adventure wins is in the plain store, while the day's count
            // above it is in the obscured one.
            SetAdventureLevelFinished(Inc(AdventureLevelFinished()));
            break;
    }
}

// Returns true when the guide is due, even if no action was passed. Nothing is recorded here, so
// it answers true again at the next call until the free ticket is claimed or the pack is bought.
bool DataManager::TryPopupSkipTicketGuide(const std::function<void()>& popupAction) {
    if (GameMode == Mode::GUIDE) return false;
    if (IsFreeSkipTicketClaimed() || IsSkipTicketIapPurchased()) return false;
    // The configured number must be from 1 to 98; any other value turns the guide off, and so does
    // a popup level below 1.
    const int initNum = remoteConfigData.skip_ticket_init_num;
    if (initNum < 1 || initNum > 98) return false;
    const int popupLevel = remoteConfigData.skip_ticket_popup_level;
    // The classic level counts in whichever mode is being played, and the popup level itself is
    // included: with 10 configured, a player at classic level 10 gets the guide.
    if (popupLevel < 1 || ClassicLevel() < popupLevel) return false;
    if (popupAction) popupAction();
    return true;
}

// Starts the day's popup counts afresh. Each method below that counts or picks a popup calls this
// first; without that call, yesterday's counts and shown marks would still apply after midnight. A
// new counter or mark for the daily popups has to be cleared here as well.
void DataManager::CheckAutoPopupDay() {
    const engine::DateTime today = TimerManager::Instance().CurrentDay();
    // On the same day this returns before anything is written, so calling it often does no harm to
    // the running counts.
    if (!CustomDateTime::IsDayOver(today, LastIAPAutoPopupDay())) return;
    SetLastIAPAutoPopupDay(today);
    SetIAPConsumablePanelAutoPopupCount(0);
    SetIAPNonconsumablePanelAutoPopupCount(0);
    SetIAPConsumableSpecPanelAutoPopupCount(0);
    SetIsIAPConsumablePanelAutoPopuped(false);
    SetIsIAPNonconsumablePanelAutoPopuped(false);
    SetIsIAPConsumableSpecPanelAutoPopuped(false);
    SetIAPConsumableBoosterHintAutoPopupCount(0);
    SetIAPConsumableBoosterUndoAutoPopupCount(0);
    SetIAPConsumableBoosterTubeAutoPopupCount(0);
    SetIsIAPConsumableBoosterHintAutoPopuped(false);
    SetIsIAPConsumableBoosterUndoAutoPopuped(false);
    SetIsIAPConsumableBoosterTubeAutoPopuped(false);
}

void DataManager::IncIAPConsumableCount() {
    CheckAutoPopupDay();
    // Counting stops once the panel has been shown that day and starts again when
    // CheckAutoPopupDay clears the mark.
    if (!IsIAPConsumablePanelAutoPopuped())
        SetIAPConsumablePanelAutoPopupCount(engine::SaturatingAdd(IAPConsumablePanelAutoPopupCount(), 1));
}

// One call feeds two panels, each with its own counter and shown mark, so one can go on counting
// after the other has had its turn for the day.
void DataManager::IncIAPNonconsumableCount() {
    CheckAutoPopupDay();
    if (!IsIAPNonconsumablePanelAutoPopuped())
        SetIAPNonconsumablePanelAutoPopupCount(engine::SaturatingAdd(IAPNonconsumablePanelAutoPopupCount(), 1));
    if (!IsIAPConsumableSpecPanelAutoPopuped())
        SetIAPConsumableSpecPanelAutoPopupCount(engine::SaturatingAdd(IAPConsumableSpecPanelAutoPopupCount(), 1));
}

// The rules every automatic purchase popup shares: no no-ads state, the minimum classic level and
// the days after the first launch.
static bool IsAutoPopupAllowed(DataManager& data) {
    // Players who own a state without forced ads get none of the automatic purchase popups, the
    // booster ones included.
    if (IAPTypes::IsNoForcedAdsOwned(data.NoForcedAdsState())) return false;
    const RemoteConfigData& config = data.RemoteConfigData();
    if (data.ClassicLevel() < config.iap_daily_popup_min_level) return false;
    // Counted in calendar days, with the last day included: a first launch on the 3rd with 2 days
    // configured allows popups from the 5th on.
    const engine::DateTime firstDay = data.FirstOpenTime().Date().AddDays(config.iap_daily_popup_day_after_fp);
    return !(TimerManager::Instance().CurrentDay().Date() < firstDay);
}

// Picks at most one panel for this moment, in a fixed order: skip ticket, special pack,
// non-consumable, coin packages. Asking is not free of effects: a hit uses up the panel's turn for
// the day and clears the counts. So call it just when the returned panel will really be shown.
IAPTypes::CustomProductType DataManager::GetIAPAutoPopupType() {
    using Category = IAPTypes::CustomProductType;
    CheckAutoPopupDay();
    if (!IsAutoPopupAllowed(*this)) return Category::None;
    // This offer takes no count: a single saved mark brings it up, and the mark is cleared as it
    // is returned so that it shows once. The three counters are left as they are.
    if (IsSkipTicketIapSatisfied()) {
        SetIsSkipTicketIapSatisfied(false);
        return Category::ConsumableSkipTicket;
    }
    const ::RemoteConfigData& config = remoteConfigData;
    // Clears all three counters, not just the winner's, so that two panels don't follow each other
    // closely. With 3 needed for the special pack and 5 for the non-consumable one, both counting
    // the same calls, the special pack comes at the third call and the other needs five more after
    // it.
    auto hit = [this](void (DataManager::*mark)(bool)) {
        SetIAPConsumablePanelAutoPopupCount(0);
        SetIAPNonconsumablePanelAutoPopupCount(0);
        SetIAPConsumableSpecPanelAutoPopupCount(0);
        (this->*mark)(true);
    };
    // The test is "at least", so a configured 0 is met without any counted event. The booster
    // popups differ: there 0 turns them off.
    if (!IsIAPConsumableSpecPanelAutoPopuped() &&
        IAPConsumableSpecPanelAutoPopupCount() >= config.iap_daily_popup_remove_ads_1_day_after_int_count) {
        hit(&DataManager::SetIsIAPConsumableSpecPanelAutoPopuped);
        return Category::ConsumableSpec;
    }
    // Reached when the special pack has been shown already or has not met its count; when both are
    // due, the special pack wins.
    if (!IsIAPNonconsumablePanelAutoPopuped() &&
        IAPNonconsumablePanelAutoPopupCount() >= config.iap_daily_popup_remove_ads_after_int_count) {
        hit(&DataManager::SetIsIAPNonconsumablePanelAutoPopuped);
        return Category::NonConsumable;
    }
    if (!IsIAPConsumablePanelAutoPopuped() &&
        IAPConsumablePanelAutoPopupCount() >= config.iap_daily_popup_coin_packages_after_rv_count) {
        hit(&DataManager::SetIsIAPConsumablePanelAutoPopuped);
        return Category::Consumable;
    }
    return Category::None;
}

// Counts one event for the booster and runs popupAction when the count reaches the configured
// threshold, at most once a day for each booster.
void DataManager::TryPopupIAPConsumableBooster(IAPTypes::BoosterType boosterType,
                                               const std::function<void(IAPTypes::BoosterType)>& popupAction) {
    using B = IAPTypes::BoosterType;
    CheckAutoPopupDay();
    // Pointers to the four accessors of one booster, so the counting rules below are written once
    // for all three.
    struct Counter {
        bool (DataManager::*opened)() const;
        void (DataManager::*setOpened)(bool);
        int (DataManager::*count)() const;
        void (DataManager::*setCount)(int);
    };
    // Stays empty for a booster type the switch does not list; such a call counts nothing and
    // shows nothing.
    std::optional<Counter> counter;
    switch (boosterType) {
        case B::BOOSTER_HINT:
            counter = Counter{&DataManager::IsIAPConsumableBoosterHintAutoPopuped, &DataManager::SetIsIAPConsumableBoosterHintAutoPopuped,
                              &DataManager::IAPConsumableBoosterHintAutoPopupCount, &DataManager::SetIAPConsumableBoosterHintAutoPopupCount};
            break;
        case B::BOOSTER_UNDO:
            counter = Counter{&DataManager::IsIAPConsumableBoosterUndoAutoPopuped, &DataManager::SetIsIAPConsumableBoosterUndoAutoPopuped,
                              &DataManager::IAPConsumableBoosterUndoAutoPopupCount, &DataManager::SetIAPConsumableBoosterUndoAutoPopupCount};
            break;
        case B::BOOSTER_TUBE:
            counter = Counter{&DataManager::IsIAPConsumableBoosterTubeAutoPopuped, &DataManager::SetIsIAPConsumableBoosterTubeAutoPopuped,
                              &DataManager::IAPConsumableBoosterTubeAutoPopupCount, &DataManager::SetIAPConsumableBoosterTubeAutoPopupCount};
            break;
    }
    if (counter) {
        // Once shown today, the booster neither counts nor shows again until CheckAutoPopupDay
        // clears its mark.
        if ((this->*counter->opened)()) return;
        (this->*counter->setCount)(engine::SaturatingAdd((this->*counter->count)(), 1));
    }
    // The count has been raised before these tests, so events also count while popups are not
    // allowed yet. With a threshold of 3 and four events counted earlier that day, the popup can
    // come at the next event after the rules let it through.
    const int threshold = remoteConfigData.iap_daily_popup_run_out_of_booster_count;
    if (!IsAutoPopupAllowed(*this) || threshold == 0 || !counter) return;
    if ((this->*counter->count)() < threshold) return;
    (this->*counter->setOpened)(true);
    // The shown mark is set before the action runs, so an action that leads back into this method
    // finds the booster already served.
    if (popupAction) popupAction(boosterType);
}

// Continues the saved session or starts a new one, whose id is the current time in milliseconds as
// text. A new one starts when there is no id, when the last active time can't be read, or when the
// idle time has reached the timeout.
void DataManager::InitializeFirebasePopupSession() {
    const int64_t now = TimerManager::LocalTimeToUnixTimeMilliseconds();
    const std::string sessionId = FirebasePopupSessionId();
    int64_t lastActive = 0;
    const bool lastActiveKnown = TryParseTrimmed(FirebasePopupSessionLastActiveTime(), lastActive);
    // now - lastActive without overflow: a stored time far in the past (or future) counts as such.
    bool expired = true;
    if (lastActiveKnown) {
        int64_t idle = 0;
        // An idle time equal to the timeout already counts as expired. When the subtraction
        // overflows, the comparison decides: a stored time near the smallest 64-bit number lies in
        // the far past and expires the session, while one far in the future does not.
        expired = __builtin_sub_overflow(now, lastActive, &idle) ? now > lastActive
                                                                 : idle >= FIREBASE_POPUP_SESSION_TIMEOUT_MS;
    }
    if (sessionId.empty() || !lastActiveKnown || expired) SetFirebasePopupSessionId(std::to_string(now));
    // Written whether the session is new or continued, so the next check measures its idle time
    // from this moment.
    SetFirebasePopupSessionLastActiveTime(std::to_string(now));
}

// Moves the idle clock forward but does not look at the timeout or the id. Whether a session has
// ended is decided in InitializeFirebasePopupSession.
void DataManager::RefreshFirebasePopupSessionLastActiveTime() {
    SetFirebasePopupSessionLastActiveTime(std::to_string(TimerManager::LocalTimeToUnixTimeMilliseconds()));
}

// Returns 1 for the first display of a popup in the current session, then 2, 3 and so on. Each
// call counts as a display, so call it once for each one. Each popup name has its own count; an
// empty name returns 0 and stores nothing.
int DataManager::GetNextFirebasePopupDisplayCount(std::string_view popupName) {
    if (popupName.empty()) return 0;
    const std::string countKey = std::string(FIREBASE_POPUP_DISPLAY_COUNT_KEY_PREFIX) + "_" + std::string(popupName);
    const std::string sessionKey =
        std::string(FIREBASE_POPUP_DISPLAY_COUNT_SESSION_KEY_PREFIX) + "_" + std::string(popupName);
    const std::string sessionId = FirebasePopupSessionId();
    int count = 1;
    // The count is stored with the id of the session it belongs to. A different id means the count
    // is from an earlier session, so it starts again at 1 without any clean-up when a session
    // begins.
    if (PlayerPrefs::GetString(sessionKey, "") == sessionId) {
        const int stored = PlayerPrefs::GetInt(countKey, 0);
        count = Inc(stored);
    }
    PlayerPrefs::SetString(sessionKey, sessionId);
    PlayerPrefs::SetInt(countKey, count);
    return count;
}

// Copies the values of the legacy plain keys into the obscured store, once, and then removes the
// keys. The migrated mark decides which of the two branches runs.
void DataManager::MigrateData() {
    if (IsMigrated()) {
        // Migrated by a version that kept the legacy keys: they were copied then.
        DeleteLegacyKeys();
        return;
    }
    // The mark is in the same store as the copies, so the save below covers both.
    SetIsMigrated(true);
    // The legacy getter returns a 1-based level and the Obscured setter takes the 0-based counter,
    // hence the minus 1: a stored 4 reads as level 5 and is written as 4. Level 1 is not copied,
    // so a missing legacy key leaves the obscured value alone.
    if (LegacyChallengeCurrentLevel() > 1) Obscured::SetChallengeLevel(LegacyChallengeCurrentLevel() - 1);
    if (LegacyClassicLevel() > 1) Obscured::SetClassicLevel(LegacyClassicLevel() - 1);
    if (LegacyChallengeTopLevel() > 1) Obscured::SetChallengeLevelMax(LegacyChallengeTopLevel() - 1);
    // Goes through SetDiamond, not Obscured directly, so a balance that rises here is reported
    // like any other gain. A legacy value of 0 is not copied and can't wipe an existing balance.
    if (LegacyDiamond() > 0) SetDiamond(LegacyDiamond());
    if (LegacyIsNonConsumableItemUnlocked()) SetNoForcedAdsState(IAPTypes::NoForcedAdsState::Legacy);
    if (LegacyHintNum() > 0) Obscured::SetBoosterHintNum(LegacyHintNum());
    if (LegacyTubeNum() > 0) Obscured::SetBoosterTubeNum(LegacyTubeNum());
    if (LegacyUndoNum() > 0) Obscured::SetBoosterUndoNum(LegacyUndoNum());
    // One step: the copies reach the disk first, then the legacy keys go.  A save that does not
    // land keeps them (nothing is lost; the migration runs again at the next launch), and a crash
    // in between leaves them to the branch above.
    services::ObscuredPrefs::Save();
    // The flush has to come before the check below, which decides by what is still unsaved whether
    // the legacy keys may go.
    services::ObscuredPrefs::Flush();
    if (services::ObscuredPrefs::HasUnsavedChanges()) {
        engine::Debug::LogWarning("Migration: the migrated values are not saved yet; the legacy keys are kept for now");
        return;
    }
    DeleteLegacyKeys();
}

// ---- Life cycle ---------------------------------------------------------------------------------

void DataManager::OnSingletonAwake() {
    // The order matters: the start configuration is built from the loaded remote data, and the
    // challenge level tested at the end must already include the migrated progress.
    MigrateData();
    remoteConfigData = ::RemoteConfigData::LoadFromLocal();
    // With an active holiday bundle, this constructor calls DataManager::Instance() and writes
    // saved bundle fields. So the instance has to be reachable by now, and building a
    // GameStartConfig is more than a calculation.
    gameStartConfigs = GameStartConfig(remoteConfigData);
    InitializeFirebasePopupSession();
    // A player with challenge progress has seen the daily tasks already.
    if (!IsDailyTaskTutorialFinished() && ChallengeLevel() >= 2) SetIsDailyTaskTutorialFinished(true);
}

void DataManager::Start() {
    // Claims once right away and then on every tick of the 200 ms timer, so hearts due at launch
    // don't wait for the first tick.
    ClaimFreeLiveHearts();
    TimerManager::Instance().On200MsTimerAction.Add(this, &DataManager::ClaimFreeLiveHearts);
}

void DataManager::ClaimFreeLiveHearts() {
    // The slot is looked up at each tick, so a claimer set after Start is picked up without
    // registering again.
    if (FreeLiveHeartsClaimer) FreeLiveHeartsClaimer();
}

// ---- Start configuration ------------------------------------------------------------------------

DataManager::LevelWinRewardConfig::LevelWinRewardConfig(const std::string& config) {
    // Empty text leaves the band with its default bounds, and LevelWinRewardFor passes over such a
    // band.
    if (config.empty()) return;
    std::vector<int> numbers;
    std::string_view rest = config;
    while (!rest.empty()) {
        // Hyphen, comma and space all separate, so "5-10, 0-100" gives 5, 10, 0 and 100. The comma
        // followed by a space makes an empty part, which is no number and is dropped. As the
        // hyphen separates, a minus sign can't be written: "-5" reads as 5.
        size_t at = rest.find_first_of("-, ");
        std::string_view part = rest.substr(0, at);
        int v = 0;
        if (TryParseTrimmed(part, v)) numbers.push_back(v);
        if (at == std::string_view::npos) break;
        rest.remove_prefix(at + 1);
    }
    // Exactly four numbers are needed: minimum, maximum, and the first and last balance of the
    // band. With any other count the band keeps its defaults as a whole, so it is not half filled.
    if (numbers.size() != 4) return;
    MinNum = numbers[0];
    MaxNum = numbers[1];
    StartLevel = numbers[2];
    EndLevel = numbers[3];
}

// Builds the order in which the levels of a track are played, pulling a later level forward at
// regular places. With freq 5, amp 2 and maxCount 10, the fifth place takes level 6, giving 0 1 2
// 3 6 4 5 7 8 9; the tenth place would need level 11, which does not exist, and stays.
std::vector<int> DataManager::GameStartConfig::GenerateGameList(int freq, int amp, int maxCount) {
    std::vector<int> list;
    if (maxCount <= 0) return list;
    list.reserve(maxCount);
    for (int i = 0; i < maxCount; ++i) list.push_back(i);
    // Every position whose number (index + 1) is a multiple of freq takes the level amp places on
    // (an earlier one for a negative amp).  No number is a multiple of 0, and a multiple of -n is one
    // of n.  A level outside the track (past its end, or below 0) moves nothing, so the list stays
    // a permutation of 0 .. maxCount - 1.
    const int64_t step = freq < 0 ? -static_cast<int64_t>(freq) : freq;
    if (step == 0) return list;
    for (int index = 0; index < maxCount; ++index) {
        // Added in 64 bits, since a large configured amp plus the index could pass int's range and
        // slip through the bounds tests as a negative number.
        const int64_t value = static_cast<int64_t>(index) + amp;
        if ((index + 1) % step != 0 || value >= maxCount || value < 0) continue;
        // The level is always found, because the list holds each number below maxCount once.
        // Erasing before inserting keeps the length the same, and index is still a valid place in
        // the shortened list, at most its end.
        list.erase(std::find(list.begin(), list.end(), static_cast<int>(value)));
        list.insert(list.begin() + index, static_cast<int>(value));
    }
    return list;
}

// Turns the raw remote values into the form the game uses. Numbers that are granted to the player
// pass through RemoteReward, so a negative one becomes 0 with a warning.
DataManager::GameStartConfig::GameStartConfig(const ::RemoteConfigData& r)
    : LevelWinRewardBase(RemoteReward("win_coins_range", r.win_coins_range)),
      IapExternalReward(RemoteReward("iap_free_coin_reward", r.iap_free_coin_reward)),
      IapExternalRewardInterval(TimeSpan::FromMinutes(r.iap_free_coin_reward_interval_min)),
      BoosterUndoPrice(r.undo_price),
      BoosterTubePrice(r.tube_part_price),
      BoosterHintPrice(r.hint_price),
      BoosterUndoInit(RemoteReward("undo_init_num", r.undo_init_num)),
      BoosterTubeInit(RemoteReward("tube_init_num", r.tube_init_num)),
      BoosterHintInit(RemoteReward("hint_init_num", r.hint_init_num)),
      ChallengeC14StartLevel(r.challenge_c14_start_level),
      AdventureTicketClaimThresholdTimeSpan(TimeSpan::FromSeconds(r.adventure_ticket_claim_threshold_seconds)),
      AdventureThemeTrialRemindDelay(r.adventure_theme_trial_remind_delay) {
    // A track is reordered just when both numbers are at least 1. Otherwise it gets no map at all
    // instead of one in plain order, so users of the maps must handle an empty one.
    auto remap = [](int freq, int amp, int maxCount) -> std::optional<std::vector<int>> {
        if (freq >= 1 && amp >= 1) return GenerateGameList(freq, amp, maxCount);
        return std::nullopt;
    };
    ClassicLevelHashMap = remap(r.classic_hard_level_freq, r.classic_hard_level_amp, 300);
    ChallengeLevelHashMap = remap(r.challenge_hard_level_freq, r.challenge_hard_level_amp, 100);
    AdventureLevelHashMap = remap(r.adventure_hard_level_freq, r.adventure_hard_level_amp, 300);
    // The order of the bands counts: where two overlap, LevelWinRewardFor takes the first one that
    // matches.
    LevelWinRewardConfigList = {LevelWinRewardConfig(r.win_coins_reward_range_small_cfg),
                                LevelWinRewardConfig(r.win_coins_reward_range_big_cfg),
                                LevelWinRewardConfig(r.win_coins_reward_range_huge_cfg)};
    // This call can change saved data; see the end of the IapHolidayBundleConfig constructor.
    IapHolidayBundleConfig = DataManager::IapHolidayBundleConfig(
        r.iap_holiday_popup_live, r.iap_holiday_design, r.iap_holiday_date_start, r.iap_holiday_date_end,
        r.iap_holiday_bundle_booster_hint_count, r.iap_holiday_bundle_skip_ticket_num, r.iap_holiday_bundle_coin_num,
        r.iap_holiday_bundle_purchase_count_max);
    IapCouponConfigs = IAPTypes::IapCoupon::Configs(r.iap_coupon_cfg);
}

int DataManager::GameStartConfig::LevelWinReward() const { return LevelWinReward(engine::Random::Source()); }

int DataManager::GameStartConfig::LevelWinReward(engine::RandomSource& random) const {
    // Uses the balance at the moment of the call, so ask before the reward is added: afterwards
    // the higher balance may fall into another band.
    return LevelWinRewardFor(DataManager::Instance().Diamond(), random);
}

// Picks the reward by the player's coin balance: despite their names, StartLevel and EndLevel are
// compared with the balance and not with a level. The random source is passed in, so a caller can
// make the result repeatable.
int DataManager::GameStartConfig::LevelWinRewardFor(int balance, engine::RandomSource& random) const {
    for (const LevelWinRewardConfig& band : LevelWinRewardConfigList) {
        // A band whose text did not read has no bounds (-1) and never matches, whatever the balance.
        if (band.StartLevel < 0) continue;
        // Both ends belong to the band: one read from "5-10-0-100" matches balances from 0 up to
        // and including 100 and draws between 5 and 10.
        if (band.StartLevel <= balance && balance <= band.EndLevel) {
            // A band whose maximum is not above its minimum pays its minimum.
            if (band.MaxNum <= band.MinNum) return RemoteReward("win_coins_reward_range_*_cfg", band.MinNum);
            return RemoteReward("win_coins_reward_range_*_cfg", random.Range(band.MinNum, band.MaxNum));
        }
    }
    // Reached when no band covers the balance, for example when it is above the last band or none
    // of the three texts could be read.
    return RemoteReward("win_coins_range", LevelWinRewardBase);
}

// ---- Holiday bundle -----------------------------------------------------------------------------

const std::vector<std::pair<std::string, IAPTypes::HolidayBundleType>> DataManager::IapHolidayBundleConfig::bundleTypeDict = {
    {IAPTypes::HolidayBundleName::BLACK_FRIDAY, IAPTypes::HolidayBundleType::BLACK_FRIDAY},
    {IAPTypes::HolidayBundleName::CHRISTMAS, IAPTypes::HolidayBundleType::CHRISTMAS},
    {IAPTypes::HolidayBundleName::WORLD_CUP, IAPTypes::HolidayBundleType::WORLD_CUP},
    {IAPTypes::HolidayBundleName::WEEKEND_PACK, IAPTypes::HolidayBundleType::WEEKEND_PACK},
    {IAPTypes::HolidayBundleName::SORT_BOWL, IAPTypes::HolidayBundleType::SORT_BOWL},
};

// Finds the bundle type by its configured name, ignoring upper and lower case. No match gives an
// empty result, which leaves the bundle inactive.
std::optional<IAPTypes::HolidayBundleType> DataManager::IapHolidayBundleConfig::FindBundleType(std::string_view typeStr) {
    auto equalsIgnoreCase = [](std::string_view a, std::string_view b) {
        if (a.size() != b.size()) return false;
        // The casts to unsigned char are needed because toupper is undefined for negative values,
        // which a plain char can hold for characters outside ASCII.
        for (size_t i = 0; i < a.size(); ++i)
            if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
                return false;
        return true;
    };
    for (const auto& [name, type] : bundleTypeDict)
        if (equalsIgnoreCase(name, typeStr)) return type;
    return std::nullopt;
}

// All or nothing: each check returns before the first field is set, so a bad type, date, reward or
// purchase limit leaves the whole bundle at its defaults and the saved records untouched.
DataManager::IapHolidayBundleConfig::IapHolidayBundleConfig(bool isActive, const std::string& typeStr,
                                                            const std::string& startDateStr,
                                                            const std::string& endDateStr, int boosterHintNum,
                                                            int skipTicketNum, int coinNum, int purchaseMaxCount) {
    if (!isActive) return;
    const auto type = FindBundleType(typeStr);
    IAPTypes::HolidayBundleDefinition definition;
    if (!type || !IAPTypes::TryGetHolidayBundleDefinition(*type, definition)) return;
    DateTime start, end;
    if (startDateStr.empty() || !DateTime::TryParse(startDateStr, start)) return;
    if (endDateStr.empty() || !DateTime::TryParse(endDateStr, end)) return;
    // Start and end on the same day are accepted and make a bundle of one day, thanks to the hours
    // added to the end below.
    if (end < start) return;
    if (!definition.IsRewardConfigValid(coinNum, boosterHintNum, skipTicketNum) || purchaseMaxCount <= 0) return;

    BundleTypeStr = typeStr;
    IsActive = true;
    BundleType = *type;
    Definition = definition;
    BoosterHintCount = boosterHintNum;
    SkipTicketCount = skipTicketNum;
    CoinNum = coinNum;
    StartTime = start;
    // The end date is the last day of the sale, not the moment it stops: an end at midnight on the
    // 26th lasts until 23:59:59 that day.
    EndTime = end + TimeSpan(23, 59, 59);
    PurchaseMaxCount = purchaseMaxCount;

    DataManager& data = DataManager::Instance();
    // Another bundle than last time starts with fresh open and click counts. While the same one
    // runs, the counts carry over between launches. The texts are compared exactly, unlike the
    // lookup in FindBundleType.
    if (data.HolidayBundleTypeStr() != BundleTypeStr) {
        data.SetHolidayBundleTypeStr(BundleTypeStr);
        data.SetHolidayBundleClickCount(0);
        data.SetHolidayBundleOpenCount(0);
    }
    const std::string purchased = data.HolidayBundlePurchaseTypeStr();
    // A purchase recorded for another bundle is forgotten, so its count does not use up this
    // bundle's purchase limit. An empty record means there is nothing to clear.
    if (!purchased.empty() && purchased != BundleTypeStr) {
        data.SetHolidayBundlePurchaseTypeStr("");
        data.SetHolidayBundlePurchaseCount(0);
        data.SetHolidayBundlePurchaseTime(DateTime::MinValue());
    }
}

bool DataManager::IapHolidayBundleConfig::IsWeekend(DateTime time) {
    const engine::DayOfWeek d = time.DayOfWeek();
    return d == engine::DayOfWeek::Saturday || d == engine::DayOfWeek::Sunday;
}

// The purchase limit is reached when the count equals it: with a limit of 2, the offer ends after
// the second purchase. The start and end moments themselves are still inside the sale.
bool DataManager::IapHolidayBundleConfig::IsAvailable(int purchaseCount, DateTime currentTime) const {
    if (!IsActive) return false;
    if (purchaseCount >= PurchaseMaxCount) return false;
    if (currentTime < StartTime || currentTime > EndTime) return false;
    // The weekend pack needs both: a date inside the sale and a Saturday or Sunday. On the
    // weekdays between it pauses.
    if (BundleType == IAPTypes::HolidayBundleType::WEEKEND_PACK) return IsWeekend(currentTime);
    return true;
}

// For most bundles this is the end of the sale. The weekend pack counts down to the end of the
// current weekend, or to the end of the sale if that comes first.
DateTime DataManager::IapHolidayBundleConfig::GetCountdownEndTime(DateTime currentTime) const {
    if (BundleType != IAPTypes::HolidayBundleType::WEEKEND_PACK) return EndTime;
    const engine::DayOfWeek d = currentTime.DayOfWeek();
    // On a weekday the pack has nothing to count down, so the current time is returned and
    // GetLeftTimeStr shows zero time left.
    if (d != engine::DayOfWeek::Saturday && d != engine::DayOfWeek::Sunday) return currentTime;
    const int daysLeft = d == engine::DayOfWeek::Saturday ? 2 : 1;
    // Saturday at 15:00 goes back to midnight, then two days on and one second back: Sunday
    // 23:59:59. On a Sunday one day is added, which gives the same moment.
    const DateTime weekendEnd = currentTime.Date().AddDays(daysLeft).AddSeconds(-1);
    return std::min(EndTime, weekendEnd);
}

std::string DataManager::IapHolidayBundleConfig::GetLeftTimeStr(DateTime currentTime) const {
    const DateTime end = GetCountdownEndTime(currentTime);
    // After the end the text stays at zero instead of showing a negative time.
    const TimeSpan left = currentTime < end ? end - currentTime : TimeSpan::Zero();
    // The form with days is used above 36 hours; at exactly 36 hours the text already shows total
    // hours.
    return engine::ClockText(left, left.TotalHours() > 36 ? engine::ClockForm::DaysHoursMinutes : engine::ClockForm::TotalHours);
}

namespace {
// The managers that answer these wire them again when they wake.
const engine::ResetHook kReset("data manager sources", [] {
    // These slots are static and can outlive the managers whose functions they hold, so a reset
    // empties them. Until they are set again the guards take over: the adventure level reads 0,
    // and gains, ad-state changes and free hearts are passed to nobody. A new slot of this kind
    // has to be added here too.
    DataManager::AdventureRealLevelSource = nullptr;
    DataManager::CoinCollectReporter = nullptr;
    DataManager::FreeLiveHeartsClaimer = nullptr;
    DataManager::NoForcedAdsStateReporter = nullptr;
});
}  // namespace
