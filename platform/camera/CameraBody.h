#pragma once

#include "platform/camera/CameraState.h"
#include "platform/engine/Behaviour.h"

namespace hs::camera {

class VirtualCamera;

// The part of a virtual camera's rig that places it (an orbit, a pan-tilt):
// it writes the raw pose of the state from the camera's targets. A camera
// without an enabled body keeps its own transform's pose.
class CameraBody : public engine::Behaviour {
public:
    virtual void MutateCameraState(const VirtualCamera& vcam, CameraState& state, float deltaTime) = 0;
};

}  // namespace hs::camera
