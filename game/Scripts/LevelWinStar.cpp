/*
 * Leads from a won level to what comes next: another level, the home screen or the daily task
 * panel. Both LoadNextLevel methods let one call through, mask the interstitial for low levels and
 * do the rest inside the ad-loading callback, sharing the LevelWinRouting steps. They differ after
 * a challenge win, in when the mode changes and when the task panel opens.
 */
#include "Scripts/LevelWinStar.h"

#include "Scripts/Ad/AdLoadingManager.h"
#include "Scripts/Ad/AdMgr.h"
#include "Scripts/Ad/Model_Ad.h"
#include "Scripts/AudioManager.h"
#include "Scripts/DailyTaskManager.h"
#include "Scripts/DataManager.h"
#include "Scripts/HomeManager.h"
#include "Scripts/MegaRewardsManager.h"
#include "Scripts/MistplayManager.h"
#include "Scripts/RainbowFestManager.h"
#include "Scripts/ScenePlayManager.h"
#include "engine/Animator.h"

using Mode = MapManager::GameMode;

bool LevelWinRouting::ShouldReturnHomeAfterClassicWin() {
    RainbowFestManager* fest = RainbowFestManager::Instance();
    // Either reason is enough: a festival that is both enabled and unlocked, or a Mistplay popup
    // waiting on the home screen.
    if (fest && fest->IsFeatureEnabled() && DataManager::Instance().IsRainbowFestUnlocked()) return true;
    return MistplayManager::Instance().HasPendingHomeUnlockedPopupAfterLevelWin();
}

void LevelWinRouting::MaskInterstitialBelowFirstLevel() {
    // With a minimum of 5, levels 1 to 4 are masked and level 5 is not.
    if (DataManager::Instance().Level() < Model_Ad::Instance().InterstitialAdShowLevelMin())
        AdMgr::Instance().MaskAd(Model_Ad::AdType::INTERSTITIAL);
}

void LevelWinRouting::StartLevel() {
    if (ScenePlayManager* driver = ScenePlayManager::Instance()) {
        // The old level's containers are emptied before the new level starts.
        driver->ContainersClear();
        driver->LevelStart();
    }
}

void LevelWinRouting::ReturnHome() {
    if (ScenePlayManager* driver = ScenePlayManager::Instance()) driver->StopPlay();
    if (HomeManager* home = HomeManager::Instance()) home->OpenHomePanel(false);
}

void LevelWinRouting::PanelReset() {
    if (ScenePlayManager* driver = ScenePlayManager::Instance()) driver->UiPanelInit();
}

namespace {
void ShowNextInterstitial(AdMgr::Action onComplete = {}) {
    AdMgr::Instance().ShowAd(Model_Ad::AdType::INTERSTITIAL, "Next", {}, {}, onComplete);
}
void ClassicOrNext() {
    // Only a classic win can lead home; other modes go straight to the next level.
    if (DataManager::Instance().GameMode == Mode::CLASSIC && LevelWinRouting::ShouldReturnHomeAfterClassicWin())
        LevelWinRouting::ReturnHome();
    else
        LevelWinRouting::StartLevel();
}
}  // namespace

void LevelWinCoinAnim::PlayAudio() { AudioManager::Instance().PlayAudioCoinCollect(); }

void LevelWinCoinAnim::LoadNextLevel() {
    if (loaded) return;
    loaded = true;
    LevelWinRouting::MaskInterstitialBelowFirstLevel();
    // The callback captures nothing, so it does not depend on this object still existing when it
    // runs.
    AdLoadingManager::ShowAdLoading([] {
        LevelWinRouting::PanelReset();
        DataManager& data = DataManager::Instance();
        if (data.GameMode == Mode::CHALLENGE) {
            if (DailyTaskManager* tasks = DailyTaskManager::Instance()) {
                // The mode stays CHALLENGE until the panel calls back; only then does the classic
                // level start.
                tasks->OpenDailyTaskPanel([] {
                    DataManager::Instance().GameMode = Mode::CLASSIC;
                    LevelWinRouting::StartLevel();
                });
            } else {
                // With no task panel to wait for, the change to classic happens at once.
                data.GameMode = Mode::CLASSIC;
                LevelWinRouting::StartLevel();
            }
            // The rewards popup is tried when the advertisement call completes, so the two do not
            // overlap.
            ShowNextInterstitial([] {
                MegaRewardsManager::Instance().TryPopupMegaRewards(MegaRewardsManager::Placement::DAILY_CHALLENGE, nullptr, {});
            });
            MistplayManager::Instance().MoveFirstLevelWinHexToHomeIfNeeded();
            // Leaves before ClassicOrNext, which would start a level a second time.
            return;
        }
        ShowNextInterstitial();
        MistplayManager::Instance().MoveFirstLevelWinHexToHomeIfNeeded();
        ClassicOrNext();
    });
}

void LevelWinStar::Awake() { ator = gameObject()->GetComponent<engine::Animator>(); }

void LevelWinStar::AnimationStart(bool isTrible) {
    // Does nothing without an Animator; the trigger names must match those in its controller.
    if (engine::Animator* a = ator.Get()) a->SetTrigger(isTrible ? "Trible" : "Line");
}

void LevelWinStar::PlayAudio() { AudioManager::Instance().PlayAudioCoinCollect(); }

void LevelWinStar::LoadNextLevel() {
    if (loaded) return;
    loaded = true;
    LevelWinRouting::MaskInterstitialBelowFirstLevel();
    AdLoadingManager::ShowAdLoading([] {
        LevelWinRouting::PanelReset();
        ShowNextInterstitial();
        MistplayManager::Instance().MoveFirstLevelWinHexToHomeIfNeeded();
        DataManager& data = DataManager::Instance();
        if (data.GameMode == Mode::CHALLENGE) {
            // Here the classic level starts at once and the task panel opens over it, with an
            // empty callback because nothing is left to start.
            data.GameMode = Mode::CLASSIC;
            LevelWinRouting::StartLevel();
            if (DailyTaskManager* tasks = DailyTaskManager::Instance()) tasks->OpenDailyTaskPanel({});
            return;
        }
        ClassicOrNext();
    });
}
