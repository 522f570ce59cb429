#pragma once
// The star object of a level-win panel and the next-level step its animation leads to.
//
// `LevelWinCoinAnim` serves a star whose animation starts when it is shown; `LevelWinStar` starts
// its animation by trigger ("Trible" for a multiplied grant, "Line" for the base).  Animation events
// call `PlayAudio` (the coin sound) and `LoadNextLevel`.  The next-level step masks the interstitial
// below the first level that shows one, hides the panel and then, by mode:
//   classic    home when the streak event is unlocked (or a partner popup waits), else next level;
//   challenge  CoinAnim: daily-task panel, classic level when it closes; Star: classic level, then
//              the daily-task panel over it;
//   other      the next level.
// It runs at most once per showing of the star.
#include <string>

#include "engine/Component.h"
#include "engine/Object.h"

namespace engine {
class Animator;
}

class LevelWinRouting {
public:
    // Streak event unlocked, or a partner's unlocked popup pending after a win.
    static bool ShouldReturnHomeAfterClassicWin();
    static void MaskInterstitialBelowFirstLevel();
    static void StartLevel();
    static void ReturnHome();
    static void PanelReset();
};

class LevelWinCoinAnim : public engine::Component {
public:
    void PlayAudio();
    void LoadNextLevel();
    void PanelReset() { LevelWinRouting::PanelReset(); }
    void OnEnable() override { loaded = false; }

private:
    bool loaded = false;
};

class LevelWinStar : public engine::Component {
public:
    engine::Ref<engine::Animator> ator;

    void AnimationStart(bool isTrible);
    void PlayAudio();
    void LoadNextLevel();
    void PanelReset() { LevelWinRouting::PanelReset(); }
    void Awake() override;
    void OnEnable() override { loaded = false; }

private:
    bool loaded = false;
};
