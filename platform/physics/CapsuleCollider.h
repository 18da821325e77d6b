#pragma once

#include "platform/physics/Collider.h"

namespace hs::physics {

// A capsule along a local axis (`direction` 0 = X, 1 = Y, 2 = Z): `height`
// is its whole length, caps included, so a height below twice the radius
// makes a sphere. The height scales with that axis of the object's scale,
// the radius with the largest of the other two.
class CapsuleCollider final : public Collider {
public:
    Vector3 center() const { return center_; }
    void SetCenter(Vector3 center);
    float radius() const { return radius_; }
    void SetRadius(float radius);
    float height() const { return height_; }
    void SetHeight(float height);
    int direction() const { return direction_; }
    // Throws ArgumentOutOfRangeException outside 0..2.
    void SetDirection(int direction);

protected:
    std::unique_ptr<btCollisionShape> MakeShape(Vector3 lossyScale) const override;
    Vector3 ShapeCenter() const override { return center_; }

private:
    Vector3 center_ = Vector3::zero;
    float radius_ = 0.5f;
    float height_ = 2.0f;
    int direction_ = 1;
};

}  // namespace hs::physics
