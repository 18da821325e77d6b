#pragma once

#include "platform/engine/World.h"

namespace hs {

class PlayerSpawner;
struct PlayerNetworkInput;

// The match rules' resolution of a hunter's shot, called by the host's copy
// of the shooter when the shoot button goes down. The room's match state
// carries it.
class IHunterShotResolver {
public:
    virtual ~IHunterShotResolver() = default;
    virtual void ResolveHunterShot(PlayerSpawner* shooter, const PlayerNetworkInput& input) = 0;

    static IHunterShotResolver* Find() {
        engine::World* world = engine::World::TryCurrent();
        return world ? world->FindObjectOfType<IHunterShotResolver>(true) : nullptr;
    }
};

}  // namespace hs
