#pragma once
// The purchase manager with the shipped item lists over the local store, on a fresh data folder,
// with a still device clock.  Launch() runs its first frame and the store's initialisation;
// Relaunch() quits in order and starts again on the same data folder (the store's account stays).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "Scenes/ProductCatalogue.h"
#include "Scripts/Ad/Model_Ad.h"
#include "Scripts/DataManager.h"
#include "Scripts/IAPCouponDataManager.h"
#include "Scripts/IAPManager.h"
#include "Scripts/TimerManager.h"
#include "engine/Clock.h"
#include "engine/PlayerPrefs.h"
#include "services/ObscuredPrefs.h"
#include "services/Purchasing.h"
#include "support/AnalyticsFixture.h"

class IAPTest : public AnalyticsTest {
protected:
    using Type = IAPManager::IAPProduct::Type;
    using Category = IAPManager::CustomProductType;
    using Reason = services::PurchaseFailureReason;
    using Outcome = services::LocalPurchasing::Outcome;

    static constexpr const char* kCoin1 = "coin_package_1";

    void SetUp() override {
        AnalyticsTest::SetUp();
        SetClock();
    }
    static void SetClock() {
        engine::Clock::SetManual(engine::DateTime(2026, 6, 1, 12, 0, 0, engine::DateTimeKind::Utc));
    }

    // The manager's first frame and the store's answer.
    IAPManager& Launch() {
        IAPManager& iap = IAPManager::Instance();
        ProductCatalogue::Install(iap);
        Step(5);
        return iap;
    }
    // Quits in order (both stores saved) and launches again on the same folder; after a crash
    // (`orderlyQuit` false) what is in memory is dropped unsaved.
    IAPManager& Relaunch(bool orderlyQuit = true) {
        Restart(orderlyQuit);
        return Launch();
    }
    // A reinstall: everything in the data folder but the store's account is gone, then a launch.
    IAPManager& Reinstall() {
        services::ObscuredPrefs::Flush();
        engine::PlayerPrefs::Flush();
        for (const auto& e : std::filesystem::directory_iterator(dir_))
            if (e.path().filename() != services::LocalPurchasing::kFileName) std::filesystem::remove_all(e.path());
        return Relaunch();
    }
    // The same up to the new manager's first frame (for subscribing before it).
    IAPManager& Restart(bool orderlyQuit = true) {
        if (orderlyQuit) {
            services::ObscuredPrefs::Save();
            engine::PlayerPrefs::Save();
        }
        services::ObscuredPrefs::Flush();
        engine::PlayerPrefs::Flush();
        // The store's account and its script live outside the app: they outlast the world's reset
        // (which drops both key-value stores unsaved and resets every stand-in).
        const services::LocalPurchasing store = Store();
        engine::Runtime::ResetForTests();
        Store() = store;
        SetClock();
        Store().Relaunch();
        auto& fb = FirebaseManager::Instance();
        fb.SetEnabled(false);
        fb.SetIsInitialized(true);
        fb.SetIsSyncWithAdjust(true);
        IAPManager& iap = IAPManager::Instance();
        ProductCatalogue::Install(iap);
        return iap;
    }
    static services::LocalPurchasing& Store() { return services::PurchasingService::Local(); }
    static DataManager& Data() { return DataManager::Instance(); }
    static IAPManager::ShopItem& Item(Category c, Type t) {
        IAPManager::ShopItem* item = IAPManager::Instance().FindShopItem(c, t);
        EXPECT_NE(item, nullptr);
        return *item;
    }
    static int Count(const std::string& name) {
        int n = 0;
        for (const auto& e : EventNames()) n += e == name;
        return n;
    }
    // The last event of that name (null when none).
    static nlohmann::json Last(const std::string& name) {
        nlohmann::json found;
        for (const auto& e : Events())
            if (e.value("name", "") == name) found = e;
        return found;
    }
    static bool MarkerUp() {
        const auto& list = Model_Ad::Instance().AdTypeFullScreenShowList();
        return std::find(list.begin(), list.end(), "IAP") != list.end();
    }
    // A trusted clock whose last synchronisation succeeded.
    static void Sync() { TimerManager::Instance().OnSyncSuccess(TimerManager::LocalTimeToUnixTimeMilliseconds()); }
    // An active holiday configuration of that design.
    static void SetHoliday(const std::string& design, int coins = 300, int hints = 5, int tickets = 10, int max = 1) {
        Data().GameStartConfigs().IapHolidayBundleConfig =
            DataManager::IapHolidayBundleConfig(true, design, "2026-05-01", "2026-07-01", hints, tickets, coins, max);
    }
};
