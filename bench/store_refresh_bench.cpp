// The store's 200 ms card refresh with the store panel and every purchase popup open.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "Scenes/PlayScene.h"
#include "Scripts/IAPManager.h"
#include "Scripts/IAPStoreManager.h"
#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/PlayerPrefs.h"
#include "engine/Runtime.h"
#include "services/ObscuredPrefs.h"
#include "engine/Scene.h"

namespace {

void BM_StoreRefreshItemCards(benchmark::State& state) {
    char tmpl[] = "/tmp/ballsort-bench-XXXXXX";
    const std::string dir = mkdtemp(tmpl) ? tmpl : "/tmp";
    engine::Application::SetPersistentDataPath(dir);
    engine::Debug::SetEchoToStderr(false);
    engine::Runtime::ResetForTests();
    engine::PlayerPrefs::ResetForTests();
    services::ObscuredPrefs::ResetForTests();
    engine::SceneManager::RegisterScene(PlayScene::kSceneName, PlayScene::Build);
    engine::SceneManager::LoadScene(PlayScene::kSceneName);
    engine::Runtime::Frames(6, 0.02);
    IAPStoreManager* store = IAPStoreManager::instance();
    store->InitItemCardsAfterLoading();
    for (engine::GameObject* p : {store->iapStorePanel.Get(), store->iapConsumablePopupPanel.Get(),
                                  store->iapNonconsumablePopupPanel.Get(), store->iapConsumableSpecPopupPanel.Get(),
                                  store->iapConsumableBoosterPopupPanel.Get(), store->iapConsumableSkipTicketPopupPanel.Get()})
        p->SetActive(true);
    store->OnIapConsumableHolidayBundlePopupOpen(IAPStoreManager::HolidayBundlePopupSource::LobbyIcon);
    for (auto _ : state) store->RefreshItemCards();
    engine::Runtime::ResetForTests();
    std::error_code ec;
    if (dir != "/tmp") std::filesystem::remove_all(dir, ec);
}
BENCHMARK(BM_StoreRefreshItemCards)->Unit(benchmark::kMicrosecond);

}  // namespace
BENCHMARK_MAIN();
