/*
 * Builds a new projectile effect asset on each call, joining a layer mask and collider sizes with
 * three particle templates that Effect makes from a few timing values.
 */
#include "scenes/ShotEffects.h"

#include "platform/engine/GameObject.h"
#include "platform/media/ParticleSystem.h"
#include "scenes/GameLayers.h"

namespace hs {

namespace {

engine::ObjectTemplate Effect(const char* name, float duration, float lifetime, bool loop) {
    // Captures by value, since the function can run after Effect has returned and its parameters
    // are gone.
    return engine::ObjectTemplate(name, [=](engine::GameObject& root) {
        auto* particles = root.AddComponent<media::ParticleSystem>();
        particles->duration = duration;
        particles->startLifetime = lifetime;
        particles->loop = loop;
        particles->playOnAwake = false;
    });
}

}  // namespace

std::shared_ptr<const ProjectileEffectTemplate> ShotEffects::Projectile() {
    auto effect = std::make_shared<ProjectileEffectTemplate>();
    // Each layer number becomes one bit: a layer numbered 3 would add 8 to the mask.
    effect->gunLayerMask = (1u << GameLayers::Default) | (1u << GameLayers::Player);
    effect->collideOffset = CollideOffset;
    effect->colliderRadius = ColliderRadius;
    effect->muzzleEffect = Effect("MuzzleFlash", 0.1f, 0.1f, false);
    // The one looping effect: it keeps emitting during flight, while flash and chips are single
    // bursts.
    effect->projectileEffect = Effect("Tracer", 1, 0.2f, true);
    effect->impactEffect = Effect("ImpactChips", 0.2f, 1, false);
    return effect;
}

}  // namespace hs
