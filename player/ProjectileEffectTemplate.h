#pragma once

#include <cstdint>
#include <optional>

#include "platform/engine/ObjectTemplate.h"

namespace hs {

// The effect asset a hunter's shot shows: what the visual cast meets, how
// far in front of a surface the projectile stops, and the three effects.
struct ProjectileEffectTemplate {
    // Layers the visual cast meets; empty means every layer but the
    // ignore-raycast one.
    std::uint32_t gunLayerMask = 0;
    // Metres off the surface, along its normal, where the projectile stops.
    float collideOffset = 0;
    float colliderRadius = 0;
    // The radius of a sphere collider on the template, which wins over
    // colliderRadius when there is one.
    std::optional<float> sphereColliderRadius;
    engine::ObjectTemplate muzzleEffect;
    engine::ObjectTemplate projectileEffect;
    engine::ObjectTemplate impactEffect;

    float CollisionRadius() const { return sphereColliderRadius ? *sphereColliderRadius : colliderRadius; }
};

}  // namespace hs
