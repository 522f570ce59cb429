// One frame of the advertisement manager, headless: ten units (two of them waiting for a retry,
// four rewarded ones still counting down their first load, an app-open one waiting for the end of
// loading), a full load-request queue and callback queue (one of each taken per frame and put
// back), and the cooldown clock advancing.  Target under 5 us of main-thread time.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "BenchFolder.h"
#include "Scripts/Ad/AdCtrl.h"
#include "Scripts/Ad/AdMgr.h"
#include "Scripts/Ad/MaxRewardedCtrl.h"
#include "Scripts/Ad/Model_Ad.h"
#include "Scripts/DataManager.h"
#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/Runtime.h"
#include "services/AdMediation.h"
#include "services/Services.h"

namespace {

// A mediation client that answers nothing and keeps nothing, so the frame measures the manager.
class QuietMediation : public services::IAdMediation {
public:
    void SetHasUserConsent(bool) override {}
    void SetDoNotSell(bool) override {}
    void SetOnSdkInitialized(std::function<void()> f) override { onInit = std::move(f); }
    void InitializeSdk() override {}
    void Subscribe(services::AdFormat, services::IAdListener*) override {}
    void Unsubscribe(services::IAdListener*) override {}
    void Load(services::AdFormat, const std::string&) override {}
    bool IsReady(services::AdFormat, const std::string&) const override { return false; }
    void Show(services::AdFormat, const std::string&, const std::string&, const std::string&) override {}
    void CreateBanner(const std::string&, BannerPosition) override {}
    void SetBannerBackgroundColor(const std::string&, float, float, float, float) override {}
    void SetBannerExtraParameter(const std::string&, const std::string&, const std::string&) override {}
    void LoadBanner(const std::string&) override {}
    void ShowBanner(const std::string&) override {}
    void HideBanner(const std::string&) override {}
    void StartBannerAutoRefresh(const std::string&) override {}
    void StopBannerAutoRefresh(const std::string&) override {}
    std::function<void()> onInit;
};

void BM_AdMgrFrame(benchmark::State& state) {
    engine::Debug::SetEchoToStderr(false);
    BenchFolder folder("ad");
    engine::Application::SetPersistentDataPath(folder.path());
    engine::Runtime::ResetForTests();
    services::ResetServicesForTests();
    QuietMediation quiet;
    services::AdMediation::Set(&quiet);

    AdMgr& mgr = AdMgr::Instance();
    engine::Runtime::Frame(1.0 / 60);  // first frame: the ten units are built
    if (quiet.onInit) quiet.onInit();  // "initialised": units subscribed and queued
    Model_Ad& model = Model_Ad::Instance();
    for (auto& r : model.RewardedAdPreloadDelayList()) r->SetPreloadDelay(r->PreloadDelay() + 1e9f);
    int failed = 0;
    for (auto& [type, group] : model.AdCtrlDict())
        for (auto& c : group.AdCtrls)
            if ((type == Model_Ad::AdType::BANNER || type == Model_Ad::AdType::INTERSTITIAL) && failed < 2) {
                c->IsLoadFailed = true;
                c->RetryWait.Start(1e9);  // a retry that stays pending
                ++failed;
            }
    auto& requests = model.AdCtrlRequestQueue();
    auto& callbacks = model.AdCallBackQueue();
    std::shared_ptr<AdCtrl> unit = model.AdCtrlDict().front().second.AdCtrls.front();
    while (requests.size() < 8) requests.push_back(unit);
    int ran = 0;
    while (callbacks.size() < 8) callbacks.push_back([&ran] { ++ran; });
    mgr.InitInterstitialCooldownConfig(DataManager::Instance().RemoteConfigData());
    mgr.StartInterstitialCooldown();

    engine::Component& frame = mgr;
    for (auto _ : state) {
        frame.Update();
        requests.push_back(unit);
        callbacks.push_back([&ran] { ++ran; });
    }
    benchmark::DoNotOptimize(ran);
    state.counters["units"] = 10;
    state.counters["callbacks_run"] = ran;

    services::AdMediation::Set(nullptr);
    engine::Runtime::ResetForTests();
    services::ResetServicesForTests();
}
BENCHMARK(BM_AdMgrFrame);

}  // namespace

BENCHMARK_MAIN();
