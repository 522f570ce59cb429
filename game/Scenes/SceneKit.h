#pragma once
// The small kit every scene builder uses: a canvas, plain rectangles, images, texts, buttons and a
// popup frame, each created under a parent with the child names the game's code looks up.
//
// Positions are anchored positions (centre anchors, centre pivot) on the canvas of the reference
// size (kCanvasSize, portrait).  A taller screen makes the canvas taller (engine::Canvas): layers
// that cover the screen fill their parent (Filled), bars and what sits in them keep to the top or
// the bottom edge (PinTo), everything else stays where it is relative to the centre.  Colours come
// from the palette (Scenes/Palette.h).
// Example:
//     auto* canvas = SceneKit::MakeCanvas("Canvas");
//     SceneKit::MakeImage("IMG_Background", canvas, {0, 0}, SceneKit::kCanvasSize, Palette::kShellNight, "background");
//     auto* play = SceneKit::MakeButton("BUT_Play", canvas, {0, -330}, {320, 120}, Palette::kGreen, "button", "Play", 56);
//     play->onClick.AddFor(play, [] { ... });
#include <cstdint>
#include <string>

#include "Scenes/Palette.h"
#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/ui/UI.h"

namespace SceneKit {

// The canvas every screen is laid out on; full-screen layers and bars span it.
constexpr float kCanvasWidth = engine::Canvas::kReferenceWidth;
constexpr float kCanvasHeight = engine::Canvas::kReferenceHeight;
constexpr engine::Vector2 kCanvasSize{kCanvasWidth, kCanvasHeight};

// The object made to fill its parent (anchors 0..1, no offset) whatever the canvas' height:
//     SceneKit::Filled(MakeImage("IMG_Dim", root, {0, 0}, SceneKit::kCanvasSize, Palette::kPopupDim));
engine::GameObject* Filled(engine::GameObject* go);
template <class C>
C* Filled(C* component) {
    Filled(component->gameObject());
    return component;
}

// The object kept at its distance from one edge of its parent (a parent of the canvas' size):
// placed on the reference canvas, it follows that edge when the canvas grows taller; with Both it
// keeps its distances to both edges and grows (a scrolling list between a header and the bottom).
enum class Edge { Top, Bottom, Both };
engine::GameObject* PinTo(engine::GameObject* go, Edge edge);
template <class C>
C* PinTo(C* component, Edge edge) {
    PinTo(component->gameObject(), edge);
    return component;
}

// An opaque colour from 8-bit channels.
engine::Color Rgb(int r, int g, int b, int a = 255);

// A root object with a canvas of the reference size.
engine::GameObject* MakeCanvas(const std::string& name, engine::GameObject* parent = nullptr);
// An empty rectangle (a RectTransform and nothing else).
engine::GameObject* MakeRect(const std::string& name, engine::GameObject* parent, engine::Vector2 pos, engine::Vector2 size);
// A rectangle that fills its parent (anchors 0..1, no offset).
engine::GameObject* MakeStretched(const std::string& name, engine::GameObject* parent);
// An image in a colour; `sprite` names its look (empty: a plain filled rectangle).
engine::Image* MakeImage(const std::string& name, engine::GameObject* parent, engine::Vector2 pos, engine::Vector2 size,
                         engine::Color color, const std::string& sprite = "");
// An image that does not catch the pointer (decoration: taps go to what lies beneath).
engine::Image* MakePlainImage(const std::string& name, engine::GameObject* parent, engine::Vector2 pos, engine::Vector2 size,
                              engine::Color color, const std::string& sprite = "");
// A text that does not catch the pointer.
engine::Text* MakeText(const std::string& name, engine::GameObject* parent, engine::Vector2 pos, engine::Vector2 size,
                       const std::string& text, int fontSize, engine::Color color,
                       engine::TextAnchor alignment = engine::TextAnchor::MiddleCenter);
// The same text shrinking to fit its rectangle, from `fontSize` down to `minSize`.
engine::Text* MakeFittedText(const std::string& name, engine::GameObject* parent, engine::Vector2 pos, engine::Vector2 size,
                             const std::string& text, int fontSize, int minSize, engine::Color color);
// An image with a button and, when `label` is not empty, a "TEXT_Label" child.
engine::Button* MakeButton(const std::string& name, engine::GameObject* parent, engine::Vector2 pos, engine::Vector2 size,
                           engine::Color color, const std::string& sprite = "button", const std::string& label = "",
                           int fontSize = 40, engine::Color labelColor = Palette::kWhite);
// The same button handed back with its label, for builders that give the label to a script or
// shape it further (null when `label` is empty).
struct LabelledButton {
    engine::Button* button = nullptr;
    engine::Text* label = nullptr;
};
LabelledButton MakeLabelledButton(const std::string& name, engine::GameObject* parent, engine::Vector2 pos,
                                  engine::Vector2 size, engine::Color color, const std::string& sprite,
                                  const std::string& label, int fontSize = 40, engine::Color labelColor = Palette::kWhite);

// A counter pill: a "bar" plate `name` holding an "IMG_Icon" on the left and a "TEXT_Num" (starting
// at "0") that shrinks down to kCounterMinFont to keep large counts inside the pill.  The look gives
// the plate's size and opacity, the icon's centre and side, the number's centre, box and font size.
constexpr int kCounterMinFont = 18;
struct CounterLook {
    engine::Vector2 size;
    uint8_t plateAlpha = 255;
    float iconX = 0;
    float iconSide = 0;
    float numX = 0;
    engine::Vector2 numSize;
    int fontSize = 0;
};
struct CounterPill {
    engine::GameObject* pill = nullptr;
    engine::GameObject* icon = nullptr;
    engine::Text* num = nullptr;
};
CounterPill MakeCounterPill(const std::string& name, engine::GameObject* parent, engine::Vector2 pos, const CounterLook& look,
                            const std::string& icon, engine::Color iconColor);

// A popup: a full-screen dimmed background `name` that blocks the pointer, holding "IMG_Panel"
// (the card, of `size`), "IMG_Panel/TEXT_Title" and "IMG_Panel/BUT_Exit" (top-right close button).
// Returns the background; the card is its child "IMG_Panel".
struct Popup {
    engine::GameObject* root = nullptr;
    engine::GameObject* panel = nullptr;
    engine::Text* title = nullptr;
    engine::Button* exit = nullptr;
};
Popup MakePopupFrame(const std::string& name, engine::GameObject* parent, engine::Vector2 size, const std::string& title);

}  // namespace SceneKit
