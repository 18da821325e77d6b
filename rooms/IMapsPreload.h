#pragma once

#include "platform/engine/Coroutine.h"
#include "platform/engine/World.h"

namespace hs {

// The room's maps as the lobby preparation sees them: ready once its
// storage is made, then preloaded on this peer before the overlay goes.
class IMapsPreload {
public:
    virtual ~IMapsPreload() = default;
    virtual bool IsInitialized() const = 0;
    // Starts the preload as a routine of the maps' own component, which
    // stops with it; the handle ends when the preload does.
    virtual engine::CoroutineHandle StartPreloadAllMapsLocal() = 0;

    // The current World's one, or null.
    static IMapsPreload* Find() {
        engine::World* world = engine::World::TryCurrent();
        return world ? world->FindObjectOfType<IMapsPreload>(true) : nullptr;
    }
};

}  // namespace hs
