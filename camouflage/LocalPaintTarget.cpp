/*
 * Follows the chain from the gameplay manager to the local player's pose mesh and keeps a collider
 * on it while this component is enabled. Attach runs on enabling and again from Update as long as
 * the collider is missing or disabled, since any link of the chain may not exist yet.
 */
#include "camouflage/LocalPaintTarget.h"

#include "camouflage/NetworkPosePaintSync.h"
#include "match/GameplayManager.h"
#include "platform/engine/World.h"
#include "platform/physics/Physics.h"
#include "player/PlayerSpawner.h"

namespace hs {

bool LocalPaintTarget::Attach() {
    if (!gameplayManager)
        for (GameplayManager* found : world().FindObjectsOfType<GameplayManager>(true)) {
            gameplayManager = found;
            break;
        }
    PlayerSpawner* me = gameplayManager ? gameplayManager->GetMyPlayer() : nullptr;
    auto* sync = me ? me->GetComponent<NetworkPosePaintSync>() : nullptr;
    paint::PaintableMesh* pose = sync ? sync->PoseMesh() : nullptr;
    const auto mesh = pose ? pose->PaintMesh() : nullptr;
    // Nothing on the player has been touched up to here, so a failed try can simply be repeated.
    if (!mesh) return false;
    engine::GameObject* object = pose->gameObject();
    auto* found = object->GetComponent<physics::MeshCollider>();
    if (!found) {
        found = object->AddComponent<physics::MeshCollider>();
        // The collision mesh is built only with a new collider; later calls reuse both.
        found->SetSharedMesh(mesh->ToCollisionMesh());
    }
    object->SetLayer(layer);
    // The character's own capsule moves through it (on the host it still moves).
    physics::Physics::IgnoreLayerCollision(me->gameObject()->layer(), layer);
    found->SetEnabled(true);
    collider = found;
    return true;
}

void LocalPaintTarget::OnEnable() { Attach(); }

// The local player may arrive, or be replaced, while paint mode is open.
void LocalPaintTarget::Update() {
    if (!collider || !collider->enabled()) Attach();
}

void LocalPaintTarget::OnDisable() {
    // Disabled rather than removed, so that Attach finds it again.
    if (physics::MeshCollider* c = collider.Get()) c->SetEnabled(false);
}

}  // namespace hs
