#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include <btBulletCollisionCommon.h>

#include "platform/core/Vector3.h"
#include "platform/physics/QueryTriggerInteraction.h"
#include "platform/physics/RaycastHit.h"

namespace hs {
struct Matrix4x4;
}

namespace hs::physics {
class Collider;
class PhysicsScene;
class PhysicsWorld;
}  // namespace hs::physics

namespace hs::physics::detail {

// Which colliders a query may see.
struct QueryFilter {
    std::uint32_t layerMask = ~0u;
    bool hitTriggers = true;
    bool hitBackfaces = false;
    const Collider* exclude = nullptr;                 // the caster itself
    std::span<Collider* const> skip;                   // already reported

    bool Accepts(const Collider* collider) const;
};

// What a public query on `layerMask` sees under the World's trigger and
// backface settings.
QueryFilter MakeFilter(const PhysicsWorld& world, int layerMask, QueryTriggerInteraction rule);

using Scenes = std::span<PhysicsScene* const>;

// The longest distance from `origin` at which anything in the scenes can
// still be met by a shape reaching `extra` around its centre: sweeps that
// ask for more are cut to it, so an unbounded query stays finite.
float Reach(Scenes scenes, Vector3 origin, float extra);

// Appends the hits of a ray (unit direction) up to `length`, one per
// collider, to `out`; with `closestOnly` at most one. Colliders containing
// the origin are never reported.
void CollectRay(Scenes scenes, Vector3 origin, Vector3 direction, float length, const QueryFilter& filter,
                bool closestOnly, std::vector<RaycastHit>& out);

// Appends every collider the shape at `pose` touches, once each, to `out`.
void CollectOverlaps(Scenes scenes, const btCollisionShape& shape, const btTransform& pose,
                     const QueryFilter& filter, std::vector<Collider*>& out);

// Appends the hits of the shape swept from `pose` along the unit direction
// up to `length`, one per collider, to `out`; with `closestOnly` at most
// one. `opposingOnly` drops hits whose normal does not face the sweep
// (a touching shape that moves away is free).
void CollectSweep(Scenes scenes, const btConvexShape& shape, const btTransform& pose, Vector3 direction,
                  float length, const QueryFilter& filter, bool closestOnly, bool opposingOnly,
                  std::vector<RaycastHit>& out);

// The deepest penetration of the shape at `pose` into anything: the
// direction that separates it and the depth (positive).
struct Penetration {
    Vector3 normal;
    float depth = 0;
};
std::optional<Penetration> DeepestPenetration(Scenes scenes, const btCollisionShape& shape, const btTransform& pose,
                                              const QueryFilter& filter);

// Whether a world point lies inside (or on) a collider's solid shape.
// Meshes are hollow and contain nothing.
bool ContainsPoint(const Collider& collider, Vector3 point);

// Marks in `touched` (one entry per point) the spheres of `radius` round
// `points` (in the frame `pointsToWorld` maps to the world) that touch this
// collider, as an overlap query would find them; the others keep their
// mark, and points already marked are not tested.
void MarkSpheresTouching(const Collider& collider, const Matrix4x4& pointsToWorld, std::span<const Vector3> points,
                         float radius, std::span<std::uint8_t> touched);

}  // namespace hs::physics::detail
