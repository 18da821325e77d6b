#include "player/NetworkAimTarget.h"

#include "player/ThirdPersonController.h"

namespace hs {

void NetworkAimTarget::FindController() {
    if (!controller) controller = GetComponentInParent<ThirdPersonController>(true);
}

void NetworkAimTarget::Place() {
    if (!controller) return;
    const engine::Transform* body = controller->MovementTransform();
    const Quaternion facing = body->rotation();
    const Vector3 origin = body->position() + facing * originOffset;
    // A positive pitch looks down.
    const Vector3 aim = Quaternion::AngleAxis(controller->AimPitch, body->right()) * body->forward();
    transform()->SetPositionAndRotation(origin + aim * distance, Quaternion::LookRotation(aim, body->up()));
}

}  // namespace hs
