#pragma once
// MaxAppOpenCtrl: an app-open unit: loads, shows and reloads after each show or display failure.
#include <memory>

#include "Scripts/Ad/MaxFullScreenCtrl.h"

class MaxAppOpenCtrl : public MaxFullScreenCtrl {
public:
    MaxAppOpenCtrl() : MaxFullScreenCtrl(services::AdFormat::AppOpen, false) {}
    static std::shared_ptr<AdCtrl> Create() { return std::make_shared<MaxAppOpenCtrl>(); }
};
