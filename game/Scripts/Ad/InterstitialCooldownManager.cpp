/*
 * Adds frame deltas to one elapsed total and compares it with the current duration. Two
 * independent pause sources, the application flag and a set of slot ids, stop the adding, and time
 * counts again only when both are clear. Starting, resetting or resuming arms a one-shot flag that
 * makes Advance throw away the next positive delta. The duration may arrive after counting has
 * begun, so HasCooldownElapsed needs both a started session and a configured duration.
 */
#include "Scripts/Ad/InterstitialCooldownManager.h"

#include <algorithm>
#include <limits>

void InterstitialCooldownManager::StartSessionTiming() {
    // A repeated call must not wipe the time already counted.
    if (isSessionTimingStarted) return;
    elapsedCooldownSeconds = 0;
    skipNextTimeIncrement = true;
    isSessionTimingStarted = true;
}

void InterstitialCooldownManager::StartCooldownCycle(InterstitialCooldownPhase phase, int cooldownDurationSeconds) {
    currentCooldownDurationSeconds = cooldownDurationSeconds;
    currentPhase = phase;
    isCurrentCooldownConfigured = true;
    elapsedCooldownSeconds = 0;
    skipNextTimeIncrement = true;
}

void InterstitialCooldownManager::SetCurrentCooldownDuration(int cooldownDurationSeconds) {
    // Leaves the elapsed total and the skip flag alone: with 25 s counted, setting 20 makes the
    // cooldown elapsed at once.
    currentCooldownDurationSeconds = cooldownDurationSeconds;
    isCurrentCooldownConfigured = true;
}

void InterstitialCooldownManager::StartUnconfiguredCooldownCycle(InterstitialCooldownPhase phase) {
    currentPhase = phase;
    // The previous duration stays stored, but this flag keeps both queries from using it.
    isCurrentCooldownConfigured = false;
    elapsedCooldownSeconds = 0;
    skipNextTimeIncrement = true;
}

void InterstitialCooldownManager::ResetCooldownTimer() {
    elapsedCooldownSeconds = 0;
    skipNextTimeIncrement = true;
}

bool InterstitialCooldownManager::HasCooldownElapsed() const {
    return isSessionTimingStarted && isCurrentCooldownConfigured &&
           elapsedCooldownSeconds >= static_cast<double>(currentCooldownDurationSeconds);
}

double InterstitialCooldownManager::GetRemainingCooldownSeconds() const {
    // Infinity stands for "not known yet", so no finite wait can look long enough.
    if (!isSessionTimingStarted || !isCurrentCooldownConfigured) return std::numeric_limits<double>::infinity();
    return std::max(0.0, static_cast<double>(currentCooldownDurationSeconds) - elapsedCooldownSeconds);
}

void InterstitialCooldownManager::BeginFullScreenAdPause(const std::string& slotId) {
    // Being a set, it holds a slot once however often it begins, and a single end releases it.
    fullScreenAdPauseSlotIds.insert(slotId);
}

void InterstitialCooldownManager::EndFullScreenAdPause(const std::string& slotId) {
    const bool wasPaused = IsTimeAccumulationPaused();
    const bool removed = fullScreenAdPauseSlotIds.erase(slotId) > 0;
    // Only the end that lifts the last pause arms the skip; an unknown slot, or one ending while
    // another pause holds, does not.
    if (wasPaused && removed && !IsTimeAccumulationPaused()) skipNextTimeIncrement = true;
}

void InterstitialCooldownManager::SetApplicationPaused(bool isPaused) {
    if (isPaused == isApplicationPaused) return;
    const bool wasPaused = IsTimeAccumulationPaused();
    isApplicationPaused = isPaused;
    if (wasPaused && !IsTimeAccumulationPaused()) skipNextTimeIncrement = true;
}

void InterstitialCooldownManager::SkipNextTimeIncrementAfterResume(bool wasTimeAccumulationPaused) {
    // The caller must read the pause state before changing it and pass that older value in.
    if (wasTimeAccumulationPaused && !IsTimeAccumulationPaused()) skipNextTimeIncrement = true;
}

void InterstitialCooldownManager::Advance(double unscaledDeltaSeconds) {
    // Returning before the flag is touched saves the skip for the first counted frame after a
    // pause. With the flag armed, deltas of 40, 0.5 and 0.5 add up to 1.0.
    if (!isSessionTimingStarted || unscaledDeltaSeconds <= 0 || IsTimeAccumulationPaused()) return;
    if (skipNextTimeIncrement) {
        skipNextTimeIncrement = false;
        return;
    }
    elapsedCooldownSeconds += unscaledDeltaSeconds;
}
