/*
 * Builds a demo scene in code, with a tap counter as its only behaviour. Register just hands Build
 * to the scene manager; the objects and the tap handler are made in Build.
 */
#include "PlaceholderScene.h"

#include <memory>
#include <string>

#include "Scenes/SceneKit.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/ui/UI.h"

namespace placeholder {

namespace {

using namespace engine;
using namespace SceneKit;

void Build() {
    auto* canvas = MakeCanvas("Canvas");
    MakeImage("IMG_Background", canvas, {0, 0}, {750, 1334}, Rgb(38, 50, 82), "background");
    MakeText("TEXT_Title", canvas, {0, 470}, {700, 120}, "Ball Sort", 96, Color::white());
    MakeText("TEXT_Note", canvas, {0, 390}, {700, 50}, "The game's scenes are not in yet", 30, Rgb(190, 200, 225));

    const Color colors[] = {Rgb(235, 87, 87), Rgb(86, 204, 120), Rgb(80, 140, 240), Rgb(245, 200, 66)};
    // The tubes stand at x -240, -80, 80 and 240, centred on 0.
    for (int t = 0; t < 4; ++t) {
        auto* tube = MakeImage("Tube", canvas, {-240.f + t * 160, 20}, {110, 380}, Rgb(225, 235, 250), "tube");
        for (int b = 0; b < 4; ++b) {
            // The last tube gets three balls, leaving its top place empty.
            if (t == 3 && b == 3) break;
            // Heights run -135, -49, 37, 123. Tube 0 takes colours 0, 3, 2, 1; stepping by 3
            // modulo 4 gives a full tube each colour once.
            MakeImage("Ball", tube->gameObject(), {0, -135.f + b * 86}, {84, 84}, colors[(t + b * 3) % 4], "ball");
        }
    }

    auto* b = MakeButton("BUT_Play", canvas, {0, -330}, {320, 120}, Rgb(86, 204, 120), "button", "Play", 56);
    auto* label = b->gameObject()->FindChild("TEXT_Label")->GetComponent<Text>();
    auto* taps = MakeText("TEXT_Taps", canvas, {0, -460}, {700, 60}, "Tap the button", 34, Rgb(190, 200, 225));
    Ref<Text> tapsRef(taps);
    Ref<Text> labelRef(label);
    // Shared ownership keeps the counter alive after Build returns, for as long as the handler
    // holds it.
    auto count = std::make_shared<int>(0);
    b->onClick.AddFor(b, [tapsRef, labelRef, count] {
        int n = ++*count;
        if (Text* t = tapsRef.Get()) t->SetText("Tapped " + std::to_string(n) + (n == 1 ? " time" : " times"));
        if (Text* l = labelRef.Get()) l->SetText(n % 2 ? "Again" : "Play");
    });
}

}  // namespace

void Register() { engine::SceneManager::RegisterScene(kSceneName, Build); }

}  // namespace placeholder
