/*
 * Measures a tree of UI rectangles from the leaves up, then sizes and places them from the top
 * down. CalcPass has layout elements work out their minimum, preferred and flexible sizes, and
 * ControlPass lets fitters and groups write anchors, sizes and positions from them. A forced
 * rebuild finishes both passes for x before it measures y, because heights may depend on final
 * widths. Groups keep their measured totals as members, so a SetLayout call is valid only after
 * the matching CalculateLayoutInput call. Groups and fitters also store a float vector of their
 * inputs, and RebuildChanged compares it with a fresh one to decide which parts of the tree to lay
 * out again.
 */
#include "engine/ui/Layout.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "engine/GameObject.h"

namespace engine {

namespace {

float Axis(Vector2 v, int axis) { return axis == 0 ? v.x : v.y; }
void SetAxis(Vector2& v, int axis, float value) { (axis == 0 ? v.x : v.y) = value; }

// A component waiting to be destroyed stops counting here at once, although it is still listed on
// its object.
bool IsLive(const Component* c) { return c->enabled() && c->gameObject() && c->gameObject()->activeInHierarchy() && !c->IsDestroyPending(); }

// Picks one value out of several elements on the same object: the highest priority with a
// non-negative value wins, and equal priorities take the larger value. With 120 at priority 0 and
// 80 at priority 1 the result is 80; if the priority 1 element reports -1, it is 120. The default
// comes back when no element supplies a value.
template <class F>
float LayoutProperty(const RectTransform* rt, F property, float defaultValue) {
    if (!rt || !rt->gameObject()) return 0;
    float best = defaultValue;
    int maxPriority = INT_MIN;
    for (auto& c : rt->gameObject()->components()) {
        auto* e = dynamic_cast<ILayoutElement*>(c.get());
        if (!e || !IsLive(c.get())) continue;
        int priority = e->layoutPriority();
        if (priority < maxPriority) continue;
        float v = property(e);
        // This test must come before maxPriority is raised, otherwise an unset high-priority value
        // would shut out the lower ones.
        if (v < 0) continue;
        if (priority > maxPriority) {
            best = v;
            maxPriority = priority;
        } else if (v > best) {
            best = v;
        }
    }
    return best;
}

// Gives null for a null object or one whose transform is not a RectTransform; callers use that to
// skip the object.
RectTransform* RT(const GameObject* go) { return go ? dynamic_cast<RectTransform*>(go->transform()) : nullptr; }

// Children are measured before the object's own components, since a group adds up sizes its
// children must already have computed. The walk does not go below a child without a RectTransform.
void CalcPass(RectTransform* rt, int axis) {
    GameObject* go = rt->gameObject();
    if (!go || !go->activeInHierarchy()) return;
    for (auto& ch : go->children())
        if (auto* c = RT(ch.get())) CalcPass(c, axis);
    for (auto& c : go->components()) {
        auto* e = dynamic_cast<ILayoutElement*>(c.get());
        if (!e || !IsLive(c.get())) continue;
        if (axis == 0) e->CalculateLayoutInputHorizontal();
        else e->CalculateLayoutInputVertical();
    }
}

// Works in the opposite order to CalcPass: an object's own controllers run before its children are
// visited, so each child divides up a size its parent has already set.
void ControlPass(RectTransform* rt, int axis) {
    GameObject* go = rt->gameObject();
    if (!go || !go->activeInHierarchy()) return;
    // Round 0 runs the self controllers and round 1 the others. A fitter thus fixes the object's
    // size before a group on the same object shares that size out among the children.
    for (int round = 0; round < 2; ++round) {
        for (auto& c : go->components()) {
            auto* ctl = dynamic_cast<ILayoutController*>(c.get());
            if (!ctl || !IsLive(c.get())) continue;
            bool self = dynamic_cast<ILayoutSelfController*>(ctl) != nullptr;
            if (self != (round == 0)) continue;
            if (axis == 0) ctl->SetLayoutHorizontal();
            else ctl->SetLayoutVertical();
        }
    }
    for (auto& ch : go->children())
        if (auto* c = RT(ch.get())) ControlPass(c, axis);
}

// Every group and fitter of the subtree, parents first.
void CollectControllers(GameObject* go, std::vector<Component*>& out) {
    if (!go->activeInHierarchy()) return;
    for (auto& c : go->components())
        if ((dynamic_cast<LayoutGroup*>(c.get()) || dynamic_cast<ContentSizeFitter*>(c.get())) && IsLive(c.get()))
            out.push_back(c.get());
    for (auto& ch : go->children()) CollectControllers(ch.get(), out);
}

// Groups and fitters have no common base that declares InputSignature, so the type is tested here.
std::vector<float> Signature(Component* c) {
    if (auto* g = dynamic_cast<LayoutGroup*>(c)) return g->InputSignature();
    if (auto* f = dynamic_cast<ContentSizeFitter*>(c)) return f->InputSignature();
    return {};
}
// Declared early because StoreSignatures assigns through the returned reference; the definition
// follows further down.
std::vector<float>& Stored(Component* c);

// Measures both axes again before recording, because the control passes have changed rectangles
// since the last measurement. RebuildChanged measures in the same way before comparing, so an
// unchanged tree yields equal vectors and is not laid out again.
void StoreSignatures(RectTransform* rt) {
    std::vector<Component*> ctls;
    CollectControllers(rt->gameObject(), ctls);
    CalcPass(rt, 0);
    CalcPass(rt, 1);
    for (auto* c : ctls) Stored(c) = Signature(c);
}

// The highest object above (or at) `go` reached through parents that lay out their children.
RectTransform* LayoutRoot(GameObject* go) {
    // The climb stops at the first parent without a live LayoutGroup. For a group inside a group
    // inside a plain object, the outer group is returned. The starting object needs no group
    // itself, which covers a lone fitter.
    GameObject* root = go;
    while (root->parent()) {
        bool parentGroup = false;
        for (auto& c : root->parent()->components())
            if (dynamic_cast<LayoutGroup*>(c.get()) && IsLive(c.get())) parentGroup = true;
        if (!parentGroup) break;
        root = root->parent();
    }
    return RT(root);
}

}  // namespace

// ---------------------------------------------------------------- LayoutUtility

float LayoutUtility::GetMinSize(const RectTransform* rt, int axis) {
    return axis == 0 ? LayoutProperty(rt, [](ILayoutElement* e) { return e->minWidth(); }, 0)
                     : LayoutProperty(rt, [](ILayoutElement* e) { return e->minHeight(); }, 0);
}
// The preferred size is never reported below the minimum: a minimum of 100 with a preferred size
// of 60 gives 100.
float LayoutUtility::GetPreferredSize(const RectTransform* rt, int axis) {
    if (axis == 0)
        return std::max(LayoutProperty(rt, [](ILayoutElement* e) { return e->minWidth(); }, 0),
                        LayoutProperty(rt, [](ILayoutElement* e) { return e->preferredWidth(); }, 0));
    return std::max(LayoutProperty(rt, [](ILayoutElement* e) { return e->minHeight(); }, 0),
                    LayoutProperty(rt, [](ILayoutElement* e) { return e->preferredHeight(); }, 0));
}
float LayoutUtility::GetFlexibleSize(const RectTransform* rt, int axis) {
    return axis == 0 ? LayoutProperty(rt, [](ILayoutElement* e) { return e->flexibleWidth(); }, 0)
                     : LayoutProperty(rt, [](ILayoutElement* e) { return e->flexibleHeight(); }, 0);
}

// ---------------------------------------------------------------- LayoutGroup

std::vector<RectTransform*> LayoutGroup::rectChildren() const {
    std::vector<RectTransform*> out;
    if (!gameObject()) return out;
    for (auto& ch : gameObject()->children()) {
        // Leaving out a child that is about to be destroyed lets its siblings close the gap in the
        // next layout.
        if (!ch->activeInHierarchy() || ch->IsDestroyPending()) continue;
        auto* rt = RT(ch.get());
        if (!rt) continue;
        bool ignored = false;
        // One enabled component that asks to be ignored is enough to drop the child, whatever its
        // other components say.
        for (auto& c : ch->components())
            if (auto* ig = dynamic_cast<ILayoutIgnorer*>(c.get()); ig && c->enabled() && ig->ignoreLayout()) ignored = true;
        if (!ignored) out.push_back(rt);
    }
    return out;
}

// Index 0 holds the horizontal totals and 1 the vertical ones; the size getters and the control
// pass read them from here.
void LayoutGroup::SetLayoutInputForAxis(float min, float preferred, float flexible, int axis) {
    totalMin_[axis] = min;
    totalPreferred_[axis] = preferred;
    totalFlexible_[axis] = flexible;
}

// Reads childAlignment as a three by three grid numbered row by row and returns 0, 0.5 or 1. Value
// 5 is column 2 and row 1, giving 1 on x and 0.5 on y.
float LayoutGroup::GetAlignmentOnAxis(int axis) const {
    int a = static_cast<int>(childAlignment);
    return axis == 0 ? (a % 3) * 0.5f : (a / 3) * 0.5f;
}

// Returns the distance from the left or top edge to where the content begins, padding included.
// With size 300, content 180, padding 10 on both sides and centre alignment, the surplus is 100
// and the offset 10 + 50 = 60. A negative surplus moves centred content out equally past both
// sides.
float LayoutGroup::GetStartOffset(int axis, float requiredSpaceWithoutPadding) const {
    float required = requiredSpaceWithoutPadding + (axis == 0 ? padding.horizontal() : padding.vertical());
    float available = Axis(rectTransform()->rect().size(), axis);
    float surplus = available - required;
    return (axis == 0 ? padding.left : padding.top) + surplus * GetAlignmentOnAxis(axis);
}

// Places the child without resizing it. `pos` runs right or down from the parent's top left
// corner, where both anchors are put, while y grows upwards, hence the negated branch. The pivot
// share turns an edge into a pivot position: pos 20, size 50 and pivot 0.5 give 45 on x and -45 on
// y.
void LayoutGroup::SetChildAlongAxis(RectTransform* rt, int axis, float pos) {
    rt->SetAnchors({0, 1}, {0, 1});
    Vector2 ap = rt->anchoredPosition();
    float sd = Axis(rt->sizeDelta(), axis), pv = Axis(rt->pivot(), axis);
    SetAxis(ap, axis, axis == 0 ? pos + sd * pv : -pos - sd * (1 - pv));
    rt->SetAnchoredPosition(ap);
}

void LayoutGroup::SetChildAlongAxis(RectTransform* rt, int axis, float pos, float size) {
    rt->SetAnchors({0, 1}, {0, 1});
    Vector2 sd = rt->sizeDelta();
    // Only the requested axis is replaced, so the size set in the other axis's pass survives.
    SetAxis(sd, axis, size);
    rt->SetSizeDelta(sd);
    Vector2 ap = rt->anchoredPosition();
    float pv = Axis(rt->pivot(), axis);
    SetAxis(ap, axis, axis == 0 ? pos + size * pv : -pos - size * (1 - pv));
    rt->SetAnchoredPosition(ap);
}

// Lists what the layout depends on in a fixed order, so a plain vector comparison detects a
// change. MarkDirty empties the stored copy, which then differs from any signature built for a
// group with a rectangle.
std::vector<float> LayoutGroup::InputSignature() const {
    std::vector<float> sig;
    auto* rt = rectTransform();
    if (!rt) return sig;
    AppendSettings(sig);
    sig.insert(sig.end(), {float(padding.left), float(padding.right), float(padding.top), float(padding.bottom),
                           float(static_cast<int>(childAlignment))});
    Vector2 size = rt->rect().size();
    sig.push_back(size.x);
    sig.push_back(size.y);
    for (auto* c : rectChildren()) {
        // A float holds whole numbers exactly up to 24 bits, so the masked ID survives the
        // conversion. Including it makes a swap of two equally sized children show up as a change.
        sig.push_back(static_cast<float>(c->gameObject()->GetInstanceID() & 0xFFFFFF));
        sig.push_back(c->sizeDelta().x);
        sig.push_back(c->sizeDelta().y);
        sig.push_back(c->pivot().x);
        sig.push_back(c->pivot().y);
        for (int axis = 0; axis < 2; ++axis) {
            sig.push_back(LayoutUtility::GetMinSize(c, axis));
            sig.push_back(LayoutUtility::GetPreferredSize(c, axis));
            sig.push_back(LayoutUtility::GetFlexibleSize(c, axis));
        }
    }
    return sig;
}

// ---------------------------------------------------------------- horizontal / vertical

void HorizontalOrVerticalLayoutGroup::AppendSettings(std::vector<float>& sig) const {
    sig.insert(sig.end(), {spacing, float(childForceExpandWidth), float(childForceExpandHeight), float(childControlWidth),
                           float(childControlHeight), float(childScaleWidth), float(childScaleHeight), float(reverseArrangement)});
}

// A child whose size is not controlled reports its current size as both minimum and preferred, so
// it neither shrinks nor grows. Forced expansion raises the flexible share to at least 1; for such
// a child that widens only the cell around it.
void HorizontalOrVerticalLayoutGroup::GetChildSizes(RectTransform* child, int axis, bool controlSize, bool forceExpand,
                                                    float& min, float& preferred, float& flexible) const {
    if (!controlSize) {
        min = Axis(child->sizeDelta(), axis);
        preferred = min;
        flexible = 0;
    } else {
        min = LayoutUtility::GetMinSize(child, axis);
        preferred = LayoutUtility::GetPreferredSize(child, axis);
        flexible = LayoutUtility::GetFlexibleSize(child, axis);
    }
    if (forceExpand) flexible = std::max(flexible, 1.f);
}

// Along the group's direction the child sizes are summed, across it the largest one counts. A
// horizontal group with padding 10 + 10, spacing 5 and preferred widths 50 and 30 gets 20 + 55 +
// 35 - 5 = 105.
void HorizontalOrVerticalLayoutGroup::CalcAlongAxis(int axis, bool isVertical) {
    const float combinedPadding = axis == 0 ? padding.horizontal() : padding.vertical();
    const bool controlSize = axis == 0 ? childControlWidth : childControlHeight;
    const bool useScale = axis == 0 ? childScaleWidth : childScaleHeight;
    const bool forceExpand = axis == 0 ? childForceExpandWidth : childForceExpandHeight;
    float totalMin = combinedPadding, totalPreferred = combinedPadding, totalFlexible = 0;
    // True when measuring across the group's direction: x for a vertical group, y for a horizontal
    // one.
    const bool alongOtherAxis = isVertical ^ (axis == 1);
    auto children = rectChildren();
    for (auto* child : children) {
        float min, preferred, flexible;
        GetChildSizes(child, axis, controlSize, forceExpand, min, preferred, flexible);
        if (useScale) {
            float s = axis == 0 ? child->localScale().x : child->localScale().y;
            min *= s;
            preferred *= s;
            flexible *= s;
        }
        if (alongOtherAxis) {
            totalMin = std::max(min + combinedPadding, totalMin);
            totalPreferred = std::max(preferred + combinedPadding, totalPreferred);
            totalFlexible = std::max(flexible, totalFlexible);
        } else {
            totalMin += min + spacing;
            totalPreferred += preferred + spacing;
            totalFlexible += flexible;
        }
    }
    // The loop added spacing after each child, so the one after the last is taken off. An empty
    // group added none and keeps just its padding.
    if (!alongOtherAxis && !children.empty()) {
        totalMin -= spacing;
        totalPreferred -= spacing;
    }
    totalPreferred = std::max(totalMin, totalPreferred);
    SetLayoutInputForAxis(totalMin, totalPreferred, totalFlexible, axis);
}

// Hands out the group's actual size using the totals CalcAlongAxis stored for the same axis, which
// must therefore be current.
void HorizontalOrVerticalLayoutGroup::SetChildrenAlongAxis(int axis, bool isVertical) {
    auto* self = rectTransform();
    if (!self) return;
    const float size = Axis(self->rect().size(), axis);
    const bool controlSize = axis == 0 ? childControlWidth : childControlHeight;
    const bool useScale = axis == 0 ? childScaleWidth : childScaleHeight;
    const bool forceExpand = axis == 0 ? childForceExpandWidth : childForceExpandHeight;
    const float alignmentOnAxis = GetAlignmentOnAxis(axis);
    const bool alongOtherAxis = isVertical ^ (axis == 1);
    auto children = rectChildren();
    // Reverses a local copy only; the order in the hierarchy is untouched.
    if (reverseArrangement) std::reverse(children.begin(), children.end());
    auto scaleOf = [&](RectTransform* c) { return useScale ? (axis == 0 ? c->localScale().x : c->localScale().y) : 1.f; };
    if (alongOtherAxis) {
        const float innerSize = size - (axis == 0 ? padding.horizontal() : padding.vertical());
        for (auto* child : children) {
            float min, preferred, flexible;
            GetChildSizes(child, axis, controlSize, forceExpand, min, preferred, flexible);
            const float scale = scaleOf(child);
            // A flexible child fills the inner size, others stop at their preferred size, and none
            // goes below its minimum. With inner size 80, minimum 20 and preferred 50 the result
            // is 50, or 80 if flexible. The inner std::max calls keep the upper bound from falling
            // below the lower one, which std::clamp requires.
            float required = std::clamp(innerSize, min, flexible > 0 ? std::max(min, size) : std::max(min, preferred));
            float startOffset = GetStartOffset(axis, required * scale);
            if (controlSize) {
                SetChildAlongAxis(child, axis, startOffset, required);
            } else {
                // An uncontrolled child keeps its size and is aligned inside its cell: 50 in a
                // cell of 80, centred, starts 15 in.
                float offsetInCell = (required - Axis(child->sizeDelta(), axis)) * alignmentOnAxis;
                SetChildAlongAxis(child, axis, startOffset + offsetInCell * scale);
            }
        }
        return;
    }
    float pos = axis == 0 ? padding.left : padding.top;
    float itemFlexibleMultiplier = 0;
    // Space beyond the preferred total is used in one of two ways. Without flexible children the
    // whole block is shifted by the alignment; otherwise the space is split by flexible share, so
    // a surplus of 60 over a total of 3 gives 20 per unit. Padding is subtracted for
    // GetStartOffset because that adds it back.
    const float surplus = size - totalPreferred_[axis];
    if (surplus > 0) {
        if (totalFlexible_[axis] == 0)
            pos = GetStartOffset(axis, totalPreferred_[axis] - (axis == 0 ? padding.horizontal() : padding.vertical()));
        else if (totalFlexible_[axis] > 0)
            itemFlexibleMultiplier = surplus / totalFlexible_[axis];
    }
    // Tells how far the children grow from minimum to preferred. Totals of 100 and 200 in a size
    // of 150 give 0.5, so a child with 40 and 80 gets 60. Below the minimum total it stays 0 and
    // the children overflow. The inequality test avoids dividing by zero.
    float minMaxLerp = 0;
    if (totalMin_[axis] != totalPreferred_[axis])
        minMaxLerp = Mathf::Clamp01((size - totalMin_[axis]) / (totalPreferred_[axis] - totalMin_[axis]));
    for (auto* child : children) {
        float min, preferred, flexible;
        GetChildSizes(child, axis, controlSize, forceExpand, min, preferred, flexible);
        const float scale = scaleOf(child);
        float childSize = Mathf::LerpUnclamped(min, preferred, minMaxLerp) + flexible * itemFlexibleMultiplier;
        if (controlSize) {
            SetChildAlongAxis(child, axis, pos, childSize);
        } else {
            float offsetInCell = (childSize - Axis(child->sizeDelta(), axis)) * alignmentOnAxis;
            SetChildAlongAxis(child, axis, pos + offsetInCell * scale);
        }
        // The cell advances by its scaled size but by unscaled spacing, matching how CalcAlongAxis
        // built the totals.
        pos += childSize * scale + spacing;
    }
}

// ---------------------------------------------------------------- grid

void GridLayoutGroup::AppendSettings(std::vector<float>& sig) const {
    sig.insert(sig.end(), {float(static_cast<int>(startCorner)), float(static_cast<int>(startAxis)), cellSize.x, cellSize.y,
                           spacing.x, spacing.y, float(static_cast<int>(constraint)), float(constraintCount)});
}

// A fixed row count derives the columns by rounding up: 7 children in 3 rows need (7 + 2) / 3 = 3.
// Without a constraint the grid can shrink to one column and prefers a roughly square shape, again
// 3 columns for 7 children.
void GridLayoutGroup::CalculateLayoutInputHorizontal() {
    const int count = static_cast<int>(rectChildren().size());
    // A constraint count below 1 is treated as 1, which also keeps the divisions valid.
    const int cc = std::max(1, constraintCount);
    int minColumns, preferredColumns;
    if (constraint == Constraint::FixedColumnCount) {
        minColumns = preferredColumns = cc;
    } else if (constraint == Constraint::FixedRowCount) {
        minColumns = preferredColumns = (count + cc - 1) / cc;
    } else {
        minColumns = 1;
        preferredColumns = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(count))));
    }
    // Each column brings one spacing, so the last is removed: 3 columns of 100 with spacing 10
    // take 320. The flexible size of -1 means unset, which LayoutProperty passes over.
    SetLayoutInputForAxis(padding.horizontal() + (cellSize.x + spacing.x) * minColumns - spacing.x,
                          padding.horizontal() + (cellSize.x + spacing.x) * preferredColumns - spacing.x, -1, 0);
}

// In the unconstrained case the row count comes from the rectangle's current width, so the
// horizontal control pass has to be done first.
void GridLayoutGroup::CalculateLayoutInputVertical() {
    const int count = static_cast<int>(rectChildren().size());
    const int cc = std::max(1, constraintCount);
    int minRows;
    if (constraint == Constraint::FixedColumnCount) {
        minRows = (count + cc - 1) / cc;
    } else if (constraint == Constraint::FixedRowCount) {
        minRows = cc;
    } else {
        float width = rectTransform()->rect().width;
        // One spacing is added to the width because the last column needs none after it, and 0.001
        // absorbs rounding. A width of 320 with cells of 100 and spacing 10 gives 330.001 / 110,
        // so 3 columns.
        int cellCountX = std::max(1, static_cast<int>(std::floor((width - padding.horizontal() + spacing.x + 0.001f) / (cellSize.x + spacing.x))));
        minRows = (count + cellCountX - 1) / cellCountX;
    }
    float minSpace = padding.vertical() + (cellSize.y + spacing.y) * minRows - spacing.y;
    SetLayoutInputForAxis(minSpace, minSpace, -1, 1);
}

// Positions wait for the vertical pass because they need the final width and height together; that
// pass then writes both axes.
void GridLayoutGroup::SetCellsAlongAxis(int axis) {
    auto children = rectChildren();
    const int count = static_cast<int>(children.size());
    if (axis == 0) {
        // Sizes first; positions are set in the vertical pass.
        for (auto* c : children) {
            c->SetAnchors({0, 1}, {0, 1});
            c->SetSizeDelta(cellSize);
        }
        return;
    }
    const Vector2 size = rectTransform()->rect().size();
    const int cc = std::max(1, constraintCount);
    int cellCountX = 1, cellCountY = 1;
    if (constraint == Constraint::FixedColumnCount) {
        cellCountX = cc;
        // Rounds up so a partly filled last row counts: 7 children in 3 columns make 2 + 1 = 3
        // rows.
        if (count > cellCountX) cellCountY = count / cellCountX + (count % cellCountX > 0 ? 1 : 0);
    } else if (constraint == Constraint::FixedRowCount) {
        cellCountY = cc;
        if (count > cellCountY) cellCountX = count / cellCountY + (count % cellCountY > 0 ? 1 : 0);
    } else {
        cellCountX = cellSize.x + spacing.x <= 0 ? INT_MAX
                     : std::max(1, static_cast<int>(std::floor((size.x - padding.horizontal() + spacing.x + 0.001f) / (cellSize.x + spacing.x))));
        cellCountY = cellSize.y + spacing.y <= 0 ? INT_MAX
                     : std::max(1, static_cast<int>(std::floor((size.y - padding.vertical() + spacing.y + 0.001f) / (cellSize.y + spacing.y))));
    }
    // The corner's value holds two flags: the remainder picks the right side and the quotient the
    // lower one.
    const int cornerX = static_cast<int>(startCorner) % 2;
    const int cornerY = static_cast<int>(startCorner) / 2;
    int cellsPerMainAxis, actualX, actualY;
    // Must precede the clamps below, whose upper bound would be 0 and so below their lower bound
    // of 1.
    if (count == 0) return;
    // The actual counts cover just the cells in use, so alignment works on the visible block. Two
    // children where five columns fit give actualX 2, and the pair is centred rather than a mostly
    // empty row.
    if (startAxis == Axis::Horizontal) {
        cellsPerMainAxis = cellCountX;
        actualX = std::clamp(cellCountX, 1, count);
        actualY = std::clamp(cellCountY, 1, (count + cellsPerMainAxis - 1) / cellsPerMainAxis);
    } else {
        cellsPerMainAxis = cellCountY;
        actualY = std::clamp(cellCountY, 1, count);
        actualX = std::clamp(cellCountX, 1, (count + cellsPerMainAxis - 1) / cellsPerMainAxis);
    }
    const Vector2 required{actualX * cellSize.x + (actualX - 1) * spacing.x, actualY * cellSize.y + (actualY - 1) * spacing.y};
    const Vector2 start{GetStartOffset(0, required.x), GetStartOffset(1, required.y)};
    for (int i = 0; i < count; ++i) {
        int px, py;
        // Filling row by row with 3 cells per row puts child 4 at column 1, row 1; filling by
        // columns swaps the two roles.
        if (startAxis == Axis::Horizontal) {
            px = i % cellsPerMainAxis;
            py = i / cellsPerMainAxis;
        } else {
            px = i / cellsPerMainAxis;
            py = i % cellsPerMainAxis;
        }
        // Mirrors the index for a right or lower start corner: with 3 columns, column 0 becomes 2.
        if (cornerX == 1) px = actualX - 1 - px;
        if (cornerY == 1) py = actualY - 1 - py;
        SetChildAlongAxis(children[i], 0, start.x + (cellSize.x + spacing.x) * px, cellSize.x);
        SetChildAlongAxis(children[i], 1, start.y + (cellSize.y + spacing.y) * py, cellSize.y);
    }
}

// ---------------------------------------------------------------- content size fitter

void ContentSizeFitter::Fit(int axis) {
    // Sizes the object from its own layout elements, such as a group beside the fitter, so their
    // measurements for this axis must be current. An unconstrained axis is left as it is.
    auto* rt = dynamic_cast<RectTransform*>(transform());
    if (!rt) return;
    FitMode mode = axis == 0 ? horizontalFit : verticalFit;
    if (mode == FitMode::Unconstrained) return;
    float size = mode == FitMode::MinSize ? LayoutUtility::GetMinSize(rt, axis) : LayoutUtility::GetPreferredSize(rt, axis);
    rt->SetSizeWithCurrentAnchors(axis == 0 ? RectTransform::Axis::Horizontal : RectTransform::Axis::Vertical, size);
}

// Flexible sizes are left out because Fit never reads them. The current size is included, so a
// resize from elsewhere triggers a new fit.
std::vector<float> ContentSizeFitter::InputSignature() const {
    std::vector<float> sig{float(static_cast<int>(horizontalFit)), float(static_cast<int>(verticalFit))};
    auto* rt = dynamic_cast<RectTransform*>(transform());
    if (!rt) return sig;
    Vector2 size = rt->rect().size();
    sig.push_back(size.x);
    sig.push_back(size.y);
    for (int axis = 0; axis < 2; ++axis) {
        sig.push_back(LayoutUtility::GetMinSize(rt, axis));
        sig.push_back(LayoutUtility::GetPreferredSize(rt, axis));
    }
    return sig;
}

// ---------------------------------------------------------------- rebuilder

namespace {
// The unchecked cast relies on callers passing only components gathered by CollectControllers,
// which are groups or fitters.
std::vector<float>& Stored(Component* c) {
    if (auto* g = dynamic_cast<LayoutGroup*>(c)) return g->storedSignature();
    return static_cast<ContentSizeFitter*>(c)->storedSignature();
}
}  // namespace

// The order of the four passes matters: a grid, for example, counts its rows from the width set in
// the second. Storing signatures at the end keeps the next RebuildChanged from repeating the work.
void LayoutRebuilder::ForceRebuildLayoutImmediate(RectTransform* rt) {
    if (!rt || !rt->gameObject()) return;
    CalcPass(rt, 0);
    ControlPass(rt, 0);
    CalcPass(rt, 1);
    ControlPass(rt, 1);
    StoreSignatures(rt);
}

// Does no layout itself; it only clears stored signatures. The parents are included because a
// child's size feeds into theirs.
void LayoutRebuilder::MarkLayoutForRebuild(RectTransform* rt) {
    for (GameObject* go = rt ? rt->gameObject() : nullptr; go; go = go->parent())
        for (auto& c : go->components()) {
            if (auto* g = dynamic_cast<LayoutGroup*>(c.get())) g->MarkDirty();
            if (auto* f = dynamic_cast<ContentSizeFitter*>(c.get())) f->MarkDirty();
        }
}

void LayoutRebuilder::RebuildChanged(RectTransform* root) {
    if (!root || !root->gameObject() || !root->gameObject()->activeInHierarchy()) return;
    std::vector<Component*> ctls;
    CollectControllers(root->gameObject(), ctls);
    if (ctls.empty()) return;
    // Fresh measurements first, so the signatures read current sizes.
    CalcPass(root, 0);
    // Heights are measured against the present widths here; a root that turns out to have changed
    // is measured again during its rebuild.
    CalcPass(root, 1);
    std::vector<RectTransform*> roots;
    for (auto* c : ctls) {
        if (Signature(c) == Stored(c)) continue;
        // Starts from the enclosing layout root rather than the changed component, as a new size
        // there can move siblings and resize parents.
        RectTransform* lr = LayoutRoot(c->gameObject());
        if (!lr) continue;
        // Skip roots inside one already picked.
        bool covered = false;
        // The walk begins at the candidate itself, so two changed children of one group, which
        // share a root, cause a single rebuild.
        for (auto* r : roots)
            for (GameObject* g = lr->gameObject(); g; g = g->parent())
                if (g == r->gameObject()) covered = true;
        if (!covered) roots.push_back(lr);
    }
    // Rebuilding waits until the comparisons are finished, because it alters the rectangles the
    // signatures are read from.
    for (auto* r : roots) ForceRebuildLayoutImmediate(r);
}

}  // namespace engine
