/*
 * Keeps a spectating camera in front of obstacles by holding a smoothed distance along the line
 * from a pivot to the desired position. Each Finalize stage first checks whether the followed
 * target changed, since the held distance and the ignored root belong to one target. It then casts
 * the near-plane rays, eases the distance and adds the difference as a correction.
 */
#include "player/camera/LateJoinSpectatorNearClipCollision.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/camera/VirtualCamera.h"
#include "player/camera/ClipPlaneRays.h"

namespace hs {

void LateJoinSpectatorNearClipCollision::PostPipelineStageCallback(camera::VirtualCamera& vcam,
                                                                   camera::CameraStage stage,
                                                                   camera::CameraState& state, float deltaTime) {
    if (stage != camera::CameraStage::Finalize) return;
    engine::Transform* target = vcam.Follow();
    if (!target) {
        activeTarget = nullptr;
        collisionIgnoreRoot = nullptr;
        currentDistance = 0;
        return;
    }
    if (target != activeTarget.Get()) {
        activeTarget = target;
        // Taking the parent also excludes colliders on the target's siblings, not just those
        // beneath the target.
        collisionIgnoreRoot = target->parent() ? target->parent() : target;
        currentDistance = 0;
    }
    const Vector3 pivot = state.HasLookAt ? state.ReferenceLookAt : target->position();
    // Starting from the corrected position keeps earlier corrections, as only the difference from
    // it is added at the end.
    const Vector3 desired = state.GetCorrectedPosition();
    const float d = Vector3::Distance(pivot, desired);
    if (d <= MinimumUsableDistance) {
        currentDistance = 0;
        return;
    }
    // A negative deltaTime drops the held distance, so smoothing restarts from the full one.
    if (deltaTime < 0 || currentDistance <= MinimumUsableDistance) currentDistance = d;

    const ClipPlanePoints points =
        ClipPlanePoints::Compute(desired, state.GetFinalOrientation(), state.Lens.FieldOfView, state.Lens.Aspect,
                                 state.Lens.NearClipPlane, clipPlaneMargin);
    const engine::Transform* ignoreRoot = collisionIgnoreRoot.Get();
    const float nearest = clipPlaneHits.Nearest(
        pivot, {points.Center, points.LowerLeft, points.LowerRight, points.UpperLeft, points.UpperRight},
        d + collisionOffset, collisionLayers, hits,
        [ignoreRoot](const physics::Collider* c) { return ignoreRoot && c->transform()->IsChildOf(ignoreRoot); },
        MinimumUsableDistance * MinimumUsableDistance);

    // Capping at d keeps the clamp ranges below valid: with d 0.1 and minDistance 0.2, lowest is
    // 0.1.
    const float lowest = std::min(std::max(minDistance, MinimumUsableDistance), d);
    const float wanted =
        nearest < std::numeric_limits<float>::infinity() ? std::clamp(nearest - collisionOffset, lowest, d) : d;
    const float rate = wanted < currentDistance ? collisionInSpeed : collisionOutSpeed;
    // Exponential easing makes the result independent of frame rate for a steady `wanted`: rate 8
    // over 0.02 s closes about 0.15 of the gap. A deltaTime of zero or less jumps straight there.
    const float t = deltaTime <= 0 ? 1.0f : std::clamp(1.0f - std::exp(-std::max(rate, 0.0f) * deltaTime), 0.0f, 1.0f);
    // The held distance may exceed a d that has just shrunk, so the result is clamped again.
    currentDistance = std::clamp(currentDistance + (wanted - currentDistance) * t, lowest, d);

    const Vector3 final = pivot + (desired - pivot) / d * currentDistance;
    state.PositionCorrection += final - desired;
    Trace(pivot, desired, final, points);
}

}  // namespace hs
