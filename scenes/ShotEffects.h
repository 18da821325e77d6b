#pragma once

#include <memory>

#include "player/ProjectileEffectTemplate.h"

namespace hs {

// The hunter's shot effect asset: a short muzzle flash, a tracer that
// flies in world space and a spray of chips where it lands.
struct ShotEffects {
    static constexpr float CollideOffset = 0.02f;
    static constexpr float ColliderRadius = 0.05f;

    static std::shared_ptr<const ProjectileEffectTemplate> Projectile();
};

}  // namespace hs
