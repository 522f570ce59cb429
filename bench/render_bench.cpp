// Drawing an interface tree of 300 elements with the software renderer at the window's default
// size (450 x 800).  Target: under 4 ms per frame.  The second figure is the first frame after
// the text faces are opened afresh: every glyph rendered through FreeType again.
#include <benchmark/benchmark.h>

#include <string>

#include "Scenes/SpriteLooks.h"
#include "Scenes/SceneKit.h"
#include "engine/GameObject.h"
#include "engine/Runtime.h"
#include "engine/ui/Font.h"
#include "engine/ui/SoftwareRenderer.h"
#include "engine/ui/UI.h"

using namespace engine;

namespace {

// The game's looks, as GameBoot registers them.
[[maybe_unused]] const bool kSprites = (RegisterGameSprites(), true);

int g_elements = 0;

// Every element the fixture makes, counted for the benchmark's label.
Image* Img(const std::string& name, GameObject* parent, Vector2 pos, Vector2 size, Color c, const std::string& sprite = "") {
    ++g_elements;
    return SceneKit::MakeImage(name, parent, pos, size, c, sprite);
}
Text* Label(const std::string& name, GameObject* parent, Vector2 pos, Vector2 size, const std::string& s, int fontSize) {
    ++g_elements;
    return SceneKit::MakeText(name, parent, pos, size, s, fontSize, Color::white());
}

// A play screen with a list popup over it: the kinds and sizes of things the game draws.
void BuildFixture() {
    g_elements = 0;
    auto* canvas = SceneKit::MakeCanvas("Canvas");
    Img("IMG_Background", canvas, {0, 0}, {750, 1334}, {0.15f, 0.2f, 0.3f, 1});
    Img("IMG_TopBar", canvas, {0, 600}, {750, 130}, {0.1f, 0.12f, 0.2f, 1});
    Label("TEXT_Level", canvas, {0, 600}, {300, 60}, "Level 128", 48);
    for (int i = 0; i < 4; ++i) {
        auto* b = Img("BUT_" + std::to_string(i), canvas, {-270.f + i * 180, -560}, {150, 110}, {0.3f, 0.6f, 0.9f, 1}, "button");
        Img("IMG_Icon", b->gameObject(), {0, 10}, {60, 60}, Color::white(), i % 2 ? "arrow_left" : "plus");
        Label("TEXT_Count", b->gameObject(), {0, -35}, {140, 30}, std::to_string(i * 3), 24);
    }
    const Color colors[] = {{0.9f, 0.2f, 0.2f, 1}, {0.2f, 0.7f, 0.3f, 1}, {0.2f, 0.4f, 0.9f, 1}, {0.95f, 0.8f, 0.2f, 1}};
    for (int t = 0; t < 12; ++t) {
        float x = -300.f + (t % 6) * 120, y = t < 6 ? 250.f : -200.f;
        auto* tube = Img("Tube", canvas, {x, y}, {100, 340}, {0.9f, 0.95f, 1, 1}, "tube");
        for (int b = 0; b < 4; ++b) Img("Ball", tube->gameObject(), {0, -120.f + b * 78}, {76, 76}, colors[(t + b) % 4], "ball");
    }
    Img("IMG_Dim", canvas, {0, 0}, {750, 1334}, {0, 0, 0, 0.6f});
    auto* panel = Img("IMG_Panel", canvas, {0, 0}, {660, 1100}, {0.96f, 0.96f, 0.94f, 1}, "panel");
    Label("TEXT_Title", panel->gameObject(), {0, 500}, {600, 70}, "Daily Tasks", 52);
    Img("BUT_Close", panel->gameObject(), {290, 510}, {60, 60}, {0.8f, 0.3f, 0.3f, 1}, "close");
    for (int r = 0; r < 20; ++r) {
        float y = 430.f - r * 46;
        auto* row = Img("Row", panel->gameObject(), {0, y}, {600, 42}, {0.88f, 0.9f, 0.94f, 1}, "card");
        Img("IMG_Star", row->gameObject(), {-270, 0}, {34, 34}, {1, 0.8f, 0.1f, 1}, "star");
        Label("TEXT_Task", row->gameObject(), {-80, 0}, {320, 40}, "Win 3 levels", 26)->SetColor(Color::black());
        auto* bar = Img("IMG_Bar", row->gameObject(), {130, 0}, {120, 16}, {0.7f, 0.7f, 0.7f, 1}, "bar");
        auto* fill = Img("IMG_Fill", bar->gameObject(), {0, 0}, {120, 16}, {0.3f, 0.8f, 0.4f, 1}, "bar");
        fill->SetType(Image::Type::Filled);
        fill->SetFillMethod(Image::FillMethod::Horizontal);
        fill->SetFillAmount((r % 5) / 4.f);
        Img("IMG_Coin", row->gameObject(), {240, 0}, {30, 30}, {1, 0.75f, 0.1f, 1}, "coin");
        Label("TEXT_Amount", row->gameObject(), {275, 0}, {50, 30}, "50", 22)->SetColor(Color::black());
    }
    // Round up to 300 with the stars of a level-win row.
    for (int i = 0; g_elements < 300; ++i) Img("IMG_Sparkle", canvas, {-330.f + (i % 12) * 60, -420.f + (i / 12) * 20}, {18, 18}, Color::white(), "star");
}

void BM_Render300Elements(benchmark::State& state) {
    Runtime::ResetForTests();
    BuildFixture();
    SoftwareRenderer renderer;
    PixelBuffer frame(450, 800);
    renderer.Render(frame);  // first frame: layout, glyph cache
    for (auto _ : state) {
        renderer.Render(frame);
        benchmark::DoNotOptimize(frame.data());
    }
    state.counters["elements"] = g_elements;
    state.counters["drawn"] = renderer.lastDrawCount();
    Runtime::ResetForTests();
}
BENCHMARK(BM_Render300Elements)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_FirstFrameWithFreshFaces(benchmark::State& state) {
    Runtime::ResetForTests();
    BuildFixture();
    SoftwareRenderer renderer;
    PixelBuffer frame(450, 800);
    renderer.Render(frame);  // layout
    for (auto _ : state) {
        SetTextFaceFiles("", "");  // closes the faces: their glyph pictures and advances go with them
        renderer.Render(frame);
        benchmark::DoNotOptimize(frame.data());
    }
    Runtime::ResetForTests();
}
BENCHMARK(BM_FirstFrameWithFreshFaces)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace

BENCHMARK_MAIN();
