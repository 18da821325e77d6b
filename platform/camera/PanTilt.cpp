/*
 * Writes the follow target's position and a rotation from the range-limited tilt and pan into the
 * state; without a target the incoming position stays.
 */
#include "platform/camera/PanTilt.h"

#include "platform/camera/VirtualCamera.h"
#include "platform/engine/Transform.h"

namespace hs::camera {

void PanTilt::MutateCameraState(const VirtualCamera& vcam, CameraState& state, float /*deltaTime*/) {
    if (engine::Transform* follow = vcam.Follow()) state.RawPosition = follow->position();
    state.RawOrientation = Quaternion::Euler(TiltAxis.ClampValue(TiltAxis.Value), PanAxis.ClampValue(PanAxis.Value), 0);
}

}  // namespace hs::camera
