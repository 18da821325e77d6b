#pragma once

#include <functional>

#include "platform/engine/Ref.h"
#include "platform/engine/SceneEvent.h"
#include "platform/engine/World.h"
#include "rooms/FusionRoomFlow.h"

namespace hs {

// What the menu's room panels share: finding the room flow facade and
// hearing the player change the language.
class RoomFlowLookup {
public:
    RoomFlowLookup() = delete;

    // The World's facade (remembered in `remembered`), else the one
    // remembered before, else the first one in the loaded scenes.
    static FusionRoomFlow* Resolve(engine::Ref<FusionRoomFlow>& remembered);

    static engine::ListenerId OnLocaleChanged(engine::World& world, std::function<void()> changed);
    static void StopLocaleChanged(engine::World& world, engine::ListenerId id);
};

}  // namespace hs
