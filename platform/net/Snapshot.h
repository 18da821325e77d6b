#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "platform/net/NetworkObject.h"
#include "platform/net/PeerMessage.h"
#include "platform/net/Wire.h"

// The host's state messages to its clients.
namespace hs::net::peer {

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

}  // namespace hs::net::peer
