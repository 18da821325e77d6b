#pragma once

namespace hs::net {
class NetworkObject;
}

namespace hs {

// The local camera's side of the room flow, which belongs to the player's
// subsystem: the facade binds the local player's camera rig (with its
// role) when the player is registered and drops the bindings when the
// runner shuts down, without knowing the player's classes.
class ILocalCameraBindings {
public:
    virtual ~ILocalCameraBindings() = default;
    virtual void BindLocalPlayer(net::NetworkObject* playerObject) const = 0;
    virtual void ResetLocalBindings() const = 0;
};

}  // namespace hs
