#pragma once
// LevelWinPanelCtrl: what both level-win panels share.  A showing has a base reward and a plus
// amount on show ("+N"); while the panel's buttons are locked no press counts; and the coins are
// granted once per showing, whatever mix of presses, payouts and closes arrives: the grant locks
// the buttons, shows the amount granted, lights the star that leads on to the next level and starts
// the coin counter from the old total to the new one.
//
//   class SmallLevelWinPanelCtrl : public LevelWinPanelCtrl { ... };
//   panel->NextChallenge(panel->levelWinReward);   // "Next": the base; a second grant adds nothing
#include <vector>

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Object.h"

class PrizeWinAdd;
namespace engine {
class Button;
class Text;
}  // namespace engine

class LevelWinPanelCtrl : public engine::Component {
public:
    // ---- Editor-set
    engine::Ref<engine::Button> tripleCoinButton, nextLevelButton;
    engine::Ref<engine::Text> diamondLevelAddText;
    engine::Ref<engine::GameObject> g_levelWinStar;
    engine::Ref<PrizeWinAdd> prizeWinCoinCtrl;

    // ---- State
    int levelWinReward = 0;
    int levelWinCoinClaim = 0;
    int levelWinCoinClaimShow = 0;
    bool nextButtonLocked = false;
    bool isCoinGranted = false;

    // Grants `coinAdd` coins (negative grants none), once per showing.
    void NextChallenge(int coinAdd);
    // Grants the plus amount on show, paid for: no interstitial advertisement follows.
    void NextChallengeMultiCoin();
    void NextButtonLock();
    void NextButtonUnlock();

protected:
    // `prizeShowTime`: seconds the coin counter takes to fade in before it counts.
    explicit LevelWinPanelCtrl(float prizeShowTime) : prizeShowTime_(prizeShowTime) {}

    // The buttons the lock covers (a hidden one keeps its state).
    virtual std::vector<engine::Button*> PanelButtons() const;
    // The star has just been lit by a grant of `coinAdd`.
    virtual void OnStarLit(engine::GameObject& /*star*/, int /*coinAdd*/) {}
    void ShowPlusAmount(int amount);

private:
    void SetButtonsInteractable(bool on);
    float prizeShowTime_;
};
