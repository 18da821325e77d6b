/*
 * Keeps one list per requested type, adding a new component wherever its cast succeeds and erasing
 * it from all lists by address.
 */
#include "platform/engine/ComponentIndex.h"

namespace hs::engine {

const ComponentIndex::Members* ComponentIndex::Find(TypeKey type) const {
    auto it = entries_.find(type);
    return it == entries_.end() ? nullptr : &it->second.members;
}

ComponentIndex::Members& ComponentIndex::Start(TypeKey type, Cast cast) {
    return entries_.try_emplace(type, Entry{cast, {}}).first->second.members;
}

void ComponentIndex::Offer(Members& members, Cast cast, Component& c) {
    // The cast result is stored beside the key because a T base can sit at another address than
    // the Component.
    if (void* as = cast(c)) members.emplace(&c, as);
}

void ComponentIndex::Added(Component& c) {
    for (auto& [type, entry] : entries_) Offer(entry.members, entry.cast, c);
}

void ComponentIndex::Removed(Component& c) {
    for (auto& [type, entry] : entries_) entry.members.erase(&c);
}

}  // namespace hs::engine
