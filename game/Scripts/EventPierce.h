#pragma once
// Passes the start and the end of a drag on its object through to the first other interface
// object under the pointer (say, a scroll view beneath a button).  The drag movement in between is
// not passed on.
#include "engine/Component.h"
#include "engine/ui/EventSystem.h"

class EventPierce : public engine::Component,
                    public engine::IBeginDragHandler,
                    public engine::IDragHandler,
                    public engine::IEndDragHandler {
public:
    void OnBeginDrag(engine::PointerEventData& e) override;
    // Taking the drag is what makes the object receive its start and end; the movement stays here.
    void OnDrag(engine::PointerEventData& /*e*/) override {}
    void OnEndDrag(engine::PointerEventData& e) override;

private:
    bool passing_ = false;
    template <class H>
    void PassEvent(engine::PointerEventData& e, void (H::*handler)(engine::PointerEventData&));
};
