#pragma once
// The root of an interface tree.  A root canvas is 750 x 1334 canvas units (portrait, the reference
// size) with its lower-left corner at the world origin, or taller on a screen taller than that
// shape: the whole reference width always shows, and a taller screen gives the canvas more height
// (screens anchored to its edges stretch with it).  A screen wider than the reference shape shows
// the reference canvas with bars beside it.  The front end names the screen (the window's drawable,
// the headless frame) with SetScreenSize; until it does, the canvas has the reference size.
//
//   engine::Canvas::SetScreenSize(360, 800);   // Canvas::Size() is now 750 x 1666.67
//
// Canvases draw by their sorting key: the sorting layer first, then the sorting order inside the
// layer, both ascending (ties: the one created first draws first); inside a canvas the tree draws
// in order: parents before children, earlier siblings before later ones.  A nested canvas draws as
// part of its parent's tree unless it overrides the sorting: then it draws by its own key, above
// or beneath whatever else that key puts it, wherever it hangs in the tree.  The event system
// raycasts in the reverse of this order, so what is drawn on top takes the tap.
//
//   popup->AddComponent<Canvas>()->SetOverrideSorting(true);
//   popup->GetComponent<Canvas>()->SetSortingLayer(1);   // above every canvas of layer 0
//   popup->GetComponent<Canvas>()->SetSortingOrder(3);   // above orders 0 to 2 of layer 1
#include <vector>

#include "engine/Component.h"
#include "engine/ui/RectTransform.h"

namespace engine {

class Canvas : public Component {
public:
    static constexpr float kReferenceWidth = 750;
    static constexpr float kReferenceHeight = 1334;

    // The size of a root canvas on a screen of width x height pixels (the reference size for an
    // empty screen).
    static Vector2 SizeForScreen(int width, int height);
    // The screen the root canvases are laid out for; they follow at the next update.
    static void SetScreenSize(int width, int height);
    // The size every root canvas has now.
    static Vector2 Size();

    int sortingLayer() const { return sortingLayer_; }
    void SetSortingLayer(int layer) { sortingLayer_ = layer; }
    int sortingOrder() const { return sortingOrder_; }
    void SetSortingOrder(int order) { sortingOrder_ = order; }
    // Whether this canvas draws before `other` by their keys (equal keys: neither).
    bool SortsBefore(const Canvas& other) const {
        return sortingLayer_ != other.sortingLayer_ ? sortingLayer_ < other.sortingLayer_ : sortingOrder_ < other.sortingOrder_;
    }
    bool overrideSorting() const { return overrideSorting_; }
    void SetOverrideSorting(bool v) { overrideSorting_ = v; }

    RectTransform* rectTransform() const;
    // No canvas above it.
    bool isRootCanvas() const;
    // Drawn by itself: a root canvas, or a nested one that overrides the sorting.
    bool drawsSeparately() const { return isRootCanvas() || overrideSorting_; }

    void Awake() override;

    // Active, enabled canvases that draw by themselves, in drawing order (bottom first).
    static std::vector<Canvas*> CanvasesInDrawOrder();
    // Brings every interface tree up to date: root canvases to their reference size, rectangles
    // in step with their parents, layout groups rebuilt where their input changed.  The renderer
    // and the event system call it before they read the trees.
    static void ForceUpdateCanvases();

private:
    void PlaceRoot();
    int sortingLayer_ = 0;
    int sortingOrder_ = 0;
    bool overrideSorting_ = false;
};

// Whether an object is shown and reachable: active, and every canvas it lies in is enabled.
bool IsInEnabledCanvas(const GameObject* go);

}  // namespace engine
