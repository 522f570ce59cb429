/*
 * Routes haptic requests to a replaceable client and, by default, to a recorder that notes the
 * preset, frame and time of each one. The recorder and the client pointer live for the whole
 * process, so the reset hook puts both back between test worlds.
 */
#include "services/Haptics.h"

#include "engine/Runtime.h"
#include "engine/Time.h"

namespace services {

const char* ToString(HapticPreset preset) {
    switch (preset) {
        case HapticPreset::Selection: return "Selection";
        case HapticPreset::Success: return "Success";
        case HapticPreset::Warning: return "Warning";
        case HapticPreset::Failure: return "Failure";
        case HapticPreset::LightImpact: return "LightImpact";
        case HapticPreset::MediumImpact: return "MediumImpact";
        case HapticPreset::HeavyImpact: return "HeavyImpact";
        case HapticPreset::RigidImpact: return "RigidImpact";
        case HapticPreset::SoftImpact: return "SoftImpact";
    }
    return "Unknown";
}

void LocalHaptics::PlayPreset(HapticPreset preset) {
    // Counted before the support check: two calls while supported and one while not leave
    // requests_ at 3 and two records.
    requests_++;
    if (!supported_) return;
    played_.push_back({preset, engine::Time::frameCount(), engine::Time::realtimeSinceStartupAsDouble()});
}

int LocalHaptics::Count(HapticPreset preset) const {
    int n = 0;
    for (const auto& r : played_)
        if (r.preset == preset) n++;
    return n;
}

// Leaves supported_ alone; ResetForTests restores that separately.
void LocalHaptics::Clear() {
    played_.clear();
    requests_ = 0;
}

namespace {
// Not owned: whoever passes a client to Set must keep it alive until it is replaced or reset.
IHaptics* g_current = nullptr;
}

LocalHaptics& Haptics::Local() {
    static LocalHaptics local;
    return local;
}

IHaptics& Haptics::Get() { return g_current ? *g_current : Local(); }

void Haptics::Set(IHaptics* haptics) { g_current = haptics; }

void Haptics::ResetForTests() {
    g_current = nullptr;
    Local().SetSupported(true);
    Local().Clear();
}

namespace {
// Every reset world starts with the local stand-in as it was at launch.
const engine::ResetHook kReset("haptics", [] { Haptics::ResetForTests(); });
}  // namespace

}  // namespace services
