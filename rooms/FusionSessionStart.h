#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/GameTypes.h"
#include "platform/engine/Behaviour.h"
#include "platform/engine/Ref.h"
#include "platform/net/NetworkRunner.h"
#include "platform/tasks/Task.h"
#include "rooms/FusionRoomMetadata.h"
#include "rooms/FusionRoomPresentation.h"
#include "rooms/FusionRoomStartRequest.h"
#include "rooms/FusionRunnerLifecycle.h"
#include "rooms/IRoomFlowHost.h"
#include "rooms/ReconnectTokenCodec.h"
#include "rooms/RoomStartFailureSnapshot.h"

namespace hs {

// How a room is created as its host and joined as a client: the room code,
// the clamps, the start request and runner arguments, the loading texts on
// the way and what success and failure leave behind. The room flow runs
// these one at a time, holding its runner transition gate.
class FusionSessionStart {
public:
    static constexpr std::string_view RoomCodeAlphabet = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    static constexpr int RoomCodeLength = 6;
    static constexpr int MinGameplayPlayers = 2;
    static constexpr int MaxGameplayPlayers = 16;
    static constexpr float FailureHideDelaySeconds = 1.5f;

    // `owner` is the room flow's component; a start whose owner is gone
    // stops as cancelled and touches `host` no more.
    FusionSessionStart(engine::Behaviour& owner, IRoomFlowHost& host);

    // The room code of a private room, the empty text of a public one,
    // nothing on failure. `trimmedName` is already trimmed.
    tasks::Task<std::optional<std::string>> CreateRoomRoutine(std::string trimmedName, int maxPlayers, bool isPublic);
    tasks::Task<bool> StartHostSession(std::string sessionName, int gameplayMaxPlayers, bool isPublic);
    // `loadingKey` is the localisation key shown first.
    tasks::Task<bool> StartClientSession(std::string sessionName, std::string loadingKey, RoomJoinMode joinMode);
    // Shows the failure, hides the overlay 1.5 s later and resets the runner.
    tasks::Task<bool> FailRoomStart(std::string failureKey);

    // --- What the starts are built from.
    // Drawn from the secure random source: the code is all that keeps a
    // private room private.
    static std::string CreateRoomCode();
    static int ClampGameplayMaxPlayers(int maxPlayers);
    // The gameplay maximum plus the spectator places (negative counts as
    // none), never below 1.
    static int TotalCapacity(int gameplayMaxPlayers, int maxSpectators);
    // Trimmed and upper-cased, culture-independent.
    static std::string NormalizeRoomCode(std::string_view code);
    static std::string HostRequestKey(bool isPublic, int maxPlayersAsPassed, std::string_view trimmedName);
    static std::string ClientRequestKey(RoomJoinMode joinMode, std::string_view sessionName);

    static FusionRoomStartRequest HostRequest(std::string sessionName, int gameplayMaxPlayers, bool isPublic);
    static FusionRoomStartRequest ClientRequest(std::string sessionName, RoomJoinMode joinMode);
    static net::StartGameArgs HostStartArgs(const std::string& sessionName, int gameplayMaxPlayers, bool isPublic,
                                            int maxSpectators, int lobbySceneBuildIndex,
                                            net::AuthenticationValues authentication,
                                            std::vector<std::uint8_t> connectionToken);
    static net::StartGameArgs ClientStartArgs(const std::string& sessionName, int lobbySceneBuildIndex,
                                              net::AuthenticationValues authentication,
                                              std::vector<std::uint8_t> connectionToken);

private:
    struct Context;
    struct Side;
    static const Side HostSide;
    static const Side ClientSide;
    static tasks::Task<bool> RunStart(std::shared_ptr<Context> context, const Side* side, std::string loadingKey,
                                      std::string sessionName, int gameplayMaxPlayers, bool isPublic,
                                      RoomJoinMode joinMode);
    static tasks::Task<bool> RunStartSteps(std::shared_ptr<Context> context, const Side* side,
                                           std::string loadingKey, std::string sessionName, int gameplayMaxPlayers,
                                           bool isPublic, RoomJoinMode joinMode);
    static tasks::Task<std::optional<std::string>> RunCreateRoom(std::shared_ptr<Context> context,
                                                                 std::string trimmedName, int maxPlayers,
                                                                 bool isPublic);
    static tasks::Task<bool> RunFailRoomStart(std::shared_ptr<Context> context, std::string failureKey);

    std::shared_ptr<Context> context_;
};

}  // namespace hs
