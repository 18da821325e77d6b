/*
 * Lists the colliders near a box with their stamps, so that a caller can compare two lists to
 * learn whether anything there changed. The layers are synced first, then each scene's broadphase
 * hands its overlapping proxies to a collector that filters them and appends to the shared output.
 */
#include "platform/physics/StampedColliders.h"

#include <algorithm>

#include "platform/physics/PhysicsScene.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/detail/BulletMath.h"
#include "platform/physics/detail/ColliderBody.h"
#include "platform/physics/detail/Queries.h"
#include "platform/physics/detail/SceneWorld.h"

namespace hs::physics {

namespace {

struct StampCollector final : btBroadphaseAabbCallback {
    StampCollector(const detail::QueryFilter& filter_, std::vector<StampedCollider>& out_)
        : filter(filter_), out(out_) {}

    bool process(const btBroadphaseProxy* proxy) override {
        const Collider* collider = detail::ColliderOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
        if (filter.Accepts(collider)) out.push_back({collider, detail::ColliderAccess::Body(*collider).stamp});
        return true;
    }

    const detail::QueryFilter& filter;
    std::vector<StampedCollider>& out;
};

}  // namespace

bool StampedCollidersInBox(const Bounds& box, int layerMask, QueryTriggerInteraction rule,
                           std::vector<StampedCollider>& out) {
    // Cleared before the check, so a refused box leaves no old entries behind.
    out.clear();
    if (!detail::Finite(box.center) || !detail::Finite(box.extents)) return false;
    PhysicsWorld& world = PhysicsWorld::Current();
    const detail::QueryFilter filter = detail::MakeFilter(world, layerMask, rule);
    StampCollector collector(filter, out);
    const btVector3 lo = detail::ToBt(box.min()), hi = detail::ToBt(box.max());
    // The sync runs once, before the first box test; otherwise boxes and stamps could be out of
    // date.
    for (PhysicsScene* scene : world.SyncLayers(layerMask))
        scene->impl().broadphase.aabbTest(lo, hi, collector);
    // The broadphase reports in tree order, which can change by itself; sorting lets equal sets
    // compare equal.
    std::sort(out.begin(), out.end());
    return true;
}

}  // namespace hs::physics
