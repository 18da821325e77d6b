/*
 * Resolves a layer name by ownership, moves the gun's hierarchy there and switches the gun camera
 * to match; an unresolved layer leaves both as they were.
 */
#include "player/FusionWeaponVisibilitySetup.h"

#include "player/LayerNames.h"

namespace hs {

int FusionWeaponVisibilitySetup::ResolveLayer(bool mine) const {
    return ResolveLayerName(world(), mine ? localWeaponLayerName : remoteWeaponLayerName);
}

int FusionWeaponVisibilitySetup::GetCurrentWeaponRenderLayer() const {
    // A copy without a network object counts as remote.
    return ResolveLayer(Object() != nullptr && HasInputAuthority());
}

void FusionWeaponVisibilitySetup::Apply(bool mine) {
    const int layer = ResolveLayer(mine);
    if (layer < 0) return;
    if (engine::GameObject* gun = gunObject.Get()) SetLayerOfHierarchy(*gun->transform(), layer);
    if (engine::GameObject* camera = gunCamera.Get()) camera->SetActive(mine);
}

}  // namespace hs
