/*
 * At the Finalize stage, sweeps a small sphere from the character's eye toward the vcam's follow
 * point and adds a correction that stops the camera short of a wall. Nothing is kept between
 * frames, so the camera moves at once instead of easing.
 */
#include "player/camera/CinemachineFpsHeadCollision.h"

#include <algorithm>

#include "platform/camera/VirtualCamera.h"
#include "platform/engine/GameObject.h"
#include "platform/physics/Physics.h"

namespace hs {

void CinemachineFpsHeadCollision::PostPipelineStageCallback(camera::VirtualCamera& vcam, camera::CameraStage stage,
                                                            camera::CameraState& state, float) {
    engine::Transform* root = characterRoot.Get();
    engine::Transform* follow = vcam.Follow();
    if (stage != camera::CameraStage::Finalize || !root || !follow) return;
    const Vector3 origin = root->position() + Vector3::up * eyeHeight;
    const Vector3 desired = follow->position();
    const float d = Vector3::Distance(origin, desired);
    // The direction below divides by d, so a follow point within a millimetre of the eye gets no
    // correction.
    if (d <= 0.001f) return;
    const Vector3 direction = (desired - origin) / d;

    Vector3 final = desired;
    physics::RaycastHit hit;
    // With the default padding, a hit at 0.50 puts the camera 0.47 from the eye; a hit nearer than
    // the padding gives 0, the eye itself, not a point behind it.
    if (physics::Physics::SphereCast(origin, cameraRadius, direction, hit, d, wallMask,
                                     physics::QueryTriggerInteraction::Ignore) &&
        hit.collider && hit.collider->gameObject() != vcam.transform()->root()->gameObject())
        final = origin + direction * std::max(hit.distance - wallPadding, 0.0f);
    // This runs without a hit too, and then moves the camera onto the follow point.
    state.PositionCorrection += final - state.GetFinalPosition();
}

}  // namespace hs
