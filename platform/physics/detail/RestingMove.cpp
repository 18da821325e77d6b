#include "platform/physics/detail/RestingMove.h"

#include <algorithm>

#include <btBulletCollisionCommon.h>

#include "platform/core/SameBits.h"
#include "platform/physics/PhysicsScene.h"
#include "platform/physics/detail/BulletMath.h"
#include "platform/physics/detail/ColliderBody.h"
#include "platform/physics/detail/SceneWorld.h"

namespace hs::physics::detail {

namespace {

// Beyond the swept capsule, what the ground probe reaches (its height, twice,
// and its nudge), with room to spare.
constexpr float kProbeReach = 0.2f;

struct NeighbourCollector final : btBroadphaseAabbCallback {
    NeighbourCollector(const QueryFilter& filter_, std::vector<std::pair<const Collider*, std::uint64_t>>& out_)
        : filter(filter_), out(out_) {}

    bool process(const btBroadphaseProxy* proxy) override {
        const Collider* collider = ColliderOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
        if (filter.Accepts(collider)) out.emplace_back(collider, ColliderAccess::Body(*collider).stamp);
        return true;
    }

    const QueryFilter& filter;
    std::vector<std::pair<const Collider*, std::uint64_t>>& out;
};

}  // namespace

bool MoveInputs::Same(const MoveInputs& o) const {
    return SameBits(start, o.start) && SameBits(motion, o.motion) && SameBits(radius, o.radius) &&
           SameBits(height, o.height) && SameBits(skinWidth, o.skinWidth) && SameBits(stepOffset, o.stepOffset) &&
           SameBits(slopeLimit, o.slopeLimit) && recover == o.recover && layerMask == o.layerMask;
}

void RestingMove::Collect(const MoveInputs& inputs, Scenes scenes, const QueryFilter& filter, Neighbours& out) {
    // The capsule goes up by at most the motion and the step, across by the
    // motion, and down by the step and the motion; its retry without the
    // step goes less far.
    const float reach = 2 * (inputs.motion.magnitude() + inputs.stepOffset) + kProbeReach;
    const float halfWidth = inputs.radius + inputs.skinWidth + reach;
    const float halfHeight = std::max(inputs.height * 0.5f, inputs.radius) + inputs.skinWidth + reach;
    const btVector3 half(halfWidth, halfHeight, halfWidth);
    const btVector3 lo = ToBt(inputs.start) - half, hi = ToBt(inputs.start) + half;
    out.clear();
    NeighbourCollector collector(filter, out);
    for (PhysicsScene* scene : scenes) scene->impl().broadphase.aabbTest(lo, hi, collector);
    std::sort(out.begin(), out.end());
}

bool RestingMove::Repeats(const MoveInputs& inputs, Scenes scenes, const QueryFilter& filter,
                          CollisionFlags& flags) const {
    if (!valid_ || !inputs.Same(inputs_)) return false;
    thread_local Neighbours now;
    Collect(inputs, scenes, filter, now);
    if (now != neighbours_) return false;
    flags = flags_;
    return true;
}

void RestingMove::Remember(const MoveInputs& inputs, Scenes scenes, const QueryFilter& filter, CollisionFlags flags) {
    inputs_ = inputs;
    flags_ = flags;
    Collect(inputs, scenes, filter, neighbours_);
    valid_ = true;
}

}  // namespace hs::physics::detail
