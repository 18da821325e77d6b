#pragma once

#include <compare>
#include <cstdint>
#include <vector>

#include "platform/core/Bounds.h"
#include "platform/physics/QueryTriggerInteraction.h"

namespace hs::physics {

class Collider;

// A collider and the stamp of its collision body, which is new whenever the
// body moves, changes shape or joins a collision world.
struct StampedCollider {
    const Collider* collider = nullptr;
    std::uint64_t stamp = 0;
    auto operator<=>(const StampedCollider&) const = default;
};

// Fills `out`, sorted, with the colliders of the current World on
// `layerMask` (triggers as `rule` says) whose broad-phase bounds may reach
// into `box`, each with its stamp, after bringing those layers up to date
// as a query would. A query that stays inside the box can meet no collider
// that is not listed, and while the list stays equal it meets the same
// ones as they were. False, with nothing listed, for a box that is not
// finite.
bool StampedCollidersInBox(const Bounds& box, int layerMask, QueryTriggerInteraction rule,
                           std::vector<StampedCollider>& out);

}  // namespace hs::physics
