#pragma once
// LifeSystemManager: the lives popups of the play scene and what they decide.  Callers open them
// only while "life_system_enable" is on.
//   - no-moves popup: buy the extra tube for "revive_coin_cost" coins (one short opens the store),
//     or give up into the level-lose popup;
//   - level-lose popup: one life is spent as it opens; Retry restarts (with 0 lives: the refill
//     popup), Exit goes home;
//   - confirmation popup (restart, return home, quit an adventure level): Confirm spends one life,
//     plays the spent-life animation with its buttons locked, then runs its action once;
//   - refill popup: one life for a rewarded advertisement, or a full set for "life_refill_coin_cost".
// While a popup is shown its counters refresh on the 200 ms tick.
#include <functional>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Object.h"
#include "engine/Routine.h"

class NormalButtonCtrl;
namespace engine {
class Button;
class Text;
}  // namespace engine

class LifeSystemManager : public engine::Component {
public:
    enum class ConfirmSource { LEVEL_RESTART = 0, RETURN_HOME = 1, RETURN_ADVENTURE_MAIN = 2 };
    using LevelLoseConfirmType = ConfirmSource;

    static constexpr float CONSUME_ANIM_TIME = 0.7f;
    static constexpr float CLAIM_ARRIVE_TIME = 1.2f;
    static constexpr float CLAIM_END_TIME = 0.7f;

    static LifeSystemManager* Instance() { return instance_.Get(); }

    // A lives counter inside a popup.
    struct LiveHeartBox {
        engine::Ref<engine::Text> num, time, dec;
        engine::Ref<engine::Button> add;
        engine::Ref<engine::GameObject> mask;
    };

    // ---- Editor-set
    engine::Ref<engine::GameObject> heartRefillPopup, levelLosePopup, levelLoseConfirmPopup, levelNoMovesPopup;

    // ---- Found by path at creation
    engine::Ref<engine::Text> refillCoinText, refillHeartNum, refillTip, refillLeftTime;
    engine::Ref<engine::GameObject> refillLeftTimeGroup, refillCoinPlay, refillCoinHome, refillClaimBackground;
    engine::Ref<NormalButtonCtrl> refillAdButton, refillAllButton;
    engine::Ref<engine::Text> refillPriceText;
    engine::Ref<engine::Text> loseTitle, confirmTitle, confirmTip, noMovesPrice, noMovesCoin;
    LiveHeartBox loseBox, confirmBox;

    // ---- State
    int refillPurchaseCost = 0;
    int extraTubePurchaseCost = 0;
    bool refillButtonState = true;
    ConfirmSource levelLoseConfirmSource = ConfirmSource::LEVEL_RESTART;
    std::function<void()> onLevelLoseConfirmAction;
    // How often each popup opened (shown to tools and tests).
    int levelLosePopupCount = 0;
    int levelNoMovesPopupCount = 0;
    std::vector<ConfirmSource> confirmPopups;

    void OpenLevelNoMovesPopup();
    void OpenLevelLosePopup();
    void OpenLevelLoseConfirmPopup(ConfirmSource source);
    void OpenHeartRefillPopup(bool fromHome);
    void OpenHeartRefillPopupFromHome() { OpenHeartRefillPopup(true); }
    void OpenHeartRefillPopupFromPlay() { OpenHeartRefillPopup(false); }

    static void LevelRestart(const std::string& adPlacement, const std::string& boosterUse);
    static void RefreshLiveHeartBox(engine::Text* numText, engine::Text* timeText, engine::Button* addButton);
    static bool WillResetRainbowFest();

    void Awake() override;
    void OnDestroy() override;

private:
    void FindChildren();
    void BindButtons();
    void OnNoMovesContinue();
    void OnNoMovesExit();
    void OnLoseRetry();
    void OnLoseExit();
    void OnConfirm();
    void OnConfirmCancel();
    void OnRefillAd();
    void OnRefillAll();
    void OnRefillExit();
    void CloseNoMoves();
    void CloseLose();
    void CloseConfirm();
    void CloseRefill();
    void RefreshNoMoves();
    void RefreshLose();
    void RefreshConfirm();
    void RefreshRefill();
    void ClaimLiveHearts(int n);
    engine::Routine ConsumeAnim(LiveHeartBox box, std::function<void()> onDone);
    engine::Routine ClaimAnim(int n);

    static inline engine::Ref<LifeSystemManager> instance_;
    engine::RoutineHandle consumeAnim, claimAnim;
    bool refillFromHome = false;
    bool refillLivesRefreshing = true;
};
