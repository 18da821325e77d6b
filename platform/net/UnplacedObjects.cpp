/*
 * Remembers under which kind each id last failed, so that repeated attempts at the same object
 * stay quiet.
 */
#include "platform/net/UnplacedObjects.h"

#include <iterator>

namespace hs::net {

bool UnplacedObjects::Failed(NetworkId id, const peer::ObjectState& state) {
    const Kind kind{state.SceneObject, state.Template};
    // An id already present keeps its old kind here, which the comparison below needs.
    auto [it, added] = failed_.try_emplace(id, kind);
    if (added) return true;
    if (it->second == kind) return false;
    it->second = kind;
    return true;
}

void UnplacedObjects::KeepOnly(const peer::ObjectMap& snapshot) {
    for (auto it = failed_.begin(); it != failed_.end();)
        it = snapshot.Find(it->first) ? std::next(it) : failed_.erase(it);
}

}  // namespace hs::net
