#pragma once

#include "platform/core/Vector3.h"
#include "platform/engine/Behaviour.h"

namespace hs {

// The water gun's projectile, on the root of its template: where it looks
// and the pushes it was given. There is no rigid body in the headless
// engine, so the pushes are kept as the force they add up to.
class WaterGunProjectile : public engine::Behaviour {
public:
    Vector3 lookDirection;
    Vector3 force;

    void AddForce(Vector3 push) { force += push; }
};

}  // namespace hs
