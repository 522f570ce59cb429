#pragma once
// InterstitialCooldownManager: the interstitial cooldown clock.  It counts real (unscaled) time
// only while the game is in the foreground and no full-screen advertisement is on screen, and
// drops the first frame after it starts, after each new cycle and after each pause ends (time in
// the background or behind an advertisement may arrive as one long frame).
//
//   clock.StartSessionTiming();                        // at launch: Initial phase, nothing configured
//   clock.SetCurrentCooldownDuration(30);              // at the end of loading, elapsed time kept
//   clock.Advance(Time::unscaledDeltaTime());          // every frame
//   if (clock.HasCooldownElapsed()) ...                // an interstitial may show
#include <set>
#include <string>

#include "Scripts/Ad/InterstitialCooldownSchedule.h"

class InterstitialCooldownManager {
public:
    void StartSessionTiming();
    void StartCooldownCycle(InterstitialCooldownPhase phase, int cooldownDurationSeconds);
    void SetCurrentCooldownDuration(int cooldownDurationSeconds);
    void StartUnconfiguredCooldownCycle(InterstitialCooldownPhase phase);
    void ResetCooldownTimer();
    bool HasCooldownElapsed() const;
    double GetRemainingCooldownSeconds() const;
    void BeginFullScreenAdPause(const std::string& slotId);
    void EndFullScreenAdPause(const std::string& slotId);
    void SetApplicationPaused(bool isPaused);
    void SkipNextTimeIncrementAfterResume(bool wasTimeAccumulationPaused);
    void Advance(double unscaledDeltaSeconds);

    bool IsSessionTimingStarted() const { return isSessionTimingStarted; }
    bool IsCurrentCooldownConfigured() const { return isCurrentCooldownConfigured; }
    InterstitialCooldownPhase CurrentPhase() const { return currentPhase; }
    int CurrentCooldownDurationSeconds() const { return currentCooldownDurationSeconds; }
    bool IsTimeAccumulationPaused() const { return isApplicationPaused || !fullScreenAdPauseSlotIds.empty(); }
    double ElapsedCooldownSeconds() const { return elapsedCooldownSeconds; }

private:
    bool isApplicationPaused = false;
    std::set<std::string> fullScreenAdPauseSlotIds;
    bool skipNextTimeIncrement = false;
    bool isSessionTimingStarted = false;
    bool isCurrentCooldownConfigured = false;
    double elapsedCooldownSeconds = 0;
    int currentCooldownDurationSeconds = 0;
    InterstitialCooldownPhase currentPhase = InterstitialCooldownPhase::Initial;
};
