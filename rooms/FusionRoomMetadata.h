#pragma once

#include <optional>
#include <string>

#include "foundation/GameTypes.h"

namespace hs {

// The local description of the current room. The host's start fills it; on
// a client that joined normally it keeps its reset values.
class FusionRoomMetadata {
public:
    std::optional<std::string> Name;
    // The private room's code; "" for a public room.
    std::optional<std::string> Code;
    bool IsPublic = false;
    hs::GameState GameState = hs::GameState::Lobby;
    int GameplayMaxPlayers = 2;

    void Reset();
};

}  // namespace hs
