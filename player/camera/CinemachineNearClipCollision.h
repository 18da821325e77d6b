#pragma once

#include <array>

#include "platform/camera/CameraExtension.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Transform.h"
#include "platform/physics/Collider.h"
#include "platform/physics/RaycastHit.h"
#include "player/camera/ClipPlanePoints.h"
#include "player/camera/ClipPlaneRays.h"

namespace hs {

// Third-person camera collision: pulls the camera toward a point above the
// character when anything lies between that point and the corners of the
// camera's near plane, and lets it slide back out when the way is clear.
class CinemachineNearClipCollision final : public camera::CameraExtension, public NearClipCollisionSettings {
public:
    static constexpr int HitBufferSize = 32;

    engine::Ref<engine::Transform> target;
    engine::Ref<physics::Collider> targetCollider;
    engine::Ref<engine::Transform> collisionIgnoreRoot;
    float targetHeight = 1.4f;
    int cullingLayer = ~0;

    void PostPipelineStageCallback(camera::VirtualCamera& vcam, camera::CameraStage stage, camera::CameraState& state,
                                   float deltaTime) override;

protected:
    void Awake() override;

private:
    bool IsOwnCollider(const physics::Collider* collider) const;

    std::array<physics::RaycastHit, HitBufferSize> hits{};
    ClipPlaneHits clipPlaneHits;
};

}  // namespace hs
