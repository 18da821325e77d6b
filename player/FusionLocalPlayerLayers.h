#pragma once

#include <string>

#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"
#include "platform/net/NetworkBehaviour.h"

namespace hs {

// Puts the player's body on the local or the remote players' layer, so the
// two render differently. Follows the copy's input authority.
class FusionLocalPlayerLayers final : public net::NetworkBehaviour {
public:
    engine::Ref<engine::GameObject> playerObject;
    std::string localPlayerLayerName = "Default";
    std::string remotePlayerLayerName = "Player";

    // That one object only: its children keep their layers.
    static void SetLayerRecursively(engine::GameObject* object, int layer);

protected:
    void Spawned() override { Apply(HasInputAuthority()); }
    void InputAuthorityGained() override { Apply(true); }
    void InputAuthorityLost() override { Apply(false); }

private:
    void Apply(bool local);
};

}  // namespace hs
