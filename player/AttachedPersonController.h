#pragma once

#include "platform/core/Quaternion.h"
#include "platform/core/Vector3.h"
#include "platform/engine/Behaviour.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Transform.h"
#include "platform/net/NetworkCharacterController.h"
#include "platform/physics/CharacterController.h"
#include "player/CharacterMovementStateHandler.h"
#include "player/PlayerNetworkInput.h"

namespace hs {

// Moves a character that clings to a wall or ceiling: no gravity, the stick
// in the camera's yaw frame, the climb buttons up and down; the body turns
// toward the movement (the hunter's toward the camera).
class AttachedPersonController : public engine::Behaviour {
public:
    engine::Ref<CharacterMovementStateHandler> characterMovementStateHandler;
    engine::Ref<physics::CharacterController> characterController;
    // What turns; by default the whole player object.
    engine::Ref<engine::Transform> rotationTarget;
    float movementSpeed = 0;
    float verticalSpeed = 0;
    float rotationSmoothing = 0;
    float rootTurnSpeed = 120;

    // One tick with the controller's sanitised stick and yaw in `input`;
    // answers the requested horizontal velocity.
    Vector3 Simulate(const PlayerNetworkInput& input, net::NetworkCharacterController* networkController, float dt);
    // On attaching: the rotation target takes the capsule's rotation.
    void AlignRotationTargetToController();

    engine::Transform* MovementTransform() const;
    engine::Transform* RotationTarget();

protected:
    virtual bool ShouldRotateAttachedBody(const PlayerNetworkInput& input, Vector3 horizontalVelocity) const;
    virtual Quaternion GetAttachedBodyRotation(const PlayerNetworkInput& input, Vector3 horizontalVelocity) const;

private:
    // After the rotation target turned: the capsule keeps its place and
    // only the player object's orientation changes.
    void KeepCapsuleInPlace(Vector3 capsulePosition);

    engine::Ref<engine::Transform> cachedRotationTarget;
};

// The hunter set's variant: the body faces the camera's yaw at all times.
class AttachedHunterPersonController final : public AttachedPersonController {
protected:
    bool ShouldRotateAttachedBody(const PlayerNetworkInput&, Vector3) const override { return true; }
    Quaternion GetAttachedBodyRotation(const PlayerNetworkInput& input, Vector3 horizontalVelocity) const override;
};

}  // namespace hs
