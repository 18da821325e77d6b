#include "platform/physics/detail/Queries.h"

#include <BulletCollision/CollisionShapes/btSphereShape.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include <algorithm>
#include <cmath>

#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsScene.h"
#include "platform/physics/detail/BulletMath.h"
#include "platform/physics/detail/ColliderBody.h"
#include "platform/physics/detail/SceneWorld.h"

namespace hs::physics::detail {

namespace {

// A contact this close counts as touching (Bullet's distances carry float
// error of about this size).
constexpr float kTouching = 1e-4f;

Collider* ColliderOfProxy(const btBroadphaseProxy* proxy) {
    return ColliderOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
}

// Keeps one hit per collider, the nearest; in closest-only mode one hit in
// all. `base` is where this query's hits start in `out`.
void Keep(std::vector<RaycastHit>& out, std::size_t base, bool closestOnly, const RaycastHit& hit) {
    if (closestOnly) {
        if (out.size() == base) out.push_back(hit);
        else if (hit.distance < out[base].distance) out[base] = hit;
        return;
    }
    for (std::size_t i = base; i < out.size(); ++i) {
        if (out[i].collider != hit.collider) continue;
        if (hit.distance < out[i].distance) out[i] = hit;
        return;
    }
    out.push_back(hit);
}

struct RayCollector final : btCollisionWorld::RayResultCallback {
    RayCollector(const QueryFilter& filter_, Vector3 origin_, Vector3 direction_, float length_, bool closestOnly_,
                 std::vector<RaycastHit>& out_)
        : filter(filter_), origin(origin_), direction(direction_), length(length_), closestOnly(closestOnly_),
          out(out_), base(out_.size()) {
        if (!filter.hitBackfaces) m_flags |= btTriangleRaycastCallback::kF_FilterBackfaces;
    }

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        Collider* collider = ColliderOfProxy(proxy);
        return filter.Accepts(collider) && !ContainsPoint(*collider, origin);
    }

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorldSpace) override {
        RaycastHit hit;
        hit.collider = ColliderOf(result.m_collisionObject);
        hit.distance = result.m_hitFraction * length;
        hit.point = origin + direction * hit.distance;
        btVector3 normal = normalInWorldSpace ? result.m_hitNormalLocal
                                              : result.m_collisionObject->getWorldTransform().getBasis() *
                                                    result.m_hitNormalLocal;
        hit.normal = FromBt(normal).normalized();
        if (result.m_localShapeInfo) ColliderAccess::FillTriangleHit(*hit.collider, hit, result.m_localShapeInfo->m_triangleIndex);
        Keep(out, base, closestOnly, hit);
        m_collisionObject = result.m_collisionObject;
        if (closestOnly) m_closestHitFraction = result.m_hitFraction;
        return m_closestHitFraction;
    }

    const QueryFilter& filter;
    Vector3 origin, direction;
    float length;
    bool closestOnly;
    std::vector<RaycastHit>& out;
    std::size_t base;
};

struct SweepCollector final : btCollisionWorld::ConvexResultCallback {
    SweepCollector(const QueryFilter& filter_, Vector3 direction_, float length_, bool closestOnly_,
                   bool opposingOnly_, std::vector<RaycastHit>& out_)
        : filter(filter_), direction(direction_), length(length_), closestOnly(closestOnly_),
          opposingOnly(opposingOnly_), out(out_), base(out_.size()) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override { return filter.Accepts(ColliderOfProxy(proxy)); }

    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& result, bool normalInWorldSpace) override {
        btVector3 normal = normalInWorldSpace ? result.m_hitNormalLocal
                                              : result.m_hitCollisionObject->getWorldTransform().getBasis() *
                                                    result.m_hitNormalLocal;
        Vector3 n = FromBt(normal).normalized();
        float facing = Vector3::Dot(n, direction);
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

    const QueryFilter& filter;
    Vector3 direction;
    float length;
    bool closestOnly, opposingOnly;
    std::vector<RaycastHit>& out;
    std::size_t base;
};

struct OverlapCollector final : btCollisionWorld::ContactResultCallback {
    OverlapCollector(const QueryFilter& filter_, std::vector<Collider*>& out_)
        : filter(filter_), out(out_), base(out_.size()) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        Collider* collider = ColliderOfProxy(proxy);
        return filter.Accepts(collider) && std::find(out.begin() + base, out.end(), collider) == out.end();
    }

    btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper* a, int, int,
                             const btCollisionObjectWrapper* b, int, int) override {
        if (point.getDistance() > kTouching) return 0;
        Collider* collider = ColliderOf(a->getCollisionObject());
        if (!collider) collider = ColliderOf(b->getCollisionObject());  // the query object has none
        if (collider && std::find(out.begin() + base, out.end(), collider) == out.end()) out.push_back(collider);
        return 0;
    }

    const QueryFilter& filter;
    std::vector<Collider*>& out;
    std::size_t base;
};

struct PenetrationCollector final : btCollisionWorld::ContactResultCallback {
    PenetrationCollector(const QueryFilter& filter_, const btCollisionObject& query_) : filter(filter_), query(query_) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override { return filter.Accepts(ColliderOfProxy(proxy)); }

    btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper* a, int, int,
                             const btCollisionObjectWrapper*, int, int) override {
        float depth = -point.getDistance();
        if (depth <= 0 || (deepest && depth <= deepest->depth)) return 0;
        // The normal points from the second object to the first.
        Vector3 normal = FromBt(point.m_normalWorldOnB);
        if (a->getCollisionObject() != &query) normal = -normal;
        deepest = Penetration{normal.normalized(), depth};
        return 0;
    }

    const QueryFilter& filter;
    const btCollisionObject& query;
    std::optional<Penetration> deepest;
};

}  // namespace

bool QueryFilter::Accepts(const Collider* collider) const {
    if (!collider || collider == exclude) return false;
    int layer = collider->layer();
    if (layer < 0 || layer > 31 || (layerMask >> layer & 1u) == 0) return false;
    if (!hitTriggers && collider->isTrigger()) return false;
    return std::find(skip.begin(), skip.end(), collider) == skip.end();
}

float Reach(Scenes scenes, Vector3 origin, float extra) {
    float reach = 0;
    for (PhysicsScene* scene : scenes) {
        btVector3 min, max;
        scene->impl().broadphase.getBroadphaseAabb(min, max);
        Vector3 lo = FromBt(min), hi = FromBt(max);
        Vector3 far(std::max(std::abs(origin.x - lo.x), std::abs(origin.x - hi.x)),
                    std::max(std::abs(origin.y - lo.y), std::abs(origin.y - hi.y)),
                    std::max(std::abs(origin.z - lo.z), std::abs(origin.z - hi.z)));
        reach = std::max(reach, far.magnitude());
    }
    return reach + extra + 1.0f;
}

void CollectRay(Scenes scenes, Vector3 origin, Vector3 direction, float length, const QueryFilter& filter,
                bool closestOnly, std::vector<RaycastHit>& out) {
    RayCollector collector(filter, origin, direction, length, closestOnly, out);
    btVector3 from = ToBt(origin), to = ToBt(origin + direction * length);
    for (PhysicsScene* scene : scenes) scene->impl().world.rayTest(from, to, collector);
}

void CollectOverlaps(Scenes scenes, const btCollisionShape& shape, const btTransform& pose, const QueryFilter& filter,
                     std::vector<Collider*>& out) {
    btCollisionObject query;
    query.setCollisionShape(const_cast<btCollisionShape*>(&shape));
    query.setWorldTransform(pose);
    OverlapCollector collector(filter, out);
    for (PhysicsScene* scene : scenes) scene->impl().world.contactTest(&query, collector);
}

void CollectSweep(Scenes scenes, const btConvexShape& shape, const btTransform& pose, Vector3 direction, float length,
                  const QueryFilter& filter, bool closestOnly, bool opposingOnly, std::vector<RaycastHit>& out) {
    SweepCollector collector(filter, direction, length, closestOnly, opposingOnly, out);
    btTransform to = pose;
    to.setOrigin(pose.getOrigin() + ToBt(direction * length));
    for (PhysicsScene* scene : scenes) scene->impl().world.convexSweepTest(&shape, pose, to, collector);
}

std::optional<Penetration> DeepestPenetration(Scenes scenes, const btCollisionShape& shape, const btTransform& pose,
                                              const QueryFilter& filter) {
    btCollisionObject query;
    query.setCollisionShape(const_cast<btCollisionShape*>(&shape));
    query.setWorldTransform(pose);
    PenetrationCollector collector(filter, query);
    for (PhysicsScene* scene : scenes) scene->impl().world.contactTest(&query, collector);
    return collector.deepest;
}

bool ContainsPoint(const Collider& collider, Vector3 point) {
    const ColliderBody& body = ColliderAccess::Body(collider);
    if (!body.inWorld) return false;
    const btCollisionShape* shape = body.object.getCollisionShape();
    btVector3 local = body.object.getWorldTransform().invXform(ToBt(point));
    switch (shape->getShapeType()) {
    case BOX_SHAPE_PROXYTYPE: {
        btVector3 half = static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin();
        return std::abs(local.x()) <= half.x() && std::abs(local.y()) <= half.y() && std::abs(local.z()) <= half.z();
    }
    case SPHERE_SHAPE_PROXYTYPE:
        return local.length() <= static_cast<const btSphereShape*>(shape)->getRadius();
    case CAPSULE_SHAPE_PROXYTYPE: {
        const auto* capsule = static_cast<const btCapsuleShape*>(shape);
        int axis = capsule->getUpAxis();
        btScalar half = capsule->getHalfHeight();
        btVector3 onSegment(0, 0, 0);
        onSegment[axis] = std::clamp(local[axis], -half, half);
        return (local - onSegment).length() <= capsule->getRadius();
    }
    default:
        return false;
    }
}

namespace {
struct PairTouch final : btCollisionWorld::ContactResultCallback {
    bool touched = false;
    btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper*, int, int,
                             const btCollisionObjectWrapper*, int, int) override {
        if (point.getDistance() <= kTouching) touched = true;
        return 0;
    }
};
}  // namespace

bool SphereTouches(const Collider& collider, Vector3 center, float radius) {
    ColliderBody& body = ColliderAccess::Body(collider);
    if (body.scene) body.Sync();
    if (!body.inWorld) return false;
    const btCollisionShape* shape = body.object.getCollisionShape();
    btSphereShape sphere(radius);
    const btTransform at(btQuaternion::getIdentity(), ToBt(center));
    if (shape->isConvex()) {
        const auto* convex = static_cast<const btConvexShape*>(shape);
        btGjkEpaSolver2::sResults result;
        if (btGjkEpaSolver2::Distance(convex, body.object.getWorldTransform(), &sphere, at, btVector3(1, 1, 1), result))
            return result.distance - convex->getMargin() - sphere.getMargin() <= kTouching;
        if (result.status == btGjkEpaSolver2::sResults::Penetrating) return true;
    }
    btCollisionObject query;
    query.setCollisionShape(&sphere);
    query.setWorldTransform(at);
    PairTouch touch;
    body.scene->impl().world.contactPairTest(&query, &body.object, touch);
    return touch.touched;
}

}  // namespace hs::physics::detail
