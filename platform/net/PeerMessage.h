#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "platform/net/Wire.h"

// Messages between runners, carried inside cloud relays: state (Snapshot),
// input (InputMessage) and RPC calls (RpcHeader). The first byte is the
// message's kind, its id on the wire; the second the version of the layout.
namespace hs::net::peer {

inline constexpr std::uint8_t Version = 1;
enum class Kind : std::uint8_t { Snapshot = 1, Input = 2, Rpc = 3 };

// The kind of a payload, if it has our version.
std::optional<Kind> PeekKind(std::span<const std::uint8_t> bytes);
void WriteKind(WireWriter& w, Kind kind);
// Reads the kind and version; false (the reader failed) unless they are these.
bool ReadKind(WireReader& r, Kind kind);

}  // namespace hs::net::peer
