/*
 * Runs the adventure events: starts and ends them, counts wins on puzzle pieces, pays rewards and
 * refills tickets over time. The lasting values sit in DataManager and the preference stores,
 * while members such as the current configuration and the countdowns are derived from them and
 * refreshed by the stage signal and a 200 ms timer. A win enters through RecordSelectedPieceWin,
 * which on a completed stage pays the rewards and then calls IncStage. Ticket refills and free
 * undo time wait for a clock synchronisation by queuing callbacks on TimerManager.
 */
#include "Scripts/AdventureDataManager.h"

#include <algorithm>
#include <cmath>

#include "Scripts/AdjustCtrl/AdjustManager.h"
#include "Scripts/AdventurePuzzlePieceCtrl.h"
#include "Scripts/DataManager.h"
#include "Scripts/FirebaseManager.h"
#include "Scripts/TimerManager.h"
#include "engine/Debug.h"
#include "engine/PlayerPrefs.h"
#include "engine/Saturating.h"
#include "services/ObscuredPrefs.h"

using engine::DateTime;
using engine::TimeSpan;

namespace {
// MinValue stands for "no time set" in the stored dates. It has to be ruled out before a
// comparison with now, where it would look like a date long past.
bool IsNever(DateTime d) { return d == DateTime::MinValue(); }
}  // namespace

// ---- Pictures -------------------------------------------------------------------------------------

engine::Color AdventurePicture::Sample(float u, float v) const {
    // Sky above a horizon that waves with the phase, and one figure in front of it.
    const float horizon = 0.38f + 0.08f * std::sin(6.2831853f * (u + phase));
    // v grows upward. The sine makes one full wave as u goes from 0 to 1, so the horizon moves
    // between 0.30 and 0.46.
    engine::Color c = v > horizon ? sky : ground;
    // Brightness rises from 0.75 at v 0 to 1 at v 1. The figure replaces the colour afterwards and
    // is not shaded.
    const float shade = 0.75f + 0.25f * v;
    c = {c.r * shade, c.g * shade, c.b * shade, 1};
    // A phase from 0 to 1 moves the centre of the figure from 0.3 to 0.7 across the picture.
    const float cx = 0.3f + 0.4f * phase, cy = 0.62f;
    const float dx = u - cx, dy = v - cy;
    bool inside = false;
    switch (pattern % 4) {
        case 0: inside = dx * dx + dy * dy < 0.04f; break;                       // a sun
        case 1: inside = std::fabs(dx) + std::fabs(dy) < 0.2f; break;            // a diamond
        case 2: inside = std::fabs(dx) < 0.06f || std::fabs(dy) < 0.06f; break;  // a cross of light
        default: inside = dy < 0 && dy > -0.3f && std::fabs(dx) < 0.3f + dy; break;  // a mountain
    }
    if (inside) c = figure;
    return c;
}

// ---- Catalogue records ----------------------------------------------------------------------------

int AdventureDataManager::AdventureEventConfig::GetTotalLevel() const {
    int total = 0;
    for (const auto& c : configs) total += c.levelCount;
    return total;
}

std::vector<int> AdventureDataManager::AdventureEventConfig::GetLevelCountList() const {
    std::vector<int> out;
    for (const auto& c : configs) out.push_back(c.levelCount);
    return out;
}

// Adds the full count of each stage before the given one, and the passed count for that stage
// itself. With stages of 4, 6 and 8 levels, stage 2 and 3 levels finished, the result is 4 + 3 =
// 7. Stages count from 1; stage -1 gives 0, and a stage past the end gives the total.
int AdventureDataManager::AdventureEventConfig::GetFinishedLevel(int stage, int currentStageFinishedCount) const {
    int done = 0;
    for (int i = 1; i <= static_cast<int>(configs.size()); ++i) {
        if (i < stage) done += configs[static_cast<size_t>(i - 1)].levelCount;
        else if (i == stage) done += currentStageFinishedCount;
    }
    return done;
}

// ---- Lifecycle ------------------------------------------------------------------------------------

void AdventureDataManager::Start() {
    if (isDuplicate()) return;
    // Each refresh runs once by hand before it is subscribed, so its values exist before the first
    // signal or tick.
    RefreshAdventureData();
    DataManager::Instance().OnAdventureStageChanged.Add(this, &AdventureDataManager::RefreshAdventureData);
    TimerManager& timer = TimerManager::Instance();
    ClaimTicketByTime();
    timer.On200MsTimerAction.Add(this, &AdventureDataManager::ClaimTicketByTime);
    RefreshAdventureRewardFreeUndoLeftTime();
    timer.On200MsTimerAction.Add(this, &AdventureDataManager::RefreshAdventureRewardFreeUndoLeftTime);
    RefreshAdventureEventLeftTime();
    timer.On200MsTimerAction.Add(this, &AdventureDataManager::RefreshAdventureEventLeftTime);
    // The hook is static and may be called when this object is gone, so it looks the instance up
    // and answers 0 without one.
    DataManager::AdventureRealLevelSource = [] {
        return AdventureDataManager::isInstanceAlive() ? AdventureDataManager::Instance().SelectAdventureRealLevel() : 0;
    };
    // Free undo granted before a kill waits for the next successful synchronisation.
    if (services::ObscuredPrefs::GetInt(PENDING_FREE_UNDO_KEY, 0) > 0) QueuePendingFreeUndo();
}

// False while a synchronisation is running, even if an earlier one succeeded, so expiry and timed
// ticket claims pause until it is over.
bool AdventureDataManager::IsClockTrusted() {
    const TimerManager& timer = TimerManager::Instance();
    return !timer.IsInSync() && timer.IsSyncSuccess();
}

void AdventureDataManager::Flush() { services::ObscuredPrefs::Save(); }

// For changes that also touch the plain store, such as an unlocked ball theme.
void AdventureDataManager::FlushBoth() {
    services::ObscuredPrefs::Save();
    engine::PlayerPrefs::Save();
}

// ---- Derived state --------------------------------------------------------------------------------

void AdventureDataManager::RefreshAdventureData() {
    const DataManager& data = DataManager::Instance();
    const int e = data.AdventureEvent();
    // Event numbers start at 1 and list indexes at 0. With event 1, currentIndex is 0 and
    // nextIndex is 1, and the reminder speaks of Adventure 2. With event 0 there is no current
    // event, and the next one is the first entry.
    currentIndex = e - 1;
    nextIndex = e;
    const int count = static_cast<int>(adventureEventConfigList.size());
    // Both pointers lead into adventureEventConfigList, so after that list changes they have to be
    // set again by this method.
    currentConfig = currentIndex >= 0 && currentIndex < count ? &adventureEventConfigList[static_cast<size_t>(currentIndex)] : nullptr;
    nextConfig = nextIndex >= 0 && nextIndex < count ? &adventureEventConfigList[static_cast<size_t>(nextIndex)] : nullptr;
    if (nextConfig) {
        const std::string level = std::to_string(nextConfig->unlockClassicLevel);
        adventureDisableReminderStr = "Adventure will be unlocked\r\nafter completing Level " + level;
        adventureAutoReminderStr = "Complete Level " + level + " to\r\nget access to Adventure " + std::to_string(nextIndex + 1);
    } else {
        adventureDisableReminderStr = "You have completed all the adventures\r\nNew adventures will be coming soon.";
        adventureAutoReminderStr.clear();
    }
    // The event number alone is not enough: it stays after an event ends, while the stage drops to
    // -1.
    isAdventureValid = currentConfig != nullptr && data.AdventureStage() > 0;
}

// The stored number is that of the last event started, so used as an index it picks the following
// one. The unlock level must lie behind the player: with unlock level 20, classic level 20 gives
// false and 21 gives true. The result is also false while an event runs or when the list has no
// further entry.
bool AdventureDataManager::TryStartNewAdventure() const {
    const DataManager& data = DataManager::Instance();
    const int e = data.AdventureEvent(), s = data.AdventureStage();
    if (e >= 1 && s > 0) return false;
    if (e < 0 || e >= static_cast<int>(adventureEventConfigList.size())) return false;
    return adventureEventConfigList[static_cast<size_t>(e)].unlockClassicLevel < data.ClassicLevel();
}

// Checks nothing itself, so TryStartNewAdventure has to hold before the call.
void AdventureDataManager::StartNewAdventure() {
    DataManager& data = DataManager::Instance();
    const DateTime now = TimerManager::Instance().CurrentTime();
    // The end comes first: a kill between these writes never leaves an event running without one.
    data.SetAdventureEndTime(now + ADVENTURE_DURATION_TIME_SPAN());
    data.SetAdventureEvent(data.AdventureEvent() + 1);
    data.SetAdventureLevelList({});
    data.SetAdventureTicketNum(MAX_ADVENTURE_TICKET_NUM);
    data.SetAdventureNextFreeTicketClaimTime(DateTime::MinValue());
    data.SetAdventureStage(1);  // refreshes the derived state with the new number
    data.SetIsAdventureBallTrying(true);
    data.SetIsAdventureThemeTryReminded(false);
    data.SetAdventureTrilaThemeStartCount(0);
    FlushBoth();
    // The stage signal does not update the countdown; without this call it would show the old
    // value until the next tick.
    RefreshAdventureEventLeftTime();
    FirebaseManager::Instance().LogAdventureModeUnlock(data.ClassicLevel(), data.AdventureEvent());
}

// ---- Event clock ----------------------------------------------------------------------------------

void AdventureDataManager::RefreshAdventureEventLeftTime() {
    if (!IsClockTrusted()) {
        // A negative time means unknown, and zero means over or without an end.
        // AdventureEventLeftTimeString tells the two apart.
        adventureEventLeftTime = TimeSpan::MinValue();
        return;
    }
    const DateTime end = DataManager::Instance().AdventureEndTime();
    const DateTime now = TimerManager::Instance().CurrentTime();
    adventureEventLeftTime = !IsNever(end) && end > now ? end - now : TimeSpan::Zero();
}

// Shows two units at most: 25 h 30 min gives "Ends in 1d 1h", and 90 min gives "Ends in 1h 30m".
// The negative case is tested first, because the check for less than one second would catch it
// too.
std::string AdventureDataManager::AdventureEventLeftTimeString() const {
    const TimeSpan t = adventureEventLeftTime;
    if (t < TimeSpan::Zero()) return "Time Asyncing...";
    if (t.TotalSeconds() < 1) return "Adventure Ends";
    if (t.Days() >= 1) return "Ends in " + std::to_string(t.Days()) + "d " + std::to_string(t.Hours()) + "h";
    if (t.Hours() >= 1) return "Ends in " + std::to_string(t.Hours()) + "h " + std::to_string(t.Minutes()) + "m";
    // Minutes() is 0 during the last minute, so 1m is shown in place of 0m.
    return "Ends in " + std::to_string(std::max(t.Minutes(), 1)) + "m";
}

// Returns true once per event run, because the stage is then -1 and the next call stops at the
// first test. An end equal to now counts as expired, as it does in the countdown. The event number
// stays, so TryStartNewAdventure can offer the next event.
bool AdventureDataManager::TrySetAdventureExpired() {
    DataManager& data = DataManager::Instance();
    if (data.AdventureEvent() <= 0 || data.AdventureStage() <= 0 || !IsClockTrusted()) return false;
    const DateTime end = data.AdventureEndTime();
    if (IsNever(end) || end > TimerManager::Instance().CurrentTime()) return false;
    // The stage ends before the end time is cleared: no moment holds a running event without an end.
    data.SetAdventureStage(-1);
    data.SetAdventureLevelList({});
    data.SetAdventureEndTime(DateTime::MinValue());
    Flush();
    return true;
}

// adventureCount is the number of stages. With 3 stages, finishing stage 2 moves on to 3, while
// finishing stage 3 closes the event and lists it as finished. The list of won sub-levels is
// emptied either way, since it belongs to one stage.
void AdventureDataManager::IncStage(int adventureEvent, int adventureStage, int adventureCount) {
    DataManager& data = DataManager::Instance();
    data.SetAdventureLevelList({});
    if (adventureStage < adventureCount) {
        data.SetAdventureStage(data.AdventureStage() + 1);
        Flush();
        return;
    }
    std::vector<int> finished = data.AdventureFinishedEventList();
    if (std::find(finished.begin(), finished.end(), adventureEvent) == finished.end()) finished.push_back(adventureEvent);
    data.SetAdventureFinishedEventList(finished);
    data.SetAdventureStage(-1);
    data.SetAdventureEndTime(DateTime::MinValue());
    Flush();
    AdjustManager::Instance().LogAdventureFinishedEvent();
}

// ---- Rewards --------------------------------------------------------------------------------------

bool AdventureDataManager::UnlockAdventureBallTheme(int index) {
    DataManager& data = DataManager::Instance();
    std::vector<int> owned = data.BallUnlockList();
    // For a theme already owned, the false result keeps ClaimReward from setting
    // rewardBallThemeIndex, which stays at the 0 that RecordSelectedPieceWin gave it.
    if (std::find(owned.begin(), owned.end(), index) != owned.end()) return false;
    owned.push_back(index);
    data.SetBallUnlockList(owned);
    return true;
}

// Pays everything in rewardList, which the caller has to fill first. The synchronisation is
// started last, after the callback is queued and the pending seconds are saved.
void AdventureDataManager::ClaimReward() {
    auto listed = [&](AdventureReward r) { return std::find(rewardList.begin(), rewardList.end(), r) != rewardList.end(); };
    DataManager& data = DataManager::Instance();
    if (listed(AdventureReward::BALL_THEME_UNLOCK)) {
        if (currentIndex >= 0 && UnlockAdventureBallTheme(currentIndex + 1)) rewardBallThemeIndex = currentIndex + 1;
        FirebaseManager::Instance().LogAdventureRewardClaim(data.AdventureEvent());
    }
    if (listed(AdventureReward::UNDO_UNLIMITED_30_MIN)) {
        // Kept in its own key until a successful synchronisation applies it.
        const int pending = services::ObscuredPrefs::GetInt(PENDING_FREE_UNDO_KEY, 0);
        // Adds to the pending amount, since several grants may come before one synchronisation: 30
        // min on top of 1800 s pending make 3600 s.
        services::ObscuredPrefs::SetInt(PENDING_FREE_UNDO_KEY,
                                        pending + static_cast<int>(ADVENTURE_UNDO_FREE_TIME_SPAN().TotalSeconds()));
        QueuePendingFreeUndo();
    }
    if (listed(AdventureReward::FILL_ADVENTURE_TICKET)) {
        // A full stock has no running wait, so the claim time is cleared along with it. The ticket
        // methods read an unset time as "no wait running".
        data.SetAdventureTicketNum(MAX_ADVENTURE_TICKET_NUM);
        data.SetAdventureNextFreeTicketClaimTime(DateTime::MinValue());
    }
    FlushBoth();  // the owned themes live in the plain store
    if (listed(AdventureReward::UNDO_UNLIMITED_30_MIN)) TimerManager::Instance().StartSyncWithServer("Free Booster Reward Set");
}

void AdventureDataManager::QueuePendingFreeUndo() {
    // One callback applies the whole pending amount, so further ones are not queued.
    if (freeUndoApplyQueued) return;
    freeUndoApplyQueued = true;
    engine::Ref<AdventureDataManager> self(this);
    TimerManager::Instance().DelegateOnSyncSuccess.AddFor(this, [self] {
        if (AdventureDataManager* a = self.Get()) a->ApplyPendingFreeUndo();
    });
}

void AdventureDataManager::ApplyPendingFreeUndo() {
    // Lowered first, because the increase below may have to queue again if the clock cannot be
    // used.
    freeUndoApplyQueued = false;
    const int seconds = services::ObscuredPrefs::GetInt(PENDING_FREE_UNDO_KEY, 0);
    if (seconds <= 0) return;
    // Deleted before the amount is applied: when the clock cannot be used, the call below adds the
    // seconds to this key again, and a value left there would double them. With 1800 pending, that
    // path stores 0 + 1800.
    services::ObscuredPrefs::DeleteKey(PENDING_FREE_UNDO_KEY);
    IncAdventureRewardFreeUndoLeftTime(TimeSpan::FromSeconds(seconds));  // flushes both keys together
}

// ---- Tickets --------------------------------------------------------------------------------------

void AdventureDataManager::ConsumeTicket() {
    DataManager& data = DataManager::Instance();
    const int n = data.AdventureTicketNum();
    if (n <= 0) return;
    data.SetAdventureTicketNum(n - 1);
    Flush();
    // Holds only when the stock was full, as in 5 to 4 with a maximum of 5. Spending from a lower
    // stock must not restart the wait that is already counting down.
    if (n - 1 == MAX_ADVENTURE_TICKET_NUM - 1 && !ticketWaitQueued) {
        ticketWaitQueued = true;
        engine::Ref<AdventureDataManager> self(this);
        TimerManager::Instance().DelegateOnSyncSuccess.AddFor(this, [self] {
            AdventureDataManager* a = self.Get();
            if (!a) return;
            a->ticketWaitQueued = false;
            DataManager& d = DataManager::Instance();
            // Tested again, because tickets may have been added or a wait set between the spend
            // and the synchronisation.
            if (d.AdventureTicketNum() < MAX_ADVENTURE_TICKET_NUM && IsNever(d.AdventureNextFreeTicketClaimTime())) {
                d.SetAdventureNextFreeTicketClaimTime(TimerManager::Instance().CurrentTime() + ADVENTURE_FREE_TICKET_CLAIM_TIME_SPAN());
                Flush();
            }
        });
        TimerManager::Instance().StartSyncWithServer("Ticket Consume and Time Set");
    }
}

// Runs on every 200 ms tick. A ticket that is due is not granted here but in a callback after a
// new synchronisation, so the grant rests on a freshly fetched time.
void AdventureDataManager::ClaimTicketByTime() {
    DataManager& data = DataManager::Instance();
    if (data.AdventureTicketNum() >= MAX_ADVENTURE_TICKET_NUM || !IsClockTrusted()) return;
    const DateTime next = data.AdventureNextFreeTicketClaimTime();
    const DateTime now = TimerManager::Instance().CurrentTime();
    if (IsNever(next)) {
        // Below the maximum with no wait (a kill right after a spend from 5): the wait starts now.
        data.SetAdventureNextFreeTicketClaimTime(now + ADVENTURE_FREE_TICKET_CLAIM_TIME_SPAN());
        Flush();
        return;
    }
    if (next > now) return;
    engine::Ref<AdventureDataManager> self(this);
    TimerManager::Instance().DelegateOnSyncSuccess.AddFor(this, [self] {
        // Stock and claim time are read anew, as they may have changed since the request. If the
        // callback runs again, it finds the claim time already moved on and does not grant the
        // same ticket twice.
        if (!self.Get()) return;
        DataManager& d = DataManager::Instance();
        const DateTime fresh = TimerManager::Instance().CurrentTime();
        int n = d.AdventureTicketNum();
        DateTime t = d.AdventureNextFreeTicketClaimTime();
        if (IsNever(t)) return;
        // Grants one ticket per wait that has passed and keeps the remainder of the current one.
        // With 2 tickets of 5, a claim time of 10:00, a wait of 30 min and the clock at 10:40, it
        // reaches 3 with 10:30, then 4 with 11:00, and stops there.
        while (n < MAX_ADVENTURE_TICKET_NUM && fresh >= t) {
            ++n;
            t = t + ADVENTURE_FREE_TICKET_CLAIM_TIME_SPAN();
        }
        d.SetAdventureNextFreeTicketClaimTime(n >= MAX_ADVENTURE_TICKET_NUM ? DateTime::MinValue() : t);
        d.SetAdventureTicketNum(std::min(n, MAX_ADVENTURE_TICKET_NUM));
        Flush();
    });
    TimerManager::Instance().StartSyncWithServer("Ticket Claim and Time Set");
}

// Adds one ticket and, below the maximum, starts a full new wait from now. AddTickets differs in
// that it lets the running wait go on.
void AdventureDataManager::ClaimTicket() {
    DataManager& data = DataManager::Instance();
    const int n = std::min(engine::SaturatingAdd(data.AdventureTicketNum(), 1), MAX_ADVENTURE_TICKET_NUM);
    data.SetAdventureNextFreeTicketClaimTime(n >= MAX_ADVENTURE_TICKET_NUM
                                                 ? DateTime::MinValue()
                                                 : TimerManager::Instance().CurrentTime() + ADVENTURE_FREE_TICKET_CLAIM_TIME_SPAN());
    data.SetAdventureTicketNum(n);
    Flush();
}

// Halves the remaining wait and returns the time left before and after: 20 min becomes 10. A wait
// has to be running, since the claim time is used as it stands. The ticket itself comes later
// through ClaimTicketByTime.
std::pair<TimeSpan, TimeSpan> AdventureDataManager::BoostLeftTime() {
    DataManager& data = DataManager::Instance();
    const DateTime now = TimerManager::Instance().CurrentTime();
    const TimeSpan left = data.AdventureNextFreeTicketClaimTime() - now;
    const TimeSpan after = TimeSpan::FromTicks(left.Ticks() / 2);
    data.SetAdventureNextFreeTicketClaimTime(now + after);
    Flush();
    return {left, after};
}

void AdventureDataManager::AddTickets(int n) {
    DataManager& data = DataManager::Instance();
    const int sum = engine::SaturatingAdd(data.AdventureTicketNum(), engine::NonNegative(n));
    // With a maximum of 5, adding 2 to 2 leaves the wait alone, while adding 3 to 4 is capped at 5
    // and clears it.
    if (sum >= MAX_ADVENTURE_TICKET_NUM) data.SetAdventureNextFreeTicketClaimTime(DateTime::MinValue());
    data.SetAdventureTicketNum(std::min(sum, MAX_ADVENTURE_TICKET_NUM));
    Flush();
}

// ---- Free undo ------------------------------------------------------------------------------------

void AdventureDataManager::IncAdventureRewardFreeUndoLeftTime(TimeSpan timeSpan) {
    if (!IsClockTrusted()) {
        // No trusted now to count from: kept until the next successful synchronisation.
        const int pending = services::ObscuredPrefs::GetInt(PENDING_FREE_UNDO_KEY, 0);
        services::ObscuredPrefs::SetInt(PENDING_FREE_UNDO_KEY, pending + static_cast<int>(timeSpan.TotalSeconds()));
        Flush();
        QueuePendingFreeUndo();
        return;
    }
    DataManager& data = DataManager::Instance();
    const DateTime now = TimerManager::Instance().CurrentTime();
    const DateTime e = data.AdventureRewardFreeUndoExpireTime();
    // Time still left is extended, not replaced: with 10 min left, 30 min more end 40 min from
    // now. An unset or expired date cannot serve as the base, so the count then starts at now.
    data.SetAdventureRewardFreeUndoExpireTime(IsNever(e) || now >= e ? now + timeSpan : e + timeSpan);
    Flush();
    RefreshAdventureRewardFreeUndoLeftTime();
}

// Gives zero while the clock cannot be used, but the stored expiry stays, so the time left shows
// again after a successful synchronisation.
TimeSpan AdventureDataManager::AdventureRewardFreeUndoLeftTime() const {
    const DateTime e = DataManager::Instance().AdventureRewardFreeUndoExpireTime();
    const DateTime now = TimerManager::Instance().CurrentTime();
    return IsClockTrusted() && !IsNever(e) && e > now ? e - now : TimeSpan::Zero();
}

void AdventureDataManager::RefreshAdventureRewardFreeUndoLeftTime() { adventureRewardFreeUndoLeftTime = AdventureRewardFreeUndoLeftTime(); }

// ---- Level numbers --------------------------------------------------------------------------------

AdventurePuzzlePieceCtrl* AdventureDataManager::SelectAdventurePuzzlePieceCtrl() const {
    // The setter below accepts only an AdventurePuzzlePieceCtrl, which is what makes this
    // unchecked cast valid.
    return static_cast<AdventurePuzzlePieceCtrl*>(selectAdventurePuzzlePieceCtrl.Get());
}

void AdventureDataManager::SetSelectAdventurePuzzlePieceCtrl(AdventurePuzzlePieceCtrl* p) { selectAdventurePuzzlePieceCtrl = p; }

int AdventureDataManager::SelectAdventureLevel() const {
    const AdventurePuzzlePieceCtrl* piece = SelectAdventurePuzzlePieceCtrl();
    return piece ? piece->SubLevel() : 0;
}

// Numbers levels across all events by adding the earlier events, the earlier stages of this event
// and the piece's own number. If event 1 has 18 levels in total and stage 1 of event 2 has 5,
// piece 3 in stage 2 of event 2 is level 18 + 5 + 3 = 26. Without a selected piece the result is
// 0.
int AdventureDataManager::SelectAdventureRealLevel() const {
    const AdventurePuzzlePieceCtrl* piece = SelectAdventurePuzzlePieceCtrl();
    if (!piece) return 0;
    const DataManager& data = DataManager::Instance();
    const int e = data.AdventureEvent(), s = data.AdventureStage();
    int level = 0;
    for (int i = 0; i < e - 1 && i < static_cast<int>(adventureEventConfigList.size()); ++i)
        level += adventureEventConfigList[static_cast<size_t>(i)].GetTotalLevel();
    if (e >= 1 && e <= static_cast<int>(adventureEventConfigList.size())) {
        const auto& stages = adventureEventConfigList[static_cast<size_t>(e - 1)].configs;
        for (int k = 1; k < s && k <= static_cast<int>(stages.size()); ++k) level += stages[static_cast<size_t>(k - 1)].levelCount;
    }
    return level + piece->SubLevel();
}

// Takes the first match in list order, so it is the nearest unlock only while the unlock levels in
// the list ascend. 0 means that none is left.
int AdventureDataManager::GetNextUnlockClassicLevel(int finishedLevel) const {
    for (const auto& c : adventureEventConfigList)
        if (c.unlockClassicLevel > finishedLevel) return c.unlockClassicLevel;
    return 0;
}

// ---- Wins -----------------------------------------------------------------------------------------

bool AdventureDataManager::RecordSelectedPieceWin() {
    AdventurePuzzlePieceCtrl* piece = SelectAdventurePuzzlePieceCtrl();
    // Each early false return leaves the stores, rewardList and pendingWin as they were.
    if (!piece || piece->SubLevel() == 0 || !currentConfig) return false;
    DataManager& data = DataManager::Instance();
    const int e = data.AdventureEvent(), s = data.AdventureStage();
    if (s < 1 || s > static_cast<int>(currentConfig->configs.size())) return false;
    std::vector<int> list = data.AdventureLevelList();
    // A sub-level already listed is a replay, which must neither count towards the stage nor pay
    // its rewards again.
    if (std::find(list.begin(), list.end(), piece->SubLevel()) != list.end()) return false;
    // Copies the list before the new entry is added, so the record keeps the state from before
    // this win.
    WinRecord record{e, s, piece->SubLevel(), list, false};
    list.push_back(piece->SubLevel());
    // Cleared on each counted win, so rewards of an earlier stage do not linger when this win
    // completes nothing.
    rewardList.clear();
    rewardBallThemeIndex = 0;
    const auto& stage = currentConfig->configs[static_cast<size_t>(s - 1)];
    // In a stage of 4 levels, the fourth different sub-level completes it. The longer list is not
    // stored on this path, because IncStage empties the stored one.
    if (static_cast<int>(list.size()) >= stage.levelCount) {
        record.stageCompleted = true;
        rewardList = stage.rewardList;
        const int stageCount = static_cast<int>(currentConfig->configs.size());
        // Rewards first, then the advance: both are on disk before any popup shows.
        if (!rewardList.empty()) ClaimReward();
        IncStage(e, s, stageCount);
    } else {
        data.SetAdventureLevelList(list);
        Flush();
    }
    pendingWin = record;
    return true;
}
