/*
 * Queues the owning object for destruction once; repeated calls find it pending.
 */
#include "Scripts/LevelWinVisual.h"

#include "engine/GameObject.h"
#include "engine/Object.h"

void LevelWinVisual::DestroyOneself() {
    engine::GameObject* go = gameObject();
    if (go && !go->IsDestroyPending()) engine::Destroy(go);
}
