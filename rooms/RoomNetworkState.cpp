#include "rooms/RoomNetworkState.h"

#include "rooms/FusionRoomFlow.h"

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

void RoomNetworkState::OnLeaveRequested(const net::RpcInfo& info) {
    if (!Object() || !Object()->IsValid() || !HasStateAuthority() || info.Source.IsNone()) return;
    if (FusionRoomFlow* flow = FusionRoomFlow::Instance()) flow->MarkPlayerIntentionalLeave(info.Source);
}

void RoomNetworkState::OnHostLeft(const net::RpcInfo& info) {
    if (HasStateAuthority()) return;
    if (FusionRoomFlow* flow = FusionRoomFlow::Instance()) flow->HandleHostLeftRoomMessage("RPC_HostLeftRoom " + info.Source.ToString());
}

}  // namespace hs
