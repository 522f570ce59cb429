// Transforms: positions, scales and z rotations composed through the parent chain.
#include "engine/Transform.h"

#include <cmath>

#include "engine/GameObject.h"

namespace engine {

Transform* Transform::parent() const {
    auto* go = gameObject();
    return go && go->parent() ? go->parent()->transform() : nullptr;
}
void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    // Read before the parent changes, because position() composes through the current parent
    // chain.
    Vector3 world = position();
    gameObject()->SetParent(parent ? parent->gameObject() : nullptr);
    // Only the position is kept; local scale and rotation now act under the new parent. World
    // (3,0,0) under an unscaled, unturned parent at (10,0,0) becomes local (-7,0,0).
    if (worldPositionStays) SetPosition(world);
}
int Transform::childCount() const { return static_cast<int>(gameObject()->children().size()); }
Transform* Transform::GetChild(int index) const {
    auto& ch = gameObject()->children();
    if (index < 0 || index >= static_cast<int>(ch.size())) return nullptr;
    return ch[index]->transform();
}
Transform* Transform::Find(std::string_view path) const {
    auto* go = gameObject()->Find(path);
    return go ? go->transform() : nullptr;
}
int Transform::GetSiblingIndex() const { return gameObject()->GetSiblingIndex(); }
void Transform::SetSiblingIndex(int index) { gameObject()->SetSiblingIndex(index); }
void Transform::SetAsLastSibling() { gameObject()->SetSiblingIndex(1 << 30); }
void Transform::SetAsFirstSibling() { gameObject()->SetSiblingIndex(0); }

namespace {
Vector3 RotateZ(Vector3 v, float degrees) {
    // Skips the trigonometry, so unturned points come back exactly as given.
    if (degrees == 0) return v;
    float r = degrees * Mathf::Deg2Rad;
    float c = std::cos(r), s = std::sin(r);
    return {v.x * c - v.y * s, v.x * s + v.y * c, v.z};
}
// A zero scale flattens its axis and cannot be undone; 0 stands in, which keeps infinities and NaN
// out of positions.
float SafeDiv(float a, float b) { return b == 0 ? 0 : a / b; }
}  // namespace

// Scale, then rotation, then translation, then the parent's turn. With scale 2, 90 degrees and
// position (5,0,0), the point (1,0,0) goes to (2,0,0), (0,2,0) and (5,2,0).
Vector3 Transform::TransformPoint(Vector3 p) const {
    Vector3 v = RotateZ(Vector3::Scale(localScale_, p), localEuler_.z) + localPosition_;
    Transform* par = parent();
    return par ? par->TransformPoint(v) : v;
}
// Undoes TransformPoint in the opposite order, outermost ancestor first; a change to one must be
// mirrored in the other.
Vector3 Transform::InverseTransformPoint(Vector3 w) const {
    Transform* par = parent();
    Vector3 v = par ? par->InverseTransformPoint(w) : w;
    v = RotateZ(v - localPosition_, -localEuler_.z);
    return {SafeDiv(v.x, localScale_.x), SafeDiv(v.y, localScale_.y), SafeDiv(v.z, localScale_.z)};
}
// Starts at the parent, since an object's own scale and rotation do not move its origin.
Vector3 Transform::position() const {
    Transform* par = parent();
    return par ? par->TransformPoint(localPosition_) : localPosition_;
}
void Transform::SetPosition(Vector3 world) {
    Transform* par = parent();
    // Goes through the virtual setter, so an override in a derived class also sees world moves.
    SetLocalPosition(par ? par->InverseTransformPoint(world) : world);
}
Vector3 Transform::lossyScale() const {
    Transform* par = parent();
    return par ? Vector3::Scale(par->lossyScale(), localScale_) : localScale_;
}
// A plain sum in degrees, not wrapped: 270 under 180 reads 450.
float Transform::worldRotationZ() const {
    Transform* par = parent();
    return (par ? par->worldRotationZ() : 0.f) + localEuler_.z;
}

}  // namespace engine
