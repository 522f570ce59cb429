// Pictures: textures from PNG bytes, their size cap, RawImage drawing and picture downloads.
#include <map>
#include <optional>

#include "engine/FakeWebClient.h"
#include "engine/ui/Png.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/SoftwareRenderer.h"
#include "support/EngineFixture.h"
#include "support/UiFixture.h"

using namespace engine;

namespace {
// Repacks the encoded bytes as a string because that is the form both Texture2D::FromPng and the
// fake web answers take here. Building it from the iterator range keeps zero bytes, which a PNG
// contains.
std::string PngOf(const PixelBuffer& p) {
    auto bytes = png::Encode(p);
    return std::string(bytes.begin(), bytes.end());
}
// Left half red, right half blue, top row green.
PixelBuffer Halves(int w, int h) {
    PixelBuffer p(w, h);
    // The row test comes first, so green wins over both halves and a picture one row high is all
    // green. With an odd width, w / 2 rounds down and blue gets the extra column.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            p.Set(x, y, y == 0 ? Rgba8{0, 255, 0, 255} : x < w / 2 ? Rgba8{255, 0, 0, 255} : Rgba8{0, 0, 255, 255});
    return p;
}
}  // namespace

TEST(Texture, DecodesPngAndSamplesWithVUpwards) {
    std::string why;
    TexturePtr t = Texture2D::FromPng(PngOf(Halves(4, 4)), &why);
    ASSERT_TRUE(t) << why;
    EXPECT_EQ(t->width(), 4);
    EXPECT_EQ(t->height(), 4);
    // At 4 pixels wide, u = 0.1 and 0.9 fall in the outer columns 0 and 3 (0.4 and 3.6), well away
    // from the red-blue seam at 0.5.
    EXPECT_EQ(t->Sample(0.1f, 0.5f).r, 1.f);
    EXPECT_EQ(t->Sample(0.9f, 0.5f).b, 1.f);
    EXPECT_EQ(t->Sample(0.5f, 0.99f).g, 1.f) << "v = 1 is the top row";
}

TEST(Texture, RefusesDamagedAndOversizedPictures) {
    std::string why;
    // The cap is inclusive and holds for each side separately: 2048 passes, 2049 fails as a width
    // or as a height.
    EXPECT_TRUE(Texture2D::FromPng(PngOf(PixelBuffer(2048, 1, 0xff0000ffu)), &why)) << why;
    for (auto [w, h] : {std::pair{2049, 1}, std::pair{1, 2049}}) {
        EXPECT_FALSE(Texture2D::FromPng(PngOf(PixelBuffer(w, h, 0xff0000ffu)), &why));
        EXPECT_NE(why.find("2048"), std::string::npos) << why;
    }
    // A tiny file whose header claims a huge picture is refused before decoding.
    std::string forged = PngOf(PixelBuffer(1, 1, 0xffffffffu));
    // Byte 16 is the high byte of the big-endian width, after the 8-byte signature and the chunk's
    // length and type. The width 1 becomes 0x7f000001, over two billion.
    forged[16] = 0x7f;
    EXPECT_FALSE(Texture2D::FromPng(forged, &why));
    EXPECT_FALSE(Texture2D::FromPng("GIF89a not a png", &why));
    std::string cut = PngOf(Halves(8, 8));
    cut.resize(cut.size() / 2);
    EXPECT_FALSE(Texture2D::FromPng(cut, &why));
    EXPECT_FALSE(Texture2D::FromPixels(PixelBuffer(), &why));
}

class RawImageTest : public uitest::UiTest {};

TEST_F(RawImageTest, DrawsTheTextureStretchedOverItsRectangle) {
    auto* canvas = MakeCanvas();
    auto* rt = MakeRect("RAW_Picture", canvas, {0, 0}, {750, 1334});
    auto* raw = rt->AddComponent<RawImage>();
    SoftwareRenderer renderer;
    renderer.SetBackground(Color::white());
    // A tenth of the canvas size, so pixel x = 10 is canvas x = 100, in the left half. Each of the
    // picture's 8 rows covers about 16 pixels, which puts y = 3 in the green row and y = 60 below
    // it.
    PixelBuffer frame(75, 133);
    renderer.Render(frame);
    EXPECT_EQ(frame.Get(10, 60), (Rgba8{255, 255, 255, 255})) << "no texture: nothing drawn";

    raw->SetTexture(Texture2D::FromPng(PngOf(Halves(2, 8))));
    renderer.Render(frame);
    EXPECT_EQ(frame.Get(10, 60), (Rgba8{255, 0, 0, 255}));
    EXPECT_EQ(frame.Get(65, 60), (Rgba8{0, 0, 255, 255}));
    EXPECT_EQ(frame.Get(10, 3), (Rgba8{0, 255, 0, 255})) << "the picture's top row at the top";

    raw->SetColor({1, 1, 1, 0.5f});
    renderer.Render(frame);
    // Half red over white gives g = 127.5. It also shows that Render starts from the background
    // again: blended over the previous red frame, g would stay 0.
    Rgba8 half = frame.Get(10, 60);
    EXPECT_NEAR(half.r, 255, 2);
    EXPECT_NEAR(half.g, 128, 3) << "blended half way over white";
}

class PictureDownloadTest : public EngineTest {
protected:
    FakeWebClient web{false};
    void SetUp() override {
        EngineTest::SetUp();
        web.Install();
    }
};

TEST_F(PictureDownloadTest, GivesATextureOrBadContent) {
    web.Answer("https://cdn.test/ok.png", {200, PngOf(Halves(4, 4))});
    web.Answer("https://cdn.test/text.png", {200, "<html>"});
    web.Answer("https://cdn.test/huge.png", {200, PngOf(PixelBuffer(3000, 1, 0xffffffffu))});
    struct Got {
        WebResponse r;
        TexturePtr t;
    };
    std::map<std::string, Got> got;
    // No answer is set up for "missing", which makes it the failed request. The callback copies
    // name, as the loop variable changes before the callback may run.
    for (const char* name : {"ok", "text", "huge", "missing"}) {
        std::string url = std::string("https://cdn.test/") + name + ".png";
        Web::GetPicture(WebRequest(url), [&got, name](const WebResponse& r, TexturePtr t) { got[name] = {r, t}; });
    }
    Step();
    // Checked before the lookups below, since operator[] would quietly add an empty entry for a
    // callback that never ran.
    ASSERT_EQ(got.size(), 4u);
    EXPECT_TRUE(got["ok"].t);
    EXPECT_EQ(got["ok"].t->width(), 4);
    EXPECT_EQ(got["text"].r.result, WebResult::BadContent);
    EXPECT_FALSE(got["text"].t);
    EXPECT_EQ(got["huge"].r.result, WebResult::BadContent);
    EXPECT_EQ(got["missing"].r.result, WebResult::ProtocolError);
    EXPECT_FALSE(got["missing"].t);
}
