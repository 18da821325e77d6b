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

// What differs between a host's start and a client's.
struct FusionSessionStart::Side {
    bool host;
    const char* authOperation;
    const char* startOperation;
    const char* failureKey;
    const char* failureLog;
    const char* startingStage;
};

const FusionSessionStart::Side FusionSessionStart::HostSide{
    true, "CreateRoomAuth", "CreateRoomStartGame", "Loading_FailedCreateRoom", "Failed to create room: ",
    "Host starting room create"};
const FusionSessionStart::Side FusionSessionStart::ClientSide{
    false, "JoinRoomAuth", "JoinRoomStartGame", "Loading_FailedJoinRoom", "Failed to join room: ",
    "Client starting room join"};

namespace {

const FusionSessionStart::Services& Checked(const std::shared_ptr<FusionSessionStart::Services>& services) {
    if (!services->owner) throw OperationCanceledException("The room flow was destroyed during a room start.");
    return *services;
}

std::string RegionOf(net::NetworkRunner* runner) {
    return runner && runner->SessionInfo().IsValid() ? runner->SessionInfo().Region() : std::string();
}

std::string Describe(const std::exception_ptr& error) {
    return ExceptionTypeName(error) + ": " + ExceptionMessage(error);
}

bool TokenDecodes(const std::vector<std::uint8_t>& token) {
    ReconnectTokenData decoded;
    return ReconnectTokenCodec::TryDecode(std::span<const std::uint8_t>(token), decoded);
}

}  // namespace

FusionSessionStart::FusionSessionStart(Services services)
    : services_(std::make_shared<Services>(std::move(services))) {}

tasks::Task<std::optional<std::string>> FusionSessionStart::CreateRoomRoutine(std::string trimmedName, int maxPlayers,
                                                                               bool isPublic) {
    return RunCreateRoom(services_, std::move(trimmedName), maxPlayers, isPublic);
}

tasks::Task<bool> FusionSessionStart::StartHostSession(std::string sessionName, int gameplayMaxPlayers,
                                                       bool isPublic) {
    return RunStart(services_, &HostSide, "Loading_CreatingRoom", std::move(sessionName), gameplayMaxPlayers, isPublic,
                    RoomJoinMode::Player);
}

tasks::Task<bool> FusionSessionStart::StartClientSession(std::string sessionName, std::string loadingKey,
                                                         RoomJoinMode joinMode) {
    return RunStart(services_, &ClientSide, std::move(loadingKey), std::move(sessionName), 0, false, joinMode);
}

tasks::Task<bool> FusionSessionStart::FailRoomStart(std::string failureKey) {
    return RunFailRoomStart(services_, std::move(failureKey));
}

tasks::Task<std::optional<std::string>> FusionSessionStart::RunCreateRoom(std::shared_ptr<Services> services,
                                                                          std::string trimmedName, int maxPlayers,
                                                                          bool isPublic) {
    Log::Info("room name." + trimmedName);
    if (Text::IsNullOrWhiteSpace(trimmedName)) {
        Log::Warning("Please enter a room name.");
        services->setLastFailure(RoomStartFailureSnapshot::InvalidRequest("CreateRoom", "Room name was empty."),
                                 services->lifecycle->Runner());
        co_return std::nullopt;
    }
    int gameplayMax = ClampGameplayMaxPlayers(maxPlayers);
    FusionRoomMetadata& metadata = *services->metadata;
    metadata.Name = trimmedName;
    metadata.IsPublic = isPublic;
    metadata.GameState = GameState::Lobby;
    metadata.GameplayMaxPlayers = gameplayMax;
    std::string sessionName = isPublic ? trimmedName : CreateRoomCode();
    metadata.Code = isPublic ? std::string() : sessionName;
    if (services->prepareRecord) services->prepareRecord(sessionName, RoomJoinMode::Player, true);

    bool started = co_await RunStart(services, &HostSide, "Loading_CreatingRoom", sessionName, gameplayMax, isPublic,
                                     RoomJoinMode::Player);
    Checked(services);
    if (!started) {
        if (services->clearRecord) services->clearRecord();
        co_return std::nullopt;
    }
    co_return services->metadata->Code.value_or(std::string());
}

tasks::Task<bool> FusionSessionStart::RunStart(std::shared_ptr<Services> services, const Side* side,
                                               std::string loadingKey, std::string sessionName, int gameplayMaxPlayers,
                                               bool isPublic, RoomJoinMode joinMode) {
    // An error no step expects (the main menu's readiness faulted, the
    // runner life cycle is gone) goes on to the room flow; the overlay must
    // not stay up over the menu.
    try {
        bool started = co_await RunStartSteps(services, side, std::move(loadingKey), std::move(sessionName),
                                              gameplayMaxPlayers, isPublic, joinMode);
        co_return started;
    } catch (const OperationCanceledException&) {
        throw;
    } catch (...) {
        if (services->owner) services->presentation->HideLoading(0);
        throw;
    }
}

tasks::Task<bool> FusionSessionStart::RunStartSteps(std::shared_ptr<Services> services, const Side* sidePtr,
                                                    std::string loadingKey, std::string sessionName,
                                                    int gameplayMaxPlayers, bool isPublic, RoomJoinMode joinMode) {
    const Side& side = *sidePtr;
    services->clearLastFailure();
    services->presentation->ShowLoading(GameText::Get(loadingKey));
    co_await services->lifecycle->WaitForPendingMainMenuReady();
    Checked(services);
    if (!side.host && services->prepareRecord) services->prepareRecord(sessionName, joinMode, false);

    engine::Ref<net::NetworkRunner> target = &services->lifecycle->EnsureRunner();
    net::AuthenticationValues authentication;
    std::exception_ptr authError;
    try {
        authentication = co_await services->lifecycle->GetAuthenticationValues(target.Get());
    } catch (...) {
        authError = std::current_exception();
    }
    Checked(services);
    if (authError) {
        Log::Error("[FusionRoomFlow] Network authentication was not prepared for the room start.");
        Log::Exception(authError);
        services->setLastFailure(
            RoomStartFailureSnapshot(RoomStartFailureReason::AuthenticationFailed, side.authOperation, sessionName,
                                     joinMode, net::ShutdownReason::Ok, Describe(authError), RegionOf(target.Get())),
            target.Get());
        bool failed = co_await RunFailRoomStart(services, side.failureKey);
        co_return failed;
    }

    if (side.host) {
        services->presentation->SetLoadingMessage(GameText::Get("Loading_ConnectingServer"));
    } else {
        Log::Info(Format("[FusionRoomFlow] Client starting room join. Room='{0}', JoinMode={1}.", sessionName,
                         ToString(joinMode)));
    }

    std::vector<std::uint8_t> token =
        services->createConnectionToken
            ? services->createConnectionToken(joinMode)
            : ReconnectTokenCodec::Encode(joinMode, ReconnectTokenCodec::CreateResumeId());
    FusionRoomStartRequest request =
        side.host ? HostRequest(sessionName, gameplayMaxPlayers, isPublic) : ClientRequest(sessionName, joinMode);
    net::StartGameArgs args =
        side.host ? HostStartArgs(sessionName, gameplayMaxPlayers, isPublic, services->maxSpectators,
                                  services->lobbySceneBuildIndex, authentication, token)
                  : ClientStartArgs(sessionName, services->lobbySceneBuildIndex, authentication, token);
    if (services->applyPlayerUniqueId) services->applyPlayerUniqueId();
    FusionRoomDiagnostics::LogRoomStart(side.startingStage, &request, target.Get(), TokenDecodes(token));

    net::StartGameResult result;
    std::exception_ptr startError;
    try {
        result = co_await services->lifecycle->StartGame(request, std::move(args), token);
    } catch (...) {
        startError = std::current_exception();
    }
    Checked(services);
    if (startError || !result.Ok) {
        RoomStartFailureSnapshot failure;
        if (startError) {
            Log::Exception(startError, "[FusionRoomFlow] Room start failed");
            services->lifecycle->MarkAuthenticationRefreshIfNeeded(startError);
            failure = RoomStartFailureSnapshot::FromException(side.startOperation, sessionName, joinMode, startError,
                                                              RegionOf(target.Get()));
        } else {
            Log::Error(side.failureLog + net::ToString(result.ShutdownReason));
            services->lifecycle->MarkAuthenticationRefreshIfNeeded(result.ShutdownReason);
            failure = RoomStartFailureSnapshot::FromShutdownReason(side.startOperation, sessionName, joinMode,
                                                                   result.ShutdownReason, RegionOf(target.Get()));
        }
        services->setLastFailure(failure, target.Get());
        bool failed = co_await RunFailRoomStart(services, side.failureKey);
        co_return failed;
    }

    auto markRoomSessionStarted = [&services] {
        if (services->markRoomSessionStarted) {
            services->markRoomSessionStarted();
        } else {
            services->lifecycle->MarkRoomSessionStarted();
        }
    };
    if (side.host) {
        services->presentation->SetLoadingMessage(GameText::Get("Loading_RoomCreatedLoadingLobby"));
        markRoomSessionStarted();
        if (services->setCurrentRoomGameState) services->setCurrentRoomGameState(GameState::Lobby);
        services->clearLastFailure();
        FusionRoomDiagnostics::LogRoomStartSuccess("Host created room", &request, services->lifecycle->Runner());
        Log::Info(isPublic ? "Created public room: " + sessionName : "Created private room. Code: " + sessionName);
        AppsFlyerEvents::RoomCreated(isPublic, gameplayMaxPlayers);
        co_return true;
    }

    services->clearLastFailure();
    net::NetworkRunner* runner = services->lifecycle->Runner();
    FusionRoomDiagnostics::LogRoomStartSuccess("Client joined room", &request, runner);
    std::string connectionType = runner ? net::ToString(runner->CurrentConnectionType()) : std::string();
    Log::Info("[FusionRoomFlow] Client successfully joined room. Room='" + sessionName + "', " +
              Format("JoinMode={0}, ConnectionType={1}.", ToString(joinMode), connectionType));
    if (runner && runner->CurrentConnectionType() != net::ConnectionType::Direct)
        Log::Warning("[FusionRoomFlow] The room is reached through the relay; a quick rejoin is not possible after a "
                     "cloud time-out.");
    markRoomSessionStarted();
    AppsFlyerEvents::RoomJoined(Text::ToLower(ToString(joinMode)));
    co_return true;
}

tasks::Task<bool> FusionSessionStart::RunFailRoomStart(std::shared_ptr<Services> services, std::string failureKey) {
    services->presentation->SetLoadingMessage(GameText::Get(failureKey));
    services->presentation->HideLoading(FailureHideDelaySeconds);
    if (services->resetRunner) co_await services->resetRunner();
    co_return false;
}

std::string FusionSessionStart::CreateRoomCode() {
    return SecureRandom::Code(RoomCodeLength, RoomCodeAlphabet);
}

int FusionSessionStart::ClampGameplayMaxPlayers(int maxPlayers) {
    return std::clamp(maxPlayers, MinGameplayPlayers, MaxGameplayPlayers);
}

int FusionSessionStart::TotalCapacity(int gameplayMaxPlayers, int maxSpectators) {
    return std::max(1, gameplayMaxPlayers + std::max(0, maxSpectators));
}

std::string FusionSessionStart::NormalizeRoomCode(std::string_view code) { return Text::ToUpper(Text::Trim(code)); }

std::string FusionSessionStart::HostRequestKey(bool isPublic, int maxPlayersAsPassed, std::string_view trimmedName) {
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
    args.PlayerCount = TotalCapacity(gameplayMaxPlayers, maxSpectators);
    args.IsOpen = true;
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
    args.EnableClientSessionCreation = false;
    args.AuthValues = std::move(authentication);
    args.ConnectionToken = std::move(connectionToken);
    args.Scene = net::SceneRef::FromIndex(lobbySceneBuildIndex);
    return args;
}

}  // namespace hs
