#pragma once
// SceneAdventureManager: puts the adventure screens of its scene in their starting state.  At the
// scene's first frame it switches the adventure panel's object on and the ticket-claim popup's
// object off; nothing more, and nothing after that frame.  Either reference may be empty.
//
//   auto* scene = canvas->AddComponent<SceneAdventureManager>();
//   scene->adventureMainCtrl = panel;            // AdventurePanelCtrl on the panel's root
//   scene->AdventureTicketClaimCtrl = popup;     // AdventureTicketClaimCtrl on the popup's root
#include "engine/Component.h"
#include "engine/Object.h"

class AdventurePanelCtrl;
class AdventureTicketClaimCtrl;

class SceneAdventureManager : public engine::Component {
public:
    // ---- Editor-set
    engine::Ref<AdventurePanelCtrl> adventureMainCtrl;
    engine::Ref<::AdventureTicketClaimCtrl> AdventureTicketClaimCtrl;

    void Start() override;
};
