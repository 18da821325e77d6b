#pragma once

#include <exception>
#include <string>

#include "platform/net/ShutdownReason.h"
#include "rooms/ReconnectTokenCodec.h"

namespace hs {

enum class RoomStartFailureReason : int {
    None = 0,
    Busy = 1,
    InvalidRequest = 2,
    AuthenticationFailed = 3,
    RoomNotFound = 4,
    RoomClosed = 5,
    RoomFull = 6,
    RoomAlreadyExists = 7,
    ServiceUnavailable = 8,
    StartGameFailed = 9,
    StartGameException = 10,
};

std::string ToString(RoomStartFailureReason reason);

// One classified room start failure: an immutable value, copied, never
// shared.
class RoomStartFailureSnapshot {
public:
    // The empty snapshot (reason None).
    RoomStartFailureSnapshot() = default;
    RoomStartFailureSnapshot(RoomStartFailureReason reason, std::string operation, std::string sessionName,
                             RoomJoinMode joinMode, net::ShutdownReason shutdownReason, std::string detail,
                             std::string region);

    RoomStartFailureReason Reason() const { return reason_; }
    const std::string& Operation() const { return operation_; }
    const std::string& SessionName() const { return sessionName_; }
    RoomJoinMode JoinMode() const { return joinMode_; }
    net::ShutdownReason ShutdownReason() const { return shutdownReason_; }
    const std::string& Detail() const { return detail_; }
    const std::string& Region() const { return region_; }

    bool HasFailure() const { return reason_ != RoomStartFailureReason::None; }
    // A room that exists in another cloud region is reported as not found.
    bool IsLikelyRegionMismatch() const { return reason_ == RoomStartFailureReason::RoomNotFound; }

    static RoomStartFailureSnapshot None() { return {}; }
    static RoomStartFailureSnapshot Busy(std::string requestKey);
    static RoomStartFailureSnapshot InvalidRequest(std::string operation, std::string detail);
    static RoomStartFailureSnapshot FromShutdownReason(std::string operation, std::string sessionName,
                                                       RoomJoinMode joinMode, net::ShutdownReason reason,
                                                       std::string region);
    // Detail "<type name>: <message>", or ": " without an error.
    static RoomStartFailureSnapshot FromException(std::string operation, std::string sessionName,
                                                  RoomJoinMode joinMode, const std::exception_ptr& error,
                                                  std::string region);

    static RoomStartFailureReason ClassifyShutdownReason(net::ShutdownReason reason);
    // "auth" in any case in the error's type name or message.
    static RoomStartFailureReason ClassifyException(const std::exception_ptr& error);

    // The text a menu shows after a start attempted in `attemptedMode`.
    std::string GetUserMessage(RoomJoinMode attemptedMode) const;
    // The generic text of a failed start, by the mode attempted.
    static std::string GenericUserMessage(RoomJoinMode attemptedMode);

    std::string ToString() const;

    static constexpr const char* AuthenticationFailedMessage =
        "Network authentication failed. Restart the game and try again.";
    static constexpr const char* RoomNotFoundMessage = "Room not found";

private:
    RoomStartFailureReason reason_ = RoomStartFailureReason::None;
    std::string operation_;
    std::string sessionName_;
    RoomJoinMode joinMode_ = RoomJoinMode::Player;
    net::ShutdownReason shutdownReason_ = net::ShutdownReason::Ok;
    std::string detail_;
    std::string region_;
};

}  // namespace hs
