#pragma once
// Callbacks for pointer events on one object, listed as entries (event kind + callback).  Like
// any component with these handlers, an object with an event trigger receives the events itself:
// clicks and drags no longer bubble past it to its parents.
#include <vector>

#include "engine/Event.h"
#include "engine/ui/EventSystem.h"

namespace engine {

enum class EventTriggerType {
    PointerEnter = 0, PointerExit = 1, PointerDown = 2, PointerUp = 3, PointerClick = 4, Drag = 5, Drop = 6, Scroll = 7,
    UpdateSelected = 8, Select = 9, Deselect = 10, Move = 11, InitializePotentialDrag = 12, BeginDrag = 13, EndDrag = 14,
    Submit = 15, Cancel = 16
};

class EventTrigger : public Component,
                     public IPointerEnterHandler,
                     public IPointerExitHandler,
                     public IPointerDownHandler,
                     public IPointerUpHandler,
                     public IPointerClickHandler,
                     public IInitializePotentialDragHandler,
                     public IBeginDragHandler,
                     public IDragHandler,
                     public IEndDragHandler,
                     public IDropHandler,
                     public IScrollHandler,
                     public ISelectHandler,
                     public IDeselectHandler {
public:
    struct Entry {
        EventTriggerType eventID = EventTriggerType::PointerClick;
        Event<BaseEventData&> callback;
    };
    std::vector<Entry> triggers;

    // The entry for a kind, added when missing.
    Entry& GetOrAddEntry(EventTriggerType type);

    void OnPointerEnter(PointerEventData& e) override { Run(EventTriggerType::PointerEnter, e); }
    void OnPointerExit(PointerEventData& e) override { Run(EventTriggerType::PointerExit, e); }
    void OnPointerDown(PointerEventData& e) override { Run(EventTriggerType::PointerDown, e); }
    void OnPointerUp(PointerEventData& e) override { Run(EventTriggerType::PointerUp, e); }
    void OnPointerClick(PointerEventData& e) override { Run(EventTriggerType::PointerClick, e); }
    void OnInitializePotentialDrag(PointerEventData& e) override { Run(EventTriggerType::InitializePotentialDrag, e); }
    void OnBeginDrag(PointerEventData& e) override { Run(EventTriggerType::BeginDrag, e); }
    void OnDrag(PointerEventData& e) override { Run(EventTriggerType::Drag, e); }
    void OnEndDrag(PointerEventData& e) override { Run(EventTriggerType::EndDrag, e); }
    void OnDrop(PointerEventData& e) override { Run(EventTriggerType::Drop, e); }
    void OnScroll(PointerEventData& e) override { Run(EventTriggerType::Scroll, e); }
    void OnSelect(BaseEventData& e) override { Run(EventTriggerType::Select, e); }
    void OnDeselect(BaseEventData& e) override { Run(EventTriggerType::Deselect, e); }

private:
    void Run(EventTriggerType type, BaseEventData& e) {
        // By index: a callback may add entries, or destroy this trigger (then nothing more runs).
        Ref<EventTrigger> self(this);
        for (size_t i = 0; i < triggers.size(); ++i)
            if (triggers[i].eventID == type) {
                Event<BaseEventData&> cb = triggers[i].callback;
                cb.Invoke(e);
                if (!self) return;
            }
    }
};

inline EventTrigger::Entry& EventTrigger::GetOrAddEntry(EventTriggerType type) {
    for (auto& e : triggers)
        if (e.eventID == type) return e;
    triggers.push_back(Entry{type, {}});
    return triggers.back();
}

}  // namespace engine
