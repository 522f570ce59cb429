#pragma once
// A backend that sends every event at once (started, attribution ids synced, no start-up of its
// own), over a fresh data folder, with helpers to read what reached the analytics service.
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Scripts/FirebaseManager.h"
#include "services/CloudBackend.h"
#include "support/SavedDataFixture.h"

class AnalyticsTest : public SavedDataTest {
protected:
    void SetUp() override {
        SavedDataTest::SetUp();
        auto& fb = FirebaseManager::Instance();
        fb.SetEnabled(false);
        fb.SetIsInitialized(true);
        fb.SetIsSyncWithAdjust(true);
    }
    static FirebaseManager& Fb() { return FirebaseManager::Instance(); }
    // The events sent so far, oldest first.
    static std::vector<nlohmann::json> Events() {
        std::vector<nlohmann::json> out;
        for (const auto& l : services::CloudBackend::LocalAnalyticsClient().Log().Lines())
            if (l.value("kind", "") == "event") out.push_back(l);
        return out;
    }
    static std::vector<std::string> EventNames() { return services::CloudBackend::LocalAnalyticsClient().EventNames(); }
    static void ClearEvents() { services::CloudBackend::LocalAnalyticsClient().Reset(); }
    // An event's parameters as [name, value] pairs: texts as strings, integers as integers,
    // doubles as floating-point numbers; an event sent by name alone gives null.
    static nlohmann::json Params(const nlohmann::json& event) {
        if (!event.contains("params")) return nullptr;
        nlohmann::json out = nlohmann::json::array();
        for (const auto& p : event["params"]) {
            if (p.contains("string")) out.push_back({p["name"], p["string"]});
            else if (p.contains("long")) out.push_back({p["name"], p["long"]});
            else out.push_back({p["name"], p["double"]});
        }
        return out;
    }
    // One parameter's value by name (null when absent).
    static nlohmann::json Param(const nlohmann::json& event, const std::string& name) {
        for (const auto& p : Params(event))
            if (p[0] == name) return p[1];
        return nullptr;
    }
    // The window reports sent so far as "<event>:<window>[:<action>]", oldest first.
    static std::vector<std::string> WindowReports() {
        std::vector<std::string> out;
        for (const auto& e : Events()) {
            const std::string name = e.value("name", "");
            if (name != "popup_displayed" && name != "popup_interaction") continue;
            std::string line = name + ":" + Param(e, "pop_up_name").get<std::string>();
            if (name == "popup_interaction") line += ":" + Param(e, "pop_up_action").get<std::string>();
            out.push_back(line);
        }
        return out;
    }
};
