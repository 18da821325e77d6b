/*
 * Holds the answer to whether a room can be entered: one reason, plus the join mode to use. The
 * reason alone decides; CanEnter is true for the two available reasons and false for the other
 * seven.
 */
#pragma once

#include <string>

#include "rooms/ReconnectTokenCodec.h"

namespace hs {

enum class RoomEntryAvailabilityReason : int {
    AvailableAsPlayer = 0,
    AvailableAsSpectator = 1,
    NullSession = 2,
    RoomClosed = 3,
    GameEnded = 4,
    GameplaySlotsFull = 5,
    SpectatorsDisabled = 6,
    SpectatorSlotsFull = 7,
    UnsupportedGameState = 8,
};

std::string ToString(RoomEntryAvailabilityReason reason);

// Whether a listed room can be entered, and as what.
struct RoomEntryAvailability {
    // A default-constructed value already says the room can be entered as a player, so a refusal
    // has to set its reason explicitly.
    RoomEntryAvailabilityReason Reason = RoomEntryAvailabilityReason::AvailableAsPlayer;
    RoomJoinMode JoinMode = RoomJoinMode::Player;

    bool CanEnter() const { return IsJoinable() || IsSpectatable(); }
    bool IsJoinable() const { return Reason == RoomEntryAvailabilityReason::AvailableAsPlayer; }
    bool IsSpectatable() const { return Reason == RoomEntryAvailabilityReason::AvailableAsSpectator; }

    static RoomEntryAvailability Player() { return {RoomEntryAvailabilityReason::AvailableAsPlayer, RoomJoinMode::Player}; }
    static RoomEntryAvailability Spectator() {
        return {RoomEntryAvailabilityReason::AvailableAsSpectator, RoomJoinMode::Spectator};
    }

    // "Reason=..., JoinMode=..., CanEnter=True".
    std::string ToString() const;

    // Compares both fields, so two equal refusals with different join modes are unequal.
    friend bool operator==(const RoomEntryAvailability&, const RoomEntryAvailability&) = default;
};

}  // namespace hs
