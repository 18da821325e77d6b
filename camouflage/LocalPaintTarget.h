#pragma once

#include "platform/engine/Behaviour.h"
#include "platform/engine/Ref.h"
#include "platform/physics/MeshCollider.h"

namespace hs {

class GameplayManager;

// While enabled (it sits on the paint interface), the local player's pose
// mesh has a collider on `layer`, the one layer the screen painter's rays
// meet, so a finger on the body paints it. Out of paint mode the pose mesh
// has none: it would stand in the way of the character's own casts.
class LocalPaintTarget final : public engine::Behaviour {
public:
    int layer = 0;
    engine::Ref<GameplayManager> gameplayManager;

    physics::MeshCollider* Collider() const { return collider.Get(); }

protected:
    void OnEnable() override;
    void Update() override;
    void OnDisable() override;

private:
    bool Attach();

    engine::Ref<physics::MeshCollider> collider;
};

}  // namespace hs
