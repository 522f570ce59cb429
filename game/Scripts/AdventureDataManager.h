#pragma once
// AdventureDataManager: the adventure event model.
//
// The adventure is a series of timed events beside the classic track.  Each event is a picture
// puzzle of one to three stages; every piece of a stage's picture is one adventure level.  An event
// starts once the classic level named as its unlock level is completed, lasts 7 days of trusted
// time and ends when its last stage is completed or its time runs out.  Levels are paid with
// tickets (at most 5, one more every 30 minutes).  A completed stage grants its rewards: a full
// ticket refill, 30 more minutes of free undo, or the event's ball theme.
//
// Saved state lives in DataManager's adventure values; the service keeps the catalogue, the
// derived fields and the clocks.  Every multi-key update flushes the obscured store, the end time of
// a new event is written before its other keys, and free-undo time granted while the clock is not
// trusted waits in the saved key "AdventurePendingFreeUndoSeconds" until the next successful
// synchronisation, so a kill never loses or half-writes an event's state.
//
//   auto& adv = AdventureDataManager::Instance();
//   if (adv.TryStartNewAdventure()) adv.StartNewAdventure();   // inside a successful sync
//   adv.ConsumeTicket();                                       // Play on the panel
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Scripts/Singleton.h"
#include "engine/DateTime.h"
#include "engine/Math.h"
#include "engine/Component.h"
#include "engine/Object.h"

class AdventurePuzzlePieceCtrl;

// A stage picture, drawn procedurally: a colour at every point (u, v) of the unit square, so that
// each puzzle piece shows its own part of it.  `spriteName` names the look that draws it (registered
// by whoever made the picture); a picture without one is shown by its colour at a piece's centre.
struct AdventurePicture {
    std::string spriteName;
    engine::Color sky;
    engine::Color ground;
    engine::Color figure;
    int pattern = 0;  // which figure stands in the picture
    float phase = 0;  // where it stands
    engine::Color Sample(float u, float v) const;
};

class AdventureDataManager : public Singleton<AdventureDataManager> {
public:
    enum class AdventureReward { FILL_ADVENTURE_TICKET = 0, UNDO_UNLIMITED_30_MIN = 1, BALL_THEME_UNLOCK = 2 };

    struct AdventureSingleConfig {
        AdventureSingleConfig() = default;
        AdventureSingleConfig(int count, std::shared_ptr<const AdventurePicture> picture = nullptr,
                              std::vector<AdventureReward> rewards = {})
            : levelCount(count), imageSprite(std::move(picture)), rewardList(std::move(rewards)) {}
        int levelCount = 9;
        std::shared_ptr<const AdventurePicture> imageSprite;  // none: the pieces show no picture
        std::vector<AdventureReward> rewardList;
    };
    struct AdventureEventConfig {
        std::vector<AdventureSingleConfig> configs;  // the stages in order
        int unlockClassicLevel = 0;                  // starts once this classic level is completed

        int GetTotalLevel() const;
        std::vector<int> GetLevelCountList() const;
        int GetFinishedLevel(int stage, int currentStageFinishedCount) const;
    };

    static constexpr int MAX_ADVENTURE_TICKET_NUM = 5;
    static constexpr int ADVENTURE_DURATION_DAYS = 7;
    static engine::TimeSpan ADVENTURE_FREE_TICKET_CLAIM_TIME_SPAN() { return engine::TimeSpan::FromMinutes(30); }
    static engine::TimeSpan ADVENTURE_DURATION_TIME_SPAN() { return engine::TimeSpan::FromDays(ADVENTURE_DURATION_DAYS); }
    static engine::TimeSpan ADVENTURE_UNDO_FREE_TIME_SPAN() { return engine::TimeSpan::FromMinutes(30); }
    static constexpr const char* PENDING_FREE_UNDO_KEY = "AdventurePendingFreeUndoSeconds";

    // The catalogue, editor-set: index i is event i + 1, in start order.
    std::vector<AdventureEventConfig> adventureEventConfigList;

    // ---- Derived and memory-only state ------------------------------------------------------------
    int currentIndex = 0;
    const AdventureEventConfig* currentConfig = nullptr;
    int nextIndex = 0;
    const AdventureEventConfig* nextConfig = nullptr;
    std::string adventureDisableReminderStr;
    std::string adventureAutoReminderStr;
    bool isAdventureValid = false;
    engine::TimeSpan adventureEventLeftTime = engine::TimeSpan::MinValue();
    engine::TimeSpan adventureRewardFreeUndoLeftTime = engine::TimeSpan::Zero();
    engine::Ref<engine::Component> selectAdventurePuzzlePieceCtrl;  // an AdventurePuzzlePieceCtrl
    std::vector<AdventureReward> rewardList;
    int rewardBallThemeIndex = 0;
    bool isAdventurePanelOpenAfterLevelFinished = false;

    int CurrentIndex() const { return currentIndex; }
    int NextIndex() const { return nextIndex; }
    const AdventureEventConfig* CurrentConfig() const { return currentConfig; }
    const AdventureEventConfig* NextConfig() const { return nextConfig; }
    bool IsAdventureValid() const { return isAdventureValid; }
    const std::string& AdventureDisableReminderStr() const { return adventureDisableReminderStr; }
    const std::string& AdventureAutoReminderStr() const { return adventureAutoReminderStr; }
    engine::TimeSpan AdventureEventLeftTime() const { return adventureEventLeftTime; }
    // Read live from the saved expiry and trusted time (zero while the clock is not trusted).
    engine::TimeSpan AdventureRewardFreeUndoLeftTime() const;
    AdventurePuzzlePieceCtrl* SelectAdventurePuzzlePieceCtrl() const;
    void SetSelectAdventurePuzzlePieceCtrl(AdventurePuzzlePieceCtrl* p);
    bool IsAdventurePanelOpenAfterLevelFinished() const { return isAdventurePanelOpenAfterLevelFinished; }
    void SetIsAdventurePanelOpenAfterLevelFinished(bool v) { isAdventurePanelOpenAfterLevelFinished = v; }

    // ---- Operations ---------------------------------------------------------------------------------
    void RefreshAdventureData();
    bool TryStartNewAdventure() const;
    void StartNewAdventure();
    void RefreshAdventureEventLeftTime();
    std::string AdventureEventLeftTimeString() const;
    bool TrySetAdventureExpired();
    void IncStage(int adventureEvent, int adventureStage, int adventureCount);
    void ClaimReward();
    void ConsumeTicket();
    void ClaimTicketByTime();
    void ClaimTicket();
    std::pair<engine::TimeSpan, engine::TimeSpan> BoostLeftTime();
    // Tickets won elsewhere (daily tasks): up to the maximum.
    void AddTickets(int n);
    void IncAdventureRewardFreeUndoLeftTime(engine::TimeSpan timeSpan);
    void RefreshAdventureRewardFreeUndoLeftTime();
    int SelectAdventureLevel() const;
    int SelectAdventureRealLevel() const;
    int GetNextUnlockClassicLevel(int finishedLevel) const;

    // What a won adventure level recorded, kept for the panel's reveal.
    struct WinRecord {
        int event = 0;
        int stage = 0;                // the stage the piece belongs to
        int subLevel = 0;             // the piece won
        std::vector<int> listBefore;  // pieces of that stage won before it
        bool stageCompleted = false;
    };
    // Saves the win of the chosen piece at once (level list, stage advance and the stage's rewards),
    // before any popup; false when no piece is chosen or it was already recorded.
    bool RecordSelectedPieceWin();
    const std::optional<WinRecord>& PendingWin() const { return pendingWin; }
    void ClearPendingWin() { pendingWin.reset(); }

    // True while trusted time can be read: no synchronisation in flight and the last one succeeded.
    static bool IsClockTrusted();

    // Free-undo seconds kept while the clock was not trusted (the saved key) are moved into the
    // window at the next successful synchronisation; safe to call again.
    void QueuePendingFreeUndo();

protected:
    void OnSingletonAwake() override {}
    void Start() override;

private:
    void ApplyPendingFreeUndo();
    static void Flush();
    static void FlushBoth();

    std::optional<WinRecord> pendingWin;
    bool freeUndoApplyQueued = false;
    bool ticketWaitQueued = false;
};
