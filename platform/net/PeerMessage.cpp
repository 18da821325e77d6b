/*
 * Writes and checks the kind and version bytes that open a peer message; PeekKind looks at raw
 * bytes, while ReadKind consumes them from a reader.
 */
#include "platform/net/PeerMessage.h"

namespace hs::net::peer {

std::optional<Kind> PeekKind(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < 2 || bytes[1] != Version) return std::nullopt;
    // These bounds repeat the range of Kind, so a new kind needs them widened.
    if (bytes[0] < 1 || bytes[0] > 3) return std::nullopt;
    return static_cast<Kind>(bytes[0]);
}

void WriteKind(WireWriter& w, Kind kind) {
    w.U8(static_cast<std::uint8_t>(kind));
    w.U8(Version);
}

bool ReadKind(WireReader& r, Kind kind) {
    if (r.U8() != static_cast<std::uint8_t>(kind) || r.U8() != Version) r.Fail();
    return r.Ok();
}

}  // namespace hs::net::peer
