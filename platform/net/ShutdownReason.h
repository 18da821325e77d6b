#pragma once

#include <string>

namespace hs::net {

// Why a runner stopped or a start was refused. The numbers are stable: the
// game stores and compares them.
enum class ShutdownReason : int {
    Ok = 0,
    Error = 1,
    IncompatibleConfiguration = 2,
    ServerInRoom = 3,
    DisconnectedByServerLogic = 4,
    GameClosed = 5,
    GameNotFound = 6,
    MaxUserLimitReached = 7,
    InvalidRegion = 8,
    GameIdAlreadyExists = 9,
    GameIsFull = 10,
    InvalidAuthentication = 11,
    CustomAuthenticationFailed = 12,
    AuthenticationTicketExpired = 13,
    CloudTimeout = 14,
    AlreadyRunning = 15,
    InvalidArguments = 16,
    HostMigration = 17,
    ConnectionTimeout = 18,
    ConnectionRefused = 19,
    OperationTimeout = 20,
    OperationCanceled = 21,
};

// Why a client lost its host.
enum class NetDisconnectReason : int { Unknown = 0, Timeout = 1, Requested = 2, ByRemote = 3, SessionClosed = 4 };

// Why a client could not reach its host.
enum class NetConnectFailedReason : int { None = 0, Timeout = 1, ServerFull = 2, ServerRefused = 3 };

enum class GameMode : int { Single = 0, Shared = 1, Server = 2, Host = 3, Client = 4, AutoHostOrClient = 5 };

// Every connection goes through the cloud relay in this implementation.
enum class ConnectionType : int { None = 0, Direct = 1, Relayed = 2 };

std::string ToString(ShutdownReason reason);
std::string ToString(NetDisconnectReason reason);
std::string ToString(NetConnectFailedReason reason);
std::string ToString(GameMode mode);
std::string ToString(ConnectionType type);

}  // namespace hs::net
