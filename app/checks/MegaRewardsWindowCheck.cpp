// Under a display (a virtual one in the test run): opens the game's window on a fresh data folder
// of a player past the guide that holds the mega-rewards sample (tests/fixtures/mega), and, once
// the home panel is up, asks the local backend for the adventure placement's offers as an
// adventure level start near an event's end does.  The offers come from the sample file; the gift
// popup shows them wrapped, a click through the window's own event queue opens the box, and the
// offer popup shows the sample's first offer; its close button ends it.  Pictures of both popups go
// to the folder given as the first argument.  Exit code 0 when all of that held, 1 when not, 2 when
// the window could not run.
#include <cstdio>
#include <filesystem>
#include <string>

#include "Scripts/MegaRewardsManager.h"
#include "RouteTable.h"
#include "WindowCheckRun.h"
#include "WindowInput.h"
#include "engine/Application.h"
#include "engine/ui/TestInput.h"
#include "engine/ui/Text.h"
#include "services/CloudFunctions.h"

namespace {

using window_input::Click;
using Placement = MegaRewardsManager::Placement;

constexpr int kTurns = 3600;
constexpr const char* kGift = "Canvas/IMG_MegaRewardsGift";
constexpr const char* kGiftBox = "Canvas/IMG_MegaRewardsGift/IMG_Gift/IMG_Hit";
constexpr const char* kOffer = "Canvas/IMG_MegaRewards";
constexpr const char* kOfferTitle = "Canvas/IMG_MegaRewards/IMG_Panel/TEXT_Title";
constexpr const char* kOfferExit = "Canvas/IMG_MegaRewards/IMG_Panel/BUT_Exit";
constexpr const char* kSampleTitle = "Treasure Trail";  // the sample's first adventure offer

bool Shown(const char* path) {
    const engine::GameObject* go = engine::ui::TestInput::Find(path);
    return go && go->activeInHierarchy();
}
std::string TextAt(const char* path) {
    const engine::GameObject* go = engine::ui::TestInput::Find(path);
    const engine::Text* t = go ? go->GetComponent<engine::Text>() : nullptr;
    return t ? t->text() : "<none>";
}

struct Route {
    std::string folder;
    bool fetched = false, giftShown = false, offerShown = false, closed = false, pictured = true;
    int finished = 0;
    MegaRewardsManager::Offer offer;

    Route() = default;
    Route(const Route&) = delete;  // the steps point at this route

    static MegaRewardsManager& Mega() { return MegaRewardsManager::Instance(); }
    bool Picture(const char* name) { return folder.empty() || WindowCheckRun::Picture(folder + "/" + name); }
    std::string ShowGift() {
        fetched = offer->reward.creative.title == kSampleTitle;
        Mega().ShowMegaRewardsGiftPopup(Placement::ADVENTURE_EVENT, offer, [this] { ++finished; });
        return "";
    }
    std::string OpenGift() {
        giftShown = Shown(kGift);
        pictured = Picture("mega_gift.png") && pictured;
        return Click(kGiftBox) ? "" : "the gift box takes no click";
    }
    std::string CloseOffer() {
        offerShown = TextAt(kOfferTitle) == kSampleTitle;
        pictured = Picture("mega_offer.png") && pictured;
        if (!Click(kOfferExit)) return "the offer's close button takes no click";
        closed = true;
        return "";
    }

    RouteTable steps{{
        {.name = "home",
         .until = WindowCheckRun::HomeIsUp,
         .restart = true,
         .settle = 30,
         .act =
             [] {
                 Mega().RequestOffer(Placement::ADVENTURE_EVENT);
                 return "";
             }},
        {.name = "fetch",
         .until = [this] { return Mega().TryGetReadyOffer(Placement::ADVENTURE_EVENT, offer); },
         .limit = 300,
         .late = "the backend gave no offer",
         .act = [this] { return ShowGift(); }},
        {.name = "gift", .settle = 30, .act = [this] { return OpenGift(); }},
        {.name = "opening",
         .until = [] { return Shown(kOffer) && !Shown(kGift); },
         .limit = 300,
         .late = "the gift did not open into the offer"},
        {.name = "offer", .settle = 20, .act = [this] { return CloseOffer(); }},
        {.name = "closed",
         .settle = 10,
         .act =
             [this] {
                 closed = closed && !Shown(kOffer) && finished == 1;
                 return "";
             }},
    }};
};

}  // namespace

int main(int argc, char** argv) {
    WindowCheckRun run("megawindow", WindowCheckRun::Player::PastTheGuide);
    const std::string file = services::LocalCloudFunctions::kMegaRewardsFileName;
    std::error_code ec;
    std::filesystem::copy_file(std::string(BALLSORT_FIXTURES) + "/mega/" + file, engine::Application::persistentDataPath() + "/" + file, ec);
    if (ec) {
        std::printf("cannot copy the sample: %s\n", ec.message().c_str());
        return 2;
    }
    if (!run.Boot()) return 2;

    Route route;
    if (argc > 1) {
        route.folder = argv[1];
        std::filesystem::create_directories(route.folder, ec);
    }
    const int rc = run.Run(kTurns, [&route](int) {
        if (route.steps.Run()) window_input::Quit();
    });

    std::printf("window ran: %d, last step: %s; sample fetched: %d, gift shown: %d, offer shown: %d, closed: %d, pictures: %d%s%s\n",
                rc, route.steps.StepName(), route.fetched, route.giftShown, route.offerShown, route.closed, route.pictured,
                route.steps.why().empty() ? "" : "; ", route.steps.why().c_str());
    if (rc != 0) return 2;
    return route.steps.why().empty() && route.fetched && route.giftShown && route.offerShown && route.closed && route.pictured ? 0 : 1;
}
