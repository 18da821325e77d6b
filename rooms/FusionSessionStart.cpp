/*
 * Runs a room start as a chain of coroutines, from the loading overlay through authentication and
 * the runner start to the recorded outcome. Hosts and joiners share the steps in RunStartSteps,
 * and a constant Side record picks the branches, texts and operation names. The public methods
 * hand a shared Context to static coroutines, which ask it for the host again after a suspension,
 * because the room flow may be destroyed meanwhile. A failure is recorded on the host first and
 * then goes through RunFailRoomStart, which resets the runner. The remaining static functions
 * build the codes, keys, requests and runner arguments from plain values.
 */
#include "rooms/FusionSessionStart.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "foundation/AppsFlyerEvents.h"
#include "foundation/GameText.h"
#include "platform/core/Exception.h"
#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "platform/core/SecureRandom.h"
#include "platform/core/Text.h"
#include "rooms/FusionRoomDiagnostics.h"
#include "rooms/FusionSessionDirectory.h"
#include "rooms/RoomJoinModeNames.h"

namespace hs {

// What a start keeps while it runs. The life cycle is held so that its
// tasks finish even when the room flow goes away mid-start.
struct FusionSessionStart::Context {
    engine::Ref<engine::Behaviour> owner;
    // Not owned, and usable only while `owner` is alive. After a co_await, go through Checked()
    // before using it again.
    IRoomFlowHost* host;
    std::shared_ptr<FusionRunnerLifecycle> lifecycle;

    // The host, while the owner lives.
    IRoomFlowHost& Checked() const {
        // RunStart lets this exception type through untouched, so a vanished room flow ends as a
        // cancellation and not as a recorded start failure.
        if (!owner) throw OperationCanceledException("The room flow was destroyed during a room start.");
        return *host;
    }
};

// What differs between a host's start and a client's.
struct FusionSessionStart::Side {
    bool host;
    // The two operation names go into the failure snapshot and tell whether authentication or the
    // runner start failed.
    const char* authOperation;
    const char* startOperation;
    // The key is looked up for the text on the overlay, while failureLog is a plain prefix for the
    // log, completed with the shutdown reason.
    const char* failureKey;
    const char* failureLog;
    const char* startingStage;
};

// Static storage matters here: the coroutines keep only a pointer to the Side across their
// suspensions.
const FusionSessionStart::Side FusionSessionStart::HostSide{.host = true,
                                                             .authOperation = "CreateRoomAuth",
                                                             .startOperation = "CreateRoomStartGame",
                                                             .failureKey = "Loading_FailedCreateRoom",
                                                             .failureLog = "Failed to create room: ",
                                                             .startingStage = "Host starting room create"};
const FusionSessionStart::Side FusionSessionStart::ClientSide{.host = false,
                                                               .authOperation = "JoinRoomAuth",
                                                               .startOperation = "JoinRoomStartGame",
                                                               .failureKey = "Loading_FailedJoinRoom",
                                                               .failureLog = "Failed to join room: ",
                                                               .startingStage = "Client starting room join"};

namespace {


// Gives an empty text without a runner or valid session info, so failure paths can call it however
// far the start got.
std::string RegionOf(net::NetworkRunner* runner) {
    return runner && runner->SessionInfo().IsValid() ? runner->SessionInfo().Region() : std::string();
}

std::string Describe(const std::exception_ptr& error) {
    return ExceptionTypeName(error) + ": " + ExceptionMessage(error);
}

// Only whether the token decodes is wanted, for the diagnostics; the decoded data is dropped and
// the start goes ahead either way.
bool TokenDecodes(const std::vector<std::uint8_t>& token) {
    ReconnectTokenData decoded;
    return ReconnectTokenCodec::TryDecode(std::span<const std::uint8_t>(token), decoded);
}

}  // namespace

// The life cycle is fetched from the host once, here, and every start dereferences it, so the host
// must already have it at this point.
FusionSessionStart::FusionSessionStart(engine::Behaviour& owner, IRoomFlowHost& host)
    : context_(std::make_shared<Context>(Context{&owner, &host, host.RunnerLifecycle()})) {}

tasks::Task<std::optional<std::string>> FusionSessionStart::CreateRoomRoutine(std::string trimmedName, int maxPlayers,
                                                                               bool isPublic) {
    // The static coroutine receives its own share of the context, so its frame never reaches
    // through `this` after a suspension.
    return RunCreateRoom(context_, std::move(trimmedName), maxPlayers, isPublic);
}

tasks::Task<bool> FusionSessionStart::StartHostSession(std::string sessionName, int gameplayMaxPlayers,
                                                       bool isPublic) {
    // The maximum goes on as passed. RunCreateRoom does the clamping for its own path, so a direct
    // caller brings a value already in range.
    return RunStart(context_, &HostSide, "Loading_CreatingRoom", std::move(sessionName), gameplayMaxPlayers, isPublic,
                    RoomJoinMode::Player);
}

tasks::Task<bool> FusionSessionStart::StartClientSession(std::string sessionName, std::string loadingKey,
                                                         RoomJoinMode joinMode) {
    // The 0 and false fill host-only parameters, which the client branches never read.
    return RunStart(context_, &ClientSide, std::move(loadingKey), std::move(sessionName), 0, false, joinMode);
}

tasks::Task<bool> FusionSessionStart::FailRoomStart(std::string failureKey) {
    return RunFailRoomStart(context_, std::move(failureKey));
}

tasks::Task<std::optional<std::string>> FusionSessionStart::RunCreateRoom(std::shared_ptr<Context> context,
                                                                          std::string trimmedName, int maxPlayers,
                                                                          bool isPublic) {
    Log::Info("room name." + trimmedName);
    IRoomFlowHost& host = context->Checked();
    // Rejected before the metadata, the reconnect record or the overlay is touched, so there is
    // nothing to undo.
    if (Text::IsNullOrWhiteSpace(trimmedName)) {
        Log::Warning("Please enter a room name.");
        host.SetLastRoomStartFailure(RoomStartFailureSnapshot::InvalidRequest("CreateRoom", "Room name was empty."),
                                     context->lifecycle->Runner());
        co_return std::nullopt;
    }
    // Brings the request into 2 to 16: 1 becomes 2 and 40 becomes 16. Metadata, request and
    // session properties all carry this clamped value.
    int gameplayMax = ClampGameplayMaxPlayers(maxPlayers);
    FusionRoomMetadata& metadata = host.Metadata();
    metadata.Name = trimmedName;
    metadata.IsPublic = isPublic;
    metadata.GameState = GameState::Lobby;
    metadata.GameplayMaxPlayers = gameplayMax;
    // A public room named "Friday" runs under the session name "Friday" with an empty code. A
    // private one runs under a fresh six-character code, and "Friday" stays in the metadata only.
    std::string sessionName = isPublic ? trimmedName : CreateRoomCode();
    metadata.Code = isPublic ? std::string() : sessionName;
    // Prepared ahead of the start, hence the ClearReconnectRecord below when the start returns
    // false.
    host.PrepareReconnectRecord(sessionName, RoomJoinMode::Player, true);

    bool started = co_await RunStart(context, &HostSide, "Loading_CreatingRoom", sessionName, gameplayMax, isPublic,
                                     RoomJoinMode::Player);
    IRoomFlowHost& after = context->Checked();
    if (!started) {
        after.ClearReconnectRecord();
        co_return std::nullopt;
    }
    // Falls back to an empty text so that success always holds a value; callers tell failure by
    // the missing optional, not by an empty code.
    co_return after.Metadata().Code.value_or(std::string());
}

tasks::Task<bool> FusionSessionStart::RunStart(std::shared_ptr<Context> context, const Side* side,
                                               std::string loadingKey, std::string sessionName, int gameplayMaxPlayers,
                                               bool isPublic, RoomJoinMode joinMode) {
    // An error no step expects (the main menu's readiness faulted, the
    // runner life cycle is gone) goes on to the room flow; the overlay must
    // not stay up over the menu.
    try {
        // Awaited inside the try, so that errors thrown after a suspension also reach the handlers
        // below.
        bool started = co_await RunStartSteps(context, side, std::move(loadingKey), std::move(sessionName),
                                              gameplayMaxPlayers, isPublic, joinMode);
        co_return started;
    } catch (const OperationCanceledException&) {
        // Must stand before the general handler, which would otherwise hide the overlay for a
        // cancelled start too.
        throw;
    } catch (...) {
        // Tests the owner directly because Checked() would throw here and replace the original
        // error. The delay of 0 asks for no wait, unlike the 1.5 s of an ordinary failure.
        if (context->owner) context->host->Presentation()->HideLoading(0);
        throw;
    }
}

tasks::Task<bool> FusionSessionStart::RunStartSteps(std::shared_ptr<Context> context, const Side* sidePtr,
                                                    std::string loadingKey, std::string sessionName,
                                                    int gameplayMaxPlayers, bool isPublic, RoomJoinMode joinMode) {
    const Side& side = *sidePtr;
    // The reference stays valid over the suspensions because this frame holds the context, which
    // shares ownership of the life cycle.
    FusionRunnerLifecycle& lifecycle = *context->lifecycle;
    // Cleared first, so that a failure found later belongs to this start and not to an earlier
    // one.
    context->Checked().ClearLastRoomStartFailure();
    context->host->Presentation()->ShowLoading(GameText::Get(loadingKey));
    co_await lifecycle.WaitForPendingMainMenuReady();
    IRoomFlowHost& ready = context->Checked();
    // Only the joiner's record is prepared here; for a created room RunCreateRoom has done it
    // before calling.
    if (!side.host) ready.PrepareReconnectRecord(sessionName, joinMode, false);

    // The runner must exist before authentication, which takes it as an argument. It is held as a
    // Ref because it has to outlast several awaits.
    engine::Ref<net::NetworkRunner> target = &lifecycle.EnsureRunner();
    net::AuthenticationValues authentication;
    // C++ forbids co_await inside a catch handler, so the error is stored and handled after the
    // block, where RunFailRoomStart can be awaited. The runner start below uses the same pattern.
    std::exception_ptr authError;
    try {
        authentication = co_await lifecycle.GetAuthenticationValues(target.Get());
    } catch (...) {
        authError = std::current_exception();
    }
    // Checked before the error is looked at: if the owner is gone, the start is cancelled even
    // when authentication failed as well.
    IRoomFlowHost& host = context->Checked();
    if (authError) {
        Log::Error("[FusionRoomFlow] Network authentication was not prepared for the room start.");
        Log::Exception(authError);
        // The shutdown reason is Ok because no session start has been tried yet; the cause is in
        // the description text.
        host.SetLastRoomStartFailure(
            RoomStartFailureSnapshot(RoomStartFailureReason::AuthenticationFailed, side.authOperation, sessionName,
                                     joinMode, net::ShutdownReason::Ok, Describe(authError), RegionOf(target.Get())),
            target.Get());
        bool failed = co_await RunFailRoomStart(context, side.failureKey);
        co_return failed;
    }

    if (side.host) {
        host.Presentation()->SetLoadingMessage(GameText::Get("Loading_ConnectingServer"));
    } else {
        Log::Info(Format("[FusionRoomFlow] Client starting room join. Room='{0}', JoinMode={1}.", sessionName,
                         ToString(joinMode)));
    }

    // The same token serves the runner arguments, the diagnostics and StartGame, so it is copied
    // into the arguments and not moved.
    std::vector<std::uint8_t> token = host.CreateConnectionToken(joinMode);
    // The request describes the start for the life cycle and the logs, while the arguments below
    // configure the runner. With 8 players and 4 spectator places, the request says 8 and the
    // arguments say 12.
    FusionRoomStartRequest request =
        side.host ? HostRequest(sessionName, gameplayMaxPlayers, isPublic) : ClientRequest(sessionName, joinMode);
    net::StartGameArgs args =
        side.host ? HostStartArgs(sessionName, gameplayMaxPlayers, isPublic, host.MaxSpectators(),
                                  host.LobbySceneBuildIndex(), authentication, token)
                  : ClientStartArgs(sessionName, host.LobbySceneBuildIndex(), authentication, token);
    host.ApplyPlayerUniqueId();
    FusionRoomDiagnostics::LogRoomStart(side.startingStage, &request, target.Get(), TokenDecodes(token));

    net::StartGameResult result;
    std::exception_ptr startError;
    try {
        // The arguments are moved because nothing reads them afterwards; the request is still
        // needed for the success log.
        result = co_await lifecycle.StartGame(request, std::move(args), token);
    } catch (...) {
        startError = std::current_exception();
    }
    IRoomFlowHost& started = context->Checked();
    // A start can fail by throwing or by returning a result that is not Ok. The exception is
    // examined first, since `result` then still has its initial value and no usable shutdown
    // reason.
    if (startError || !result.Ok) {
        RoomStartFailureSnapshot failure;
        if (startError) {
            Log::Exception(startError, "[FusionRoomFlow] Room start failed");
            lifecycle.MarkAuthenticationRefreshIfNeeded(startError);
            failure = RoomStartFailureSnapshot::FromException(side.startOperation, sessionName, joinMode, startError,
                                                              RegionOf(target.Get()));
        } else {
            Log::Error(side.failureLog + net::ToString(result.ShutdownReason));
            lifecycle.MarkAuthenticationRefreshIfNeeded(result.ShutdownReason);
            failure = RoomStartFailureSnapshot::FromShutdownReason(side.startOperation, sessionName, joinMode,
                                                                   result.ShutdownReason, RegionOf(target.Get()));
        }
        // Recorded before RunFailRoomStart, because that resets the runner from which the region
        // and the snapshot's context are taken.
        started.SetLastRoomStartFailure(failure, target.Get());
        bool failed = co_await RunFailRoomStart(context, side.failureKey);
        co_return failed;
    }

    if (side.host) {
        started.Presentation()->SetLoadingMessage(GameText::Get("Loading_RoomCreatedLoadingLobby"));
        started.MarkRoomSessionStarted();
        // Matches the Lobby state that HostStartArgs put into the session properties; change the
        // two together.
        started.SetCurrentRoomGameState(GameState::Lobby);
        started.ClearLastRoomStartFailure();
        FusionRoomDiagnostics::LogRoomStartSuccess("Host created room", &request, lifecycle.Runner());
        Log::Info(isPublic ? "Created public room: " + sessionName : "Created private room. Code: " + sessionName);
        AppsFlyerEvents::RoomCreated(isPublic, gameplayMaxPlayers);
        co_return true;
    }

    started.ClearLastRoomStartFailure();
    // Read again from the life cycle instead of reusing `target`, and it may be null: the
    // connection type is then logged as empty and the relay warning is skipped.
    net::NetworkRunner* runner = lifecycle.Runner();
    FusionRoomDiagnostics::LogRoomStartSuccess("Client joined room", &request, runner);
    std::string connectionType = runner ? net::ToString(runner->CurrentConnectionType()) : std::string();
    Log::Info("[FusionRoomFlow] Client successfully joined room. Room='" + sessionName + "', " +
              Format("JoinMode={0}, ConnectionType={1}.", ToString(joinMode), connectionType));
    if (runner && runner->CurrentConnectionType() != net::ConnectionType::Direct)
        Log::Warning("[FusionRoomFlow] The room is reached through the relay; a quick rejoin is not possible after a "
                     "cloud time-out.");
    started.MarkRoomSessionStarted();
    AppsFlyerEvents::RoomJoined(Text::ToLower(ToString(joinMode)));
    co_return true;
}

tasks::Task<bool> FusionSessionStart::RunFailRoomStart(std::shared_ptr<Context> context, std::string failureKey) {
    IRoomFlowHost& host = context->Checked();
    host.Presentation()->SetLoadingMessage(GameText::Get(failureKey));
    // Only schedules the hiding. The reset below begins without waiting for the delay, so the
    // failure text stays readable while the runner is being reset.
    host.Presentation()->HideLoading(FailureHideDelaySeconds);
    co_await host.ResetRunnerAfterFailedStart();
    // The result is always false, and it arrives only once the reset has finished, so a caller can
    // start again afterwards.
    co_return false;
}

std::string FusionSessionStart::CreateRoomCode() {
    // 32 symbols in 6 places give 32^6, about 1.07 billion codes. The alphabet leaves out I, O, 0
    // and 1, and must stay upper-case to match NormalizeRoomCode.
    return SecureRandom::Code(RoomCodeLength, RoomCodeAlphabet);
}

int FusionSessionStart::ClampGameplayMaxPlayers(int maxPlayers) {
    return std::clamp(maxPlayers, MinGameplayPlayers, MaxGameplayPlayers);
}

int FusionSessionStart::TotalCapacity(int gameplayMaxPlayers, int maxSpectators) {
    // 8 players with 4 spectator places give 12, 8 with -1 give 8, and 0 with 0 give 1.
    return std::max(1, gameplayMaxPlayers + std::max(0, maxSpectators));
}

// Turns " ab2cd3 " into "AB2CD3". It suits codes only: a public room's session name keeps its
// case, and "Friday" would no longer match.
std::string FusionSessionStart::NormalizeRoomCode(std::string_view code) { return Text::ToUpper(Text::Trim(code)); }

std::string FusionSessionStart::HostRequestKey(bool isPublic, int maxPlayersAsPassed, std::string_view trimmedName) {
    // Built from the maximum before clamping, so 16 and 40 give different keys although both start
    // a room for 16. The name comes last, so a "|" inside it cannot shift the other fields.
    return Format("Host|{0}|{1}|{2}", isPublic, maxPlayersAsPassed, std::string(trimmedName));
}

std::string FusionSessionStart::ClientRequestKey(RoomJoinMode joinMode, std::string_view sessionName) {
    return Format("Client|{0}|{1}", ToString(joinMode), std::string(sessionName));
}

FusionRoomStartRequest FusionSessionStart::HostRequest(std::string sessionName, int gameplayMaxPlayers,
                                                       bool isPublic) {
    FusionRoomStartRequest request;
    request.GameMode = net::GameMode::Host;
    request.SessionName = std::move(sessionName);
    request.JoinMode = RoomJoinMode::Player;
    request.GameplayMaxPlayers = gameplayMaxPlayers;
    request.IsPublic = isPublic;
    request.EnableClientSessionCreation = false;
    return request;
}

FusionRoomStartRequest FusionSessionStart::ClientRequest(std::string sessionName, RoomJoinMode joinMode) {
    FusionRoomStartRequest request;
    request.GameMode = net::GameMode::Client;
    request.SessionName = std::move(sessionName);
    request.JoinMode = joinMode;
    // A joiner sets neither limit nor visibility; these are neutral values, not facts about the
    // room joined.
    request.GameplayMaxPlayers = 0;
    request.IsPublic = false;
    request.EnableClientSessionCreation = false;
    return request;
}

net::StartGameArgs FusionSessionStart::HostStartArgs(const std::string& sessionName, int gameplayMaxPlayers,
                                                     bool isPublic, int maxSpectators, int lobbySceneBuildIndex,
                                                     net::AuthenticationValues authentication,
                                                     std::vector<std::uint8_t> connectionToken) {
    net::StartGameArgs args;
    args.GameMode = net::GameMode::Host;
    args.SessionName = sessionName;
    // Counts connections, so spectators are included. The gameplay limit alone travels in the
    // session properties below.
    args.PlayerCount = TotalCapacity(gameplayMaxPlayers, maxSpectators);
    args.IsOpen = true;
    // A private room is open but unlisted, so players reach it by its code.
    args.IsVisible = isPublic;
    args.AuthValues = std::move(authentication);
    args.ConnectionToken = std::move(connectionToken);
    args.SessionProperties = FusionSessionDirectory::CreateRoomProperties(GameState::Lobby, gameplayMaxPlayers);
    args.Scene = net::SceneRef::FromIndex(lobbySceneBuildIndex);
    return args;
}

net::StartGameArgs FusionSessionStart::ClientStartArgs(const std::string& sessionName, int lobbySceneBuildIndex,
                                                       net::AuthenticationValues authentication,
                                                       std::vector<std::uint8_t> connectionToken) {
    net::StartGameArgs args;
    args.GameMode = net::GameMode::Client;
    args.SessionName = sessionName;
    // Joining a session that does not exist then fails, where a mistyped code could otherwise open
    // a new room.
    args.EnableClientSessionCreation = false;
    args.AuthValues = std::move(authentication);
    args.ConnectionToken = std::move(connectionToken);
    args.Scene = net::SceneRef::FromIndex(lobbySceneBuildIndex);
    return args;
}

}  // namespace hs
