#pragma once

#include "platform/camera/CameraBody.h"
#include "platform/camera/InputAxis.h"

namespace hs::camera {

// Keeps its camera at the tracking target (or where it stands) and turns
// it: pan about the vertical (degrees, wraps), tilt about the camera's
// right axis (degrees, positive looks down).
class PanTilt : public CameraBody {
public:
    InputAxis PanAxis{0, 0, {-180, 180}, true};
    InputAxis TiltAxis{0, 0, {-70, 70}, false};

    void MutateCameraState(const VirtualCamera& vcam, CameraState& state, float deltaTime) override;
};

}  // namespace hs::camera
