/*
 * Stores and clears the details of the current room, taking the session name and join mode from
 * the start request instead of as separate arguments.
 */
#include "rooms/FusionRoomConnectionContext.h"

namespace hs {

void FusionRoomConnectionContext::Set(const std::optional<FusionRoomStartRequest>& request,
                                      std::optional<std::vector<std::uint8_t>> token,
                                      std::optional<std::string> region) {
    startRequest_ = request;
    sessionName_ = request ? std::optional<std::string>(request->SessionName) : std::nullopt;
    joinMode_ = request ? request->JoinMode : RoomJoinMode::Player;
    connectionToken_ = std::move(token);
    // An absent region is stored as empty text, so Region() has a string to refer to either way.
    region_ = region.value_or(std::string());
}

void FusionRoomConnectionContext::SetRegion(std::optional<std::string> region) {
    region_ = region.value_or(std::string());
}

void FusionRoomConnectionContext::Clear() {
    sessionName_.reset();
    region_.clear();
    joinMode_ = RoomJoinMode::Player;
    connectionToken_.reset();
    startRequest_.reset();
}

}  // namespace hs
