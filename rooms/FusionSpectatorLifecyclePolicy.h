#pragma once

#include "foundation/GameTypes.h"
#include "rooms/ReconnectTokenCodec.h"

namespace hs {

// Whether this peer watches as a spectator, and whether a departed
// player's place may be kept for its return.
class FusionSpectatorLifecyclePolicy {
public:
    // A registered local spectator, or a room entered as a spectator.
    static bool IsLocalSpectatorSession(bool hasConnectionContext, RoomJoinMode contextJoinMode,
                                        bool localSpectatorRegistered);
    // Players only in the lobby while reconnects are open; spectators only
    // during a match; nothing else.
    static bool CanReserveReconnectSlot(RoomJoinMode joinMode, GameState gameState, bool playerReconnectsClosedForMatch);
};

}  // namespace hs
