#pragma once
// Haptic feedback.  The game plays named presets; the local stand-in records each one so tests can
// read what the player would have felt.
//
// Threads: calls only, no callbacks; the game calls from the main thread.
#include <string>
#include <vector>

namespace services {

// The presets of the haptics library.
enum class HapticPreset {
    Selection,
    Success,
    Warning,
    Failure,
    LightImpact,
    MediumImpact,
    HeavyImpact,
    RigidImpact,
    SoftImpact,
};

const char* ToString(HapticPreset preset);

class IHaptics {
public:
    virtual ~IHaptics() = default;
    // Whether the device can play haptics at all.
    virtual bool IsSupported() const = 0;
    // Plays the preset once (nothing on a device without haptics).
    virtual void PlayPreset(HapticPreset preset) = 0;
};

class LocalHaptics : public IHaptics {
public:
    struct Record {
        HapticPreset preset;
        int frame;        // engine frame of the call
        double realtime;  // seconds since start-up at the call
    };

    bool IsSupported() const override { return supported_; }
    void PlayPreset(HapticPreset preset) override;

    // Scripting: a device without haptics plays (and records) nothing.
    void SetSupported(bool supported) { supported_ = supported; }

    // Every preset played, in order.
    const std::vector<Record>& Played() const { return played_; }
    int Count(HapticPreset preset) const;
    // Calls made, including those an unsupported device ignored.
    int RequestCount() const { return requests_; }
    void Clear();

private:
    bool supported_ = true;
    int requests_ = 0;
    std::vector<Record> played_;
};

// The haptics client the game uses.
class Haptics {
public:
    static IHaptics& Get();
    // The local stand-in (for scripting and reading in tests, and for the offline game).
    static LocalHaptics& Local();
    // Replaces the client; null restores the local one.
    static void Set(IHaptics* haptics);
    // Restores the local client and clears its record.
    static void ResetForTests();
};

}  // namespace services
