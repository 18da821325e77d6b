#pragma once

#include "foundation/WaterGunProjectile.h"
#include "platform/core/Vector3.h"
#include "platform/engine/Behaviour.h"
#include "platform/engine/ObjectTemplate.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Transform.h"

namespace hs {

// A scenery water gun: Shoot (bound in the scene) fires a projectile
// backwards out of the muzzle.
class WaterGun : public engine::Behaviour {
public:
    float range = 100;   // length of the debug ray
    float speed = 1000;  // force given to a projectile
    engine::ObjectTemplate projectileScript;
    engine::Ref<engine::Transform> muzzleTransform;

    // Answers the projectile (nullptr, logged, without a template or muzzle).
    WaterGunProjectile* Shoot();
};

}  // namespace hs
