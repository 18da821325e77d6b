#pragma once

#include "platform/camera/Camera.h"
#include "platform/engine/Behaviour.h"
#include "platform/engine/Ref.h"

namespace hs {

// Gives a camera its layers whenever this is enabled.
class CameraHandler final : public engine::Behaviour {
public:
    engine::Ref<camera::Camera> mainCam;
    int layerMask = ~0;

protected:
    void OnEnable() override {
        if (camera::Camera* cam = mainCam.Get()) cam->cullingMask = layerMask;
    }
};

}  // namespace hs
