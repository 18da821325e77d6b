#include "player/NetworkAimTarget.h"

#include "player/ThirdPersonController.h"

namespace hs {

void NetworkAimTarget::FindController() {
    if (!controller) controller = GetComponentInParent<ThirdPersonController>(true);
}

// Placed in Update and again in LateUpdate: while the body, the pitch, the
// settings and this transform are all as they were after the last write,
// the same pose would be written again.
void NetworkAimTarget::Place() {
    const ThirdPersonController* c = controller.Get();
    if (!c) return;
    const engine::Transform* body = c->MovementTransform();
    Placed now{body, body->poseVersion(), c->AimPitch, originOffset, distance, transform()->poseVersion()};
    if (now == placed_) return;
    const Quaternion facing = body->rotation();
    const Vector3 origin = body->position() + facing * originOffset;
    // A positive pitch looks down.
    const Vector3 aim = Quaternion::AngleAxis(c->AimPitch, body->right()) * body->forward();
    transform()->SetPositionAndRotation(origin + aim * distance, Quaternion::LookRotation(aim, body->up()));
    now.bodyVersion = body->poseVersion();
    now.ownVersion = transform()->poseVersion();
    placed_ = now;
}

}  // namespace hs
