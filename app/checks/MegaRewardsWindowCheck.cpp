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

enum class Step { Home, Fetch, Gift, Opening, Offer, Done };

struct Route : RouteSteps<Step> {
    std::string folder, why;
    bool fetched = false, giftShown = false, offerShown = false, closed = false, pictured = true;
    int finished = 0;

    void Fail(const std::string& w) {
        why = w;
        Next(Step::Done);
    }
    bool Picture(const char* name) { return folder.empty() || WindowCheckRun::Picture(folder + "/" + name); }
    void Run() {
        ++turn;
        MegaRewardsManager& mega = MegaRewardsManager::Instance();
        MegaRewardsManager::Offer offer;
        switch (step) {
            case Step::Home:
                if (!WindowCheckRun::HomeIsUp()) {
                    since = turn;
                    return;
                }
                if (turn < since + 30) return;
                mega.RequestOffer(Placement::ADVENTURE_EVENT);
                Next(Step::Fetch);
                return;
            case Step::Fetch:
                if (!mega.TryGetReadyOffer(Placement::ADVENTURE_EVENT, offer)) {
                    if (turn > since + 300) Fail("the backend gave no offer");
                    return;
                }
                fetched = offer->reward.creative.title == kSampleTitle;
                mega.ShowMegaRewardsGiftPopup(Placement::ADVENTURE_EVENT, offer, [this] { ++finished; });
                Next(Step::Gift);
                return;
            case Step::Gift:
                if (turn < since + 30) return;
                giftShown = Shown(kGift);
                pictured = Picture("mega_gift.png") && pictured;
                if (!Click(kGiftBox)) return Fail("the gift box takes no click");
                Next(Step::Opening);
                return;
            case Step::Opening:
                if (!Shown(kOffer) || Shown(kGift)) {
                    if (turn > since + 300) Fail("the gift did not open into the offer");
                    return;
                }
                Next(Step::Offer);
                return;
            case Step::Offer:
                if (turn < since + 20) return;
                offerShown = TextAt(kOfferTitle) == kSampleTitle;
                pictured = Picture("mega_offer.png") && pictured;
                if (!Click(kOfferExit)) return Fail("the offer's close button takes no click");
                closed = true;
                Next(Step::Done);
                return;
            case Step::Done:
                if (turn < since + 10) return;
                closed = closed && !Shown(kOffer) && finished == 1;
                window_input::Quit();
                return;
        }
    }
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
    const int rc = run.Run(kTurns, [&route](int) { route.Run(); });

    std::printf("window ran: %d, last step: %d; sample fetched: %d, gift shown: %d, offer shown: %d, closed: %d, pictures: %d%s%s\n",
                rc, static_cast<int>(route.step), route.fetched, route.giftShown, route.offerShown, route.closed, route.pictured,
                route.why.empty() ? "" : "; ", route.why.c_str());
    if (rc != 0) return 2;
    return route.why.empty() && route.fetched && route.giftShown && route.offerShown && route.closed && route.pictured ? 0 : 1;
}
