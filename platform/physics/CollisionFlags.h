#pragma once

namespace hs::physics {

// Where a CharacterController::Move touched something.
enum class CollisionFlags : int {
    None = 0,
    Sides = 1,
    Above = 2,
    Below = 4,
};

constexpr CollisionFlags operator|(CollisionFlags a, CollisionFlags b) {
    return static_cast<CollisionFlags>(static_cast<int>(a) | static_cast<int>(b));
}
constexpr CollisionFlags operator&(CollisionFlags a, CollisionFlags b) {
    return static_cast<CollisionFlags>(static_cast<int>(a) & static_cast<int>(b));
}
constexpr CollisionFlags& operator|=(CollisionFlags& a, CollisionFlags b) { return a = a | b; }
// True when `flags` holds any bit of `test`.
constexpr bool HasAny(CollisionFlags flags, CollisionFlags test) { return (flags & test) != CollisionFlags::None; }

}  // namespace hs::physics
