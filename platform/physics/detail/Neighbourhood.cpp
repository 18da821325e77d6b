#include "platform/physics/detail/Neighbourhood.h"

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <LinearMath/btAabbUtil2.h>

#include "platform/core/Assert.h"
#include "platform/physics/PhysicsScene.h"
#include "platform/physics/detail/BulletMath.h"
#include "platform/physics/detail/ColliderBody.h"
#include "platform/physics/detail/Collectors.h"
#include "platform/physics/detail/SceneWorld.h"

namespace hs::physics::detail {

namespace {

// A segment as Bullet's broadphase ray walk tests boxes with it (set up as
// btSingleSweepCallback does; a ray's differs only for a segment shorter
// than float noise, which has no direction here).
class Segment {
public:
    Segment(const btVector3& from, const btVector3& to) : from_(from) {
        const btVector3 delta = to - from;
        const btVector3 direction = delta.fuzzyZero() ? btVector3(0, 0, 0) : delta.normalized();
        for (int i = 0; i < 3; ++i) {
            inverse_[i] = direction[i] == 0 ? btScalar(BT_LARGE_FLOAT) : 1 / direction[i];
            signs_[i] = inverse_[i] < 0;
        }
        lambdaMax_ = direction.dot(delta);
    }

    // Whether the segment, widened by a shape whose box about its centre is
    // [shapeLo, shapeHi], meets the box [lo, hi]: btDbvt::rayTestInternal's
    // test of a node.
    bool Meets(const btVector3& lo, const btVector3& hi, const btVector3& shapeLo, const btVector3& shapeHi) const {
        const btVector3 bounds[2] = {lo - shapeHi, hi - shapeLo};
        btScalar tmin = 1;
        return btRayAabb2(from_, inverse_, signs_, bounds, tmin, 0, lambdaMax_);
    }

private:
    btVector3 from_;
    btVector3 inverse_{0, 0, 0};
    unsigned signs_[3] = {};
    btScalar lambdaMax_ = 0;
};

using Candidate = Neighbourhood::Candidate;

struct Gatherer final : btBroadphaseAabbCallback {
    Gatherer(const QueryFilter& filter_, btCollisionWorld& world_, std::vector<Candidate>& out_)
        : filter(filter_), world(world_), out(out_) {}

    bool process(const btBroadphaseProxy* proxy) override {
        auto* object = static_cast<btCollisionObject*>(proxy->m_clientObject);
        if (filter.Accepts(ColliderOf(object))) out.push_back({object, &world});
        return true;
    }

    const QueryFilter& filter;
    btCollisionWorld& world;
    std::vector<Candidate>& out;
};

// The box the broadphase tree holds a collider by, which its walks test:
// the collider's broadphase box, grown by the tree's margin once it moved.
// Bullet's narrowphase finds hits a little off a shape, so a tighter test
// would answer otherwise than the world queries do. (Our worlds' broadphase
// is a btDbvtBroadphase, whose proxies all are btDbvtProxy.)
const btDbvtVolume& TreeBox(const btBroadphaseProxy& proxy) {
    return static_cast<const btDbvtProxy&>(proxy).leaf->volume;
}

// Hands each candidate the segment (widened by the shape's box) meets to
// `narrow`, as the broadphase ray walk hands what it meets to Bullet's own
// sweep and ray callbacks: none once a hit at the very start is found, and
// only those the result callback accepts.
template <class Callback, class Narrow>
void Walk(const std::vector<Candidate>& candidates, const Segment& segment, const btVector3& shapeLo,
          const btVector3& shapeHi, Callback& callback, Narrow narrow) {
    for (const Candidate& candidate : candidates) {
        if (callback.m_closestHitFraction == btScalar(0)) return;
        btBroadphaseProxy* proxy = candidate.object->getBroadphaseHandle();
        const btDbvtVolume& box = TreeBox(*proxy);
        if (!segment.Meets(box.Mins(), box.Maxs(), shapeLo, shapeHi)) continue;
        if (callback.needsCollision(proxy)) narrow(*candidate.object);
    }
}

// The shape's box about its centre, turned as it is: the sweep does not
// turn it, so this is the box Bullet's sweep walks the tree with (turned by
// the basis's quaternion, which leaves an unturned shape as it is).
void TurnedBox(const btConvexShape& shape, const btMatrix3x3& basis, btVector3& lo, btVector3& hi) {
    btTransform turn = btTransform::getIdentity();
    if (!(basis == btMatrix3x3::getIdentity())) {
        btQuaternion rotation;
        basis.getRotation(rotation);
        turn.setRotation(rotation);
    }
    shape.getAabb(turn, lo, hi);
}

thread_local long outsideOnThisThread = 0;

btVector3 Min(btVector3 a, const btVector3& b) {
    a.setMin(b);
    return a;
}
btVector3 Max(btVector3 a, const btVector3& b) {
    a.setMax(b);
    return a;
}

}  // namespace

void Neighbourhood::Gather(Scenes scenes, const QueryFilter& filter, const btVector3& lo, const btVector3& hi) {
    scenes_ = scenes;
    filter_ = &filter;
    lo_ = lo;
    hi_ = hi;
    candidates_.clear();
    for (PhysicsScene* scene : scenes) {
        Gatherer gatherer(filter, scene->impl().world, candidates_);
        scene->impl().broadphase.aabbTest(lo, hi, gatherer);
    }
}

bool Neighbourhood::Covers(const btVector3& lo, const btVector3& hi) const {
    const bool inside = lo.x() >= lo_.x() && lo.y() >= lo_.y() && lo.z() >= lo_.z() && hi.x() <= hi_.x() &&
                        hi.y() <= hi_.y() && hi.z() <= hi_.z();
    if (!inside) ++outsideOnThisThread;
    return inside;
}

long Neighbourhood::OutsideOnThisThread() { return outsideOnThisThread; }

void Neighbourhood::CollectRay(Vector3 origin, Vector3 direction, float length, bool closestOnly,
                               std::vector<RaycastHit>& out) {
    HS_ASSERT(filter_, "gathered before it is asked");
    const btVector3 from = ToBt(origin), to = ToBt(origin + direction * length);
    if (!Covers(Min(from, to), Max(from, to))) {
        detail::CollectRay(scenes_, origin, direction, length, *filter_, closestOnly, out);
        return;
    }
    RayCollector collector(*filter_, origin, direction, length, closestOnly, out);
    const btTransform fromPose(btMatrix3x3::getIdentity(), from), toPose(btMatrix3x3::getIdentity(), to);
    const btVector3 point(0, 0, 0);
    Walk(candidates_, Segment(from, to), point, point, collector, [&](btCollisionObject& object) {
        btCollisionWorld::rayTestSingle(fromPose, toPose, &object, object.getCollisionShape(),
                                        object.getWorldTransform(), collector);
    });
}

void Neighbourhood::CollectSweep(const btConvexShape& shape, const btTransform& pose, Vector3 direction, float length,
                                 bool closestOnly, bool opposingOnly, std::vector<RaycastHit>& out) {
    HS_ASSERT(filter_, "gathered before it is asked");
    btTransform to = pose;
    to.setOrigin(pose.getOrigin() + ToBt(direction * length));
    btVector3 shapeLo, shapeHi;
    TurnedBox(shape, pose.getBasis(), shapeLo, shapeHi);
    const btVector3 &from = pose.getOrigin(), &end = to.getOrigin();
    if (!Covers(Min(from, end) + shapeLo, Max(from, end) + shapeHi)) {
        detail::CollectSweep(scenes_, shape, pose, direction, length, *filter_, closestOnly, opposingOnly, out);
        return;
    }
    SweepCollector collector(*filter_, direction, length, closestOnly, opposingOnly, out);
    Walk(candidates_, Segment(from, end), shapeLo, shapeHi, collector, [&](btCollisionObject& object) {
        btCollisionWorld::objectQuerySingle(&shape, pose, to, &object, object.getCollisionShape(),
                                            object.getWorldTransform(), collector, 0);
    });
}

std::optional<Penetration> Neighbourhood::DeepestPenetration(const btCollisionShape& shape, const btTransform& pose) {
    HS_ASSERT(filter_, "gathered before it is asked");
    btVector3 lo, hi;
    shape.getAabb(pose, lo, hi);
    if (!Covers(lo, hi)) return detail::DeepestPenetration(scenes_, shape, pose, *filter_);
    btCollisionObject query;
    query.setCollisionShape(const_cast<btCollisionShape*>(&shape));
    query.setWorldTransform(pose);
    PenetrationCollector collector(*filter_, query);
    const btDbvtVolume queryBox = btDbvtVolume::FromMM(lo, hi);
    for (const Candidate& candidate : candidates_) {
        btBroadphaseProxy* proxy = candidate.object->getBroadphaseHandle();
        if (!Intersect(TreeBox(*proxy), queryBox) || !collector.needsCollision(proxy)) continue;
        candidate.world->contactPairTest(&query, candidate.object, collector);
    }
    return collector.deepest;
}

}  // namespace hs::physics::detail
