/*
 * Forwards typed properties to ObscuredPrefs, the key-value store they share: a getter reads one
 * key with a fallback and a setter writes one key. Each call asks the store again, so code that
 * needs a steady value over several steps should hold it in a local. Links between properties,
 * such as a maximum that follows its level, are not kept here and fall to the callers. Most
 * setters end at the store's Set call; two string setters go on to Save, and one of those also to
 * Flush.
 */
#include "Scripts/Obscure/Obscured.h"

#include "services/ObscuredPrefs.h"

using services::ObscuredPrefs;

// The second argument is the fallback for a missing key, so a stored 0 and a key that was never
// written look the same to the caller.
int Obscured::AdventureEvent() { return ObscuredPrefs::GetInt(kAdventureEventKey, 0); }
void Obscured::SetAdventureEvent(int value) { ObscuredPrefs::SetInt(kAdventureEventKey, value); }
int Obscured::AdventureStage() { return ObscuredPrefs::GetInt(kAdventureStageKey, 0); }
void Obscured::SetAdventureStage(int value) { ObscuredPrefs::SetInt(kAdventureStageKey, value); }
int Obscured::AdventureTicketNum() { return ObscuredPrefs::GetInt(kAdventureTicketNumKey, 0); }
// Adding takes a get and a set: with no stored value, SetAdventureTicketNum(AdventureTicketNum() +
// 3) reads 0 and writes 3. The pair is not one atomic step, so a change made between the two calls
// is overwritten.
void Obscured::SetAdventureTicketNum(int value) { ObscuredPrefs::SetInt(kAdventureTicketNumKey, value); }
int Obscured::BoosterHintNum() { return ObscuredPrefs::GetInt(kBoosterHintNumKey, 0); }
// The value is passed on as given, with no lower bound: a caller that takes 1 from a count of 0
// writes -1 unless it checks first.
void Obscured::SetBoosterHintNum(int value) { ObscuredPrefs::SetInt(kBoosterHintNumKey, value); }
int Obscured::BoosterTubeNum() { return ObscuredPrefs::GetInt(kBoosterTubeNumKey, 0); }
void Obscured::SetBoosterTubeNum(int value) { ObscuredPrefs::SetInt(kBoosterTubeNumKey, value); }
int Obscured::BoosterUndoNum() { return ObscuredPrefs::GetInt(kBoosterUndoNumKey, 0); }
void Obscured::SetBoosterUndoNum(int value) { ObscuredPrefs::SetInt(kBoosterUndoNumKey, value); }
int Obscured::ChallengeLevel() { return ObscuredPrefs::GetInt(kChallengeLevelKey, 0); }
// Leaves ChallengeLevelMax alone. With both at 7, SetChallengeLevel(8) keeps the maximum at 7
// until SetChallengeLevelMax(8) is called as well.
void Obscured::SetChallengeLevel(int value) { ObscuredPrefs::SetInt(kChallengeLevelKey, value); }
int Obscured::ChallengeLevelMax() { return ObscuredPrefs::GetInt(kChallengeLevelMaxKey, 0); }
// A plain overwrite, not a running maximum: passing 5 over a stored 9 lowers it to 5, so the
// caller compares before it writes.
void Obscured::SetChallengeLevelMax(int value) { ObscuredPrefs::SetInt(kChallengeLevelMaxKey, value); }
int Obscured::ClassicLevel() { return ObscuredPrefs::GetInt(kClassicLevelKey, 0); }
void Obscured::SetClassicLevel(int value) { ObscuredPrefs::SetInt(kClassicLevelKey, value); }
int Obscured::ClassicLevelMax() { return ObscuredPrefs::GetInt(kClassicLevelMaxKey, 0); }
// Split from ClassicLevel in the same way as the challenge pair, so a caller that moves the level
// decides whether this key moves too.
void Obscured::SetClassicLevelMax(int value) { ObscuredPrefs::SetInt(kClassicLevelMaxKey, value); }
int Obscured::DailyAdventureLevelFinished() { return ObscuredPrefs::GetInt(kDailyAdventureLevelFinishedKey, 0); }
void Obscured::SetDailyAdventureLevelFinished(int value) { ObscuredPrefs::SetInt(kDailyAdventureLevelFinishedKey, value); }
int Obscured::DailyChallengeLevelFinished() { return ObscuredPrefs::GetInt(kDailyChallengeLevelFinishedKey, 0); }
void Obscured::SetDailyChallengeLevelFinished(int value) { ObscuredPrefs::SetInt(kDailyChallengeLevelFinishedKey, value); }
int Obscured::DailyClassicLevelFinished() { return ObscuredPrefs::GetInt(kDailyClassicLevelFinishedKey, 0); }
void Obscured::SetDailyClassicLevelFinished(int value) { ObscuredPrefs::SetInt(kDailyClassicLevelFinishedKey, value); }
int Obscured::Diamond() { return ObscuredPrefs::GetInt(kDiamondKey, 0); }
// Does not raise DiamondMax: from 100 in both keys, SetDiamond(150) leaves DiamondMax() at 100.
void Obscured::SetDiamond(int value) { ObscuredPrefs::SetInt(kDiamondKey, value); }
int Obscured::DiamondMax() { return ObscuredPrefs::GetInt(kDiamondMaxKey, 0); }
void Obscured::SetDiamondMax(int value) { ObscuredPrefs::SetInt(kDiamondMaxKey, value); }
// FreeSkipTicket and SkipTicket are two keys that are not summed here: with 1 and 4 stored, a
// caller that wants 5 has to read both.
int Obscured::FreeSkipTicket() { return ObscuredPrefs::GetInt(kFreeSkipTicketKey, 0); }
void Obscured::SetFreeSkipTicket(int value) { ObscuredPrefs::SetInt(kFreeSkipTicketKey, value); }
int Obscured::HolidayBundlePurchaseCount() { return ObscuredPrefs::GetInt(kHolidayBundlePurchaseCountKey, 0); }
void Obscured::SetHolidayBundlePurchaseCount(int value) { ObscuredPrefs::SetInt(kHolidayBundlePurchaseCountKey, value); }
int Obscured::IapCouponClaimedCount() { return ObscuredPrefs::GetInt(kIapCouponClaimedCountKey, 0); }
void Obscured::SetIapCouponClaimedCount(int value) { ObscuredPrefs::SetInt(kIapCouponClaimedCountKey, value); }
// Returned without a look at IapCouponDiscountExpireTimeStr, and with no 0 to 100 check, so the
// caller tests the expiry and the range itself.
int Obscured::IapCouponDiscountPercent() { return ObscuredPrefs::GetInt(kIapCouponDiscountPercentKey, 0); }
void Obscured::SetIapCouponDiscountPercent(int value) { ObscuredPrefs::SetInt(kIapCouponDiscountPercentKey, value); }
int Obscured::InterstitialFallbackPopupCount() { return ObscuredPrefs::GetInt(kInterstitialFallbackPopupCountKey, 0); }
// The count and InterstitialFallbackPopupTimeStr are separate keys; writing one leaves the other
// as it was.
void Obscured::SetInterstitialFallbackPopupCount(int value) { ObscuredPrefs::SetInt(kInterstitialFallbackPopupCountKey, value); }
int Obscured::LiveHeartNum() { return ObscuredPrefs::GetInt(kLiveHeartNumKey, 0); }
void Obscured::SetLiveHeartNum(int value) { ObscuredPrefs::SetInt(kLiveHeartNumKey, value); }
// Progress, session count and streak length do not depend on IsRainbowFestActive: setting that
// flag to false leaves all three numbers in place, so a later run starts from them unless a caller
// clears them.
int Obscured::RainbowFestProgress() { return ObscuredPrefs::GetInt(kRainbowFestProgressKey, 0); }
void Obscured::SetRainbowFestProgress(int value) { ObscuredPrefs::SetInt(kRainbowFestProgressKey, value); }
int Obscured::RainbowFestSessionCount() { return ObscuredPrefs::GetInt(kRainbowFestSessionCountKey, 0); }
void Obscured::SetRainbowFestSessionCount(int value) { ObscuredPrefs::SetInt(kRainbowFestSessionCountKey, value); }
int Obscured::RainbowFestStreakLength() { return ObscuredPrefs::GetInt(kRainbowFestStreakLengthKey, 0); }
void Obscured::SetRainbowFestStreakLength(int value) { ObscuredPrefs::SetInt(kRainbowFestStreakLengthKey, value); }
int Obscured::SkipTicket() { return ObscuredPrefs::GetInt(kSkipTicketKey, 0); }
void Obscured::SetSkipTicket(int value) { ObscuredPrefs::SetInt(kSkipTicketKey, value); }
int Obscured::TimeOffsetSeconds() { return ObscuredPrefs::GetInt(kTimeOffsetSecondsKey, 0); }
void Obscured::SetTimeOffsetSeconds(int value) { ObscuredPrefs::SetInt(kTimeOffsetSecondsKey, value); }
int Obscured::VybsPromotionButtonToShowLevel() { return ObscuredPrefs::GetInt(kVybsPromotionButtonToShowLevelKey, 0); }
void Obscured::SetVybsPromotionButtonToShowLevel(int value) { ObscuredPrefs::SetInt(kVybsPromotionButtonToShowLevelKey, value); }

// The fallback is false, so "no" and "never written" read alike. A flag added to this group should
// be worded so that false is the right answer on a new install.
bool Obscured::AlmediaLinked() { return ObscuredPrefs::GetBool(kAlmediaLinkedKey, false); }
void Obscured::SetAlmediaLinked(bool value) { ObscuredPrefs::SetBool(kAlmediaLinkedKey, value); }
bool Obscured::DailyTaskCompleteAll() { return ObscuredPrefs::GetBool(kDailyTaskCompleteAllKey, false); }
// Changes neither DailyTaskFinishedList nor DailyTaskFinishedTimeStr; a caller that starts the
// tasks afresh has to reset each of the three.
void Obscured::SetDailyTaskCompleteAll(bool value) { ObscuredPrefs::SetBool(kDailyTaskCompleteAllKey, value); }
bool Obscured::IsDailyTaskTutorialFinished() { return ObscuredPrefs::GetBool(kIsDailyTaskTutorialFinishedKey, false); }
void Obscured::SetIsDailyTaskTutorialFinished(bool value) { ObscuredPrefs::SetBool(kIsDailyTaskTutorialFinishedKey, value); }
bool Obscured::IsDailyTaskTutorialTagClicked() { return ObscuredPrefs::GetBool(kIsDailyTaskTutorialTagClickedKey, false); }
void Obscured::SetIsDailyTaskTutorialTagClicked(bool value) { ObscuredPrefs::SetBool(kIsDailyTaskTutorialTagClickedKey, value); }
bool Obscured::IsFreeSkipTicketClaimed() { return ObscuredPrefs::GetBool(kIsFreeSkipTicketClaimedKey, false); }
void Obscured::SetIsFreeSkipTicketClaimed(bool value) { ObscuredPrefs::SetBool(kIsFreeSkipTicketClaimedKey, value); }
bool Obscured::IsMigrated() { return ObscuredPrefs::GetBool(kIsMigratedKey, false); }
// Sets the flag without saving. If the process ends before the store is saved, the flag can read
// false again at the next start, so work guarded by it must bear being run twice.
void Obscured::SetIsMigrated(bool value) { ObscuredPrefs::SetBool(kIsMigratedKey, value); }
bool Obscured::IsNoAdsChoicePopupResolved() { return ObscuredPrefs::GetBool(kIsNoAdsChoicePopupResolvedKey, false); }
void Obscured::SetIsNoAdsChoicePopupResolved(bool value) { ObscuredPrefs::SetBool(kIsNoAdsChoicePopupResolvedKey, value); }
bool Obscured::IsRainbowFestActive() { return ObscuredPrefs::GetBool(kIsRainbowFestActiveKey, false); }
void Obscured::SetIsRainbowFestActive(bool value) { ObscuredPrefs::SetBool(kIsRainbowFestActiveKey, value); }
bool Obscured::IsRainbowFestUnlocked() { return ObscuredPrefs::GetBool(kIsRainbowFestUnlockedKey, false); }
void Obscured::SetIsRainbowFestUnlocked(bool value) { ObscuredPrefs::SetBool(kIsRainbowFestUnlockedKey, value); }
bool Obscured::IsSkipTicketIapPurchased() { return ObscuredPrefs::GetBool(kIsSkipTicketIapPurchasedKey, false); }
void Obscured::SetIsSkipTicketIapPurchased(bool value) { ObscuredPrefs::SetBool(kIsSkipTicketIapPurchasedKey, value); }
bool Obscured::IsSkipTicketIapSatisfied() { return ObscuredPrefs::GetBool(kIsSkipTicketIapSatisfiedKey, false); }
void Obscured::SetIsSkipTicketIapSatisfied(bool value) { ObscuredPrefs::SetBool(kIsSkipTicketIapSatisfiedKey, value); }
bool Obscured::MistplayLinked() { return ObscuredPrefs::GetBool(kMistplayLinkedKey, false); }
void Obscured::SetMistplayLinked(bool value) { ObscuredPrefs::SetBool(kMistplayLinkedKey, value); }
bool Obscured::VybsLinked() { return ObscuredPrefs::GetBool(kVybsLinkedKey, false); }
void Obscured::SetVybsLinked(bool value) { ObscuredPrefs::SetBool(kVybsLinkedKey, value); }
bool Obscured::VybsShown() { return ObscuredPrefs::GetBool(kVybsShownKey, false); }
void Obscured::SetVybsShown(bool value) { ObscuredPrefs::SetBool(kVybsShownKey, value); }

// The text comes back unparsed. A caller that turns it into a time must be ready for the fallback
// text as well as for a stored time.
std::string Obscured::AdventureEndTimeStr() { return ObscuredPrefs::GetString(kAdventureEndTimeStrKey, ""); }
void Obscured::SetAdventureEndTimeStr(const std::string& value) { ObscuredPrefs::SetString(kAdventureEndTimeStrKey, value); }
std::string Obscured::AdventureFailedArray() { return ObscuredPrefs::GetString(kAdventureFailedArrayKey, ""); }
// The whole array is one string to the store. To add an entry a caller reads the text, changes its
// copy and writes everything back; the layout of the entries is settled by the callers, not here.
void Obscured::SetAdventureFailedArray(const std::string& value) { ObscuredPrefs::SetString(kAdventureFailedArrayKey, value); }
std::string Obscured::AdventureFinishedArray() { return ObscuredPrefs::GetString(kAdventureFinishedArrayKey, ""); }
void Obscured::SetAdventureFinishedArray(const std::string& value) { ObscuredPrefs::SetString(kAdventureFinishedArrayKey, value); }
std::string Obscured::AdventureLevelArray() { return ObscuredPrefs::GetString(kAdventureLevelArrayKey, ""); }
void Obscured::SetAdventureLevelArray(const std::string& value) { ObscuredPrefs::SetString(kAdventureLevelArrayKey, value); }
// No clock is read here: the stored time is returned whether it has passed or not.
std::string Obscured::AdventureNextFreeTicketClaimTimeStr() { return ObscuredPrefs::GetString(kAdventureNextFreeTicketClaimTimeStrKey, ""); }
void Obscured::SetAdventureNextFreeTicketClaimTimeStr(const std::string& value) { ObscuredPrefs::SetString(kAdventureNextFreeTicketClaimTimeStrKey, value); }
std::string Obscured::AdventureRewardFreeUndoExpireTimeStr() { return ObscuredPrefs::GetString(kAdventureRewardFreeUndoExpireTimeStrKey, ""); }
void Obscured::SetAdventureRewardFreeUndoExpireTimeStr(const std::string& value) { ObscuredPrefs::SetString(kAdventureRewardFreeUndoExpireTimeStrKey, value); }
std::string Obscured::DailyTaskFinishedList() { return ObscuredPrefs::GetString(kDailyTaskFinishedListKey, ""); }
// Replaces the whole list, so passing just the newest entry drops the earlier ones.
void Obscured::SetDailyTaskFinishedList(const std::string& value) { ObscuredPrefs::SetString(kDailyTaskFinishedListKey, value); }
std::string Obscured::DailyTaskFinishedTimeStr() { return ObscuredPrefs::GetString(kDailyTaskFinishedTimeStrKey, ""); }
void Obscured::SetDailyTaskFinishedTimeStr(const std::string& value) { ObscuredPrefs::SetString(kDailyTaskFinishedTimeStrKey, value); }
std::string Obscured::ExternalOfferGrantedRewardIds() { return ObscuredPrefs::GetString(kExternalOfferGrantedRewardIdsKey, ""); }
// Replaces the whole stored text, so a new id has to be added to what the getter returned or the
// earlier ids are lost. The steps run in order before the call returns, so a caller that reports
// the reward afterwards does so later than the write.
void Obscured::SetExternalOfferGrantedRewardIds(const std::optional<std::string>& value) {
    // value_or makes a temporary string that lives to the end of this statement, long enough for
    // the call to read it.
    ObscuredPrefs::SetString(kExternalOfferGrantedRewardIdsKey, value.value_or(""));
    // Save has to follow SetString, or it would work on the previous text; Flush comes last for
    // the same reason.
    ObscuredPrefs::Save();
    ObscuredPrefs::Flush();  // on disk before the backend hears the reward was granted
}
std::string Obscured::FirstOpenTimeStr() { return ObscuredPrefs::GetString(kFirstOpenTimeStrKey, ""); }
void Obscured::SetFirstOpenTimeStr(const std::string& value) { ObscuredPrefs::SetString(kFirstOpenTimeStrKey, value); }
std::string Obscured::HolidayBundlePurchaseTimeStr() { return ObscuredPrefs::GetString(kHolidayBundlePurchaseTimeStrKey, ""); }
// The purchase time, type and count are three keys. Recording one purchase takes three setter
// calls, and a stop between them leaves the record partly updated.
void Obscured::SetHolidayBundlePurchaseTimeStr(const std::string& value) { ObscuredPrefs::SetString(kHolidayBundlePurchaseTimeStrKey, value); }
std::string Obscured::HolidayBundlePurchaseTypeStr() { return ObscuredPrefs::GetString(kHolidayBundlePurchaseTypeStrKey, ""); }
void Obscured::SetHolidayBundlePurchaseTypeStr(const std::string& value) { ObscuredPrefs::SetString(kHolidayBundlePurchaseTypeStrKey, value); }
std::string Obscured::IapCouponDiscountExpireTimeStr() { return ObscuredPrefs::GetString(kIapCouponDiscountExpireTimeStrKey, ""); }
void Obscured::SetIapCouponDiscountExpireTimeStr(const std::string& value) { ObscuredPrefs::SetString(kIapCouponDiscountExpireTimeStrKey, value); }
std::string Obscured::InterstitialAdDisplayTimeStr() { return ObscuredPrefs::GetString(kInterstitialAdDisplayTimeStrKey, ""); }
void Obscured::SetInterstitialAdDisplayTimeStr(const std::string& value) { ObscuredPrefs::SetString(kInterstitialAdDisplayTimeStrKey, value); }
std::string Obscured::InterstitialFallbackPopupTimeStr() { return ObscuredPrefs::GetString(kInterstitialFallbackPopupTimeStrKey, ""); }
void Obscured::SetInterstitialFallbackPopupTimeStr(const std::string& value) { ObscuredPrefs::SetString(kInterstitialFallbackPopupTimeStrKey, value); }
std::string Obscured::LiveHeartNextFreeTimeStr() { return ObscuredPrefs::GetString(kLiveHeartNextFreeTimeStrKey, ""); }
void Obscured::SetLiveHeartNextFreeTimeStr(const std::string& value) { ObscuredPrefs::SetString(kLiveHeartNextFreeTimeStrKey, value); }
std::string Obscured::NoForcedAdsExpireTimeStr() { return ObscuredPrefs::GetString(kNoForcedAdsExpireTimeStrKey, ""); }
// Writes the expiry alone; NoForcedAdsPurchaseType keeps its old text until its own setter runs.
void Obscured::SetNoForcedAdsExpireTimeStr(const std::string& value) { ObscuredPrefs::SetString(kNoForcedAdsExpireTimeStrKey, value); }
std::string Obscured::NoForcedAdsPurchaseType() { return ObscuredPrefs::GetString(kNoForcedAdsPurchaseTypeKey, ""); }
void Obscured::SetNoForcedAdsPurchaseType(const std::string& value) { ObscuredPrefs::SetString(kNoForcedAdsPurchaseTypeKey, value); }
std::string Obscured::PendingHolidayRewardSnapshotJson() { return ObscuredPrefs::GetString(kPendingHolidayRewardSnapshotJsonKey, ""); }
// Holds one snapshot at a time: a second call replaces the first, so a caller that still needs the
// pending one must read it before writing.
void Obscured::SetPendingHolidayRewardSnapshotJson(const std::string& value) {
    ObscuredPrefs::SetString(kPendingHolidayRewardSnapshotJsonKey, value);
    // Save takes no key, so it acts on the store as a whole and not just on this entry. Unlike
    // SetExternalOfferGrantedRewardIds, no Flush follows.
    ObscuredPrefs::Save();
}
std::string Obscured::SpecialBallUnlockStr() { return ObscuredPrefs::GetString(kSpecialBallUnlockStrKey, ""); }
void Obscured::SetSpecialBallUnlockStr(const std::optional<std::string>& value) {
    // No Save follows here, although the optional parameter is handled as in
    // SetExternalOfferGrantedRewardIds.
    ObscuredPrefs::SetString(kSpecialBallUnlockStrKey, value.value_or(""));
}
