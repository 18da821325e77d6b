#pragma once

#include <cstdint>
#include <string>

namespace hs {

// Where the reconnect coordinator stands with the current room.
enum class RoomReconnectState : std::int32_t {
    Connected = 0,
    QuickReconnecting = 1,
    RebuildingRunner = 2,
    Rejoining = 3,
    Failed = 4,
};

// The kind of callback that may mean the room is lost. The last two are
// terminal: the host is gone for good.
enum class RoomClosureSignal : std::int32_t {
    CloudConnectionLost = 0,
    RunnerShutdown = 1,
    ServerDisconnected = 2,
    ConnectFailed = 3,
    HostPlayerLeft = 4,
    ApplicationResumed = 5,
    ExplicitHostLeave = 6,
    HostMigration = 7,
};

std::string ToString(RoomReconnectState state);
std::string ToString(RoomClosureSignal signal);

}  // namespace hs
