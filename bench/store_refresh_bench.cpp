// The store's 200 ms card refresh with the store panel and every purchase popup open.
#include <benchmark/benchmark.h>

#include "BenchWorld.h"
#include "Scripts/IAPManager.h"
#include "Scripts/IAPStoreManager.h"
#include "engine/Runtime.h"

namespace {

void BM_StoreRefreshItemCards(benchmark::State& state) {
    // Declared before the scene loads, so it is destroyed only after the timed loop has finished
    // with that scene.
    BenchWorld world("store-refresh");
    BenchWorld::LoadPlayScene();
    engine::Runtime::Frames(6, 0.02);
    IAPStoreManager* store = IAPStoreManager::instance();
    store->InitItemCardsAfterLoading();
    const IAPStoreManager::Parts& parts = store->HandedParts();
    // These panels are switched on directly; the holiday bundle popup below goes through the
    // store's own open call instead.
    for (engine::GameObject* p : {parts.iapStorePanel.Get(), parts.iapConsumablePopupPanel.Get(), parts.iapNonconsumablePopupPanel.Get(),
                                  parts.iapConsumableSpecPopupPanel.Get(), parts.iapConsumableBoosterPopupPanel.Get(),
                                  parts.iapConsumableSkipTicketPopupPanel.Get()})
        p->SetActive(true);
    store->OnIapConsumableHolidayBundlePopupOpen(IAPStoreManager::HolidayBundlePopupSource::LobbyIcon);
    // Calls the refresh directly and runs no frames, so the figure excludes scene updates, drawing
    // and the setup above.
    for (auto _ : state) store->RefreshItemCards();
}
BENCHMARK(BM_StoreRefreshItemCards)->Unit(benchmark::kMicrosecond);

}  // namespace
BENCHMARK_MAIN();
