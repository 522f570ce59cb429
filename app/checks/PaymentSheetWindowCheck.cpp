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

enum class Step { Home, BuySheet, Paid, CancelSheet, Cancelled, Done };

// One step per window loop turn (frames stop while the sheet is up, turns do not).
struct Route : RouteSteps<Step> {
    int coinsBefore = 0;
    bool pausedUnderSheet = false, frozenUnderSheet = false, paid = false, cancelled = false, pictured = false;
    int frameAtSheet = 0;
    std::string picture;

    void Run() {
        ++turn;
        IAPManager& iap = IAPManager::Instance();
        switch (step) {
            case Step::Home: {
                if (!WindowCheckRun::HomeIsUp() || !iap.IsInitialized()) {
                    since = turn;
                    return;
                }
                if (turn < since + 30) return;
                coinsBefore = DataManager::Instance().Diamond();
                iap.Purchase("coin_package_1", IAPManager::PurchaseSource::Shop);
                frameAtSheet = engine::Time::frameCount();
                std::printf("purchase started: %d, store asked: %d, catalogue %zu, registered %zu, product %d\n",
                            iap.IsPurchaseInProgress(), services::PurchasingService::Local().InitiateCount(),
                            iap.ShopItemsDict().size(), services::PurchasingService::Local().Registered().size(),
                            (int)services::PurchasingService::Local().ProductWithId("coin_package_1").has_value());
                Next(Step::BuySheet);
                return;
            }
            case Step::BuySheet:
                if (!PaymentSheet::IsShowing()) return;
                if (turn == since + 20) {
                    pausedUnderSheet = engine::Application::isPaused();
                    frozenUnderSheet = engine::Time::frameCount() == frameAtSheet;
                    pictured = picture.empty() || WindowCheckRun::Picture(picture);
                    Click(TestInput::Find(PaymentSheetPanel::kBuyPath));
                    Next(Step::Paid);
                }
                return;
            case Step::Paid:
                if (turn < since + 60) return;
                paid = !PaymentSheet::IsShowing() && !engine::Application::isPaused() && !iap.IsPurchaseInProgress() &&
                       DataManager::Instance().Diamond() == coinsBefore + 1000;
                coinsBefore = DataManager::Instance().Diamond();
                iap.Purchase("coin_package_1", IAPManager::PurchaseSource::Shop);
                Next(Step::CancelSheet);
                return;
            case Step::CancelSheet:
                if (!PaymentSheet::IsShowing()) return;
                if (turn == since + 20) {
                    Click(TestInput::Find(PaymentSheetPanel::kCancelPath));
                    Next(Step::Cancelled);
                }
                return;
            case Step::Cancelled:
                if (turn < since + 60) return;
                cancelled = !PaymentSheet::IsShowing() && !iap.IsPurchaseInProgress() &&
                            DataManager::Instance().Diamond() == coinsBefore;
                Next(Step::Done);
                return;
            case Step::Done:
                window_input::Quit();
                return;
        }
    }
};

}  // namespace

int main(int argc, char** argv) {
    WindowCheckRun run("paysheet", WindowCheckRun::Player::PastTheGuide);
    if (!run.Boot()) return 2;
    PaymentSheet::Install();

    Route route;
    if (argc > 1) route.picture = argv[1];
    const int rc = run.Run(kFrames, [&route](int) { route.Run(); });

    std::printf("window ran: %d, last step: %d, paused under the sheet: %d, no frame under it: %d, picture: %d, paid: %d, "
                "cancelled: %d\n",
                rc, static_cast<int>(route.step), route.pausedUnderSheet, route.frozenUnderSheet, route.pictured, route.paid,
                route.cancelled);
    if (rc != 0) return 2;
    return route.pausedUnderSheet && route.frozenUnderSheet && route.pictured && route.paid && route.cancelled ? 0 : 1;
}
