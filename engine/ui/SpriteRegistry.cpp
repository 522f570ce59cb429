/*
 * Keeps one process-wide table from sprite name to look, and a set of names already reported
 * missing. Registration and lookup both hold the registry's mutex while they touch either.
 */
#include "engine/ui/SpriteRegistry.h"

#include <map>
#include <mutex>
#include <set>

#include "engine/Debug.h"

namespace engine {

namespace {

struct Registry {
    std::mutex mutex;
    // The transparent comparison lets find take a string_view without building a string.
    std::map<std::string, SpriteLook, std::less<>> looks;
    std::set<std::string, std::less<>> reported;
};

Registry& TheRegistry() {
    static Registry r;
    return r;
}

}  // namespace

void RegisterSprite(std::string name, SpriteDrawFn draw, SpriteFit fit, float shadedCorner) {
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    r.looks[std::move(name)] = SpriteLook{std::move(draw), fit, shadedCorner};
}

const SpriteLook* FindSprite(std::string_view name) {
    if (name.empty()) return nullptr;
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    // The pointer stays valid after the lock is gone, as map entries do not move and none is
    // erased here; registering the name again overwrites the same entry.
    if (auto it = r.looks.find(name); it != r.looks.end()) return &it->second;
    // The insert reports true only the first time, which limits the warning to one per name.
    if (r.reported.insert(std::string(name)).second)
        Debug::LogWarning("Sprite \"" + std::string(name) + "\" has no registered look; it is drawn as a plain rectangle");
    return nullptr;
}

std::vector<std::string> RegisteredSprites() {
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    std::vector<std::string> names;
    for (const auto& [name, look] : r.looks) names.push_back(name);
    return names;
}

void DrawPlainRectangle(Painter& painter, const Shape& base) {
    Shape s = base;
    s.points.clear();
    s.kind = ShapeKind::Box;
    s.radius = 0;
    painter.Draw(s);
}

}  // namespace engine
