#include "Scenes/RewardPanels.h"

#include <string>

#include "Scenes/SceneKit.h"
#include "Scripts/SkipTicketManager.h"
#include "engine/ui/UI.h"

namespace RewardPanels {

using namespace engine;
using SceneKit::MakeButton;
using SceneKit::MakeImage;
using SceneKit::MakeText;
using SceneKit::Rgb;

namespace {

const Color kInk = Rgb(70, 60, 90);
const Color kWhite = Rgb(255, 255, 255);
const Color kGreen = Rgb(86, 204, 120);
const Color kBlue = Rgb(72, 108, 230);
const Color kGold = Rgb(255, 200, 64);
const Color kTicket = Rgb(120, 220, 255);
const Color kRed = Rgb(226, 86, 96);

Image* Plain(const std::string& name, GameObject* parent, Vector2 pos, Vector2 size, Color color, const std::string& sprite) {
    Image* img = MakeImage(name, parent, pos, size, color, sprite);
    img->SetRaycastTarget(false);
    return img;
}

// A counter pill above a popup's card: "<name>/TEXT_<text>".
Text* TopCounter(const std::string& name, GameObject* parent, Vector2 pos, const std::string& icon, Color iconColor,
                 const std::string& textName = "TEXT_CoinCnt") {
    GameObject* pill = Plain(name, parent, pos, {200, 66}, Rgb(22, 30, 58, 220), "bar")->gameObject();
    Plain("IMG_Icon", pill, {-66, 0}, {48, 48}, iconColor, icon);
    return MakeText(textName, pill, {22, 0}, {130, 60}, "0", 34, kWhite);
}

// A button with a price pair: "<name>/EnablePair/TEXT_Price" beside an icon.
Button* PriceButton(const std::string& name, GameObject* parent, Vector2 pos, Vector2 size, Color color,
                    const std::string& icon, Color iconColor, const std::string& textName = "TEXT_Price") {
    Button* b = MakeButton(name, parent, pos, size, color, "button");
    GameObject* pair = SceneKit::MakeRect("EnablePair", b->gameObject(), {0, 0}, size);
    Plain("IMG_Icon", pair, {-size.x / 2 + 44, 0}, {46, 46}, iconColor, icon);
    MakeText(textName, pair, {24, 0}, {size.x - 90, size.y - 10}, "0", 36, kWhite);
    return b;
}

void BuildChooser(GameObject* canvas, SkipTicketManager* mgr) {
    SceneKit::Popup p = SceneKit::MakePopupFrame("IMG_SkipTicketChoose", canvas, {620, 640}, "Get reward");
    TopCounter("IMG_SkipTicket", p.root, {0, 420}, "gem", kTicket);
    GameObject* list = SceneKit::MakeRect("IMG_CardList", p.panel, {0, 90}, {520, 220});
    struct CardLook {
        SkipTicketManager::SkipTicketRewardType type;
        const char* icon;
        Color color;
    } looks[] = {
        {SkipTicketManager::SkipTicketRewardType::BOOSTER_UNDO, "arrow_left", kBlue},
        {SkipTicketManager::SkipTicketRewardType::BOOSTER_HINT, "star", kBlue},
        {SkipTicketManager::SkipTicketRewardType::BOOSTER_TUBE, "tube", kBlue},
        {SkipTicketManager::SkipTicketRewardType::LEVEL_WIN_MULTI_COIN, "coin", kGold},
        {SkipTicketManager::SkipTicketRewardType::ADVENTURE_TICKET_CLAIM, "gem", kTicket},
        {SkipTicketManager::SkipTicketRewardType::ADVENTURE_TICKET_LEFT_TIME_BOOST, "arrow_up", kTicket},
        {SkipTicketManager::SkipTicketRewardType::IAP_STORE_FREE_COIN, "coin", kGold},
    };
    for (const CardLook& look : looks) {
        GameObject* card = Plain(SkipTicketManager::SkipTicketRewardCardNames().at(look.type), list, {0, 0}, {240, 200},
                                 Rgb(236, 230, 250), "card")
                               ->gameObject();
        GameObject* prop = Plain("IMG_Prop", card, {0, 16}, {120, 120}, look.color, look.icon)->gameObject();
        MakeText("TEXT_Num", prop, {0, -84}, {200, 50}, look.type == SkipTicketManager::SkipTicketRewardType::ADVENTURE_TICKET_LEFT_TIME_BOOST ? "-30 min" : "x1", 36, kInk);
        card->SetActive(false);
    }
    Button* ad = MakeButton("BUT_Continue", p.panel, {-140, -180}, {250, 110}, kGreen, "button", "Watch", 40);
    Plain("IMG_Play", ad->gameObject(), {-92, 0}, {34, 34}, kWhite, "play");
    Button* ticket = MakeButton("BUT_SkipTicket", p.panel, {140, -180}, {250, 110}, kBlue, "button", "Use 1", 40);
    Plain("IMG_Ticket", ticket->gameObject(), {-92, 0}, {40, 40}, kTicket, "gem");
    GameObject* used = SceneKit::MakeRect("SkipTicketUsed", p.root, {0, 420}, {200, 100});
    Plain("IMG_Ticket", used, {0, -90}, {80, 80}, kTicket, "gem");
    MakeText("TEXT_Dec", used, {60, -90}, {80, 60}, "-1", 36, kRed);
    used->SetActive(false);
    p.root->SetActive(false);
    mgr->skipTicketChoose = p.root;
}

void BuildTicketGuide(GameObject* canvas, SkipTicketManager* mgr) {
    SceneKit::Popup p = SceneKit::MakePopupFrame("IMG_SkipTicketGuide", canvas, {620, 640}, "Skip tickets");
    TopCounter("IMG_SkipTicket", p.root, {0, 420}, "gem", kTicket);
    MakeText("TEXT_Description", p.panel, {0, 150}, {540, 120}, "Use a ticket instead of watching a video.", 32, kInk);
    GameObject* card = Plain("IMG_Card", p.panel, {0, -90}, {360, 300}, Rgb(236, 230, 250), "card")->gameObject();
    Plain("IMG_Ticket", card, {0, 60}, {120, 120}, kTicket, "gem");
    PriceButton("BUT_Purchase", card, {0, -80}, {260, 96}, kGreen, "check", kWhite, "TEXT_Num");
    GameObject* claim = SceneKit::MakeRect("SkipTicketClaim", p.root, {0, 420}, {200, 100});
    Plain("IMG_Ticket", claim, {0, -90}, {80, 80}, kTicket, "gem");
    claim->SetActive(false);
    p.root->SetActive(false);
    mgr->skipTicketGuide = p.root;
}

void BuildTicketRemind(GameObject* canvas, SkipTicketManager* mgr) {
    SceneKit::Popup p = SceneKit::MakePopupFrame("IMG_SkipTicketRemind", canvas, {620, 600}, "No tickets left");
    TopCounter("IMG_SkipTicket", p.root, {0, 400}, "gem", kTicket);
    GameObject* card = Plain("IMG_Card", p.panel, {0, -40}, {360, 320}, Rgb(236, 230, 250), "card")->gameObject();
    Plain("IMG_Ticket", card, {0, 60}, {120, 120}, kTicket, "gem");
    MakeButton("BUT_Purchase", card, {0, -90}, {260, 96}, kGreen, "button", "Shop", 40);
    p.root->SetActive(false);
    mgr->skipTicketPurchaseRemind = p.root;
}

}  // namespace

GameObject* Build(GameObject* canvas) {
    auto* tickets = canvas->AddComponent<SkipTicketManager>();
    GameObject* winPanel = nullptr;
    BuildChooser(canvas, tickets);
    BuildTicketGuide(canvas, tickets);
    BuildTicketRemind(canvas, tickets);
    return winPanel;
}

}  // namespace RewardPanels
