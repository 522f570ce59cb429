#pragma once
// MaxCommonCtrl: starts the ad-mediation service: consent granted, do-not-sell off, no consent
// dialog; onSdkInitialized runs when the service reports itself initialised.
#include <functional>
#include <string>
#include <vector>

class MaxCommonCtrl {
public:
    static inline const std::vector<std::string> TEST_DEVICES = {};
    static void Init(std::function<void()> onSdkInitialized);
};
