/*
 * Runs once at spawn and leaves the copy with input authority untouched; a later change of
 * authority neither restores nor removes anything here.
 */
#include "player/FusionLocalComponent.h"

#include "platform/engine/World.h"

namespace hs {

void FusionLocalComponent::Spawned() {
    if (HasInputAuthority()) return;
    if (physics::MeshCollider* collider = cwPaintableMeshCollider.Get()) world().Destroy(collider);
    if (render::Renderer* renderer = cwPaintableMeshRenderer.Get()) renderer->gameObject()->SetLayer(0);
    if (engine::GameObject* seeThrough = seeThroughManager.Get()) world().Destroy(seeThrough);
}

}  // namespace hs
