#pragma once

#include "platform/camera/CameraExtension.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Transform.h"

namespace hs {

// First-person camera collision: keeps the camera at the character's eye
// when its follow point would end up inside a wall.
class CinemachineFpsHeadCollision final : public camera::CameraExtension {
public:
    engine::Ref<engine::Transform> characterRoot;
    int wallMask = ~0;
    float eyeHeight = 1.6f;
    float cameraRadius = 0.08f;
    float wallPadding = 0.03f;

    void PostPipelineStageCallback(camera::VirtualCamera& vcam, camera::CameraStage stage, camera::CameraState& state,
                                   float deltaTime) override;
};

}  // namespace hs
