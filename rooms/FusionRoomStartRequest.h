#pragma once

#include <string>

#include "platform/net/ShutdownReason.h"
#include "rooms/ReconnectTokenCodec.h"

namespace hs {

// What one host or client room start asked for; handed to the runner life
// cycle, which keeps it in its connection context.
struct FusionRoomStartRequest {
    net::GameMode GameMode = static_cast<net::GameMode>(0);
    std::string SessionName;
    RoomJoinMode JoinMode = RoomJoinMode::Player;
    int GameplayMaxPlayers = 0;
    bool IsPublic = false;
    bool EnableClientSessionCreation = false;
};

}  // namespace hs
