#pragma once
// Automatic layout: horizontal, vertical and grid layout groups place their active children;
// a layout element overrides a child's sizes; a content size fitter sizes its own rectangle to its
// content.  Layout runs when Canvas::ForceUpdateCanvases finds a group's input changed (children
// added, removed, switched on or off, resized; the group's own size or settings), or at once with
// LayoutRebuilder::ForceRebuildLayoutImmediate.
#include <vector>

#include "engine/Component.h"
#include "engine/ui/Font.h"
#include "engine/ui/ILayout.h"
#include "engine/ui/RectTransform.h"

namespace engine {

struct RectOffset {
    int left = 0, right = 0, top = 0, bottom = 0;
    constexpr RectOffset() = default;
    constexpr RectOffset(int l, int r, int t, int b) : left(l), right(r), top(t), bottom(b) {}
    int horizontal() const { return left + right; }
    int vertical() const { return top + bottom; }
};

class LayoutElement : public Component, public ILayoutElement, public ILayoutIgnorer {
public:
    // A negative value leaves the size to the other elements on the object.
    float minWidthValue = -1, minHeightValue = -1;
    float preferredWidthValue = -1, preferredHeightValue = -1;
    float flexibleWidthValue = -1, flexibleHeightValue = -1;
    int priority = 1;
    bool ignore = false;

    float minWidth() const override { return minWidthValue; }
    float minHeight() const override { return minHeightValue; }
    float preferredWidth() const override { return preferredWidthValue; }
    float preferredHeight() const override { return preferredHeightValue; }
    float flexibleWidth() const override { return flexibleWidthValue; }
    float flexibleHeight() const override { return flexibleHeightValue; }
    int layoutPriority() const override { return priority; }
    bool ignoreLayout() const override { return ignore; }

    void SetMinWidth(float v) { minWidthValue = v; }
    void SetMinHeight(float v) { minHeightValue = v; }
    void SetPreferredWidth(float v) { preferredWidthValue = v; }
    void SetPreferredHeight(float v) { preferredHeightValue = v; }
    void SetFlexibleWidth(float v) { flexibleWidthValue = v; }
    void SetFlexibleHeight(float v) { flexibleHeightValue = v; }
    void SetIgnoreLayout(bool v) { ignore = v; }
};

// Reads an object's sizes from all its layout elements, the highest priority winning.
struct LayoutUtility {
    static float GetMinSize(const RectTransform* rt, int axis);
    static float GetPreferredSize(const RectTransform* rt, int axis);
    static float GetFlexibleSize(const RectTransform* rt, int axis);
    static float GetMinWidth(const RectTransform* rt) { return GetMinSize(rt, 0); }
    static float GetMinHeight(const RectTransform* rt) { return GetMinSize(rt, 1); }
    static float GetPreferredWidth(const RectTransform* rt) { return GetPreferredSize(rt, 0); }
    static float GetPreferredHeight(const RectTransform* rt) { return GetPreferredSize(rt, 1); }
    static float GetFlexibleWidth(const RectTransform* rt) { return GetFlexibleSize(rt, 0); }
    static float GetFlexibleHeight(const RectTransform* rt) { return GetFlexibleSize(rt, 1); }
};

class LayoutGroup : public Component, public ILayoutElement, public ILayoutController {
public:
    RectOffset padding;
    TextAnchor childAlignment = TextAnchor::UpperLeft;

    float minWidth() const override { return totalMin_[0]; }
    float preferredWidth() const override { return totalPreferred_[0]; }
    float flexibleWidth() const override { return totalFlexible_[0]; }
    float minHeight() const override { return totalMin_[1]; }
    float preferredHeight() const override { return totalPreferred_[1]; }
    float flexibleHeight() const override { return totalFlexible_[1]; }

    RectTransform* rectTransform() const { return dynamic_cast<RectTransform*>(transform()); }
    // The children the group places: active, with a rectangle, not ignoring layout.
    std::vector<RectTransform*> rectChildren() const;

    // The input the group last laid out from; the canvas update rebuilds when it differs.
    std::vector<float> InputSignature() const;
    void MarkDirty() { lastSignature_.clear(); }
    std::vector<float>& storedSignature() { return lastSignature_; }

    void OnEnable() override { MarkDirty(); }

protected:
    friend struct LayoutRebuilder;
    void SetLayoutInputForAxis(float min, float preferred, float flexible, int axis);
    float GetStartOffset(int axis, float requiredSpaceWithoutPadding) const;
    float GetAlignmentOnAxis(int axis) const;
    static void SetChildAlongAxis(RectTransform* rt, int axis, float pos);
    static void SetChildAlongAxis(RectTransform* rt, int axis, float pos, float size);
    float totalMin_[2] = {0, 0}, totalPreferred_[2] = {0, 0}, totalFlexible_[2] = {0, 0};
    std::vector<float> lastSignature_;
    virtual void AppendSettings(std::vector<float>& sig) const = 0;
};

class HorizontalOrVerticalLayoutGroup : public LayoutGroup {
public:
    float spacing = 0;
    bool childForceExpandWidth = true;
    bool childForceExpandHeight = true;
    bool childControlWidth = true;
    bool childControlHeight = true;
    bool childScaleWidth = false;
    bool childScaleHeight = false;
    bool reverseArrangement = false;

protected:
    void CalcAlongAxis(int axis, bool isVertical);
    void SetChildrenAlongAxis(int axis, bool isVertical);
    void AppendSettings(std::vector<float>& sig) const override;

private:
    void GetChildSizes(RectTransform* child, int axis, bool controlSize, bool forceExpand, float& min, float& preferred,
                       float& flexible) const;
};

class HorizontalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
public:
    void CalculateLayoutInputHorizontal() override { CalcAlongAxis(0, false); }
    void CalculateLayoutInputVertical() override { CalcAlongAxis(1, false); }
    void SetLayoutHorizontal() override { SetChildrenAlongAxis(0, false); }
    void SetLayoutVertical() override { SetChildrenAlongAxis(1, false); }
};

class VerticalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
public:
    void CalculateLayoutInputHorizontal() override { CalcAlongAxis(0, true); }
    void CalculateLayoutInputVertical() override { CalcAlongAxis(1, true); }
    void SetLayoutHorizontal() override { SetChildrenAlongAxis(0, true); }
    void SetLayoutVertical() override { SetChildrenAlongAxis(1, true); }
};

class GridLayoutGroup : public LayoutGroup {
public:
    enum class Corner { UpperLeft = 0, UpperRight = 1, LowerLeft = 2, LowerRight = 3 };
    enum class Axis { Horizontal = 0, Vertical = 1 };
    enum class Constraint { Flexible = 0, FixedColumnCount = 1, FixedRowCount = 2 };

    Corner startCorner = Corner::UpperLeft;
    Axis startAxis = Axis::Horizontal;
    Vector2 cellSize{100, 100};
    Vector2 spacing{0, 0};
    Constraint constraint = Constraint::Flexible;
    int constraintCount = 2;

    void CalculateLayoutInputHorizontal() override;
    void CalculateLayoutInputVertical() override;
    void SetLayoutHorizontal() override { SetCellsAlongAxis(0); }
    void SetLayoutVertical() override { SetCellsAlongAxis(1); }

protected:
    void AppendSettings(std::vector<float>& sig) const override;

private:
    void SetCellsAlongAxis(int axis);
};

class ContentSizeFitter : public Component, public ILayoutSelfController {
public:
    enum class FitMode { Unconstrained = 0, MinSize = 1, PreferredSize = 2 };
    FitMode horizontalFit = FitMode::Unconstrained;
    FitMode verticalFit = FitMode::Unconstrained;

    void SetLayoutHorizontal() override { Fit(0); }
    void SetLayoutVertical() override { Fit(1); }
    std::vector<float> InputSignature() const;
    void MarkDirty() { lastSignature_.clear(); }
    std::vector<float>& storedSignature() { return lastSignature_; }
    void OnEnable() override { MarkDirty(); }

private:
    void Fit(int axis);
    std::vector<float> lastSignature_;
};

struct LayoutRebuilder {
    // Runs the layout of the subtree at once: sizes are measured bottom-up and set top-down,
    // horizontally first, then vertically.
    static void ForceRebuildLayoutImmediate(RectTransform* rt);
    // Makes the next canvas update lay out the group or fitter on the object (and its parents').
    static void MarkLayoutForRebuild(RectTransform* rt);
    // Lays out every group and fitter under the object whose input changed since its last layout.
    static void RebuildChanged(RectTransform* root);
};

}  // namespace engine
