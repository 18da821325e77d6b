#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "platform/net/NetworkObject.h"
#include "platform/net/PeerMessage.h"
#include "platform/net/WireArchive.h"

namespace hs::net::peer {

// An RPC call: object, behaviour, RPC number, the tick whose state it
// follows, then the arguments (RpcArgs), which end the message.
struct RpcHeader {
    static constexpr Kind Id = Kind::Rpc;
    NetworkId Object = 0;
    std::uint16_t Behaviour = 0;
    std::uint16_t Rpc = 0;
    std::int32_t Tick = 0;
};

template <typename A, typename H>
void Serialize(A& a, H& h) requires std::is_same_v<std::remove_const_t<H>, RpcHeader> {
    a.U32(h.Object);
    a.U16(h.Behaviour);
    a.U16(h.Rpc);
    a.I32(h.Tick);
    a.Check(h.Tick >= 0);
}

Bytes EncodeRpc(const RpcHeader& header, std::span<const std::uint8_t> args);
// The header, with `reader` left at the arguments.
std::optional<RpcHeader> DecodeRpc(WireReader& reader);

}  // namespace hs::net::peer
