#pragma once

#include <memory>

#include "platform/physics/Collider.h"
#include "platform/physics/CollisionFlags.h"

namespace hs::physics {

namespace detail {
class RestingMove;
}  // namespace detail

// A kinematic, upright capsule that Move slides along what it meets. It is
// a collider too (queries see it), on its object's layer, and it collides
// with the layers that Physics::GetIgnoreLayerCollision lets that layer
// meet, triggers excepted.
//
// The capsule is `height` tall (caps included) and `radius` wide, centred
// at `center` in the object's frame; it keeps `skinWidth` between itself and
// what it touches. Move climbs ledges up to `stepOffset`, walks slopes up
// to `slopeLimit` degrees (steeper ones block like walls and are not
// ground), and reports where it touched. Setting the Transform teleports
// it; sizes and limits may change at any time, also while the object is
// inactive (Move does nothing then).
class CharacterController final : public Collider {
public:
    CharacterController();
    ~CharacterController() override;

    // Moves by `motion` (world metres) and answers what it touched. A
    // non-finite motion, an inactive or disabled controller, or a motion
    // shorter than minMoveDistance moves nothing and answers None (the
    // flags and isGrounded of the last move stay).
    CollisionFlags Move(Vector3 motion);

    // The last move touched something below.
    bool isGrounded() const { return HasAny(collisionFlags_, CollisionFlags::Below); }
    CollisionFlags collisionFlags() const { return collisionFlags_; }

    // The displacement of the last move that moved (zero before any).
    Vector3 lastMotion() const { return lastMotion_; }

    // Setters ignore a non-finite value and clamp negatives to 0 (the slope
    // limit to 0..180).
    Vector3 center() const { return center_; }
    void SetCenter(Vector3 center);
    float height() const { return height_; }
    void SetHeight(float height);
    float radius() const { return radius_; }
    void SetRadius(float radius);
    float stepOffset() const { return stepOffset_; }
    void SetStepOffset(float stepOffset);
    float slopeLimit() const { return slopeLimit_; }
    void SetSlopeLimit(float degrees);
    float skinWidth() const { return skinWidth_; }
    void SetSkinWidth(float skinWidth);
    float minMoveDistance() const { return minMoveDistance_; }
    void SetMinMoveDistance(float distance);
    // Pushes the capsule out of what it starts a move in (on by default).
    bool enableOverlapRecovery = true;

    // The capsule's centre in the world, and its world radius and height
    // (scaled with the object).
    Vector3 worldCenter() const;
    float worldRadius() const;
    float worldHeight() const;

protected:
    std::unique_ptr<btCollisionShape> MakeShape(Vector3 lossyScale) const override;
    Vector3 ShapeCenter() const override { return center_; }
    bool StaysUpright() const override { return true; }

private:
    void Finish(Vector3 moved, CollisionFlags flags);

    Vector3 center_ = Vector3::zero;
    float height_ = 2.0f;
    float radius_ = 0.5f;
    float stepOffset_ = 0.3f;
    float slopeLimit_ = 45.0f;
    float skinWidth_ = 0.08f;
    float minMoveDistance_ = 0.001f;
    CollisionFlags collisionFlags_ = CollisionFlags::None;
    Vector3 lastMotion_ = Vector3::zero;
    std::unique_ptr<detail::RestingMove> resting_;
};

}  // namespace hs::physics
