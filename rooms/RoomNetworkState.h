#pragma once

#include <cstdint>
#include <string>

#include "platform/net/NetworkBehaviour.h"
#include "platform/net/NetworkTypes.h"

namespace hs {

struct RoomNetworkStateBlock {
    net::NetworkString<32> RoomName;
    net::NetworkString<16> RoomCode;
    net::NetworkBool IsPublic;
    std::int32_t MaxPlayers = 0;
};
static_assert(net::WordCount<RoomNetworkStateBlock>() == 52);

// The room's identity shared with every peer: written once by the host
// before the spawn, read by the lobby screen.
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
};

}  // namespace hs
