/*
 * Places the camera on a sphere around the follow target from the three range-limited axes, then
 * turns it to face the look point. Without a follow target the state keeps the pose it came in
 * with.
 */
#include "platform/camera/OrbitalFollow.h"

#include "platform/camera/VirtualCamera.h"
#include "platform/engine/Transform.h"

namespace hs::camera {

Vector3 OrbitalFollow::OrbitPosition(Vector3 target) const {
    const float h = HorizontalAxis.ClampValue(HorizontalAxis.Value);
    const float v = VerticalAxis.ClampValue(VerticalAxis.Value);
    const float r = Radius * RadialAxis.ClampValue(RadialAxis.Value);
    // The offset starts behind the target and is then rotated. With the default axes and radius
    // (17.5 degrees up, 4 away) it is about (0, 1.2, -3.8).
    return target + Quaternion::Euler(v, h, 0) * Vector3(0, 0, -r);
}

void OrbitalFollow::MutateCameraState(const VirtualCamera& vcam, CameraState& state, float /*deltaTime*/) {
    engine::Transform* follow = vcam.Follow();
    if (!follow) return;
    const Vector3 target = follow->position();
    state.RawPosition = OrbitPosition(target);
    const Vector3 lookPoint = state.HasLookAt ? state.ReferenceLookAt : target;
    const Vector3 view = lookPoint - state.RawPosition;
    // A look point that coincides with the camera gives no direction to face, so the axis angles
    // supply the rotation.
    state.RawOrientation = view.sqrMagnitude() > 1e-8f
                               ? Quaternion::LookRotation(view, Vector3::up)
                               : Quaternion::Euler(VerticalAxis.Value, HorizontalAxis.Value, 0);
}

}  // namespace hs::camera
