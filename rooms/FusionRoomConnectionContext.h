#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "rooms/FusionRoomStartRequest.h"

namespace hs {

// The room the runner is in: filled by a successful start, cleared when the
// runner life cycle resets.
class FusionRoomConnectionContext {
public:
    const std::optional<std::string>& SessionName() const { return sessionName_; }
    const std::string& Region() const { return region_; }
    RoomJoinMode JoinMode() const { return joinMode_; }
    const std::optional<std::vector<std::uint8_t>>& ConnectionToken() const { return connectionToken_; }
    const std::optional<FusionRoomStartRequest>& StartRequest() const { return startRequest_; }

    // Without a request the session name is absent and the mode Player.
    void Set(const std::optional<FusionRoomStartRequest>& request, std::optional<std::vector<std::uint8_t>> token,
             std::optional<std::string> region);
    void SetRegion(std::optional<std::string> region);
    void Clear();

private:
    std::optional<std::string> sessionName_;
    std::string region_;
    RoomJoinMode joinMode_ = RoomJoinMode::Player;
    std::optional<std::vector<std::uint8_t>> connectionToken_;
    std::optional<FusionRoomStartRequest> startRequest_;
};

}  // namespace hs
