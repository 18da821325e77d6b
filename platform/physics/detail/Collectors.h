#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include <btBulletCollisionCommon.h>

#include "platform/core/Vector3.h"
#include "platform/physics/RaycastHit.h"
#include "platform/physics/detail/Queries.h"

// Bullet's result callbacks for our queries: shared by the queries that ask
// the worlds and by those that ask a gathered set of colliders, so both keep
// hits the same way.
namespace hs::physics::detail {

// A contact this close counts as touching (Bullet's distances carry float
// error of about this size).
constexpr float kTouching = 1e-4f;

Collider* ColliderOfProxy(const btBroadphaseProxy* proxy);

// Keeps one hit per collider, the nearest; in closest-only mode one hit in
// all. `base` is where this query's hits start in `out`.
void Keep(std::vector<RaycastHit>& out, std::size_t base, bool closestOnly, const RaycastHit& hit);

struct RayCollector final : btCollisionWorld::RayResultCallback {
    RayCollector(const QueryFilter& filter, Vector3 origin, Vector3 direction, float length, bool closestOnly,
                 std::vector<RaycastHit>& out);

    bool needsCollision(btBroadphaseProxy* proxy) const override;
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorldSpace) override;

    const QueryFilter& filter;
    Vector3 origin, direction;
    float length;
    bool closestOnly;
    std::vector<RaycastHit>& out;
    std::size_t base;
};

struct SweepCollector final : btCollisionWorld::ConvexResultCallback {
    SweepCollector(const QueryFilter& filter, Vector3 direction, float length, bool closestOnly, bool opposingOnly,
                   std::vector<RaycastHit>& out);

    bool needsCollision(btBroadphaseProxy* proxy) const override;
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& result, bool normalInWorldSpace) override;

    const QueryFilter& filter;
    Vector3 direction;
    float length;
    bool closestOnly, opposingOnly;
    std::vector<RaycastHit>& out;
    std::size_t base;
};

struct PenetrationCollector final : btCollisionWorld::ContactResultCallback {
    PenetrationCollector(const QueryFilter& filter_, const btCollisionObject& query_) : filter(filter_), query(query_) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override;
    btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper* a, int, int,
                             const btCollisionObjectWrapper*, int, int) override;

    const QueryFilter& filter;
    const btCollisionObject& query;
    std::optional<Penetration> deepest;
};

}  // namespace hs::physics::detail
