#include "Scripts/EventPierce.h"

#include <vector>

#include "engine/GameObject.h"

template <class H>
void EventPierce::PassEvent(engine::PointerEventData& e, void (H::*handler)(engine::PointerEventData&)) {
    // Handing the event to our own object would bring it straight back here.
    if (passing_) return;
    std::vector<engine::RaycastResult> results;
    engine::EventSystem::current().RaycastAll(e, results);
    if (results.empty()) return;
    // Skip our own object and what lies inside it (where the pointer rests while the drag starts).
    // A drag that ends beyond our object hands its end to what lies under the pointer then, so a
    // scroll view beneath that got the start also gets the end while the pointer is over it.
    auto ours = [this](engine::GameObject* go) {
        for (engine::GameObject* g = go; g; g = g->parent())
            if (g == gameObject()) return true;
        return false;
    };
    for (const auto& hit : results) {
        engine::GameObject* go = hit.gameObject.Get();
        if (!go || ours(go)) continue;
        // That object alone, without bubbling to its parents.
        passing_ = true;
        engine::ExecuteEvents::Execute(go, e, handler);
        passing_ = false;
        return;
    }
}

void EventPierce::OnBeginDrag(engine::PointerEventData& e) { PassEvent(e, &engine::IBeginDragHandler::OnBeginDrag); }

void EventPierce::OnEndDrag(engine::PointerEventData& e) { PassEvent(e, &engine::IEndDragHandler::OnEndDrag); }
