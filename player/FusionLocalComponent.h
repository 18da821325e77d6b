#pragma once

#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"
#include "platform/net/NetworkBehaviour.h"
#include "platform/physics/MeshCollider.h"
#include "platform/render/Renderer.h"

namespace hs {

// Only the local player paints itself and sees through scenery: a remote
// copy loses its paintable collider and the see-through effect, and its
// paintable mesh goes to the default layer.
class FusionLocalComponent final : public net::NetworkBehaviour {
public:
    engine::Ref<physics::MeshCollider> cwPaintableMeshCollider;
    engine::Ref<render::Renderer> cwPaintableMeshRenderer;
    engine::Ref<engine::GameObject> seeThroughManager;

protected:
    void Spawned() override;
};

}  // namespace hs
