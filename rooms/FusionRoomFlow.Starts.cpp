#include "rooms/FusionRoomFlow.h"
#include "rooms/FusionRoomFlowStarts.h"

namespace hs {

tasks::Task<std::optional<std::string>> FusionRoomFlow::CreateRoom(std::string roomName, int maxPlayers,
                                                                   bool isPublic) {
    return FusionRoomFlowStarts::CreateRoom(*this, std::move(roomName), maxPlayers, isPublic);
}

tasks::Task<bool> FusionRoomFlow::JoinRoomByCode(std::string code) {
    return FusionRoomFlowStarts::JoinRoomByCode(*this, std::move(code));
}

tasks::Task<bool> FusionRoomFlow::JoinPublicRoomByName(std::string sessionName) {
    return FusionRoomFlowStarts::JoinPublicRoomByName(*this, std::move(sessionName));
}

tasks::Task<bool> FusionRoomFlow::JoinPublicRoomByNameAsSpectator(std::string sessionName) {
    return FusionRoomFlowStarts::JoinPublicRoomByNameAsSpectator(*this, std::move(sessionName));
}

}  // namespace hs
