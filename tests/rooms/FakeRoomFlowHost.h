/*
 * Stands in for the room flow when a class that depends on IRoomFlowHost is tested by itself. A
 * test fills in the public fields, the getters hand them out, and the recording methods leave the
 * last failure, the number of resets and the reconnect record to be read back. Resetting the
 * runner and marking the session started are passed on to the life cycle, so a test that reaches
 * them has to set one.
 */
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/Ref.h"
#include "platform/net/NetworkRunner.h"
#include "rooms/FusionRoomMetadata.h"
#include "rooms/FusionRoomPresentation.h"
#include "rooms/FusionRunnerLifecycle.h"
#include "rooms/IRoomFlowHost.h"
#include "rooms/RoomStartFailureSnapshot.h"
#include "rooms/RunnerShutdownIntent.h"

namespace hs::test {

// The room flow's part for a collaborator tested alone: a room of the test's
// choosing, and what the collaborator did to the flow kept for the test.
struct FakeRoomFlowHost : IRoomFlowHost {
    // Without a life cycle the runner is this one.
    engine::Ref<net::NetworkRunner> runner;
    std::shared_ptr<FusionRunnerLifecycle> lifecycle;
    FusionRoomPresentation* presentation = nullptr;
    FusionRoomMetadata metadata;
    std::vector<std::pair<Vector3, Quaternion>> spawnPoints;
    int maxSpectators = 4;
    int lobbySceneBuildIndex = 1;

    RoomStartFailureSnapshot failure;
    int resets = 0;
    // "<session>|host" or "<session>|client" while a record is prepared.
    std::string record;

    // A life cycle that is set wins even while its own runner is null; the runner field is then
    // not looked at.
    net::NetworkRunner* Runner() const override { return lifecycle ? lifecycle->Runner() : runner.Get(); }
    FusionRoomMetadata& Metadata() override { return metadata; }
    std::vector<std::pair<Vector3, Quaternion>> SpawnPoints() const override { return spawnPoints; }
    const std::shared_ptr<FusionRunnerLifecycle>& RunnerLifecycle() const override { return lifecycle; }
    FusionRoomPresentation* Presentation() const override { return presentation; }
    int MaxSpectators() const override { return maxSpectators; }
    int LobbySceneBuildIndex() const override { return lobbySceneBuildIndex; }
    // Keeps just the latest snapshot and drops the runner it came with.
    void SetLastRoomStartFailure(const RoomStartFailureSnapshot& f, net::NetworkRunner*) override { failure = f; }
    void ClearLastRoomStartFailure() override { failure = {}; }
    // Reports success but leaves metadata.GameState as it is, so a test that needs another state
    // writes the field itself.
    bool SetCurrentRoomGameState(GameState) override { return true; }
    // The metadata is already reset when the shutdown starts, and the caller waits on the
    // shutdown's own task.
    tasks::Task<void> ResetRunnerAfterFailedStart() override {
        ++resets;
        metadata.Reset();
        return lifecycle->Shutdown(net::ShutdownReason::Ok, RunnerShutdownIntent::Normal);
    }
    void PrepareReconnectRecord(const std::string& sessionName, RoomJoinMode, bool asHost) override {
        record = sessionName + (asHost ? "|host" : "|client");
    }
    void ClearReconnectRecord() override { record.clear(); }
    // A new resume id goes into each token, so a test that wants to present the same identity
    // twice must keep the bytes.
    std::vector<std::uint8_t> CreateConnectionToken(RoomJoinMode joinMode) override {
        return ReconnectTokenCodec::Encode(joinMode, ReconnectTokenCodec::CreateResumeId());
    }
    void ApplyPlayerUniqueId() override {}
    void MarkRoomSessionStarted() override { lifecycle->MarkRoomSessionStarted(); }
};

}  // namespace hs::test
