/*
 * Turns each kind of room start into two things, a request key and an operation to run later, and
 * hands both to the flow's BeginRoomStart with a fallback result. The three join calls differ only
 * in session name, loading text and join mode, so they share BeginClientRoomStart; hosting has its
 * own path because its result is a room code. Each start gets its own FusionSessionStart, which
 * reaches back into the flow through the callbacks that ServicesOf builds.
 */
#include "rooms/FusionRoomFlowStarts.h"

#include <memory>
#include <utility>

#include "platform/core/Text.h"

namespace hs {

FusionSessionStart::Services FusionRoomFlowStarts::ServicesOf(FusionRoomFlow& flow) {
    // The callbacks below hold this reference instead of a raw pointer and test it on each call,
    // because a start can still be running when the flow has gone.
    engine::Ref<FusionRoomFlow> self(&flow);
    FusionSessionStart::Services services;
    services.owner = &flow;
    services.lifecycle = flow.RunnerLifecycle();
    services.presentation = flow.Presentation();
    services.metadata = &flow.Metadata();
    services.maxSpectators = flow.maxSpectators;
    services.lobbySceneBuildIndex = flow.lobbySceneBuildIndex;
    services.setLastFailure = [self](const RoomStartFailureSnapshot& failure, net::NetworkRunner* runner) {
        if (self) self->SetLastRoomStartFailure(failure, runner);
    };
    services.clearLastFailure = [self] {
        if (self) self->ClearLastRoomStartFailure();
    };
    // With the flow gone, a finished task is returned, so a start that awaits the reset carries on
    // instead of awaiting an invalid task.
    services.resetRunner = [self]() -> tasks::Task<void> {
        if (!self) return tasks::CompletedTask();
        return self->ShutdownRunnerRoutine(net::ShutdownReason::Ok, RunnerShutdownIntent::Normal);
    };
    services.setCurrentRoomGameState = [self](GameState state) { return self && self->SetCurrentRoomGameState(state); };
    return services;
}

tasks::Task<std::optional<std::string>> FusionRoomFlowStarts::CreateRoom(FusionRoomFlow& flow, std::string roomName,
                                                                         int maxPlayers, bool isPublic) {
    std::string trimmed = Text::Trim(roomName);
    // Key and operation use the same trimmed name, so " Den " and "Den" with equal settings count
    // as the same request.
    std::string key = FusionSessionStart::HostRequestKey(isPublic, maxPlayers, trimmed);
    auto starts = std::make_shared<FusionSessionStart>(ServicesOf(flow));
    // The captures are copies because the operation may run after this call has returned; the
    // shared pointer keeps the session start alive with it.
    std::function<tasks::Task<std::optional<std::string>>()> operation = [starts, trimmed, maxPlayers, isPublic] {
        return starts->CreateRoomRoutine(trimmed, maxPlayers, isPublic);
    };
    return flow.BeginRoomStart<std::optional<std::string>>(std::move(key), std::move(operation), std::nullopt);
}

tasks::Task<bool> FusionRoomFlowStarts::JoinRoomByCode(FusionRoomFlow& flow, std::string code) {
    // Normalizing comes before the key is built, so "ab12 " and "AB12" give one key and look for
    // one session.
    return BeginClientRoomStart(flow, FusionSessionStart::NormalizeRoomCode(code), "Loading_CheckingRoomCode",
                                RoomJoinMode::Player);
}

tasks::Task<bool> FusionRoomFlowStarts::JoinPublicRoomByName(FusionRoomFlow& flow, std::string sessionName) {
    return BeginClientRoomStart(flow, std::move(sessionName), "Loading_JoiningRoom", RoomJoinMode::Player);
}

tasks::Task<bool> FusionRoomFlowStarts::JoinPublicRoomByNameAsSpectator(FusionRoomFlow& flow,
                                                                        std::string sessionName) {
    return BeginClientRoomStart(flow, std::move(sessionName), "Loading_JoiningSpectator", RoomJoinMode::Spectator);
}

tasks::Task<bool> FusionRoomFlowStarts::BeginClientRoomStart(FusionRoomFlow& flow, std::string sessionName,
                                                             std::string loadingKey, RoomJoinMode joinMode) {
    // The join mode is part of the key's input, while the loading text is not.
    std::string key = FusionSessionStart::ClientRequestKey(joinMode, sessionName);
    auto starts = std::make_shared<FusionSessionStart>(ServicesOf(flow));
    std::function<tasks::Task<bool>()> operation = [starts, sessionName, loadingKey, joinMode] {
        return starts->StartClientSession(sessionName, loadingKey, joinMode);
    };
    return flow.BeginRoomStart<bool>(std::move(key), std::move(operation), false);
}

}  // namespace hs
