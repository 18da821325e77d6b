#pragma once

#include <array>

#include "platform/camera/CameraExtension.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Transform.h"
#include "platform/physics/RaycastHit.h"
#include "player/camera/ClipPlanePoints.h"
#include "player/camera/ClipPlaneRays.h"

namespace hs {

// The late joiner's spectating camera collision: near-plane rays (centre
// and corners) from the watched player, smoothed exponentially, ignoring
// the watched player's own colliders; a new target starts at full distance.
class LateJoinSpectatorNearClipCollision final : public camera::CameraExtension, public NearClipCollisionSettings {
public:
    static constexpr int HitBufferSize = 32;
    static constexpr float MinimumUsableDistance = 0.01f;

    int collisionLayers = 65;  // layers 0 and 6

    engine::Transform* ActiveTarget() const { return activeTarget.Get(); }
    engine::Transform* CollisionIgnoreRoot() const { return collisionIgnoreRoot.Get(); }

    void PostPipelineStageCallback(camera::VirtualCamera& vcam, camera::CameraStage stage, camera::CameraState& state,
                                   float deltaTime) override;

private:
    engine::Ref<engine::Transform> activeTarget;
    engine::Ref<engine::Transform> collisionIgnoreRoot;
    std::array<physics::RaycastHit, HitBufferSize> hits{};
    ClipPlaneHits clipPlaneHits;
};

}  // namespace hs
