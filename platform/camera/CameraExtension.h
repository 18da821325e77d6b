#pragma once

#include "platform/camera/CameraState.h"
#include "platform/engine/Behaviour.h"

namespace hs::camera {

class VirtualCamera;

enum class CameraStage { Body, Aim, Noise, Finalize };

// A step added to a virtual camera's pipeline by a component on the same
// object. Each enabled extension is called once per stage, in component
// order, with the state so far; the frame time is negative when the camera
// has no valid previous state (a cut: no damping from the last frame).
class CameraExtension : public engine::Behaviour {
public:
    virtual void PostPipelineStageCallback(VirtualCamera& vcam, CameraStage stage, CameraState& state,
                                           float deltaTime) = 0;
};

}  // namespace hs::camera
