/*
 * Holds a box's centre and size and builds its Bullet shape from them.
 */
#include "platform/physics/BoxCollider.h"

#include <cmath>

#include "platform/physics/detail/BulletMath.h"
#include "platform/physics/detail/Shapes.h"

namespace hs::physics {

void BoxCollider::SetCenter(Vector3 center) { SetShapeCenter(center_, center); }

void BoxCollider::SetSize(Vector3 size) {
    if (!detail::Finite(size)) return;
    size_ = {std::abs(size.x), std::abs(size.y), std::abs(size.z)};
    ShapeChanged();
}

std::unique_ptr<btCollisionShape> BoxCollider::MakeShape(Vector3 lossyScale) const {
    // Passes half extents: size (2, 1, 4) at scale (1, 3, 1) gives (1, 1.5, 2).
    return detail::MakeBox(Vector3::Scale(size_, lossyScale) * 0.5f);
}

}  // namespace hs::physics
