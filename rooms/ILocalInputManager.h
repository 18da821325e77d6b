#pragma once

#include "foundation/GameTypes.h"

namespace hs::engine {
class GameObject;
}
namespace hs::net {
class NetworkInput;
class NetworkObject;
}  // namespace hs::net

namespace hs {

// What the room side asks of its peer's input manager, which belongs to the
// player's subsystem: the registry binds it to the local player, fills the
// runner's input poll from it and suspends or resets it, without knowing the
// player's classes.
class ILocalInputManager {
public:
    virtual ~ILocalInputManager() = default;

    virtual void SetMode(InputMode mode) = 0;
    // Binds the local player's object; rebinding drops the previous one.
    virtual void OnPlayerJoined(net::NetworkObject* playerObject) = 0;
    // This tick's record, built from the local controls and camera.
    virtual void WriteNetworkInput(net::NetworkInput& sink) = 0;
    // After a record went out: the one-tick presses are spent.
    virtual void OnNetworkInputSubmitted() = 0;
    virtual bool IsNetworkInputSuspended() const = 0;
    // A change clears all gameplay input.
    virtual void SetNetworkInputSuspended(bool suspended) = 0;
    // After a runner shut down: unbound, nothing held, nothing suspended.
    virtual void ResetForNetworkSession() = 0;
};

// Where the registry finds the World's input manager, or makes one.
class ILocalInputManagerSource {
public:
    virtual ~ILocalInputManagerSource() = default;
    virtual ILocalInputManager* Find() const = 0;
    virtual ILocalInputManager* AddTo(engine::GameObject& owner) const = 0;
};

}  // namespace hs
