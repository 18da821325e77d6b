#pragma once

#include "foundation/GameTypes.h"
#include "rooms/ReconnectTokenCodec.h"

namespace hs {

// Whether a departed player's place may be kept for its return.
class FusionSpectatorLifecyclePolicy {
public:
    // Players only in the lobby while reconnects are open; spectators only
    // during a match; nothing else.
    static bool CanReserveReconnectSlot(RoomJoinMode joinMode, GameState gameState, bool playerReconnectsClosedForMatch);
};

}  // namespace hs
