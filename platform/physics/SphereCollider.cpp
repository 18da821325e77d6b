/*
 * Hands changes of centre and size to the base class and builds a Bullet sphere about its own
 * origin.
 */
#include "platform/physics/SphereCollider.h"

#include <algorithm>

#include "platform/physics/detail/BulletMath.h"
#include "platform/physics/detail/Shapes.h"

namespace hs::physics {

void SphereCollider::SetCenter(Vector3 center) { SetShapeCenter(center_, center); }

void SphereCollider::SetRadius(float radius) { SetShapeSize(radius_, radius); }

std::unique_ptr<btCollisionShape> SphereCollider::MakeShape(Vector3 lossyScale) const {
    // Radius 0.5 at scale (1, 3, 2) gives 1.5.
    return std::make_unique<btSphereShape>(radius_ * detail::MaxAbs(lossyScale));
}

}  // namespace hs::physics
