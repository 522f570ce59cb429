#pragma once
// The layout check: looks at the interface trees as they stand (after a screen was opened and its
// animations settled) and lists what a player would see as broken.  Each fault names the screen
// and both objects by their paths.
//
//   LayoutCheck::Options opt;
//   opt.barPaths = {"Canvas/IMG_PlayUI/IMG_TopBar", "Canvas/IMG_PlayUI/IMG_Boosters"};
//   for (const std::string& fault : LayoutCheck::Run("play: classic 2 rows", opt)) ADD_FAILURE() << fault;
//
// The rules, over every shown graphic (active, in an enabled canvas, drawn with some alpha, not
// clipped away by masks):
//   overlap    two controls (objects that take a click) meet, neither lying inside the other
//              (controls closer than `minGap` count as meeting);
//   covered    a control above every modal that no tap can reach (another object takes every tap);
//   text       a text wider or taller than its box, a word broken inside, or its letters drawn
//              under another graphic or over another text;
//   canvas     a shown graphic leaves the canvas (full-width or full-height backdrops may bleed),
//              a control or text closer than `edgeMargin` to its edge;
//   board      a tube meets one of the bars, a ball at rest lies outside its tube;
//   modal      the top-most full-canvas graphic that takes taps is the open modal's dim layer:
//              nothing outside its subtree may be drawn above it (apart from `overlayNames`, the
//              toasts, and `floatingNames`, the banner), and no tap anywhere may reach an object
//              outside its subtree (a floating view's own taps excepted);
//   handler    a visible, interactable button that nothing listens to;
//   contrast   a text whose colour stands out too little from what is drawn beneath it (the
//              screen drawn without its texts): the contrast ratio of relative luminances,
//              (L1 + 0.05) / (L2 + 0.05), must reach kBodyContrast, or kLargeContrast for large
//              text (IsLargeText), over nine tenths of the ink's background (the label of a
//              control shown disabled is exempt).
// `RunAtWindowSize` lays the canvas out for a window of that size (Canvas::SetScreenSize) and adds
// the window: the letterboxed canvas fits the window and a tap at the window pixel of every
// control's centre reaches that control.  `RunAtWindowSizes` does that for each size, checking the
// canvas once per canvas shape; both leave the canvas at the size it had.
#include <string>
#include <vector>

#include "engine/Math.h"

namespace LayoutCheck {

struct Options {
    // Bars no tube may meet (object paths from the scene root, e.g. "Canvas/IMG_PlayUI/IMG_Boosters").
    std::vector<std::string> barPaths;
    // Names of objects (and their subtrees) that may draw above a modal: toasts and reminders.
    std::vector<std::string> overlayNames;
    // Names of objects another client draws above the whole game (the advertisement banner): they
    // may lie over a modal's dim and take taps beside it, but count as controls of the top layer,
    // so nothing they cover (a control, a text, a tube) passes; a modal drawn above them (an
    // overlay such as the purchase overlay) covers them like anything else.
    std::vector<std::string> floatingNames;
    float minGap = 4;       // canvas units between two controls
    float edgeMargin = 8;   // canvas units between a control or text and the canvas edge
};

constexpr float kBodyContrast = 4.5f;
constexpr float kLargeContrast = 3.0f;
// Large text, as a phone's 24 px (bold: 18.7 px) of a 360 px wide screen take on our 750 units.
constexpr float kLargeFont = 50;
constexpr float kLargeBoldFont = 39;
inline bool IsLargeText(float fontSizeOnCanvas, bool bold) { return fontSizeOnCanvas >= (bold ? kLargeBoldFont : kLargeFont); }

// The relative luminance of a colour (sRGB channels 0..1), and the contrast ratio of two colours
// (1 to 21, whichever is lighter).
float RelativeLuminance(float r, float g, float b);
float ContrastRatio(const engine::Color& a, const engine::Color& b);

// Every fault on the screen as it stands, each one line starting with "[screen] ".
std::vector<std::string> Run(const std::string& screen, const Options& options);
// The same, and the window rules for a window of `width` x `height` pixels.
std::vector<std::string> RunAtWindowSize(const std::string& screen, const Options& options, int width, int height);
struct WindowSize {
    int width, height;
};
std::vector<std::string> RunAtWindowSizes(const std::string& screen, const Options& options, const std::vector<WindowSize>& sizes);

}  // namespace LayoutCheck
