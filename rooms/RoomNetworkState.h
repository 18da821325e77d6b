#pragma once

#include <cstdint>
#include <string>

#include "platform/net/NetworkBehaviour.h"
#include "platform/net/NetworkTypes.h"
#include "platform/net/Rpc.h"

namespace hs {

struct RoomNetworkStateBlock {
    net::NetworkString<32> RoomName;
    net::NetworkString<16> RoomCode;
    net::NetworkBool IsPublic;
    std::int32_t MaxPlayers = 0;
};
static_assert(net::WordCount<RoomNetworkStateBlock>() == 52);

// The room's identity shared with every peer: written once by the host
// before the spawn, read by the lobby screen. It also carries the two
// leave messages of the room: a client's leave by choice, and the host's.
class RoomNetworkState final : public net::NetworkBehaviourWithState<RoomNetworkStateBlock> {
public:
    // Each throws InvalidOperationException naming the property before the spawn.
    std::string RoomName() const;
    std::string RoomCode() const;
    bool IsPublic() const;
    int MaxPlayers() const;

    // Host, in the before-spawn step: texts are cut to their capacity.
    void SetRoomName(const std::string& name);
    void SetRoomCode(const std::string& code);
    void SetIsPublic(bool isPublic);
    void SetMaxPlayers(int maxPlayers);

    // A client leaving by choice: the host frees its place at once rather
    // than keeping it for a reconnect. Who leaves is the sender the cloud
    // stamped, never something the message says.
    net::Rpc<> RPC_RequestLeaveRoom{*this,
                                    "RPC_RequestLeaveRoom",
                                    net::RpcSources::All,
                                    net::RpcTargets::StateAuthority,
                                    [this](const net::RpcInfo& info) { OnLeaveRequested(info); },
                                    net::RpcOptions{false, true, false}};
    // The host is leaving: every client ends the room with the host-left text.
    net::Rpc<> RPC_HostLeftRoom{*this,
                                "RPC_HostLeftRoom",
                                net::RpcSources::StateAuthority,
                                net::RpcTargets::All,
                                [this](const net::RpcInfo& info) { OnHostLeft(info); },
                                net::RpcOptions{false, true, false}};

private:
    void OnLeaveRequested(const net::RpcInfo& info);
    void OnHostLeft(const net::RpcInfo& info);
};

}  // namespace hs
