/*
 * Follows one looked-at interactable and turns changes of target into look exit and enter calls.
 * Update stores the target twice, as a raw interface pointer and as a component reference that
 * shows whether it still exists. Code that calls through the stored pointer must check that
 * reference first.
 */
#include "match/InteractionHandler.h"

#include <limits>

#include "platform/engine/GameObject.h"
#include "platform/engine/World.h"
#include "platform/physics/Physics.h"

namespace hs {

// Disabled rather than removed on the host for the players it does not
// control: removing a behaviour would renumber the object's later ones and
// misaddress their messages.
void InteractionHandler::Spawned() {
    if (!HasStateAuthority() || !HasInputAuthority()) SetEnabled(false);
}

IInteractable* InteractionHandler::FindLookedAt() const {
    engine::Transform* origin = castOrigin ? castOrigin.Get() : transform();
    Vector3 direction = origin->forward();
    if (direction.magnitude() < 0.00001f) return nullptr;
    direction = direction.normalized();
    const auto hits = physics::Physics::SphereCastAll(origin->position(), sphereRadius, direction, interactDistance,
                                                      interactableLayer, triggerInteraction);
    IInteractable* best = nullptr;
    float bestDistance = std::numeric_limits<float>::infinity();
    for (const physics::RaycastHit& hit : hits) {
        if (!hit.collider) continue;
        auto* candidate = hit.collider->gameObject()->GetComponentInParent<IInteractable>(true);
        if (!candidate || !candidate->CanInteract(gameObject())) continue;
        // Distances are compared without relying on the order of the hits. Candidates that refuse
        // the player were skipped above, so a farther one that accepts can win; on a tie the
        // earlier hit stays.
        if (hit.distance < bestDistance) {
            best = candidate;
            bestDistance = hit.distance;
        }
    }
    return best;
}

bool InteractionHandler::IsAlive(IInteractable* interactable) const {
    return interactable && currentComponent;
}

void InteractionHandler::Update() {
    IInteractable* next = FindLookedAt();
    // With nothing in view IsAlive is false, so the code falls through, calls nothing and stores
    // null again.
    if (next == current && IsAlive(current)) return;
    // The old target is told before the new one, and not at all if it has been destroyed.
    if (IsAlive(current)) current->OnLookExit(gameObject());
    current = next;
    currentComponent = dynamic_cast<engine::Component*>(next);
    if (current) current->OnLookEnter(gameObject());
}

void InteractionHandler::OnDisable() {
    if (IsAlive(current)) current->OnLookExit(gameObject());
    current = nullptr;
    currentComponent.Reset();
}

void InteractionHandler::Interact() {
    // Asked again here because the target may have been locked since the last Update.
    if (IsAlive(current) && current->CanInteract(gameObject())) current->Interact(gameObject());
}

}  // namespace hs
