#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "platform/net/NetworkObject.h"
#include "platform/net/Wire.h"

// Messages between runners, carried inside cloud relays. The first byte is
// the kind, the second the version of this layout.
namespace hs::net::peer {

inline constexpr std::uint8_t Version = 1;
enum class Kind : std::uint8_t { Snapshot = 1, Input = 2, Rpc = 3 };
inline constexpr std::size_t MaxObjects = 4096;
inline constexpr std::size_t MaxObjectWords = 16384;

using Words = std::shared_ptr<const std::vector<std::uint32_t>>;

struct ObjectState {
    bool SceneObject = false;
    std::int32_t Template = 0;  // template id of a spawned object
    std::int32_t InputAuthority = 0;
    Words State;
};

// Every live object of one tick, by id.
struct Snapshot {
    std::int32_t Tick = 0;
    std::map<NetworkId, ObjectState> Objects;
};

// The host's message to one client: `current` as changes against
// `baseline` (the client's last acknowledged tick), or whole without one.
// `echo` returns the client's latest input send time for its round trip.
Bytes EncodeSnapshot(const Snapshot* baseline, const Snapshot& current, double echo);
// Replaces the echo of an encoded state message, so that one encoding serves
// every client acknowledging the same tick.
void SetSnapshotEcho(Bytes& snapshot, double echo);

struct DecodedSnapshot {
    peer::Snapshot State;
    std::int32_t Baseline = 0;
    double Echo = 0;
};
// `findBaseline` gives the client's copy of a tick it acknowledged. Empty
// when the bytes are malformed or refer to a baseline or object it lacks.
std::optional<DecodedSnapshot> DecodeSnapshot(std::span<const std::uint8_t> bytes,
                                              const std::function<const Snapshot*(std::int32_t)>& findBaseline);

// A client's input message: its acknowledged tick, its send time, and the
// records of its last few ticks (newest last).
struct InputMessage {
    std::int32_t AckTick = 0;
    double SendTime = 0;
    std::vector<std::pair<std::int32_t, Bytes>> Records;
};
inline constexpr std::size_t MaxInputRecords = 8;
Bytes EncodeInput(const InputMessage& message);
std::optional<InputMessage> DecodeInput(std::span<const std::uint8_t> bytes);

// An RPC call: object, behaviour, RPC number, the tick whose state it
// follows, then the arguments.
struct RpcHeader {
    NetworkId Object = 0;
    std::uint16_t Behaviour = 0;
    std::uint16_t Rpc = 0;
    std::int32_t Tick = 0;
};
Bytes EncodeRpc(const RpcHeader& header, std::span<const std::uint8_t> args);
// The header, with `args` left at the arguments.
std::optional<RpcHeader> DecodeRpc(WireReader& reader);

// The kind of a payload, if it has our version.
std::optional<Kind> PeekKind(std::span<const std::uint8_t> bytes);

}  // namespace hs::net::peer
