/*
 * Turns the loosely typed properties of listed sessions into a game state, player and spectator
 * counts, and a decision on how a room may be entered. A missing or unusable property falls back
 * to the session's own numbers. The values build on one another: the gameplay limit bounds the
 * player count, both shape the spectator numbers, and together with the state they give the
 * availability that filters the room list. An update filters the list, stores it and then
 * publishes it. The property builders write the same keys that the readers look up.
 */
#include "rooms/FusionSessionDirectory.h"

#include <algorithm>
#include <charconv>
#include <cstdint>

#include "platform/core/Format.h"
#include "platform/core/Log.h"

namespace hs {

namespace {

// Null stands for a missing key; the TryGet readers accept it and report failure, so callers pass
// the result straight on.
const net::SessionProperty* FindProperty(const net::SessionInfo& session, std::string_view key) {
    const auto& properties = session.Properties();
    auto it = properties.find(std::string(key));
    return it == properties.end() ? nullptr : &it->second;
}

// The range from tab to carriage return also takes in line feed, vertical tab and form feed,
// independent of the locale.
bool IsNumberWhiteSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Invariant integer text: surrounding white space, an optional sign, digits.
bool TryParseInt(std::string_view text, int& out) {
    while (!text.empty() && IsNumberWhiteSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsNumberWhiteSpace(text.back())) text.remove_suffix(1);
    bool negative = false;
    // The sign is taken off by hand because std::from_chars does not accept a plus.
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // Requires a digit right after the sign. Without it "+-5" would pass, since from_chars accepts
    // a minus of its own.
    if (text.empty() || text.front() < '0' || text.front() > '9') return false;
    std::int64_t magnitude = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), magnitude);
    // Refuses trailing characters, as in "12a", and numbers too large for 64 bits.
    if (error != std::errc() || end != text.data() + text.size()) return false;
    // The 64-bit magnitude lets "-2147483648" through, while "2147483648" fails the range check.
    // On failure `out` keeps its value.
    const std::int64_t value = negative ? -magnitude : magnitude;
    if (value < INT32_MIN || value > INT32_MAX) return false;
    out = static_cast<int>(value);
    return true;
}

// Guards the casts from a number to GameState: 2 is accepted, 3 and -1 are not.
bool IsDefined(std::int64_t state) { return state >= 0 && state <= 2; }

int ClampInt(std::int64_t value, std::int64_t low, std::int64_t high) {
    // std::clamp is undefined when the upper bound lies below the lower one, so such a bound is
    // raised first: a value of 5 with bounds 0 and -3 gives 0.
    return static_cast<int>(std::clamp(value, low, std::max(low, high)));
}

}  // namespace

// Accepts an integer, integer text or a bool, which counts as 1 or 0. `out` is 0 after a failure.
bool FusionSessionDirectory::TryGetSessionInt(const net::SessionProperty* value, int& out) {
    out = 0;
    if (!value) return false;
    if (value->IsInt()) {
        out = value->AsInt();
        return true;
    }
    if (value->IsString()) {
        int parsed = 0;
        if (!TryParseInt(value->AsString(), parsed)) return false;
        out = parsed;
        return true;
    }
    out = value->AsBool() ? 1 : 0;
    return true;
}

// Zero is refused here, so a limit of 0 is treated like a missing one.
bool FusionSessionDirectory::TryGetPositiveInt(const net::SessionProperty* value, int& out) {
    int read = 0;
    if (!TryGetSessionInt(value, read) || read <= 0) {
        out = 0;
        return false;
    }
    out = read;
    return true;
}

// Zero is a valid answer here, as a room can have no spectators; a negative count is refused.
bool FusionSessionDirectory::TryGetNonNegativeInt(const net::SessionProperty* value, int& out) {
    int read = 0;
    if (!TryGetSessionInt(value, read) || read < 0) {
        out = 0;
        return false;
    }
    out = read;
    return true;
}

// Tries an integer, then a bool, then text. `out` is left unchanged on failure.
bool FusionSessionDirectory::TryGetGameState(const net::SessionProperty* value, GameState& out) {
    if (!value) return false;
    if (value->IsInt()) {
        if (!IsDefined(value->AsInt())) return false;
        out = static_cast<GameState>(value->AsInt());
        return true;
    }
    if (value->IsBool()) {
        out = value->AsBool() ? GameState::GameInProgress : GameState::Lobby;
        return true;
    }
    const std::string text = value->AsString();
    // The comparison with the state names is exact, including case. Text that matches none may
    // still be a number, so "2" is accepted below and "3" is refused.
    for (GameState state : {GameState::Lobby, GameState::GameInProgress, GameState::GameEnded}) {
        if (text == ToString(state)) {
            out = state;
            return true;
        }
    }
    int number = 0;
    if (!TryParseInt(text, number) || !IsDefined(number)) return false;
    out = static_cast<GameState>(number);
    return true;
}

GameState FusionSessionDirectory::GetGameState(const net::SessionInfo* session) {
    GameState state = GameState::Lobby;
    if (session && TryGetGameState(FindProperty(*session, GameStatePropertyKey), state)) return state;
    // A missing session, a missing property and an unreadable state all count as Lobby.
    return GameState::Lobby;
}

int FusionSessionDirectory::GetGameplayMaxPlayers(const net::SessionInfo* session) {
    if (!session) return 0;
    int limit = 0;
    if (TryGetPositiveInt(FindProperty(*session, GameplayMaxPlayersPropertyKey), limit)) return limit;
    // Without a usable property every connection counts as a player place, which leaves no places
    // for spectators.
    return session->MaxPlayers();
}

int FusionSessionDirectory::GetGameplayPlayerCount(const net::SessionInfo* session) {
    if (!session) return 0;
    const int limit = std::max(0, GetGameplayMaxPlayers(session));
    int count = 0;
    // The reported count is capped by the limit: 9 reported players with a limit of 8 give 8.
    if (TryGetNonNegativeInt(FindProperty(*session, GameplayPlayerCountPropertyKey), count))
        return std::min(count, limit);
    // Falls back to the number of connections, capped in the same way.
    return ClampInt(session->PlayerCount(), 0, limit);
}

int FusionSessionDirectory::GetMaxSpectators(const net::SessionInfo* session) {
    if (!session) return 0;
    // Widened before the subtraction so it cannot overflow. With 10 connections and a gameplay
    // limit of 8 there are 2 places; a limit of 20 gives -10, which becomes 0.
    const std::int64_t places =
        static_cast<std::int64_t>(session->MaxPlayers()) - GetGameplayMaxPlayers(session);
    return ClampInt(places, 0, INT32_MAX);
}

int FusionSessionDirectory::GetSpectatorCount(const net::SessionInfo* session) {
    if (!session) return 0;
    const int places = GetMaxSpectators(session);
    int count = 0;
    if (TryGetNonNegativeInt(FindProperty(*session, SpectatorCountPropertyKey), count))
        return std::min(count, places);
    // Connections beyond the player count are taken as spectators: 10 connected with 8 counted as
    // players give 2, capped by the places.
    return ClampInt(static_cast<std::int64_t>(session->PlayerCount()) - GetGameplayPlayerCount(session), 0, places);
}

RoomEntryAvailability FusionSessionDirectory::GetAvailability(const net::SessionInfo* session) {
    if (!session) return {RoomEntryAvailabilityReason::NullSession, RoomJoinMode::Player};
    return EvaluateAvailability(GetGameState(session), session->IsOpen(), session->MaxPlayers(),
                                GetGameplayMaxPlayers(session), GetGameplayPlayerCount(session),
                                GetSpectatorCount(session));
}

// Works on plain numbers, without a session. The order decides which reason is reported: a room
// that has ended and is also closed gives GameEnded. The join mode in a refusal tells which kind
// of entry was considered.
RoomEntryAvailability FusionSessionDirectory::EvaluateAvailability(GameState state, bool isOpen, int connectionLimit,
                                                                   int gameplayLimit, int gameplayPlayers,
                                                                   int spectators) {
    using R = RoomEntryAvailabilityReason;
    if (state == GameState::GameEnded) return {R::GameEnded, RoomJoinMode::Player};
    if (!isOpen) return {R::RoomClosed, RoomJoinMode::Player};
    if (state == GameState::Lobby) {
        // A limit of zero or less becomes 0 and reads as full. With a limit of 4, 3 players leave
        // room and 4 do not.
        const int limit = std::max(0, gameplayLimit);
        if (ClampInt(gameplayPlayers, 0, limit) < limit) return RoomEntryAvailability::Player();
        return {R::GameplaySlotsFull, RoomJoinMode::Player};
    }
    if (state == GameState::GameInProgress) {
        // 64-bit: both limits may come from a hostile host's properties.
        const std::int64_t places = static_cast<std::int64_t>(connectionLimit) - gameplayLimit;
        // Tested before the clamp, which needs an upper bound that is not below zero. With limits
        // 10 and 8, 1 spectator leaves a place free and 2 fill them.
        if (places <= 0) return {R::SpectatorsDisabled, RoomJoinMode::Spectator};
        if (std::clamp<std::int64_t>(spectators, 0, places) < places) return RoomEntryAvailability::Spectator();
        return {R::SpectatorSlotsFull, RoomJoinMode::Spectator};
    }
    return {R::UnsupportedGameState, RoomJoinMode::Player};
}

// The two phases differ: a full lobby is hidden, while an open room in progress stays listed even
// when no spectator can enter, with a warning in the log.
bool FusionSessionDirectory::ShouldShowSessionInRoomList(const net::SessionInfo* session) {
    if (!session) return false;
    const GameState state = GetGameState(session);
    if (state == GameState::GameEnded) return false;
    if (state == GameState::GameInProgress) {
        if (!session->IsOpen()) return false;
        const RoomEntryAvailability availability = GetAvailability(session);
        if (!availability.IsSpectatable()) {
            Log::Warning("[FusionRoomFlow] Visible in-progress room is not spectatable. " +
                         Format("{0} Availability={1}.", DescribeSession(session), availability.ToString()));
        }
        return true;
    }
    return GetAvailability(session).IsJoinable();
}

std::string FusionSessionDirectory::DescribeSession(const net::SessionInfo* session) {
    // Lets log calls pass a null session without a check of their own.
    if (!session) return "Session=<null>.";
    std::string properties;
    for (const auto& [key, value] : session->Properties()) {
        if (!properties.empty()) properties += ", ";
        properties += key + "=" + value.ToString();
    }
    return Format("Session='{0}', Region='{1}', Open={2}, Visible={3}, ", session->Name(), session->Region(),
                  session->IsOpen(), session->IsVisible()) +
           Format("Connections={0}/{1}, State={2}, ", session->PlayerCount(), session->MaxPlayers(),
                  GetGameState(session)) +
           Format("Gameplay={0}/{1}, ", GetGameplayPlayerCount(session), GetGameplayMaxPlayers(session)) +
           Format("Spectators={0}/{1}, Properties=[", GetSpectatorCount(session), GetMaxSpectators(session)) +
           properties + "].";
}

void FusionSessionDirectory::HandleSessionListUpdated(const std::vector<net::SessionInfo>& sessions) {
    Log::Info("Room list updated. Rooms found: " + std::to_string(sessions.size()));
    std::vector<net::SessionInfo> shown;
    for (const auto& session : sessions) {
        if (!ShouldShowSessionInRoomList(&session)) continue;
        Log::Info(Format("Room: {0} | Region: {1} | Connections: {2}/{3} | ", session.Name(), session.Region(),
                         session.PlayerCount(), session.MaxPlayers()) +
                  Format("Gameplay Players: {0}/{1} | ", GetGameplayPlayerCount(&session),
                         GetGameplayMaxPlayers(&session)) +
                  Format("Spectators: {0}/{1} | ", GetSpectatorCount(&session), GetMaxSpectators(&session)) +
                  Format("State: {0} | Open: {1} | Availability: {2}", GetGameState(&session), session.IsOpen(),
                         GetAvailability(&session).ToString()));
        shown.push_back(session);
    }
    // The stored list is replaced as a whole, so rooms missing from the update disappear. It is
    // stored before publishing, because PublishCurrentRooms sends what is stored.
    availableRooms_ = std::move(shown);
    PublishCurrentRooms();
}

void FusionSessionDirectory::PublishCurrentRooms() {
    // With no listener of either kind the event is not raised; the list stays stored for a later
    // call.
    if (PublicRoomListUpdated.GetRuntimeListenerCount() + PublicRoomListUpdated.GetPersistentEventCount() == 0)
        return;
    PublicRoomListUpdated.Invoke(availableRooms_);
}

net::SessionProperties FusionSessionDirectory::CreateRoomProperties(GameState state, int gameplayMaxPlayers) {
    net::SessionProperties properties = CreateGameStateProperties(state);
    // A negative limit is written as 0, which GetGameplayMaxPlayers then reads as missing and
    // replaces with the session's own maximum.
    properties[std::string(GameplayMaxPlayersPropertyKey)] = std::max(0, gameplayMaxPlayers);
    return AddOccupancyProperties(properties, 0, 0);
}

net::SessionProperties FusionSessionDirectory::CreateGameStateProperties(GameState state) {
    net::SessionProperties properties;
    // Written as an integer, the form TryGetGameState tries first.
    properties[std::string(GameStatePropertyKey)] = static_cast<std::int32_t>(state);
    return properties;
}

// Changes the given map in place and returns the same one. Earlier values of these two keys are
// overwritten, other keys stay, and negative counts become 0.
net::SessionProperties& FusionSessionDirectory::AddOccupancyProperties(net::SessionProperties& properties,
                                                                      int gameplayPlayers, int spectators) {
    properties[std::string(GameplayPlayerCountPropertyKey)] = std::max(0, gameplayPlayers);
    properties[std::string(SpectatorCountPropertyKey)] = std::max(0, spectators);
    return properties;
}

}  // namespace hs
