// Under a display (a virtual one in the test run): opens the game's window on a fresh data folder
// of a player past the guide and, once the home panel is up, starts a coin-pack purchase.  The
// store's payment sheet comes up over the game and pauses it (no frame runs, the game is told it
// is paused); a picture of it is written to the path given as the first argument.  Buy, clicked
// through the window's own event queue, resumes and pays the coins; a second purchase is
// cancelled on the sheet and pays nothing.  Exit code 0 when all of that held, 1 when not, 2 when
// the window could not run.
#include <cstdio>
#include <string>

#include "../PaymentSheet.h"
#include "Scenes/PaymentSheetPanel.h"
#include "Scripts/DataManager.h"
#include "Scripts/IAPManager.h"
#include "RouteTable.h"
#include "WindowCheckRun.h"
#include "WindowInput.h"
#include "engine/Application.h"
#include "engine/Time.h"
#include "engine/ui/TestInput.h"
#include "services/Purchasing.h"

namespace {

using engine::ui::TestInput;
using window_input::Click;

constexpr int kFrames = 3600;

// One step per window loop turn (frames stop while the sheet is up, turns do not).
struct Route {
    int coinsBefore = 0;
    bool pausedUnderSheet = false, frozenUnderSheet = false, paid = false, cancelled = false, pictured = false;
    int frameAtSheet = 0;
    std::string picture;

    Route() = default;
    Route(const Route&) = delete;  // the steps point at this route

    static IAPManager& Iap() { return IAPManager::Instance(); }
    std::string StartPurchase() {
        coinsBefore = DataManager::Instance().Diamond();
        Iap().Purchase("coin_package_1", IAPManager::PurchaseSource::Shop);
        frameAtSheet = engine::Time::frameCount();
        std::printf("purchase started: %d, store asked: %d, catalogue %zu, registered %zu, product %d\n",
                    Iap().IsPurchaseInProgress(), services::PurchasingService::Local().InitiateCount(),
                    Iap().ShopItemsDict().size(), services::PurchasingService::Local().Registered().size(),
                    (int)services::PurchasingService::Local().ProductWithId("coin_package_1").has_value());
        return "";
    }
    std::string BuyUnderTheSheet() {
        pausedUnderSheet = engine::Application::isPaused();
        frozenUnderSheet = engine::Time::frameCount() == frameAtSheet;
        pictured = picture.empty() || WindowCheckRun::Picture(picture);
        Click(TestInput::Find(PaymentSheetPanel::kBuyPath));
        return "";
    }
    std::string CheckPaidThenBuyAgain() {
        paid = !PaymentSheet::IsShowing() && !engine::Application::isPaused() && !Iap().IsPurchaseInProgress() &&
               DataManager::Instance().Diamond() == coinsBefore + 1000;
        coinsBefore = DataManager::Instance().Diamond();
        Iap().Purchase("coin_package_1", IAPManager::PurchaseSource::Shop);
        return "";
    }
    std::string CheckCancelled() {
        cancelled = !PaymentSheet::IsShowing() && !Iap().IsPurchaseInProgress() && DataManager::Instance().Diamond() == coinsBefore;
        return "";
    }

    RouteTable steps{{
        {.name = "home",
         .until = [] { return WindowCheckRun::HomeIsUp() && Iap().IsInitialized(); },
         .restart = true,
         .settle = 30,
         .act = [this] { return StartPurchase(); }},
        {.name = "buy-sheet", .until = PaymentSheet::IsShowing, .settle = 20, .act = [this] { return BuyUnderTheSheet(); }},
        {.name = "paid", .settle = 60, .act = [this] { return CheckPaidThenBuyAgain(); }},
        {.name = "cancel-sheet",
         .until = PaymentSheet::IsShowing,
         .settle = 20,
         .act =
             [] {
                 Click(TestInput::Find(PaymentSheetPanel::kCancelPath));
                 return "";
             }},
        {.name = "cancelled", .settle = 60, .act = [this] { return CheckCancelled(); }},
    }};
};

}  // namespace

int main(int argc, char** argv) {
    WindowCheckRun run("paysheet", WindowCheckRun::Player::PastTheGuide);
    if (!run.Boot()) return 2;
    PaymentSheet::Install();

    Route route;
    if (argc > 1) route.picture = argv[1];
    const int rc = run.Run(kFrames, [&route](int) {
        if (route.steps.Run()) window_input::Quit();
    });

    std::printf("window ran: %d, last step: %s, paused under the sheet: %d, no frame under it: %d, picture: %d, paid: %d, "
                "cancelled: %d\n",
                rc, route.steps.StepName(), route.pausedUnderSheet, route.frozenUnderSheet, route.pictured, route.paid,
                route.cancelled);
    if (rc != 0) return 2;
    return route.pausedUnderSheet && route.frozenUnderSheet && route.pictured && route.paid && route.cancelled ? 0 : 1;
}
