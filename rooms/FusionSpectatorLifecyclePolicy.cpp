/*
 * Stateless decisions from the caller's values alone: a local spectator registration counts by
 * itself, while a join mode counts only with a connection context behind it.
 */
#include "rooms/FusionSpectatorLifecyclePolicy.h"

namespace hs {

bool FusionSpectatorLifecyclePolicy::IsLocalSpectatorSession(bool hasConnectionContext, RoomJoinMode contextJoinMode,
                                                             bool localSpectatorRegistered) {
    return localSpectatorRegistered || (hasConnectionContext && contextJoinMode == RoomJoinMode::Spectator);
}

bool FusionSpectatorLifecyclePolicy::CanReserveReconnectSlot(RoomJoinMode joinMode, GameState gameState,
                                                             bool playerReconnectsClosedForMatch) {
    switch (joinMode) {
        case RoomJoinMode::Player: return gameState == GameState::Lobby && !playerReconnectsClosedForMatch;
        case RoomJoinMode::Spectator: return gameState == GameState::GameInProgress;
    }
    // Reached only for a join mode outside the two cases, so an unknown value reserves no slot.
    return false;
}

}  // namespace hs
