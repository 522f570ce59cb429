/*
 * Gives each stored key a named, typed getter and setter, so callers neither spell key strings nor
 * choose the store's value type. The key constants come first and the accessors follow in the same
 * order, as integers, booleans and strings; the name ties the parts together, as in kDiamondKey,
 * Diamond and SetDiamond. A new property needs a constant, two declarations and two definitions
 * that use the same value type. Every accessor is static, so all callers work on one shared store.
 */
#pragma once
// Typed access to every key of the obscured store.  Each property reads and writes its key at once;
// the class holds no state.  A getter of an absent key reads 0, false or "".
//
// Only two setters reach the disk at once (ExternalOfferGrantedRewardIds and
// PendingHolidayRewardSnapshotJson); every other write waits for the store's own save.
#include <optional>
#include <string>

// Used through its name alone, with nothing to create, pass around or destroy. It adds no lock of
// its own, so calls from several threads are only as well ordered as the store makes them.
class Obscured {
public:
    // Deleted so that an attempt to make an Obscured object fails to compile.
    Obscured() = delete;

    // Key names.
    static constexpr const char* kAdventureEventKey = "AdventureEvent";
    // The quoted text, not the constant's name, identifies a saved value. The constant can be
    // renamed freely, but a changed text makes the getter miss the data already saved and return
    // its fallback.
    static constexpr const char* kAdventureStageKey = "AdventureStage";
    static constexpr const char* kAdventureTicketNumKey = "AdventureTicketNum";
    // Each text must stay unique: two constants with the same text would share one entry and
    // overwrite each other's value.
    static constexpr const char* kBoosterHintNumKey = "BoosterHintNum";
    static constexpr const char* kBoosterTubeNumKey = "BoosterTubeNum";
    // Static constexpr members are implicitly inline since C++17, so these constants need no
    // definition in the .cpp file.
    static constexpr const char* kBoosterUndoNumKey = "BoosterUndoNum";
    static constexpr const char* kChallengeLevelKey = "ChallengeLevel";
    // One key can begin with another, as "ChallengeLevelMax" does with "ChallengeLevel", so code
    // that searches keys has to compare the whole text and not a prefix.
    static constexpr const char* kChallengeLevelMaxKey = "ChallengeLevelMax";
    static constexpr const char* kClassicLevelKey = "ClassicLevel";
    static constexpr const char* kClassicLevelMaxKey = "ClassicLevelMax";
    static constexpr const char* kDailyAdventureLevelFinishedKey = "DailyAdventureLevelFinished";
    static constexpr const char* kDailyChallengeLevelFinishedKey = "DailyChallengeLevelFinished";
    static constexpr const char* kDailyClassicLevelFinishedKey = "DailyClassicLevelFinished";
    static constexpr const char* kDiamondKey = "Diamond";
    static constexpr const char* kDiamondMaxKey = "DiamondMax";
    static constexpr const char* kFreeSkipTicketKey = "FreeSkipTicket";
    static constexpr const char* kHolidayBundlePurchaseCountKey = "HolidayBundlePurchaseCount";
    static constexpr const char* kIapCouponClaimedCountKey = "IapCouponClaimedCount";
    static constexpr const char* kIapCouponDiscountPercentKey = "IapCouponDiscountPercent";
    static constexpr const char* kInterstitialFallbackPopupCountKey = "InterstitialFallbackPopupCount";
    static constexpr const char* kLiveHeartNumKey = "LiveHeartNum";
    static constexpr const char* kRainbowFestProgressKey = "RainbowFestProgress";
    static constexpr const char* kRainbowFestSessionCountKey = "RainbowFestSessionCount";
    static constexpr const char* kRainbowFestStreakLengthKey = "RainbowFestStreakLength";
    static constexpr const char* kSkipTicketKey = "SkipTicket";
    static constexpr const char* kTimeOffsetSecondsKey = "TimeOffsetSeconds";
    static constexpr const char* kVybsPromotionButtonToShowLevelKey = "VybsPromotionButtonToShowLevel";
    // From here to kVybsShownKey the keys hold booleans. The text does not show the type, so code
    // that uses a constant directly must pick GetBool and SetBool itself.
    static constexpr const char* kAlmediaLinkedKey = "AlmediaLinked";
    static constexpr const char* kDailyTaskCompleteAllKey = "DailyTaskCompleteAll";
    static constexpr const char* kIsDailyTaskTutorialFinishedKey = "IsDailyTaskTutorialFinished";
    static constexpr const char* kIsDailyTaskTutorialTagClickedKey = "IsDailyTaskTutorialTagClicked";
    static constexpr const char* kIsFreeSkipTicketClaimedKey = "IsFreeSkipTicketClaimed";
    static constexpr const char* kIsMigratedKey = "IsMigrated";
    static constexpr const char* kIsNoAdsChoicePopupResolvedKey = "IsNoAdsChoicePopupResolved";
    static constexpr const char* kIsRainbowFestActiveKey = "IsRainbowFestActive";
    static constexpr const char* kIsRainbowFestUnlockedKey = "IsRainbowFestUnlocked";
    static constexpr const char* kIsSkipTicketIapPurchasedKey = "IsSkipTicketIapPurchased";
    static constexpr const char* kIsSkipTicketIapSatisfiedKey = "IsSkipTicketIapSatisfied";
    static constexpr const char* kMistplayLinkedKey = "MistplayLinked";
    static constexpr const char* kVybsLinkedKey = "VybsLinked";
    static constexpr const char* kVybsShownKey = "VybsShown";
    // From here on the keys hold strings, including those for times and lists; the store sees
    // plain text in each case.
    static constexpr const char* kAdventureEndTimeStrKey = "AdventureEndTimeStr";
    static constexpr const char* kAdventureFailedArrayKey = "AdventureFailedArray";
    static constexpr const char* kAdventureFinishedArrayKey = "AdventureFinishedArray";
    static constexpr const char* kAdventureLevelArrayKey = "AdventureLevelArray";
    static constexpr const char* kAdventureNextFreeTicketClaimTimeStrKey = "AdventureNextFreeTicketClaimTimeStr";
    static constexpr const char* kAdventureRewardFreeUndoExpireTimeStrKey = "AdventureRewardFreeUndoExpireTimeStr";
    static constexpr const char* kDailyTaskFinishedListKey = "DailyTaskFinishedList";
    static constexpr const char* kDailyTaskFinishedTimeStrKey = "DailyTaskFinishedTimeStr";
    static constexpr const char* kExternalOfferGrantedRewardIdsKey = "ExternalOfferGrantedRewardIds";
    static constexpr const char* kFirstOpenTimeStrKey = "FirstOpenTimeStr";
    static constexpr const char* kHolidayBundlePurchaseTimeStrKey = "HolidayBundlePurchaseTimeStr";
    static constexpr const char* kHolidayBundlePurchaseTypeStrKey = "HolidayBundlePurchaseTypeStr";
    static constexpr const char* kIapCouponDiscountExpireTimeStrKey = "IapCouponDiscountExpireTimeStr";
    static constexpr const char* kInterstitialAdDisplayTimeStrKey = "InterstitialAdDisplayTimeStr";
    static constexpr const char* kInterstitialFallbackPopupTimeStrKey = "InterstitialFallbackPopupTimeStr";
    static constexpr const char* kLiveHeartNextFreeTimeStrKey = "LiveHeartNextFreeTimeStr";
    static constexpr const char* kNoForcedAdsExpireTimeStrKey = "NoForcedAdsExpireTimeStr";
    static constexpr const char* kNoForcedAdsPurchaseTypeKey = "NoForcedAdsPurchaseType";
    // The one constant whose text does not match its name: the "Json" ending is absent from the
    // key. Making the two agree would cut the getter off from snapshots already saved.
    static constexpr const char* kPendingHolidayRewardSnapshotJsonKey = "PendingHolidayRewardSnapshot";
    static constexpr const char* kSpecialBallUnlockStrKey = "SpecialBallUnlockStr";

    // Integers.
    static int AdventureEvent();
    // Returns nothing, as all the setters do, so the caller gets no sign from the call of whether
    // the value was stored.
    static void SetAdventureEvent(int value);
    static int AdventureStage();
    static void SetAdventureStage(int value);
    static int AdventureTicketNum();
    static void SetAdventureTicketNum(int value);
    static int BoosterHintNum();
    static void SetBoosterHintNum(int value);
    static int BoosterTubeNum();
    static void SetBoosterTubeNum(int value);
    static int BoosterUndoNum();
    static void SetBoosterUndoNum(int value);
    static int ChallengeLevel();
    static void SetChallengeLevel(int value);
    static int ChallengeLevelMax();
    static void SetChallengeLevelMax(int value);
    static int ClassicLevel();
    static void SetClassicLevel(int value);
    static int ClassicLevelMax();
    static void SetClassicLevelMax(int value);
    // None of the three daily level values looks at the date: what was written yesterday is still
    // returned today, until a caller writes again.
    static int DailyAdventureLevelFinished();
    static void SetDailyAdventureLevelFinished(int value);
    static int DailyChallengeLevelFinished();
    static void SetDailyChallengeLevelFinished(int value);
    static int DailyClassicLevelFinished();
    static void SetDailyClassicLevelFinished(int value);
    static int Diamond();
    // A sum such as Diamond() + reward is worked out by the caller in int. Signed overflow is
    // undefined behaviour, so a large amount needs a check before the addition.
    static void SetDiamond(int value);
    static int DiamondMax();
    static void SetDiamondMax(int value);
    static int FreeSkipTicket();
    static void SetFreeSkipTicket(int value);
    static int HolidayBundlePurchaseCount();
    static void SetHolidayBundlePurchaseCount(int value);
    static int IapCouponClaimedCount();
    static void SetIapCouponClaimedCount(int value);
    static int IapCouponDiscountPercent();
    // Whole percents only: an argument of 12.5 is converted to int and 12 is stored.
    static void SetIapCouponDiscountPercent(int value);
    static int InterstitialFallbackPopupCount();
    static void SetInterstitialFallbackPopupCount(int value);
    // Returns the stored number alone; nothing is worked out from LiveHeartNextFreeTimeStr, so a
    // caller that refills by time has to write the new number first.
    static int LiveHeartNum();
    static void SetLiveHeartNum(int value);
    static int RainbowFestProgress();
    static void SetRainbowFestProgress(int value);
    static int RainbowFestSessionCount();
    static void SetRainbowFestSessionCount(int value);
    static int RainbowFestStreakLength();
    static void SetRainbowFestStreakLength(int value);
    static int SkipTicket();
    static void SetSkipTicket(int value);
    static int TimeOffsetSeconds();
    // The accessors for times do not apply this offset; they hand back their text unchanged, and a
    // caller that wants the offset adds it. Negative values are accepted.
    static void SetTimeOffsetSeconds(int value);
    static int VybsPromotionButtonToShowLevel();
    static void SetVybsPromotionButtonToShowLevel(int value);

    // Booleans.
    static bool AlmediaLinked();
    static void SetAlmediaLinked(bool value);
    static bool DailyTaskCompleteAll();
    static void SetDailyTaskCompleteAll(bool value);
    static bool IsDailyTaskTutorialFinished();
    static void SetIsDailyTaskTutorialFinished(bool value);
    static bool IsDailyTaskTutorialTagClicked();
    static void SetIsDailyTaskTutorialTagClicked(bool value);
    static bool IsFreeSkipTicketClaimed();
    static void SetIsFreeSkipTicketClaimed(bool value);
    static bool IsMigrated();
    static void SetIsMigrated(bool value);
    static bool IsNoAdsChoicePopupResolved();
    // Takes false as well as true, so the flag is permanent only as long as no caller writes false
    // again.
    static void SetIsNoAdsChoicePopupResolved(bool value);
    static bool IsRainbowFestActive();
    static void SetIsRainbowFestActive(bool value);
    static bool IsRainbowFestUnlocked();
    // Independent of IsRainbowFestActive: neither setter checks the other flag, so all four
    // combinations can be stored.
    static void SetIsRainbowFestUnlocked(bool value);
    static bool IsSkipTicketIapPurchased();
    static void SetIsSkipTicketIapPurchased(bool value);
    static bool IsSkipTicketIapSatisfied();
    // Not tied to IsSkipTicketIapPurchased; a caller that wants the two flags to agree sets both.
    static void SetIsSkipTicketIapSatisfied(bool value);
    static bool MistplayLinked();
    static void SetMistplayLinked(bool value);
    static bool VybsLinked();
    static void SetVybsLinked(bool value);
    static bool VybsShown();
    static void SetVybsShown(bool value);

    // Strings.
    static std::string AdventureEndTimeStr();
    // Do not pass a null char pointer: building the std::string argument from one is undefined
    // behaviour.
    static void SetAdventureEndTimeStr(const std::string& value);
    static std::string AdventureFailedArray();
    static void SetAdventureFailedArray(const std::string& value);
    static std::string AdventureFinishedArray();
    static void SetAdventureFinishedArray(const std::string& value);
    static std::string AdventureLevelArray();
    static void SetAdventureLevelArray(const std::string& value);
    static std::string AdventureNextFreeTicketClaimTimeStr();
    static void SetAdventureNextFreeTicketClaimTimeStr(const std::string& value);
    static std::string AdventureRewardFreeUndoExpireTimeStr();
    static void SetAdventureRewardFreeUndoExpireTimeStr(const std::string& value);
    // String getters return by value. Changing the result does not change the store, and a c_str()
    // pointer taken from the unnamed result dangles once the statement ends, so keep the string in
    // a variable.
    static std::string DailyTaskFinishedList();
    static void SetDailyTaskFinishedList(const std::string& value);
    static std::string DailyTaskFinishedTimeStr();
    static void SetDailyTaskFinishedTimeStr(const std::string& value);
    static std::string ExternalOfferGrantedRewardIds();
    static void SetExternalOfferGrantedRewardIds(const std::optional<std::string>& value);  // no value is written as ""; then saves the store
    static std::string FirstOpenTimeStr();
    static void SetFirstOpenTimeStr(const std::string& value);
    static std::string HolidayBundlePurchaseTimeStr();
    static void SetHolidayBundlePurchaseTimeStr(const std::string& value);
    static std::string HolidayBundlePurchaseTypeStr();
    static void SetHolidayBundlePurchaseTypeStr(const std::string& value);
    static std::string IapCouponDiscountExpireTimeStr();
    static void SetIapCouponDiscountExpireTimeStr(const std::string& value);
    static std::string InterstitialAdDisplayTimeStr();
    static void SetInterstitialAdDisplayTimeStr(const std::string& value);
    static std::string InterstitialFallbackPopupTimeStr();
    static void SetInterstitialFallbackPopupTimeStr(const std::string& value);
    static std::string LiveHeartNextFreeTimeStr();
    static void SetLiveHeartNextFreeTimeStr(const std::string& value);
    static std::string NoForcedAdsExpireTimeStr();
    static void SetNoForcedAdsExpireTimeStr(const std::string& value);
    // Read apart from NoForcedAdsExpireTimeStr: a type may be stored while the expiry is past or
    // absent, so the type alone does not show that the period still runs.
    static std::string NoForcedAdsPurchaseType();
    static void SetNoForcedAdsPurchaseType(const std::string& value);
    // Stored under "PendingHolidayRewardSnapshot"; the setter saves the store at once.
    static std::string PendingHolidayRewardSnapshotJson();
    // Takes a plain string, so std::nullopt is not accepted here as it is by the two setters with
    // an optional parameter.
    static void SetPendingHolidayRewardSnapshotJson(const std::string& value);
    static std::string SpecialBallUnlockStr();
    // A std::string converts to the optional by itself, so callers can pass either a text or
    // std::nullopt.
    static void SetSpecialBallUnlockStr(const std::optional<std::string>& value);  // no value is written as ""
};
