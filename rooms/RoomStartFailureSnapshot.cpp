/*
 * Turns the ways a room start can fail into one value with a reason, and that reason into a menu
 * text. The factories fill the snapshot: a shutdown code or an exception is first classified,
 * while a busy start or an invalid request sets its reason directly. GetUserMessage then works
 * from the stored reason, and ToString writes every field for diagnosis. A GameIsFull shutdown,
 * for example, becomes RoomFull and ends as the "Room_Error_Full" text.
 */
#include "rooms/RoomStartFailureSnapshot.h"

#include "foundation/GameText.h"
#include "platform/core/Format.h"
#include "platform/core/Text.h"
#include "rooms/RoomJoinModeNames.h"

namespace hs {

std::string ToString(RoomStartFailureReason reason) {
    switch (reason) {
        case RoomStartFailureReason::None: return "None";
        case RoomStartFailureReason::Busy: return "Busy";
        case RoomStartFailureReason::InvalidRequest: return "InvalidRequest";
        case RoomStartFailureReason::AuthenticationFailed: return "AuthenticationFailed";
        case RoomStartFailureReason::RoomNotFound: return "RoomNotFound";
        case RoomStartFailureReason::RoomClosed: return "RoomClosed";
        case RoomStartFailureReason::RoomFull: return "RoomFull";
        case RoomStartFailureReason::RoomAlreadyExists: return "RoomAlreadyExists";
        case RoomStartFailureReason::ServiceUnavailable: return "ServiceUnavailable";
        case RoomStartFailureReason::StartGameFailed: return "StartGameFailed";
        case RoomStartFailureReason::StartGameException: return "StartGameException";
    }
    // Reached only by a number that matches no enumerator.
    return {};
}

// The texts are taken by value and moved into the fields, so the snapshot owns them. Operation,
// session name, detail and region are all strings, so the compiler does not notice two of them
// swapped.
RoomStartFailureSnapshot::RoomStartFailureSnapshot(RoomStartFailureReason reason, std::string operation,
                                                   std::string sessionName, RoomJoinMode joinMode,
                                                   net::ShutdownReason shutdownReason, std::string detail,
                                                   std::string region)
    : reason_(reason),
      operation_(std::move(operation)),
      sessionName_(std::move(sessionName)),
      joinMode_(joinMode),
      shutdownReason_(shutdownReason),
      detail_(std::move(detail)),
      region_(std::move(region)) {}

// The request key is stored as the session name, so ToString shows it under Session. The join mode
// is Player whatever mode the refused request had.
RoomStartFailureSnapshot RoomStartFailureSnapshot::Busy(std::string requestKey) {
    return {RoomStartFailureReason::Busy, "RoomStart", std::move(requestKey), RoomJoinMode::Player,
            net::ShutdownReason::Ok, {}, {}};
}

// The request failed before a session was involved, so session name and region stay empty and the
// shutdown reason stays Ok.
RoomStartFailureSnapshot RoomStartFailureSnapshot::InvalidRequest(std::string operation, std::string detail) {
    return {RoomStartFailureReason::InvalidRequest, std::move(operation), {}, RoomJoinMode::Player,
            net::ShutdownReason::Ok, std::move(detail), {}};
}

RoomStartFailureSnapshot RoomStartFailureSnapshot::FromShutdownReason(std::string operation, std::string sessionName,
                                                                      RoomJoinMode joinMode,
                                                                      net::ShutdownReason reason, std::string region) {
    // The raw code is kept beside the classified reason, and its name becomes the detail, so codes
    // that share one reason can still be told apart.
    return {ClassifyShutdownReason(reason), std::move(operation), std::move(sessionName), joinMode, reason,
            net::ToString(reason), std::move(region)};
}

RoomStartFailureSnapshot RoomStartFailureSnapshot::FromException(std::string operation, std::string sessionName,
                                                                 RoomJoinMode joinMode,
                                                                 const std::exception_ptr& error,
                                                                 std::string region) {
    // Ok here means that no shutdown code was reported, not that the start succeeded; HasFailure
    // looks at the reason alone.
    return {ClassifyException(error), std::move(operation), std::move(sessionName), joinMode,
            net::ShutdownReason::Ok, ExceptionTypeName(error) + ": " + ExceptionMessage(error), std::move(region)};
}

RoomStartFailureReason RoomStartFailureSnapshot::ClassifyShutdownReason(net::ShutdownReason reason) {
    using R = net::ShutdownReason;
    switch (reason) {
        case R::GameClosed: return RoomStartFailureReason::RoomClosed;
        case R::GameNotFound: return RoomStartFailureReason::RoomNotFound;
        // A user limit and an invalid region both count as an unavailable service, not as a full
        // or missing room.
        case R::MaxUserLimitReached:
        case R::InvalidRegion: return RoomStartFailureReason::ServiceUnavailable;
        case R::GameIdAlreadyExists: return RoomStartFailureReason::RoomAlreadyExists;
        case R::GameIsFull: return RoomStartFailureReason::RoomFull;
        case R::InvalidAuthentication:
        case R::CustomAuthenticationFailed:
        case R::AuthenticationTicketExpired: return RoomStartFailureReason::AuthenticationFailed;
        // Every other code lands here, Ok included, so a snapshot made from a shutdown code always
        // reports a failure.
        default: return RoomStartFailureReason::StartGameFailed;
    }
}

RoomStartFailureReason RoomStartFailureSnapshot::ClassifyException(const std::exception_ptr& error) {
    // A null pointer holds no exception to inspect, but it still counts as a failure and not as
    // None.
    if (!error) return RoomStartFailureReason::StartGameException;
    // There is no stack trace here: the type and the message are the text.
    const std::string text = Text::ToLower(ExceptionTypeName(error) + ": " + ExceptionMessage(error));
    // The text was lowercased first, so "Unauthorized" matches through the "auth" inside it. The
    // type name is part of the text, so it can match even when the message is empty.
    return Text::Contains(text, "auth") ? RoomStartFailureReason::AuthenticationFailed
                                        : RoomStartFailureReason::StartGameException;
}

std::string RoomStartFailureSnapshot::GenericUserMessage(RoomJoinMode attemptedMode) {
    // Any mode other than Spectator, an unknown number included, gets the join text.
    return GameText::Get(attemptedMode == RoomJoinMode::Spectator ? "Room_Error_UnableToSpectate"
                                                                  : "Room_Error_FailedToJoin");
}

std::string RoomStartFailureSnapshot::GetUserMessage(RoomJoinMode attemptedMode) const {
    switch (reason_) {
        case RoomStartFailureReason::Busy: return GameText::Get("Room_Error_UnableToJoin");
        case RoomStartFailureReason::AuthenticationFailed: return AuthenticationFailedMessage;
        case RoomStartFailureReason::RoomNotFound: return RoomNotFoundMessage;
        // The snapshot does not record the game's state, so a closed room is described as one with
        // a game in progress.
        case RoomStartFailureReason::RoomClosed: return GameText::RoomUnavailableMessage(GameState::GameInProgress);
        case RoomStartFailureReason::RoomFull: return GameText::Get("Room_Error_Full");
        case RoomStartFailureReason::RoomAlreadyExists:
            return GameText::Get("CreateRoom_Error_CreationFailedTryAgain");
        case RoomStartFailureReason::ServiceUnavailable: return GameText::Get("Loading_ConnectionLost");
        // Covers None, InvalidRequest, StartGameFailed and StartGameException. Only here does the
        // mode passed in matter; the stored join mode is not consulted.
        default: return GenericUserMessage(attemptedMode);
    }
}

std::string RoomStartFailureSnapshot::ToString() const {
    // The line is built from two Format calls, so the placeholder numbers start again at 0 in the
    // second. The first part ends in a comma and a space to join them.
    return Format("Reason={0}, Operation={1}, Session='{2}', JoinMode={3}, ", reason_, operation_, sessionName_,
                  joinMode_) +
           Format("ShutdownReason={0}, Region='{1}', Detail='{2}'", shutdownReason_, region_, detail_);
}

}  // namespace hs
