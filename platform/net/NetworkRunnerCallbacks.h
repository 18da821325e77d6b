/*
 * Defines how a NetworkRunner reports to the app: a receiver derives from the interface and
 * overrides callbacks, and small value types carry their arguments. Receivers are registered
 * through the runner's AddCallbacks. Most callbacks only inform, while OnConnectRequest also takes
 * an answer back through the request object it is handed.
 */
#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "platform/net/NetworkInput.h"
#include "platform/net/PlayerRef.h"
#include "platform/net/SessionInfo.h"
#include "platform/net/ShutdownReason.h"

namespace hs::net {

// Declared only, since NetworkRunner.h includes this header and references need no full type.
class NetworkRunner;
class NetworkObject;

// A join the host may accept or refuse, at once, in the callback. Neither
// call accepts it.
class NetworkConnectRequest {
public:
    // The last call wins: Accept after Refuse leaves the request accepted.
    void Accept() { answer_ = Answer::Accepted; }
    void Refuse() { answer_ = Answer::Refused; }
    // False for an unanswered request too, so only IsAnswered tells silence from acceptance.
    bool IsRefused() const { return answer_ == Answer::Refused; }
    bool IsAnswered() const { return answer_ != Answer::None; }
    std::string RemoteAddress = "relay";

private:
    enum class Answer { None, Accepted, Refused };
    Answer answer_ = Answer::None;
};

struct NetAddress {
    std::string Address;
};
struct SimulationMessage {};
struct ReliableKey {
    std::int32_t Value = 0;
};
struct HostMigrationToken {};

// The runner's 19 callbacks, on the main thread of the runner's World. Every
// operation has an empty default, so a receiver overrides what it needs.
class INetworkRunnerCallbacks {
public:
    // The runner keeps plain pointers, so a receiver must be taken out with RemoveCallbacks before
    // it is destroyed.
    virtual ~INetworkRunnerCallbacks() = default;
    virtual void OnObjectExitAOI(NetworkRunner&, NetworkObject&, PlayerRef) {}
    virtual void OnObjectEnterAOI(NetworkRunner&, NetworkObject&, PlayerRef) {}
    virtual void OnPlayerJoined(NetworkRunner&, PlayerRef) {}
    virtual void OnPlayerLeft(NetworkRunner&, PlayerRef) {}
    virtual void OnShutdown(NetworkRunner&, ShutdownReason) {}
    virtual void OnDisconnectedFromServer(NetworkRunner&, NetDisconnectReason) {}
    // The token is a view that owns no bytes; a receiver that needs it after the callback must
    // copy it.
    virtual void OnConnectRequest(NetworkRunner&, NetworkConnectRequest&, std::span<const std::uint8_t> /*token*/) {}
    virtual void OnConnectFailed(NetworkRunner&, const NetAddress&, NetConnectFailedReason) {}
    virtual void OnUserSimulationMessage(NetworkRunner&, const SimulationMessage&) {}
    virtual void OnReliableDataReceived(NetworkRunner&, PlayerRef, ReliableKey, std::span<const std::uint8_t>) {}
    virtual void OnReliableDataProgress(NetworkRunner&, PlayerRef, ReliableKey, float) {}
    virtual void OnInput(NetworkRunner&, NetworkInput&) {}
    virtual void OnInputMissing(NetworkRunner&, PlayerRef, NetworkInput&) {}
    virtual void OnConnectedToServer(NetworkRunner&) {}
    virtual void OnSessionListUpdated(NetworkRunner&, const std::vector<SessionInfo>&) {}
    virtual void OnCustomAuthenticationResponse(NetworkRunner&, const std::map<std::string, std::string>&) {}
    virtual void OnHostMigration(NetworkRunner&, const HostMigrationToken&) {}
    virtual void OnSceneLoadDone(NetworkRunner&) {}
    virtual void OnSceneLoadStart(NetworkRunner&) {}
};

}  // namespace hs::net
