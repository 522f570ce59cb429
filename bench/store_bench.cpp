// Saving the key-value stores.  Target: one save of a 2,000-key store costs the main thread under
// 1 ms of wall time.  A save there only serialises (and, for the obscured store, encrypts and
// authenticates); the background writer writes, syncs and renames.  The writer is let finish
// between timed saves, outside the timing, so each figure is one save as a frame pays for it.
// The "...AndWaitForTheDisk" figures add the writer's work (two atomic replacements, each with
// fsync) for comparison.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "BenchFolder.h"
#include "engine/Application.h"
#include "engine/PlayerPrefs.h"
#include "services/ObscuredPrefs.h"

namespace {

constexpr int kKeys = 2000;

// A data folder of the benchmark's own, named the data folder.
struct TempFolder {
    TempFolder() { engine::Application::SetPersistentDataPath(folder.path()); }
    BenchFolder folder{"store"};
};

// The calls of one store, so that every benchmark below runs on either.
struct PlainStore {
    static void SetInt(const std::string& k, int v) { engine::PlayerPrefs::SetInt(k, v); }
    static void SetFloat(const std::string& k, float v) { engine::PlayerPrefs::SetFloat(k, v); }
    static void SetString(const std::string& k, const std::string& v) { engine::PlayerPrefs::SetString(k, v); }
    static void Save() { engine::PlayerPrefs::Save(); }
    static void Flush() { engine::PlayerPrefs::Flush(); }
    static void Reload() { engine::PlayerPrefs::ReloadForTests(); }
    static void Reset() { engine::PlayerPrefs::ResetForTests(); }
};
struct ObscuredStore {
    using P = services::ObscuredPrefs;
    static void SetInt(const std::string& k, int v) { P::SetInt(k, v); }
    static void SetFloat(const std::string& k, float v) { P::SetFloat(k, v); }
    static void SetString(const std::string& k, const std::string& v) { P::SetString(k, v); }
    static void Save() { P::Save(); }
    static void Flush() { P::Flush(); }
    static void Reload() { P::ReloadForTests(); }
    static void Reset() { P::ResetForTests(); }
};

template <class Store>
void Fill() {
    Store::Reset();
    for (int i = 0; i < kKeys; ++i) {
        const std::string key = "Key_" + std::to_string(i);
        switch (i % 3) {
            case 0: Store::SetInt(key, i * 7); break;
            case 1: Store::SetFloat(key, static_cast<float>(i) / 3.f); break;
            default: Store::SetString(key, "value text number " + std::to_string(i)); break;
        }
    }
    Store::Save();
    Store::Flush();
}

template <class Store>
void BM_MainThreadSave2000Keys(benchmark::State& state) {
    TempFolder folder;
    Fill<Store>();
    int n = 0;
    for (auto _ : state) {
        Store::SetInt("Key_0", ++n);  // a change, so the save writes
        Store::Save();
        state.PauseTiming();
        Store::Flush();
        state.ResumeTiming();
    }
    Store::Reset();
}
BENCHMARK(BM_MainThreadSave2000Keys<PlainStore>)->Name("PlainStore/MainThreadSave2000Keys")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MainThreadSave2000Keys<ObscuredStore>)->Name("ObscuredStore/MainThreadSave2000Keys")->Unit(benchmark::kMillisecond)->UseRealTime();

template <class Store>
void BM_SaveAndWaitForTheDisk2000Keys(benchmark::State& state) {
    TempFolder folder;
    Fill<Store>();
    int n = 0;
    for (auto _ : state) {
        Store::SetInt("Key_0", ++n);
        Store::Save();
        Store::Flush();
    }
    Store::Reset();
}
BENCHMARK(BM_SaveAndWaitForTheDisk2000Keys<PlainStore>)->Name("PlainStore/SaveAndWaitForTheDisk2000Keys")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SaveAndWaitForTheDisk2000Keys<ObscuredStore>)->Name("ObscuredStore/SaveAndWaitForTheDisk2000Keys")->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PlainStoreLoad2000Keys(benchmark::State& state) {
    TempFolder folder;
    Fill<PlainStore>();
    for (auto _ : state) PlainStore::Reload();
    PlainStore::Reset();
}
BENCHMARK(BM_PlainStoreLoad2000Keys)->Name("PlainStore/Load2000Keys")->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
