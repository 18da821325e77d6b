#pragma once

#include <cstdint>
#include <map>

#include "platform/net/Snapshot.h"

namespace hs::net {

// Client: the objects of the host's state it could not place. Each snapshot
// tries them again; each is reported once, until it is placed, leaves the
// state, or comes back under another template.
class UnplacedObjects {
public:
    // A failed place of `state` as `id`: whether to report it.
    bool Failed(NetworkId id, const peer::ObjectState& state);
    void Placed(NetworkId id) { failed_.erase(id); }
    // Forgets the objects `snapshot` no longer holds.
    void KeepOnly(const peer::ObjectMap& snapshot);
    void Clear() { failed_.clear(); }
    bool Empty() const { return failed_.empty(); }

private:
    struct Kind {
        bool sceneObject;
        std::int32_t objectTemplate;
        bool operator==(const Kind&) const = default;
    };
    std::map<NetworkId, Kind> failed_;
};

}  // namespace hs::net
