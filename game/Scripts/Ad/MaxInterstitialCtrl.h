#pragma once
// MaxInterstitialCtrl: an interstitial unit: loads, shows and reloads after each show or display
// failure; a close records when the player last closed one.
#include <memory>

#include "Scripts/Ad/MaxFullScreenCtrl.h"

class MaxInterstitialCtrl : public MaxFullScreenCtrl {
public:
    MaxInterstitialCtrl() : MaxFullScreenCtrl(services::AdFormat::Interstitial, true) {}
    static std::shared_ptr<AdCtrl> Create() { return std::make_shared<MaxInterstitialCtrl>(); }
};
