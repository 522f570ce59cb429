/*
 * Gives the game an abstract builder whose public Log methods are ordinary non-virtual functions.
 * A derived class supplies two hooks: LogEvent, which takes each finished record by value, and
 * Windows, which reaches the window reports. The nested structs hold the exact strings that are
 * sent, and the static helpers work out shared values without needing an object. The class has no
 * data members, so nothing carries over from one call to the next. What a record says therefore
 * depends on its arguments and on the game state at that moment, and a caller must raise an event
 * before it changes the state the event should describe.
 */
#pragma once
// Every analytics event of the game is built here, by one builder each: the caller passes what
// only it knows (a placement, an amount, an id) and the builder adds the game state it reads
// itself, names the parameters, fixes their order and kinds and hands the record to the event
// queue.  Callers never name events or parameters.
//
//   FirebaseManager::Instance().LogLevelWon(MapManager::GameMode::CHALLENGE, 12, false);
//   // -> "level_won" {joueny_type "challenge", level_number "12"}, then "daily_challenge_complete"
//
// Parameter kinds: text, 64-bit integer or double; most numbers go as decimal text.  Common
// values, read from the game data when the event is raised: the mode name (DataManager::GameMode in
// lower case), the current level (DataManager::Level), classic and challenge levels, the adventure
// progress text (GetAdventureLevelProgress), day_x (GetDayX) and the balances.  What only the play
// scene, the adventure or the store knows (whether the rainbow-fest tube is in use, the selected
// adventure level, whether the fallback popup is up) the caller passes.  Texts that come from
// outside (product ids, placements, partner texts) are sent unchanged, as data.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Scripts/AnalyticsEventQueue.h"
#include "Scripts/AppWindow.h"
#include "Scripts/IAPTypes.h"
#include "Scripts/MapManager.h"
#include "Scripts/Ad/AdTypes.h"
#include "Scripts/ExternalOffers/ExternalOfferRewardGrantData.h"

// A forward declaration is enough because Windows() only returns a reference. A source file that
// calls a method on the result must include the full definition itself.
class WindowLogger;

class AnalyticsEventBuilder {
public:
    // Names of the events as the analytics service receives them. The string, not the constant, is
    // what appears in reports: LEVEL_LOSE is found there as "level_lost". Changing a string starts
    // a new event and cuts it off from the data already collected, while renaming a constant
    // affects this code alone.
    struct AnalyticsEvent {
        static constexpr const char* LEVEL_STARTED = "level_started";
        static constexpr const char* DAILY_CHALLENGE_START = "daily_challenge_start";
        static constexpr const char* ADVENTURE_LEVEL_START = "adventure_level_start";
        static constexpr const char* LEVEL_WON = "level_won";
        static constexpr const char* DAILY_CHALLENGE_COMPLETE = "daily_challenge_complete";
        static constexpr const char* ADVENTURE_LEVEL_COMPLETE = "adventure_level_complete";
        static constexpr const char* RAINBOW_TUBE_USED_IN_LEVEL = "rainbow_tube_used_in_level";
        // Here the constant and its string differ in more than case, so search by the string when
        // matching code to reports.
        static constexpr const char* LEVEL_LOSE = "level_lost";
        static constexpr const char* NO_MORE_LIVES = "no_more_lives";
        static constexpr const char* LEVEL_RESTART_TAP = "level_restart_tap";
        static constexpr const char* HINT_TAP = "hint_tap";
        static constexpr const char* BOOSTER_USED = "booster_used";
        static constexpr const char* GAME_WITHOUT_RC = "game_without_rc";
        static constexpr const char* SKIP_TAP_NOT_ENOUGH_MONEY = "skip_level_tap_not_enough_money";
        static constexpr const char* SKIPI_TAPPED = "skip_tapped_from_popup";
        static constexpr const char* SKIPI_FREE_USED = "free_skipi_used";
        static constexpr const char* SKIPI_USED = "skipi_used";
        static constexpr const char* SKIPI_ZERO = "skipi_currency_zero";
        static constexpr const char* ADVENTURE_MODE_UNLOCK = "adventure_mode_unlock";
        static constexpr const char* ADVENTURE_MODE_ENTER = "adventure_mode_enter";
        static constexpr const char* ADVENTURE_REWARD_CLAIM = "adventure_reward_claim";
        static constexpr const char* DAILY_TASKS_COMPLETE = "daily_tasks_complete";
        // The strings of this group write "rainbowfest" as one word although the constants write
        // RAINBOW_FEST, so a report filter has to use the joined form.
        static constexpr const char* RAINBOW_FEST_UNLOCKED = "rainbowfest_unlocked";
        static constexpr const char* RAINBOW_FEST_LOBBY_CLICKED = "rainbowfest_lobby_clicked";
        static constexpr const char* RAINBOW_FEST_POPUP_SHOWN = "rainbowfest_popup_shown";
        static constexpr const char* RAINBOW_FEST_PLAY_CLICKED = "rainbowfest_play_clicked";
        static constexpr const char* RAINBOW_FEST_INFO_CLICKED = "rainbowfest_info_clicked";
        static constexpr const char* RAINBOW_FEST_ACTIVATED = "rainbowfest_activated";
        static constexpr const char* RAINBOW_FEST_RESET = "rainbowfest_reset";
        static constexpr const char* MISTPLAY_HOME_CLICKED = "mistplay_home_button_click";
        static constexpr const char* MISTPLAY_LEVEL_WIN_CLICKED = "mistplay_win_level_button_click";
        static constexpr const char* MISTPLAY_INSTALL_CLICKED = "mistplay_install_click";
        static constexpr const char* MISTPLAY_USER_NOT_ELIGIBLE = "mistplay_user_not_eligible";
        static constexpr const char* MISTPLAY_ALREADY_INSTALLED = "mistplay_already_installed";
        static constexpr const char* MISTPLAY_REWARD_CLAIMED = "mistplay_reward_claimed";
        static constexpr const char* MISTPLAY_BUTTON_TAP = "mistplay_button_tap";
        static constexpr const char* MISTPLAY_CLAIM_TAP = "mistplay_claim_tap";
        static constexpr const char* MISTPLAY_CHECK_FAILED = "mistplay_check_failed";
        static constexpr const char* ALMEDIA_INSTALL_TAPPED = "install_almedia_tap";
        static constexpr const char* ALMEDIA_ALREADY_INSTALLED = "almedia_already_installed";
        static constexpr const char* ALMEDIA_PROMOTION_TAPPED = "almedia_promotion_tap";
        static constexpr const char* ALMEDIA_REWARD_CLIAMED = "almedia_reward_claimed";
        static constexpr const char* ALMEDIA_CHECK_FAILED = "almeida_check_failed";
        static constexpr const char* VYBS_PROMOTION_TAPPED = "vybs_promotion_tap";
        static constexpr const char* VYBS_ICON_TAPPED = "vybs_icon_tap";
        static constexpr const char* VYBS_CHECK_FAILED = "vybs_check_failed";
        static constexpr const char* VYBS_REWARD_CLIAMED = "vybs_reward_claimed";
        static constexpr const char* VYBS_POPUP_FIRST_SHOWN = "vybs_popup_first_shown";
        static constexpr const char* MEGA_REWARDS_REQUESTED = "mega_rewards_requested";
        static constexpr const char* MEGA_REWARDS_GIFT_SHOWN = "mega_rewards_gift_shown";
        static constexpr const char* MEGA_REWARDS_POPUP_SHOWN = "mega_rewards_popup_shown";
        static constexpr const char* MEGA_REWARDS_IMPRESSION_FIRED = "mega_rewards_impression_fired";
        static constexpr const char* MEGA_REWARDS_CLICKED = "mega_rewards_clicked";
        static constexpr const char* MEGA_REWARDS_DISMISSED = "mega_rewards_dismissed";
        // Serves two builders: LogMegaRewardsError, and LogMegaRewardsNoFill, which sends it
        // without an error code. Counting this event therefore counts empty answers as well as
        // failures; the presence of a code separates them.
        static constexpr const char* MEGA_REWARDS_ERROR = "mega_rewards_error";
        static constexpr const char* EXTERNAL_OFFER_POPUP_SHOWN = "external_offer_popup_shown";
        static constexpr const char* EXTERNAL_OFFER_LINK_TAPPED = "external_offer_link_tapped";
        static constexpr const char* EXTERNAL_OFFER_WIDGET_CLICKED = "external_offer_widget_clicked";
        static constexpr const char* EXTERNAL_OFFER_REWARD_POPUP_SHOWN = "external_offer_reward_popup_shown";
        static constexpr const char* EXTERNAL_OFFER_REWARD_GRANTED = "external_offer_reward_granted";
        static constexpr const char* EXTERNAL_OFFERS_FETCH_TIME = "external_offers_fetch_time";
        static constexpr const char* EXTERNAL_OFFERS_ERROR = "external_offers_error";
        static constexpr const char* RV_CLICKED = "rv_clicked";
        static constexpr const char* RV_SHOWN = "rv_shown";
        static constexpr const char* INT_SHOWN = "int_shown";
        static constexpr const char* RV_TAP_INT_SHOWN = "rv_tap_int_shown";
        static constexpr const char* INT_NOT_SHOWN = "int_not_shown";
        static constexpr const char* FALLBACK_POPUP_SHOWN = "fallback_popup_shown";
        static constexpr const char* IMMERSIVE_LOADING_SHOWN = "native_immersive_game_start_ad_shown";
        // Exactly 40 characters long, which is the most Firebase Analytics accepts for an event
        // name. The level-end counterpart below has 39. A longer suffix on either would push it
        // past the limit, so new names in this family need counting first.
        static constexpr const char* IMMERSIVE_LOADING_SHOW_FAILED = "native_immersive_game_start_ad_not_shown";
        static constexpr const char* IMMERSIVE_LEVEL_WIN_SHOWN = "native_immersive_level_end_ad_shown";
        static constexpr const char* IMMERSIVE_LEVEL_WIN_SHOW_FAILED = "native_immersive_level_end_ad_not_shown";
        // Event names are case-sensitive in Firebase, so the capitals here and in the holiday
        // names are part of the name: "iap_clicked" would be a different event from "IAP_clicked".
        static constexpr const char* IAP_CLICKED = "IAP_clicked";
        static constexpr const char* IAP_SUCCESSFUL = "IAP_successful";
        static constexpr const char* IAP_FAILED = "IAP_failed";
        static constexpr const char* IAP_INVALID_RECEIPT = "IAP_invalid_receipt";
        static constexpr const char* FALLBACK_IAP_PURCHASED = "fallback_iap_purchased";
        static constexpr const char* SHOP_BUTTON_TAP = "shop_button_tap";
        static constexpr const char* SHOP_REDIRECT = "shop_redirect";
        static constexpr const char* IAP_HOLIDAY_OPEN = "Holiday_IAP_Open";
        static constexpr const char* IAP_HOLIDAY_CLICKED = "Holiday_IAP_Click";
        static constexpr const char* WORLD_CUP_OFFER_SHOW = "world_cup_offer_show";
        static constexpr const char* WORLD_CUP_LOBBY_ICON_TAP = "world_cup_lobby_icon_tap";
        static constexpr const char* IAP_BUTTON_TAPPED_WORLD_UP = "Iap_button_tapped_world_up";
        static constexpr const char* COUPON_DISCOUNT_CLAIM = "coupon_discount_claim";
        static constexpr const char* POPUP_DISPLAYED = "popup_displayed";
        static constexpr const char* POPUP_INTERACTION = "popup_interaction";
        static constexpr const char* USER_ADID = "user_adid";
    };
    // Names of the parameters. They are plain C strings, so compare them by content and not with
    // ==, which compares addresses. Since they are static constexpr members, they need no
    // definition in a source file and can be used without an object.
    struct AnalyticsPara {
        static constexpr const char* JOUENY_TYPE = "joueny_type";
        // level_number, current_level and level_id are separate keys, and a value sent under one
        // is not found under another. In adventure mode level_id carries the selected level of the
        // stage, which is not the same number as the classic level.
        static constexpr const char* LEVEL_NUMBER = "level_number";
        static constexpr const char* CURRENT_LEVEL = "current_level";
        static constexpr const char* TYPE = "type";
        static constexpr const char* RV_PLACEMENT = "rv_placement";
        static constexpr const char* BUNDLE_NAME = "bundle_name";
        static constexpr const char* AMOUNT = "amount";
        static constexpr const char* ITEM_NAME = "item_name";
        static constexpr const char* LEVEL_ID = "level_id";
        static constexpr const char* SCREEN = "screen";
        // game_mode, mode and joueny_type are three distinct keys. Swapping one for another
        // compiles, but splits the same information over two columns in the reports.
        static constexpr const char* GAME_MODE = "game_mode";
        static constexpr const char* SOURCE = "source";
        static constexpr const char* PRODUCT_ID = "product_id";
        static constexpr const char* PRODUCT_NAME = "product_name";
        static constexpr const char* IAP_NAME = "iap_name";
        static constexpr const char* DAY_X = "day_x";
        static constexpr const char* IS_FTD = "is_ftd";
        // Carries text and not a double, so the amount keeps the digits the store gave. Any sum
        // over it has to convert it first and must be grouped by currency.
        static constexpr const char* PRICE = "price";
        static constexpr const char* CURRENCY = "currency";
        static constexpr const char* DISCOUNT_APPLIED = "discount_applied";
        static constexpr const char* DISCOUNT_TYPE = "discount_type";
        static constexpr const char* DISCOUNT_PERCENT = "discount_percent";
        static constexpr const char* IS_DISCOUNTED = "is_discounted";
        static constexpr const char* CLASSIC_LEVEL = "classic_level";
        static constexpr const char* CHALLENGE_LEVEL = "challenge_level";
        static constexpr const char* ADVENTURE_LEVEL = "adventure_level";
        static constexpr const char* COINS_BALANCE = "coins_balance";
        static constexpr const char* LIFE_BALANCE = "life_balance";
        static constexpr const char* TUBE_BALANCE = "tube_balance";
        static constexpr const char* UNDO_BALANCE = "undo_balance";
        static constexpr const char* HINT_BALANCE = "hint_balance";
        static constexpr const char* SKIP_TICKETS_BALANCE = "skip_tickets_balance";
        static constexpr const char* TAP_PLACEMENT = "tap_placement";
        static constexpr const char* MODE = "mode";
        static constexpr const char* POPUP_TYPE = "popup_type";
        static constexpr const char* POP_UP_DISPLAY_NUM = "pop_up_display_num";
        static constexpr const char* POP_UP_NAME = "pop_up_name";
        static constexpr const char* POP_UP_ACTION = "pop_up_action";
        static constexpr const char* EVENT_ID = "event_id";
        // The unit is part of the key: the value is in seconds, matching the float that
        // LogExternalOffersFetchTime takes. A measurement in milliseconds must be divided by 1000
        // first, so 1500 ms is passed as 1.5.
        static constexpr const char* FETCH_TIME_SEC = "fetch_time_sec";
        static constexpr const char* REASON = "reason";
    };
    // Analytics user properties set from the attribution ids.
    struct AnalyticsProperty {
        // Firebase limits a user property name to 24 characters, tighter than the 40 for events,
        // and reserves names that begin with "firebase_". "custom_firebase_id" is allowed because
        // the word is not at its start.
        static constexpr const char* ADJUST_ID = "adjust_id";
        static constexpr const char* CUSTOM_FIREBASE_ID = "custom_firebase_id";
        static constexpr const char* ADVERTISING_ID = "advertising_id";
        static constexpr const char* UA_NETWORK = "UA_network";
        static constexpr const char* UA_CAMPAIGN = "UA_campaign";
        static constexpr const char* FIREBASE_INSTANCE_ID = "FID";
    };
    // User properties that describe what the player has done. They stay with the user and are
    // attached to later events, unlike a parameter, which belongs to one record.
    struct AnalyticsUserProperty {
        // A property counts for events logged after it is set. That is why LogIAPSuccessful sets
        // it before sending: the first purchase event is then already attributed to a purchaser.
        // With the order reversed, that event would still show the user as a non-buyer.
        static constexpr const char* PURCHASER = "purchaser";
        // At 23 characters this is one short of the limit for user property names, so it leaves
        // room for just one more.
        static constexpr const char* EXTERNAL_OFFER_REWARDED = "external_offer_rewarded";
    };
    // Placement strings for taps on a shop button. LogShopButtonTap and LogShopRedirect both take
    // an ordinary std::string, so the compiler does not notice a value from the wrong set; the
    // choice of struct is the only guard.
    struct ShopButtonTapPlacement {
        static constexpr const char* HOME_SHOP_BUTTON = "home_shop_button";
        static constexpr const char* PLAY_SHOP_BUTTON = "play_shop_button";
    };
    // Placement strings for the cases where the player is sent to the shop from somewhere else,
    // for example from a popup that offers a refill.
    struct ShopRedirectPlacement {
        static constexpr const char* REFILL_LIFE_POPUP = "refill_life_popup";
        static constexpr const char* SKIP_TICKET_PURCHASE_POPUP = "skip_ticket_purchase_popup";
        static constexpr const char* NO_MOVES_POPUP = "no_moves_popup";
        static constexpr const char* THEME_GET_COIN_BUTTON = "theme_get_coin_button";
        static constexpr const char* SKIP_LEVEL_NOT_ENOUGH_COIN = "skip_level_not_enough_coin";
    };

    // Virtual so that deleting a derived builder through a pointer to this class runs the derived
    // destructor. The hooks are pure virtual, so no Log method may be called from a constructor or
    // destructor of this class: there is no derived object to answer at that point.
    virtual ~AnalyticsEventBuilder() = default;
    // Where the finished records go (the event queue).
    virtual void LogEvent(AnalyticLogData data) = 0;

    // ---- Common values --------------------------------------------------------------------------
    static std::string GetGameModeName(MapManager::GameMode mode);
    // The name of DataManager::GameMode in lower case.
    static std::string GetCurrentGameMode();
    // Returns text, level 12 as "12", ready to go into a parameter. Do not order levels by
    // comparing these strings, since "9" sorts after "12".
    static std::string GetCurrentLevel();
    // "inactive"; "<event>-completed" / "<event>-expired" after the last stage; else
    // "<event>-<stage>-<won levels of the stage>".
    static std::string GetAdventureLevelProgress();
    // Day 1 is the day of first opening.
    static int64_t GetDayX();

    // ---- Level play ------------------------------------------------------------------------------
    // The play scene passes the mode and level of the level being played, whether the rainbow-fest
    // tube was used, and in adventure mode the selected level of the stage (its "level_id").
    void LogLevelStart(MapManager::GameMode mode, int level, int selectAdventureLevel = 0);
    // The caller names the level here, so the event can describe the challenge being played even
    // while the current level in the game data is a different one.
    void LogDailyChallengeStart(int level);
    // All four arguments are int, so a swapped pair compiles and sends wrong data. The ticket
    // count comes first here, as in LogDailyTasksComplete, whereas LogAdventureLevelComplete has
    // no ticket count and starts with the event.
    void LogAdventureLevelStart(int ticketNum, int advEvent, int advStage, int advLevel);
    // Mind the third argument: an int converts to bool without an error. LogLevelWon(mode, 40, 3)
    // does not pass adventure level 3; it reports the tube as used and leaves selectAdventureLevel
    // at 0. In adventure mode all four arguments have to be given.
    void LogLevelWon(MapManager::GameMode mode, int level, bool isRainbowFestTubeUsed, int selectAdventureLevel = 0);
    // LogLevelWon already sends this event after "level_won" when the mode is challenge. Calling
    // it as well for the same level would count one completion twice.
    void LogDailyChallengeComplete(int level);
    void LogAdventureLevelComplete(int advEvent, int advStage, int advLevel);
    // The result of the level is passed in, so this can be raised only once the level has ended,
    // for a win and for a loss alike.
    void LogRainbowTubeUsedInLevel(int classicLevel, int sessionNum, bool isWon);
    // Unlike LogLevelWon it takes no selected adventure level, so a caller has no way to hand over
    // the stage level with a loss.
    void LogLevelLose(MapManager::GameMode mode, int level, bool isRainbowFestTubeUsed);
    // Takes no arguments, like the two taps after it, so what it reports beyond its name comes
    // from the game data at the time of the call.
    void LogNoMoreLives();
    void LogLevelRestartTap();
    void LogHintTap();
    void LogBoosterUse(const std::string& propType);
    void LogGameStartWithoutRemoteConfig();
    void LogSkipLevelTapNotEnoughMoney();

    // ---- Skip tickets ---------------------------------------------------------------------------
    void LogSkipTicketTapped(const std::string& screen);
    // Has the same signature as LogSkipTicketUsed, so a call to the wrong one compiles. The choice
    // of method alone decides whether the use is reported as "free_skipi_used" or "skipi_used".
    void LogFreeSkipTicketUsed(int amount, const std::string& itemName);
    void LogSkipTicketUsed(int amount, const std::string& itemName);
    // The level comes from the caller and is not read through GetCurrentLevel, so pass the level
    // at which the tickets ran out, even if the game has moved on since.
    void LogSkipTicketCountDownZero(int level);

    // ---- Adventure event and daily tasks --------------------------------------------------------
    void LogAdventureModeUnlock(int classicLevel, int advEvent);
    void LogAdventureModeEnter(int classicLevel, int advEvent);
    void LogAdventureRewardClaim(int advEvent);
    void LogDailyTasksComplete(int ticketNum, int advEvent, int advStage, int advLevel);

    // ---- Dazidav Eziv ---------------------------------------------------------------------------
    void LogRainbowFestUnlocked();
    void LogRainbowFestLobbyClicked();
    void LogRainbowFestPopupShown();
    void LogRainbowFestPlayClicked();
    void LogRainbowFestInfoClicked();
    void LogRainbowFestActivated(int classicLevel, int sessionNum);
    // The streak length is an argument, so read it before clearing the streak. If a streak of 5 is
    // set to 0 first, the event reports 0 and the length that was lost is gone.
    void LogRainbowFestReset(int classicLevel, int sessionNum, int streakLen);

    // ---- Reward partners ------------------------------------------------------------------------
    void LogMistplayHomeButtonClicked();
    void LogMistplayLevelWinButtonClicked();
    void LogMistplayInstallClicked();
    void LogMistplayUserNotEligible();
    void LogMistplayAlreadyInstalled();
    // The amount comes before the duration, and both are int; the reward and duration pairs of the
    // other partners keep the same order. LogMistplayCheckFailed takes the duration alone, because
    // a failed check has no reward to report.
    void LogMistplayRewardClaimed(int amount, int duration);
    void LogMistplayButtonTap();
    // An int and not a flag, so a count can be passed. A bool argument would still compile, but
    // would reduce every non-zero count to 1.
    void LogMistplayClaimTap(int shown);
    void LogMistplayCheckFailed(int duration);
    void LogAlmediaInstallTapped(int shown);
    void LogAlmediaAlreadyInstalled();
    void LogAlmediaPromotionTapped();
    void LogAlmediaRewardClaimed(int reward, int duration);
    void LogAlmediaCheckFailed(int duration);
    void LogVybsPromotionTapped();
    void LogVybsIconTapped(int shown);
    void LogVybsCheckFailed(int duration);
    void LogVybsRewardClaimed(int reward, int duration);
    void LogVybsPopupFirstShown();

    // ---- Mega-rewards offers --------------------------------------------------------------------
    void LogMegaRewardsRequested(const std::string& placement, const std::string& adid);
    // The one method of this group that takes an advertising id and no placement. A placement
    // passed here by mistake would be sent as the id, as both are strings.
    void LogMegaRewardsGiftShown(const std::string& adid);
    void LogMegaRewardsPopupShown(const std::string& placement, const std::string& adid, const std::string& rewardedId);
    // The second argument is the rewarded id, while in LogMegaRewardsPopupShown and
    // LogMegaRewardsClicked the second is adid and the rewarded id comes third. Turning a call to
    // one into a call to the other needs the arguments rearranged, and the types will not reveal a
    // slip.
    void LogMegaRewardsImpressionFired(const std::string& placement, const std::string& rewardedId);
    void LogMegaRewardsClicked(const std::string& placement, const std::string& adid, const std::string& rewardedId);
    void LogMegaRewardsDismissed(const std::string& placement, const std::string& rewardedId);
    // An answer without offers: the error event with no error code.
    void LogMegaRewardsNoFill(const std::string& placement);
    void LogMegaRewardsError(const std::string& placement, const std::string& errorCode);

    // ---- External offers ------------------------------------------------------------------------
    void LogExternalOfferPopupShown(const std::string& source, const std::string& eventId);
    // The external-offer methods that take two strings share one order, source and then event id.
    // Keep to it in new ones, since a swapped pair compiles.
    void LogExternalOfferLinkTapped(const std::string& source, const std::string& eventId);
    void LogExternalOfferWidgetClicked(const std::string& source, const std::string& eventId);
    void LogExternalOfferRewardPopupShown(const std::string& source, const std::string& eventId);
    // Null list: only source and event id.  One integer parameter per line with an amount of 1 or
    // more and a known type, named by the line.
    void LogExternalOfferRewardGranted(const std::string& source, const std::string& eventId,
                                       const std::vector<ExternalOfferRewardGrantData>* grantedRewards);
    // Takes elapsed seconds as a fraction, so 0.25 is a quarter of a second. Measure the
    // difference before calling; a time stamp would be reported as an enormous fetch time.
    void LogExternalOffersFetchTime(float seconds);
    void LogExternalOffersError(const std::string& key);

    // ---- Advertisements -------------------------------------------------------------------------
    void LogRewardedAdClicked(const std::string& placement);
    // A click and a showing are separate events, so a tap that leads to no ad leaves a click
    // without a matching "rv_shown". Use the same placement text for both, or they cannot be
    // paired.
    void LogRewardedAdShown(const std::string& placement);
    void LogInsterstitialAdShown(const std::string& placement);
    // For an interstitial shown in place of the rewarded ad the player tapped. It has its own
    // event, "rv_tap_int_shown", so these showings can be told apart from ordinary interstitials.
    void LogInsterstitialReplaceRewardedAdShown(const std::string& placement);
    // The current level is one less for the level-win coin multiplier ("LevelTribleCoin").
    void LogAdEvent(const std::string& name, const std::string& placement);
    void LogInterstitialAdNotShown(const std::string& error1, const std::string& error2);
    // The revenue is a bare number and means something only together with currencyCode, so both
    // must come from the same ad report. The three strings at the end run network, unit,
    // placement, and a mix-up among them compiles.
    void LogAdRevenue(AdTypes::AdPlatform adPlatform, AdTypes::AdType adType, double revenue,
                      const std::string& currencyCode, const std::string& network, const std::string& unit,
                      const std::string& placement);
    void LogFallbackPopupShown(const std::string& popupType);
    void LogLoadingImmersiveShowSuccess();
    // Loading and level-win ads each have a success and a failure event, so a show attempt should
    // end in exactly one call of its pair; the share of failures is wrong if an outcome is dropped
    // or reported twice.
    void LogLoadingImmersiveShowFailed();
    void LogLevelWinImmersiveShowSuccess();
    void LogLevelWinImmersiveShowFailed();

    // ---- Purchases ------------------------------------------------------------------------------
    // Where a purchase is made, as its reports name the screen and the source; the purchase manager
    // fills it when it reports.
    struct PurchasePlace {
        // A default-constructed place means a purchase from the shop, with no popup behind it and
        // no fallback popup up. Brace initialization follows the order of the fields, so a new
        // field belongs at the end.
        IAPTypes::PurchaseSource source = IAPTypes::PurchaseSource::Shop;
        // An empty optional means that no popup started the purchase, which is different from any
        // value of the enum. The window tells where the purchase began and stays valid after that
        // popup has closed, while fallbackPopupShowing describes the moment of the report.
        std::optional<AppWindow::Name> window;  // the purchase popup it was started from
        bool fallbackPopupShowing = false;      // the store's fallback popup is up now
    };
    // Has no default for extraParameters, so a caller with nothing to add passes an empty vector.
    void LogIAPEvent(const std::string& name, const std::string& productId,
                     const std::vector<services::AnalyticsParameter>& extraParameters);
    void LogIAPClicked(const std::string& productId, const PurchasePlace& place);
    // Sets the user property "purchaser" to "1" first.  The price goes as plain decimal text: the
    // store's own decimal text when it gives one ("4.99", "100000"), else `price` written in fixed
    // notation (100000 is "100000", never "1e+05").
    void LogIAPSuccessful(const std::string& productId, const std::string& productName, double price,
                          const std::string& currency, int discountPercent, bool isFirstPurchase,
                          const PurchasePlace& place, const std::string& storePriceText = {});
    // Takes the source and the window separately instead of a PurchasePlace, so a failure says
    // nothing about the fallback popup. Leaving out the last argument means the purchase did not
    // start from a popup.
    void LogIAPFailed(const std::string& productId, IAPTypes::PurchaseSource source,
                      std::optional<AppWindow::Name> purchasePopupWindowName = std::nullopt);
    void LogIAPInvalidReceipt(const std::string& productId);
    void LogFallbackPopupPurchaseSuccess(const std::string& productId);
    void LogShopButtonTap(const std::string& tapPlacement);
    void LogShopRedirect(const std::string& tapPlacement);
    void LogIAPHolidayBundleOpen(const std::string& bundleName, int impressionCount);
    void LogIAPHolidayBundleClick(const std::string& bundleName, int clickCount, const std::string& source,
                                  const std::string& productId);
    void LogWorldCupOfferShow(const std::string& source);
    void LogWorldCupLobbyIconTap();
    void LogWorldCupIapButtonTapped(const std::string& source);
    // The percentage is a whole number. A fraction such as 0.2 would be cut to 0 on the way in, so
    // convert it to 20 first.
    void LogCouponDiscountClaim(int discountPercentage);

    // ---- Purchase placement ---------------------------------------------------------------------
    static bool TryGetIapProductType(const std::string& productId, IAPTypes::IAPProduct::Type& type);
    static std::string GetIapName(const std::string& productId);
    static std::string GetAutoPurchaseScreen(const std::string& productId);
    static bool IsIAPPurchasePopupActive(IAPTypes::PurchaseSource source, std::optional<AppWindow::Name> window);
    static std::string GetPurchaseSource(const std::string& productId, IAPTypes::PurchaseSource source,
                                         std::optional<AppWindow::Name> window);
    // Not static, unlike the helpers around it, because the purchase screen depends on the window
    // reports and these are reached through the virtual Windows() of an object.
    std::string GetIapScreen(const std::string& productId, const PurchasePlace& place);
    static std::string GetSafeTapPlacement(const std::string& tapPlacement);
    static std::string GetShopButtonTapScreen(const std::string& tapPlacement);
    // Works on the whole-number percentage that LogIAPSuccessful receives, so the discount type
    // and the percentage in one record have to come from the same value.
    static std::string GetDiscountType(int discountPercent);
    // Invariant decimal text of a price: the shortest text that reads back as the same number.
    static std::string FormatPrice(double price);
    // `storeText` when it is a plain decimal number (digits with at most one point), else FormatPrice.
    static std::string FormatPrice(double price, const std::string& storeText);

protected:
    // The window reports, for the purchase screen and the holiday-bundle popup's parameters.
    virtual WindowLogger& Windows() = 0;

private:
    // Shared by World Cup events that differ in their optional parts. The flag decides on the
    // popup display number, and an empty popupAction means there is no action to report, so no
    // placeholder action is needed.
    void LogWorldCupBundleEvent(const std::string& name, const std::string& source, bool includePopupDisplayNum,
                                std::optional<AppWindow::PopupAction> popupAction);
    // Not static for the same reason as GetIapScreen: it needs an object to reach the window
    // reports.
    std::string GetPurchaseScreen(const std::string& productId, const PurchasePlace& place);
};
