// The offers package's asset service over the asset stand-in and the scripted web client.
#include "Zantu/ExternalOffers/Scripts/Assets/AddressableAssetService.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "Zantu/ExternalOffers/Scripts/Assets/GitHubAssetSource.h"
#include "Zantu/ExternalOffers/Scripts/Assets/LocalAssetSource.h"
#include "Zantu/ExternalOffers/Scripts/Assets/R2AssetSource.h"
#include "engine/Crypto.h"
#include "engine/FakeWebClient.h"
#include "support/EngineFixture.h"
#include "support/OffersTestSupport.h"

using namespace Zantu::ExternalOffers::Assets;
using nlohmann::json;

namespace {
using offerstest::BareView;
using offerstest::kBase;
const std::string kCatalog = kBase + "catalog.json";

}  // namespace

// Each test gets a scripted web client holding two views, a popup and a widget for s.e1, and a
// catalog that lists them. Tests change the catalog by editing entries and registering its text
// again.
class AddressableAssetServiceTest : public EngineTest {
protected:
    engine::FakeWebClient web{false};
    // Error kind and message of every report made by the services of this test, in order.
    std::vector<std::pair<std::string, std::string>> reports;
    json entries = json::array();

    void SetUp() override {
        EngineTest::SetUp();
        web.Install();
        services::AddressableAssets::Local().SetShippedCatalog("");
        Publish("s.e1", BareView("Popup_e1"));
        Publish("s.e1.widget", BareView("Widget_e1"));
        // Comes after both Publish calls because the answer is a fixed text made from the entries
        // present at this moment.
        web.Answer(kCatalog, {200, CatalogText()});
    }
    // Adds an entry and the matching answer. Size and hash are taken from the same bytes, so the
    // entry agrees with the download. The catalog already registered does not change: a test that
    // publishes more must answer kCatalog again.
    void Publish(const std::string& key, const std::string& bytes) {
        const std::string path = key + ".json";
        entries.push_back({{"key", key}, {"kind", "view"}, {"url", IRemoteAssetSource::PlaceholderPrefix() + path},
                           {"size", bytes.size()}, {"sha256", engine::crypto::ToHex(engine::crypto::Sha256(bytes))}});
        web.Answer(kBase + path, {200, bytes});
    }
    std::string CatalogText() const { return json{{"format", "offer-catalog/1"}, {"entries", entries}}.dump(); }
    std::unique_ptr<AddressableAssetService> Service(std::shared_ptr<IRemoteAssetSource> source) {
        auto s = std::make_unique<AddressableAssetService>(std::move(source), nullptr);
        // The callback holds this fixture by pointer, so a service must not outlive the test that
        // made it.
        s->ErrorReporter = [this](const std::string& k, const std::string& m) { reports.emplace_back(k, m); };
        return s;
    }
    // The default base with the path "offers" leads to kBase, where the answers are registered; a
    // test passes another base to make the source unusable.
    std::shared_ptr<R2AssetSource> R2(const std::string& base = "https://cdn.test") {
        return std::make_shared<R2AssetSource>(base, "offers", "catalog.json");
    }
};

TEST_F(AddressableAssetServiceTest, TwoLoadsOnAFreshServiceMakeOneCatalogRequest) {
    auto source = R2();
    source->SetToken("r2-token");
    auto service = Service(source);
    auto popup = service->LoadPopupAsync("s", "e1");
    // Started before any step, while the popup's load is still waiting for the catalog, so both
    // loads have to share one initialisation.
    auto widget = service->LoadWidgetAsync("s", "e1");
    Step(20);
    ASSERT_TRUE(popup.IsCompletedSuccessfully()) << popup.ErrorMessage();
    ASSERT_TRUE(widget.IsCompletedSuccessfully()) << widget.ErrorMessage();
    EXPECT_EQ(web.RequestCount(kCatalog), 1);
    EXPECT_EQ(popup.Result().Address(), "s.e1");
    EXPECT_EQ(widget.Result().Address(), "s.e1.widget");
    EXPECT_EQ(popup.Result().Template().name, "Popup_e1");
    // One catalog and two views. A fourth request would mean that something was fetched twice.
    ASSERT_EQ(web.Requests().size(), 3u);
    for (auto& r : web.Requests()) {
        // Searching backwards from position 0 can only match at the start, so this is a prefix
        // test.
        EXPECT_EQ(r.url.rfind(kBase, 0), 0u) << "placeholder URLs are fetched from the base: " << r.url;
        ASSERT_TRUE(r.GetRequestHeader("Authorization")) << r.url;
        EXPECT_EQ(*r.GetRequestHeader("Authorization"), "Bearer r2-token");
    }
    EXPECT_TRUE(reports.empty());

    auto& system = services::AddressableAssets::Local();
    service->Release(popup.Result());
    // Releasing the same handle again must not count. Without that guard the total below would be
    // 4, and a view still used elsewhere could be unloaded.
    service->Release(popup.Result());
    EXPECT_EQ(system.ReleaseCount(), 3) << "init, catalog and one release of the popup";
}

TEST_F(AddressableAssetServiceTest, AFailedCatalogIsReportedOncePerAttemptAndTriedAgain) {
    web.Answer(kCatalog, {500, "down"});
    auto service = Service(R2());
    auto a = service->LoadPopupAsync("s", "e1");
    // Joins the attempt already under way. Both loads fail, but they share one request and
    // therefore one report.
    auto b = service->LoadPopupAsync("s", "e1");
    Step(20);
    ASSERT_TRUE(a.IsFaulted());
    ASSERT_TRUE(b.IsFaulted());
    EXPECT_EQ(a.ErrorMessage(), "Failed to load content catalog: " + kCatalog);
    (void)b.ErrorMessage();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].first, "asset_catalog_unavailable");
    EXPECT_EQ(web.RequestCount(kCatalog), 1);

    // A failed attempt must not be remembered: with the catalog back, the same service makes a
    // second request and succeeds, and the number of reports stays at 1.
    web.Answer(kCatalog, {200, CatalogText()});
    auto c = service->LoadPopupAsync("s", "e1");
    Step(20);
    EXPECT_TRUE(c.IsCompletedSuccessfully());
    EXPECT_EQ(web.RequestCount(kCatalog), 2);
    EXPECT_EQ(reports.size(), 1u);

    web.Answer(kCatalog, {500, "down"});
    // The first service has its catalog by now, so a new one is needed to see failures again. Its
    // first two loads share an attempt and the third starts another: 1 + 1 + 1 = 3 reports.
    auto fresh = Service(R2());
    auto d = fresh->LoadPopupAsync("s", "e1"), e = fresh->LoadPopupAsync("s", "e1");
    Step(20);
    (void)d.ErrorMessage(), (void)e.ErrorMessage();
    auto f = fresh->LoadPopupAsync("s", "e1");
    Step(20);
    (void)f.ErrorMessage();
    EXPECT_EQ(reports.size(), 3u) << "one more per attempt";
}

TEST_F(AddressableAssetServiceTest, ABaseThatIsNotHttpsMakesNoRequest) {
    // Covers plain http, another scheme and no scheme at all. The failure is reported as an
    // unavailable catalog, just like a server error, but it is decided before anything is sent.
    for (const std::string& base : {std::string("http://cdn.test"), std::string("ftp://cdn.test"), std::string("cdn.test")}) {
        // Requests and reports are cleared for each base so that the counts below belong to this
        // base alone.
        web.ClearRequests();
        reports.clear();
        auto service = Service(R2(base));
        auto t = service->LoadPopupAsync("s", "e1");
        Step(20);
        ASSERT_TRUE(t.IsFaulted()) << base;
        (void)t.ErrorMessage();
        EXPECT_TRUE(web.Requests().empty()) << base;
        ASSERT_EQ(reports.size(), 1u) << base;
        EXPECT_EQ(reports[0].first, "asset_catalog_unavailable");
    }
}

TEST_F(AddressableAssetServiceTest, UnownedCatalogEntriesAreNotFetchedAndGetNoHeader) {
    entries = json::array();
    Publish("s.e1", BareView("Popup_e1"));
    // Only the URL is changed; size and hash still match what the other host would answer. The
    // load can therefore fail for one reason only, that the source does not own the address.
    entries[0]["url"] = "https://evil.example/s.e1.json";
    web.Answer("https://evil.example/s.e1.json", {200, BareView("Popup_e1")});
    // Registered again after the edit, since the answer from SetUp still carries the original URL.
    web.Answer(kCatalog, {200, CatalogText()});
    auto source = R2();
    source->SetToken("secret");
    auto service = Service(source);
    auto t = service->LoadPopupAsync("s", "e1");
    Step(20);
    EXPECT_TRUE(t.IsFaulted());
    // The catalog itself loaded, so the error names the asset's address and not the catalog.
    EXPECT_EQ(t.ErrorMessage(), "Failed to load asset at address: s.e1");
    EXPECT_EQ(web.RequestCount("https://evil.example/s.e1.json"), 0);
    for (auto& r : web.Requests())
        if (r.url.rfind(kBase, 0) != 0) {
            EXPECT_FALSE(r.GetRequestHeader("Authorization")) << r.url;
        }
}

TEST_F(AddressableAssetServiceTest, ALaterInitialisationReplacesTheHooks) {
    auto first = Service(R2());
    auto t1 = first->EnsureInitializedAsync();
    Step(20);
    ASSERT_TRUE(t1.IsCompletedSuccessfully());
    // The URL hooks belong to this shared system and not to a service, so the service initialised
    // last decides how every placeholder is resolved.
    auto& system = services::AddressableAssets::Local();
    const std::string placeholder = IRemoteAssetSource::PlaceholderPrefix() + "x.json";
    EXPECT_EQ(system.FetchUrl(placeholder), kBase + "x.json");

    const std::string raw = "https://raw.githubusercontent.com/o/r/main/";
    web.Answer(raw + "catalog.json", {200, CatalogText()});
    auto second = Service(std::make_shared<GitHubAssetSource>("o", "r", "main", "", "catalog.json", "gh"));
    auto t2 = second->EnsureInitializedAsync();
    Step(20);
    ASSERT_TRUE(t2.IsCompletedSuccessfully());
    EXPECT_EQ(system.FetchUrl(placeholder), raw + "x.json");
    // An empty result means that the URL is refused. Once the second source is in place, the first
    // one's addresses are foreign to it.
    EXPECT_EQ(system.FetchUrl(kBase + "x.json"), "") << "the first source's base is no longer fetched";
    // The latest request is the second service's catalog; its header has the GitHub form "token",
    // where the R2 source writes "Bearer".
    EXPECT_EQ(*web.Requests().back().GetRequestHeader("Authorization"), "token gh");
}

// A source without a catalog URL still counts as initialised. A missing view is then an ordinary
// load error and gives no report of an unavailable catalog.
TEST_F(AddressableAssetServiceTest, LocalSourceMakesNoCatalogRequest) {
    auto service = Service(std::make_shared<LocalAssetSource>());
    auto t = service->LoadPopupAsync("s", "e1");
    Step(20);
    EXPECT_TRUE(t.IsFaulted());
    EXPECT_EQ(t.ErrorMessage(), "Failed to load asset at address: s.e1");
    EXPECT_TRUE(web.Requests().empty());
    EXPECT_TRUE(reports.empty());
    EXPECT_TRUE(service->IsInitialized());
    const std::string placeholder = IRemoteAssetSource::PlaceholderPrefix() + "x.json";
    EXPECT_EQ(services::AddressableAssets::Local().FetchUrl(placeholder), placeholder) << "not rewritten";
}

TEST_F(AddressableAssetServiceTest, DownloadSizePreloadAndArgumentErrors) {
    auto service = Service(R2());
    auto size = service->GetPopupDownloadSizeAsync("s", "e1");
    Step(20);
    ASSERT_TRUE(size.IsCompletedSuccessfully()) << size.ErrorMessage();
    // The expected size is the byte count that Publish put into the catalog entry.
    EXPECT_EQ(size.Result(), static_cast<int64_t>(BareView("Popup_e1").size()));
    // The empty address is passed over and does not fail the whole preload; the two real views are
    // still fetched.
    auto pre = service->PreloadAsync(std::vector<std::string>{"", "s.e1", "s.e1.widget"});
    Step(20);
    EXPECT_TRUE(pre.IsCompletedSuccessfully());
    EXPECT_EQ(web.RequestCount(kBase + "s.e1.json"), 1);
    auto none = service->PreloadAsync(std::nullopt);
    // Checked without a step: no list means no work, so the task is complete on return. The empty
    // address below fails just as directly.
    EXPECT_TRUE(none.IsCompletedSuccessfully());
    auto empty = service->LoadAsync("");
    ASSERT_TRUE(empty.IsFaulted());
    EXPECT_EQ(empty.ErrorMessage(), "address must be non-empty. (Parameter 'address')");
    // The missing source is what throws. The helper Service passes null as the second argument too
    // and gets a working object.
    EXPECT_THROW(AddressableAssetService(nullptr, nullptr), std::invalid_argument);
}
