// Texts measured and drawn with the DejaVu faces: where the faces are found, what their pictures
// and measures look like, labels drawn alike at every frame size, and a missing face.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>

#include "support/UiFixture.h"
#include "engine/ui/FontFace.h"
#include "engine/ui/SoftwareRenderer.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

const std::string kSystemDir = "/usr/share/fonts/truetype/dejavu";

fs::path TempDir(const std::string& name) {
    auto dir = fs::temp_directory_path() / ("ballsort_font_" + name + "_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    return dir;
}

// Sets an environment variable for one scope and puts the old value back.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value) ::setenv(name, value, 1);
        else ::unsetenv(name);
    }
    ~ScopedEnv() {
        if (old_) ::setenv(name_, old_->c_str(), 1);
        else ::unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

// Columns and rows of a frame where a label's dark ink lies (on a white background).
struct Ink {
    int count = 0;
    int x0 = 1 << 30, x1 = -1, y0 = 1 << 30, y1 = -1;
    static Ink In(const PixelBuffer& f, int threshold = 128) {
        Ink k;
        for (int y = 0; y < f.height(); ++y)
            for (int x = 0; x < f.width(); ++x) {
                if (f.Get(x, y).g >= threshold) continue;
                ++k.count;
                k.x0 = std::min(k.x0, x);
                k.x1 = std::max(k.x1, x);
                k.y0 = std::min(k.y0, y);
                k.y1 = std::max(k.y1, y);
            }
        return k;
    }
};

class FontTest : public uitest::UiTest {
protected:
    void TearDown() override {
        SetTextFaceFiles("", "");  // back to the usual faces
        UiTest::TearDown();
    }
    // A black label on the canvas' white background.
    Text* Label(const std::string& s, int size, Vector2 pos = {0, 0}, Vector2 rect = {700, 200}) {
        if (!canvas_) canvas_ = MakeCanvas();
        auto* t = MakeRect("TEXT_Label", canvas_, pos, rect)->AddComponent<Text>();
        t->SetText(s);
        t->SetFontSize(size);
        t->SetColor(Color::black());
        t->SetAlignment(TextAnchor::MiddleCenter);
        t->SetHorizontalOverflow(HorizontalWrapMode::Overflow);
        return t;
    }
    static PixelBuffer Draw(int w, int h) {
        SoftwareRenderer r;
        r.SetBackground(Color::white());
        PixelBuffer f(w, h);
        r.Render(f);
        return f;
    }
    GameObject* canvas_ = nullptr;
};

TEST_F(FontTest, FaceFilesAreLookedForInTheFontFolderFirstThenTheSystemFolder) {
    const fs::path dir = TempDir("lookup");
    fs::copy_file(kSystemDir + "/DejaVuSans.ttf", dir / "DejaVuSans.ttf", fs::copy_options::overwrite_existing);
    {
        ScopedEnv env("BALLSORT_FONT_DIR", dir.c_str());
        EXPECT_EQ(FindFontFile("DejaVuSans.ttf"), (dir / "DejaVuSans.ttf").string());
        EXPECT_EQ(FindFontFile("DejaVuSans-Bold.ttf"), kSystemDir + "/DejaVuSans-Bold.ttf");
        EXPECT_EQ(FindFontFile("NoSuchFace.ttf"), "");
        // The faces follow the lookup once they are opened again.
        SetTextFaceFiles("", "");
        ASSERT_NE(TextFace(false), nullptr);
        EXPECT_EQ(TextFace(false)->path(), (dir / "DejaVuSans.ttf").string());
    }
    for (const char* unset : {static_cast<const char*>(nullptr), ""}) {
        ScopedEnv env("BALLSORT_FONT_DIR", unset);
        EXPECT_EQ(FindFontFile("DejaVuSans.ttf"), kSystemDir + "/DejaVuSans.ttf");
    }
    // A folder of the face's name is not a face.
    fs::remove(dir / "DejaVuSans.ttf");
    fs::create_directory(dir / "DejaVuSans.ttf");
    {
        ScopedEnv env("BALLSORT_FONT_DIR", dir.c_str());
        EXPECT_EQ(FindFontFile("DejaVuSans.ttf"), kSystemDir + "/DejaVuSans.ttf");
    }
    fs::remove_all(dir);
}

TEST_F(FontTest, FacesGivePicturesPerSizeAndNoneForBlanks) {
    FontFace* regular = TextFace(false);
    FontFace* bold = TextFace(true);
    ASSERT_NE(regular, nullptr);
    ASSERT_NE(bold, nullptr);
    EXPECT_NE(regular, bold);
    const GlyphBitmap* small = regular->Glyph('A', 20);
    ASSERT_NE(small, nullptr);
    const int smallWidth = small->width;
    EXPECT_EQ(regular->Glyph('A', 20), small);  // kept, not drawn again
    const GlyphBitmap* large = regular->Glyph('A', 80);
    ASSERT_NE(large, nullptr);
    EXPECT_GT(large->width, 3 * smallWidth);
    // 'A' stands on the baseline: its picture ends there and rises above it.
    EXPECT_LT(large->top, -40);
    EXPECT_NEAR(large->top + large->height, 0, 1);
    int inked = 0;
    for (uint8_t a : large->alpha) inked += a > 128;
    EXPECT_GT(inked, 200);
    for (char32_t blank : {U' ', U'\n', U'\t', char32_t(0x7F)}) EXPECT_EQ(regular->Glyph(blank, 20), nullptr) << uint32_t(blank);
    // A character the face lacks still shows (as the missing-glyph box) and takes room.
    const char32_t lacking = 0x10FFFD;
    EXPECT_FALSE(regular->Has(lacking));
    EXPECT_TRUE(regular->Has(U'é'));
    EXPECT_NE(regular->Glyph(lacking, 20), nullptr);
    EXPECT_GT(regular->Advance(lacking), 0.2f);
    // Measures: the bold face is wider; control characters take no room, a tab four spaces.
    EXPECT_GT(bold->Advance('M'), regular->Advance('M'));
    EXPECT_EQ(regular->Advance('\r'), 0.f);
    EXPECT_FLOAT_EQ(regular->Advance('\t'), 4 * regular->Advance(' '));
    EXPECT_NEAR(FontMetrics::LineHeight(), FontMetrics::Ascent() + FontMetrics::Descent(), 0.01f);
    EXPECT_GT(FontMetrics::LineHeight(), 1.f);
}

TEST_F(FontTest, PreferredWidthGrowsWithTheTextAndItsSize) {
    Text* t = Label("", 40);
    EXPECT_EQ(t->preferredWidth(), 0.f);
    float last = 0;
    for (const char* s : {"1", "11", "Level 1", "Level 12", "Level 128", "Level 128 won"}) {
        t->SetText(s);
        const float w = t->preferredWidth();
        EXPECT_GT(w, last + 5) << s;
        last = w;
    }
    t->SetText("Level 12");
    const float at40 = t->preferredWidth();
    t->SetFontSize(20);
    EXPECT_NEAR(t->preferredWidth(), at40 / 2, 0.01f);
    t->SetFontSize(40);
    t->SetFontStyle(FontStyle::Bold);
    EXPECT_GT(t->preferredWidth(), at40 + 1);
}

// The window draws with this same renderer into a buffer of its drawable's size; a label lies at
// the same canvas place and measures the same in a headless frame, the default window and a
// high-density window.
TEST_F(FontTest, ALabelDrawsAtTheSamePlaceAndWidthAtEveryFrameSize) {
    Text* t = Label("Level 128", 60, {0, 0}, {700, 100});
    const float measured = t->preferredWidth();
    struct Frame {
        const char* what;
        int w, h;
    } frames[] = {{"headless", 450, 800}, {"reference size", 750, 1334}, {"double-density window", 900, 1600}};
    float left = 0, right = 0;
    for (const auto& fr : frames) {
        const PixelBuffer f = Draw(fr.w, fr.h);
        const Ink ink = Ink::In(f);
        ASSERT_GT(ink.count, 50) << fr.what;
        const Letterbox box = Letterbox::Fit(fr.w, fr.h);
        const float l = box.ToCanvas({float(ink.x0), 0}).x, r = box.ToCanvas({float(ink.x1 + 1), 0}).x;
        // The ink spans the measured width less the side bearings of the first and last letter.
        EXPECT_LE(r - l, measured + 1) << fr.what;
        EXPECT_GE(r - l, measured * 0.9f) << fr.what;
        EXPECT_NEAR((l + r) / 2, 375, 4) << fr.what;  // centred
        if (&fr != frames) {
            EXPECT_NEAR(l, left, 2.5f) << fr.what;
            EXPECT_NEAR(r, right, 2.5f) << fr.what;
        }
        left = l;
        right = r;
    }
}

TEST_F(FontTest, ALabelInksItsRectangleOnlyAndInItsColours) {
    Text* t = Label("Ball Sort", 64, {0, 200}, {500, 100});
    Label("<color=#FF0000>Red</color>", 64, {0, -200}, {500, 100});
    const PixelBuffer f = Draw(750, 1334);
    // Canvas rectangles on the 750 x 1334 frame: x from 125 to 625; rows 417..517 and 817..917.
    int dark = 0, red = 0, outside = 0;
    for (int y = 0; y < f.height(); ++y)
        for (int x = 0; x < f.width(); ++x) {
            const Rgba8 p = f.Get(x, y);
            if (p.g >= 128) continue;
            const bool inLabel = x >= 125 && x < 625 && y >= 417 && y < 517;
            const bool inRed = x >= 125 && x < 625 && y >= 817 && y < 917;
            if (inLabel && p.r < 128) ++dark;
            else if (inRed && p.r > 200) ++red;
            else ++outside;
        }
    EXPECT_GT(dark, 500);
    EXPECT_GT(red, 300);
    EXPECT_EQ(outside, 0);
    // An emptied label leaves its rectangle blank; the other one stays.
    t->SetText("");
    const PixelBuffer after = Draw(750, 1334);
    int left = 0;
    for (int y = 417; y < 517; ++y)
        for (int x = 125; x < 625; ++x) left += after.Get(x, y).g < 128;
    EXPECT_EQ(left, 0);
    EXPECT_GT(Ink::In(after).count, 300);
}

TEST_F(FontTest, AMissingOrBrokenFaceIsLoggedAndItsTextsAreNothing) {
    const fs::path dir = TempDir("broken");
    { std::ofstream(dir / "empty.ttf"); }
    { std::ofstream(dir / "garbage.ttf") << std::string(4096, 'x'); }
    struct Case {
        const char* what;
        std::string path;
    } cases[] = {{"missing", (dir / "missing.ttf").string()},
                 {"empty", (dir / "empty.ttf").string()},
                 {"not a font", (dir / "garbage.ttf").string()}};
    for (const auto& c : cases) {
        Runtime::ResetForTests();
        canvas_ = nullptr;
        Debug::ClearCaptured();
        SetTextFaceFiles(c.path, c.path);
        Text* t = Label("Level 12", 60);
        Text* b = Label("Level 12", 60, {0, 300});
        b->SetFontStyle(FontStyle::Bold);
        EXPECT_EQ(t->preferredWidth(), 0.f) << c.what;
        EXPECT_EQ(Ink::In(Draw(450, 800)).count, 0) << c.what;
        EXPECT_TRUE(Debug::CapturedContains(LogType::Error, c.path)) << c.what;
        // Said once, not at every frame.
        Debug::ClearCaptured();
        Draw(450, 800);
        EXPECT_FALSE(Debug::CapturedContains(LogType::Error, "not drawn")) << c.what;
    }
    // Only the bold face missing: regular texts still draw, bold ones are nothing.
    Runtime::ResetForTests();
    canvas_ = nullptr;
    SetTextFaceFiles(kSystemDir + "/DejaVuSans.ttf", (dir / "missing.ttf").string());
    Text* b = Label("Bold", 60);
    b->SetFontStyle(FontStyle::Bold);
    EXPECT_EQ(Ink::In(Draw(450, 800)).count, 0);
    Label("Plain", 60, {0, 300});
    EXPECT_GT(Ink::In(Draw(450, 800)).count, 50);
    EXPECT_GT(FontMetrics::LineHeight(), 1.f);
    fs::remove_all(dir);
}

}  // namespace
