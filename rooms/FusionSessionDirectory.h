#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "foundation/GameTypes.h"
#include "platform/engine/SceneEvent.h"
#include "platform/net/SessionInfo.h"
#include "rooms/RoomEntryAvailability.h"

namespace hs {

// The public room list of the main menu: the session lobby's listings,
// filtered, with the readers of the host's session properties and the entry
// rules of a listed room. Session properties come from whichever peer hosts
// the room, so every reader bounds what it reads.
class FusionSessionDirectory {
public:
    static constexpr std::string_view GameStatePropertyKey = "GameState";
    static constexpr std::string_view GameplayMaxPlayersPropertyKey = "GameplayMaxPlayers";
    static constexpr std::string_view GameplayPlayerCountPropertyKey = "GameplayPlayerCount";
    static constexpr std::string_view SpectatorCountPropertyKey = "SpectatorCount";

    // Each publication hands every listener a list of its own.
    engine::SceneEvent<std::vector<net::SessionInfo>> PublicRoomListUpdated;

    // The lobby's session-list callback: replaces the list with the sessions
    // to show, in the order received, and publishes it.
    void HandleSessionListUpdated(const std::vector<net::SessionInfo>& sessions);
    // Publishes a copy of the current list, if anyone listens.
    void PublishCurrentRooms();
    // Empties the list without publishing (runner shutdown).
    void Clear() { availableRooms_.clear(); }
    const std::vector<net::SessionInfo>& AvailableRooms() const { return availableRooms_; }

    // --- Readers of a listed session; null is an absent session.
    static GameState GetGameState(const net::SessionInfo* session);
    static int GetGameplayMaxPlayers(const net::SessionInfo* session);
    static int GetGameplayPlayerCount(const net::SessionInfo* session);
    static int GetMaxSpectators(const net::SessionInfo* session);
    static int GetSpectatorCount(const net::SessionInfo* session);
    static RoomEntryAvailability GetAvailability(const net::SessionInfo* session);
    static bool IsJoinable(const net::SessionInfo* session) { return GetAvailability(session).IsJoinable(); }
    static bool IsSpectatable(const net::SessionInfo* session) { return GetAvailability(session).IsSpectatable(); }
    static bool CanEnter(const net::SessionInfo* session) { return GetAvailability(session).CanEnter(); }
    static bool ShouldShowSessionInRoomList(const net::SessionInfo* session);
    static std::string DescribeSession(const net::SessionInfo* session);

    // The entry rules on plain values, in their order. `state` may be a
    // number outside the enumeration.
    static RoomEntryAvailability EvaluateAvailability(GameState state, bool isOpen, int connectionLimit,
                                                      int gameplayLimit, int gameplayPlayers, int spectators);

    // A property as an integer: an integer, a text that parses as one
    // (optional sign, surrounding white space, no overflow), or a boolean
    // as 1 or 0. Absent or unreadable: false and 0.
    static bool TryGetSessionInt(const net::SessionProperty* value, int& out);
    static bool TryGetPositiveInt(const net::SessionProperty* value, int& out);
    static bool TryGetNonNegativeInt(const net::SessionProperty* value, int& out);
    // A defined state as a number, its exact name or its number as text;
    // a boolean as Lobby or GameInProgress.
    static bool TryGetGameState(const net::SessionProperty* value, GameState& out);

    // --- What the host writes.
    static net::SessionProperties CreateRoomProperties(GameState state, int gameplayMaxPlayers);
    static net::SessionProperties CreateGameStateProperties(GameState state);
    // Sets both counts, negatives as 0; returns `properties`.
    static net::SessionProperties& AddOccupancyProperties(net::SessionProperties& properties, int gameplayPlayers,
                                                         int spectators);

private:
    std::vector<net::SessionInfo> availableRooms_;
};

}  // namespace hs
