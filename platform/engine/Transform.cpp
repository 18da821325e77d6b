/*
 * Keeps a tree of local poses and derives world poses from it when they are read. Pose setters
 * store a value and call MarkChanged; matrix readers resolve Version up the parents and rebuild a
 * kept matrix only if it was made at another version. SetParent and Unlink keep parent_, children_
 * and the scene's root list in step. Roots have no parent list, so their sibling order lives in
 * the scene. Const reads write the mutable caches.
 */
#include "platform/engine/Transform.h"

#include <algorithm>
#include <cstdint>

#include "platform/core/Exception.h"
#include "platform/core/SameBits.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/engine/World.h"

namespace hs::engine {

Transform* Transform::root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return t;
}

Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= childCount()) throw ArgumentOutOfRangeException("index");
    return children_[static_cast<size_t>(index)];
}

int Transform::GetSiblingIndex() const {
    if (parent_) {
        auto& s = parent_->children_;
        return static_cast<int>(std::find(s.begin(), s.end(), this) - s.begin());
    }
    auto& roots = gameObject()->scene()->roots_;
    return static_cast<int>(std::find(roots.begin(), roots.end(), gameObject()) - roots.begin());
}

namespace {
template <typename T>
void MoveTo(std::vector<T*>& list, T* item, int index) {
    auto it = std::find(list.begin(), list.end(), item);
    if (it == list.end()) return;
    list.erase(it);
    // The index counts places after the removal: moving a to 2 in a, b, c, d gives b, c, a, d.
    // SetAsLastSibling passes the full count, one too many by now, and relies on the clamp.
    index = std::clamp(index, 0, static_cast<int>(list.size()));
    list.insert(list.begin() + index, item);
}
}  // namespace

void Transform::SetSiblingIndex(int index) {
    ++world().hierarchyEpoch_;
    if (parent_) MoveTo(parent_->children_, this, index);
    else MoveTo(gameObject()->scene()->roots_, gameObject(), index);
}

void Transform::SetAsLastSibling() {
    SetSiblingIndex(parent_ ? parent_->childCount() : gameObject()->scene()->rootCount());
}

// The walk starts at this, so a transform counts as its own child; SetParent relies on that to
// refuse itself as parent.
bool Transform::IsChildOf(const Transform* other) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == other) return true;
    return false;
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    if (parent == parent_) return;
    // Both refusals come before anything is changed, so a throw leaves the hierarchy as it was.
    if (gameObject()->Ending() || (parent && parent->gameObject()->Ending()))
        throw MissingObjectException("A destroyed object cannot take part in a hierarchy.");
    if (parent && parent->IsChildOf(this))
        throw ArgumentException("A transform cannot be parented to itself or to one of its children.", "parent");
    GameObject& go = *gameObject();
    // Everything from here to the scale must be read before Unlink, which drops the parent these
    // values derive from.
    bool wasActive = go.activeInHierarchy();
    Scene* scene = go.scene();
    Vector3 worldPosition = position();
    Quaternion worldRotation = rotation();
    Vector3 worldScale = lossyScale();
    Unlink();
    parent_ = parent;
    ++world().hierarchyEpoch_;
    if (parent) {
        parent->children_.push_back(this);
        go.SetHierarchyScene(parent->gameObject()->scene());
    } else {
        world().AddRoot(*scene, go);
    }
    go.UpdateActiveInHierarchy();
    if (worldPositionStays) {
        // World scale 6 under a parent of scale 3 becomes local 2. On an axis where the parent's
        // scale is 0 no quotient exists, so the world value is kept as it is.
        Vector3 parentScale = parent ? parent->lossyScale() : Vector3::one;
        auto ratio = [](float a, float b) { return b == 0 ? a : a / b; };
        localScale_ = {ratio(worldScale.x, parentScale.x), ratio(worldScale.y, parentScale.y),
                       ratio(worldScale.z, parentScale.z)};
        SetPositionAndRotation(worldPosition, worldRotation);
    }
    // Needed even after SetPositionAndRotation, which marks nothing when position and rotation
    // come out the same, and which is skipped when the local pose is kept.
    MarkChanged();
    // Comes last, so whatever reacts to the activation finds the new parent and pose in place.
    if (wasActive != go.activeInHierarchy()) world().ActivationChanged(go);
}

void Transform::Unlink() {
    if (parent_) {
        ++world().hierarchyEpoch_;
        std::erase(parent_->children_, this);
        // Must run while parent_ is still set: the stamp then climbs into the hierarchy being
        // left, and its root's subtreeVersion shows the departure.
        MarkChanged();  // a destroyed object keeps no parent either
    } else {
        world().RemoveRoot(*gameObject());
    }
    parent_ = nullptr;
    gameObject()->UpdateActiveInHierarchy();
}

Transform* Transform::Find(std::string_view path) const {
    const Transform* current = this;
    while (current && !path.empty()) {
        // For "a/b" the first round takes "a" and leaves "b"; the second takes "b" and leaves
        // nothing, which ends the loop. "a/" finds the same as "a".
        auto slash = path.find('/');
        std::string_view step = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        const Transform* next = nullptr;
        for (Transform* child : current->children_)
            if (child->name() == step) {
                // The first match in sibling order wins, and there is no going back: if only a
                // second "a" has a child "b", "a/b" is not found.
                next = child;
                break;
            }
        current = next;
    }
    // Still being at this means the path was empty, which also answers nullptr.
    return current == this ? nullptr : const_cast<Transform*>(current);
}

// The newest stamp is above every earlier one, so the versions of the whole
// subtree move without visiting it; the ancestors take it as the newest below.
void Transform::MarkChanged() {
    stamp_ = ++world().poseEpoch_;
    for (Transform* t = this; t; t = t->parent_) t->subtreeStamp_ = stamp_;
}

// Kept while no pose of the World changed: a read under a deep chain walks
// the parents at most once per change.
std::uint64_t Transform::Version() const {
    const std::uint64_t epoch = world().poseEpoch_;
    // The epoch is shared by the whole World, so a change anywhere forces a new climb. With an own
    // stamp of 5 and a parent at 9 the result is 9; if it comes out unchanged, the matrices made
    // at that version stay valid.
    if (resolvedAt_ != epoch) {
        version_ = parent_ ? std::max(stamp_, parent_->Version()) : stamp_;
        resolvedAt_ = epoch;
    }
    return version_;
}

void Transform::SetHasChanged(bool changed) {
    changedFlag_ = changed;
    // hasChanged() also compares versions, so clearing the flag alone would not be enough after a
    // change.
    unchangedVersion_ = Version();
}

// A set that leaves the pose as it was is no change: nothing below it is
// marked (snapshots and interpolation set every pose every time).
void Transform::SetLocalPosition(Vector3 position) {
    if (SameBits(position, localPosition_)) return;
    localPosition_ = position;
    MarkChanged();
}

void Transform::SetLocalRotation(Quaternion rotation) {
    // The stored rotation is normalized, so the comparison needs the same form; an unnormalized
    // input would otherwise count as a change on every set.
    const Quaternion normalized = rotation.normalized();
    if (SameBits(normalized, localRotation_)) return;
    localRotation_ = normalized;
    MarkChanged();
}

void Transform::SetLocalScale(Vector3 scale) {
    if (SameBits(scale, localScale_)) return;
    localScale_ = scale;
    MarkChanged();
}

// Kept until the pose or a parent's changes (the version moves with both):
// every world read of a child goes through its parents' matrices.
const Matrix4x4& Transform::WorldMatrix() const {
    const std::uint64_t version = Version();
    if (worldVersion_ != version) {
        Matrix4x4 local = Matrix4x4::TRS(localPosition_, localRotation_, localScale_);
        // The local matrix applies first, then the parent's: local x = 3 under an unrotated parent
        // at x = 10 with scale 2 lands at 16.
        world_ = parent_ ? parent_->WorldMatrix() * local : local;
        worldVersion_ = version;
    }
    return world_;
}

Matrix4x4 Transform::localToWorldMatrix() const { return WorldMatrix(); }

Matrix4x4 Transform::worldToLocalMatrix() const {
    const std::uint64_t version = Version();
    // Has a version of its own, so the inverse is computed only when asked for.
    if (localVersion_ != version) {
        local_ = WorldMatrix().inverse();
        localVersion_ = version;
    }
    return local_;
}

Vector3 Transform::position() const {
    return parent_ ? parent_->WorldMatrix().MultiplyPoint3x4(localPosition_) : localPosition_;
}

void Transform::SetPosition(Vector3 position) {
    SetLocalPosition(parent_ ? parent_->worldToLocalMatrix().MultiplyPoint3x4(position) : position);
}

// Multiplies rotations up the chain instead of reading them from the matrix, so scale does not
// enter.
Quaternion Transform::rotation() const {
    return parent_ ? parent_->rotation() * localRotation_ : localRotation_;
}

void Transform::SetRotation(Quaternion rotation) {
    // World is parent times local, so the parent's inverse goes on the left.
    SetLocalRotation(parent_ ? Quaternion::Inverse(parent_->rotation()) * rotation : rotation);
}

// One change mark for both.
void Transform::SetPositionAndRotation(Vector3 position, Quaternion rotation) {
    const Quaternion local = (parent_ ? Quaternion::Inverse(parent_->rotation()) * rotation : rotation).normalized();
    const Vector3 at = parent_ ? parent_->worldToLocalMatrix().MultiplyPoint3x4(position) : position;
    if (SameBits(local, localRotation_) && SameBits(at, localPosition_)) return;
    localRotation_ = local;
    localPosition_ = at;
    MarkChanged();
}

Vector3 Transform::lossyScale() const {
    return parent_ ? localToWorldMatrix().lossyScale() : localScale_;
}

void Transform::SetForward(Vector3 direction) {
    if (direction.sqrMagnitude() > 0) SetRotation(Quaternion::LookRotation(direction));
}

void Transform::LookAt(Vector3 worldPosition, Vector3 worldUp) {
    Vector3 direction = worldPosition - position();
    // A target at its own position gives no direction, so the rotation stays.
    if (direction.sqrMagnitude() > 0) SetRotation(Quaternion::LookRotation(direction, worldUp));
}

void Transform::Rotate(Vector3 eulerAngles, Space relativeTo) {
    Quaternion turn = Quaternion::Euler(eulerAngles);
    // Multiplying on the right turns about the object's own axes, on the left about the world's.
    if (relativeTo == Space::Self) SetLocalRotation(localRotation_ * turn);
    else SetRotation(turn * rotation());
}

void Transform::Rotate(Vector3 axis, float angle, Space relativeTo) {
    if (relativeTo == Space::Self) SetLocalRotation(localRotation_ * Quaternion::AngleAxis(angle, axis));
    else SetRotation(Quaternion::AngleAxis(angle, axis) * rotation());
}

void Transform::Translate(Vector3 translation, Space relativeTo) {
    // TransformDirection leaves scale out: one unit along its own axis moves an object of scale 5
    // by one world unit.
    SetPosition(position() + (relativeTo == Space::Self ? TransformDirection(translation) : translation));
}

}  // namespace hs::engine
