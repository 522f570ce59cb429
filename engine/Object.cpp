// Objects: ids, life tokens, and destruction (at once, or queued to the end of the frame).
#include "engine/Object.h"

#include <string>

#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/detail/EngineState.h"

namespace engine {

namespace {
detail::EngineState& E() { return detail::State(); }
}  // namespace

Object::Object() : id_(E().nextId++), life_(std::make_shared<detail::Life>()) {}
Object::~Object() { life_->alive = false; }

void Destroy(Object* obj) {
    if (!obj) return;
    obj->RequestDestroy();
}

void DestroyImmediate(Object* obj) {
    if (!obj) return;
    obj->DestroyNow();
}

void detail::RunDestruction() {
    auto& e = E();
    // Destroying can queue more (OnDestroy calling Destroy), so loop until quiet; what an OnDestroy
    // chain still queues after that many rounds waits for the start of the next frame.
    constexpr int kMaxRounds = 64;
    for (int round = 0; round < kMaxRounds && (!e.destroyObjects.empty() || !e.destroyComponents.empty()); ++round) {
        auto comps = std::move(e.destroyComponents);
        e.destroyComponents.clear();
        for (auto& t : comps)
            if (t.alive()) DestroyImmediate(t.ptr);
        auto objs = std::move(e.destroyObjects);
        e.destroyObjects.clear();
        for (auto& t : objs)
            if (t.alive()) DestroyImmediate(t.ptr);
    }
    if (!e.destroyObjects.empty() || !e.destroyComponents.empty())
        Debug::LogWarning("Destruction: OnDestroy calls kept destroying more objects for " +
                          std::to_string(kMaxRounds) + " rounds; the rest go at the start of the next frame");
}

}  // namespace engine
