#pragma once

#include "platform/engine/World.h"
#include "platform/net/NetworkObject.h"

namespace hs {

// The networked templates of the game. Every peer registers them in the
// same order, so that a spawn's template number names the same template on
// every peer.
struct GameNetworkTemplates {
    net::NetworkPrefabRef roomState;
    // A gameplay player's character.
    net::NetworkPrefabRef player;
    // A late joiner's spectator object.
    net::NetworkPrefabRef lateJoinSpectator;

    // Registered in the World's table on first use.
    static const GameNetworkTemplates& Of(engine::World& world);
};

}  // namespace hs
