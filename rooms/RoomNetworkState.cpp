/*
 * Reads and writes the room's name, code, visibility and player limit in the networked state
 * block. Every accessor calls RequireState before it touches the block, so a call made too early
 * fails with the property's name and the direction of access in its message, and a failed setter
 * changes nothing.
 */
#include "rooms/RoomNetworkState.h"

namespace hs {

std::string RoomNetworkState::RoomName() const {
    RequireState("RoomName read");
    return Net().RoomName.Value();
}

std::string RoomNetworkState::RoomCode() const {
    RequireState("RoomCode read");
    return Net().RoomCode.Value();
}

bool RoomNetworkState::IsPublic() const {
    RequireState("IsPublic read");
    return Net().IsPublic;
}

int RoomNetworkState::MaxPlayers() const {
    RequireState("MaxPlayers read");
    return Net().MaxPlayers;
}

void RoomNetworkState::SetRoomName(const std::string& name) {
    RequireState("RoomName written");
    NetWrite().RoomName = name;
}

void RoomNetworkState::SetRoomCode(const std::string& code) {
    RequireState("RoomCode written");
    NetWrite().RoomCode = code;
}

void RoomNetworkState::SetIsPublic(bool isPublic) {
    RequireState("IsPublic written");
    NetWrite().IsPublic = isPublic;
}

void RoomNetworkState::SetMaxPlayers(int maxPlayers) {
    RequireState("MaxPlayers written");
    NetWrite().MaxPlayers = maxPlayers;
}

}  // namespace hs
