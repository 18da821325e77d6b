#pragma once

#include <functional>
#include <string>

namespace hs {

class PlayerSpawner;

// What a phone sees of a player's shots: where the muzzle flashed on its
// own copy of the gun and where the projectile landed.
struct ShotSightings {
    static void Watch(PlayerSpawner& shooter, std::function<void(const std::string&)> say);
};

}  // namespace hs
