/*
 * Keeps a capsule's measures and axis in local units and applies the object's scale only when the
 * shape is made.
 */
#include "platform/physics/CapsuleCollider.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Exception.h"
#include "platform/physics/detail/BulletMath.h"
#include "platform/physics/detail/Shapes.h"

namespace hs::physics {

void CapsuleCollider::SetCenter(Vector3 center) { SetShapeCenter(center_, center); }

void CapsuleCollider::SetRadius(float radius) { SetShapeSize(radius_, radius); }

void CapsuleCollider::SetHeight(float height) { SetShapeSize(height_, height); }

void CapsuleCollider::SetDirection(int direction) {
    // Checked before storing, since MakeShape indexes the scale with it; a throw leaves the
    // capsule as it was.
    if (direction < 0 || direction > 2) throw ArgumentOutOfRangeException("direction", "a capsule's axis is 0, 1 or 2");
    direction_ = direction;
    ShapeChanged();
}

std::unique_ptr<btCollisionShape> CapsuleCollider::MakeShape(Vector3 lossyScale) const {
    // With radius 0.5, height 2 and axis 1, scale (3, 2, 1) gives radius 1.5 and height 4.
    float radius = radius_ * detail::MaxAbsOff(lossyScale, direction_);
    float height = height_ * std::abs(lossyScale[direction_]);
    return detail::MakeCapsule(radius, height, direction_);
}

}  // namespace hs::physics
