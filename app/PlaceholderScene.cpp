#include "PlaceholderScene.h"

#include <memory>
#include <string>

#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/ui/UI.h"

namespace placeholder {

namespace {

using namespace engine;

GameObject* Rect(const std::string& name, GameObject* parent, Vector2 pos, Vector2 size) {
    auto* go = GameObject::Create(name, parent);
    auto* rt = go->AddComponent<RectTransform>();
    rt->SetSizeDelta(size);
    rt->SetAnchoredPosition(pos);
    return go;
}

Image* Img(const std::string& name, GameObject* parent, Vector2 pos, Vector2 size, Color c, const std::string& sprite) {
    auto* img = Rect(name, parent, pos, size)->AddComponent<Image>();
    img->SetColor(c);
    img->SetSprite(sprite);
    return img;
}

Text* Label(const std::string& name, GameObject* parent, Vector2 pos, Vector2 size, const std::string& s, int fontSize, Color c) {
    auto* t = Rect(name, parent, pos, size)->AddComponent<Text>();
    t->SetText(s);
    t->SetFontSize(fontSize);
    t->SetColor(c);
    t->SetAlignment(TextAnchor::MiddleCenter);
    t->SetRaycastTarget(false);
    return t;
}

void Build() {
    auto* canvas = GameObject::Create("Canvas");
    canvas->AddComponent<RectTransform>();
    canvas->AddComponent<Canvas>();
    Img("IMG_Background", canvas, {0, 0}, {750, 1334}, Color::FromRGBA32(38, 50, 82), "background");
    Label("TEXT_Title", canvas, {0, 470}, {700, 120}, "Ball Sort", 96, Color::white());
    Label("TEXT_Note", canvas, {0, 390}, {700, 50}, "The game's scenes are not in yet", 30, Color::FromRGBA32(190, 200, 225));

    const Color colors[] = {Color::FromRGBA32(235, 87, 87), Color::FromRGBA32(86, 204, 120), Color::FromRGBA32(80, 140, 240),
                            Color::FromRGBA32(245, 200, 66)};
    for (int t = 0; t < 4; ++t) {
        auto* tube = Img("Tube", canvas, {-240.f + t * 160, 20}, {110, 380}, Color::FromRGBA32(225, 235, 250), "tube");
        for (int b = 0; b < 4; ++b) {
            if (t == 3 && b == 3) break;
            Img("Ball", tube->gameObject(), {0, -135.f + b * 86}, {84, 84}, colors[(t + b * 3) % 4], "ball");
        }
    }

    auto* button = Img("BUT_Play", canvas, {0, -330}, {320, 120}, Color::FromRGBA32(86, 204, 120), "button");
    auto* b = button->gameObject()->AddComponent<Button>();
    auto* label = Label("TEXT_Label", button->gameObject(), {0, 0}, {300, 100}, "Play", 56, Color::white());
    auto* taps = Label("TEXT_Taps", canvas, {0, -460}, {700, 60}, "Tap the button", 34, Color::FromRGBA32(190, 200, 225));
    Ref<Text> tapsRef(taps);
    Ref<Text> labelRef(label);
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
