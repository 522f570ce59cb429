#pragma once
// AdventurePanelCtrl: the screen of a running event.  One puzzle card per stage on horizontal
// pages, the title, countdown and tickets, a progress bar with stage medals, a ticket button and
// Play.  Play spends a ticket and, after a 0.5 s ticket animation during which Play and Exit are
// ignored, starts the chosen piece's level.  Shown after a win, it reveals the piece already saved
// at the win; a completed stage then fades its outlines, turns to the next card and opens the
// reward popup over rewards that were granted with the win.  When that popup closes after the
// last stage, a ready adventure gift offer opens its popup and a classic level starts when its
// flow ends; without an offer the classic level starts at once.
#include <functional>
#include <memory>
#include <vector>

#include "Scripts/AdventureDataManager.h"
#include "Scripts/MapManager.h"
#include "Scripts/MegaRewardsManager.h"
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Routine.h"
#include "engine/ui/UI.h"

class AdventurePuzzleMapCtrl;
class AdventurePuzzlePieceCtrl;
class ScrollCtrl_Adventure;
class ProgressBarCtrl_Adventure;

class AdventurePanelCtrl : public engine::Component {
public:
    struct ProgressAnimInfo {
        int progressTotal = 0;
        int progressStart = 0;
        int progressEnd = 0;
    };
    static constexpr float TICKET_USE_SECONDS = 0.5f;
    static constexpr float PIECE_FILL_TIME = 0.5f;  // a won piece fills in, then a finished map hides its inlines

    // Where a completed event looks for its gift: the mega-rewards offers, unless both of these
    // are set (tests put a scripted offer source here).
    using GiftOffer = std::shared_ptr<MegaRewardsManager::RewardCacheData>;
    struct GiftOffers {
        std::function<bool(MegaRewardsManager::Placement, GiftOffer&)> tryGetReadyOffer;
        std::function<void(MegaRewardsManager::Placement, GiftOffer, std::function<void()> onRewardFinished)> showGiftPopup;
    };
    static inline GiftOffers giftOffers;

    engine::Ref<engine::Text> adventureTitleText;
    engine::Ref<engine::Text> leftTimeText;
    engine::Ref<engine::Text> leftTicketText;
    engine::Ref<engine::Button> playButton;
    engine::Ref<engine::Button> externaTicketButton;
    engine::Ref<engine::Button> exitButton;
    engine::Ref<ScrollCtrl_Adventure> adventureScrollCtrl;
    engine::Ref<ProgressBarCtrl_Adventure> adventureProgressBarCtrl;
    engine::Ref<engine::GameObject> adventureTicketUseAnimObj;
    engine::Prefab map3x3, map4x4, map5x5;  // card templates for 9, 16 and 25 pieces
    std::vector<engine::Ref<AdventurePuzzleMapCtrl>> adventurePuzzleMapCtrlList;
    const AdventureDataManager::AdventureEventConfig* adventureEventConfig = nullptr;
    int adventureEventNumber = 0;  // the event whose cards are built

    void OnPlayClicked();
    void OnExternalTicketClicked();
    void OnExitClicked();
    bool IsTicketAnimRunning() const { return ticketUseDelayAnim.IsRunning(); }
    bool IsRevealRunning() const { return pieceUnlockAnim.IsRunning(); }

    void RefreshAdventureConfig();
    void InitAdventureMaps();
    engine::Vector3 GetMapLocalPosition(int index) const;
    void RefreshAdventureMapState();
    void RefreshView();
    void StartNewGame(MapManager::GameMode gameMode);

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void ShowMapState(int stage, const std::vector<int>& list);
    void SetAdventureMapPage(int stage);
    void RefreshAdventureProgress();
    void PreparePieceUnlockAnim();
    engine::Routine PieceUnlockAnim(engine::Ref<AdventurePuzzlePieceCtrl> piece, ProgressAnimInfo info,
                                    engine::Ref<AdventurePuzzleMapCtrl> finishedMap);
    engine::Routine TicketUseAnim(float duration);
    void StopAnims();
    void EventEnd();

    engine::RoutineHandle pieceUnlockAnim;
    engine::RoutineHandle ticketUseDelayAnim;
};
