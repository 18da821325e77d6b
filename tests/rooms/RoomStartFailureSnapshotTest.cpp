/*
 * Checks how a failed room start is turned into something that can be logged and shown, and how
 * the connection context remembers a start. A shutdown reason or an exception goes into a
 * RoomStartFailureSnapshot factory, which picks a failure reason and keeps the operation, session,
 * mode and region. The snapshot then supplies the player's message, and FusionRoomDiagnostics
 * writes it to the log together with a description of the runner. The tables spell out the
 * expected reason for each input, so a changed mapping fails by name.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/GameText.h"
#include "platform/core/Exception.h"
#include "platform/core/Log.h"
#include "platform/mobile/IdentityService.h"
#include "rooms/FusionRoomConnectionContext.h"
#include "rooms/FusionRoomDiagnostics.h"
#include "rooms/RoomStartFailureSnapshot.h"

namespace hs {
namespace {

using net::ShutdownReason;
using R = RoomStartFailureReason;

TEST(RoomStartFailureSnapshotTest, EveryShutdownReasonIsClassified) {
    // Several neighbours map differently from what their names suggest. MaxUserLimitReached is a
    // service problem and not a full room, and the timeouts stay the general StartGameFailed
    // instead of ServiceUnavailable.
    const std::vector<std::pair<ShutdownReason, R>> cases = {
        {ShutdownReason::Ok, R::StartGameFailed},
        {ShutdownReason::Error, R::StartGameFailed},
        {ShutdownReason::IncompatibleConfiguration, R::StartGameFailed},
        {ShutdownReason::ServerInRoom, R::StartGameFailed},
        {ShutdownReason::DisconnectedByServerLogic, R::StartGameFailed},
        {ShutdownReason::GameClosed, R::RoomClosed},
        {ShutdownReason::GameNotFound, R::RoomNotFound},
        {ShutdownReason::MaxUserLimitReached, R::ServiceUnavailable},
        {ShutdownReason::InvalidRegion, R::ServiceUnavailable},
        {ShutdownReason::GameIdAlreadyExists, R::RoomAlreadyExists},
        {ShutdownReason::GameIsFull, R::RoomFull},
        {ShutdownReason::InvalidAuthentication, R::AuthenticationFailed},
        {ShutdownReason::CustomAuthenticationFailed, R::AuthenticationFailed},
        {ShutdownReason::AuthenticationTicketExpired, R::AuthenticationFailed},
        {ShutdownReason::CloudTimeout, R::StartGameFailed},
        {ShutdownReason::AlreadyRunning, R::StartGameFailed},
        {ShutdownReason::InvalidArguments, R::StartGameFailed},
        {ShutdownReason::HostMigration, R::StartGameFailed},
        {ShutdownReason::ConnectionTimeout, R::StartGameFailed},
        {ShutdownReason::ConnectionRefused, R::StartGameFailed},
        {ShutdownReason::OperationTimeout, R::StartGameFailed},
        {ShutdownReason::OperationCanceled, R::StartGameFailed},
    };
    for (const auto& [reason, expected] : cases) {
        // Spectator and "eu" differ from the defaults, so the checks below prove that both are
        // carried through and not merely left unset.
        auto snapshot = RoomStartFailureSnapshot::FromShutdownReason("JoinRoomStartGame", "ROOM42",
                                                                     RoomJoinMode::Spectator, reason, "eu");
        EXPECT_EQ(snapshot.Reason(), expected) << net::ToString(reason);
        EXPECT_EQ(snapshot.ShutdownReason(), reason);
        EXPECT_EQ(snapshot.Detail(), net::ToString(reason));
        EXPECT_EQ(snapshot.JoinMode(), RoomJoinMode::Spectator);
        EXPECT_EQ(snapshot.Region(), "eu");
        // Only a room that was not found hints at a region mismatch, since a room may exist in
        // another region under the same name.
        EXPECT_EQ(snapshot.IsLikelyRegionMismatch(), expected == R::RoomNotFound);
    }
}

// Makes an exception pointer without throwing. The type E is given by the caller, and the
// arguments are taken by value, so string literals arrive as plain character pointers.
template <typename E, typename... Args>
std::exception_ptr Error(Args... args) {
    return std::make_exception_ptr(E(args...));
}

// The expected reasons fit a search for "auth" that ignores case: "AUTH step", "authValues" and
// "Re-Authenticate" count as authentication failures, while an expired ID token message without
// that word does not. The detail is the type name, a colon and the message.
TEST(RoomStartFailureSnapshotTest, ErrorsAreClassifiedByTheirTypeNameAndMessage) {
    struct Case {
        std::exception_ptr error;
        R expected;
        std::string detail;
    };
    // A null error gives an empty type and message, which leaves just ": ". The two "Bad value."
    // cases differ only in the parameter name, so the suffix that names the parameter takes part
    // in the classification. An identity service error is not an authentication failure by its
    // type alone.
    const std::vector<Case> cases = {
        {nullptr, R::StartGameException, ": "},
        {Error<InvalidOperationException>("Firebase anonymous authentication returned no user."),
         R::AuthenticationFailed, "InvalidOperationException: Firebase anonymous authentication returned no user."},
        {Error<InvalidOperationException>("Missing reconnect record."), R::StartGameException,
         "InvalidOperationException: Missing reconnect record."},
        {Error<TimeoutException>("Firebase ID token timed out after 30 seconds."), R::StartGameException,
         "TimeoutException: Firebase ID token timed out after 30 seconds."},
        {Error<TimeoutException>("AUTH step timed out."), R::AuthenticationFailed,
         "TimeoutException: AUTH step timed out."},
        {Error<ObjectDisposedException>("FusionRunnerLifecycle"), R::StartGameException,
         "ObjectDisposedException: FusionRunnerLifecycle"},
        {Error<ArgumentException>("Bad value.", "playerId"), R::StartGameException,
         "ArgumentException: Bad value. (Parameter 'playerId')"},
        {Error<ArgumentException>("Bad value.", "authValues"), R::AuthenticationFailed,
         "ArgumentException: Bad value. (Parameter 'authValues')"},
        {Error<ArgumentOutOfRangeException>("joinMode"), R::StartGameException,
         "ArgumentOutOfRangeException: Specified argument was out of the range of valid values. (Parameter "
         "'joinMode')"},
        {Error<ArgumentNullException>("request"), R::StartGameException,
         "ArgumentNullException: Value cannot be null. (Parameter 'request')"},
        {Error<OperationCanceledException>("The operation was canceled."), R::StartGameException,
         "OperationCanceledException: The operation was canceled."},
        {Error<mobile::IdentityServiceException>("The user's credential is no longer valid."),
         R::StartGameException, "IdentityServiceException: The user's credential is no longer valid."},
        {Error<mobile::IdentityServiceException>("Re-Authenticate the user."), R::AuthenticationFailed,
         "IdentityServiceException: Re-Authenticate the user."},
    };
    for (const auto& c : cases) {
        // The session name here is a whole request key with separators, and it must be kept as it
        // is.
        auto snapshot =
            RoomStartFailureSnapshot::FromException("RoomStart", "Host|True|8|Fun", RoomJoinMode::Player, c.error, "");
        EXPECT_EQ(snapshot.Reason(), c.expected) << c.detail;
        EXPECT_EQ(snapshot.Detail(), c.detail);
        // An exception brings no shutdown reason, so Ok here means that none was reported and not
        // that the start succeeded.
        EXPECT_EQ(snapshot.ShutdownReason(), ShutdownReason::Ok);
        EXPECT_EQ(snapshot.Operation(), "RoomStart");
        EXPECT_EQ(snapshot.SessionName(), "Host|True|8|Fun");
    }
}

TEST(RoomStartFailureSnapshotTest, FactoriesFillTheirFixedFields) {
    auto none = RoomStartFailureSnapshot::None();
    EXPECT_FALSE(none.HasFailure());
    // The full text is compared because it fixes the field order and shows that empty strings stay
    // visible as quotes.
    EXPECT_EQ(none.ToString(),
              "Reason=None, Operation=, Session='', JoinMode=Player, ShutdownReason=Ok, Region='', Detail=''");

    // Busy takes only the request key and fills in the operation "RoomStart" by itself.
    auto busy = RoomStartFailureSnapshot::Busy("Client|Player|AB3D9X");
    EXPECT_EQ(busy.Reason(), R::Busy);
    EXPECT_EQ(busy.Operation(), "RoomStart");
    EXPECT_EQ(busy.SessionName(), "Client|Player|AB3D9X");
    EXPECT_TRUE(busy.HasFailure());

    // The session stays empty, as a refused request has no room to name. The explanation goes into
    // the detail.
    auto invalid = RoomStartFailureSnapshot::InvalidRequest("CreateRoom", "Room name was empty.");
    EXPECT_EQ(invalid.ToString(), "Reason=InvalidRequest, Operation=CreateRoom, Session='', JoinMode=Player, "
                                  "ShutdownReason=Ok, Region='', Detail='Room name was empty.'");
}

// The mode that selects the text is the argument of GetUserMessage. The snapshots are all built
// for a player, yet asking for a spectator changes the text for the general reasons.
TEST(RoomStartFailureSnapshotTest, UserMessageDependsOnTheReasonAndForSomeOnTheAttemptedMode) {
    LogCapture quiet;  // no localisation service here: texts are their keys
    struct Case {
        R reason;
        std::string player;
        std::string spectator;
    };
    const std::string failedToJoin = GameText::Get("Room_Error_FailedToJoin");
    const std::string unableToSpectate = GameText::Get("Room_Error_UnableToSpectate");
    // None, InvalidRequest and the two StartGame reasons share the fallback that depends on the
    // mode, and the others give both modes the same text. The authentication and not-found
    // messages are fixed English sentences, not looked-up texts.
    const std::vector<Case> cases = {
        {R::None, failedToJoin, unableToSpectate},
        {R::Busy, GameText::Get("Room_Error_UnableToJoin"), GameText::Get("Room_Error_UnableToJoin")},
        {R::InvalidRequest, failedToJoin, unableToSpectate},
        {R::AuthenticationFailed, "Network authentication failed. Restart the game and try again.",
         "Network authentication failed. Restart the game and try again."},
        {R::RoomNotFound, "Room not found", "Room not found"},
        {R::RoomClosed, GameText::Get("Room_Error_GameInProgress"), GameText::Get("Room_Error_GameInProgress")},
        {R::RoomFull, GameText::Get("Room_Error_Full"), GameText::Get("Room_Error_Full")},
        {R::RoomAlreadyExists, GameText::Get("CreateRoom_Error_CreationFailedTryAgain"),
         GameText::Get("CreateRoom_Error_CreationFailedTryAgain")},
        {R::ServiceUnavailable, GameText::Get("Loading_ConnectionLost"), GameText::Get("Loading_ConnectionLost")},
        {R::StartGameFailed, failedToJoin, unableToSpectate},
        {R::StartGameException, failedToJoin, unableToSpectate},
    };
    for (const auto& c : cases) {
        RoomStartFailureSnapshot snapshot(c.reason, "op", "s", RoomJoinMode::Player, ShutdownReason::Ok, "", "");
        EXPECT_EQ(snapshot.GetUserMessage(RoomJoinMode::Player), c.player) << ToString(c.reason);
        EXPECT_EQ(snapshot.GetUserMessage(RoomJoinMode::Spectator), c.spectator) << ToString(c.reason);
    }
    // If both lookups returned the same text, the table could not show that the mode matters.
    EXPECT_NE(failedToJoin, unableToSpectate);
}

// Descriptions are also needed when a start fails early, so a null request or runner must still
// give a complete line with placeholders.
TEST(FusionRoomDiagnosticsTest, DescriptionsWithoutARequestOrARunner) {
    EXPECT_EQ(FusionRoomDiagnostics::DescribeRequest(nullptr), "Request=<null>.");
    EXPECT_EQ(FusionRoomDiagnostics::DescribeRunner(nullptr),
              "Platform=Headless, AppId=local, Region='', SessionValid=False, Connections=0/0, "
              "ConnectionType=<none>.");
    // Designated initialisers have to follow the order in which the struct declares its fields.
    FusionRoomStartRequest request{.GameMode = net::GameMode::Host,
                                   .SessionName = "Fun",
                                   .JoinMode = RoomJoinMode::Player,
                                   .GameplayMaxPlayers = 8,
                                   .IsPublic = true};
    EXPECT_EQ(FusionRoomDiagnostics::DescribeRequest(&request),
              "Mode=Host, Session='Fun', JoinMode=Player, GameplayMaxPlayers=8, Public=True.");
    // Created just before the call whose output is counted.
    LogCapture log;
    FusionRoomDiagnostics::LogRoomStartFailure(RoomStartFailureSnapshot::FromShutdownReason(
                                                   "JoinRoomStartGame", "AB3D9X", RoomJoinMode::Player,
                                                   ShutdownReason::GameNotFound, "us"),
                                               nullptr);
    EXPECT_EQ(log.Count(LogLevel::Warning, "[FusionRoomFlow] Room start failed. Reason=RoomNotFound"), 1);
    // The region hint follows directly after the runner's description, and this fragment checks
    // that joint as well as the value.
    EXPECT_EQ(log.Count(LogLevel::Warning, "ConnectionType=<none>. LikelyRegionMismatch=True."), 1);
}

TEST(FusionRoomConnectionContextTest, SetWithoutARequestAndClear) {
    FusionRoomConnectionContext context;
    // Eighteen bytes of value 1 would not decode, since the first byte must be the version 2. The
    // context keeps them all the same, so it stores a token without checking it.
    context.Set(std::nullopt, std::vector<std::uint8_t>(18, 1), std::nullopt);
    EXPECT_FALSE(context.SessionName().has_value());
    EXPECT_EQ(context.JoinMode(), RoomJoinMode::Player);
    // A missing region reads as an empty string, whereas a missing session name stays an empty
    // optional.
    EXPECT_EQ(context.Region(), "");
    EXPECT_TRUE(context.ConnectionToken().has_value());

    FusionRoomStartRequest request;
    request.GameMode = net::GameMode::Client;
    request.SessionName = "AB3D9X";
    request.JoinMode = RoomJoinMode::Spectator;
    // Without a request the mode fell back to Player. With one, the session name and the mode come
    // from the request.
    context.Set(request, std::nullopt, "us");
    EXPECT_EQ(context.SessionName(), "AB3D9X");
    EXPECT_EQ(context.JoinMode(), RoomJoinMode::Spectator);
    EXPECT_EQ(context.Region(), "us");
    ASSERT_TRUE(context.StartRequest().has_value());
    EXPECT_EQ(context.StartRequest()->GameMode, net::GameMode::Client);

    // Brings back the answers of a context without a request, and drops the token as well.
    context.Clear();
    EXPECT_FALSE(context.SessionName().has_value());
    EXPECT_FALSE(context.StartRequest().has_value());
    EXPECT_FALSE(context.ConnectionToken().has_value());
    EXPECT_EQ(context.JoinMode(), RoomJoinMode::Player);
    EXPECT_EQ(context.Region(), "");
}

}  // namespace
}  // namespace hs
