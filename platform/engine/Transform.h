#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/core/Matrix4x4.h"
#include "platform/core/Quaternion.h"
#include "platform/core/Vector3.h"
#include "platform/engine/Component.h"

namespace hs::engine {

enum class Space { World, Self };

// Place of an object: parent, children in sibling order, and a local pose
// (position, rotation, scale) relative to the parent. World values are
// derived from the chain of parents; the world matrix is kept until the
// pose or a parent's changes.
//
// A change marks only the transform itself: it takes a fresh stamp from the
// World's pose epoch, and the version of a pose is the newest stamp up its
// chain of parents, resolved when read. A change above therefore shows below
// without walking the subtree. The stamp also climbs the other way, as the
// newest one below each ancestor, so a reader can pass over a whole
// hierarchy that stood still.
class Transform final : public Component {
public:
    // --- Hierarchy.
    Transform* parent() const { return parent_; }
    Transform* root();
    int childCount() const { return static_cast<int>(children_.size()); }
    // Throws ArgumentOutOfRangeException for a bad index.
    Transform* GetChild(int index) const;
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();
    bool IsChildOf(const Transform* other) const;

    // Moves this object under `parent` (nullptr: to the root of its scene),
    // keeping its world pose or else its local one. A parent in its own
    // subtree is refused with ArgumentException.
    void SetParent(Transform* parent, bool worldPositionStays = true);

    // A descendant by path of names ("a/b"), each step a direct child with
    // exactly that name, inactive ones included. nullptr when missing.
    Transform* Find(std::string_view path) const;

    // --- Pose.
    Vector3 localPosition() const { return localPosition_; }
    void SetLocalPosition(Vector3 position);
    Quaternion localRotation() const { return localRotation_; }
    void SetLocalRotation(Quaternion rotation);
    Vector3 localScale() const { return localScale_; }
    void SetLocalScale(Vector3 scale);
    Vector3 localEulerAngles() const { return localRotation_.eulerAngles(); }
    void SetLocalEulerAngles(Vector3 angles) { SetLocalRotation(Quaternion::Euler(angles)); }

    Vector3 position() const;
    void SetPosition(Vector3 position);
    Quaternion rotation() const;
    void SetRotation(Quaternion rotation);
    void SetPositionAndRotation(Vector3 position, Quaternion rotation);
    Vector3 eulerAngles() const { return rotation().eulerAngles(); }
    void SetEulerAngles(Vector3 angles) { SetRotation(Quaternion::Euler(angles)); }
    // The world scale as the matrix shows it (approximate under skew).
    Vector3 lossyScale() const;

    Vector3 forward() const { return rotation() * Vector3::forward; }
    Vector3 right() const { return rotation() * Vector3::right; }
    Vector3 up() const { return rotation() * Vector3::up; }
    // Turns the object to look along `direction` (ignored when zero).
    void SetForward(Vector3 direction);

    Matrix4x4 localToWorldMatrix() const;
    Matrix4x4 worldToLocalMatrix() const;

    Vector3 TransformPoint(Vector3 point) const { return localToWorldMatrix().MultiplyPoint3x4(point); }
    Vector3 InverseTransformPoint(Vector3 point) const { return worldToLocalMatrix().MultiplyPoint3x4(point); }
    // Rotation only.
    Vector3 TransformDirection(Vector3 direction) const { return rotation() * direction; }
    Vector3 InverseTransformDirection(Vector3 direction) const {
        return Quaternion::Inverse(rotation()) * direction;
    }
    // Rotation and scale.
    Vector3 TransformVector(Vector3 vector) const { return localToWorldMatrix().MultiplyVector(vector); }
    Vector3 InverseTransformVector(Vector3 vector) const { return worldToLocalMatrix().MultiplyVector(vector); }

    void LookAt(Vector3 worldPosition, Vector3 worldUp = Vector3::up);
    void LookAt(const Transform& target, Vector3 worldUp = Vector3::up) { LookAt(target.position(), worldUp); }
    void Rotate(Vector3 eulerAngles, Space relativeTo = Space::Self);
    void Rotate(Vector3 axis, float angle, Space relativeTo = Space::Self);
    void Translate(Vector3 translation, Space relativeTo = Space::Self);

    // True after any change of this pose or a parent's until the game
    // clears it (per transform). A set that leaves the pose bit for bit as
    // it was is not a change.
    bool hasChanged() const { return changedFlag_ || Version() != unchangedVersion_; }
    void SetHasChanged(bool changed);
    // Grows with every change of this pose or a parent's (the game never
    // resets it), so a reader can tell whether its copy is current.
    std::uint64_t poseVersion() const { return Version(); }
    // The newest stamp of this transform and those below it: grows with every
    // change of a pose in this subtree, and when this root joins a scene. A
    // change above does not move it, so only a root's covers every pose of its
    // hierarchy.
    std::uint64_t subtreeVersion() const { return subtreeStamp_; }

private:
    friend class World;
    friend class GameObject;

    void Unlink();
    // A change of the local pose or of the parent: a fresh stamp.
    void MarkChanged();
    std::uint64_t Version() const;
    const Matrix4x4& WorldMatrix() const;

    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    Vector3 localPosition_ = Vector3::zero;
    Quaternion localRotation_ = Quaternion::identity;
    Vector3 localScale_ = Vector3::one;
    // Stamps come from World::poseEpoch(), which starts above 1, so a new
    // transform's version moves with its first change.
    std::uint64_t stamp_ = 1;
    std::uint64_t subtreeStamp_ = 1;        // the newest stamp in the subtree
    mutable std::uint64_t version_ = 1;     // the newest stamp up the chain...
    mutable std::uint64_t resolvedAt_ = 0;  // ...as it stood at this pose epoch
    std::uint64_t unchangedVersion_ = 1;    // the version when hasChanged was cleared
    bool changedFlag_ = false;              // hasChanged set by the game
    mutable Matrix4x4 world_, local_;  // local_ is world_'s inverse
    mutable std::uint64_t worldVersion_ = 0, localVersion_ = 0;  // the version when made
};

}  // namespace hs::engine
