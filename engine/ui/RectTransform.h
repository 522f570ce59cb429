#pragma once
// The transform of interface objects: a rectangle placed relative to the parent's rectangle by
// anchors (fractions of the parent's rectangle), a pivot (fraction of its own rectangle), the
// anchored position (of the pivot from the anchor reference point) and the size delta (size beyond
// the anchors' span).
//
// Space: world space for interface objects is canvas units.  A root Canvas is 750 x 1334 with its
// origin at the bottom-left corner, x to the right and y upwards (so the canvas centre is at
// (375, 667)).  Local space of a RectTransform has its origin at the pivot.
//
// The anchored position, size, anchors and pivot are the stored truth; the plain transform's local
// position is kept in step with them (and recomputed for the children whenever this rectangle
// changes), so Transform::position(), TransformPoint and friends work on interface objects too.
#include <array>

#include "engine/Transform.h"

namespace engine {

class RectTransform : public Transform {
public:
    enum class Axis { Horizontal = 0, Vertical = 1 };
    enum class Edge { Left = 0, Right = 1, Top = 2, Bottom = 3 };

    Vector2 anchorMin() const { return anchorMin_; }
    Vector2 anchorMax() const { return anchorMax_; }
    Vector2 pivot() const { return pivot_; }
    Vector2 sizeDelta() const { return sizeDelta_; }
    Vector2 anchoredPosition() const { return anchoredPosition_; }
    Vector3 anchoredPosition3D() const { return {anchoredPosition_.x, anchoredPosition_.y, localPosition_.z}; }
    void SetAnchorMin(Vector2 v);
    void SetAnchorMax(Vector2 v);
    void SetAnchors(Vector2 min, Vector2 max);
    void SetPivot(Vector2 v);
    void SetSizeDelta(Vector2 v);
    void SetAnchoredPosition(Vector2 v);
    void SetAnchoredPosition3D(Vector3 v);

    // Lower-left and upper-right corners relative to the anchors.
    Vector2 offsetMin() const;
    Vector2 offsetMax() const;
    void SetOffsetMin(Vector2 v);
    void SetOffsetMax(Vector2 v);

    // The rectangle in local space (relative to the pivot).
    Rect rect() const;
    // Size of the rectangle (rect().size()).
    Vector2 size() const;
    void SetSizeWithCurrentAnchors(Axis axis, float size);
    // Anchors both ends at one parent edge; places the rectangle `inset` from it with the size.
    void SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size);

    // Corners in world (canvas) space: bottom-left, top-left, top-right, bottom-right.
    std::array<Vector3, 4> GetWorldCorners() const;
    std::array<Vector3, 4> GetLocalCorners() const;
    // Axis-aligned bounds of the world corners.
    Rect worldRect() const;

    // Local position of the plain transform, set through the anchored position.
    void SetLocalPosition(Vector3 p) override;

    // Brings the local position in step with the anchored position after something outside moved
    // the object (a new parent); also the children's, when `children`.
    void SyncLocalPosition(bool children = true);
    // The same for this object's parent chain, then this object.
    void SyncWithParents() const { SyncChain(); }

    void Awake() override;
    void OnTransformParentChanged() override { SyncLocalPosition(false); }

private:
    // Rectangle of the parent in the parent's local space (zero-sized at the origin without a
    // rectangular parent).
    Rect ParentRect() const;
    void Changed(bool sizeMayChange);
    // Brings this object's ancestors and itself in step (cheap: the parent chain only).
    void SyncChain() const;
    Vector2 AnchorReference(const Rect& parentRect) const;

    Vector2 anchorMin_{0.5f, 0.5f};
    Vector2 anchorMax_{0.5f, 0.5f};
    Vector2 pivot_{0.5f, 0.5f};
    Vector2 sizeDelta_{100, 100};
    Vector2 anchoredPosition_{};
    bool syncing_ = false;
};

// Conversions between canvas points and rectangles.
// A "screen point" here is a canvas point (world space of the interface).
struct RectTransformUtility {
    static bool RectangleContainsScreenPoint(const RectTransform* rt, Vector2 point);
    static bool ScreenPointToLocalPointInRectangle(const RectTransform* rt, Vector2 point, Vector2& local);
    static bool ScreenPointToWorldPointInRectangle(const RectTransform* rt, Vector2 point, Vector3& world);
    static Vector2 WorldToScreenPoint(Vector3 world) { return {world.x, world.y}; }
};

}  // namespace engine
