#pragma once

#include <optional>

#include "platform/core/Quaternion.h"
#include "platform/core/Vector3.h"
#include "platform/net/NetworkBehaviour.h"
#include "platform/net/NetworkTypes.h"

namespace hs::net {

struct NetworkCharacterControllerState {
    Vector3 Velocity;
    NetworkBool Grounded;
};
static_assert(WordCount<NetworkCharacterControllerState>() == 4);

// The networked side of a character: its velocity and grounded flag, written
// by the host and read on every peer, and a teleport. The object's pose
// replicates with the object. It works while its object is inactive; the
// game moves the capsule itself and writes velocity and grounded.
class NetworkCharacterController final : public NetworkBehaviourWithState<NetworkCharacterControllerState> {
public:
    Vector3 Velocity() const { return Net().Velocity; }
    void SetVelocity(Vector3 velocity) { NetWrite().Velocity = velocity; }
    bool Grounded() const { return Net().Grounded; }
    void SetGrounded(bool grounded) { NetWrite().Grounded = grounded; }

    // Host: moves the object at once, keeping what is not given, and stops it.
    void Teleport(std::optional<Vector3> position = {}, std::optional<Quaternion> rotation = {});
};

}  // namespace hs::net
