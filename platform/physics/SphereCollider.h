#pragma once

#include "platform/physics/Collider.h"

namespace hs::physics {

// A sphere of `radius` centred at `center`; the radius scales with the
// largest axis of the object's scale.
class SphereCollider final : public Collider {
public:
    Vector3 center() const { return center_; }
    void SetCenter(Vector3 center);
    float radius() const { return radius_; }
    // Negative radii count as 0; non-finite ones are ignored.
    void SetRadius(float radius);

protected:
    std::unique_ptr<btCollisionShape> MakeShape(Vector3 lossyScale) const override;
    Vector3 ShapeCenter() const override { return center_; }

private:
    Vector3 center_ = Vector3::zero;
    float radius_ = 0.5f;
};

}  // namespace hs::physics
