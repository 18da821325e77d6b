#pragma once

#include <vector>

#include "platform/engine/Ref.h"
#include "platform/engine/World.h"
#include "platform/net/NetworkObject.h"

namespace hs {

class PlayerSpawner;

// How the match rules find players and their scene collaborators.
class MatchPlayers {
public:
    // The player component of a player object: on it, else below it.
    static PlayerSpawner* SpawnerOf(net::NetworkObject* object);
    // The room's gameplay player objects (spectators' objects excluded), in
    // the registry's order; none without a room flow.
    static std::vector<net::NetworkObject*> GameplayObjects();

    // A scene collaborator left unset is looked up once and kept.
    template <class T>
    static T* FindCached(engine::World& world, engine::Ref<T>& field) {
        if (!field) field = world.FindObjectOfType<T>(true);
        return field.Get();
    }
};

}  // namespace hs
