#pragma once

#include <array>

#include "platform/engine/Behaviour.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Transform.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/Collider.h"
#include "platform/physics/RaycastHit.h"
#include "player/CharacterMovementStateHandler.h"

namespace hs {

class AttachToWalls;
class ColliderHeightManager;

// Watches the head room of a clinging character at each physics step: once
// it has found a ceiling above, losing it (moving past the ceiling's edge)
// asks the wall attachment to let go. Also measures the room above the
// capsule for the pose check.
class CeilingDetector final : public engine::Behaviour {
public:
    engine::Ref<ColliderHeightManager> heightManager;
    engine::Ref<CharacterMovementStateHandler> characterMovementStateHandler;
    engine::Ref<physics::Collider> playerCollider;
    engine::Ref<physics::CharacterController> playerController;
    engine::Ref<AttachToWalls> attachToWalls;
    // The height the ceiling ray starts from.
    engine::Ref<engine::Transform> detachRayCenterTransform;
    int layerMask = 0;
    float detachRayDistance = 1;

    static constexpr float CeilingSearchDistance = 100;
    // A surface counts as a ceiling when its normal points down at least this much.
    static constexpr float MaxCeilingNormalDot = -0.5f;

    bool CheckForCeiling() const { return checkForCeiling; }
    bool HasHitCeiling() const { return hasHitCeiling; }

    // The ceiling straight above the capsule's bottom, within 100 m.
    bool TryRefreshDistanceToCeiling(float& distance, physics::RaycastHit& hit);
    // Whether `height` fits under that ceiling (without one: unless the
    // watch is on, as while clinging).
    bool CanStand(float height, float& distance, physics::RaycastHit& hit);

    // One step of the watch (the fixed step runs it).
    void WatchCeiling();

protected:
    void Awake() override;
    void FixedUpdate() override { WatchCeiling(); }
    void OnDestroy() override;

private:
    void SetWatching(bool watching);
    // The nearest hit on a downward-facing surface that is not the player's own.
    const physics::RaycastHit* CheckHits(const physics::RaycastHit* hits, int count) const;

    std::array<physics::RaycastHit, 3> watchHits{};
    std::array<physics::RaycastHit, 3> distanceHits{};
    bool checkForCeiling = false;
    bool hasHitCeiling = false;
    engine::ListenerId stateListener;
};

}  // namespace hs
