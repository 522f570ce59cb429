// Under a display (a virtual one in the test run): opens the game's window on a fresh data folder
// of a player past the guide and buys a coin pack at the store stand-in's listed price with clicks
// fed into the window's own event queue: Play on the home panel, the play screen's store button,
// the first coin pack's price button.  The store's cards show the stand-in's price list (the three
// coin packs priced apart there); the click brings the pending overlay, then the payment sheet
// over it with the pack's title and listed price; Buy on the sheet brings the thank-you package,
// and the store's coin counter counts up to the new balance, the pack's coins paid.  Pictures of the store and of the sheet go to the folder given as the first
// argument.  Exit code 0 when all of that held, 1 when not, 2 when the window could not run.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "../PaymentSheet.h"
#include "Scenes/PaymentSheetPanel.h"
#include "Scripts/DataManager.h"
#include "Scripts/IAPManager.h"
#include "Scripts/IAPStoreManager.h"
#include "Scripts/ScenePlayManager.h"
#include "RouteTable.h"
#include "WindowCheckRun.h"
#include "WindowInput.h"
#include "engine/ui/TestInput.h"
#include "engine/ui/Text.h"
#include "services/Purchasing.h"

namespace {

using window_input::Click;
using window_input::Shown;

constexpr int kTurns = 3600;
constexpr int kSettle = 30;
constexpr int kPackCoins = 1000;  // the first coin pack of the catalogue

// The three coin packs, each at its own price in the stand-in's list, so a card showing another's shows.
const char* const kPackIds[] = {"coin_package_1", "coin_package_2", "coin_package_3"};

services::StoreProductMetadata Listed(const char* id) { return services::PurchasingService::Local().Listed(id); }
std::string SheetText(const char* path) {
    const engine::GameObject* go = engine::ui::TestInput::Find(path);
    const engine::Text* text = go ? go->GetComponent<engine::Text>() : nullptr;
    return text ? text->text() : "<none>";
}

bool Picture(const std::string& folder, const char* name) {
    return folder.empty() || WindowCheckRun::Picture(folder + "/" + name);
}

bool Shown(engine::GameObject* go) { return go && go->activeInHierarchy(); }

// The route, one step per window loop turn (frames stop while the payment sheet is up, turns do not).
struct Route {
    int coinsBefore = 0;
    std::string folder;
    bool pricesShown = false, sheetPriced = false, pendingSeen = false, pendingUnderSheet = false, packageSeen = false, countedUp = false,
         paid = false, pictured = true;
    std::set<std::string> counterValues;

    Route() = default;
    Route(const Route&) = delete;  // the steps point at this route

    static IAPStoreManager* Store() { return IAPStoreManager::instance(); }
    static bool Playing() {
        const ScenePlayManager* driver = ScenePlayManager::Instance();
        return driver && driver->State() == ScenePlayManager::GameState::PLAY_GAME;
    }

    // The store's cards show the stand-in's prices; a picture, then the first coin pack clicked.
    std::string BuyFirstPack() {
        const auto& cards = Store()->HandedParts().storeConsumableCardList;
        pricesShown = cards.size() == 3;
        for (size_t i = 0; pricesShown && i < cards.size(); ++i) {
            const engine::Text* price = cards[i].priceText.Get();
            const std::string listed = Listed(kPackIds[i]).localizedPriceString;
            pricesShown = Shown(cards[i].enableShowPair.Get()) && price && price->text() == listed;
            if (!pricesShown) std::printf("coin pack %zu shows \"%s\", the store lists it at %s\n", i + 1,
                                          price ? price->text().c_str() : "<none>", listed.c_str());
        }
        pictured = Picture(folder, "store_window.png") && pictured;
        coinsBefore = DataManager::Instance().Diamond();
        if (cards.empty() || !Click(cards[0].buyButton->gameObject())) return "no coin pack to click";
        return "";
    }
    // The sheet shows the pack's title and listed price; a picture, then Buy.
    std::string BuyOnTheSheet() {
        pictured = Picture(folder, "store_window_sheet.png") && pictured;
        sheetPriced = SheetText(PaymentSheetPanel::kTitlePath) == Listed(kPackIds[0]).localizedTitle &&
                      SheetText(PaymentSheetPanel::kPricePath) == Listed(kPackIds[0]).localizedPriceString;
        std::printf("the sheet shows \"%s\" at \"%s\"\n", SheetText(PaymentSheetPanel::kTitlePath).c_str(),
                    SheetText(PaymentSheetPanel::kPricePath).c_str());
        return Click(PaymentSheetPanel::kBuyPath) ? "" : "no Buy button on the sheet";
    }
    // The store's coin counter while the package is up: some value between the old and the new balance.
    bool CountedUpToTheEnd() {
        const int after = DataManager::Instance().Diamond();
        const std::string shown = Store()->HandedParts().storeTopPropInfo.coinText->text();
        counterValues.insert(shown);
        const long long value = std::atoll(shown.c_str());
        if (value > coinsBefore && value < after) countedUp = true;
        return !Shown(Store()->HandedParts().iapPurchasePanel.Get()) || steps.Elapsed() >= 600;
    }
    std::string CheckPaid() {
        const int after = DataManager::Instance().Diamond();
        paid = after == coinsBefore + kPackCoins && Store()->HandedParts().storeTopPropInfo.coinText->text() == std::to_string(after) &&
               !PaymentSheet::IsShowing() && !IAPManager::Instance().IsPurchaseInProgress();
        return "";
    }

    RouteTable steps{{
        {.name = "home",
         .until = [] { return WindowCheckRun::HomeIsUp() && IAPManager::Instance().IsInitialized(); },
         .restart = true,
         .settle = kSettle,
         .act = [] { return Click("Canvas/IMG_Home/BUT_Classic") ? "" : "no Play button on the home panel"; }},
        {.name = "play",
         .until = Playing,
         .restart = true,
         .settle = kSettle,
         .act = [] { return Click("Canvas/IMG_PlayUI/BUT_Store") ? "" : "no store button on the play screen"; }},
        // The settling lets the cards' 200 ms refresh run.
        {.name = "store",
         .until = [] { return Store() && Shown(Store()->HandedParts().iapStorePanel.Get()); },
         .settle = kSettle,
         .limit = 120,
         .late = "the store did not open",
         .act = [this] { return BuyFirstPack(); }},
        {.name = "pending",
         .until =
             [this] {
                 if (Shown(Store()->HandedParts().purchaseHandleReminder.Get())) pendingSeen = true;
                 return PaymentSheet::IsShowing();
             },
         .limit = 120,
         .late = "no payment sheet came up",
         .act =
             [this] {
                 pendingUnderSheet = Shown(Store()->HandedParts().purchaseHandleReminder.Get());
                 return "";
             }},
        {.name = "sheet", .settle = 20, .act = [this] { return BuyOnTheSheet(); }},
        {.name = "package",
         .until = [] { return Shown(Store()->PurchasePackage("Propertybag2")); },
         .limit = 120,
         .late = "no package after the payment",
         .act = Mark(packageSeen)},
        {.name = "count-up", .until = [this] { return CountedUpToTheEnd(); }, .act = [this] { return CheckPaid(); }},
    }};
};

}  // namespace

int main(int argc, char** argv) {
    WindowCheckRun run("storewindow", WindowCheckRun::Player::PastTheGuide);
    if (!run.Boot()) return 2;
    PaymentSheet::Install();

    Route route;
    if (argc > 1) {
        route.folder = argv[1];
        std::error_code ec;
        std::filesystem::create_directories(route.folder, ec);
    }
    const int rc = run.Run(kTurns, [&route](int) {
        if (route.steps.Run()) window_input::Quit();
    });

    std::printf("window ran: %d, last step: %s; prices shown: %d, sheet priced: %d, pending: %d (under the sheet: %d), package: %d, "
                "counted up: %d (%zu values), coins paid: %d, pictures: %d%s%s\n",
                rc, route.steps.StepName(), route.pricesShown, route.sheetPriced, route.pendingSeen, route.pendingUnderSheet, route.packageSeen,
                route.countedUp, route.counterValues.size(), route.paid, route.pictured, route.steps.why().empty() ? "" : "; ",
                route.steps.why().c_str());
    if (rc != 0) return 2;
    return route.steps.why().empty() && route.pricesShown && route.sheetPriced && route.pendingSeen && route.pendingUnderSheet && route.packageSeen &&
                   route.countedUp && route.paid && route.pictured
               ? 0
               : 1;
}
