/*
 * Stores material values in one map per type, keyed by integer ids from a process-wide table of
 * names. A mutex guards that table, which only grows, so an id stays valid for the whole run. The
 * maps inside a material have no lock.
 */
#include "engine/Material.h"

#include <mutex>
#include <vector>

namespace engine {

namespace {
struct PropertyIds {
    std::mutex mutex;
    std::map<std::string, int, std::less<>> ids;
    std::vector<std::string> names;
};
PropertyIds& Ids() {
    static PropertyIds p;
    return p;
}
}  // namespace

int Shader::PropertyToID(std::string_view name) {
    auto& p = Ids();
    std::lock_guard lock(p.mutex);
    if (auto it = p.ids.find(name); it != p.ids.end()) return it->second;
    // Ids start at 1 and names[id - 1] holds the name, so the first name gets id 1 at index 0.
    // Both containers must grow together.
    int id = static_cast<int>(p.names.size()) + 1;
    p.ids.emplace(std::string(name), id);
    p.names.emplace_back(name);
    return id;
}

std::string Shader::PropertyName(int id) {
    auto& p = Ids();
    std::lock_guard lock(p.mutex);
    if (id < 1 || id > static_cast<int>(p.names.size())) return {};
    return p.names[id - 1];
}

Material::Material(std::string shader, std::string n) : name(std::move(n)), shaderName(std::move(shader)) {}

void Material::SetFloat(int id, float value) {
    floats_[id] = value;
    // Counts the write even when the value is unchanged. Float, colour and vector writes under the
    // same id share one count.
    writes_[id]++;
}
float Material::GetFloat(int id) const {
    auto it = floats_.find(id);
    return it == floats_.end() ? 0.f : it->second;
}

void Material::SetColor(int id, Color value) {
    colors_[id] = value;
    writes_[id]++;
}
Color Material::GetColor(int id) const {
    auto it = colors_.find(id);
    return it == colors_.end() ? Color::white() : it->second;
}

void Material::SetVector(int id, Vector4 value) {
    vectors_[id] = value;
    writes_[id]++;
}
Vector4 Material::GetVector(int id) const {
    auto it = vectors_.find(id);
    return it == vectors_.end() ? Vector4{} : it->second;
}

bool Material::HasProperty(int id) const { return floats_.count(id) || colors_.count(id) || vectors_.count(id); }

int Material::WriteCount(std::string_view property) const {
    // Asking about a name not seen before registers it and uses up an id.
    auto it = writes_.find(Shader::PropertyToID(property));
    return it == writes_.end() ? 0 : it->second;
}

}  // namespace engine
