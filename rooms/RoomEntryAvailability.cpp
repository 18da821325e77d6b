/*
 * Writes the outcome of a room entry check as text, both the bare reason and the whole value as
 * one line. The line goes through Format, which also writes the join mode and the CanEnter result.
 */
#include "rooms/RoomEntryAvailability.h"

#include "platform/core/Format.h"
#include "rooms/RoomJoinModeNames.h"

namespace hs {

std::string ToString(RoomEntryAvailabilityReason reason) {
    using R = RoomEntryAvailabilityReason;
    switch (reason) {
        case R::AvailableAsPlayer: return "AvailableAsPlayer";
        case R::AvailableAsSpectator: return "AvailableAsSpectator";
        case R::NullSession: return "NullSession";
        case R::RoomClosed: return "RoomClosed";
        case R::GameEnded: return "GameEnded";
        case R::GameplaySlotsFull: return "GameplaySlotsFull";
        case R::SpectatorsDisabled: return "SpectatorsDisabled";
        case R::SpectatorSlotsFull: return "SpectatorSlotsFull";
        case R::UnsupportedGameState: return "UnsupportedGameState";
    }
    // A number outside the enumeration falls through the switch and gives empty text.
    return {};
}

std::string RoomEntryAvailability::ToString() const {
    return Format("Reason={0}, JoinMode={1}, CanEnter={2}", Reason, JoinMode, CanEnter());
}

}  // namespace hs
