/*
 * Turns Bullet's raw callback results into hits and penetrations in world space. Bullet first asks
 * needsCollision, which applies the query's filter, then passes each contact to addSingleResult.
 * Rays and sweeps store theirs through Keep, while the penetration collector holds a single
 * deepest contact. The fraction returned by the ray and sweep collectors tells Bullet how far
 * along the path further hits still matter.
 */
#include "platform/physics/detail/Collectors.h"

#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include "platform/physics/detail/BulletMath.h"
#include "platform/physics/detail/ColliderBody.h"

namespace hs::physics::detail {

Collider* ColliderOfProxy(const btBroadphaseProxy* proxy) {
    return ColliderOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
}

// Entries before `base` belong to earlier queries and are left alone. On equal distances the first
// hit stays.
void Keep(std::vector<RaycastHit>& out, std::size_t base, bool closestOnly, const RaycastHit& hit) {
    if (closestOnly) {
        if (out.size() == base) out.push_back(hit);
        else if (hit.distance < out[base].distance) out[base] = hit;
        return;
    }
    // A mesh can report several triangles, so a collider's earlier entry is looked for: hits at 5,
    // 3 and 4 leave one at 3.
    for (std::size_t i = base; i < out.size(); ++i) {
        if (out[i].collider != hit.collider) continue;
        if (hit.distance < out[i].distance) out[i] = hit;
        return;
    }
    out.push_back(hit);
}

RayCollector::RayCollector(const QueryFilter& filter_, Vector3 origin_, Vector3 direction_, float length_,
                           bool closestOnly_, std::vector<RaycastHit>& out_)
    : filter(filter_), origin(origin_), direction(direction_), length(length_), closestOnly(closestOnly_), out(out_),
      base(out_.size()) {
    if (!filter.hitBackfaces) m_flags |= btTriangleRaycastCallback::kF_FilterBackfaces;
}

bool RayCollector::needsCollision(btBroadphaseProxy* proxy) const {
    Collider* collider = ColliderOfProxy(proxy);
    // A collider that already contains the origin is left out, so a ray never reports the one it
    // starts in.
    return filter.Accepts(collider) && !ContainsPoint(*collider, origin);
}

btScalar RayCollector::addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorldSpace) {
    RaycastHit hit;
    hit.collider = ColliderOf(result.m_collisionObject);
    // Bullet gives a fraction of the path: 0.25 of length 8 is distance 2.
    hit.distance = result.m_hitFraction * length;
    hit.point = origin + direction * hit.distance;
    btVector3 normal = normalInWorldSpace
                           ? result.m_hitNormalLocal
                           : result.m_collisionObject->getWorldTransform().getBasis() * result.m_hitNormalLocal;
    hit.normal = FromBt(normal).normalized();
    if (result.m_localShapeInfo) ColliderAccess::FillTriangleHit(*hit.collider, hit, result.m_localShapeInfo->m_triangleIndex);
    Keep(out, base, closestOnly, hit);
    m_collisionObject = result.m_collisionObject;
    // Lowering the fraction lets Bullet skip anything farther. When all hits are wanted it must
    // stay as it was, or colliders behind the first would be lost.
    if (closestOnly) m_closestHitFraction = result.m_hitFraction;
    return m_closestHitFraction;
}

SweepCollector::SweepCollector(const QueryFilter& filter_, Vector3 direction_, float length_, bool closestOnly_,
                               bool opposingOnly_, std::vector<RaycastHit>& out_)
    : filter(filter_), direction(direction_), length(length_), closestOnly(closestOnly_), opposingOnly(opposingOnly_),
      out(out_), base(out_.size()) {}

bool SweepCollector::needsCollision(btBroadphaseProxy* proxy) const { return filter.Accepts(ColliderOfProxy(proxy)); }

btScalar SweepCollector::addSingleResult(btCollisionWorld::LocalConvexResult& result, bool normalInWorldSpace) {
    btVector3 normal = normalInWorldSpace
                           ? result.m_hitNormalLocal
                           : result.m_hitCollisionObject->getWorldTransform().getBasis() * result.m_hitNormalLocal;
    Vector3 n = FromBt(normal).normalized();
    float facing = Vector3::Dot(n, direction);
    // Drops surfaces the sweep slides along or leaves: moving along +x, a normal of (0, 1, 0)
    // gives 0 and is dropped, (-1, 0, 0) gives -1 and is kept. The unchanged fraction keeps a
    // dropped hit from hiding later ones.
    if (opposingOnly && facing > -kTouching) return m_closestHitFraction;
    RaycastHit hit;
    hit.collider = ColliderOf(result.m_hitCollisionObject);
    hit.distance = result.m_hitFraction * length;
    hit.point = FromBt(result.m_hitPointLocal);
    hit.normal = facing > 0 ? -n : n;
    if (result.m_localShapeInfo) ColliderAccess::FillTriangleHit(*hit.collider, hit, result.m_localShapeInfo->m_triangleIndex);
    Keep(out, base, closestOnly, hit);
    if (closestOnly) m_closestHitFraction = result.m_hitFraction;
    return m_closestHitFraction;
}

bool PenetrationCollector::needsCollision(btBroadphaseProxy* proxy) const {
    return filter.Accepts(ColliderOfProxy(proxy));
}

btScalar PenetrationCollector::addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper* a, int, int,
                                               const btCollisionObjectWrapper*, int, int) {
    float depth = -point.getDistance();
    // Bullet's distance is negative in overlap, so -0.02 is a depth of 0.02; mere contact at 0
    // does not count.
    if (depth <= 0 || (deepest && depth <= deepest->depth)) return 0;
    // The normal points from the second object to the first.
    Vector3 normal = FromBt(point.m_normalWorldOnB);
    // Bullet may pass the pair in either order. Flipping when the query is second makes the normal
    // always point towards the query.
    if (a->getCollisionObject() != &query) normal = -normal;
    deepest = Penetration{normal.normalized(), depth};
    return 0;
}

}  // namespace hs::physics::detail
