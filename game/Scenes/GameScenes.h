#pragma once
// Registers the game's scenes with the engine and names the first one to load.
namespace GameScenes {
void RegisterGameScenes();
}
