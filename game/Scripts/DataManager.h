#pragma once
// DataManager: the one place through which the game reads and writes its saved state.
//
// Every property goes to its store at each access (nothing is cached), so two readers never
// disagree.  Obscured values (progress, currencies, purchases, event state) go through Obscured;
// settings, counters and caches through the plain store.  On top of the raw values it applies a few
// encodings: 1-based levels over 0-based counters, dates as "yyyy-MM-dd HH:mm:ss" text (empty or
// unreadable = never, the minimum date), integer and string lists joined by "#", inverted settings
// switches and whole-second spans.
//
// It also holds the in-memory game mode and guide level, the remote-configuration record and the
// start configuration derived from it, the ball-theme catalogue, the popup-analytics session and
// the one-time migration of earlier versions' keys.
//
// Stores reach the disk at their own save (pause, quit, or within a second of a change) except at
// the explicit flush points: IsUserPurchased (plain store), PendingHolidayRewardSnapshotJson and
// ExternalOfferGrantedRewardIdList (obscured store).
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Scripts/IAPTypes.h"
#include "Scripts/MapManager.h"
#include "Scripts/RemoteConfig/RemoteConfigData.h"
#include "Scripts/Singleton.h"
#include "engine/DateTime.h"
#include "engine/Event.h"
#include "engine/Random.h"
#include "engine/Saturating.h"

class DataManager : public Singleton<DataManager> {
public:
    // ---- Constants ------------------------------------------------------------------------------
    static constexpr const char* DATE_FORMAT_STRING = "yyyy-MM-dd HH:mm:ss";
    static constexpr int CHALLENGE_MAX_LEVEL = 100;
    static constexpr int DEFAULT_BALL_THEME_INDEX = 0;
    static constexpr int WORLD_CUP_THEME_INDEX = 31;
    static constexpr int SORT_BOWL_THEME_INDEX = 32;
    static constexpr const char* FIREBASE_POPUP_SESSION_ID_KEY = "FirebasePopupSessionId";
    static constexpr const char* FIREBASE_POPUP_SESSION_LAST_ACTIVE_TIME_KEY = "FirebasePopupSessionLastActiveTime";
    static constexpr const char* FIREBASE_POPUP_DISPLAY_COUNT_KEY_PREFIX = "FirebasePopupDisplayCount";
    static constexpr const char* FIREBASE_POPUP_DISPLAY_COUNT_SESSION_KEY_PREFIX = "FirebasePopupDisplayCountSession";
    static constexpr int64_t FIREBASE_POPUP_SESSION_TIMEOUT_MS = 1'800'000;  // 30 minutes
    static constexpr const char* APP_STORE_ID = "6738152094";

    // ---- Ball-theme catalogue -------------------------------------------------------------------
    struct ThemeCondition {
        MapManager::GameMode GameMode = MapManager::GameMode::CLASSIC;
        int Level = 0;
        bool operator==(const ThemeCondition&) const = default;
    };
    struct ThemeInfo {
        std::optional<ThemeCondition> UnlockCondition;  // what unlocks the theme
        std::optional<ThemeCondition> ExpCondition;     // where the theme is offered for a trial
    };
    enum class SpecialBallThemeUnlockCondition { Event = 0, IAP = 1, Gift = 2, Custom = 3 };
    struct SpecialBallThemeInfo {
        SpecialBallThemeUnlockCondition UnlockCondition = SpecialBallThemeUnlockCondition::Event;
        std::string LockText;
        std::string LockReminderText;
    };
    // Keyed tables, enumerated in ascending index (the order they are listed in).
    static const std::map<int, ThemeInfo> ContentThemeExpInfoDict;  // 0: no conditions; 1..30: {ADVENTURE, i}
    static const std::map<int, SpecialBallThemeInfo> SpecialBallThemeInfoDict;  // 31, 32
    static const std::map<int, int> ContentThemeSwapDict;                       // 1 <-> 6
    // Game mode -> (level -> theme offered for a trial there), built on first read.
    const std::map<MapManager::GameMode, std::map<int, int>>& GameModeLevelContentThemeExpDict();

    // Ownership: theme 0 always; event themes from BallUnlockList, special ones from
    // SpecialBallUnlockList.  The owned list is [0, special ascending, event ascending], each theme
    // once; stored entries that are repeated or name no catalogue theme are skipped.
    static bool IsSpecialBallTheme(int index);
    bool IsBallThemeOwned(int index) const;
    std::vector<int> OwnedBallThemeList() const;
    // Each answers false (and changes nothing) for a theme without its catalogue entry or one
    // already owned; the special unlock with a condition also needs the entry's own condition.
    bool UnlockAdventureBallTheme(int index);
    bool UnlockSpecialBallTheme(int index);
    bool UnlockSpecialBallTheme(int index, SpecialBallThemeUnlockCondition unlockCondition);
    bool UnlockBallTheme(int index);
    // "Adventure 3" for a theme unlocked by (ADVENTURE, 3); false and "" without a condition.
    static bool TryGetAdventureBallThemeUnlockText(int index, std::string& unlockText);
    static std::string GetBallThemeLockText(int index);          // "Complete\r\nAdventure 3", or the special text
    static std::string GetBallThemeLockReminderText(int index);  // "Complete Adventure 3\r\nto unlock the theme"

    // ---- Start configuration --------------------------------------------------------------------
    // One coin band: "min-max,start-end"; the bounds are compared with the coin balance.
    class LevelWinRewardConfig {
    public:
        LevelWinRewardConfig() = default;
        explicit LevelWinRewardConfig(const std::string& config);
        int StartLevel = -1;
        int EndLevel = -1;
        int MinNum = 0;
        int MaxNum = 0;
    };

    // The active holiday bundle, built from the remote values (inactive unless every check passes).
    class IapHolidayBundleConfig {
    public:
        // Design name -> type, matched ignoring letter case.
        static const std::vector<std::pair<std::string, IAPTypes::HolidayBundleType>> bundleTypeDict;

        IapHolidayBundleConfig() = default;
        // Also updates the saved holiday counters when the configuration is active.
        IapHolidayBundleConfig(bool isActive, const std::string& typeStr, const std::string& startDateStr,
                               const std::string& endDateStr, int boosterHintNum, int skipTicketNum, int coinNum,
                               int purchaseMaxCount);

        bool IsActive = false;
        IAPTypes::HolidayBundleType BundleType = IAPTypes::HolidayBundleType::BLACK_FRIDAY;
        std::string BundleTypeStr;
        IAPTypes::HolidayBundleDefinition Definition;
        int BoosterHintCount = 0;
        int SkipTicketCount = 0;
        int CoinNum = 0;
        engine::DateTime StartTime;
        engine::DateTime EndTime;
        int PurchaseMaxCount = 0;

        bool IsAvailable(int purchaseCount, engine::DateTime currentTime) const;
        static bool IsWeekend(engine::DateTime time);
        engine::DateTime GetCountdownEndTime(engine::DateTime currentTime) const;
        std::string GetLeftTimeStr(engine::DateTime currentTime) const;
        // The named design (ignoring case), if any.
        static std::optional<IAPTypes::HolidayBundleType> FindBundleType(std::string_view typeStr);
    };

    class GameStartConfig {
    public:
        GameStartConfig() = default;
        explicit GameStartConfig(const ::RemoteConfigData& remoteConfigData);

        int LevelWinRewardBase = 0;
        int IapExternalReward = 0;
        engine::TimeSpan IapExternalRewardInterval;
        int BoosterUndoPrice = 0;
        int BoosterTubePrice = 0;
        int BoosterHintPrice = 0;
        int BoosterUndoInit = 0;
        int BoosterTubeInit = 0;
        int BoosterHintInit = 0;
        std::optional<std::vector<int>> ClassicLevelHashMap;
        std::optional<std::vector<int>> ChallengeLevelHashMap;
        std::optional<std::vector<int>> AdventureLevelHashMap;
        int ChallengeC14StartLevel = 0;
        std::vector<LevelWinRewardConfig> LevelWinRewardConfigList;  // small, big, huge
        engine::TimeSpan AdventureTicketClaimThresholdTimeSpan;
        int AdventureThemeTrialRemindDelay = 0;
        DataManager::IapHolidayBundleConfig IapHolidayBundleConfig;  // always present
        IAPTypes::IapCoupon::Configs IapCouponConfigs;

        // Coins for a won level at the current balance, drawn with the engine's random source.
        int LevelWinReward() const;
        int LevelWinReward(engine::RandomSource& random) const;
        // The same for a given balance.
        int LevelWinRewardFor(int balance, engine::RandomSource& random) const;

        static std::vector<int> GenerateGameList(int freq, int amp, int maxCount);
    };

    // ---- In-memory state ------------------------------------------------------------------------
    MapManager::GameMode GameMode = MapManager::GameMode::CLASSIC;
    int guideLevel = 1;
    bool IsContainerOnlyShowPeek = false;
    std::map<IAPTypes::BoosterType, int> LevelUsedBoosterDict = {
        {IAPTypes::BoosterType::BOOSTER_TUBE, 0},
        {IAPTypes::BoosterType::BOOSTER_UNDO, 0},
        {IAPTypes::BoosterType::BOOSTER_HINT, 0},
    };
    engine::Event<> OnAdventureStageChanged;
    engine::Event<> OnAdventureTicketNumChanged;

    // The remote-configuration record, refreshed in place by the backend.
    ::RemoteConfigData& RemoteConfigData() { return remoteConfigData; }
    const GameStartConfig& GameStartConfigs() const { return gameStartConfigs; }
    GameStartConfig& GameStartConfigs() { return gameStartConfigs; }
    void SetGameStartConfigs(GameStartConfig config) { gameStartConfigs = std::move(config); }
    bool IsLoadFinished() const { return isLoadFinished; }
    void SetIsLoadFinished(bool v) { isLoadFinished = v; }

    // Links to features whose managers join later; each is set by that manager when it starts.
    // Until then: the adventure level reads 0, coin rises are not reported, no free lives are
    // claimed, no-ads writes are not announced.
    static inline std::function<int()> AdventureRealLevelSource;  // AdventureDataManager.SelectAdventureRealLevel
    static inline std::function<void()> CoinCollectReporter;      // AdjustManager.LogCoinCollectEvent
    static inline std::function<void()> FreeLiveHeartsClaimer;    // LifeSystemDataManager.ClaimFreeLiveHearts
    static inline std::function<void()> NoForcedAdsStateReporter; // IAPManager.onNoForcedAdsStateChanged

    // ---- Obscured store: raw values -------------------------------------------------------------
    int AdventureEvent() const;
    void SetAdventureEvent(int v);
    int AdventureStage() const;
    void SetAdventureStage(int v);  // then raises OnAdventureStageChanged
    int AdventureTicketNum() const;
    void SetAdventureTicketNum(int v);  // then raises OnAdventureTicketNumChanged
    int BoosterHintNum() const;
    void SetBoosterHintNum(int v);
    int BoosterTubeNum() const;
    void SetBoosterTubeNum(int v);
    int BoosterUndoNum() const;
    void SetBoosterUndoNum(int v);
    int DailyAdventureLevelFinished() const;
    void SetDailyAdventureLevelFinished(int v);
    int DailyChallengeLevelFinished() const;
    void SetDailyChallengeLevelFinished(int v);
    int DailyClassicLevelFinished() const;
    void SetDailyClassicLevelFinished(int v);
    int Diamond() const;
    void SetDiamond(int v);  // a rise is reported to attribution
    int DiamondMax() const;
    void SetDiamondMax(int v);
    int FreeSkipTicket() const;
    void SetFreeSkipTicket(int v);
    int HolidayBundlePurchaseCount() const;
    void SetHolidayBundlePurchaseCount(int v);
    int IapCouponClaimedCount() const;
    void SetIapCouponClaimedCount(int v);
    int IapCouponDiscountPercent() const;
    void SetIapCouponDiscountPercent(int v);
    int InterstitialFallbackPopupCount() const;
    void SetInterstitialFallbackPopupCount(int v);
    int LiveHeartNum() const;
    void SetLiveHeartNum(int v);
    int RainbowFestProgress() const;
    void SetRainbowFestProgress(int v);
    int RainbowFestSessionCount() const;
    void SetRainbowFestSessionCount(int v);
    int RainbowFestStreakLength() const;
    void SetRainbowFestStreakLength(int v);
    int SkipTicket() const;
    void SetSkipTicket(int v);
    int VybsPromotionButtonToShowLevel() const;
    void SetVybsPromotionButtonToShowLevel(int v);

    bool AlmediaLinked() const;
    void SetAlmediaLinked(bool v);
    bool DailyTaskCompleteAll() const;
    void SetDailyTaskCompleteAll(bool v);
    bool IsDailyTaskTutorialFinished() const;
    void SetIsDailyTaskTutorialFinished(bool v);
    bool IsDailyTaskTutorialTagClicked() const;
    void SetIsDailyTaskTutorialTagClicked(bool v);
    bool IsFreeSkipTicketClaimed() const;
    void SetIsFreeSkipTicketClaimed(bool v);
    bool IsMigrated() const;
    void SetIsMigrated(bool v);
    bool IsNoAdsChoicePopupResolved() const;
    void SetIsNoAdsChoicePopupResolved(bool v);
    bool IsRainbowFestActive() const;
    void SetIsRainbowFestActive(bool v);
    bool IsRainbowFestUnlocked() const;
    void SetIsRainbowFestUnlocked(bool v);
    bool IsSkipTicketIapPurchased() const;
    void SetIsSkipTicketIapPurchased(bool v);
    bool IsSkipTicketIapSatisfied() const;
    void SetIsSkipTicketIapSatisfied(bool v);
    bool MistplayLinked() const;
    void SetMistplayLinked(bool v);
    bool VybsLinked() const;
    void SetVybsLinked(bool v);
    bool VybsShown() const;
    void SetVybsShown(bool v);

    std::string HolidayBundlePurchaseTypeStr() const;
    void SetHolidayBundlePurchaseTypeStr(std::string_view v);
    // "" none, "Consumable", "NonConsumable", "legacy"; the setter calls NoForcedAdsStateReporter
    // (IAPManager raises its onNoForcedAdsStateChanged), changed or not.
    std::string NoForcedAdsPurchaseType() const;
    void SetNoForcedAdsPurchaseType(std::string_view v);
    // The same saved text as a state (IAPTypes::NoForcedAdsState); a text no state has reads as
    // Unknown, with one warning per text. Setting Unknown is refused with an error (it has no text).
    IAPTypes::NoForcedAdsState NoForcedAdsState() const;
    void SetNoForcedAdsState(IAPTypes::NoForcedAdsState state);
    std::string SpecialBallUnlockStr() const;
    void SetSpecialBallUnlockStr(std::string_view v);
    // Saved under "PendingHolidayRewardSnapshot"; the write flushes the obscured store.
    std::string PendingHolidayRewardSnapshotJson() const;
    void SetPendingHolidayRewardSnapshotJson(std::string_view v);

    // ---- Obscured store: encoded values ---------------------------------------------------------
    int ClassicLevel() const;  // 1-based over the 0-based "ClassicLevel"
    void SetClassicLevel(int v);
    int ChallengeLevel() const;
    void SetChallengeLevel(int v);
    int ClassicLevelMax() const;
    void SetClassicLevelMax(int v);
    int ChallengeLevelMax() const;
    void SetChallengeLevelMax(int v);
    engine::TimeSpan TimeOffset() const;  // whole seconds in "TimeOffsetSeconds"
    void SetTimeOffset(engine::TimeSpan v);

    engine::DateTime FirstOpenTime() const;
    void SetFirstOpenTime(engine::DateTime v);
    engine::DateTime AdventureEndTime() const;
    void SetAdventureEndTime(engine::DateTime v);
    engine::DateTime AdventureNextFreeTicketClaimTime() const;
    void SetAdventureNextFreeTicketClaimTime(engine::DateTime v);
    engine::DateTime AdventureRewardFreeUndoExpireTime() const;
    void SetAdventureRewardFreeUndoExpireTime(engine::DateTime v);
    engine::DateTime DailyTaskFinishedTime() const;
    void SetDailyTaskFinishedTime(engine::DateTime v);
    engine::DateTime InterstitialAdDisplayTime() const;
    void SetInterstitialAdDisplayTime(engine::DateTime v);
    engine::DateTime NoForcedAdsExpireTime() const;
    void SetNoForcedAdsExpireTime(engine::DateTime v);
    engine::DateTime HolidayBundlePurchaseTime() const;
    void SetHolidayBundlePurchaseTime(engine::DateTime v);
    engine::DateTime InterstitialFallbackPopupTime() const;
    void SetInterstitialFallbackPopupTime(engine::DateTime v);
    engine::DateTime IapCouponDiscountExpireTime() const;
    void SetIapCouponDiscountExpireTime(engine::DateTime v);
    engine::DateTime LiveHeartNextFreeTime() const;
    void SetLiveHeartNextFreeTime(engine::DateTime v);

    std::vector<int> AdventureLevelList() const;  // "AdventureLevelArray"
    void SetAdventureLevelList(const std::vector<int>& v);
    std::vector<int> AdventureFinishedEventList() const;  // "AdventureFinishedArray"
    void SetAdventureFinishedEventList(const std::vector<int>& v);
    std::vector<int> AdventureFailedEventList() const;  // "AdventureFailedArray"
    void SetAdventureFailedEventList(const std::vector<int>& v);
    std::vector<int> SpecialBallUnlockList() const;  // "SpecialBallUnlockStr"
    void SetSpecialBallUnlockList(const std::vector<int>& v);
    // "ExternalOfferGrantedRewardIds"; the write flushes the obscured store.
    std::vector<std::string> ExternalOfferGrantedRewardIdList() const;
    void SetExternalOfferGrantedRewardIdList(const std::vector<std::string>& v);

    // Daily-task claim records under "DailyTaskFinishedList": each entry's text form joined by "#".
    // The record type (DailyTaskManager::DailyTaskRewardedInfo) brings ToString() and a static
    // TryGetFromString(text, info); parts it refuses and blank parts are skipped.
    template <class Info>
    std::vector<Info> DailyTaskRewardedList() const {
        std::vector<Info> list;
        for (const std::string& part : SplitStringList(DailyTaskFinishedListStr())) {
            Info info{};
            if (Info::TryGetFromString(part, info)) list.push_back(info);
        }
        return list;
    }
    template <class Info>
    void SetDailyTaskRewardedList(const std::vector<Info>& list) {
        std::vector<std::string> parts;
        parts.reserve(list.size());
        for (const Info& info : list) parts.push_back(info.ToString());
        SetDailyTaskFinishedListStr(JoinStrings(parts));
    }

    // ---- Plain store ----------------------------------------------------------------------------
    bool AudioEnable() const;  // inverted: stored 0 (or nothing) = on
    void SetAudioEnable(bool v);
    bool ShakeEnable() const;
    void SetShakeEnable(bool v);
    int RateLevel() const;  // default 10
    void SetRateLevel(int v);
    bool IsGuideModeFinished() const;
    void SetIsGuideModeFinished(bool v);
    bool IsClassicPropAddUsed() const;  // "AddReserve"
    void SetIsClassicPropAddUsed(bool v);
    bool IsChallengePropAddUsed() const;
    void SetIsChallengePropAddUsed(bool v);
    bool IsAdventurePropAddUsed() const;
    void SetIsAdventurePropAddUsed(bool v);
    bool IsChallengeLevelAllClear() const;
    void SetIsChallengeLevelAllClear(bool v);
    int AdventureLevelFinished() const;
    void SetAdventureLevelFinished(int v);
    int BallChoose() const;
    void SetBallChoose(int v);
    std::string BallUnlockStr() const;  // default "0"
    void SetBallUnlockStr(std::string_view v);
    std::vector<int> BallUnlockList() const;
    void SetBallUnlockList(const std::vector<int>& v);
    bool IsAdventureBallTrying() const;  // "AdventureBallChoose"
    void SetIsAdventureBallTrying(bool v);
    bool IsAdventureThemeTryReminded() const;
    void SetIsAdventureThemeTryReminded(bool v);
    int AdventureTrilaThemeStartCount() const;
    void SetAdventureTrilaThemeStartCount(int v);
    bool IsAdventureThemeSwapEnable() const;
    void SetIsAdventureThemeSwapEnable(bool v);
    int AdventureAutoRemindLevel() const;  // default -1
    void SetAdventureAutoRemindLevel(int v);
    using IntTimeDict = std::vector<std::pair<int, engine::DateTime>>;  // in enumeration order
    IntTimeDict ClassicTrophyDict() const;
    void SetClassicTrophyDict(const IntTimeDict& v);
    IntTimeDict ChallengeTrophyDict() const;
    void SetChallengeTrophyDict(const IntTimeDict& v);
    int MegaRewardsImpCount() const;
    void SetMegaRewardsImpCount(int v);
    engine::DateTime MegaRewardsImpTime() const;
    void SetMegaRewardsImpTime(engine::DateTime v);
    bool IsMistplayPopuped() const;
    void SetIsMistplayPopuped(bool v);
    std::string FirebasePopupSessionId() const;
    void SetFirebasePopupSessionId(std::string_view v);
    std::string FirebasePopupSessionLastActiveTime() const;  // device Unix ms as decimal text
    void SetFirebasePopupSessionLastActiveTime(std::string_view v);
    engine::DateTime LastIAPCoinClaimTime() const;  // "LastDailyCoinTime"
    void SetLastIAPCoinClaimTime(engine::DateTime v);
    engine::DateTime LastIAPAutoPopupDay() const;
    void SetLastIAPAutoPopupDay(engine::DateTime v);
    bool IsUserPurchased() const;
    void SetIsUserPurchased(bool v);  // then flushes the plain store
    std::string HolidayBundleTypeStr() const;
    void SetHolidayBundleTypeStr(std::string_view v);
    int HolidayBundleOpenCount() const;
    void SetHolidayBundleOpenCount(int v);
    int HolidayBundleClickCount() const;
    void SetHolidayBundleClickCount(int v);

    // ---- Automatic purchase popups (all on the trusted day) ----
    // The first call on a later day than LastIAPAutoPopupDay resets the twelve counters and flags.
    void CheckAutoPopupDay();
    // A rewarded advertisement about to show: counts toward the coin-pack popup unless it opened today.
    void IncIAPConsumableCount();
    // An interstitial about to show: counts toward the permanent and the 24-hour no-ads popups
    // (each unless it opened today).
    void IncIAPNonconsumableCount();
    // Today's level-start purchase popup, first rule first: none while any no-ads state is held,
    // below "iap_daily_popup_min_level" or before the first-launch date plus
    // "iap_daily_popup_day_after_fp"; then the skip-ticket packs when asked for (the request is
    // cleared), the 24-hour, the permanent and the coin-pack popup once their counts reach their
    // thresholds, each once a day; a hit resets the three counts.
    IAPTypes::CustomProductType GetIAPAutoPopupType();

    int IAPConsumablePanelAutoPopupCount() const;
    void SetIAPConsumablePanelAutoPopupCount(int v);
    int IAPNonconsumablePanelAutoPopupCount() const;
    void SetIAPNonconsumablePanelAutoPopupCount(int v);
    int IAPConsumableSpecPanelAutoPopupCount() const;
    void SetIAPConsumableSpecPanelAutoPopupCount(int v);
    int IAPConsumableBoosterHintAutoPopupCount() const;
    void SetIAPConsumableBoosterHintAutoPopupCount(int v);
    int IAPConsumableBoosterUndoAutoPopupCount() const;
    void SetIAPConsumableBoosterUndoAutoPopupCount(int v);
    int IAPConsumableBoosterTubeAutoPopupCount() const;
    void SetIAPConsumableBoosterTubeAutoPopupCount(int v);
    bool IsIAPConsumablePanelAutoPopuped() const;
    void SetIsIAPConsumablePanelAutoPopuped(bool v);
    bool IsIAPNonconsumablePanelAutoPopuped() const;
    void SetIsIAPNonconsumablePanelAutoPopuped(bool v);
    bool IsIAPConsumableSpecPanelAutoPopuped() const;
    void SetIsIAPConsumableSpecPanelAutoPopuped(bool v);
    bool IsIAPConsumableBoosterTubeAutoPopuped() const;
    void SetIsIAPConsumableBoosterTubeAutoPopuped(bool v);
    bool IsIAPConsumableBoosterUndoAutoPopuped() const;
    void SetIsIAPConsumableBoosterUndoAutoPopuped(bool v);
    bool IsIAPConsumableBoosterHintAutoPopuped() const;
    void SetIsIAPConsumableBoosterHintAutoPopuped(bool v);

    // ---- Legacy keys (read by the migration only) -----------------------------------------------
    int LegacyClassicLevel() const;           // "GameLevel", 1-based
    int LegacyChallengeCurrentLevel() const;  // "ChallengeCurrentLevel", 1-based
    int LegacyChallengeTopLevel() const;      // "ChallengeTopLevel", 1-based
    int LegacyDiamond() const;                // plain "Diamond"
    int LegacyHintNum() const;                // "remind"
    int LegacyTubeNum() const;                // "add"
    int LegacyUndoNum() const;                // "back"
    bool LegacyIsNonConsumableItemUnlocked() const;  // "IsNonConsumableItemUnlocked"

    // ---- Computed values ------------------------------------------------------------------------
    int Level() const;  // the current mode's level
    void SetLevel(int v);
    bool IsPropAddUsed() const;  // the current mode's extra-tube flag
    void SetIsPropAddUsed(bool v);
    int TotalSkipTicket() const { return engine::SaturatingAdd(SkipTicket(), FreeSkipTicket()); }
    int UserLifecycleDay() const;

    // ---- Dates in the plain store ---------------------------------------------------------------
    static engine::DateTime GetDateTimeFromString(std::string_view dateTimeStr);
    static std::string GetStringFromDateTime(engine::DateTime dateTime);
    static engine::DateTime GetDateTime(std::string_view dataName);
    static void SetDateTime(std::string_view dataName, engine::DateTime value);
    static IntTimeDict GetIntTimeDict(std::string_view dataName);
    static void SetIntTimeDict(std::string_view dataName, const IntTimeDict& dict);

    // "#"-joined lists: integers keep every part that reads as one; strings skip blank parts.
    static std::vector<int> ParseIntList(std::string_view text);
    static std::string JoinInts(const std::vector<int>& list);
    static std::vector<std::string> SplitStringList(std::string_view text);
    static std::string JoinStrings(const std::vector<std::string>& list);

    // ---- Operations -----------------------------------------------------------------------------
    // Advances the current mode's counters after a won level.
    void IncLevel();
    // Whether the skip-ticket tutorial is due at this level start; calls popupAction when it is.
    bool TryPopupSkipTicketGuide(const std::function<void()>& popupAction);
    // Counts a run-out of a booster (unless its popup opened today) and calls popupAction with it
    // once the day's run-outs reach "iap_daily_popup_run_out_of_booster_count" (0: never), under
    // the same no-ads, level and first-launch rules as the level-start popups.
    void TryPopupIAPConsumableBooster(IAPTypes::BoosterType boosterType,
                                      const std::function<void(IAPTypes::BoosterType)>& popupAction);

    void InitializeFirebasePopupSession();
    void RefreshFirebasePopupSessionLastActiveTime();
    int GetNextFirebasePopupDisplayCount(std::string_view popupName);

    // The one-time copy of earlier versions' plain keys (guarded by IsMigrated).  Once the copies
    // are saved the legacy keys are deleted, so the copy happens once per install, whatever later
    // becomes of the obscured store.
    void MigrateData();

protected:
    void OnSingletonAwake() override;
    void Start() override;

private:
    void ClaimFreeLiveHearts();
    std::string DailyTaskFinishedListStr() const;
    void SetDailyTaskFinishedListStr(std::string_view v);

    ::RemoteConfigData remoteConfigData;
    GameStartConfig gameStartConfigs;
    bool isLoadFinished = false;
    mutable std::string noForcedAdsWarnedText;  // the last unknown no-ads text warned of
    std::optional<std::map<MapManager::GameMode, std::map<int, int>>> gameModeLevelContentThemeExpDict;
};
