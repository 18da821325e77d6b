#pragma once

#include "platform/engine/Behaviour.h"
#include "platform/engine/Ref.h"

namespace hs {

class ThirdPersonController;

// Raises or lowers a camera's follow point with the character's aim pitch,
// smoothed, after every update (before the camera brain reads it).
class FollowCameraYLook final : public engine::Behaviour {
public:
    engine::Ref<ThirdPersonController> thirdPersonController;
    float followSmoothSpeed = 10;
    float distance = 10;
    float neutralLocalY = 0;

protected:
    void Awake() override;
    void LateUpdate() override;
};

}  // namespace hs
