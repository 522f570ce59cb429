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
// In classic mode while the streak event is active, the level-lose and confirmation popups show
// their streak variant instead (when the scene has one), which also tells the player that the
// streak is lost: "Win {0} levels again to reactivate", progress p/p before and 0/p after.
// While a popup is shown its counters refresh on the 200 ms tick.
#include <functional>
#include <string>
#include <vector>

#include "Scripts/PopupView.h"
#include "engine/Component.h"
#include "engine/Event.h"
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

    // Spent life: "-1" drops and fades in, holds, fades out.
    static constexpr float CONSUME_IN_TIME = 0.2f, CONSUME_HOLD_TIME = 0.3f, CONSUME_OUT_TIME = 0.2f;
    static constexpr float CONSUME_ANIM_TIME = CONSUME_IN_TIME + CONSUME_HOLD_TIME + CONSUME_OUT_TIME;
    static constexpr float CONSUME_DROP = 40.f;
    // Claimed lives: the heart grows, shows its count, flies to the popup's heart, shrinks away.
    static constexpr float CLAIM_GROW_TIME = 0.3f, CLAIM_COUNT_TIME = 0.2f, CLAIM_FLY_TIME = 0.5f, CLAIM_SHRINK_TIME = 0.2f;
    static constexpr float CLAIM_ARRIVE_TIME = CLAIM_GROW_TIME + CLAIM_COUNT_TIME + CLAIM_FLY_TIME + CLAIM_SHRINK_TIME;
    static constexpr float CLAIM_END_TIME = 0.7f;
    // Refill all: the coin text counts down to the new balance after a short pause.
    static constexpr float COIN_COUNT_DELAY = 0.2f, COIN_COUNT_TIME = 0.5f;

    static LifeSystemManager* Instance() { return instance_.Get(); }

    // A lives counter inside a popup.
    struct LiveHeartBox {
        engine::Ref<engine::Text> num, time, dec;
        engine::Ref<engine::Button> add;
        engine::Ref<engine::GameObject> mask;
    };

    // A popup whose action costs a life (level-lose or confirmation), plain or streak variant.
    struct StakePopup {
        engine::Ref<engine::GameObject> root;
        engine::Ref<engine::Text> title, tip;  // tip: confirmation popups only
        LiveHeartBox box;
        engine::Ref<engine::Text> festInfo, progressBefore, progressAfter;  // streak variants only
        engine::Ref<engine::Button> retryButton;                            // level-lose popups only
        engine::Ref<engine::Button> confirmButton, cancelButton;            // confirmation popups only
        engine::Ref<engine::Button> exitButton;
    };

    // ---- Editor-set (the streak variants rfLevelLosePopup and rfLevelLoseConfirmPopup may be absent)
    PopupView heartRefillPopup{AppWindow::Name::LifeSystemRefillPopup};
    engine::Ref<engine::GameObject> levelLosePopup, levelLoseConfirmPopup;
    PopupView levelNoMovesPopup{AppWindow::Name::LifeSystemNoMovesPopup};
    engine::Ref<engine::GameObject> rfLevelLosePopup, rfLevelLoseConfirmPopup;

    // ---- The popups' parts, handed over by the builder
    engine::Ref<engine::Text> refillCoinPlayText, refillCoinHomeText;  // the coin counters' numbers
    engine::Ref<engine::Text> refillCoinText;                          // the one shown (play or home)
    engine::Ref<engine::Text> refillHeartNum, refillTip, refillLeftTime;
    engine::Ref<engine::GameObject> refillLeftTimeGroup, refillCoinPlay, refillCoinHome, refillClaimBackground;
    engine::Ref<engine::GameObject> refillHeart, refillClaimHeart;  // the popup's heart, and the one that flies to it
    engine::Ref<engine::Text> refillClaimNum;
    engine::Ref<NormalButtonCtrl> refillAdButton, refillAllButton;
    engine::Ref<engine::Text> refillPriceText;
    engine::Ref<engine::Button> refillExitButton;
    engine::Ref<engine::Text> noMovesPrice, noMovesCoin;
    engine::Ref<engine::Button> noMovesContinueButton, noMovesExitButton;
    StakePopup lose, rfLose, confirm, rfConfirm;

    // ---- State
    int refillPurchaseCost = 0;
    int extraTubePurchaseCost = 0;
    bool refillButtonState = true;
    bool isLoseRainbowFest = false;     // the level-lose popup shown is the streak variant
    bool isConfirmRainbowFest = false;  // the confirmation popup shown is the streak variant
    ConfirmSource levelLoseConfirmSource = ConfirmSource::LEVEL_RESTART;
    std::function<void()> onLevelLoseConfirmAction;
    // How often each popup opened (shown to tools and tests).
    int levelLosePopupCount = 0;
    int levelNoMovesPopupCount = 0;
    std::vector<ConfirmSource> confirmPopups;

    // The variant shown (or last shown).
    const StakePopup& LosePopup() const { return isLoseRainbowFest ? rfLose : lose; }
    const StakePopup& ConfirmPopup() const { return isConfirmRainbowFest ? rfConfirm : confirm; }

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
    void BindButtons();
    void BindLose(const StakePopup& p);
    void BindConfirm(const StakePopup& p);
    static void ShowFestReset(const StakePopup& p);
    static void HideSpentLife(const LiveHeartBox& box);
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
    void CloseStake(PopupView& popup, const StakePopup& shown, engine::Connection& refresh);
    void CloseRefill();
    void RefreshNoMoves();
    void RefreshLose();
    void RefreshConfirm();
    void RefreshRefill();
    void ClaimLiveHearts(int n);
    engine::Routine ConsumeAnim(LiveHeartBox box, std::function<void()> onDone);
    engine::Routine ClaimAnim(int n);
    engine::Routine CoinCountDown(int from, int to);
    void StopClaimAnim();

    static inline engine::Ref<LifeSystemManager> instance_;
    // The level-lose and confirmation popups, each opened on the variant (and, for the
    // confirmation, the window of the source) chosen at the time.
    PopupView losePopup, confirmPopup;
    engine::RoutineHandle consumeAnim, claimAnim, coinAnim;
    // Each open popup's 200 ms refresh; it ends when the popup closes (or with the manager).
    engine::Connection noMovesRefresh, loseRefresh, confirmRefresh, refillRefresh;
    bool refillFromHome = false;
    bool refillLivesRefreshing = true;
    bool refillCoinRefreshing = true;
};
