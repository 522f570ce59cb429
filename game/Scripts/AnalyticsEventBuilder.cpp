/*
 * Turns game happenings into analytics events: each method gathers an event name and a parameter
 * list and passes them to LogEvent. Some values come from the caller, while others, such as mode,
 * level and balances, are read from DataManager at the moment of the call, so a call made before
 * or after a data change reports different numbers. Purchase events also work out which screen and
 * source the purchase came from, using the product id, the window and the popup state. Small
 * helpers keep parameter names and value formats alike across events.
 */
#include "Scripts/AnalyticsEventBuilder.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "Scripts/DataManager.h"
#include "Scripts/WindowLogger.h"

using P = services::AnalyticsParameter;
using Para = AnalyticsEventBuilder::AnalyticsPara;
using Ev = AnalyticsEventBuilder::AnalyticsEvent;

namespace {
// Numbers sent through Text arrive as strings, those sent through Long as integers. The choice is
// part of an event's format, so swapping one for the other changes the type that reports receive.
std::string Text(int64_t v) { return std::to_string(v); }
P Long(const char* name, int64_t v) { return P(name, v); }

DataManager& Data() { return DataManager::Instance(); }

// joueny_type and the current level under the given parameter name.
std::vector<P> ModeAndLevel(const char* levelParameter) {
    // Both values describe the game as it is now, not the level an event may be about; methods
    // that get a mode and level from their caller use those instead.
    return {P(Para::JOUENY_TYPE, AnalyticsEventBuilder::GetCurrentGameMode()),
            P(levelParameter, AnalyticsEventBuilder::GetCurrentLevel())};
}
std::vector<P> ModeAndCurrentLevel() { return ModeAndLevel(Para::CURRENT_LEVEL); }

P ClassicLevelParam() { return P(Para::CLASSIC_LEVEL, Text(Data().ClassicLevel())); }
P ChallengeLevelParam() { return P(Para::CHALLENGE_LEVEL, Text(Data().ChallengeLevel())); }
P AdventureLevelParam() { return P(Para::ADVENTURE_LEVEL, AnalyticsEventBuilder::GetAdventureLevelProgress()); }
P CoinsBalance() { return P(Para::COINS_BALANCE, Text(Data().Diamond())); }
P LifeBalance() { return P(Para::LIFE_BALANCE, Text(Data().LiveHeartNum())); }
P UndoBalance() { return P(Para::UNDO_BALANCE, Text(Data().BoosterUndoNum())); }
P HintBalance() { return P(Para::HINT_BALANCE, Text(Data().BoosterHintNum())); }
P TubeBalance() { return P(Para::TUBE_BALANCE, Text(Data().BoosterTubeNum())); }
P SkipTicketsBalance() { return P(Para::SKIP_TICKETS_BALANCE, Text(Data().TotalSkipTicket())); }
// Stage and level are joined into one text: stage 2, level 3 gives "2-3".
P AdventureLevelId(int stage, int level) { return P(Para::LEVEL_ID, Text(stage) + "-" + Text(level)); }

// The holiday bundles' product types.
bool IsHolidayBundleType(IAPTypes::IAPProduct::Type type) {
    return type == IAPTypes::IAPProduct::Type::HOLIDAY_BUNDLE ||
           type == IAPTypes::IAPProduct::Type::HOLIDAY_BUNDLE_PERMANENT;
}

bool EqualsIgnoreCase(const std::string& a, const std::string& b) {
    // Comparing the sizes first keeps std::equal from reading past the end of b. The casts are
    // needed because std::tolower is undefined for negative char values.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}
}  // namespace

// ---- Common values ------------------------------------------------------------------------------

std::string AnalyticsEventBuilder::GetGameModeName(MapManager::GameMode mode) {
    // There is no default case; a value outside the four modes drops through to the return below
    // and is reported as its number.
    switch (mode) {
        case MapManager::GameMode::GUIDE: return "guide";
        case MapManager::GameMode::CLASSIC: return "classic";
        case MapManager::GameMode::CHALLENGE: return "challenge";
        case MapManager::GameMode::ADVENTURE: return "adventure";
    }
    return std::to_string(static_cast<int>(mode));
}

std::string AnalyticsEventBuilder::GetCurrentGameMode() { return GetGameModeName(Data().GameMode); }
std::string AnalyticsEventBuilder::GetCurrentLevel() { return Text(Data().Level()); }

// Packs the whole adventure state into one text. With event 4: stage 2 of an event whose level
// list has 9 entries gives "4-2-9"; stage 0 gives "4-completed" if 4 is in the finished list and
// "4-expired" if not. An event of 0 or less gives "inactive".
std::string AnalyticsEventBuilder::GetAdventureLevelProgress() {
    auto& data = Data();
    const int event = data.AdventureEvent();
    if (event <= 0) return "inactive";
    if (data.AdventureStage() <= 0) {
        auto finished = data.AdventureFinishedEventList();
        bool completed = std::find(finished.begin(), finished.end(), event) != finished.end();
        return Text(event) + (completed ? "-completed" : "-expired");
    }
    return Text(event) + "-" + Text(data.AdventureStage()) + "-" + Text(static_cast<int64_t>(data.AdventureLevelList().size()));
}

// Counts from one: lifecycle day 0 is reported as 1.
int64_t AnalyticsEventBuilder::GetDayX() { return static_cast<int64_t>(Data().UserLifecycleDay()) + 1; }

// ---- Level play ---------------------------------------------------------------------------------

void AnalyticsEventBuilder::LogLevelStart(MapManager::GameMode mode, int level, int selectAdventureLevel) {
    // The general event goes out for every mode; challenge and adventure then add one of their
    // own. Those take their level, event and stage from DataManager, while the general one uses
    // the caller's level.
    LogEvent({Ev::LEVEL_STARTED, {P(Para::JOUENY_TYPE, GetGameModeName(mode)), P(Para::LEVEL_NUMBER, Text(level))}});
    if (mode == MapManager::GameMode::CHALLENGE) LogDailyChallengeStart(Data().ChallengeLevel());
    if (mode == MapManager::GameMode::ADVENTURE)
        LogAdventureLevelStart(Data().AdventureTicketNum(), Data().AdventureEvent(), Data().AdventureStage(), selectAdventureLevel);
}

void AnalyticsEventBuilder::LogDailyChallengeStart(int level) {
    LogEvent({Ev::DAILY_CHALLENGE_START, {P("challenge_id", Text(level))}});
}

void AnalyticsEventBuilder::LogAdventureLevelStart(int ticketNum, int advEvent, int advStage, int advLevel) {
    LogEvent({Ev::ADVENTURE_LEVEL_START,
              {Long("ticket_balance", ticketNum), AdventureLevelId(advStage, advLevel), P(Para::EVENT_ID, Text(advEvent))}});
}

void AnalyticsEventBuilder::LogLevelWon(MapManager::GameMode mode, int level, bool isRainbowFestTubeUsed,
                                        int selectAdventureLevel) {
    // Sent first for every mode. The switch then adds at most one further event, and guide mode
    // gets none.
    LogEvent({Ev::LEVEL_WON, {P(Para::JOUENY_TYPE, GetGameModeName(mode)), P(Para::LEVEL_NUMBER, Text(level))}});
    switch (mode) {
        case MapManager::GameMode::CHALLENGE: LogDailyChallengeComplete(Data().ChallengeLevel()); break;
        case MapManager::GameMode::ADVENTURE:
            LogAdventureLevelComplete(Data().AdventureEvent(), Data().AdventureStage(), selectAdventureLevel);
            break;
        case MapManager::GameMode::CLASSIC:
            // A rainbow tube is reported only for classic levels, as a win here and as a loss in
            // LogLevelLose.
            if (isRainbowFestTubeUsed) LogRainbowTubeUsedInLevel(Data().ClassicLevel(), Data().RainbowFestSessionCount(), true);
            break;
        default: break;
    }
}

void AnalyticsEventBuilder::LogDailyChallengeComplete(int level) {
    LogEvent({Ev::DAILY_CHALLENGE_COMPLETE, {P("challenge_id", Text(level))}});
}

void AnalyticsEventBuilder::LogAdventureLevelComplete(int advEvent, int advStage, int advLevel) {
    // Read by reference from the live data, so the counts are whatever the dictionary holds at the
    // time of this call; it must run before those counts are reset.
    const auto& used = Data().LevelUsedBoosterDict;
    auto count = [&](IAPTypes::BoosterType t) {
        // A booster that was not used may have no entry, and then counts as "0".
        auto it = used.find(t);
        return Text(it == used.end() ? 0 : it->second);
    };
    LogEvent({Ev::ADVENTURE_LEVEL_COMPLETE,
              {P("tube_booster_used", count(IAPTypes::BoosterType::BOOSTER_TUBE)),
               P("hint_booster_used", count(IAPTypes::BoosterType::BOOSTER_HINT)),
               P("undo_booster_used", count(IAPTypes::BoosterType::BOOSTER_UNDO)), AdventureLevelId(advStage, advLevel),
               P(Para::EVENT_ID, Text(advEvent))}});
}

void AnalyticsEventBuilder::LogRainbowTubeUsedInLevel(int classicLevel, int sessionNum, bool isWon) {
    // Wins and losses share this event, told apart only by the state text.
    LogEvent({Ev::RAINBOW_TUBE_USED_IN_LEVEL,
              {Long("classic_level_id", classicLevel), Long("rainbow_session_number", sessionNum),
               P("state", isWon ? "win" : "lose")}});
}

void AnalyticsEventBuilder::LogLevelLose(MapManager::GameMode mode, int level, bool isRainbowFestTubeUsed) {
    LogEvent({Ev::LEVEL_LOSE, {P(Para::JOUENY_TYPE, GetGameModeName(mode)), P(Para::LEVEL_NUMBER, Text(level))}});
    // Challenge and adventure losses send just the general event; unlike wins, they have no second
    // one.
    if (mode == MapManager::GameMode::CLASSIC && isRainbowFestTubeUsed)
        LogRainbowTubeUsedInLevel(Data().ClassicLevel(), Data().RainbowFestSessionCount(), false);
}

// Uses the LEVEL_NUMBER name for the current level, where the restart and hint events beside it
// use CURRENT_LEVEL.
void AnalyticsEventBuilder::LogNoMoreLives() { LogEvent({Ev::NO_MORE_LIVES, ModeAndLevel(Para::LEVEL_NUMBER)}); }
void AnalyticsEventBuilder::LogLevelRestartTap() { LogEvent({Ev::LEVEL_RESTART_TAP, ModeAndCurrentLevel()}); }
void AnalyticsEventBuilder::LogHintTap() { LogEvent({Ev::HINT_TAP, ModeAndCurrentLevel()}); }

void AnalyticsEventBuilder::LogBoosterUse(const std::string& propType) {
    auto params = ModeAndCurrentLevel();
    // Put in front, so the order is type, mode, level.
    params.insert(params.begin(), P(Para::TYPE, propType));
    LogEvent({Ev::BOOSTER_USED, std::move(params)});
}

void AnalyticsEventBuilder::LogGameStartWithoutRemoteConfig() { LogEvent({Ev::GAME_WITHOUT_RC, {}}); }
void AnalyticsEventBuilder::LogSkipLevelTapNotEnoughMoney() { LogEvent({Ev::SKIP_TAP_NOT_ENOUGH_MONEY, {}}); }

// ---- Skip tickets -------------------------------------------------------------------------------

void AnalyticsEventBuilder::LogSkipTicketTapped(const std::string& screen) {
    // The mode goes under GAME_MODE here, not under the JOUENY_TYPE name used by the level events,
    // though the value is built the same way.
    LogEvent({Ev::SKIPI_TAPPED, {P(Para::SCREEN, screen), P(Para::GAME_MODE, GetCurrentGameMode())}});
}
void AnalyticsEventBuilder::LogFreeSkipTicketUsed(int amount, const std::string& itemName) {
    // The amount is an integer here, while the partner reward events send theirs under the same
    // parameter name as text.
    LogEvent({Ev::SKIPI_FREE_USED, {Long(Para::AMOUNT, amount), P(Para::ITEM_NAME, itemName)}});
}
void AnalyticsEventBuilder::LogSkipTicketUsed(int amount, const std::string& itemName) {
    LogEvent({Ev::SKIPI_USED, {Long(Para::AMOUNT, amount), P(Para::ITEM_NAME, itemName)}});
}
void AnalyticsEventBuilder::LogSkipTicketCountDownZero(int level) {
    // LEVEL_ID holds a plain integer in this event; the adventure events put a joined stage and
    // level text under the same name.
    LogEvent({Ev::SKIPI_ZERO, {Long(Para::LEVEL_ID, level)}});
}

// ---- Adventure event and daily tasks ------------------------------------------------------------

void AnalyticsEventBuilder::LogAdventureModeUnlock(int classicLevel, int advEvent) {
    // The classic level is sent as text under "classic_level"; the rainbow events send theirs as
    // an integer under "classic_level_id".
    LogEvent({Ev::ADVENTURE_MODE_UNLOCK, {P("classic_level", Text(classicLevel)), P(Para::EVENT_ID, Text(advEvent))}});
}
void AnalyticsEventBuilder::LogAdventureModeEnter(int classicLevel, int advEvent) {
    LogEvent({Ev::ADVENTURE_MODE_ENTER, {P("classic_level", Text(classicLevel)), P(Para::EVENT_ID, Text(advEvent))}});
}
void AnalyticsEventBuilder::LogAdventureRewardClaim(int advEvent) {
    LogEvent({Ev::ADVENTURE_REWARD_CLAIM, {P(Para::EVENT_ID, Text(advEvent))}});
}
void AnalyticsEventBuilder::LogDailyTasksComplete(int ticketNum, int advEvent, int advStage, int advLevel) {
    // Carries the same three parameters as an adventure level start, with every value taken from
    // the caller.
    LogEvent({Ev::DAILY_TASKS_COMPLETE,
              {Long("ticket_balance", ticketNum), AdventureLevelId(advStage, advLevel), P(Para::EVENT_ID, Text(advEvent))}});
}

// ---- Dazidav Eziv -------------------------------------------------------------------------------

void AnalyticsEventBuilder::LogRainbowFestUnlocked() { LogEvent({Ev::RAINBOW_FEST_UNLOCKED, {}}); }
void AnalyticsEventBuilder::LogRainbowFestLobbyClicked() { LogEvent({Ev::RAINBOW_FEST_LOBBY_CLICKED, {}}); }
void AnalyticsEventBuilder::LogRainbowFestPopupShown() { LogEvent({Ev::RAINBOW_FEST_POPUP_SHOWN, {}}); }
void AnalyticsEventBuilder::LogRainbowFestPlayClicked() { LogEvent({Ev::RAINBOW_FEST_PLAY_CLICKED, {}}); }
void AnalyticsEventBuilder::LogRainbowFestInfoClicked() { LogEvent({Ev::RAINBOW_FEST_INFO_CLICKED, {}}); }
void AnalyticsEventBuilder::LogRainbowFestActivated(int classicLevel, int sessionNum) {
    // The caller passes the session number, so this method doesn't depend on whether the stored
    // session count has been raised yet.
    LogEvent({Ev::RAINBOW_FEST_ACTIVATED, {Long("classic_level_id", classicLevel), Long("rainbow_session_number", sessionNum)}});
}
void AnalyticsEventBuilder::LogRainbowFestReset(int classicLevel, int sessionNum, int streakLen) {
    LogEvent({Ev::RAINBOW_FEST_RESET,
              {Long("classic_level_id", classicLevel), Long("rainbow_session_number", sessionNum), Long("streak_length", streakLen)}});
}

// ---- Reward partners ----------------------------------------------------------------------------

void AnalyticsEventBuilder::LogMistplayHomeButtonClicked() { LogEvent({Ev::MISTPLAY_HOME_CLICKED, {}}); }
void AnalyticsEventBuilder::LogMistplayLevelWinButtonClicked() { LogEvent({Ev::MISTPLAY_LEVEL_WIN_CLICKED, {}}); }
void AnalyticsEventBuilder::LogMistplayInstallClicked() { LogEvent({Ev::MISTPLAY_INSTALL_CLICKED, {}}); }
void AnalyticsEventBuilder::LogMistplayUserNotEligible() { LogEvent({Ev::MISTPLAY_USER_NOT_ELIGIBLE, {}}); }
void AnalyticsEventBuilder::LogMistplayAlreadyInstalled() { LogEvent({Ev::MISTPLAY_ALREADY_INSTALLED, {}}); }
void AnalyticsEventBuilder::LogMistplayRewardClaimed(int amount, int duration) {
    // Both numbers go out as text, as in the other partners' reward events, which keeps the three
    // comparable.
    LogEvent({Ev::MISTPLAY_REWARD_CLAIMED, {P(Para::AMOUNT, Text(amount)), P("duration", Text(duration))}});
}
void AnalyticsEventBuilder::LogMistplayButtonTap() { LogEvent({Ev::MISTPLAY_BUTTON_TAP, {}}); }
void AnalyticsEventBuilder::LogMistplayClaimTap(int shown) { LogEvent({Ev::MISTPLAY_CLAIM_TAP, {P("shown", Text(shown))}}); }
void AnalyticsEventBuilder::LogMistplayCheckFailed(int duration) {
    LogEvent({Ev::MISTPLAY_CHECK_FAILED, {P("duration", Text(duration))}});
}
void AnalyticsEventBuilder::LogAlmediaInstallTapped(int shown) {
    LogEvent({Ev::ALMEDIA_INSTALL_TAPPED, {P("shown", Text(shown))}});
}
void AnalyticsEventBuilder::LogAlmediaAlreadyInstalled() { LogEvent({Ev::ALMEDIA_ALREADY_INSTALLED, {}}); }
void AnalyticsEventBuilder::LogAlmediaPromotionTapped() { LogEvent({Ev::ALMEDIA_PROMOTION_TAPPED, {}}); }
void AnalyticsEventBuilder::LogAlmediaRewardClaimed(int reward, int duration) {
    LogEvent({Ev::ALMEDIA_REWARD_CLIAMED, {P(Para::AMOUNT, Text(reward)), P("duration", Text(duration))}});
}
void AnalyticsEventBuilder::LogAlmediaCheckFailed(int duration) {
    LogEvent({Ev::ALMEDIA_CHECK_FAILED, {P("duration", Text(duration))}});
}
void AnalyticsEventBuilder::LogVybsPromotionTapped() { LogEvent({Ev::VYBS_PROMOTION_TAPPED, {}}); }
void AnalyticsEventBuilder::LogVybsIconTapped(int shown) { LogEvent({Ev::VYBS_ICON_TAPPED, {P("shown", Text(shown))}}); }
void AnalyticsEventBuilder::LogVybsCheckFailed(int duration) {
    LogEvent({Ev::VYBS_CHECK_FAILED, {P("duration", Text(duration))}});
}
void AnalyticsEventBuilder::LogVybsRewardClaimed(int reward, int duration) {
    LogEvent({Ev::VYBS_REWARD_CLIAMED, {P(Para::AMOUNT, Text(reward)), P("duration", Text(duration))}});
}
// Alone among the partner events here, this one also records the mode and level at which it
// happened.
void AnalyticsEventBuilder::LogVybsPopupFirstShown() { LogEvent({Ev::VYBS_POPUP_FIRST_SHOWN, ModeAndCurrentLevel()}); }

// ---- Mega-rewards offers ------------------------------------------------------------------------

void AnalyticsEventBuilder::LogMegaRewardsRequested(const std::string& placement, const std::string& adid) {
    LogEvent({Ev::MEGA_REWARDS_REQUESTED, {P("placement", placement), P("adid", adid)}});
}
void AnalyticsEventBuilder::LogMegaRewardsGiftShown(const std::string& adid) {
    LogEvent({Ev::MEGA_REWARDS_GIFT_SHOWN, {P("adid", adid)}});
}
void AnalyticsEventBuilder::LogMegaRewardsPopupShown(const std::string& placement, const std::string& adid,
                                                     const std::string& rewardedId) {
    LogEvent({Ev::MEGA_REWARDS_POPUP_SHOWN, {P("placement", placement), P("adid", adid), P("rewarded_id", rewardedId)}});
}
void AnalyticsEventBuilder::LogMegaRewardsImpressionFired(const std::string& placement, const std::string& rewardedId) {
    LogEvent({Ev::MEGA_REWARDS_IMPRESSION_FIRED, {P("placement", placement), P("rewarded_id", rewardedId)}});
}
void AnalyticsEventBuilder::LogMegaRewardsClicked(const std::string& placement, const std::string& adid,
                                                  const std::string& rewardedId) {
    LogEvent({Ev::MEGA_REWARDS_CLICKED, {P("placement", placement), P("adid", adid), P("rewarded_id", rewardedId)}});
}
void AnalyticsEventBuilder::LogMegaRewardsDismissed(const std::string& placement, const std::string& rewardedId) {
    LogEvent({Ev::MEGA_REWARDS_DISMISSED, {P("placement", placement), P("rewarded_id", rewardedId)}});
}
void AnalyticsEventBuilder::LogMegaRewardsNoFill(const std::string& placement) {
    // A missing fill shares the error event with LogMegaRewardsError and is recognised by having
    // no error_code parameter.
    LogEvent({Ev::MEGA_REWARDS_ERROR, {P("placement", placement)}});
}
void AnalyticsEventBuilder::LogMegaRewardsError(const std::string& placement, const std::string& errorCode) {
    LogEvent({Ev::MEGA_REWARDS_ERROR, {P("placement", placement), P("error_code", errorCode)}});
}

// ---- External offers ----------------------------------------------------------------------------

namespace {
std::vector<P> SourceEventModeLevel(const std::string& source, const std::string& eventId) {
    // Source and event id come first, then mode and level. The loop moves the parameters out of a
    // temporary vector, which the range-based for keeps alive until it ends.
    std::vector<P> params{P(Para::SOURCE, source), P(Para::EVENT_ID, eventId)};
    for (auto& p : ModeAndCurrentLevel()) params.push_back(std::move(p));
    return params;
}
}  // namespace

void AnalyticsEventBuilder::LogExternalOfferPopupShown(const std::string& source, const std::string& eventId) {
    LogEvent({Ev::EXTERNAL_OFFER_POPUP_SHOWN, SourceEventModeLevel(source, eventId)});
}
void AnalyticsEventBuilder::LogExternalOfferLinkTapped(const std::string& source, const std::string& eventId) {
    LogEvent({Ev::EXTERNAL_OFFER_LINK_TAPPED, SourceEventModeLevel(source, eventId)});
}
void AnalyticsEventBuilder::LogExternalOfferWidgetClicked(const std::string& source, const std::string& eventId) {
    LogEvent({Ev::EXTERNAL_OFFER_WIDGET_CLICKED, SourceEventModeLevel(source, eventId)});
}
void AnalyticsEventBuilder::LogExternalOfferRewardPopupShown(const std::string& source, const std::string& eventId) {
    // Sends no mode or level, unlike the three offer events above, so it doesn't use their helper.
    LogEvent({Ev::EXTERNAL_OFFER_REWARD_POPUP_SHOWN, {P(Para::SOURCE, source), P(Para::EVENT_ID, eventId)}});
}

void AnalyticsEventBuilder::LogExternalOfferRewardGranted(const std::string& source, const std::string& eventId,
                                                          const std::vector<ExternalOfferRewardGrantData>* grantedRewards) {
    std::vector<P> params{P(Para::SOURCE, source), P(Para::EVENT_ID, eventId)};
    // A null list is allowed: the event is still sent, with only source and event id. The same
    // happens when every line is skipped.
    if (grantedRewards) {
        for (const auto& line : *grantedRewards) {
            // Lines of an unknown type or with an amount below 1 are left out. Rewards of 50 and
            // 0, both of known types, add one parameter with the value 50.
            if (line.Amount < 1 || line.Type == ExternalOfferRewardType::Unknown) continue;
            // A line without a parameter name has nothing to be sent under.
            if (line.ParameterName.empty()) continue;
            // The parameter name comes from the data, not from a constant. Two lines with the same
            // name are both appended; they are not added together.
            params.emplace_back(line.ParameterName, static_cast<int64_t>(line.Amount));
        }
    }
    LogEvent({Ev::EXTERNAL_OFFER_REWARD_GRANTED, std::move(params)});
}

void AnalyticsEventBuilder::LogExternalOffersFetchTime(float seconds) {
    char buf[64];
    // A NaN or infinite time is sent as "0.00", so the value stays readable as a number; 1.239
    // becomes "1.24". Even the largest float has 39 digits before the point, which fits the
    // buffer.
    double v = std::isfinite(seconds) ? seconds : 0.0;
    std::snprintf(buf, sizeof buf, "%.2f", v);  // the engine runs in the "C" locale: invariant
    LogEvent({Ev::EXTERNAL_OFFERS_FETCH_TIME, {P(Para::FETCH_TIME_SEC, std::string(buf))}});
}

void AnalyticsEventBuilder::LogExternalOffersError(const std::string& key) {
    LogEvent({Ev::EXTERNAL_OFFERS_ERROR, {P(Para::REASON, key)}});
}

// ---- Advertisements -----------------------------------------------------------------------------

void AnalyticsEventBuilder::LogRewardedAdClicked(const std::string& placement) { LogAdEvent(Ev::RV_CLICKED, placement); }
void AnalyticsEventBuilder::LogRewardedAdShown(const std::string& placement) { LogAdEvent(Ev::RV_SHOWN, placement); }
void AnalyticsEventBuilder::LogInsterstitialAdShown(const std::string& placement) { LogAdEvent(Ev::INT_SHOWN, placement); }
void AnalyticsEventBuilder::LogInsterstitialReplaceRewardedAdShown(const std::string& placement) {
    LogAdEvent(Ev::RV_TAP_INT_SHOWN, placement);
}

// Shared by the rewarded and interstitial events, which differ only in the event name they pass.
void AnalyticsEventBuilder::LogAdEvent(const std::string& name, const std::string& placement) {
    int level = Data().Level();
    // This one placement is reported for the level before the stored one: with 12 stored, "11" is
    // sent. The comparison is exact, so the text must stay the same as the placement name used by
    // callers.
    if (placement == "LevelTribleCoin") level -= 1;
    LogEvent({name, {P(Para::RV_PLACEMENT, placement), P(Para::JOUENY_TYPE, GetCurrentGameMode()),
                     P(Para::CURRENT_LEVEL, Text(level))}});
}

void AnalyticsEventBuilder::LogInterstitialAdNotShown(const std::string& error1, const std::string& error2) {
    // Both messages are sent even when empty, followed by mode and level.
    std::vector<P> params{P("err_msg_1", error1), P("err_msg_2", error2)};
    for (auto& p : ModeAndCurrentLevel()) params.push_back(std::move(p));
    LogEvent({Ev::INT_NOT_SHOWN, std::move(params)});
}

void AnalyticsEventBuilder::LogAdRevenue(AdTypes::AdPlatform adPlatform, AdTypes::AdType adType, double revenue,
                                         const std::string& currencyCode, const std::string& network,
                                         const std::string& unit, const std::string& placement) {
    // The revenue goes out as a double next to its currency code, not as text like most amounts
    // here, so it can be summed. This event carries no game mode or level.
    LogEvent({"ad_impression",
              {P("ad_platform", AdTypes::AdPlatformName(adPlatform)), P("ad_format", AdTypes::AdTypeName(adType)),
               P("ad_unit_name", unit), P("ad_source", network), P("ad_placement", placement), P("value", revenue),
               P(Para::CURRENCY, currencyCode)}});
}

void AnalyticsEventBuilder::LogFallbackPopupShown(const std::string& popupType) {
    std::vector<P> params{P("popup_name", popupType)};
    for (auto& p : ModeAndCurrentLevel()) params.push_back(std::move(p));
    LogEvent({Ev::FALLBACK_POPUP_SHOWN, std::move(params)});
}

void AnalyticsEventBuilder::LogLoadingImmersiveShowSuccess() { LogEvent({Ev::IMMERSIVE_LOADING_SHOWN, {}}); }
void AnalyticsEventBuilder::LogLoadingImmersiveShowFailed() { LogEvent({Ev::IMMERSIVE_LOADING_SHOW_FAILED, {}}); }
void AnalyticsEventBuilder::LogLevelWinImmersiveShowSuccess() { LogEvent({Ev::IMMERSIVE_LEVEL_WIN_SHOWN, {}}); }
void AnalyticsEventBuilder::LogLevelWinImmersiveShowFailed() { LogEvent({Ev::IMMERSIVE_LEVEL_WIN_SHOW_FAILED, {}}); }

// ---- Purchase placement -------------------------------------------------------------------------

bool AnalyticsEventBuilder::TryGetIapProductType(const std::string& productId, IAPTypes::IAPProduct::Type& type) {
    // An empty id is turned away before the search, so an empty entry in the product table can't
    // match it.
    if (productId.empty()) return false;
    // Walks every type and each of its discount ids, so a discounted id yields the same type as
    // the full-price one. The first match wins, case is ignored, and `type` is written only on
    // success.
    for (const auto& [t, ids] : IAPTypes::IAPProduct::ProductIdsDict)
        for (const auto& [discount, id] : ids)
            if (EqualsIgnoreCase(id, productId)) {
                type = t;
                return true;
            }
    return false;
}

std::string AnalyticsEventBuilder::GetIapName(const std::string& productId) {
    // Indexed by the number of the product type, so the order must follow the enum: value 3 gives
    // "medium_coin_pack". A new type needs an entry at its own index here and in
    // GetAutoPurchaseScreen.
    static constexpr std::array<const char*, 13> names = {
        "no_ads", "no_ads_for_aday", "small_coin_pack", "medium_coin_pack", "big_coin_pack",
        "undo_bundle", "hint_bundle", "tube_bundle", "small_skip_bundle", "big_skip_bundle",
        "huge_skip_bundle", "holiday_bundle", "holiday_bundle_permanent"};
    // Left unset until the lookup succeeds, so it may be read only after the check on the next
    // line.
    IAPTypes::IAPProduct::Type type;
    if (!TryGetIapProductType(productId, type)) return productId;
    size_t i = static_cast<size_t>(type);
    // A type beyond the table falls back to the product id. A negative value would turn into a
    // huge size_t and take the same way out.
    return i < names.size() ? names[i] : productId;
}

std::string AnalyticsEventBuilder::GetAutoPurchaseScreen(const std::string& productId) {
    using S = IAPTypes::PurchaseScreen;
    // Uses the same index order as the table in GetIapName. Several types share a screen, such as
    // the three coin packs at indexes 2 to 4.
    static constexpr std::array<const char*, 13> screens = {
        S::NO_ADS_POPUP, S::NO_ADS_FOR_ADAY_POPUP, S::COIN_PACK_POPUP, S::COIN_PACK_POPUP, S::COIN_PACK_POPUP,
        S::BOOSTER_POPUP, S::BOOSTER_POPUP, S::BOOSTER_POPUP, S::SKIP_TICKET_POPUP, S::SKIP_TICKET_POPUP,
        S::SKIP_TICKET_POPUP, S::HOLIDAY_BUNDLE_POPUP, S::HOLIDAY_BUNDLE_POPUP};
    IAPTypes::IAPProduct::Type type;
    if (!TryGetIapProductType(productId, type)) return S::UNKNOWN_IAP_POPUP;
    size_t i = static_cast<size_t>(type);
    // Both failures, an id not found and a type beyond the table, give the same unknown-popup
    // screen.
    return i < screens.size() ? screens[i] : S::UNKNOWN_IAP_POPUP;
}

bool AnalyticsEventBuilder::IsIAPPurchasePopupActive(IAPTypes::PurchaseSource source, std::optional<AppWindow::Name> window) {
    // A popup source settles it without looking at the window. For other sources the window
    // decides, and having no window means no popup.
    if (source == IAPTypes::PurchaseSource::PopUp) return true;
    if (!window) return false;
    int id = static_cast<int>(*window);
    // Works on the numeric values of the window names: 400 to 405 and 408 count, 406 and 407 do
    // not. Renumbering the enum or adding a purchase popup means changing this line too.
    return (id >= 400 && id <= 405) || id == 408;
}

namespace {
bool IsHolidayBundleProduct(const std::string& productId) {
    IAPTypes::IAPProduct::Type type;
    // The order matters: `type` has no value unless the lookup succeeds, and && stops before
    // reading it. An unknown product is not a holiday bundle.
    return AnalyticsEventBuilder::TryGetIapProductType(productId, type) && IsHolidayBundleType(type);
}
}  // namespace

std::string AnalyticsEventBuilder::GetPurchaseSource(const std::string& productId, IAPTypes::PurchaseSource source,
                                                     std::optional<AppWindow::Name> window) {
    // An empty optional never equals a window name, so a purchase without a window passes on to
    // the next rule. This check comes first because the choice popup has a source name of its own.
    if (window == AppWindow::Name::NoAdsChoicePopup) return IAPTypes::PurchaseScreen::NO_ADS_CHOICE_POPUP;
    // A holiday bundle is reported as a popup purchase whatever source the caller gave.
    if (IsHolidayBundleProduct(productId) || IsIAPPurchasePopupActive(source, window))
        return IAPTypes::GetPurchaseSourceString(IAPTypes::PurchaseSource::PopUp);
    return IAPTypes::GetPurchaseSourceString(source);
}

// The first matching rule decides: the no-ads choice popup, then a holiday product, then no
// purchase popup at all, then the fallback popup, and last the popup that belongs to the product.
// Moving a rule changes what is reported where two apply, as with a holiday product bought in the
// choice popup.
std::string AnalyticsEventBuilder::GetPurchaseScreen(const std::string& productId, const PurchasePlace& place) {
    using S = IAPTypes::PurchaseScreen;
    if (place.window == AppWindow::Name::NoAdsChoicePopup) return S::NO_ADS_CHOICE_POPUP;
    if (IsHolidayBundleProduct(productId)) return S::HOLIDAY_BUNDLE_POPUP;
    // Outside a popup the screen depends on whether the store panel is anywhere on the window
    // stack: if it is, the shop is reported, otherwise home.
    if (!IsIAPPurchasePopupActive(place.source, place.window))
        return Windows().IsPanelOnStack(AppWindow::Name::IAPStorePanel) ? S::SHOP : S::HOME;
    // Reached only when a popup counts as active; for a purchase made outside one, the flag has no
    // effect.
    if (place.fallbackPopupShowing) return S::FALLBACK_POPUP;
    return GetAutoPurchaseScreen(productId);
}

std::string AnalyticsEventBuilder::GetIapScreen(const std::string& productId, const PurchasePlace& place) {
    std::string screen = GetPurchaseScreen(productId, place);
    // An empty screen name is replaced by SHOP. The purchase events call this method and not
    // GetPurchaseScreen, so they share that replacement.
    return screen.empty() ? IAPTypes::PurchaseScreen::SHOP : screen;
}

std::string AnalyticsEventBuilder::GetSafeTapPlacement(const std::string& tapPlacement) {
    return tapPlacement.empty() ? "unknown" : tapPlacement;
}

std::string AnalyticsEventBuilder::GetShopButtonTapScreen(const std::string& tapPlacement) {
    // Compared with the two known shop buttons only; every other placement gives "unknown" as its
    // screen, even when its own name is sent along in the same event.
    const std::string safe = GetSafeTapPlacement(tapPlacement);
    if (safe == ShopButtonTapPlacement::HOME_SHOP_BUTTON) return "home";
    if (safe == ShopButtonTapPlacement::PLAY_SHOP_BUTTON) return "play";
    return "unknown";
}

// Zero and negative percentages both mean no discount; any positive one is called a coupon.
std::string AnalyticsEventBuilder::GetDiscountType(int discountPercent) { return discountPercent > 0 ? "coupon" : "none"; }

std::string AnalyticsEventBuilder::FormatPrice(double price) {
    // NaN and infinity have no decimal form that a report could read, so they become "0".
    if (!std::isfinite(price)) return "0";
    char buf[512];  // the longest fixed form of a double fits
    // Writes the shortest digits that read back as the same double, without an exponent and
    // independent of locale: 4.99 gives "4.99" and 5.0 gives "5". No terminating zero is written,
    // so the string is built from the two pointers.
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, price, std::chars_format::fixed);
    return ec == std::errc() ? std::string(buf, end) : std::string("0");
}

// Prefers the store's own text when it is a plain number, because it keeps digits that a double
// loses: "4.90" stays "4.90", while formatting 4.9 gives "4.9". Any other character, as in "$4.90"
// or "4,90", makes it fall back to the number.
std::string AnalyticsEventBuilder::FormatPrice(double price, const std::string& storeText) {
    int digits = 0, points = 0;
    for (char c : storeText) {
        if (c >= '0' && c <= '9') ++digits;
        else if (c == '.') ++points;
        else return FormatPrice(price);
    }
    // Rejects an empty text, "1.2.3", ".99" and "5.". The digit count has to be tested first,
    // since front() and back() must not be called on an empty string.
    const bool plain = digits > 0 && points <= 1 && storeText.front() != '.' && storeText.back() != '.';
    return plain ? storeText : FormatPrice(price);
}

// ---- Purchases ----------------------------------------------------------------------------------

void AnalyticsEventBuilder::LogIAPEvent(const std::string& name, const std::string& productId,
                                        const std::vector<services::AnalyticsParameter>& extraParameters) {
    // Every event sent through here starts with the bundle, mode and level; the caller's extra
    // parameters follow in their given order.
    std::vector<P> params{P(Para::BUNDLE_NAME, productId), P(Para::JOUENY_TYPE, GetCurrentGameMode()),
                          P(Para::CURRENT_LEVEL, GetCurrentLevel())};
    params.insert(params.end(), extraParameters.begin(), extraParameters.end());
    LogEvent({name, std::move(params)});
}

void AnalyticsEventBuilder::LogIAPClicked(const std::string& productId, const PurchasePlace& place) {
    // The mode reaches the event twice, as MODE from this list and as JOUENY_TYPE from
    // LogIAPEvent.
    LogIAPEvent(Ev::IAP_CLICKED, productId,
                {P(Para::IAP_NAME, GetIapName(productId)), P(Para::MODE, GetCurrentGameMode()),
                 P(Para::SCREEN, GetIapScreen(productId, place)),
                 P(Para::SOURCE, GetPurchaseSource(productId, place.source, place.window)), Long(Para::DAY_X, GetDayX()),
                 ClassicLevelParam(), ChallengeLevelParam(), AdventureLevelParam()});
}

// Marks the player as a purchaser on every successful purchase, not just the first, before the
// event is built. The balances at the end are read during this call, so they include the bought
// goods only if the caller has already added them.
void AnalyticsEventBuilder::LogIAPSuccessful(const std::string& productId, const std::string& productName, double price,
                                             const std::string& currency, int discountPercent, bool isFirstPurchase,
                                             const PurchasePlace& place, const std::string& storePriceText) {
    AnalyticsEventQueue::SetAnalyticsUserProperty(AnalyticsUserProperty::PURCHASER, "1");  // at once
    // One percentage feeds four parameters. 20 gives applied 1, type "coupon", percent "20" and
    // discounted "true"; 0 gives 0, "none", "0" and "false".
    const bool discounted = discountPercent > 0;
    LogIAPEvent(Ev::IAP_SUCCESSFUL, productId,
                {P(Para::PRODUCT_NAME, productName.empty() ? productId : productName),
                 P(Para::IAP_NAME, GetIapName(productId)), P(Para::MODE, GetCurrentGameMode()),
                 P(Para::SCREEN, GetIapScreen(productId, place)), Long(Para::DAY_X, GetDayX()),
                 Long(Para::IS_FTD, isFirstPurchase ? 1 : 0), P(Para::PRICE, FormatPrice(price, storePriceText)), P(Para::CURRENCY, currency),
                 Long(Para::DISCOUNT_APPLIED, discounted ? 1 : 0), P(Para::DISCOUNT_TYPE, GetDiscountType(discountPercent)),
                 P(Para::DISCOUNT_PERCENT, Text(discountPercent)), P(Para::IS_DISCOUNTED, discounted ? "true" : "false"),
                 P(Para::SOURCE, GetPurchaseSource(productId, place.source, place.window)), ClassicLevelParam(),
                 ChallengeLevelParam(), AdventureLevelParam(), CoinsBalance(), LifeBalance(), TubeBalance(), UndoBalance(),
                 HintBalance(), SkipTicketsBalance()});
}

void AnalyticsEventBuilder::LogIAPFailed(const std::string& productId, IAPTypes::PurchaseSource source,
                                         std::optional<AppWindow::Name> window) {
    // Adds only the source, which is why it takes the source and window alone and needs no
    // fallback popup state.
    LogIAPEvent(Ev::IAP_FAILED, productId, {P(Para::SOURCE, GetPurchaseSource(productId, source, window))});
}

void AnalyticsEventBuilder::LogIAPInvalidReceipt(const std::string& productId) {
    LogIAPEvent(Ev::IAP_INVALID_RECEIPT, productId, {});
}

void AnalyticsEventBuilder::LogFallbackPopupPurchaseSuccess(const std::string& productId) {
    // Source and screen are fixed texts because this event belongs to one popup; the rules in
    // GetPurchaseSource and GetPurchaseScreen play no part. It bypasses LogIAPEvent and so sets
    // its own parameter order.
    std::vector<P> params{P(Para::SOURCE, "fallback_popup"), P(Para::SCREEN, "fallback_popup"), P(Para::BUNDLE_NAME, productId)};
    for (auto& p : ModeAndCurrentLevel()) params.push_back(std::move(p));
    LogEvent({Ev::FALLBACK_IAP_PURCHASED, std::move(params)});
}

void AnalyticsEventBuilder::LogShopButtonTap(const std::string& tapPlacement) {
    // Sends both the screen derived from the placement and the placement itself, so a tap with an
    // unrecognised placement can still be told apart by its name.
    LogEvent({Ev::SHOP_BUTTON_TAP,
              {ClassicLevelParam(), ChallengeLevelParam(), AdventureLevelParam(),
               P(Para::SCREEN, GetShopButtonTapScreen(tapPlacement)), P(Para::MODE, GetCurrentGameMode()),
               Long(Para::DAY_X, GetDayX()), P(Para::TAP_PLACEMENT, GetSafeTapPlacement(tapPlacement))}});
}

void AnalyticsEventBuilder::LogShopRedirect(const std::string& tapPlacement) {
    // Records the player's balances at the redirect in place of the screen, mode and day that a
    // shop button tap carries.
    LogEvent({Ev::SHOP_REDIRECT,
              {ClassicLevelParam(), ChallengeLevelParam(), AdventureLevelParam(), CoinsBalance(), LifeBalance(),
               UndoBalance(), HintBalance(), TubeBalance(), SkipTicketsBalance(),
               P(Para::TAP_PLACEMENT, GetSafeTapPlacement(tapPlacement))}});
}

void AnalyticsEventBuilder::LogIAPHolidayBundleOpen(const std::string& bundleName, int impressionCount) {
    // The caller keeps the impression count; nothing is counted here.
    LogEvent({Ev::IAP_HOLIDAY_OPEN, {P(Para::BUNDLE_NAME, bundleName), P("impressions", Text(impressionCount))}});
}

void AnalyticsEventBuilder::LogIAPHolidayBundleClick(const std::string& bundleName, int clickCount,
                                                     const std::string& source, const std::string& productId) {
    LogEvent({Ev::IAP_HOLIDAY_CLICKED, {P(Para::BUNDLE_NAME, bundleName), P("clicks", Text(clickCount)),
                                        P(Para::SOURCE, source), P(Para::PRODUCT_ID, productId)}});
}

void AnalyticsEventBuilder::LogWorldCupOfferShow(const std::string& source) {
    // A showing carries the popup's display number and no action. The two tap events below do the
    // opposite: an action and no display number.
    LogWorldCupBundleEvent(Ev::WORLD_CUP_OFFER_SHOW, source, true, std::nullopt);
}
void AnalyticsEventBuilder::LogWorldCupLobbyIconTap() {
    LogWorldCupBundleEvent(Ev::WORLD_CUP_LOBBY_ICON_TAP, "lobby_icon", false, AppWindow::PopupAction::Clicked);
}
void AnalyticsEventBuilder::LogWorldCupIapButtonTapped(const std::string& source) {
    LogWorldCupBundleEvent(Ev::IAP_BUTTON_TAPPED_WORLD_UP, source, false, AppWindow::PopupAction::Clicked);
}

void AnalyticsEventBuilder::LogWorldCupBundleEvent(const std::string& name, const std::string& source,
                                                   bool includePopupDisplayNum,
                                                   std::optional<AppWindow::PopupAction> popupAction) {
    // All World Cup events describe the holiday bundle popup, even the lobby icon tap, so their
    // mode, screen, type and popup name are looked up for that window.
    const AppWindow::Name window = AppWindow::Name::IAPHolidayBundlePopup;
    WindowLogger& windows = Windows();
    std::vector<P> params{P(Para::BUNDLE_NAME, "World Cup"), P(Para::SOURCE, source),
                          P(Para::JOUENY_TYPE, GetCurrentGameMode()), P(Para::CURRENT_LEVEL, GetCurrentLevel())};
    auto context = windows.GetPopupContext(window);
    // Starts with the purchase type and the window's default name, so there are values to send
    // before the lookup is tried. That is why the result of the lookup on the next line is not
    // checked.
    WindowLogger::PopupMetadata metadata{AppWindow::PopupType::Iap, windows.GetDefaultPopupName(window)};
    windows.TryGetPopupMetadata(window, metadata);
    params.emplace_back(Para::MODE, context.mode);
    params.emplace_back(Para::SCREEN, context.screen);
    params.emplace_back(Para::POPUP_TYPE, WindowLogger::GetPopupTypeName(metadata.popupType));
    params.emplace_back(Para::POP_UP_NAME, metadata.popupName);
    // The display number is looked up by popup name, so this has to come after the metadata
    // lookup, which may have changed the name.
    if (includePopupDisplayNum)
        params.emplace_back(Para::POP_UP_DISPLAY_NUM, static_cast<int64_t>(windows.GetLastPopupDisplayNum(metadata.popupName)));
    // Without an action the parameter is left out altogether, not sent as an empty text.
    if (popupAction) params.emplace_back(Para::POP_UP_ACTION, WindowLogger::GetPopupActionName(*popupAction));
    LogEvent({name, std::move(params)});
}

void AnalyticsEventBuilder::LogCouponDiscountClaim(int discountPercentage) {
    // The percentage goes out as text without a percent sign: 20 is sent as "20".
    LogEvent({Ev::COUPON_DISCOUNT_CLAIM, {P("percentage", Text(discountPercentage))}});
}
