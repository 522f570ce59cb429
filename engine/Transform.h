#pragma once
// Position, rotation (degrees about each axis; the game turns only about z) and scale relative to
// the parent object.  RectTransform (engine/ui) derives from it for interface objects.
#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {

class Transform : public Component {
public:
    Transform* parent() const;
    void SetParent(Transform* parent, bool worldPositionStays = true);
    int childCount() const;
    Transform* GetChild(int index) const;
    // Child by name or by path ("A/B/C").
    Transform* Find(std::string_view path) const;
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsLastSibling();
    void SetAsFirstSibling();

    Vector3 localPosition() const { return localPosition_; }
    virtual void SetLocalPosition(Vector3 p) { localPosition_ = p; }
    Vector3 localScale() const { return localScale_; }
    void SetLocalScale(Vector3 s) { localScale_ = s; }
    Vector3 localEulerAngles() const { return localEuler_; }
    void SetLocalEulerAngles(Vector3 e) { localEuler_ = e; }

    // World space: the parent chain's scale, z rotation and translation applied.
    Vector3 position() const;
    void SetPosition(Vector3 world);
    Vector3 lossyScale() const;
    float worldRotationZ() const;
    Vector3 TransformPoint(Vector3 local) const;
    Vector3 InverseTransformPoint(Vector3 world) const;


protected:
    Vector3 localPosition_{};
    Vector3 localScale_{1, 1, 1};
    Vector3 localEuler_{};
};

}  // namespace engine
