#pragma once

#include <array>

#include "platform/engine/Behaviour.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"
#include "platform/physics/Collider.h"
#include "platform/physics/RaycastHit.h"
#include "player/CharacterMovementStateHandler.h"
#include "player/PlayerNetworkInput.h"

namespace hs {

class ThirdPersonController;

// Decides each simulated tick whether a character clings to the scenery
// around it: with Attach held, off the ground and close to something, it
// attaches; a Detach press, a lost ceiling, or nothing near any more lets
// go. "Own" colliders, under the root of this component's object, never
// count, which is why player objects are scene roots.
class AttachToWalls final : public engine::Behaviour {
public:
    static constexpr float CastToScaleMultiplier = 3.6f;

    engine::Ref<CharacterMovementStateHandler> movementStateHandler;
    // The ring the owner sees while clinging and moving.
    engine::Ref<engine::GameObject> detectSphere;
    bool holdToStick = false;
    float detectRadius = 0.6f;
    float minAttachHeight = 0.5f;
    int wallLayer = 0;
    bool ceilingDetach = false;

    bool IsTouchingWall() const { return isTouchingWall; }
    void RequestCeilingDetach() { ceilingDetach = true; }

    // Called by the set's controller before it moves.
    void Simulate(ThirdPersonController& controller, const PlayerNetworkInput& input);

    // The two tests, from this component's position.
    bool IsHighEnough();
    bool TestWall();

protected:
    void Awake() override;

private:
    bool IsOwn(const physics::Collider* collider) const;
    void Detach(ThirdPersonController& controller);
    void ShowDetectSphere(bool show);

    std::array<physics::Collider*, 8> overlapResults{};
    std::array<physics::RaycastHit, 8> minHeightResults{};
    bool isTouchingWall = false;
};

}  // namespace hs
