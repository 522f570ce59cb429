#pragma once
// ThemeManagement: which ball theme the board wears for a trial, and the colours of the tube
// completion effect.  Interim: the theme picker is not built yet; the trial indices are kept for
// it and the effect gradient is a fixed warm-to-cool sweep.
#include "engine/ParticleSystem.h"

class ThemeManagement {
public:
    static inline int ballThemeExpIndex = -1;
    static inline int ballThemeTempIndex = -1;
    static void PlayThemeDisableRemindAnim() {}
    static void ThemeChoose() {}
    static engine::Gradient GetEffectContainer() {
        engine::Gradient g;
        g.SetKeys({{engine::Color(1, 0.85f, 0.3f), 0}, {engine::Color(1, 0.45f, 0.6f), 0.5f}, {engine::Color(0.4f, 0.8f, 1), 1}},
                  {{1, 0}, {1, 1}});
        return g;
    }
};
