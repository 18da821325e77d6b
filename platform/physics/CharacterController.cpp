/*
 * Gives the character capsule its settings, its world measures and its Bullet shape. Centre,
 * height and radius go through Collider's shape setters, which have the shape made again; step
 * offset, slope limit, skin width and minimum move distance are plain clamped numbers that leave
 * the shape alone. The world measures are worked out from the Transform on each call, so they need
 * no refresh after it moves.
 */
#include "platform/physics/CharacterController.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/engine/Transform.h"
#include "platform/physics/detail/BulletMath.h"
#include "platform/physics/detail/RestingMove.h"
#include "platform/physics/detail/Shapes.h"

namespace hs::physics {

namespace {
// Keeps a setter's old value for a non-finite one, else clamps it.
void SetClamped(float& field, float value, float low, float high) {
    if (std::isfinite(value)) field = std::clamp(value, low, high);
}
// Leaves the upper end open: SetClamped drops infinities before it clamps.
constexpr float kUnbounded = std::numeric_limits<float>::max();
}  // namespace

CharacterController::CharacterController() : resting_(std::make_unique<detail::RestingMove>()) {}

// Defined here because deleting resting_ needs the complete RestingMove, which the header only
// declares.
CharacterController::~CharacterController() = default;

void CharacterController::SetCenter(Vector3 center) { SetShapeCenter(center_, center); }

void CharacterController::SetHeight(float height) { SetShapeSize(height_, height); }
void CharacterController::SetRadius(float radius) { SetShapeSize(radius_, radius); }

void CharacterController::SetStepOffset(float stepOffset) { SetClamped(stepOffset_, stepOffset, 0, kUnbounded); }
void CharacterController::SetSlopeLimit(float degrees) { SetClamped(slopeLimit_, degrees, 0, 180); }
void CharacterController::SetSkinWidth(float skinWidth) { SetClamped(skinWidth_, skinWidth, 0, kUnbounded); }
void CharacterController::SetMinMoveDistance(float distance) { SetClamped(minMoveDistance_, distance, 0, kUnbounded); }

// Scale, then rotation, then position, as in ColliderBody::Sync: the object's rotation swings an
// offset centre round although the capsule stays upright.
Vector3 CharacterController::worldCenter() const {
    const engine::Transform& t = *transform();
    return t.position() + t.rotation() * Vector3::Scale(center_, t.lossyScale());
}

// Must scale as MakeShape does, or the measure and the shape disagree.
float CharacterController::worldRadius() const { return radius_ * detail::MaxAbsOff(transform()->lossyScale(), 1); }

float CharacterController::worldHeight() const { return height_ * std::abs(transform()->lossyScale().y); }

std::unique_ptr<btCollisionShape> CharacterController::MakeShape(Vector3 lossyScale) const {
    return detail::MakeCapsule(radius_ * detail::MaxAbsOff(lossyScale, 1), height_ * std::abs(lossyScale.y), 1);
}

}  // namespace hs::physics
