/*
 * Gives four layer numbers their names in a World; layer 0, Default, is not named here.
 */
#include "scenes/GameLayers.h"

namespace hs {

void GameLayers::Register(engine::World& world) {
    world.SetLayerName(IgnoreRaycast, "Ignore Raycast");
    world.SetLayerName(Player, "Player");
    world.SetLayerName(LocalWeapon, "LocalWeapon");
    world.SetLayerName(PaintTarget, "PaintTarget");
}

}  // namespace hs
