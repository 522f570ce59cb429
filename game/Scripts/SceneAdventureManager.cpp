/*
 * Sets two objects of the adventure scene to their starting visibility.
 */
#include "Scripts/SceneAdventureManager.h"

#include "Scripts/AdventurePanelCtrl.h"
#include "Scripts/AdventureTicketClaimCtrl.h"
#include "engine/GameObject.h"

void SceneAdventureManager::Start() {
    if (AdventurePanelCtrl* panel = adventureMainCtrl.Get()) panel->gameObject()->SetActive(true);
    // The leading :: names the class, because inside this method the member of the same name hides
    // it.
    if (::AdventureTicketClaimCtrl* popup = AdventureTicketClaimCtrl.Get()) popup->gameObject()->SetActive(false);
}
