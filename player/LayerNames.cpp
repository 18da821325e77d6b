/*
 * Resolves a layer name to its number and applies a layer to a whole object tree.
 */
#include "player/LayerNames.h"

#include "platform/core/Log.h"
#include "platform/engine/GameObject.h"

namespace hs {

int ResolveLayerName(const engine::World& world, const std::string& name) {
    const int layer = world.NameToLayer(name);
    // The negative number is still returned, so callers must check it before use.
    if (layer < 0) Log::Error("Layer does not exist: " + name);
    return layer;
}

void SetLayerOfHierarchy(engine::Transform& root, int layer) {
    root.gameObject()->SetLayer(layer);
    for (int i = 0; i < root.childCount(); ++i) SetLayerOfHierarchy(*root.GetChild(i), layer);
}


}  // namespace hs
