// Drawing the interface tree into pixels and writing it as a PNG.
#include <cstdlib>
#include <filesystem>

#include "support/UiFixture.h"
#include "engine/ParticleSystem.h"
#include "engine/ui/Png.h"
#include "engine/ui/SoftwareRenderer.h"
#include "engine/ui/SpriteRegistry.h"

using namespace engine;

namespace {

std::filesystem::path TempDir() {
    auto dir = std::filesystem::temp_directory_path() / ("ballsort_ui_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    return dir;
}

// Colour distance per channel, the largest.
int Diff(Rgba8 a, Rgba8 b) {
    return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b), std::abs(a.a - b.a)});
}

// The fixture's two looks, as a game would register them: a disc and a round-cornered button.
class RenderTest : public uitest::UiTest {
protected:
    void SetUp() override {
        uitest::UiTest::SetUp();
        RegisterSprite("circle", [](Painter& p, const Shape& base, float) {
            Shape s = base;
            s.kind = ShapeKind::Ellipse;
            p.Draw(s);
        });
        RegisterSprite(
            "button",
            [](Painter& p, const Shape& base, float ppu) {
                Shape s = base;
                s.kind = ShapeKind::Box;
                s.radius = std::min(std::min(base.halfSize.x, base.halfSize.y) * 0.45f, 28 * ppu);
                p.Draw(s);
            },
            SpriteFit::Stretch);
    }
};

// The screenshot fixture: a panel with a button, a title, a filled circle and a bar filled 40 %.
TEST_F(RenderTest, ScreenshotOfFixtureTreeHasTheExpectedColoursWhereExpected) {
    auto* canvas = MakeCanvas();
    const Color bg{0.2f, 0.3f, 0.5f, 1}, panel{0.95f, 0.95f, 0.9f, 1}, button{0.1f, 0.7f, 0.3f, 1}, ball{0.9f, 0.1f, 0.1f, 1},
        barBack{0.3f, 0.3f, 0.3f, 1}, barFill{1.0f, 0.8f, 0.0f, 1};
    MakeImage("IMG_Background", canvas, {0, 0}, {750, 1334}, bg);
    auto* panelImg = MakeImage("IMG_Panel", canvas, {0, 0}, {600, 900}, panel, "panel");
    auto* title = MakeRect("TEXT_Title", panelImg->gameObject(), {0, 350}, {560, 100});
    auto* text = title->AddComponent<Text>();
    text->SetText("HELLO");
    text->SetFontSize(80);
    text->SetColor(Color::black());
    text->SetAlignment(TextAnchor::MiddleCenter);
    MakeImage("IMG_Ball", panelImg->gameObject(), {-150, 100}, {200, 200}, ball, "circle");
    auto* barBg = MakeImage("IMG_BarBg", panelImg->gameObject(), {0, -100}, {500, 60}, barBack);
    auto* bar = MakeImage("IMG_Bar", barBg->gameObject(), {0, 0}, {500, 60}, barFill);
    bar->SetType(Image::Type::Filled);
    bar->SetFillMethod(Image::FillMethod::Horizontal);
    bar->SetFillAmount(0.4f);
    int clicks = 0;
    auto* btn = MakeButton("BUT_Play", panelImg->gameObject(), {0, -300}, {300, 120}, &clicks);
    btn->GetComponent<Image>()->SetColor(button);
    btn->GetComponent<Image>()->SetSprite("button");

    SoftwareRenderer renderer;
    PixelBuffer frame(450, 800);
    renderer.Render(frame);
    EXPECT_EQ(renderer.lastDrawCount(), 7);

    auto path = TempDir() / "fixture.png";
    ASSERT_TRUE(png::Write(path.string(), frame));
    PixelBuffer read;
    std::string err;
    ASSERT_TRUE(png::Read(path.string(), read, &err)) << err;
    ASSERT_EQ(read.width(), 450);
    ASSERT_EQ(read.height(), 800);

    // 450 x 800 holds the canvas at 0.6 per unit, 0.2 px bars above and below.
    const Letterbox box = Letterbox::Fit(450, 800);
    auto at = [&](Vector2 canvasPoint) {
        Vector2 p = box.ToPixel(canvasPoint);
        return read.Get(static_cast<int>(p.x), static_cast<int>(p.y));
    };
    struct Probe {
        const char* what;
        Vector2 point;
        Color expected;
    };
    const Probe probes[] = {
        {"background corner", C(-360, 640), bg},
        {"panel", C(250, 0), panel},
        {"ball centre", C(-150, 100), ball},
        {"beside the ball", C(-150 + 115, 100), panel},
        {"bar, filled part", C(-200, -100), barFill},
        {"bar, past 40 %", C(100, -100), barBack},
        {"button", C(0, -300), button},
        {"button's rounded corner stays panel", C(-149, -300 + 59), panel},
    };
    for (const auto& pr : probes)
        EXPECT_LE(Diff(at(pr.point), Rgba8::FromColor(pr.expected)), 3) << pr.what;
    // The title draws dark pixels inside its rectangle and nothing outside of it.
    int dark = 0;
    for (float x = -280; x < 280; x += 2)
        for (float y = 310; y < 390; y += 2)
            if (at(C(x, y)).r < 100) ++dark;
    EXPECT_GT(dark, 100);
    EXPECT_LE(Diff(at(C(-250, 395)), Rgba8::FromColor(panel)), 3);
    // The whole frame is opaque.
    for (int y = 0; y < read.height(); y += 37)
        for (int x = 0; x < read.width(); x += 29) ASSERT_EQ(read.Get(x, y).a, 255);
    std::filesystem::remove_all(path.parent_path());
}

TEST_F(RenderTest, LetterboxCentresTheCanvasAndMapsBothWays) {
    struct Case {
        int w, h;
        float scale, ox, oy;
    } cases[] = {{750, 1334, 1, 0, 0}, {375, 667, 0.5f, 0, 0}, {1000, 1334, 1, 125, 0}, {750, 2000, 1, 0, 333}};
    for (auto& c : cases) {
        Letterbox b = Letterbox::Fit(c.w, c.h);
        EXPECT_NEAR(b.scale, c.scale, 1e-4f) << c.w << "x" << c.h;
        EXPECT_NEAR(b.offsetX, c.ox, 0.51f);
        EXPECT_NEAR(b.offsetY, c.oy, 0.51f);
        Vector2 px = b.ToPixel({10, 20});
        Vector2 back = b.ToCanvas(px);
        EXPECT_NEAR(back.x, 10, 1e-3f);
        EXPECT_NEAR(back.y, 20, 1e-3f);
        // Canvas top-left is the pixel top-left of the canvas area.
        EXPECT_NEAR(b.scaleX, b.scale, 1e-6f);
        Vector2 tl = b.ToPixel({0, 1334});
        EXPECT_NEAR(tl.x, c.ox, 0.51f);
        EXPECT_NEAR(tl.y, c.oy, 0.51f);
    }
}

TEST_F(RenderTest, ACanvasThatMissesAnAxisByUnderAPixelFillsIt) {
    // 450 x 800 holds 449.8 x 800 at one scale: the width stretches the last fraction of a pixel.
    Letterbox b = Letterbox::Fit(450, 800);
    EXPECT_NEAR(b.scaleX * 750, 450, 1e-3f);
    EXPECT_NEAR(b.offsetX, 0, 1e-3f);
    EXPECT_NEAR(b.scaleY * 1334, 800, 1e-2f);
    auto* canvas = MakeCanvas();
    MakeImage("Full", canvas, {0, 0}, {750, 1334}, {1, 0, 0, 1});
    SoftwareRenderer r;
    PixelBuffer f(450, 800);
    r.Render(f);
    for (int y : {0, 400, 799})
        for (int x : {0, 449}) EXPECT_EQ(f.Get(x, y), (Rgba8{255, 0, 0, 255})) << x << "," << y;
}

TEST_F(RenderTest, LaterSiblingsDrawOverEarlierOnesAndCanvasesBySortingOrder) {
    auto* top = MakeCanvas("Top", 5);
    auto* bottom = MakeCanvas("Bottom", 0);
    MakeImage("Red", bottom, {0, 0}, {200, 200}, {1, 0, 0, 1});
    MakeImage("Blue", top, {50, 0}, {200, 200}, {0, 0, 1, 1});
    MakeImage("Green", bottom, {-50, 0}, {200, 200}, {0, 1, 0, 1});
    SoftwareRenderer r;
    PixelBuffer f(750, 1334);
    r.Render(f);
    auto px = [&](float x, float y) { return f.Get(int(375 + x), int(667 - y)); };
    EXPECT_EQ(px(-120, 0), (Rgba8{0, 255, 0, 255}));   // green over red (later sibling)
    EXPECT_EQ(px(0, 0), (Rgba8{0, 0, 255, 255}));      // blue canvas sorts above
    EXPECT_EQ(px(120, 0), (Rgba8{0, 0, 255, 255}));
}

TEST_F(RenderTest, CanvasGroupAlphaInactiveObjectsAndMasksChangeWhatShows) {
    auto* canvas = MakeCanvas();
    auto* group = MakeRect("Group", canvas, {0, 0}, {400, 400});
    group->AddComponent<CanvasGroup>()->SetAlpha(0.5f);
    MakeImage("Half", group, {0, 0}, {100, 100}, {1, 1, 1, 1});
    auto* hidden = MakeImage("Hidden", canvas, {200, 0}, {100, 100}, {1, 0, 0, 1});
    hidden->gameObject()->SetActive(false);
    auto* viewport = MakeRect("Viewport", canvas, {0, 300}, {100, 100});
    viewport->AddComponent<RectMask2D>();
    MakeImage("Wide", viewport, {0, 0}, {400, 50}, {0, 1, 0, 1});
    SoftwareRenderer r;
    r.SetBackground(Color::black());
    PixelBuffer f(750, 1334);
    r.Render(f);
    auto px = [&](float x, float y) { return f.Get(int(375 + x), int(667 - y)); };
    EXPECT_NEAR(px(0, 0).r, 128, 2);
    EXPECT_EQ(px(200, 0), (Rgba8{0, 0, 0, 255}));
    EXPECT_EQ(px(0, 300), (Rgba8{0, 255, 0, 255}));
    EXPECT_EQ(px(120, 300), (Rgba8{0, 0, 0, 255}));  // clipped by the viewport
}

TEST_F(RenderTest, FillMethodsShowTheirShareOfTheImage) {
    auto* canvas = MakeCanvas();
    struct Case {
        Image::FillMethod method;
        int origin;
        float amount;
        Vector2 inside, outside;  // offsets from the image centre (image 200 x 200)
    } cases[] = {
        {Image::FillMethod::Horizontal, 0, 0.25f, {-80, 0}, {0, 0}},
        {Image::FillMethod::Horizontal, 1, 0.25f, {80, 0}, {0, 0}},
        {Image::FillMethod::Vertical, 0, 0.5f, {0, -50}, {0, 50}},
        {Image::FillMethod::Vertical, 1, 0.5f, {0, 50}, {0, -50}},
        // From the bottom, clockwise: a quarter covers the lower-left quadrant.
        {Image::FillMethod::Radial360, 0, 0.25f, {-50, -50}, {50, -50}},
        // From the top, clockwise: a half covers the right side.
        {Image::FillMethod::Radial360, 2, 0.5f, {50, 30}, {-50, 30}},
    };
    SoftwareRenderer r;
    r.SetBackground(Color::black());
    for (auto& c : cases) {
        Runtime::ResetForTests();
        canvas = MakeCanvas();
        auto* img = MakeImage("Fill", canvas, {0, 0}, {200, 200}, Color::white());
        img->SetType(Image::Type::Filled);
        img->SetFillMethod(c.method);
        img->SetFillOrigin(c.origin);
        img->SetFillAmount(c.amount);
        PixelBuffer f(750, 1334);
        r.Render(f);
        auto px = [&](Vector2 o) { return f.Get(int(375 + o.x), int(667 - o.y)); };
        EXPECT_EQ(px(c.inside).r, 255) << int(c.method) << "/" << c.origin;
        EXPECT_EQ(px(c.outside).r, 0) << int(c.method) << "/" << c.origin;
    }
}

// A look of four coloured quadrants: red bottom left, green bottom right, blue top left, white top right.
void RegisterQuadrants() {
    RegisterSprite(
        "quadrants",
        [](Painter& p, const Shape& base, float) {
            p.DrawShaded(base, [](float u, float v) {
                if (v < 0.5f) return u < 0.5f ? Color{1, 0, 0, 1} : Color{0, 1, 0, 1};
                return u < 0.5f ? Color{0, 0, 1, 1} : Color{1, 1, 1, 1};
            });
        },
        SpriteFit::Stretch);
}

// An image showing part of a look fills its own rectangle with that part and draws nothing
// outside it; the two halves side by side draw what the whole image does.
TEST_F(RenderTest, AnImagesUvRectShowsThatPartOfItsLookInsideItsRectangle) {
    RegisterQuadrants();
    struct Case {
        Rect part;
        Rgba8 nearLeft, nearRight;  // at 40 % of the half width from the centre
    } cases[] = {
        {{0, 0, 1, 1}, {0, 0, 255, 255}, {255, 255, 255, 255}},          // whole look: the centre row is the top's edge
        {{0.5f, 0.5f, 0.5f, 0.5f}, {255, 255, 255, 255}, {255, 255, 255, 255}},  // top right only
        {{0, 0, 0.5f, 0.5f}, {255, 0, 0, 255}, {255, 0, 0, 255}},        // bottom left only
        {{0, 0, 1, 0.5f}, {255, 0, 0, 255}, {0, 255, 0, 255}},           // bottom half
        {{0, 0, 0, 1}, {0, 0, 255, 255}, {255, 255, 255, 255}},          // no area: the whole look
    };
    SoftwareRenderer r;
    r.SetBackground(Color::black());
    for (const Case& c : cases) {
        Runtime::ResetForTests();
        auto* canvas = MakeCanvas();
        auto* img = MakeImage("Part", canvas, {0, 0}, {200, 200}, Color::white(), "quadrants");
        img->SetUVRect(c.part);
        PixelBuffer f(750, 1334);
        r.Render(f);
        auto px = [&](float x, float y) { return f.Get(int(375 + x), int(667 - y)); };
        const std::string name = std::to_string(c.part.x) + "," + std::to_string(c.part.y) + " " + std::to_string(c.part.width);
        EXPECT_LE(Diff(px(-40, 1), c.nearLeft), 2) << name;
        EXPECT_LE(Diff(px(40, 1), c.nearRight), 2) << name;
        for (Vector2 out : {Vector2{-105, 0}, Vector2{105, 0}, Vector2{0, 105}, Vector2{0, -105}, Vector2{-150, 150}})
            EXPECT_EQ(px(out.x, out.y), (Rgba8{0, 0, 0, 255})) << name << " at " << out.x << "," << out.y;
    }

    Runtime::ResetForTests();
    auto* canvas = MakeCanvas();
    MakeImage("Whole", canvas, {0, 0}, {200, 200}, Color::white(), "quadrants");
    PixelBuffer whole(750, 1334);
    r.Render(whole);
    Runtime::ResetForTests();
    canvas = MakeCanvas();
    MakeImage("Left", canvas, {-50, 0}, {100, 200}, Color::white(), "quadrants")->SetUVRect({0, 0, 0.5f, 1});
    MakeImage("Right", canvas, {50, 0}, {100, 200}, Color::white(), "quadrants")->SetUVRect({0.5f, 0, 0.5f, 1});
    PixelBuffer halves(750, 1334);
    r.Render(halves);
    int differing = 0;
    for (int y = 0; y < 1334; ++y)
        for (int x = 0; x < 750; ++x)
            if (Diff(whole.Get(x, y), halves.Get(x, y)) > 8) ++differing;
    EXPECT_EQ(differing, 0);
}

// The canvas always shows the whole reference width: a taller screen makes it taller, a wider one
// keeps the reference size (bars beside it).
TEST_F(RenderTest, TheCanvasTakesTheScreensShapeWhenTaller) {
    struct Case {
        int w, h;
        float height;
    } cases[] = {{450, 800, 1334}, {750, 1334, 1334}, {360, 800, 1666.67f}, {1080, 2400, 1666.67f}, {360, 780, 1625},
                 {390, 844, 1623.08f}, {800, 600, 1334}, {768, 1024, 1334}, {0, 0, 1334}};
    for (const Case& c : cases) {
        const Vector2 size = Canvas::SizeForScreen(c.w, c.h);
        EXPECT_EQ(size.x, 750) << c.w << "x" << c.h;
        EXPECT_NEAR(size.y, c.height, 0.01f) << c.w << "x" << c.h;
    }
    // On a 9:20 screen the canvas fills the frame: no bars, the reference width edge to edge.
    Canvas::SetScreenSize(360, 800);
    const Letterbox tall = Letterbox::Fit(360, 800);
    EXPECT_NEAR(tall.offsetX, 0, 1e-3f);
    EXPECT_NEAR(tall.offsetY, 0, 0.51f);
    EXPECT_NEAR(tall.scale, 0.48f, 1e-4f);
    const Vector2 back = tall.ToCanvas(tall.ToPixel({10, 1600}));
    EXPECT_NEAR(back.y, 1600, 1e-2f);
    // That tall canvas drawn into a 9:16 frame: its height decides, with bars at the sides.
    const Letterbox narrower = Letterbox::Fit(450, 800);
    EXPECT_NEAR(narrower.scale, 0.48f, 1e-4f);
    EXPECT_NEAR(narrower.offsetX, 45, 0.51f);
    // Wider than the reference: the reference canvas, with bars at the sides.
    Canvas::SetScreenSize(768, 1024);
    const Letterbox wide = Letterbox::Fit(768, 1024);
    EXPECT_NEAR(wide.scale, 1024 / 1334.f, 1e-4f);
    EXPECT_GT(wide.offsetX, 90);
}

// Objects anchored to the canvas' edges follow them on a taller screen; the root canvas spans it.
TEST_F(RenderTest, ATallScreenStretchesWhatIsAnchoredToTheEdges) {
    Canvas::SetScreenSize(360, 800);
    auto* canvas = MakeCanvas();
    auto* back = MakeImage("Back", canvas, {0, 0}, {0, 0}, {0, 0, 1, 1});
    auto* brt = back->GetComponent<RectTransform>();
    brt->SetAnchors({0, 0}, {1, 1});
    brt->SetSizeDelta({0, 0});
    auto* bar = MakeImage("Bar", canvas, {0, -50}, {750, 100}, {1, 0, 0, 1});
    bar->GetComponent<RectTransform>()->SetAnchors({0.5f, 1}, {0.5f, 1});
    SoftwareRenderer r;
    PixelBuffer f(360, 800);
    r.Render(f);
    EXPECT_NEAR(canvas->GetComponent<RectTransform>()->worldRect().height, 1666.67f, 0.01f);
    EXPECT_EQ(f.Get(180, 10), (Rgba8{255, 0, 0, 255})) << "the bar keeps to the top edge";
    EXPECT_EQ(f.Get(2, 400), (Rgba8{0, 0, 255, 255})) << "the backdrop reaches the sides";
    EXPECT_EQ(f.Get(180, 797), (Rgba8{0, 0, 255, 255})) << "and the bottom";
    // The same tree laid out for a 9:16 screen, drawn into the 9:20 frame: the reference canvas
    // letterboxed (80 px bars above and below), the bar at its top.
    Canvas::SetScreenSize(450, 800);
    r.Render(f);
    EXPECT_NE(f.Get(180, 10), (Rgba8{255, 0, 0, 255}));
    EXPECT_EQ(f.Get(180, 90), (Rgba8{255, 0, 0, 255}));
}

TEST_F(RenderTest, ParticlesInATreeDrawAsDots) {
    auto* canvas = MakeCanvas();
    auto* holder = MakeRect("Effect", canvas, {100, 0}, {10, 10});
    auto* ps = holder->AddComponent<ParticleSystem>();
    ps->Stop();
    ps->Clear();
    ParticleSystem::EmitParams p;
    p.position = Vector3{0, 50, 0};
    p.velocity = Vector3{0, 0, 0};
    p.startColor = Color{1, 0, 0, 1};
    p.startSize = 40;
    ps->Emit(p, 1);
    ASSERT_EQ(ps->particleCount(), 1);
    SoftwareRenderer r;
    r.SetBackground(Color::black());
    PixelBuffer f(750, 1334);
    r.Render(f);
    auto px = [&](float x, float y) { return f.Get(int(375 + x), int(667 - y)); };
    EXPECT_EQ(px(100, 50), (Rgba8{255, 0, 0, 255}));  // at the particle, in the object's space
    EXPECT_EQ(px(100, 50 + 25), (Rgba8{0, 0, 0, 255}));
    r.SetDrawParticles(false);
    r.Render(f);
    EXPECT_EQ(px(100, 50), (Rgba8{0, 0, 0, 255})) << "a picture without the effects";
    r.SetDrawParticles(true);
    holder->SetActive(false);
    r.Render(f);
    EXPECT_EQ(px(100, 50), (Rgba8{0, 0, 0, 255}));
}

}  // namespace

namespace {

// The window draws a frame again only when its signature changes: the signature follows every
// change a player could see, stays put otherwise, and leaves the pixels alone.
TEST_F(RenderTest, SignatureFollowsWhatTheFrameShowsAndDrawsNothing) {
    auto* canvas = MakeCanvas();
    auto* ball = MakeImage("IMG_Ball", canvas, {0, 0}, {200, 200}, {0.9f, 0.1f, 0.1f, 1}, "circle");
    auto* label = MakeRect("TEXT_Label", canvas, {0, 300}, {400, 100})->AddComponent<Text>();
    label->SetText("Level 1");
    label->SetFontSize(48);
    SoftwareRenderer renderer;
    PixelBuffer frame(225, 400);
    frame.Clear(0x11223344u);
    const uint64_t still = renderer.Signature(frame);
    EXPECT_EQ(frame.Get(0, 0).Pack(), 0x11223344u) << "the signature pass draws nothing";
    EXPECT_EQ(renderer.Signature(frame), still);

    struct Change {
        const char* name;
        std::function<void()> apply, undo;
    } changes[] = {
        {"moved", [&] { ball->rectTransform()->SetAnchoredPosition({3, 0}); }, [&] { ball->rectTransform()->SetAnchoredPosition({0, 0}); }},
        {"recoloured", [&] { ball->SetColor({0.9f, 0.1f, 0.2f, 1}); }, [&] { ball->SetColor({0.9f, 0.1f, 0.1f, 1}); }},
        {"filled", [&] { ball->SetType(Image::Type::Filled), ball->SetFillAmount(0.5f); }, [&] { ball->SetType(Image::Type::Simple); }},
        {"hidden", [&] { ball->gameObject()->SetActive(false); }, [&] { ball->gameObject()->SetActive(true); }},
        {"another sprite", [&] { ball->SetSprite(""); }, [&] { ball->SetSprite("circle"); }},
        {"retexted", [&] { label->SetText("Level 2"); }, [&] { label->SetText("Level 1"); }},
    };
    for (const Change& c : changes) {
        c.apply();
        EXPECT_NE(renderer.Signature(frame), still) << c.name;
        c.undo();
        EXPECT_EQ(renderer.Signature(frame), still) << c.name << " undone";
    }
    PixelBuffer bigger(450, 800);
    EXPECT_NE(renderer.Signature(bigger), still) << "another size is another frame";
}

}  // namespace
