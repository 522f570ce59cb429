#pragma once
// Every screen the game can show, each with the way a player gets there: the managers' own
// openers, taps through the event system, or a level started and played.  The layout check
// (ScreenLayoutCheckTest.cpp) opens each one on a freshly loaded play scene and checks it at every
// window size.  A new screen is one more entry in ShippedScreens(); a new condition of the whole
// game (an advertisement banner shown, say) is one more entry in ScreenConditions().
#include <functional>
#include <string>
#include <vector>

#include "Scripts/MapManager.h"
#include "support/ScreenLayoutCheck.h"

struct TubeSetup;

// What an opener drives: the play scene as a test fixture holds it.
class ScreenStage {
public:
    virtual ~ScreenStage() = default;
    // Starts classic level 1 made of these tubes.
    virtual void StartBoard(const std::vector<TubeSetup>& tubes, int type = 0) = 0;
    // Starts a level of a shipped level file, as the game does.
    virtual void StartShipped(MapManager::GameMode mode, int level) = 0;
    // Runs frames of 0.02 s.
    virtual void Frames(int n) = 0;
    // Until every tube came in and play started.
    virtual void UntilPlay() = 0;
    virtual void SettleBalls() = 0;
    // A tap on tube `i` (-1: the extra tube).
    virtual void Tap(int i) = 0;
    // A tap on the object at a path (through the event system); whether it reached the object.
    virtual bool Click(const std::string& path) = 0;
};

struct ScreenEntry {
    std::string name;
    std::function<void(ScreenStage&)> open;
};

// A state of the whole game every screen is checked in (the plain game, a banner shown, ...).
struct ScreenCondition {
    std::string name;
    std::function<void(ScreenStage&)> apply;  // runs on the loaded scene before the screen opens
};

const std::vector<ScreenEntry>& ShippedScreens();
const std::vector<ScreenCondition>& ScreenConditions();

// The check's options for the play scene: its bars and its toasts.
LayoutCheck::Options PlaySceneLayoutOptions();

// The window sizes every screen is checked at: phones from 9:16 to 9:20, a wide window and a tablet.
using WindowSize = LayoutCheck::WindowSize;
const std::vector<WindowSize>& CheckedWindowSizes();
