/*
 * Each Finalize stage casts rays from a pivot above the target to the near-plane corners of the
 * uncorrected camera, turns the nearest foreign hit into a wanted distance, and eases
 * currentDistance toward it. That distance carries over between frames, and the camera is placed
 * on the line from pivot to desired position. Awake settles which transform's children count as
 * the character's own, which the ray filter then relies on.
 */
#include "player/camera/CinemachineNearClipCollision.h"

#include <algorithm>
#include <limits>

#include "platform/engine/GameObject.h"
#include "player/camera/ClipPlaneRays.h"
#include "player/PlayerSpawner.h"

namespace hs {

// A root that is already set wins. Otherwise the enclosing PlayerSpawner's transform is taken, so
// that colliders elsewhere under the player are ignored too, not just those below the target.
void CinemachineNearClipCollision::Awake() {
    if (collisionIgnoreRoot) return;
    engine::Transform* from = targetCollider ? targetCollider->transform() : target.Get();
    if (!from) return;
    if (PlayerSpawner* spawner = from->gameObject()->GetComponentInParent<PlayerSpawner>(true))
        collisionIgnoreRoot = spawner->transform();
    else
        collisionIgnoreRoot = from;
}

bool CinemachineNearClipCollision::IsOwnCollider(const physics::Collider* collider) const {
    if (collider == targetCollider.Get()) return true;
    const engine::Transform* root = collisionIgnoreRoot.Get();
    return root && collider->transform()->IsChildOf(root);
}

void CinemachineNearClipCollision::PostPipelineStageCallback(camera::VirtualCamera&, camera::CameraStage stage,
                                                             camera::CameraState& state, float deltaTime) {
    engine::Transform* followed = target.Get();
    if (stage != camera::CameraStage::Finalize || !followed) return;
    const Vector3 pivot = followed->position() + Vector3::up * targetHeight;
    const Vector3 desired = state.RawPosition;
    const float d = Vector3::Distance(pivot, desired);
    if (d <= 0.01f) return;
    const Vector3 direction = (desired - pivot) / d;
    // Zero means no distance has been held yet, so the first frame starts at full distance instead
    // of sliding out from the pivot.
    if (currentDistance <= 0.01f) currentDistance = d;

    const ClipPlanePoints points = ClipPlanePoints::Compute(desired, state.RawOrientation, state.Lens.FieldOfView,
                                                            state.Lens.Aspect, state.Lens.NearClipPlane,
                                                            clipPlaneMargin);
    // Rays reach collisionOffset beyond the camera so that a wall just behind it counts: with d 3
    // and offset 0.2, a hit at 3.1 gives a wanted distance of 2.9.
    const float nearest = clipPlaneHits.Nearest(
        pivot, {points.LowerLeft, points.LowerRight, points.UpperLeft, points.UpperRight}, d + collisionOffset,
        cullingLayer, hits, [this](const physics::Collider* c) { return IsOwnCollider(c); });
    const float wanted =
        nearest < std::numeric_limits<float>::infinity() ? std::clamp(nearest - collisionOffset, minDistance, d) : d;
    const float rate = wanted < currentDistance ? collisionInSpeed : collisionOutSpeed;
    // By default a 0.02 s frame closes 0.4 of the gap going in but 0.16 coming out. The clamp to 1
    // keeps a long frame from overshooting.
    currentDistance += (wanted - currentDistance) * std::clamp(rate * deltaTime, 0.0f, 1.0f);

    const Vector3 final = pivot + direction * currentDistance;
    state.PositionCorrection += final - desired;
    Trace(pivot, desired, final, points);
}

}  // namespace hs
