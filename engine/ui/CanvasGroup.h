#pragma once
// Alpha, interactivity and raycast blocking for a whole subtree.  Groups multiply down the parent
// chain until one that ignores its parents.  Final: the group lookups check the exact type.
#include "engine/AnimationCurve.h"
#include "engine/Component.h"

namespace engine {

class GameObject;

class CanvasGroup final : public Component, public IAnimatedAlpha {
public:
    float AnimatedAlpha() const override { return alpha(); }
    void SetAnimatedAlpha(float a) override { SetAlpha(a); }
    int AnimatedAlphaRank() const override { return 0; }

    float alpha() const { return alpha_; }
    void SetAlpha(float a) { alpha_ = a < 0 ? 0 : (a > 1 ? 1 : a); }
    bool interactable() const { return interactable_; }
    void SetInteractable(bool v) { interactable_ = v; }
    bool blocksRaycasts() const { return blocksRaycasts_; }
    void SetBlocksRaycasts(bool v) { blocksRaycasts_ = v; }
    bool ignoreParentGroups() const { return ignoreParentGroups_; }
    void SetIgnoreParentGroups(bool v) { ignoreParentGroups_ = v; }

    // The product of the enabled groups' alphas from the object up.
    static float GroupAlpha(const GameObject* go);
    // False when an enabled group on the object or above it is not interactable.
    static bool GroupsAllowInteraction(const GameObject* go);
    // False when an enabled group on the object or above it does not block raycasts.
    static bool GroupsAllowRaycast(const GameObject* go);

private:
    float alpha_ = 1;
    bool interactable_ = true;
    bool blocksRaycasts_ = true;
    bool ignoreParentGroups_ = false;
};

}  // namespace engine
