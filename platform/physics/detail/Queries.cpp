/*
 * Answers ray, sweep, overlap and penetration questions by running one Bullet query per scene and
 * letting a single collector, shared by those scenes, turn Bullet's callbacks into results.
 * QueryFilter decides which colliders count, and out lists are appended to, so whatever the caller
 * had in them stays. Two questions skip the broadphase: ContainsPoint does plain geometry in the
 * collider's own frame, and MarkSpheresTouching builds one SphereProbe per collider, then runs
 * many points through tests that go from cheap to costly. kTouching is the gap up to which the
 * contact tests here count two shapes as touching.
 */
#include "platform/physics/detail/Queries.h"

#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <BulletCollision/CollisionDispatch/btSphereBoxCollisionAlgorithm.h>
#include <BulletCollision/CollisionShapes/btSphereShape.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>

#include <algorithm>
#include <cmath>

#include "platform/core/Assert.h"
#include "platform/core/Matrix4x4.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsScene.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/detail/BulletMath.h"
#include "platform/physics/detail/ColliderBody.h"
#include "platform/physics/detail/Collectors.h"
#include "platform/physics/detail/SceneWorld.h"

namespace hs::physics::detail {

namespace {

// Gathers colliders for contactTest. Entries before base belong to the caller and are not
// searched, so a collider already there can be appended again; from base on, each appears once.
struct OverlapCollector final : btCollisionWorld::ContactResultCallback {
    OverlapCollector(const QueryFilter& filter_, std::vector<Collider*>& out_)
        : filter(filter_), out(out_), base(out_.size()) {}

    // Asked before the narrowphase, so a collider already collected costs no further contact
    // tests.
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        Collider* collider = ColliderOfProxy(proxy);
        return filter.Accepts(collider) && std::find(out.begin() + base, out.end(), collider) == out.end();
    }

    btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper* a, int, int,
                             const btCollisionObjectWrapper* b, int, int) override {
        // Bullet also reports points between shapes that are still slightly apart, with a positive
        // distance.
        if (point.getDistance() > kTouching) return 0;
        Collider* collider = ColliderOf(a->getCollisionObject());
        if (!collider) collider = ColliderOf(b->getCollisionObject());  // the query object has none
        // One pair can yield several contact points, so the search is repeated here:
        // needsCollision ran before the first of them was added.
        if (collider && std::find(out.begin() + base, out.end(), collider) == out.end()) out.push_back(collider);
        return 0;
    }

    const QueryFilter& filter;
    std::vector<Collider*>& out;
    std::size_t base;
};

}  // namespace

QueryFilter MakeFilter(const PhysicsWorld& world, int layerMask, QueryTriggerInteraction rule) {
    QueryFilter filter;
    // The cast keeps the bits, so a mask of -1 becomes all 32 layers.
    filter.layerMask = static_cast<std::uint32_t>(layerMask);
    // Collide and UseGlobal are the two ways to see triggers; any other rule hides them whatever
    // the world's setting.
    filter.hitTriggers = rule == QueryTriggerInteraction::Collide ||
                         (rule == QueryTriggerInteraction::UseGlobal && world.queriesHitTriggers);
    filter.hitBackfaces = world.queriesHitBackfaces;
    return filter;
}

bool QueryFilter::Accepts(const Collider* collider) const {
    if (!collider || collider == exclude) return false;
    int layer = collider->layer();
    // The range check comes first because shifting a 32-bit value by a negative count or by 32 and
    // more is undefined. Layer 8 with mask 0x100 gives 0x100 >> 8 & 1 = 1 and passes.
    if (layer < 0 || layer > 31 || (layerMask >> layer & 1u) == 0) return false;
    if (!hitTriggers && collider->isTrigger()) return false;
    return std::find(skip.begin(), skip.end(), collider) == skip.end();
}

// Takes, on each axis, the farther side of the broadphase's bounds, which gives the distance to
// the farthest corner. From the origin with bounds (-3, 0, 0) to (1, 4, 0) that is (3, 4, 0), so
// 5; with extra 0.5 the result is 6.5. Without scenes it is extra + 1.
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
    // Bullet takes end points, so length is a true distance only while direction has unit length.
    btVector3 from = ToBt(origin), to = ToBt(origin + direction * length);
    for (PhysicsScene* scene : scenes) scene->impl().world.rayTest(from, to, collector);
}

void CollectOverlaps(Scenes scenes, const btCollisionShape& shape, const btTransform& pose, const QueryFilter& filter,
                     std::vector<Collider*>& out) {
    // A temporary object that is never added to a world; it only lends contactTest a shape and a
    // pose. The cast is there because Bullet takes a non-const shape pointer.
    btCollisionObject query;
    query.setCollisionShape(const_cast<btCollisionShape*>(&shape));
    query.setWorldTransform(pose);
    OverlapCollector collector(filter, out);
    for (PhysicsScene* scene : scenes) scene->impl().world.contactTest(&query, collector);
}

void CollectSweep(Scenes scenes, const btConvexShape& shape, const btTransform& pose, Vector3 direction, float length,
                  const QueryFilter& filter, bool closestOnly, bool opposingOnly, std::vector<RaycastHit>& out) {
    SweepCollector collector(filter, direction, length, closestOnly, opposingOnly, out);
    // Only the origin moves: the end pose keeps the starting rotation, so the shape is swept
    // without turning.
    btTransform to = pose;
    to.setOrigin(pose.getOrigin() + ToBt(direction * length));
    for (PhysicsScene* scene : scenes) scene->impl().world.convexSweepTest(&shape, pose, to, collector);
}

std::optional<Penetration> DeepestPenetration(Scenes scenes, const btCollisionShape& shape, const btTransform& pose,
                                              const QueryFilter& filter) {
    btCollisionObject query;
    query.setCollisionShape(const_cast<btCollisionShape*>(&shape));
    query.setWorldTransform(pose);
    // The same collector sees every scene, so the answer is the deepest over all of them and not
    // one per scene.
    PenetrationCollector collector(filter, query);
    for (PhysicsScene* scene : scenes) scene->impl().world.contactTest(&query, collector);
    return collector.deepest;
}

bool ContainsPoint(const Collider& collider, Vector3 point) {
    const ColliderBody& body = ColliderAccess::Body(collider);
    if (!body.inWorld) return false;
    const btCollisionShape* shape = body.object.getCollisionShape();
    // invXform undoes the rotation by its transpose, which holds because Bullet's world transforms
    // carry no scale.
    btVector3 local = body.object.getWorldTransform().invXform(ToBt(point));
    switch (shape->getShapeType()) {
    case BOX_SHAPE_PROXYTYPE: {
        // The margin lies inside the box's full size, so the extents must include it or a thin
        // shell at the surface would count as outside.
        btVector3 half = static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin();
        return std::abs(local.x()) <= half.x() && std::abs(local.y()) <= half.y() && std::abs(local.z()) <= half.z();
    }
    case SPHERE_SHAPE_PROXYTYPE:
        return local.length() <= static_cast<const btSphereShape*>(shape)->getRadius();
    case CAPSULE_SHAPE_PROXYTYPE: {
        const auto* capsule = static_cast<const btCapsuleShape*>(shape);
        int axis = capsule->getUpAxis();
        btScalar half = capsule->getHalfHeight();
        // The nearest point of the capsule's inner segment. With half height 0.5, radius 0.3 and
        // local (0.1, 0.7, 0) along axis 1 it is (0, 0.5, 0); the point is about 0.22 away, so
        // inside.
        btVector3 onSegment(0, 0, 0);
        onSegment[axis] = std::clamp(local[axis], -half, half);
        return (local - onSegment).length() <= capsule->getRadius();
    }
    // Any other shape type, convex hulls included, is reported as containing nothing.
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

// Slack on the shape's local box beyond the sphere's radius: wider than the
// float error of the transform and of the narrow tests, so the box never
// turns away a sphere they would find touching.
constexpr float kLocalBoundsSlack = 1e-3f;

// One collider against many spheres of one radius whose centres are points
// in a frame of their own (a mesh's). The points are brought straight into
// the collider's frame and turned away by the shape's local box before any
// narrow test; a point inside a box's core is inside the box. Otherwise a
// box is settled by Bullet's own sphere-box test (the one an overlap query
// runs for that pair), other convex shapes by GJK distance, meshes by a
// contact test of the pair, each at the centre in the world.
class SphereProbe {
public:
    SphereProbe(ColliderBody& body_, const Matrix4x4& pointsToWorld_, float radius_)
        : body(body_), shape(*body_.object.getCollisionShape()), pose(body_.object.getWorldTransform()),
          pointsToWorld(pointsToWorld_), radius(radius_), sphere(radius_) {
        // The box in the shape's own frame, grown by the radius: a half extent of 1 and a radius
        // of 0.5 reach to 1.501 with the slack.
        shape.getAabb(btTransform::getIdentity(), lo, hi);
        const btVector3 reach(radius + kLocalBoundsSlack, radius + kLocalBoundsSlack, radius + kLocalBoundsSlack);
        lo -= reach;
        hi += reach;
        const btMatrix3x3 basis(pointsToWorld(0, 0), pointsToWorld(0, 1), pointsToWorld(0, 2), pointsToWorld(1, 0),
                                pointsToWorld(1, 1), pointsToWorld(1, 2), pointsToWorld(2, 0), pointsToWorld(2, 1),
                                pointsToWorld(2, 2));
        const btVector3 origin(pointsToWorld(0, 3), pointsToWorld(1, 3), pointsToWorld(2, 3));
        // Joins both steps, points to world and world to collider, in one transform. The basis may
        // hold the scale of pointsToWorld, so this transform is fit for mapping points forward but
        // not for Bullet's rigid inverse.
        pointsToLocal = pose.inverse() * btTransform(basis, origin);
        sphereObject.setCollisionShape(&sphere);
        // Must follow setCollisionShape, since BoxTest reads the sphere's shape from sphereObject
        // when it is built.
        if (shape.getShapeType() == BOX_SHAPE_PROXYTYPE) boxTest.emplace(body.object, sphereObject, pose);
    }
    // sphereObject and boxTest hold pointers to sibling members, which a copy would leave aimed at
    // the old probe.
    SphereProbe(const SphereProbe&) = delete;
    SphereProbe& operator=(const SphereProbe&) = delete;

    bool Touches(Vector3 point) {
        const btVector3 local = pointsToLocal(ToBt(point));
        // Written so that a NaN is turned away too.
        for (int i = 0; i < 3; ++i)
            if (!(local[i] >= lo[i] && local[i] <= hi[i])) return false;
        // A centre inside the box touches at any radius, so this skips the world transform and the
        // sphere test.
        if (boxTest && static_cast<const btBoxShape&>(shape).isInside(local, 0)) return true;
        const Vector3 world = pointsToWorld.MultiplyPoint3x4(point);
        if (!Finite(world)) return false;
        const btVector3 center = ToBt(world);
        if (boxTest) return boxTest->Touches(center, radius);
        const btTransform at(btQuaternion::getIdentity(), center);
        if (shape.isConvex()) {
            const auto& convex = static_cast<const btConvexShape&>(shape);
            btGjkEpaSolver2::sResults result;
            // Bullet measures between the shapes without their margins, and a sphere's margin is
            // its whole radius, leaving just its centre. A measured distance of 0.55 with margins
            // 0.04 and 0.5 is a gap of 0.01, which is then held against kTouching.
            if (btGjkEpaSolver2::Distance(&convex, pose, &sphere, at, btVector3(1, 1, 1), result))
                return result.distance - convex.getMargin() - sphere.getMargin() <= kTouching;
            // False from Distance means either overlap or a failed solve. Overlap is a touch; a
            // failure falls through to the contact test below.
            if (result.status == btGjkEpaSolver2::sResults::Penetrating) return true;
        }
        // Only this path reads the sphere object's transform; the box test is handed its centre
        // directly.
        sphereObject.setWorldTransform(at);
        PairTouch touch;
        body.scene->impl().world.contactPairTest(&sphereObject, &body.object, touch);
        return touch.touched;
    }

private:
    // Bullet's sphere-box algorithm, asked for the distance only: it is
    // given a manifold of its own so that it never reaches for a dispatcher.
    struct BoxTest {
        BoxTest(const btCollisionObject& box, const btCollisionObject& sphereObject, const btTransform& pose)
            : boxWrap(nullptr, box.getCollisionShape(), &box, pose, -1, -1),
              sphereWrap(nullptr, sphereObject.getCollisionShape(), &sphereObject, sphereObject.getWorldTransform(),
                         -1, -1),
              algorithm(&manifold, btCollisionAlgorithmConstructionInfo(), &sphereWrap, &boxWrap, false) {}

        bool Touches(const btVector3& center, float radius) {
            btVector3 pointOnBox, normal;
            btScalar depth = 0;
            // The last argument is the largest gap still accepted, here none. Point, normal and
            // depth are outputs that go unused.
            return algorithm.getSphereDistance(&boxWrap, pointOnBox, normal, depth, center, radius, 0);
        }

        // Declaration order matters: the algorithm is constructed from the addresses of the
        // wrappers and the manifold, so it comes after them.
        btCollisionObjectWrapper boxWrap, sphereWrap;
        btPersistentManifold manifold;
        btSphereBoxCollisionAlgorithm algorithm;
    };

    ColliderBody& body;
    const btCollisionShape& shape;
    // Refers to the body's live transform, while lo, hi and pointsToLocal are computed once; the
    // collider must stay put while the probe is in use.
    const btTransform& pose;
    const Matrix4x4& pointsToWorld;
    float radius;
    btSphereShape sphere;
    btCollisionObject sphereObject;
    btVector3 lo, hi;
    btTransform pointsToLocal;
    // Filled for boxes only, and declared last so that it is destroyed before the sphere and
    // object it points to.
    std::optional<BoxTest> boxTest;
};
}  // namespace

// Marks are only ever set, so one array can be passed for several colliders in turn and ends up
// holding the union.
void MarkSpheresTouching(const Collider& collider, const Matrix4x4& pointsToWorld, std::span<const Vector3> points,
                         float radius, std::span<std::uint8_t> touched) {
    HS_ASSERT(touched.size() >= points.size(), "one mark per point");
    ColliderBody& body = ColliderAccess::Body(collider);
    // Comes before inWorld is read and before the probe takes its bounds and pose from the body.
    if (body.scene) body.Sync();
    if (!body.inWorld) return;
    SphereProbe probe(body, pointsToWorld, radius);
    for (std::size_t i = 0; i < points.size(); ++i)
        if (!touched[i] && probe.Touches(points[i])) touched[i] = 1;
}

}  // namespace hs::physics::detail
