#pragma once

#include "platform/physics/Collider.h"

namespace hs::physics {

// A box of `size` (local units, scaled with the object) centred at `center`.
class BoxCollider final : public Collider {
public:
    Vector3 center() const { return center_; }
    void SetCenter(Vector3 center);
    Vector3 size() const { return size_; }
    // Negative sizes count as their magnitude; non-finite ones are ignored.
    void SetSize(Vector3 size);

protected:
    std::unique_ptr<btCollisionShape> MakeShape(Vector3 lossyScale) const override;
    Vector3 ShapeCenter() const override { return center_; }

private:
    Vector3 center_ = Vector3::zero;
    Vector3 size_ = Vector3::one;
};

}  // namespace hs::physics
