#pragma once

#include "platform/camera/CameraBody.h"
#include "platform/camera/InputAxis.h"

namespace hs::camera {

// Places its camera on a sphere around the tracking target: the horizontal
// axis turns about the vertical (degrees, wraps), the vertical axis raises
// the camera above the horizon (degrees), and the radial axis scales the
// orbit's radius. The camera looks at its look-at target, or along the
// orbit toward the tracking target.
class OrbitalFollow : public CameraBody {
public:
    float Radius = 4;
    InputAxis HorizontalAxis{0, 0, {-180, 180}, true};
    InputAxis VerticalAxis{17.5f, 17.5f, {-10, 45}, false};
    InputAxis RadialAxis{1, 1, {1, 1}, false};

    void MutateCameraState(const VirtualCamera& vcam, CameraState& state, float deltaTime) override;
    // The pose the current axes give around `target`.
    Vector3 OrbitPosition(Vector3 target) const;
};

}  // namespace hs::camera
