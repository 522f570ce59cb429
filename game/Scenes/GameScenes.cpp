#include "Scenes/GameScenes.h"

#include "engine/Scene.h"

namespace GameScenes {
void RegisterGameScenes() {
    // The splash and play scenes register here as they are built.
}
}  // namespace GameScenes
