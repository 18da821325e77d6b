#pragma once

#include <cstdint>
#include <memory>

#include <btBulletCollisionCommon.h>

#include "platform/core/Vector3.h"

namespace hs::physics {
class Collider;
class PhysicsScene;
struct RaycastHit;
}  // namespace hs::physics

namespace hs::physics::detail {

// The Bullet side of one collider: its collision object and shape, the
// world it is in, and the pose and scale it was last given.
struct ColliderBody {
    explicit ColliderBody(Collider& owner);

    // Brings the object to the owner's pose (and the shape to its scale and
    // sizes) when any of them changed since the last call.
    void Sync();
    // Whether Sync has anything to do.
    bool Behind() const;
    // The shape is made again at the next Sync.
    void Invalidate() { shapeStale = true; }

    Collider& owner;
    btCollisionObject object;
    std::unique_ptr<btCollisionShape> shape;
    PhysicsScene* scene = nullptr;
    bool inWorld = false;  // has a shape and is in scene's Bullet world
    bool shapeStale = true;
    bool leftBehind = false;  // listed in PhysicsWorld's left-behind colliders
    std::uint64_t poseVersion = 0;
    Vector3 scale;
    // Taken afresh, unique across all worlds, whenever Sync changes the
    // Bullet object (pose, shape, joining the world): a reader that saw the
    // same stamp saw the same collider.
    std::uint64_t stamp = 0;
};

// A stamp never handed out before.
std::uint64_t NextStamp();

// The collider behind a Bullet object of one of our worlds.
inline Collider* ColliderOf(const btCollisionObject* object) {
    return object ? static_cast<Collider*>(object->getUserPointer()) : nullptr;
}

}  // namespace hs::physics::detail

namespace hs::physics::detail {

// What the physics internals reach inside a collider.
struct ColliderAccess {
    static ColliderBody& Body(const Collider& collider);
    static void FillTriangleHit(const Collider& collider, RaycastHit& hit, int triangleIndex);
};

}  // namespace hs::physics::detail
