#pragma once

#include <cstdint>
#include <memory>

#include "platform/core/Bounds.h"
#include "platform/core/Quaternion.h"
#include "platform/core/Vector3.h"
#include "platform/engine/Behaviour.h"

class btCollisionShape;

namespace hs::physics {

class PhysicsScene;
struct RaycastHit;
namespace detail {
struct ColliderBody;
struct ColliderAccess;
}  // namespace detail

// A shape in the collision world of its object's scene. It takes part in
// queries while it is enabled and its object is active in the hierarchy;
// its layer is its object's layer, and it follows its object's Transform
// (position, rotation and scale, read again whenever the pose changed).
// A trigger collider is seen by queries only under their trigger rule, and
// never blocks a CharacterController.
class Collider : public engine::Behaviour {
public:
    ~Collider() override;

    bool isTrigger() const { return isTrigger_; }
    void SetIsTrigger(bool isTrigger) { isTrigger_ = isTrigger; }

    // The object's layer (0..31).
    int layer() const;

    // The world-space box around the shape as it stands now; a zero-size
    // box at the object's position while the collider is not in a world.
    Bounds bounds() const;

    // The collision world holding it; nullptr while disabled or inactive.
    PhysicsScene* physicsScene() const;

protected:
    Collider();

    void OnEnable() override;
    void OnDisable() override;

    // The Bullet shape for the object's current world scale, in the
    // collider's own frame (the shape's centre at the origin).
    virtual std::unique_ptr<btCollisionShape> MakeShape(Vector3 lossyScale) const = 0;
    // Offset of the shape's centre from the object, in the object's local
    // frame (scaled with it).
    virtual Vector3 ShapeCenter() const { return Vector3::zero; }
    // True for a shape that stays upright in the world whatever the
    // object's rotation (the character capsule).
    virtual bool StaysUpright() const { return false; }
    // Mesh colliders add the triangle, barycentric and texture coordinate
    // of a hit on the given triangle.
    virtual void FillTriangleHit(RaycastHit& /*hit*/, int /*triangleIndex*/) const {}

    // A size or centre changed: the shape is made again before the next
    // query.
    void ShapeChanged();
    // The body of a centre or size setter: a non-finite value is ignored, a
    // negative size counts as 0, and the shape is made again.
    void SetShapeCenter(Vector3& field, Vector3 value);
    void SetShapeSize(float& field, float value);

private:
    friend class PhysicsScene;
    friend struct detail::ColliderBody;
    friend struct detail::ColliderAccess;

    bool isTrigger_ = false;
    std::unique_ptr<detail::ColliderBody> body_;
};

}  // namespace hs::physics
