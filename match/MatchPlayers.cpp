/*
 * Finds the player component of a network object and the room's gameplay objects; a null object
 * gives null, a missing room flow an empty list.
 */
#include "match/MatchPlayers.h"

#include "player/PlayerSpawner.h"
#include "rooms/FusionRoomFlow.h"

namespace hs {

PlayerSpawner* MatchPlayers::SpawnerOf(net::NetworkObject* object) {
    if (object == nullptr) return nullptr;
    if (auto* own = object->GetComponent<PlayerSpawner>()) return own;
    return object->GetComponentInChildren<PlayerSpawner>(true);
}

std::vector<net::NetworkObject*> MatchPlayers::GameplayObjects() {
    FusionRoomFlow* flow = FusionRoomFlow::Instance();
    return flow ? flow->GetSpawnedGameplayPlayerObjects() : std::vector<net::NetworkObject*>{};
}

}  // namespace hs
