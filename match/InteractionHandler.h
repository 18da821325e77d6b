#pragma once

#include <cstdint>

#include "match/IInteractable.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Transform.h"
#include "platform/net/NetworkBehaviour.h"
#include "platform/physics/QueryTriggerInteraction.h"

namespace hs {

// What the host's own player looks at: each frame a sphere swept forward
// from the cast origin finds the nearest interactable that accepts the
// player; look enter and exit follow its changes. Only the host's own player
// runs it: every other copy is disabled when spawned.
class InteractionHandler final : public net::NetworkBehaviour {
public:
    engine::Ref<engine::Transform> castOrigin;  // default: this transform
    float interactDistance = 3;
    float sphereRadius = 0.4f;
    std::int32_t interactableLayer = -1;
    physics::QueryTriggerInteraction triggerInteraction = physics::QueryTriggerInteraction::Collide;

    // Uses what is looked at, when it accepts this player.
    void Interact();
    IInteractable* CurrentInteractable() const { return current; }

protected:
    void Awake() override { castOrigin = transform(); }
    void Spawned() override;
    void Update() override;
    void OnDisable() override;

private:
    IInteractable* FindLookedAt() const;
    bool IsAlive(IInteractable* interactable) const;

    IInteractable* current = nullptr;
    engine::Ref<engine::Component> currentComponent;  // guards `current` against destruction
};

}  // namespace hs
