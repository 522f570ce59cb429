/*
 * Turns anchors, pivot, size delta and anchored position into a rectangle and into the plain
 * transform's local position. Rectangles are never stored: rect() works them out on demand by
 * recursing through the parents, so they are right even while local positions are stale. Setters
 * write the stored values and then call Changed, which refreshes the local position here and,
 * where needed, below. Queries in world space run SyncChain first, because they go through the
 * local positions of the whole parent chain.
 */
#include "engine/ui/RectTransform.h"

#include <cmath>
#include <vector>

#include "engine/GameObject.h"

namespace engine {

namespace {
RectTransform* AsRect(Transform* t) { return dynamic_cast<RectTransform*>(t); }
}  // namespace

void RectTransform::Awake() { SyncLocalPosition(false); }

Rect RectTransform::ParentRect() const {
    if (!gameObject()) return {};
    if (auto* p = AsRect(parent())) return p->rect();
    return {};
}

// The point that the anchored position is measured from: the pivot's fraction of the way between
// the two anchors. With a parent spanning x -375 to 375, anchors 0 and 1 and pivot 0.5, it is -375
// + 750 * 0.5 = 0.
Vector2 RectTransform::AnchorReference(const Rect& pr) const {
    return {pr.x + pr.width * (anchorMin_.x + (anchorMax_.x - anchorMin_.x) * pivot_.x),
            pr.y + pr.height * (anchorMin_.y + (anchorMax_.y - anchorMin_.y) * pivot_.y)};
}

Rect RectTransform::rect() const {
    Rect pr = ParentRect();
    // The size delta adds to the anchors' span: a parent 750 wide, anchors 0 and 1 and a delta of
    // -20 give 730. With both anchors equal the span is zero and the delta is the size itself.
    float w = pr.width * (anchorMax_.x - anchorMin_.x) + sizeDelta_.x;
    float h = pr.height * (anchorMax_.y - anchorMin_.y) + sizeDelta_.y;
    return {-pivot_.x * w, -pivot_.y * h, w, h};
}

Vector2 RectTransform::size() const { return rect().size(); }

void RectTransform::SyncLocalPosition(bool children) {
    Vector2 ref = AnchorReference(ParentRect());
    // Only x and y are derived; z has no anchored counterpart and keeps its value.
    localPosition_.x = ref.x + anchoredPosition_.x;
    localPosition_.y = ref.y + anchoredPosition_.y;
    if (!children || !gameObject()) return;
    for (auto& ch : gameObject()->children())
        if (auto* rt = AsRect(ch->transform())) rt->SyncLocalPosition(true);
}

void RectTransform::SyncChain() const {
    if (!gameObject()) return;
    std::vector<RectTransform*> chain;
    // The const_cast lets const queries refresh the local positions, which are derived values.
    // Transforms without a rectangle are passed over, but the climb goes on above them.
    for (Transform* t = const_cast<RectTransform*>(this); t; t = t->parent())
        if (auto* rt = AsRect(t)) chain.push_back(rt);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) (*it)->SyncLocalPosition(false);
}

// Children are placed by this rectangle's size and pivot in local space, so a pure move leaves
// their local positions valid and only a possible change of the rectangle walks the subtree.
void RectTransform::Changed(bool sizeMayChange) {
    if (!sizeMayChange) {
        SyncLocalPosition(false);
        return;
    }
    SyncLocalPosition(true);
}

// The anchored position and size delta keep their values, so changing an anchor can move and
// resize the rectangle on screen.
void RectTransform::SetAnchorMin(Vector2 v) {
    if (v == anchorMin_) return;
    anchorMin_ = v;
    Changed(true);
}
void RectTransform::SetAnchorMax(Vector2 v) {
    if (v == anchorMax_) return;
    anchorMax_ = v;
    Changed(true);
}
void RectTransform::SetAnchors(Vector2 min, Vector2 max) {
    if (min == anchorMin_ && max == anchorMax_) return;
    anchorMin_ = min;
    anchorMax_ = max;
    Changed(true);
}
// The anchored position stays the same, so the rectangle shifts until its new pivot lies where the
// old one was.
void RectTransform::SetPivot(Vector2 v) {
    if (v == pivot_) return;
    pivot_ = v;
    Changed(true);
}
void RectTransform::SetSizeDelta(Vector2 v) {
    if (v == sizeDelta_) return;
    sizeDelta_ = v;
    Changed(true);
}
void RectTransform::SetAnchoredPosition(Vector2 v) {
    anchoredPosition_ = v;
    Changed(false);
}
void RectTransform::SetAnchoredPosition3D(Vector3 v) {
    anchoredPosition_ = {v.x, v.y};
    // The depth lives only in the local position; Changed rewrites x and y and leaves it alone.
    localPosition_.z = v.z;
    Changed(false);
}

// The inverse of SyncLocalPosition. The anchored position must be stored too, or the next sync
// would put the old place back.
void RectTransform::SetLocalPosition(Vector3 p) {
    Vector2 ref = AnchorReference(ParentRect());
    anchoredPosition_ = {p.x - ref.x, p.y - ref.y};
    localPosition_ = p;
}

Vector2 RectTransform::offsetMin() const {
    return {anchoredPosition_.x - sizeDelta_.x * pivot_.x, anchoredPosition_.y - sizeDelta_.y * pivot_.y};
}
Vector2 RectTransform::offsetMax() const {
    return {anchoredPosition_.x + sizeDelta_.x * (1 - pivot_.x), anchoredPosition_.y + sizeDelta_.y * (1 - pivot_.y)};
}
// Moves the lower-left corner and leaves the upper-right one fixed. With anchored x 10, size 100
// and pivot 0.5 the offsets are -40 and 60; setting the minimum to -60 gives off -20, size 120 and
// anchored x 0, so the maximum is still 60.
void RectTransform::SetOffsetMin(Vector2 v) {
    Vector2 off = v - offsetMin();
    sizeDelta_ = sizeDelta_ - off;
    anchoredPosition_ = anchoredPosition_ + Vector2{off.x * (1 - pivot_.x), off.y * (1 - pivot_.y)};
    Changed(true);
}
void RectTransform::SetOffsetMax(Vector2 v) {
    Vector2 off = v - offsetMax();
    sizeDelta_ = sizeDelta_ + off;
    anchoredPosition_ = anchoredPosition_ + Vector2{off.x * pivot_.x, off.y * pivot_.y};
    Changed(true);
}

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
    Rect pr = ParentRect();
    Vector2 sd = sizeDelta_;
    // Solves rect()'s width formula for the delta: a size of 700 between anchors 0 and 1 of a 750
    // wide parent needs a delta of -50.
    if (axis == Axis::Horizontal) sd.x = size - pr.width * (anchorMax_.x - anchorMin_.x);
    else sd.y = size - pr.height * (anchorMax_.y - anchorMin_.y);
    SetSizeDelta(sd);
}

void RectTransform::SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size) {
    const int axis = (edge == Edge::Top || edge == Edge::Bottom) ? 1 : 0;
    const bool end = edge == Edge::Top || edge == Edge::Right;
    const float anchor = end ? 1.f : 0.f;
    Vector2 amin = anchorMin_, amax = anchorMax_, sd = sizeDelta_, ap = anchoredPosition_;
    if (axis == 0) {
        amin.x = amax.x = anchor;
        sd.x = size;
        // The anchored position refers to the pivot, so the pivot's distance from the near edge is
        // added to the inset. On the right edge, inset 20, size 100 and pivot 0.5 give -20 - 50 =
        // -70, which puts the right side at -20.
        ap.x = end ? -inset - size * (1 - pivot_.x) : inset + size * pivot_.x;
    } else {
        amin.y = amax.y = anchor;
        sd.y = size;
        ap.y = end ? -inset - size * (1 - pivot_.y) : inset + size * pivot_.y;
    }
    anchorMin_ = amin;
    anchorMax_ = amax;
    sizeDelta_ = sd;
    anchoredPosition_ = ap;
    Changed(true);
}

std::array<Vector3, 4> RectTransform::GetLocalCorners() const {
    Rect r = rect();
    return {Vector3{r.xMin(), r.yMin(), 0}, Vector3{r.xMin(), r.yMax(), 0}, Vector3{r.xMax(), r.yMax(), 0},
            Vector3{r.xMax(), r.yMin(), 0}};
}

std::array<Vector3, 4> RectTransform::GetWorldCorners() const {
    SyncChain();
    auto c = GetLocalCorners();
    for (auto& p : c) p = TransformPoint(p);
    return c;
}

Rect RectTransform::worldRect() const {
    auto c = GetWorldCorners();
    float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
    // Rotation or negative scale can put any corner at an extreme, so all four are compared.
    for (auto& p : c) {
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

// ---------------------------------------------------------------- utility

bool RectTransformUtility::ScreenPointToLocalPointInRectangle(const RectTransform* rt, Vector2 point, Vector2& local) {
    local = {};
    if (!rt) return false;
    rt->SyncWithParents();
    Vector3 s = rt->lossyScale();
    // A flattened rectangle has no inverse mapping; the caller gets false and a zero point.
    if (s.x == 0 || s.y == 0) return false;
    Vector3 l = rt->InverseTransformPoint(Vector3{point.x, point.y, 0});
    local = {l.x, l.y};
    return true;
}

bool RectTransformUtility::ScreenPointToWorldPointInRectangle(const RectTransform* rt, Vector2 point, Vector3& world) {
    // No projection takes place: the point is copied with z 0, even when the result is false for a
    // null rectangle.
    world = Vector3{point.x, point.y, 0};
    return rt != nullptr;
}

bool RectTransformUtility::RectangleContainsScreenPoint(const RectTransform* rt, Vector2 point) {
    Vector2 local;
    if (!ScreenPointToLocalPointInRectangle(rt, point, local)) return false;
    Rect r = rt->rect();
    // All four edges count as inside, so two rectangles that share an edge both contain a point on
    // it.
    return local.x >= r.xMin() && local.x <= r.xMax() && local.y >= r.yMin() && local.y <= r.yMax();
}

}  // namespace engine
