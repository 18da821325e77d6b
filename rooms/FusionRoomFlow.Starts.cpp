/*
 * Turns the menus' create and join calls into room starts. Each call builds a request key and an
 * operation on a shared FusionSessionStart, then passes both to BeginRoomStart, which runs the
 * operation once it holds the runner gate. The methods at the end are what such a start calls back
 * on the flow for: resetting the runner, and the reconnect record with its token and player id.
 */
#include <memory>
#include <utility>

#include "platform/core/Text.h"
#include "rooms/FusionRoomFlow.h"
#include "rooms/FusionSessionStart.h"

namespace hs {

tasks::Task<std::optional<std::string>> FusionRoomFlow::CreateRoom(std::string roomName, int maxPlayers,
                                                                   bool isPublic) {
    // The trimmed name goes into both the key and the operation, so "Den" and " Den " are one
    // request.
    std::string trimmed = Text::Trim(roomName);
    std::string key = FusionSessionStart::HostRequestKey(isPublic, maxPlayers, trimmed);
    // The operation holds a share of this object and is itself kept by CompleteRoomStart, so the
    // object outlives the whole start.
    auto starts = std::make_shared<FusionSessionStart>(*this, *this);
    std::function<tasks::Task<std::optional<std::string>>()> operation = [starts, trimmed, maxPlayers, isPublic] {
        return starts->CreateRoomRoutine(trimmed, maxPlayers, isPublic);
    };
    return BeginRoomStart<std::optional<std::string>>(std::move(key), std::move(operation), std::nullopt);
}

tasks::Task<bool> FusionRoomFlow::JoinRoomByCode(std::string code) {
    return BeginClientRoomStart(FusionSessionStart::NormalizeRoomCode(code), "Loading_CheckingRoomCode",
                                RoomJoinMode::Player);
}

void FusionRoomFlow::JoinPrivateRoomByCodeFromUI(ui::InputField* input, std::function<void(bool)> onResult) {
    // Captures onResult by reference, so it may be used only before onResult is moved into the
    // coroutine below.
    auto answer = [&onResult](bool result) {
        if (onResult) onResult(result);
    };
    if (!input) {
        answer(false);
        return;
    }
    std::string code = FusionSessionStart::NormalizeRoomCode(input->text());
    if (code.empty()) {
        Log::Warning("Room code is empty.");
        answer(false);
        return;
    }
    tasks::FireAndForget(RunJoinPrivateRoomByCode(Self(this), std::move(code), std::move(onResult)),
                         "Join private room by code");
}

tasks::Task<void> FusionRoomFlow::RunJoinPrivateRoomByCode(Self self, std::string code,
                                                           std::function<void(bool)> onResult) {
    bool joined = false;
    try {
        joined = co_await self->JoinRoomByCode(std::move(code));
    } catch (...) {
        // The caller still hears an answer.
        Log::Exception(std::current_exception(), "Joining a private room by code failed");
    }
    // The flow may be gone after the wait, so from here on only locals and the callback are used.
    Log::Info(std::string("is success ") + (joined ? "True" : "False"));
    if (onResult) onResult(joined);
}

tasks::Task<bool> FusionRoomFlow::JoinPublicRoomByName(std::string sessionName) {
    return BeginClientRoomStart(std::move(sessionName), "Loading_JoiningRoom", RoomJoinMode::Player);
}

tasks::Task<bool> FusionRoomFlow::JoinPublicRoomByNameAsSpectator(std::string sessionName) {
    return BeginClientRoomStart(std::move(sessionName), "Loading_JoiningSpectator", RoomJoinMode::Spectator);
}

tasks::Task<bool> FusionRoomFlow::BeginClientRoomStart(std::string sessionName, std::string loadingKey,
                                                       RoomJoinMode joinMode) {
    // The loading key is not part of the request key. A join by code and a public join that name
    // the same session, both as Player, therefore share one running start.
    std::string key = FusionSessionStart::ClientRequestKey(joinMode, sessionName);
    auto starts = std::make_shared<FusionSessionStart>(*this, *this);
    std::function<tasks::Task<bool>()> operation = [starts, sessionName, loadingKey, joinMode] {
        return starts->StartClientSession(sessionName, loadingKey, joinMode);
    };
    return BeginRoomStart<bool>(std::move(key), std::move(operation), false);
}

// --- What a start uses of the flow.

tasks::Task<void> FusionRoomFlow::ResetRunnerAfterFailedStart() {
    // Calls the routine directly because the failing start already holds the gate. ShutdownRunner
    // would queue for that gate, which is returned only when the start ends, and neither could
    // finish.
    return ShutdownRunnerRoutine(net::ShutdownReason::Ok, RunnerShutdownIntent::Normal);
}

// The resume id of the room's record goes into every start's token, so a
// rejoin after a drop or a restart reclaims the same place.
void FusionRoomFlow::PrepareReconnectRecord(const std::string& sessionName, RoomJoinMode joinMode, bool asHost) {
    reconnect_->PrepareRecord(sessionName, joinMode, asHost);
}

void FusionRoomFlow::ClearReconnectRecord() { reconnect_->ClearRecord(); }

std::vector<std::uint8_t> FusionRoomFlow::CreateConnectionToken(RoomJoinMode joinMode) {
    return reconnect_->CreateConnectionToken(joinMode);
}

void FusionRoomFlow::ApplyPlayerUniqueId() { FusionReconnectCoordinator::ApplyPlayerUniqueId(reconnect_->ActivePlayerUniqueId()); }

void FusionRoomFlow::MarkRoomSessionStarted() { reconnect_->MarkRoomSessionStarted(); }

}  // namespace hs
