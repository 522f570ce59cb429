#pragma once
// The advertisement manager over the local mediation stand-in, on a fresh data folder, with the
// unit ids named after their remote keys ("RV_android_3" is the unit of "RV_android_3") and
// frames of 0.125 s (exact in binary, so sums of steps are too).
//
//   Keep({"RV_android_1", "Inter_android_1"});   // only these units are configured
//   Boot();                                      // first frame: units built, service answers
//   Frames(3); ads.Close();
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "Scripts/Ad/AdCtrl.h"
#include "Scripts/Ad/AdMgr.h"
#include "Scripts/Ad/Model_Ad.h"
#include "Scripts/DataManager.h"
#include "engine/Clock.h"
#include "engine/Time.h"
#include "services/AdMediation.h"
#include "support/AnalyticsFixture.h"

class AdTest : public AnalyticsTest {
protected:
    static constexpr double kDt = 0.125;

    void SetUp() override {
        AnalyticsTest::SetUp();
        engine::Clock::SetManual(engine::DateTime(2026, 6, 1, 12, 0, 0, engine::DateTimeKind::Utc));
        ads.DefaultScript().loadDelayFrames = 1;
        Keep({"App_open_1", "RV_android_1", "RV_android_2", "RV_android_3", "RV_android_4", "RV_android_5",
              "Inter_android_1", "Inter_android_2", "Banner_android_1", "Banner_android_2"});
    }

    // A fresh world inside a test (for tables of cases), set up as at the start of the test.
    void Fresh() {
        engine::Runtime::ResetForTests();
        ClearEvents();
        auto& fb = FirebaseManager::Instance();
        fb.SetEnabled(false);
        fb.SetIsInitialized(true);
        fb.SetIsSyncWithAdjust(true);
        ads.DefaultScript().loadDelayFrames = 1;
    }

    // Only these keys carry a unit id (the key itself); the others are empty.
    static void Keep(std::initializer_list<const char*> keys) {
        for (const Model_Ad::AdConfig& row : Model_Ad::AD_CONFIGS) *Field(row.remoteConfigKey) = "";
        for (const char* k : keys) *Field(k) = k;
    }
    static std::string* Field(const std::string& key) {
        RemoteConfigData& c = Config();
        for (auto [name, field] : std::initializer_list<std::pair<const char*, std::string*>>{
                 {"App_open_1", &c.App_open_1},           {"RV_android_1", &c.RV_android_1},
                 {"RV_android_2", &c.RV_android_2},       {"RV_android_3", &c.RV_android_3},
                 {"RV_android_4", &c.RV_android_4},       {"RV_android_5", &c.RV_android_5},
                 {"Inter_android_1", &c.Inter_android_1}, {"Inter_android_2", &c.Inter_android_2},
                 {"Banner_android_1", &c.Banner_android_1}, {"Banner_android_2", &c.Banner_android_2}})
            if (key == name) return field;
        ADD_FAILURE() << "no unit key " << key;
        static std::string none;
        return &none;
    }
    static RemoteConfigData& Config() { return DataManager::Instance().RemoteConfigData(); }

    // The manager's first frame: units built, the service started and (by default) initialised.
    AdMgr& Boot() {
        AdMgr& m = AdMgr::Instance();
        Frames(1);
        return m;
    }
    // Interstitials allowed from now on (the cooldown of the initial phase configured, 0 s).
    static void OpenCooldown() {
        AdMgr::Instance().InitInterstitialCooldownConfig(Config());
        AdMgr::Instance().StartInterstitialCooldown();
    }
    static void Frames(int n) { Step(n, kDt); }
    static int Frame() { return engine::Time::frameCount(); }

    static std::shared_ptr<AdCtrl> Unit(const std::string& id) {
        for (auto& [type, group] : Model_Ad::Instance().AdCtrlDict())
            for (auto& c : group.AdCtrls)
                if (c->SlotId() == id) return c;
        for (auto& c : Model_Ad::Instance().RemovedAdCtrlList())
            if (c->SlotId() == id) return c;
        return nullptr;
    }
    static std::vector<std::string> GroupIds(Model_Ad::AdType type) {
        std::vector<std::string> out;
        if (Model_Ad::AdCtrlGroup* g = Model_Ad::Instance().FindGroup(type))
            for (auto& c : g->AdCtrls) out.push_back(c->SlotId());
        return out;
    }
    // Load requests the stand-in received, as unit ids in order (banner views count too).
    std::vector<std::string> Loads() const {
        std::vector<std::string> out;
        for (const auto& c : ads.Calls())
            if (c.name == "Load" || c.name == "CreateBanner" || c.name == "LoadBanner") out.push_back(c.adUnitId);
        return out;
    }
    std::vector<int> LoadFrames(const std::string& id) const {
        std::vector<int> out;
        for (const auto& c : ads.Calls())
            if ((c.name == "Load" || c.name == "CreateBanner" || c.name == "LoadBanner") && c.adUnitId == id)
                out.push_back(c.frame);
        return out;
    }
    // Analytics events of these names, in order.
    static std::vector<std::string> AdEvents() {
        std::vector<std::string> out;
        for (const auto& n : EventNames())
            if (n == "rv_shown" || n == "rv_tap_int_shown" || n == "int_shown" || n == "rv_clicked" ||
                n == "ad_impression" || n == "int_not_shown" || n == "fallback_popup_shown")
                out.push_back(n);
        return out;
    }

    services::LocalAdMediation& ads = services::AdMediation::Local();
};
