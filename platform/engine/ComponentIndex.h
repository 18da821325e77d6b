#pragma once

#include <unordered_map>

#include "platform/engine/TypeKey.h"

namespace hs::engine {

class Component;

// The live components of each type that a World was asked to find, kept up
// to date as components come and go, so a find costs what it finds instead
// of a cast on every component of every object. A type's list starts when
// it is first asked for; each later component is tested once against every
// started type.
class ComponentIndex {
public:
    // The component as a T*, converted to void*; null when it is no T.
    using Cast = void* (*)(Component&);
    using Members = std::unordered_map<Component*, void*>;

    template <typename T>
    static void* CastTo(Component& c) {
        return dynamic_cast<T*>(&c);
    }

    // The type's members, or null until Start.
    const Members* Find(TypeKey type) const;
    // An empty list for a type not asked for before; the caller fills it
    // with what already lives (Added keeps it up to date afterwards).
    Members& Start(TypeKey type, Cast cast);
    static void Offer(Members& members, Cast cast, Component& c);

    void Added(Component& c);
    void Removed(Component& c);

private:
    struct Entry {
        Cast cast;
        Members members;
    };
    std::unordered_map<TypeKey, Entry> entries_;
};

}  // namespace hs::engine
