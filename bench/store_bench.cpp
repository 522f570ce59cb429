// Saving the key-value stores: a 2,000-key plain store should save in under 5 ms (the save
// includes the atomic replacement of the file and of its last good copy, each with fsync).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "engine/Application.h"
#include "engine/PlayerPrefs.h"
#include "services/ObscuredPrefs.h"

namespace {

constexpr int kKeys = 2000;

struct TempFolder {
    TempFolder() {
        char tmpl[] = "/tmp/ballsort-bench-XXXXXX";
        path = mkdtemp(tmpl) ? tmpl : "/tmp";
        engine::Application::SetPersistentDataPath(path);
    }
    ~TempFolder() { std::filesystem::remove_all(path); }
    std::string path;
};

template <class SetInt, class SetFloat, class SetString>
void Fill(SetInt setInt, SetFloat setFloat, SetString setString) {
    for (int i = 0; i < kKeys; ++i) {
        const std::string key = "Key_" + std::to_string(i);
        switch (i % 3) {
            case 0: setInt(key, i * 7); break;
            case 1: setFloat(key, static_cast<float>(i) / 3.f); break;
            default: setString(key, "value text number " + std::to_string(i)); break;
        }
    }
}

void BM_PlainStoreSave2000Keys(benchmark::State& state) {
    TempFolder folder;
    engine::PlayerPrefs::ResetForTests();
    Fill([](const std::string& k, int v) { engine::PlayerPrefs::SetInt(k, v); },
         [](const std::string& k, float v) { engine::PlayerPrefs::SetFloat(k, v); },
         [](const std::string& k, const std::string& v) { engine::PlayerPrefs::SetString(k, v); });
    int n = 0;
    for (auto _ : state) {
        engine::PlayerPrefs::SetInt("Key_0", ++n);  // a change, so the save writes
        engine::PlayerPrefs::Save();
    }
    engine::PlayerPrefs::ResetForTests();
}
BENCHMARK(BM_PlainStoreSave2000Keys)->Unit(benchmark::kMillisecond);

void BM_PlainStoreLoad2000Keys(benchmark::State& state) {
    TempFolder folder;
    engine::PlayerPrefs::ResetForTests();
    Fill([](const std::string& k, int v) { engine::PlayerPrefs::SetInt(k, v); },
         [](const std::string& k, float v) { engine::PlayerPrefs::SetFloat(k, v); },
         [](const std::string& k, const std::string& v) { engine::PlayerPrefs::SetString(k, v); });
    engine::PlayerPrefs::Save();
    for (auto _ : state) engine::PlayerPrefs::ReloadForTests();
    engine::PlayerPrefs::ResetForTests();
}
BENCHMARK(BM_PlainStoreLoad2000Keys)->Unit(benchmark::kMillisecond);

void BM_ObscuredStoreSave2000Keys(benchmark::State& state) {
    TempFolder folder;
    using services::ObscuredPrefs;
    ObscuredPrefs::ResetForTests();
    Fill([](const std::string& k, int v) { ObscuredPrefs::SetInt(k, v); },
         [](const std::string& k, float v) { ObscuredPrefs::SetFloat(k, v); },
         [](const std::string& k, const std::string& v) { ObscuredPrefs::SetString(k, v); });
    int n = 0;
    for (auto _ : state) {
        ObscuredPrefs::SetInt("Key_0", ++n);
        ObscuredPrefs::Save();
    }
    ObscuredPrefs::ResetForTests();
}
BENCHMARK(BM_ObscuredStoreSave2000Keys)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
