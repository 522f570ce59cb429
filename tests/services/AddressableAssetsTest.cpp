// The addressable-asset stand-in over the scripted web client: catalogs, checked downloads,
// shared fetches, hooks, handles and their release.
#include "services/AddressableAssets.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/Crypto.h"
#include "engine/FakeWebClient.h"
#include "engine/ui/Png.h"
#include "engine/ui/RawImage.h"
#include "support/EngineFixture.h"

using nlohmann::json;
using services::AssetHandle;
using services::AssetStatus;

namespace {
const std::string kCatalogUrl = "https://cdn.test/offers/catalog.json";

std::string Hash(const std::string& bytes) { return engine::crypto::ToHex(engine::crypto::Sha256(bytes)); }
// A real encoded 2 by 2 image, so that loading it can end in a texture and not only in matching
// bytes.
std::string Png() {
    auto b = engine::png::Encode(engine::PixelBuffer(2, 2, 0xff00ff00u));
    return std::string(b.begin(), b.end());
}
// Builds a root named Popup with one child whose RawImage refers to the picture by its catalog
// key. The same key has to be listed as a dependency of the view's catalog entry, which callers
// pass to File.
std::string ViewWithPicture(const std::string& picture) {
    json j = {{"format", "offer-view/1"},
              {"root",
               {{"name", "Popup"},
                {"components", {{{"type", "CanvasGroup"}}}},
                {"children", {{{"name", "RAW_Banner"}, {"components", {{{"type", "RawImage"}, {"picture", picture}}}}}}}}}};
    return j.dump();
}
}  // namespace

// Gives each test a fake web client that already answers for a catalog, two views and the one
// picture they share. SetUp only publishes the catalog; a test loads it through LoadCatalog or by
// its own call. File and PublishCatalog can be used again to replace what the server offers.
class AddressableAssetsTest : public EngineTest {
protected:
    engine::FakeWebClient web{false};
    services::LocalAddressableAssets& assets = services::AddressableAssets::Local();
    std::string png = Png();
    std::string view1 = ViewWithPicture("s.pic"), view2 = ViewWithPicture("s.pic");
    // File only appends here, so a test that wants a different catalog empties the array first and
    // publishes again afterwards.
    json entries = json::array();

    void SetUp() override {
        EngineTest::SetUp();
        web.Install();
        assets.SetShippedCatalog("");
        // The added space gives the second view its own size and hash, while the JSON still parses
        // to the same tree.
        view2 += " ";  // a second view, same picture
        File("s.e1", "view", view1, {"s.pic"});
        File("s.e2", "view", view2, {"s.pic"});
        File("s.pic", "picture", png);
        // Has to come after the File calls, because the catalog text is built from the entries
        // present at this moment.
        PublishCatalog();
    }
    // The entry's size and hash and the web answer all come from the same bytes, so they agree. To
    // create a mismatch, a test replaces only the web answer afterwards and leaves the entry
    // alone.
    void File(const std::string& key, const std::string& kind, const std::string& bytes, json deps = json::array()) {
        std::string url = "https://cdn.test/offers/" + key;
        entries.push_back({{"key", key}, {"kind", kind}, {"url", url}, {"size", bytes.size()}, {"sha256", Hash(bytes)},
                           {"dependencies", deps}});
        web.Answer(url, {200, bytes});
    }
    void PublishCatalog() { web.Answer(kCatalogUrl, {200, json{{"format", "offer-catalog/1"}, {"entries", entries}}.dump()}); }
    void LoadCatalog() {
        AssetHandle h = assets.LoadContentCatalogAsync(kCatalogUrl);
        Step(2);
        // A fatal assertion in a helper leaves only the helper: the test records the failure but
        // carries on after the call.
        ASSERT_EQ(h.Status(), AssetStatus::Succeeded) << h.Error();
    }
    static std::string FileUrl(const std::string& key) { return "https://cdn.test/offers/" + key; }
};

TEST_F(AddressableAssetsTest, LoadsAViewWithItsPictureAndDownloadsAgainAfterTheLastRelease) {
    LoadCatalog();
    AssetHandle h = assets.LoadTemplateAsync("s.e1");
    EXPECT_FALSE(h.IsDone());
    Step(3);
    ASSERT_EQ(h.Status(), AssetStatus::Succeeded) << h.Error();
    ASSERT_TRUE(h.Template());
    auto* parent = engine::GameObject::Create("Parent");
    auto* copy = engine::Instantiate(*h.Template(), parent);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->name(), "Popup");
    EXPECT_TRUE(copy->Find("RAW_Banner")->GetComponent<engine::RawImage>()->texture());
    EXPECT_EQ(web.RequestCount(FileUrl("s.e1")), 1);
    EXPECT_EQ(web.RequestCount(FileUrl("s.pic")), 1);
    // LoadCatalog made a handle too and did not release it explicitly, yet only the view's handle
    // is counted.
    EXPECT_EQ(assets.LiveHandleCount(), 1);

    assets.Release(h);
    assets.Release(h);
    EXPECT_FALSE(h.IsValid());
    EXPECT_FALSE(h.Template());
    EXPECT_EQ(assets.ReleaseCount(), 1) << "a second release does nothing";
    EXPECT_FALSE(assets.IsHeld("s.e1"));
    // Nothing holds the view any more, so this load asks the server again and the request count
    // goes from 1 to 2.
    AssetHandle again = assets.LoadTemplateAsync("s.e1");
    Step(3);
    EXPECT_EQ(again.Status(), AssetStatus::Succeeded);
    EXPECT_EQ(web.RequestCount(FileUrl("s.e1")), 2);
}

TEST_F(AddressableAssetsTest, LoadsAtOnceShareOneInitialisationAndOneDownloadPerFile) {
    assets.SetInitializationDelay(0.5);
    AssetHandle catalog = assets.LoadContentCatalogAsync(kCatalogUrl);
    // 40 frames of 0.02 seconds make 0.8 seconds, which is past the 0.5 second initialisation
    // delay.
    Step(40, 0.02);
    ASSERT_EQ(catalog.Status(), AssetStatus::Succeeded);
    // All three start before any frame passes, so they overlap. Two want the same view and the
    // third wants another view with the same picture.
    AssetHandle a = assets.LoadTemplateAsync("s.e1"), b = assets.LoadTemplateAsync("s.e1"),
                c = assets.LoadTemplateAsync("s.e2");
    Step(3);
    EXPECT_EQ(assets.InitializeCount(), 1);
    for (auto* h : {&a, &b, &c}) EXPECT_EQ(h->Status(), AssetStatus::Succeeded) << h->Error();
    EXPECT_EQ(web.RequestCount(FileUrl("s.e1")), 1);
    EXPECT_EQ(web.RequestCount(FileUrl("s.pic")), 1) << "the shared picture once";
    // Holds are counted per file: s.e1 is held by a and b, and s.pic by all three. Releasing a and
    // b therefore frees s.e1, while c alone keeps the picture.
    assets.Release(a);
    EXPECT_TRUE(assets.IsHeld("s.e1")) << "b still holds it";
    assets.Release(b);
    EXPECT_FALSE(assets.IsHeld("s.e1"));
    EXPECT_TRUE(assets.IsHeld("s.pic")) << "c still holds the picture";
}

TEST_F(AddressableAssetsTest, EachFileMustMatchItsEntry) {
    LoadCatalog();
    struct Case {
        const char* what;
        std::string body;
        const char* reason;
    };
    // Each body trips a different check. Dropping the first byte makes the size wrong by one, a
    // run of x has the right size but the wrong hash, and the extra 8 bytes go over the allowed
    // body length.
    const std::vector<Case> cases{
        {"shorter", view1.substr(1), "the catalog says"},
        {"same size, other bytes", std::string(view1.size(), 'x'), "SHA-256"},
        {"longer", view1 + "trailing", "body over"},
    };
    for (const auto& c : cases) {
        // Only the server's answer changes; the loaded catalog still describes view1.
        web.Answer(FileUrl("s.e1"), {200, c.body});
        AssetHandle h = assets.LoadTemplateAsync("s.e1");
        Step(3);
        EXPECT_EQ(h.Status(), AssetStatus::Failed) << c.what;
        EXPECT_NE(h.Error().find(c.reason), std::string::npos) << c.what << ": " << h.Error();
        EXPECT_TRUE(h.IsValid()) << "a failed handle is still released by its owner";
        EXPECT_FALSE(h.Template());
        assets.Release(h);
        // The picture itself is intact, but once the failed view is released nothing may keep it
        // held.
        EXPECT_FALSE(assets.IsHeld("s.pic")) << c.what;
    }
    AssetHandle unknown = assets.LoadTemplateAsync("s.e9");
    Step(3);
    EXPECT_EQ(unknown.Status(), AssetStatus::Failed);
    EXPECT_EQ(unknown.Error(), "no view at address s.e9");
    // This address is in the catalog and its file is good; the load fails because the entry's kind
    // is picture, not view.
    AssetHandle picture = assets.LoadTemplateAsync("s.pic");
    Step(3);
    EXPECT_EQ(picture.Status(), AssetStatus::Failed) << "a picture is not a view";
}

TEST_F(AddressableAssetsTest, RefusedViewsAndCatalogsFailTheirLoads) {
    // A view that is not plain data, with its catalog entry matching.
    std::string scripted = R"({"format":"offer-view/1","root":{"name":"P","components":[{"type":"Script"}]}})";
    // The new catalog lists only this view, with its true size and hash, so the refusal has to
    // come from reading the view and not from the download check.
    entries = json::array();
    File("s.e1", "view", scripted);
    PublishCatalog();
    LoadCatalog();
    AssetHandle h = assets.LoadTemplateAsync("s.e1");
    Step(3);
    EXPECT_EQ(h.Status(), AssetStatus::Failed);
    EXPECT_NE(h.Error().find("unknown component type 'Script'"), std::string::npos) << h.Error();

    // One byte over the limit, so this catalog fails for its size before its content could matter.
    web.Answer(kCatalogUrl, {200, std::string(services::OfferCatalog::kMaxBytes + 1, ' ')});
    AssetHandle big = assets.LoadContentCatalogAsync(kCatalogUrl);
    web.Answer("https://cdn.test/missing.json", {404, ""});
    AssetHandle missing = assets.LoadContentCatalogAsync("https://cdn.test/missing.json");
    Step(3);
    EXPECT_EQ(big.Status(), AssetStatus::Failed);
    EXPECT_EQ(missing.Status(), AssetStatus::Failed);
    // The limit travels on the web request itself; the request looked at here is the latest one
    // made.
    EXPECT_EQ(web.Requests().back().maxBodyBytes, services::OfferCatalog::kMaxBytes);
}

TEST_F(AddressableAssetsTest, HooksRewriteAndSeeEveryRequestAndAreReplacedNotStacked) {
    // The catalog names files under a placeholder host; the URL hook maps them onto the real one.
    entries = json::array();
    File("s.e1", "view", view1, {"s.pic"});
    File("s.pic", "picture", png);
    // File has already registered the answers under the real host, and only the catalog entries
    // are changed here. Without the URL hook the fetches would go to a host for which no answer
    // was set.
    for (auto& e : entries) e["url"] = "https://placeholder.invalid/" + e["key"].get<std::string>();
    PublishCatalog();
    assets.SetUrlHook([](const std::string& url) {
        const std::string prefix = "https://placeholder.invalid/";
        // Searching backwards from position 0 makes this a test for the prefix. An address that
        // starts with the placeholder keeps its key and gets the real folder in front; others,
        // such as the catalog's own, pass through unchanged.
        return url.rfind(prefix, 0) == 0 ? "https://cdn.test/offers/" + url.substr(prefix.size()) : url;
    });
    int first = 0;
    assets.SetRequestHook([&](engine::WebRequest&) { ++first; });
    assets.SetRequestHook([](engine::WebRequest& r) { r.SetRequestHeader("Authorization", "Bearer t"); });
    LoadCatalog();
    AssetHandle h = assets.LoadTemplateAsync("s.e1");
    Step(3);
    ASSERT_EQ(h.Status(), AssetStatus::Succeeded) << h.Error();
    EXPECT_EQ(first, 0) << "the first request hook was replaced";
    // The catalog, the view and its picture.
    ASSERT_EQ(web.Requests().size(), 3u);
    for (auto& r : web.Requests()) {
        // The recorded addresses are the ones after rewriting, so no placeholder may be left among
        // them.
        EXPECT_EQ(r.url.rfind("https://cdn.test/offers/", 0), 0u) << r.url;
        ASSERT_TRUE(r.GetRequestHeader("Authorization")) << r.url;
    }
}

TEST_F(AddressableAssetsTest, AFailedInitialisationIsTriedAgainByTheNextCall) {
    assets.SetInitializationFails(true);
    // Both calls begin before the attempt has failed, so they share it: one counted attempt fails
    // the explicit initialisation and the load that depends on it.
    AssetHandle a = assets.InitializeAsync(), b = assets.LoadTemplateAsync("s.e1");
    Step(2);
    EXPECT_EQ(a.Status(), AssetStatus::Failed);
    EXPECT_EQ(b.Status(), AssetStatus::Failed);
    EXPECT_EQ(assets.InitializeCount(), 1);
    assets.SetInitializationFails(false);
    // A failure is not remembered as final, so this call makes a second attempt. After that one
    // succeeds, a further call completes without raising the count.
    AssetHandle c = assets.InitializeAsync();
    Step(2);
    EXPECT_EQ(c.Status(), AssetStatus::Succeeded);
    EXPECT_EQ(assets.InitializeCount(), 2);
    AssetHandle d = assets.InitializeAsync();
    Step(2);
    EXPECT_EQ(assets.InitializeCount(), 2) << "done once it succeeded";
}

TEST_F(AddressableAssetsTest, DownloadSizeAndOneUnionDownload) {
    LoadCatalog();
    AssetHandle size = assets.GetDownloadSizeAsync("s.e1");
    Step(2);
    ASSERT_EQ(size.Status(), AssetStatus::Succeeded);
    // The size covers the view and the picture it depends on, since neither is held yet.
    EXPECT_EQ(size.DownloadSize(), static_cast<int64_t>(view1.size() + png.size()));
    // The repeated key and the picture common to both views are merged, so each file is requested
    // once.
    AssetHandle all = assets.DownloadDependenciesAsync({"s.e1", "s.e2", "s.e1"});
    Step(3);
    ASSERT_EQ(all.Status(), AssetStatus::Succeeded) << all.Error();
    EXPECT_EQ(web.RequestCount(FileUrl("s.pic")), 1);
    EXPECT_EQ(web.RequestCount(FileUrl("s.e1")), 1);
    AssetHandle none = assets.GetDownloadSizeAsync("s.e2");
    Step(2);
    EXPECT_EQ(none.DownloadSize(), 0) << "everything is held";
    // This was the only handle holding files; the two size queries, never released here, keep
    // nothing held.
    assets.Release(all);
    EXPECT_FALSE(assets.IsHeld("s.pic"));
}
