#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/World.h"

namespace hs {

// What drags turn while a spectating camera is active: the spectating
// camera sets itself here when it enters and clears itself when it exits.
class ISpectatingLook {
public:
    virtual void AddLookDelta(float dx, float dy) = 0;

protected:
    ~ISpectatingLook() = default;
};

struct ActiveSpectatingLook {
    engine::Ref<engine::Component> active;

    static ISpectatingLook* Get() {
        engine::World* world = engine::World::TryCurrent();
        auto* slot = world ? world->TryGetSlot<ActiveSpectatingLook>() : nullptr;
        return slot ? dynamic_cast<ISpectatingLook*>(slot->active.Get()) : nullptr;
    }
    static void Set(engine::Component* look) { engine::World::Current().Slot<ActiveSpectatingLook>().active = look; }
};

}  // namespace hs
