#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "platform/core/Vector3.h"
#include "platform/physics/CollisionFlags.h"
#include "platform/physics/detail/Queries.h"

namespace hs::physics {
class Collider;
}

namespace hs::physics::detail {

// What a character's move depends on besides the colliders around it.
struct MoveInputs {
    Vector3 start;  // the capsule's centre
    Vector3 motion;
    float radius = 0, height = 0, skinWidth = 0, stepOffset = 0, slopeLimit = 0;
    bool recover = false;
    std::uint32_t layerMask = 0;

    // Bit for bit: a sign of zero that differs may round differently.
    bool Same(const MoveInputs& other) const;
};

// The last move of a character that left it where it was. A move is a
// function of its inputs and of the colliders it can reach; a character
// standing still repeats the same move every tick, and while no collider
// that move could reach has changed (moved, resized, joined, left, or become
// one it ignores) the answer is the same, so it is given without asking
// Bullet again. What it can reach is judged by a box around every place the
// move could take the capsule, grown by the surface probe's reach.
class RestingMove {
public:
    // The flags of the remembered move when `inputs` repeat it among the same
    // colliders; nothing otherwise.
    bool Repeats(const MoveInputs& inputs, Scenes scenes, const QueryFilter& filter, CollisionFlags& flags) const;
    void Remember(const MoveInputs& inputs, Scenes scenes, const QueryFilter& filter, CollisionFlags flags);
    void Forget() { valid_ = false; }

private:
    using Neighbours = std::vector<std::pair<const Collider*, std::uint64_t>>;
    static void Collect(const MoveInputs& inputs, Scenes scenes, const QueryFilter& filter, Neighbours& out);

    bool valid_ = false;
    MoveInputs inputs_;
    CollisionFlags flags_ = CollisionFlags::None;
    Neighbours neighbours_;
};

}  // namespace hs::physics::detail
