/*
 * Turns and moves a clinging character for one tick. Simulate converts the stick to a horizontal
 * velocity, turns the rotation target, puts the capsule back where it was, and then moves the
 * capsule and reports the result to the network controller. The target is usually an ancestor of
 * the capsule, so a turn can carry the capsule along; KeepCapsuleInPlace undoes that. Subclasses
 * choose when and where the body faces.
 */
#include "player/AttachedPersonController.h"

#include "platform/core/Mathf.h"
#include "platform/engine/GameObject.h"
#include "player/PlayerSpawner.h"
#include "player/ThirdPersonController.h"

namespace hs {

engine::Transform* AttachedPersonController::MovementTransform() const {
    const physics::CharacterController* capsule = characterController.Get();
    return capsule ? capsule->transform() : transform();
}

// An assigned target wins. Otherwise the spawner's transform above this object is used, or the
// capsule's own, and the choice is cached.
engine::Transform* AttachedPersonController::RotationTarget() {
    if (engine::Transform* set = rotationTarget.Get()) return set;
    if (!cachedRotationTarget) {
        const PlayerSpawner* spawner = GetComponentInParent<PlayerSpawner>(true);
        cachedRotationTarget = spawner ? spawner->transform() : MovementTransform();
    }
    return cachedRotationTarget.Get();
}

void AttachedPersonController::KeepCapsuleInPlace(Vector3 capsulePosition) {
    engine::Transform* movement = MovementTransform();
    // When both are the same transform, resetting the rotation would wipe out the turn just made.
    if (RotationTarget() == movement) return;
    movement->SetLocalRotation(Quaternion::identity);
    movement->SetPosition(capsulePosition);
}

void AttachedPersonController::AlignRotationTargetToController() {
    engine::Transform* movement = MovementTransform();
    engine::Transform* target = RotationTarget();
    if (target == nullptr || target == movement) return;
    // Read before the target turns, because the turn may shift the capsule.
    const Vector3 position = movement->position();
    target->SetRotation(movement->rotation());
    KeepCapsuleInPlace(position);
}

bool AttachedPersonController::ShouldRotateAttachedBody(const PlayerNetworkInput&, Vector3 horizontalVelocity) const {
    // Near zero the velocity has no direction for LookRotation to face.
    return horizontalVelocity.sqrMagnitude() > Mathf::Epsilon;
}

Quaternion AttachedPersonController::GetAttachedBodyRotation(const PlayerNetworkInput&,
                                                             Vector3 horizontalVelocity) const {
    return Quaternion::LookRotation(horizontalVelocity, Vector3::up);
}

Quaternion AttachedHunterPersonController::GetAttachedBodyRotation(const PlayerNetworkInput& input, Vector3) const {
    return Quaternion::AngleAxis(input.CameraYaw, Vector3::up);
}

Vector3 AttachedPersonController::Simulate(const PlayerNetworkInput& input,
                                           net::NetworkCharacterController* networkController, float dt) {
    // Only overlong input is shortened: (1, 1) becomes about (0.71, 0.71), while a half-tilted
    // stick keeps its half speed.
    const Vector2 stick = input.Move.sqrMagnitude() > 1.0f ? input.Move.normalized() : input.Move;
    const Vector3 horizontal = (ThirdPersonController::YawRight(input.CameraYaw) * stick.x +
                                ThirdPersonController::YawForward(input.CameraYaw) * stick.y) *
                               movementSpeed;

    engine::Transform* movement = MovementTransform();
    if (engine::Transform* target = RotationTarget()) {
        const Vector3 capsulePosition = movement->position();
        // The rotate buttons take precedence; the smoothed turn is skipped in a tick where they
        // turned the body.
        bool turned = ThirdPersonController::TurnByRotateButtons(*target, input, rootTurnSpeed, dt);
        if (!turned && ShouldRotateAttachedBody(input, horizontal)) {
            // Covers a share of the remaining angle: a smoothing of 10 with dt 0.02 gives 0.2, a
            // fifth per tick.
            target->SetRotation(Quaternion::Slerp(target->rotation(), GetAttachedBodyRotation(input, horizontal),
                                                  rotationSmoothing * dt));
            turned = true;
        }
        if (turned) KeepCapsuleInPlace(capsulePosition);
    }

    // Both buttons together cancel out to 0.
    const float climb = (input.IsSet(PlayerInputButton::ClimbUp) ? 1.0f : 0.0f) -
                        (input.IsSet(PlayerInputButton::ClimbDown) ? 1.0f : 0.0f);
    const Vector3 motion = (horizontal + Vector3::up * (climb * verticalSpeed)) * dt;
    physics::CharacterController* capsule = characterController.Get();
    // Read after the turn, so the difference below contains only what Move did.
    const Vector3 before = movement->position();
    if (capsule) capsule->Move(motion);
    if (networkController) {
        const Vector3 moved = movement->position() - before;
        // The velocity comes from the distance really covered, so an obstacle lowers it: 0.05 in
        // 0.02 s gives 2.5. A zero dt gives zero instead of a division.
        networkController->SetVelocity(dt > 0 ? moved / dt : Vector3{});
        networkController->SetGrounded(capsule && capsule->isGrounded());
    }
    // The requested velocity, even if the capsule was blocked or is absent.
    return horizontal;
}

}  // namespace hs
