/*
 * Moves one object to a layer picked by input authority, at spawn and again when that authority
 * changes.
 */
#include "player/FusionLocalPlayerLayers.h"

#include "player/LayerNames.h"

namespace hs {


void FusionLocalPlayerLayers::SetLayerRecursively(engine::GameObject* object, int layer) {
    if (object != nullptr) object->SetLayer(layer);
}

void FusionLocalPlayerLayers::Apply(bool local) {
    // Both names must resolve, even the one not needed now, or the object keeps its layer.
    const int localLayer = ResolveLayerName(world(), localPlayerLayerName);
    if (localLayer < 0) return;
    const int remoteLayer = ResolveLayerName(world(), remotePlayerLayerName);
    if (remoteLayer < 0) return;
    SetLayerRecursively(playerObject.Get(), local ? localLayer : remoteLayer);
}

}  // namespace hs
