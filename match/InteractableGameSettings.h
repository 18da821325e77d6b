#pragma once

#include "match/IInteractable.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"
#include "platform/net/NetworkBehaviour.h"
#include "platform/physics/Collider.h"

namespace hs {

// The lobby's settings stand: looking at it shows the host the button that
// opens the settings panel. Only the host's look counts.
class InteractableGameSettings final : public net::NetworkBehaviour, public IInteractable {
public:
    bool isLocked = false;
    engine::Ref<engine::GameObject> interactionButton;

    bool CanInteract(engine::GameObject*) override { return !isLocked; }
    void Interact(engine::GameObject*) override {}
    void OnLookEnter(engine::GameObject*) override { ShowButton(true); }
    void OnLookExit(engine::GameObject*) override { ShowButton(false); }

    // Unlocked, button hidden, collider on.
    void ResetForLobby();
    physics::Collider* InteractableCollider() const { return interactableCollider.Get(); }

protected:
    void Awake() override { interactableCollider = GetComponent<physics::Collider>(); }
    void Spawned() override;

private:
    void ShowButton(bool show);

    engine::Ref<physics::Collider> interactableCollider;
};

}  // namespace hs
