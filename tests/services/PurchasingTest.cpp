/*
 * Plays a game's dealings with the local store and checks what reaches its listener. The fixture
 * gives each test a data folder of its own. A test initialises the store with a Listener and the
 * products on sale, starts a purchase or a restore, then advances frames with Step, because the
 * answers arrive some frames after the call. Relaunch stands for a new start of the game and is
 * followed by a new Initialize with a new listener, so what that listener is handed shows what
 * outlived the old run.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <vector>

#include <sys/stat.h>

#include "engine/Debug.h"

#include "engine/Application.h"
#include "services/Purchasing.h"
#include "support/EngineFixture.h"

using namespace services;

namespace {

// Records what the store hands it and answers as told.
struct Listener : IStoreListener {
    void OnInitialized() override { ++initialized; }
    void OnInitializeFailed(InitializationFailureReason, const std::string&) override { ++initFailed; }
    // The return value is the confirmation: Complete closes the transaction, while Pending leaves
    // it open to be delivered again after a relaunch. The product is copied, so a test can compare
    // its receipt and id later.
    PurchaseProcessingResult ProcessPurchase(const StoreProduct& p) override {
        processed.push_back(p);
        return answer;
    }
    void OnPurchaseFailed(const StoreProduct& p, PurchaseFailureReason r) override { failed.push_back({p.definition.id, r}); }
    void OnPurchaseDeferred(const StoreProduct& p) override { deferred.push_back(p.definition.id); }

    int initialized = 0, initFailed = 0;
    PurchaseProcessingResult answer = PurchaseProcessingResult::Complete;
    std::vector<StoreProduct> processed;
    std::vector<std::pair<std::string, PurchaseFailureReason>> failed;
    std::vector<std::string> deferred;
};

class PurchasingTest : public EngineTest {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/ballsort-purchasing-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        // Set before the base set-up runs, so that whatever starts there already sees the new
        // folder as the data path.
        engine::Application::SetPersistentDataPath(dir_);
        EngineTest::SetUp();
    }
    void TearDown() override {
        EngineTest::TearDown();
        std::filesystem::remove_all(dir_);
    }
    LocalPurchasing& Store() { return PurchasingService::Local(); }
    // Steps four frames, one more than the three the initialisation test needs for its answer. The
    // listener is called through this pointer on later frames, so it has to outlive them.
    void Init(Listener& l) {
        Store().Initialize(&l, {{"coins", StoreProductType::Consumable}, {"no_ads", StoreProductType::NonConsumable}});
        Step(4);
    }
    std::string dir_;
};

TEST_F(PurchasingTest, InitialisationAnswersLaterWithPricesOrFails) {
    Listener l;
    Store().SetProduct("no_ads", {false, {"4,99 €", 4.99, "EUR"}});
    Store().Initialize(&l, {{"coins", StoreProductType::Consumable}, {"no_ads", StoreProductType::NonConsumable}});
    // Two frames bring no answer and no products; the third brings both. Code that reads prices
    // before OnInitialized finds none.
    Step(2);
    EXPECT_EQ(l.initialized, 0);
    EXPECT_TRUE(Store().AllProducts().empty());
    Step(1);
    ASSERT_EQ(l.initialized, 1);
    auto p = Store().ProductWithId("no_ads");
    ASSERT_TRUE(p);
    EXPECT_FALSE(p->availableToPurchase);
    EXPECT_EQ(p->metadata.localizedPriceString, "4,99 €");
    EXPECT_EQ(Store().AllProducts().size(), 2u);

    Store().Relaunch();
    Store().answers().initFailure = InitializationFailureReason::PurchasingUnavailable;
    Listener l2;
    Init(l2);
    EXPECT_EQ(l2.initFailed, 1);
    EXPECT_FALSE(Store().HasRestoreExtension());
}

TEST_F(PurchasingTest, PaidPurchaseCarriesNestedReceiptAndIsRedeliveredUntilConfirmed) {
    Listener l;
    Init(l);
    l.answer = PurchaseProcessingResult::Pending;
    Store().InitiatePurchase("coins");
    Step(4);
    ASSERT_EQ(l.processed.size(), 1u);
    // This reference into l's list stays valid because later deliveries go to l2 and l3, so the
    // vector does not grow again.
    const StoreProduct& p = l.processed[0];
    EXPECT_FALSE(p.transactionID.empty());
    // The receipt holds JSON text inside JSON text: Payload is a string with an object in it,
    // whose json is again a string with the object that carries purchaseToken. Each layer has to
    // be taken out as a string and parsed by itself.
    auto receipt = nlohmann::json::parse(p.receipt);
    auto payload = nlohmann::json::parse(receipt["Payload"].get<std::string>());
    auto inner = nlohmann::json::parse(payload["json"].get<std::string>());
    EXPECT_FALSE(inner["purchaseToken"].get<std::string>().empty());

    // Unconfirmed: the next launch delivers it again; confirmed, never again.
    Store().Relaunch();
    // l2 answers Complete by default, so this redelivery is also the confirmation. The transaction
    // id stays the same, which lets a game recognise a purchase it has already granted.
    Listener l2;
    Init(l2);
    ASSERT_EQ(l2.processed.size(), 1u);
    EXPECT_EQ(l2.processed[0].transactionID, p.transactionID);
    Store().Relaunch();
    Listener l3;
    Init(l3);
    EXPECT_TRUE(l3.processed.empty());
    EXPECT_EQ(Store().PaidCount("coins"), 1);
}

TEST_F(PurchasingTest, OwnedNonConsumableIsRefusedAndRestoredAfterAReinstall) {
    Listener l;
    Init(l);
    Store().InitiatePurchase("no_ads");
    Step(4);
    ASSERT_EQ(l.processed.size(), 1u);
    Store().InitiatePurchase("no_ads");
    Step(4);
    ASSERT_EQ(l.failed.size(), 1u);
    EXPECT_EQ(l.failed[0].second, PurchaseFailureReason::DuplicateTransaction);

    // Only the account file survives a reinstall.
    for (const auto& e : std::filesystem::directory_iterator(dir_))
        if (e.path().filename() != LocalPurchasing::kFileName) std::filesystem::remove_all(e.path());
    Store().Relaunch();
    Listener l2;
    // Initialising alone brings nothing back, because the purchase was confirmed before the
    // reinstall. RestoreTransactions hands it over through ProcessPurchase, like a new purchase;
    // its callback only tells whether the restore went through.
    Init(l2);
    EXPECT_TRUE(l2.processed.empty());
    bool ok = false;
    Store().RestoreTransactions([&](bool success, const std::string&) { ok = success; });
    Step(4);
    EXPECT_TRUE(ok);
    ASSERT_EQ(l2.processed.size(), 1u);
    EXPECT_EQ(l2.processed[0].definition.id, "no_ads");

    Store().answers().restoreFails = true;
    // ok is still true from the restore above, so it turns false only if the second callback
    // reports failure; answered tells a failed restore from an unanswered one.
    bool answered = false;
    Store().RestoreTransactions([&](bool success, const std::string&) { answered = true, ok = success; });
    Step(4);
    EXPECT_TRUE(answered);
    EXPECT_FALSE(ok);
}

TEST_F(PurchasingTest, ScriptedOutcomesFailDeferAndNeverAnswer) {
    Listener l;
    Init(l);
    // Scripts are used up in order, one for each purchase: the first is declined, the second
    // deferred, the third left unanswered. InitiateCount takes in all three, while PaidCount stays
    // 0 because none was paid.
    Store().ScriptNextPurchase({LocalPurchasing::Outcome::Fail, PurchaseFailureReason::PaymentDeclined});
    Store().ScriptNextPurchase({LocalPurchasing::Outcome::Deferred});
    Store().ScriptNextPurchase({LocalPurchasing::Outcome::NeverAnswer});
    Store().InitiatePurchase("coins");
    Store().InitiatePurchase("coins");
    Store().InitiatePurchase("coins");
    Step(4);
    ASSERT_EQ(l.failed.size(), 1u);
    EXPECT_EQ(l.failed[0].second, PurchaseFailureReason::PaymentDeclined);
    EXPECT_EQ(l.deferred, std::vector<std::string>{"coins"});
    EXPECT_TRUE(l.processed.empty());
    EXPECT_EQ(Store().InitiateCount(), 3);
    EXPECT_EQ(Store().PaidCount("coins"), 0);

    // The deferred payment goes through at a later launch.
    Store().PayDeferred();
    Store().Relaunch();
    Listener l2;
    Init(l2);
    // One delivery only: the deferred purchase is now paid, while the declined and the unanswered
    // ones left nothing to deliver.
    ASSERT_EQ(l2.processed.size(), 1u);
    EXPECT_EQ(Store().PaidCount("coins"), 1);
}

TEST_F(PurchasingTest, PaymentSheetAnswersBuyOrCancel) {
    Listener l;
    Init(l);
    std::function<void(bool)> answer;
    // With a sheet set, the store waits for its answer, which is kept here so the test can cancel
    // or buy when it likes. The sheet opens within InitiatePurchase, before any Step; otherwise
    // answer would still be empty when it is called below.
    Store().SetPaymentSheet([&](const StoreProduct&, std::function<void(bool)> a) { answer = std::move(a); });
    Store().InitiatePurchase("coins");
    EXPECT_TRUE(Store().IsSheetShowing());
    answer(false);
    Step(4);
    ASSERT_EQ(l.failed.size(), 1u);
    EXPECT_EQ(l.failed[0].second, PurchaseFailureReason::UserCancelled);
    Store().InitiatePurchase("coins");
    answer(true);
    Step(4);
    EXPECT_EQ(l.processed.size(), 1u);
}

// The store's price text for an amount: two decimals with a point, the currency's sign or code.
TEST_F(PurchasingTest, PriceTextShowsTwoDecimalsAndTheCurrency) {
    // USD, EUR and GBP put a sign before the amount, while CHF follows it as a code after a space.
    // 1234.5 becomes $1234.50, with no thousands separator.
    struct Case {
        double amount;
        const char* currency;
        const char* text;
    } cases[] = {{4.99, "USD", "$4.99"}, {5, "EUR", "\u20ac5.00"}, {0.5, "GBP", "\u00a30.50"}, {12.3, "CHF", "12.30 CHF"},
                 {1234.5, "USD", "$1234.50"}};
    for (const Case& c : cases) EXPECT_EQ(LocalPurchasing::PriceText(c.amount, c.currency), c.text) << c.amount << c.currency;
}

// Without a file the store sells at its own list, titled; an id it does not list is sold at the
// unlisted price under its id.  A test's price keeps the listed title.
TEST_F(PurchasingTest, ProductsCarryTheListedTitleAndPrice) {
    Listener l;
    // Gives a price text, an amount and a currency but no title, so "3,000 Coins" has to come from
    // the store's own list.
    Store().SetProduct("coin_package_2", {true, {"$0.10", 0.10, "USD"}});
    Store().Initialize(&l, {{"coin_package_1", StoreProductType::Consumable},
                            {"coin_package_2", StoreProductType::Consumable},
                            {"mystery", StoreProductType::Consumable}});
    Step(4);
    const auto listed = LocalPurchasing::BuiltInPriceList().at("coin_package_1");
    auto one = Store().ProductWithId("coin_package_1");
    ASSERT_TRUE(one);
    EXPECT_EQ(one->metadata.localizedPriceString, listed.localizedPriceString);
    EXPECT_EQ(one->metadata.localizedPrice, listed.localizedPrice);
    EXPECT_EQ(one->metadata.localizedTitle, "1,000 Coins");
    auto two = Store().ProductWithId("coin_package_2");
    EXPECT_EQ(two->metadata.localizedPriceString, "$0.10");
    EXPECT_EQ(two->metadata.localizedTitle, "3,000 Coins");
    auto other = Store().ProductWithId("mystery");
    EXPECT_EQ(other->metadata.localizedPrice, LocalPurchasing::kUnlistedPrice);
    EXPECT_EQ(other->metadata.localizedTitle, "mystery");
}

// "prices.json" in the data folder lists prices over the built-in ones, read at each
// initialisation; anything else in it, or in its place, is logged and the built-in list stands.
TEST_F(PurchasingTest, ThePriceFileOverridesTheListOrIsRefusedWhole) {
    const std::string path = dir_ + "/" + LocalPurchasing::kPriceFileName;
    const auto builtIn = LocalPurchasing::BuiltInPriceList();
    auto initWith = [&](const std::function<void()>& make) {
        // Clears whatever the case before left here, be it a file, a folder, a FIFO or a link. The
        // captured log is emptied after make, so a warning found later comes from this
        // initialisation.
        std::filesystem::remove_all(path);
        make();
        engine::Debug::ClearCaptured();
        Store().Relaunch();
        Listener l;
        Store().Initialize(&l, {{"coin_package_1", StoreProductType::Consumable},
                                {"no_forced_ads", StoreProductType::NonConsumable},
                                {"seasonal", StoreProductType::Consumable}});
        Step(4);
    };
    // Returns the writing as a step for initWith to run later; text is captured by copy because
    // the argument is gone by then.
    auto write = [&](const std::string& text) { return [&, text] { std::ofstream(path) << text; }; };

    initWith(write(R"({"coin_package_1": {"price": 2.49},
                       "no_forced_ads": {"price": 5.5, "currency": "EUR", "title": "No Ads Forever"},
                       "seasonal": {"price": 3, "title": "Seasonal Pack"}})"));
    EXPECT_FALSE(engine::Debug::CapturedContains(engine::LogType::Warning, "prices.json"));
    EXPECT_EQ(Store().ProductWithId("coin_package_1")->metadata.localizedPriceString, "$2.49");
    EXPECT_EQ(Store().ProductWithId("coin_package_1")->metadata.localizedTitle, "1,000 Coins") << "the listed title stays";
    const auto noAds = Store().ProductWithId("no_forced_ads")->metadata;
    EXPECT_EQ(noAds.localizedPriceString, "\u20ac5.50");
    EXPECT_EQ(noAds.isoCurrencyCode, "EUR");
    EXPECT_EQ(noAds.localizedTitle, "No Ads Forever");
    EXPECT_EQ(Store().ProductWithId("seasonal")->metadata.localizedTitle, "Seasonal Pack");
    EXPECT_EQ(Store().Listed("coin_package_2").localizedPriceString, builtIn.at("coin_package_2").localizedPriceString)
        << "ids the file leaves out keep their built-in price";

    struct Case {
        const char* name;
        std::function<void()> make;
        const char* says;
    };
    const std::string deep = std::string(1000, '[') + std::string(1000, ']');
    // A valid price file for the link case to point at: were the link followed, coin_package_1
    // would be read at 0.01.
    std::ofstream(dir_ + "/elsewhere.json") << R"({"coin_package_1": {"price": 0.01}})";
    // Each case names words its warning must hold. The one with a new id pairs a good
    // coin_package_1 entry with a faulty seasonal one, so the price check below shows that the
    // good entry is dropped too. A plain open of the FIFO for reading would hang the test, as no
    // writer ever comes.
    const std::vector<Case> refused = {
        {"not JSON", write("{\"coin_package_1\": "), "is not valid JSON"},
        {"an array", write("[1]"), "is not a JSON object but array"},
        {"too deep", write("{\"a\": " + deep + "}"), "nesting deeper than"},
        {"entry not an object", write(R"({"coin_package_1": 2.49})"), "entry \"coin_package_1\" is not an object"},
        {"price a text", write(R"({"coin_package_1": {"price": "2.49"}})"), "has no \"price\" number"},
        {"price zero", write(R"({"coin_package_1": {"price": 0}})"), "has a price outside"},
        {"price negative", write(R"({"coin_package_1": {"price": -1}})"), "has a price outside"},
        {"price huge", write(R"({"coin_package_1": {"price": 100000}})"), "has a price outside"},
        {"currency lower case", write(R"({"coin_package_1": {"price": 1, "currency": "usd"}})"), "three capital letters"},
        {"currency too long", write(R"({"coin_package_1": {"price": 1, "currency": "EURO"}})"), "three capital letters"},
        {"title a number", write(R"({"coin_package_1": {"price": 1, "title": 7}})"), "\"title\" that is not a text"},
        {"new id without a title", write(R"({"coin_package_1": {"price": 1}, "seasonal": {"price": 3}})"), "needs a \"title\""},
        {"a folder", [&] { std::filesystem::create_directory(path); }, "is a folder"},
        {"a FIFO", [&] { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }, "is a FIFO"},
        {"a link", [&] { std::filesystem::create_symlink(dir_ + "/elsewhere.json", path); }, "is a symbolic link"},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.name);
        initWith(c.make);
        EXPECT_TRUE(engine::Debug::CapturedContains(engine::LogType::Warning, c.says));
        EXPECT_TRUE(engine::Debug::CapturedContains(engine::LogType::Warning, "the built-in prices are used"));
        EXPECT_EQ(Store().ProductWithId("coin_package_1")->metadata.localizedPriceString,
                  builtIn.at("coin_package_1").localizedPriceString);
        // "seasonal" is not a built-in id, so without the file its title falls back to the id
        // itself.
        EXPECT_EQ(Store().ProductWithId("seasonal")->metadata.localizedTitle, "seasonal") << "no entry of a refused file is kept";
    }
}

// A process forked after purchases (a test's killed child, a crash reporter) makes transaction ids
// and tokens of its own: none repeats the parent's next ones or a sibling's, so no purchase is
// mistaken for one already granted.
TEST_F(PurchasingTest, ForkedChildrenNeverRepeatTransactionIds) {
    Listener l;
    Init(l);
    Store().InitiatePurchase("coins");
    Step(4);
    ASSERT_EQ(l.processed.size(), 1u);
    std::vector<std::string> ids{l.processed[0].transactionID};
    for (int child = 0; child < 3; ++child) {
        int out[2];
        ASSERT_EQ(::pipe(out), 0);
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(out[0]);
            // The child buys in its own copy of the store and the listener, so its purchase is the
            // second in l.processed. It leaves through _exit so that TearDown does not run in it
            // and remove the folder the parent still uses.
            Store().InitiatePurchase("coins");
            Step(4);
            const std::string id = l.processed.size() == 2 ? l.processed[1].transactionID : "";
            const bool sent = ::write(out[1], id.data(), id.size()) == static_cast<ssize_t>(id.size());
            ::_exit(sent && !id.empty() ? 0 : 3);
        }
        ::close(out[1]);
        char buffer[128];
        // The parent has closed its own write end by now; were it still open, a child that died
        // without writing would leave this read waiting for ever.
        const ssize_t n = ::read(out[0], buffer, sizeof buffer);
        ::close(out[0]);
        int status = 0;
        // Each child ends before the next fork, so the siblings start from the same parent state.
        // A counter merely copied by the fork would give them all the same next id.
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        // A failed read returns -1, which would become a huge length as a size_t, so it counts as
        // 0.
        ids.emplace_back(buffer, static_cast<size_t>(n > 0 ? n : 0));
    }
    Store().InitiatePurchase("coins");
    Step(4);
    ASSERT_EQ(l.processed.size(), 2u);
    ids.push_back(l.processed[1].transactionID);
    std::set<std::string> distinct(ids.begin(), ids.end());
    EXPECT_EQ(distinct.size(), ids.size()) << ::testing::PrintToString(ids);
}

}  // namespace
