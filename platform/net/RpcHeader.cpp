/*
 * Puts an RPC message together as kind, version, header and raw arguments, and takes the front
 * apart again in the same order.
 */
#include "platform/net/RpcHeader.h"

namespace hs::net::peer {

Bytes EncodeRpc(const RpcHeader& header, std::span<const std::uint8_t> args) {
    WireWriter w;
    WriteKind(w, RpcHeader::Id);
    WriteArchive a(w);
    Serialize(a, header);
    w.Raw(args);
    return w.Take();
}

std::optional<RpcHeader> DecodeRpc(WireReader& r) {
    if (!ReadKind(r, RpcHeader::Id)) return std::nullopt;
    RpcHeader h;
    ReadArchive a(r);
    Serialize(a, h);
    // One check covers the fixed fields and the tick, which Serialize refuses when negative.
    if (!r.Ok()) return std::nullopt;
    return h;
}

}  // namespace hs::net::peer
