#include "platform/physics/SphereCollider.h"

#include <algorithm>

#include "platform/physics/detail/BulletMath.h"
#include "platform/physics/detail/Shapes.h"

namespace hs::physics {

void SphereCollider::SetCenter(Vector3 center) {
    if (!detail::Finite(center)) return;
    center_ = center;
    ShapeChanged();
}

void SphereCollider::SetRadius(float radius) {
    if (!detail::Finite(radius)) return;
    radius_ = std::max(radius, 0.0f);
    ShapeChanged();
}

std::unique_ptr<btCollisionShape> SphereCollider::MakeShape(Vector3 lossyScale) const {
    return std::make_unique<btSphereShape>(radius_ * detail::MaxAbs(lossyScale));
}

}  // namespace hs::physics
