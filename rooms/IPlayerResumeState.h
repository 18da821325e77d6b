#pragma once

#include <algorithm>
#include <cstdint>
#include <string>

#include "platform/core/Quaternion.h"
#include "platform/core/Vector3.h"

namespace hs::net {
class NetworkRunner;
}

namespace hs {

// The resume side of a networked player object (a gameplay player or a
// late-join spectator). The host's registry calls it on the object's state
// authority only; the object keeps the identity in its networked state.
class IPlayerResumeState {
public:
    virtual ~IPlayerResumeState() = default;

    virtual std::string OwnerUserKeyValue() const = 0;
    virtual std::string ResumeIdValue() const = 0;
    // From MarkDisconnectedForReconnect until MarkReconnected or InitializeReconnectIdentity.
    virtual bool IsDisconnectedForReconnect() const = 0;
    // At least 1 once initialised; one more after every reconnection.
    virtual std::int32_t ReconnectGeneration() const = 0;
    virtual void InitializeReconnectIdentity(const std::string& ownerUserKey, const std::string& resumeId) = 0;
    // Starts a grace deadline of that many seconds on the runner's tick.
    virtual void MarkDisconnectedForReconnect(net::NetworkRunner* runner, float graceSeconds) = 0;
    virtual void MarkReconnected() = 0;
    virtual bool HasReconnectGraceExpired(net::NetworkRunner* runner) const = 0;

    // The generation an initialised identity starts from: a resumed one keeps its own.
    static std::int32_t InitialGeneration(std::int32_t current) { return std::max<std::int32_t>(current, 1); }
};

// A late-join spectator's object, as the host's registry sees it.
class ILateJoinSpectator {
public:
    virtual ~ILateJoinSpectator() = default;
    // Host: tells the owner to leave now that the match is over.
    virtual void RequestPostMatchExit() = 0;
};

// What the registry asks of a gameplay player's object beyond its resume
// side. Spectator objects do not carry it, which is how the registry tells
// the two apart.
class IGameplayPlayerObject {
public:
    virtual ~IGameplayPlayerObject() = default;
    virtual bool IsHostPlayer() const = 0;
    // Host: the player leaves the round and watches (true on the host).
    virtual bool TrySetSpectator() = 0;
    // Host: an alive hider at the given lobby pose with the round's marks cleared.
    virtual bool ForceResetForLobby(Vector3 position, Quaternion rotation) = 0;
};

}  // namespace hs
