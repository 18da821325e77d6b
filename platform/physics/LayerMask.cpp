/*
 * Builds a layer mask from names by looking each up in the current World.
 */
#include "platform/physics/LayerMask.h"

#include "platform/engine/World.h"

namespace hs::physics {

LayerMask LayerMask::GetMask(std::initializer_list<std::string_view> layerNames) {
    engine::World& world = engine::World::Current();
    unsigned mask = 0;
    for (std::string_view name : layerNames) {
        int layer = world.NameToLayer(name);
        // Layers 3 and 5 give 8 | 32 = 40.
        if (layer >= 0 && layer < 32) mask |= 1u << layer;
    }
    return LayerMask(static_cast<int>(mask));
}

}  // namespace hs::physics
