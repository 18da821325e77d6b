/*
 * Builds Bullet shapes from sizes that may be negative, as mirrored scales produce, by taking
 * magnitudes first, and offers two helpers for reducing a scale to one factor.
 */
#include "platform/physics/detail/Shapes.h"

#include <algorithm>
#include <cmath>

#include "platform/physics/detail/BulletMath.h"

namespace hs::physics::detail {

std::unique_ptr<btBoxShape> MakeBox(Vector3 halfExtents) {
    btVector3 half(std::abs(halfExtents.x), std::abs(halfExtents.y), std::abs(halfExtents.z));
    auto box = std::make_unique<btBoxShape>(half);
    // Half extents (1, 0.01, 1) get a margin of 0.01 instead of Bullet's default 0.04.
    box->setMargin(std::min<btScalar>(CONVEX_DISTANCE_MARGIN, half[half.minAxis()]));
    return box;
}

std::unique_ptr<btConvexShape> MakeCapsule(float radius, float height, int axis) {
    radius = std::abs(radius);
    // Bullet wants the length between the cap centres: height 2 with radius 0.5 leaves 1.
    float cylinder = std::max(std::abs(height) - 2 * radius, 0.0f);
    if (cylinder <= 0) return std::make_unique<btSphereShape>(radius);
    switch (axis) {
    case 0: return std::make_unique<btCapsuleShapeX>(radius, cylinder);
    case 2: return std::make_unique<btCapsuleShapeZ>(radius, cylinder);
    default: return std::make_unique<btCapsuleShape>(radius, cylinder);
    }
}

float MaxAbs(Vector3 v) { return std::max({std::abs(v.x), std::abs(v.y), std::abs(v.z)}); }

float MaxAbsOff(Vector3 v, int axis) {
    // The modulo wraps round the axes: axis 2 compares 0 and 1.
    float a = std::abs(v[(axis + 1) % 3]);
    float b = std::abs(v[(axis + 2) % 3]);
    return std::max(a, b);
}

}  // namespace hs::physics::detail
