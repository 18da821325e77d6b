#pragma once

#include <cstdint>
#include <functional>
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

// Objects by id, kept as one sorted array: a decode builds the next tick's
// set in one pass over its baseline's, sharing the unchanged words.
class ObjectMap {
public:
    using Entry = std::pair<NetworkId, ObjectState>;
    using const_iterator = std::vector<Entry>::const_iterator;

    ObjectState& operator[](NetworkId id);
    const ObjectState* Find(NetworkId id) const;
    const ObjectState& at(NetworkId id) const;
    std::size_t count(NetworkId id) const { return Find(id) ? 1 : 0; }
    std::size_t erase(NetworkId id);
    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    const_iterator begin() const { return entries_.begin(); }
    const_iterator end() const { return entries_.end(); }
    void reserve(std::size_t n) { entries_.reserve(n); }
    void clear() { entries_.clear(); }
    // For building in id order: `id` is above every id held.
    void Append(NetworkId id, ObjectState state);

private:
    std::vector<Entry> entries_;
};

// Every live object of one tick.
struct Snapshot {
    std::int32_t Tick = 0;
    ObjectMap Objects;
};

// A state message is the host's changes of `current` against `baseline` (a
// tick the clients acknowledged), or the whole state without one, shared by
// every client it goes to, followed by each client's own echo: the send time
// of its latest input, for its round trip.
// Either is written into `reuse`'s storage.
Bytes EncodeSnapshot(const Snapshot* baseline, const Snapshot& current, Bytes reuse = {});
Bytes EncodeSnapshotEcho(double echo, Bytes reuse = {});
// The shared part and one echo, as a client receives them.
Bytes EncodeSnapshot(const Snapshot* baseline, const Snapshot& current, double echo);

// The tick of a state message, without decoding it.
std::optional<std::int32_t> PeekSnapshotTick(std::span<const std::uint8_t> bytes);

// Word buffers for decoding, lent out and taken back once no snapshot holds
// them, so a client's steady stream of changes decodes without allocating.
// One pool serves one runner's snapshots (one thread's).
class WordsPool {
public:
    // A buffer holding a copy of `words`.
    std::shared_ptr<std::vector<std::uint32_t>> Copy(const std::vector<std::uint32_t>& words);
    // A buffer of `count` words to be filled.
    std::shared_ptr<std::vector<std::uint32_t>> Take(std::size_t count);
    // Buffers lent that only the pool still holds are free again.
    void Reclaim();
    std::size_t Lent() const { return lent_.size(); }

private:
    std::shared_ptr<std::vector<std::uint32_t>> Next();
    std::vector<std::shared_ptr<std::vector<std::uint32_t>>> lent_, free_;
};

struct DecodedSnapshot {
    peer::Snapshot State;
    std::int32_t Baseline = 0;
    double Echo = 0;
};
// `findBaseline` gives the client's copy of a tick it acknowledged. Empty
// when the bytes are not exactly one state message or refer to a baseline
// or object it lacks.
// With a pool, the words of new and changed objects come from it.
std::optional<DecodedSnapshot> DecodeSnapshot(std::span<const std::uint8_t> bytes,
                                              const std::function<const Snapshot*(std::int32_t)>& findBaseline,
                                              WordsPool* pool = nullptr);

}  // namespace hs::net::peer
