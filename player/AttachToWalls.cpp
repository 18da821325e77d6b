/*
 * Switches a character between normal and attached movement from its input and two physics
 * queries. Simulate reads the controller's state: a free character must pass IsHighEnough and then
 * TestWall to attach, while an attached one is tested for reasons to let go. Each release goes
 * through Detach, which resets the flags together with the state. The ring is updated on every
 * path.
 */
#include "player/AttachToWalls.h"

#include "platform/core/Log.h"
#include "platform/engine/Transform.h"
#include "platform/physics/Physics.h"
#include "player/ThirdPersonController.h"

namespace hs {

using physics::Physics;
using physics::QueryTriggerInteraction;

void AttachToWalls::Awake() {
    if (engine::GameObject* sphere = detectSphere.Get()) {
        // The default radius of 0.6 gives a scale of 0.6 * 3.6 = 2.16.
        const float scale = detectRadius * CastToScaleMultiplier;
        sphere->transform()->SetLocalScale(Vector3{scale, scale, scale});
    }
}

bool AttachToWalls::IsOwn(const physics::Collider* collider) const {
    return collider != nullptr && collider->transform()->IsChildOf(transform()->root());
}

// Casts down by minAttachHeight; a foreign hit means the ground is too near. Only the first
// `count` entries belong to this query, the rest are left from earlier ones.
bool AttachToWalls::IsHighEnough() {
    const int count = Physics::RaycastNonAlloc(transform()->position(), Vector3::down, minHeightResults,
                                               minAttachHeight, wallLayer, QueryTriggerInteraction::Ignore);
    for (int i = 0; i < count; ++i)
        if (!IsOwn(minHeightResults[i].collider)) return false;
    return true;
}

bool AttachToWalls::TestWall() {
    const int count = Physics::OverlapSphereNonAlloc(transform()->position(), detectRadius, overlapResults, wallLayer,
                                                     QueryTriggerInteraction::Ignore);
    for (int i = 0; i < count; ++i)
        if (!IsOwn(overlapResults[i])) return true;
    return false;
}

void AttachToWalls::Simulate(ThirdPersonController& controller, const PlayerNetworkInput& input) {
    // The ceiling request stays set until Detach clears it, so it can be raised between ticks.
    const bool detachRequested = input.IsSet(PlayerInputButton::Detach) || ceilingDetach;
    const bool attach = input.IsSet(PlayerInputButton::Attach);
    if (controller.MovementState() != ThirdPersonController::State::Attached) {
        // Without Attach the ray is not cast. Height matters only for starting, so an attached
        // character may climb down close to the ground.
        if (!attach || !IsHighEnough()) {
            ShowDetectSphere(false);
            return;
        }
        isTouchingWall = TestWall();
        if (isTouchingWall) controller.SetMovementState(ThirdPersonController::State::Attached);
    } else {
        // With holdToStick, releasing Attach lets go; without it, the character clings until
        // another reason ends it.
        if (detachRequested || (holdToStick && !attach)) {
            Log::Info("Pressed Detach !!!");
            Detach(controller);
            return;
        }
        isTouchingWall = TestWall();
        if (!isTouchingWall) {
            Detach(controller);
            return;
        }
    }
    const bool moving = input.Move.x != 0 || input.Move.y != 0 || input.IsSet(PlayerInputButton::ClimbUp) ||
                        input.IsSet(PlayerInputButton::ClimbDown);
    ShowDetectSphere(isTouchingWall && moving);
}

void AttachToWalls::Detach(ThirdPersonController& controller) {
    // Cleared here, or the old request would end the next attachment at once.
    ceilingDetach = false;
    isTouchingWall = false;
    controller.SetMovementState(ThirdPersonController::State::Normal);
    ShowDetectSphere(false);
}

// Only the player's own copy shows the ring.
void AttachToWalls::ShowDetectSphere(bool show) {
    engine::GameObject* sphere = detectSphere.Get();
    if (sphere == nullptr) return;
    // Hiding needs no owner: most ticks of most players end here.
    if (!show) {
        sphere->SetActive(false);
        return;
    }
    const auto* controller = GetComponentInParent<ThirdPersonController>(true);
    sphere->SetActive(controller != nullptr && controller->HasInputAuthority());
}

}  // namespace hs
