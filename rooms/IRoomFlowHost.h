#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "foundation/GameTypes.h"
#include "platform/core/Quaternion.h"
#include "platform/core/Vector3.h"
#include "platform/tasks/Task.h"
#include "rooms/ReconnectTokenCodec.h"

namespace hs::net {
class NetworkRunner;
}

namespace hs {

class FusionRoomMetadata;
class FusionRoomPresentation;
class FusionRunnerLifecycle;
class RoomStartFailureSnapshot;

// What the room flow gives the collaborators that work inside it: the
// player registry reads the room through it and a room start acts on the
// flow through it. The room flow implements it; tests fake it. It outlives
// the collaborators given it.
class IRoomFlowHost {
public:
    virtual ~IRoomFlowHost() = default;

    // --- The room.
    virtual net::NetworkRunner* Runner() const = 0;
    virtual FusionRoomMetadata& Metadata() = 0;
    // World positions and rotations of the scene's spawn markers, in the
    // order the scene yields them.
    virtual std::vector<std::pair<Vector3, Quaternion>> SpawnPoints() const = 0;

    // --- What a room start uses.
    virtual const std::shared_ptr<FusionRunnerLifecycle>& RunnerLifecycle() const = 0;
    virtual FusionRoomPresentation* Presentation() const = 0;
    virtual int MaxSpectators() const = 0;
    virtual int LobbySceneBuildIndex() const = 0;
    virtual void SetLastRoomStartFailure(const RoomStartFailureSnapshot& failure, net::NetworkRunner* runner) = 0;
    virtual void ClearLastRoomStartFailure() = 0;
    virtual bool SetCurrentRoomGameState(GameState state) = 0;
    // The runner reset of a failed start, called directly: the start
    // already holds the runner transition gate.
    virtual tasks::Task<void> ResetRunnerAfterFailedStart() = 0;

    // --- The reconnect record of the room being entered.
    virtual void PrepareReconnectRecord(const std::string& sessionName, RoomJoinMode joinMode, bool asHost) = 0;
    virtual void ClearReconnectRecord() = 0;
    virtual std::vector<std::uint8_t> CreateConnectionToken(RoomJoinMode joinMode) = 0;
    // Throws when the active record's player id is not usable.
    virtual void ApplyPlayerUniqueId() = 0;
    virtual void MarkRoomSessionStarted() = 0;
};

}  // namespace hs
