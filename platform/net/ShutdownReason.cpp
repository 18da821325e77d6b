/*
 * Turns the networking enums and player references into text for people to read. Each enum
 * overload holds a table of names and hands the numeric value to NameOf, which uses it as the
 * index. The tables therefore have to follow the enumerators' numbers, without gaps.
 */
#include "platform/net/ShutdownReason.h"

#include <array>
#include <string_view>

#include "platform/net/PlayerRef.h"

namespace hs::net {
namespace {

template <std::size_t N>
std::string NameOf(const std::array<std::string_view, N>& names, int value) {
    // The sign is tested before the cast, because -1 as a size would become a huge index. In the
    // shutdown table of 22 names, 3 gives "ServerInRoom" and 22 falls through to the text "22".
    if (value >= 0 && static_cast<std::size_t>(value) < N) return std::string(names[static_cast<std::size_t>(value)]);
    return std::to_string(value);
}

}  // namespace

std::string ToString(ShutdownReason reason) {
    // The size is written out: a name too many does not compile, but a name too few leaves the
    // last entry empty, and NameOf would return an empty text for it.
    static constexpr std::array<std::string_view, 22> names{
        "Ok",
        "Error",
        "IncompatibleConfiguration",
        "ServerInRoom",
        "DisconnectedByServerLogic",
        "GameClosed",
        "GameNotFound",
        "MaxUserLimitReached",
        "InvalidRegion",
        "GameIdAlreadyExists",
        "GameIsFull",
        "InvalidAuthentication",
        "CustomAuthenticationFailed",
        "AuthenticationTicketExpired",
        "CloudTimeout",
        "AlreadyRunning",
        "InvalidArguments",
        "HostMigration",
        "ConnectionTimeout",
        "ConnectionRefused",
        "OperationTimeout",
        "OperationCanceled",
    };
    return NameOf(names, static_cast<int>(reason));
}

std::string ToString(NetDisconnectReason reason) {
    static constexpr std::array<std::string_view, 5> names{"Unknown", "Timeout", "Requested", "ByRemote",
                                                          "SessionClosed"};
    return NameOf(names, static_cast<int>(reason));
}

std::string ToString(NetConnectFailedReason reason) {
    static constexpr std::array<std::string_view, 4> names{"None", "Timeout", "ServerFull", "ServerRefused"};
    return NameOf(names, static_cast<int>(reason));
}

std::string ToString(GameMode mode) {
    static constexpr std::array<std::string_view, 6> names{"Single", "Shared", "Server",
                                                          "Host",   "Client", "AutoHostOrClient"};
    return NameOf(names, static_cast<int>(mode));
}

std::string ToString(ConnectionType type) {
    static constexpr std::array<std::string_view, 3> names{"None", "Direct", "Relayed"};
    return NameOf(names, static_cast<int>(type));
}

std::string PlayerRef::ToString() const {
    // Only 0 reads as None; a negative number is printed as it is, such as "[Player:-1]".
    if (IsNone()) return "[Player:None]";
    return "[Player:" + std::to_string(RawEncoded) + "]";
}

}  // namespace hs::net
