#pragma once

#include <optional>
#include <tuple>

#include "platform/core/Quaternion.h"
#include "platform/core/Vector3.h"
#include "platform/net/NetworkBehaviour.h"
#include "platform/net/NetworkTypes.h"
#include "platform/physics/CharacterController.h"

namespace hs::net {

struct NetworkCharacterControllerState {
    Vector3 Velocity;
    NetworkBool Grounded;
};
static_assert(WordCount<NetworkCharacterControllerState>() == 4);

// The networked side of a character capsule: its velocity and grounded
// flag, written by the host and read on every peer, and a teleport. The
// object's pose replicates with the object. The game moves the capsule
// (Controller()->Move) and writes velocity and grounded; all of it works
// while the object is inactive.
class NetworkCharacterController final : public NetworkBehaviourWithState<NetworkCharacterControllerState> {
public:
    using RequiredComponents = std::tuple<physics::CharacterController>;

    // The capsule on the same object.
    physics::CharacterController* Controller() const { return GetComponent<physics::CharacterController>(); }

    Vector3 Velocity() const { return Net().Velocity; }
    // A non-finite velocity is stored as zero.
    void SetVelocity(Vector3 velocity);
    bool Grounded() const { return Net().Grounded; }
    void SetGrounded(bool grounded) { NetWrite().Grounded = grounded; }

    // Host: moves the object at once, keeping what is not given, and stops
    // it. A non-finite position or rotation is refused (nothing moves).
    void Teleport(std::optional<Vector3> position = {}, std::optional<Quaternion> rotation = {});
};

}  // namespace hs::net
