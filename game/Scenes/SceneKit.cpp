/*
 * Builds UI objects in layers: a rectangle first, then an image or text component on it, then
 * buttons, counter pills and popup frames composed from those. The builders hand back what they
 * made, so callers can add children and wire scripts. Filled and PinTo come afterwards: they
 * rewrite the anchors of a rectangle that already exists. The code keeps no state of its own,
 * though a popup frame is also registered with PopupStack.
 */
#include "Scenes/SceneKit.h"
#include "Scenes/Palette.h"
#include "Scripts/PopupView.h"

#include <algorithm>

namespace SceneKit {

using namespace engine;

Color Rgb(int r, int g, int b, int a) {
    // Out-of-range channels stick to the nearest end: 300 gives 255 and -5 gives 0. A bare cast to
    // uint8_t would wrap 300 round to 44.
    auto c = [](int v) { return static_cast<uint8_t>(std::clamp(v, 0, 255)); };
    return Color::FromRGBA32(c(r), c(g), c(b), c(a));
}

GameObject* MakeCanvas(const std::string& name, GameObject* parent) {
    auto* go = GameObject::Create(name, parent);
    go->AddComponent<RectTransform>();
    go->AddComponent<Canvas>();
    return go;
}

GameObject* MakeRect(const std::string& name, GameObject* parent, Vector2 pos, Vector2 size) {
    auto* go = GameObject::Create(name, parent);
    auto* rt = go->AddComponent<RectTransform>();
    rt->SetSizeDelta(size);
    rt->SetAnchoredPosition(pos);
    return go;
}

GameObject* MakeStretched(const std::string& name, GameObject* parent) {
    auto* go = GameObject::Create(name, parent);
    go->AddComponent<RectTransform>();
    return Filled(go);
}

GameObject* Filled(GameObject* go) {
    // A null object, or one without a RectTransform, comes back unchanged.
    auto* rt = go ? go->GetComponent<RectTransform>() : nullptr;
    if (!rt) return go;
    rt->SetAnchorMin({0, 0});
    rt->SetAnchorMax({1, 1});
    rt->SetOffsetMin({0, 0});
    rt->SetOffsetMax({0, 0});
    return go;
}

GameObject* PinTo(GameObject* go, Edge edge) {
    auto* rt = go ? go->GetComponent<RectTransform>() : nullptr;
    if (!rt) return go;
    // Position and size are read before the anchors change, because both are measured from the
    // anchors. The sums below assume centre anchors, so a second call on the same object would
    // shift it again.
    const Vector2 pos = rt->anchoredPosition();
    const Vector2 size = rt->sizeDelta();
    if (edge == Edge::Both) {
        // With a canvas 1000 high, y -50, height 600 and a centre pivot, the gaps are 150 at the
        // bottom and 250 at the top. The size becomes -400, meaning 400 less than the parent, and
        // y works out at -50 again. In a parent 1200 high the object is then 800 high.
        const float bottomGap = kCanvasHeight / 2 + pos.y - size.y * rt->pivot().y;
        const float topGap = kCanvasHeight / 2 - pos.y - size.y * (1 - rt->pivot().y);
        rt->SetAnchors({rt->anchorMin().x, 0}, {rt->anchorMax().x, 1});
        rt->SetSizeDelta({size.x, -(bottomGap + topGap)});
        rt->SetAnchoredPosition({pos.x, bottomGap * (1 - rt->pivot().y) - topGap * rt->pivot().y});
        return go;
    }
    const float y = edge == Edge::Top ? 1.f : 0.f;
    rt->SetAnchors({rt->anchorMin().x, y}, {rt->anchorMax().x, y});
    rt->SetSizeDelta(size);
    // Moves the origin from the centre to the edge: on a canvas 1000 high, y 400 pinned to the top
    // becomes -100, and y -400 pinned to the bottom becomes 100.
    rt->SetAnchoredPosition({pos.x, pos.y + (edge == Edge::Top ? -kCanvasHeight / 2 : kCanvasHeight / 2)});
    return go;
}

Image* MakeImage(const std::string& name, GameObject* parent, Vector2 pos, Vector2 size, Color color, const std::string& sprite) {
    auto* img = MakeRect(name, parent, pos, size)->AddComponent<Image>();
    img->SetColor(color);
    img->SetSprite(sprite);
    return img;
}

Image* MakePlainImage(const std::string& name, GameObject* parent, Vector2 pos, Vector2 size, Color color, const std::string& sprite) {
    Image* img = MakeImage(name, parent, pos, size, color, sprite);
    img->SetRaycastTarget(false);
    return img;
}

Text* MakeText(const std::string& name, GameObject* parent, Vector2 pos, Vector2 size, const std::string& text, int fontSize,
               Color color, TextAnchor alignment) {
    auto* t = MakeRect(name, parent, pos, size)->AddComponent<Text>();
    t->SetText(text);
    t->SetFontSize(fontSize);
    t->SetColor(color);
    t->SetAlignment(alignment);
    // Labels lie over buttons, so a text that caught the pointer could take the tap meant for the
    // button.
    t->SetRaycastTarget(false);
    return t;
}

Text* MakeFittedText(const std::string& name, GameObject* parent, Vector2 pos, Vector2 size, const std::string& text, int fontSize,
                     int minSize, Color color) {
    Text* t = MakeText(name, parent, pos, size, text, fontSize, color);
    t->SetResizeTextForBestFit(true);
    t->SetResizeTextMinSize(minSize);
    t->SetResizeTextMaxSize(fontSize);
    return t;
}

LabelledButton MakeLabelledButton(const std::string& name, GameObject* parent, Vector2 pos, Vector2 size, Color color,
                                  const std::string& sprite, const std::string& label, int fontSize, Color labelColor) {
    auto* img = MakeImage(name, parent, pos, size, color, sprite);
    LabelledButton made;
    made.button = img->gameObject()->AddComponent<Button>();
    // The label sits 8 in from the sides and 4 from top and bottom, so a 320 by 120 button gets a
    // 304 by 112 text box.
    if (!label.empty())
        made.label = MakeText("TEXT_Label", img->gameObject(), {0, 0}, {size.x - 16, size.y - 8}, label, fontSize, labelColor);
    return made;
}

Button* MakeButton(const std::string& name, GameObject* parent, Vector2 pos, Vector2 size, Color color, const std::string& sprite,
                   const std::string& label, int fontSize, Color labelColor) {
    return MakeLabelledButton(name, parent, pos, size, color, sprite, label, fontSize, labelColor).button;
}

CounterPill MakeCounterPill(const std::string& name, GameObject* parent, Vector2 pos, const CounterLook& look,
                            const std::string& icon, Color iconColor) {
    CounterPill made;
    made.pill = MakePlainImage(name, parent, pos, look.size, Palette::WithAlpha(Palette::kPlate, look.plateAlpha), "bar")->gameObject();
    made.icon = MakePlainImage("IMG_Icon", made.pill, {look.iconX, 0}, {look.iconSide, look.iconSide}, iconColor, icon)->gameObject();
    made.num = MakeText("TEXT_Num", made.pill, {look.numX, 0}, look.numSize, "0", look.fontSize, Palette::kWhite);
    made.num->SetHorizontalOverflow(HorizontalWrapMode::Overflow);
    made.num->SetResizeTextForBestFit(true);
    made.num->SetResizeTextMinSize(kCounterMinFont);
    made.num->SetResizeTextMaxSize(look.fontSize);
    return made;
}

Popup MakePopupFrame(const std::string& name, GameObject* parent, Vector2 size, const std::string& title) {
    Popup p;
    auto* dim = SceneKit::Filled(MakeImage(name, parent, {0, 0}, SceneKit::kCanvasSize, Palette::kPopupDim));
    p.root = dim->gameObject();
    PopupStack::Track(p.root, PopupLayer::Popup);
    p.panel = MakeImage("IMG_Panel", p.root, {0, 0}, size, Palette::kPaper, "panel")->gameObject();
    // One line, between the side margins and clear of the close button; a long title shrinks.
    p.title = MakeText("TEXT_Title", p.panel, {0, size.y / 2 - 70}, {size.x - 220, 90}, title, 52, Palette::kDarkInk);
    p.title->SetHorizontalOverflow(HorizontalWrapMode::Overflow);
    p.title->SetResizeTextForBestFit(true);
    p.title->SetResizeTextMinSize(28);
    p.title->SetResizeTextMaxSize(52);
    // For a 600 by 520 card the button's left edge is at 212 and the title box ends at 190, which
    // leaves 22 between them. The frame is returned without being hidden; that is up to the
    // caller.
    p.exit = MakeButton("BUT_Exit", p.panel, {size.x / 2 - 50, size.y / 2 - 50}, {76, 76}, Palette::kCloseRed, "button", "X", 40);
    return p;
}

}  // namespace SceneKit
