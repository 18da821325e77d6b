#pragma once

namespace hs::physics {

// What a query does with trigger colliders. UseGlobal follows
// Physics::queriesHitTriggers() of the World (true unless changed).
enum class QueryTriggerInteraction {
    UseGlobal = 0,
    Ignore = 1,
    Collide = 2,
};

}  // namespace hs::physics
