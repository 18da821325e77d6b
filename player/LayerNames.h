#pragma once

#include <string>

#include "platform/engine/World.h"

namespace hs {

// The layer of `name` in `world`; -1, with the error logged, when there is none.
int ResolveLayerName(const engine::World& world, const std::string& name);
// The object and everything under it.
void SetLayerOfHierarchy(engine::Transform& root, int layer);

}  // namespace hs
