#pragma once

#include <optional>
#include <string>

#include "platform/tasks/Task.h"
#include "rooms/FusionRoomFlow.h"
#include "rooms/FusionSessionStart.h"
#include "rooms/ReconnectTokenCodec.h"

namespace hs {

// The room flow's public room starts, as the menus call them: each goes
// through the flow's single-flight start under its runner transition gate.
class FusionRoomFlowStarts {
public:
    // The room code of a private room, the empty text of a public room,
    // nothing on failure or while another start runs.
    static tasks::Task<std::optional<std::string>> CreateRoom(FusionRoomFlow& flow, std::string roomName,
                                                              int maxPlayers, bool isPublic);
    // The code is trimmed and upper-cased first.
    static tasks::Task<bool> JoinRoomByCode(FusionRoomFlow& flow, std::string code);
    static tasks::Task<bool> JoinPublicRoomByName(FusionRoomFlow& flow, std::string sessionName);
    static tasks::Task<bool> JoinPublicRoomByNameAsSpectator(FusionRoomFlow& flow, std::string sessionName);
    // False at once, without a start, while another start runs.
    static tasks::Task<bool> BeginClientRoomStart(FusionRoomFlow& flow, std::string sessionName,
                                                  std::string loadingKey, RoomJoinMode joinMode);

    // What the starts use of `flow`.
    static FusionSessionStart::Services ServicesOf(FusionRoomFlow& flow);
};

}  // namespace hs
