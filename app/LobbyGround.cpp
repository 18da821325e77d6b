#include "app/LobbyGround.h"

#include "platform/engine/GameObject.h"
#include "platform/physics/Physics.h"

namespace hs {

std::optional<std::string> LobbyGround::Under(Vector3 feet) {
    physics::RaycastHit hit;
    // A ray from inside the player's own capsule does not see that capsule.
    if (!physics::Physics::Raycast(feet + Vector3::up * 0.5f, Vector3::down, hit, 1.0f, physics::Physics::AllLayers,
                                   physics::QueryTriggerInteraction::Ignore))
        return std::nullopt;
    return hit.collider->gameObject()->name();
}

}  // namespace hs
