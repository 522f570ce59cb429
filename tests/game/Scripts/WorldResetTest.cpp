// The world's one reset (engine::Runtime::ResetForTests, also run by Shutdown) puts every static
// of the game and every service stand-in back to its first state: no test or tool keeps a list.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Scripts/Ad/AdMgr.h"
#include "Scripts/AdjustCtrl/AdjustCtrl.h"
#include "Scripts/AdventurePanelCtrl.h"
#include "Scripts/AdventureRewardPanelCtrl.h"
#include "Scripts/AdventureStartPanelCtrl.h"
#include "Scripts/DataManager.h"
#include "Scripts/HomeManager.h"
#include "Scripts/IAPCouponDataManager.h"
#include "Scripts/RewardedAdPort.h"
#include "Scripts/SettingCtrl.h"
#include "Scripts/StoreOpener.h"
#include "Scripts/ThemeManagement.h"
#include "engine/Runtime.h"
#include "services/AdMediation.h"
#include "services/Haptics.h"
#include "services/ObscuredPrefs.h"
#include "services/Purchasing.h"
#include "support/EngineFixture.h"

namespace {

// One static: how a test changes it and whether it reads as at launch.
struct Static {
    const char* name;
    std::function<void()> set;
    // Must be true at launch and false after `set`, so `set` has to write something other than the
    // starting value. For an entry with several fields it is true only when all of them are back.
    std::function<bool()> atStart;
};

// Builds a new table on each call. The entries hold no state of their own and act directly on the
// statics, so two tables made at different times see the same values.
std::vector<Static> Statics() {
    // The lambdas below capture this by value because they run after the function has returned; a
    // reference would dangle. Any value other than the zero vector would do.
    const engine::Vector3 somewhere{12, 34, 0};
    return {
        {"HomeManager::completeLevelCount", [] { HomeManager::completeLevelCount = 7; },
         [] { return HomeManager::completeLevelCount == 0; }},
        {"IAPCouponDataManager caches",
         [] {
             IAPCouponDataManager::IapCouponDiscountPercentCache = 40;
             IAPCouponDataManager::IapCouponDiscountExpireTimeCache = engine::DateTime(2026, 6, 1, 12, 0, 0);
             IAPCouponDataManager::CompleteLevelCount = 3;
         },
         [] {
             // One changed field is enough to make this false after `set`, but after the reset all
             // three must be back, so a single forgotten field fails the test.
             return IAPCouponDataManager::IapCouponDiscountPercentCache == 0 &&
                    IAPCouponDataManager::IapCouponDiscountExpireTimeCache == engine::DateTime::MinValue() &&
                    IAPCouponDataManager::CompleteLevelCount == 0;
         }},
        {"AdventureStartPanelCtrl",
         [=] {
             AdventureStartPanelCtrl::EndPosition = somewhere;
             // Even a callback that does nothing makes the std::function non-empty, which is what
             // the check looks at. The reset has to leave it empty.
             AdventureStartPanelCtrl::OnClosed = [] {};
         },
         [] { return AdventureStartPanelCtrl::EndPosition == engine::Vector3{} && !AdventureStartPanelCtrl::OnClosed; }},
        {"AdventureExpirePanelCtrl",
         [=] {
             AdventureExpirePanelCtrl::EndPosition = somewhere;
             AdventureExpirePanelCtrl::OnClosed = [] {};
         },
         [] { return AdventureExpirePanelCtrl::EndPosition == engine::Vector3{} && !AdventureExpirePanelCtrl::OnClosed; }},
        {"AdventureRewardPanelCtrl",
         [=] {
             AdventureRewardPanelCtrl::EndPosition = somewhere;
             AdventureRewardPanelCtrl::OnClosed = [] {};
         },
         [] { return AdventureRewardPanelCtrl::EndPosition == engine::Vector3{} && !AdventureRewardPanelCtrl::OnClosed; }},
        {"SettingCtrl::SettingButtonPosition", [=] { SettingCtrl::SettingButtonPosition = somewhere; },
         [] { return SettingCtrl::SettingButtonPosition == engine::Vector3{}; }},
        {"ThemeManagement theme try-on", [] { ThemeManagement::SetBallThemeExpIndex(3, 5); },
         [] { return ThemeManagement::ballThemeExpIndex == -1 && ThemeManagement::ballThemeTempIndex == -1; }},
        {"AdventurePanelCtrl::giftOffers",
         [] { AdventurePanelCtrl::giftOffers.tryGetReadyOffer = [](auto, auto&) { return true; }; },
         [] { return !AdventurePanelCtrl::giftOffers.tryGetReadyOffer && !AdventurePanelCtrl::giftOffers.showGiftPopup; }},
        {"DataManager sources",
         [] {
             // Only whether a function is held is compared, so the 9 returned here has no meaning
             // for the test.
             DataManager::AdventureRealLevelSource = [] { return 9; };
             DataManager::CoinCollectReporter = [] {};
             DataManager::FreeLiveHeartsClaimer = [] {};
             DataManager::NoForcedAdsStateReporter = [] {};
         },
         [] {
             return !DataManager::AdventureRealLevelSource && !DataManager::CoinCollectReporter &&
                    !DataManager::FreeLiveHeartsClaimer && !DataManager::NoForcedAdsStateReporter;
         }},
        {"AdMgr::fallbackPopupOpener", [] { AdMgr::fallbackPopupOpener = [](auto, float) { return true; }; },
         [] { return !AdMgr::fallbackPopupOpener; }},
        {"StoreOpener::startActivity", [] { StoreOpener::startActivity = [](const auto&) { return true; }; },
         [] { return !StoreOpener::startActivity; }},
        {"RewardedAdPort::script", [] { RewardedAdPort::script.isLoaded = [] { return true; }; },
         [] { return !RewardedAdPort::script.isLoaded && !RewardedAdPort::script.show; }},
        {"AdjustCtrl ids", [] { AdjustCtrl::Init(); }, [] { return !AdjustCtrl::IsInitRequested(); }},
        // Service stand-ins: one in place of the local one, or the local one changed.
        {"purchasing stand-in", [] { services::PurchasingService::Local().answers().restoreFails = true; },
         [] { return !services::PurchasingService::Local().answers().restoreFails; }},
        {"haptics stand-in", [] { services::Haptics::Local().SetSupported(false); },
         [] { return services::Haptics::Local().IsSupported(); }},
        {"obscured store",
         [] { services::ObscuredPrefs::SetStore(std::make_shared<services::LocalObscuredStore>()); },
         [] { return &services::ObscuredPrefs::Store() == &services::ObscuredPrefs::Local(); }},
    };
}

}  // namespace

class WorldResetTest : public EngineTest {};

TEST_F(WorldResetTest, EveryStaticOfTheGameAndEveryStandInIsBackAtItsStart) {
    // Entries are taken one at a time with a reset after each, so a failure is traced to one name.
    // The checks are EXPECTs, so one broken static does not hide the ones after it.
    for (const Static& s : Statics()) {
        SCOPED_TRACE(s.name);
        // Also fails if an earlier test, or the reset after an earlier entry, left this static
        // changed.
        EXPECT_TRUE(s.atStart()) << "at launch";
        s.set();
        // Shows that `set` really had an effect. Without it, an entry whose `set` did nothing
        // would pass the last check even if the reset ignored that static.
        EXPECT_FALSE(s.atStart()) << "the test changes it";
        engine::Runtime::ResetForTests();
        EXPECT_TRUE(s.atStart()) << "after the world's reset";
    }
}

TEST_F(WorldResetTest, ShutdownResetsThemToo) {
    // Here everything is changed at once before a single shutdown, unlike the test above, so the
    // reset must also cope with all the statics changed together.
    for (const Static& s : Statics()) s.set();
    engine::Runtime::Shutdown();
    // This is a second table, but it reads the same statics that the first one changed. The name
    // is given in the message because there is no trace scope here.
    for (const Static& s : Statics()) EXPECT_TRUE(s.atStart()) << s.name;
    engine::Runtime::ResetForTests();  // the quit state back for the next test
}
