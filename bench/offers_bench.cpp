// Verifying and instancing a downloaded offer view of 200 objects (a popup with a long list of
// reward rows, each with an image and a text): reading the template as data, checking every
// component and reference, and building one copy under a parent.  Target: under 2 ms together.
#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include "Zantu/ExternalOffers/Scripts/UI/OfferViewComponents.h"
#include "engine/GameObject.h"
#include "engine/Runtime.h"
#include "services/ViewTemplate.h"

namespace {

using nlohmann::json;

// Builds the template text with the requested number of objects: as many three-object rows as fit,
// then single spacers for the remainder. For 200, three fixed objects and 65 rows make 198, and
// two spacers complete it. At least 6 objects are needed for Row0 to exist, which the popup names
// as its reward template.
std::string Template(int objects) {
    json rows = json::array();
    int made = 3;  // root, panel, list
    for (int i = 0; made + 3 <= objects; ++i, made += 3) {
        const std::string row = "Row" + std::to_string(i);
        // References are written as paths from the root without the root's own name, so they start
        // at IMG_Panel and must change with any renamed object on the way.
        const std::string path = "IMG_Panel/List/" + row;
        rows.push_back({{"name", row},
                        {"rect", {{"size", {500, 100}}, {"position", {0, -110 * i}}}},
                        {"components",
                         {{{"type", "Image"}, {"sprite", "rounded"}, {"color", {0.9, 0.9, 1, 1}}},
                          {{"type", "OfferRewardItem"}, {"icon", path + "/IMG_Icon"}, {"amountText", path + "/TEXT_Amount"}}}},
                        {"children",
                         {{{"name", "IMG_Icon"}, {"rect", {{"size", {80, 80}}}}, {"components", {{{"type", "Image"}, {"sprite", "coin"}}}}},
                          {{"name", "TEXT_Amount"},
                           {"rect", {{"size", {300, 80}}}},
                           {"components", {{{"type", "Text"}, {"text", "x" + std::to_string(i)}, {"fontSize", 40}}}}}}}});
    }
    while (made < objects) {
        rows.push_back({{"name", "Spacer" + std::to_string(made)}, {"rect", {{"size", {10, 10}}}}});
        ++made;
    }
    // The "." given as canvasGroup refers to the root itself, which carries the CanvasGroup
    // component.
    json root = {{"name", "Popup"},
                 {"rect", {{"anchorMin", {0, 0}}, {"anchorMax", {1, 1}}}},
                 {"components",
                  {{{"type", "CanvasGroup"}},
                   {{"type", "OfferPopup"}, {"canvasGroup", "."}, {"panel", "IMG_Panel"}, {"rewardTemplate", "IMG_Panel/List/Row0"}}}},
                 {"children",
                  {{{"name", "IMG_Panel"},
                    {"rect", {{"size", {600, 900}}}},
                    {"components", {{{"type", "Image"}, {"sprite", "panel"}}}},
                    {"children", {{{"name", "List"}, {"rect", {{"size", {520, 800}}}}, {"children", rows}}}}}}}};
    return json{{"format", "offer-view/1"}, {"root", root}}.dump();
}

void BM_VerifyAndInstanceOfferView(benchmark::State& state) {
    engine::Runtime::ResetForTests();
    // Registered before parsing, because the template uses the OfferRewardItem and OfferPopup
    // component types.
    Zantu::ExternalOffers::UI::RegisterOfferViewComponents();
    const std::string text = Template(200);
    // An empty map: the view is built with no textures supplied alongside it.
    auto textures = std::make_shared<const std::map<std::string, engine::TexturePtr>>();
    engine::GameObject* parent = engine::GameObject::Create("Parent");
    int objects = 0;
    for (auto _ : state) {
        auto view = services::ViewTemplate::Parse(text, {});
        if (!view) state.SkipWithError("template refused");
        engine::GameObject* copy = view->Build(parent, textures);
        benchmark::DoNotOptimize(copy);
        objects = view->objectCount();
        state.PauseTiming();
        // Removing the copy and running a zero-length frame happen with the timer paused, so
        // clean-up is not counted and copies do not pile up under the parent.
        engine::Destroy(copy);
        engine::Runtime::Frame(0);
        state.ResumeTiming();
    }
    state.counters["objects"] = objects;
    engine::Runtime::ResetForTests();
}
BENCHMARK(BM_VerifyAndInstanceOfferView)->Unit(benchmark::kMillisecond);

// The two halves apart.
void BM_VerifyOfferView(benchmark::State& state) {
    // Repeated here so that this benchmark also works when a filter runs it alone.
    Zantu::ExternalOffers::UI::RegisterOfferViewComponents();
    const std::string text = Template(200);
    for (auto _ : state) benchmark::DoNotOptimize(services::ViewTemplate::Parse(text, {}));
}
BENCHMARK(BM_VerifyOfferView)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
