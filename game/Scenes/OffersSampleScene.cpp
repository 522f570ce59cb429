/*
 * Assembles a small scene in which two buttons feed events to an ExampleManager. Build makes the
 * canvas first, hangs everything else on it, fills in the manager's fields and wires the buttons
 * last, once there is a manager to call. The manager is also given the prefab from
 * RewardPopupTemplate, whose lambda builds the claim popup under the parent passed to it. The
 * caller gets plain pointers to the canvas, the manager and the two roots.
 */
#include "Scenes/OffersSampleScene.h"

#include "Scenes/SceneKit.h"
#include "Scenes/Palette.h"
#include "engine/ui/RectTransform.h"

namespace OffersSampleScene {

using engine::GameObject;

engine::Prefab RewardPopupTemplate() {
    return engine::Prefab{"ExampleRewardPopup", [](GameObject* parent) {
                              SceneKit::Popup frame = SceneKit::MakePopupFrame("ExampleRewardPopup", parent, {560, 520}, "Reward");
                              // Switched off before ExampleRewardPopup is added, so the popup is
                              // not active while its text and button fields are still unset.
                              frame.root->SetActive(false);
                              frame.exit->gameObject()->SetActive(false);  // claimed, never dismissed
                              auto* popup = frame.root->AddComponent<ExampleRewardPopup>();
                              popup->_rewardText = SceneKit::MakeText("TEXT_Items", frame.panel, {0, 20}, {480, 220}, "", 34,
                                                                      Palette::kSampleInk);
                              popup->_claimButton = SceneKit::MakeButton("BUT_Claim", frame.panel, {0, -170}, {320, 100},
                                                                         Palette::kSampleGreen, "button", "CLAIM");
                              return frame.root;
                          }};
}

Built Build() {
    Built b;
    b.canvas = SceneKit::MakeCanvas("Canvas");
    SceneKit::Filled(SceneKit::MakePlainImage("IMG_Background", b.canvas, {0, 0}, SceneKit::kCanvasSize, Palette::kSampleBlue, "background"));
    SceneKit::MakeText("TEXT_Title", b.canvas, {0, 520}, {640, 100}, "Offers Sample", 60, Palette::kWhite);
    auto* level = SceneKit::MakeButton("BUT_LevelComplete", b.canvas, {0, 60}, {460, 110}, Palette::kSampleGreen, "button",
                                       "LEVEL COMPLETE");
    auto* home = SceneKit::MakeButton("BUT_Home", b.canvas, {0, -90}, {460, 110}, Palette::kSampleOrange, "button", "BACK HOME");

    b.widgetsRoot = SceneKit::MakeRect("WidgetsRoot", b.canvas, {270, -540}, {160, 160});
    // Created after the buttons and the widgets root, so as a later sibling it draws over them.
    b.popupsRoot = SceneKit::MakeStretched("PopupsRoot", b.canvas);

    auto* host = SceneKit::MakeRect("ExampleManager", b.canvas, {0, 0}, {10, 10});
    b.manager = host->AddComponent<ExampleManager>();
    b.manager->_appToken = "sample-app-token";
    b.manager->_adid = kAdid;
    b.manager->_appId = "ballsort.sample";
    b.manager->_popupsRoot = dynamic_cast<engine::RectTransform*>(b.popupsRoot->transform());
    b.manager->_widgetsRoot = dynamic_cast<engine::RectTransform*>(b.widgetsRoot->transform());
    b.manager->_rewardPopupTemplate = RewardPopupTemplate();
    b.manager->_rewardIconPlaceholder = "coin";
    // The click handlers outlive this function, so they capture a copy of the manager pointer; a
    // reference to the local `b` would dangle after the return.
    ExampleManager* manager = b.manager;
    level->onClick.Add(level, [manager] { manager->OnLevelCompleted(); });
    home->onClick.Add(home, [manager] { manager->OnReturnedToHome(); });
    return b;
}

}  // namespace OffersSampleScene
