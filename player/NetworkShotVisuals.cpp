/*
 * Turns one shot into a sound and a sequence of effects that runs separately on each peer.
 * BroadcastShot, on the state authority, casts along the shot's ray to find an end point and sends
 * it by RPC; PlayShotVisual then takes the start from the local gun, so peers share the end of the
 * flight but may differ in its beginning. FlyProjectile moves the projectile object and spawns the
 * impact on arrival; without a projectile the impact appears at once. lastShot_ and the counters
 * record what was shown.
 */
#include "player/NetworkShotVisuals.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "platform/engine/Time.h"
#include "platform/engine/World.h"
#include "platform/media/ParticleSystem.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "player/FusionWeaponVisibilitySetup.h"
#include "player/LayerNames.h"
#include "player/Network3DAudioPlayer.h"

namespace hs {

namespace {

bool IsActive(const engine::Transform* t) { return t != nullptr && t->gameObject()->activeInHierarchy(); }

// Normalised; a zero vector keeps the fallback, a tiny one becomes zero.
Vector3 DirectionOr(Vector3 v, Vector3 fallback) {
    if (v == Vector3::zero) v = fallback;
    return v.normalized();
}

// Two points that coincide give no direction, so the given one is used, or forward if that is zero
// too.
Vector3 TravelDirection(Vector3 from, Vector3 to, Vector3 given, Vector3 forward) {
    if (to != from) return (to - from).normalized();
    return DirectionOr(given, forward);
}

}  // namespace

void NetworkShotVisuals::CacheReferences() {
    if (!weaponVisibilitySetup) weaponVisibilitySetup = GetComponent<FusionWeaponVisibilitySetup>();
    if (!networkAudioPlayer) networkAudioPlayer = GetComponent<Network3DAudioPlayer>();
}

Network3DAudioPlayer* NetworkShotVisuals::AudioPlayer() {
    CacheReferences();
    return networkAudioPlayer.Get();
}

// Looks the component up again while the reference is empty, so one added after Awake is still
// found; the field is mutable to allow this in a const method.
FusionWeaponVisibilitySetup* NetworkShotVisuals::WeaponSetup() const {
    if (!weaponVisibilitySetup) weaponVisibilitySetup = GetComponent<FusionWeaponVisibilitySetup>();
    return weaponVisibilitySetup.Get();
}

void NetworkShotVisuals::BroadcastShot(const Ray& shot) {
    if (Object() == nullptr || !Object()->IsValid() || !HasStateAuthority()) return;
    if (Network3DAudioPlayer* audio = AudioPlayer()) {
        const engine::Transform* spawn = ResolveSpawnPoint();
        audio->HostPlay3DAudio(ShootSoundId, spawn ? spawn->position() : shot.origin, 1);
    }
    // Checked after the sound, so a shot without a projectile template can still be heard.
    if (!projectilePrefab) return;
    const Vector3 direction = DirectionOr(shot.direction(), transform()->forward());
    const VisualImpact impact = ResolveVisualImpact(shot.origin, direction);
    RPC_PlayShotVisual(shot.origin, direction, impact.endPoint, impact.impactNormal, impact.hasImpact);
}

NetworkShotVisuals::VisualImpact NetworkShotVisuals::ResolveVisualImpact(Vector3 origin, Vector3 direction) const {
    const float range = std::max(visualRange, 0.0f);
    // The answer for a miss: the full range straight ahead, with a normal pointing back along the
    // shot.
    VisualImpact result{origin + direction * range, -direction, false};
    if (!projectilePrefab) return result;
    const std::uint32_t gunMask = projectilePrefab->gunLayerMask;
    const int mask = gunMask != 0 ? static_cast<int>(gunMask) : physics::Physics::DefaultRaycastLayers;
    const float radius = std::max(projectilePrefab->CollisionRadius(), 0.0f);
    const auto triggers = physics::QueryTriggerInteraction::Ignore;
    const std::vector<physics::RaycastHit> hits =
        radius > 0 ? physics::Physics::SphereCastAll(origin, radius, direction, range, mask, triggers)
                   : physics::Physics::RaycastAll(origin, direction, range, mask, triggers);
    const physics::RaycastHit* nearest = nullptr;
    for (const physics::RaycastHit& hit : hits) {
        // Colliders in the shooter's own hierarchy are passed over; otherwise the shot could end
        // at the player who fired it.
        if (hit.collider == nullptr || hit.collider->transform()->IsChildOf(transform())) continue;
        if (nearest == nullptr || hit.distance < nearest->distance) nearest = &hit;
    }
    if (nearest == nullptr) return result;
    result.impactNormal = DirectionOr(nearest->normal, -direction);
    // Moves the end off the surface along its normal: for a hit on a floor at height 0 and an
    // offset of 0.1, the projectile stops at height 0.1.
    result.endPoint = nearest->point + result.impactNormal * projectilePrefab->collideOffset;
    result.hasImpact = true;
    return result;
}

engine::Transform* NetworkShotVisuals::FindMuzzle(const engine::Transform& gun) {
    for (int i = 0; i < gun.childCount(); ++i) {
        engine::Transform* child = gun.GetChild(i);
        if (child->gameObject()->name() == MuzzleName) return child;
        if (engine::Transform* below = FindMuzzle(*child)) return below;
    }
    return nullptr;
}

engine::Transform* NetworkShotVisuals::ResolveSpawnPoint() const {
    const FusionWeaponVisibilitySetup* weapon = WeaponSetup();
    if (engine::Transform* gun = weapon ? weapon->GetGunTransform() : nullptr; IsActive(gun)) {
        // Only the first match is considered: if it is inactive the gun itself is used, not
        // another muzzle further down.
        engine::Transform* muzzle = FindMuzzle(*gun);
        return IsActive(muzzle) ? muzzle : gun;
    }
    if (engine::Transform* fallback = muzzleTransform.Get(); IsActive(fallback)) return fallback;
    return nullptr;
}

int NetworkShotVisuals::ResolveRenderLayer() const {
    if (const FusionWeaponVisibilitySetup* weapon = WeaponSetup()) {
        const int layer = weapon->GetCurrentWeaponRenderLayer();
        // A negative layer is not usable, and the choice then falls to whether this peer has input
        // authority.
        if (layer >= 0) return layer;
    }
    const bool mine = Object() != nullptr && HasInputAuthority();
    return world().NameToLayer(mine ? "LocalWeapon" : "Default");
}

// Distance over speed, raised to the minimum and then capped; the minimum wins over a smaller cap.
// With speed 1000, minimum 0.03 and cap 0.1, 10 units take 0.03 s instead of 0.01, 50 take 0.05,
// and 200 take 0.1 instead of 0.2. A cap of zero or less means no cap.
float NetworkShotVisuals::FlightDuration(float distance, float speed, float minVisibleTime, float maxTravelTime) {
    const float minimum = std::max(minVisibleTime, 0.0f);
    float duration = speed > 0 ? distance / speed : 0;
    duration = std::max(duration, minimum);
    if (maxTravelTime > 0) duration = std::min(duration, std::max(maxTravelTime, minimum));
    return duration;
}

void NetworkShotVisuals::PlayShotVisual(Vector3 origin, Vector3 direction, Vector3 endPoint, Vector3 impactNormal,
                                        bool hasImpact) {
    if (!projectilePrefab) return;
    const Vector3 forward = transform()->forward();
    if (direction == Vector3::zero) direction = forward;
    const engine::Transform* spawn = ResolveSpawnPoint();
    Vector3 start = spawn ? spawn->position() : origin;
    Vector3 travel = TravelDirection(start, endPoint, direction, forward);
    start = start + travel * spawnOffset;
    // Worked out again because the offset can carry the start past the end: with the end 0.1 ahead
    // and an offset of 0.25, the start lands 0.15 beyond it and the direction turns round.
    travel = TravelDirection(start, endPoint, direction, forward);
    const Quaternion rotation = Quaternion::LookRotation(travel, Vector3::up);
    const int layer = ResolveRenderLayer();

    PlayedShot shot;
    shot.start = start;
    shot.endPoint = endPoint;
    shot.travelDirection = travel;
    shot.impactNormal = impactNormal;
    shot.hasImpact = hasImpact;
    shot.layer = layer;
    shot.flightSeconds = FlightDuration(Vector3::Distance(start, endPoint), projectileSpeed,
                                        minProjectileVisibleTime, maxProjectileTravelTime);
    shot.muzzle = SpawnEffect(projectilePrefab->muzzleEffect, start, rotation, layer, MuzzleLifetime, false);
    // A delay of 0 sets no timed removal here, since FlyProjectile destroys the object after
    // arrival.
    engine::GameObject* projectile = SpawnEffect(projectilePrefab->projectileEffect, start, rotation, layer, 0, true);
    shot.projectile = projectile;
    ++playedShotCount_;
    // Stored before the flight starts, because SpawnImpact writes into lastShot_ and a later
    // assignment would erase the impact.
    lastShot_ = shot;
    if (projectile != nullptr) {
        StartCoroutine(
            FlyProjectile(projectile, start, endPoint, rotation, shot.flightSeconds, hasImpact, impactNormal, layer));
    } else if (hasImpact) {
        SpawnImpact(endPoint, impactNormal, layer);
    }
    onShotVisualPlayed.Invoke(lastShot_);
}

engine::GameObject* NetworkShotVisuals::SpawnEffect(const engine::ObjectTemplate& effect, Vector3 position,
                                                    Quaternion rotation, int layer, float destroyDelay,
                                                    bool worldSpace) {
    if (!effect) return nullptr;
    engine::World& w = world();
    engine::GameObject* object = w.Instantiate(effect, position, rotation);
    if (object == nullptr) return nullptr;
    object->SetActive(true);
    object->transform()->SetParent(nullptr, true);
    if (layer >= 0) SetLayerOfHierarchy(*object->transform(), layer);
    for (media::ParticleSystem* particles : object->GetComponentsInChildren<media::ParticleSystem>(true)) {
        // World space leaves particles already emitted where they are, so a moving projectile
        // draws a trail instead of dragging them along.
        if (worldSpace) particles->simulationSpace = media::ParticleSystemSimulationSpace::World;
        particles->Play(false);
    }
    if (destroyDelay > 0) w.Destroy(object, destroyDelay);
    return object;
}

engine::Coroutine NetworkShotVisuals::FlyProjectile(engine::Ref<engine::GameObject> projectile, Vector3 start,
                                                    Vector3 end, Quaternion rotation, float duration, bool hasImpact,
                                                    Vector3 impactNormal, int layer) {
    float elapsed = 0;
    if (duration > 0) {
        // The reference goes empty if the object is destroyed in flight; the loop then ends early
        // and the impact is still spawned at the end point.
        while (elapsed < duration && projectile) {
            elapsed += engine::Time::deltaTime();
            // The last step can overshoot: for a 0.05 s flight at 0.03 s a frame, the ratio goes
            // 0.6 and then 1.2, clamped to 1.
            const float t = std::clamp(elapsed / duration, 0.0f, 1.0f);
            projectile->transform()->SetPositionAndRotation(start + (end - start) * t, rotation);
            co_yield nullptr;
        }
    }
    if (engine::GameObject* arrived = projectile.Get()) {
        arrived->transform()->SetPositionAndRotation(end, rotation);
        // Only emission stops, so particles already alive can play out during the linger time
        // before the object goes.
        for (media::ParticleSystem* particles : arrived->GetComponentsInChildren<media::ParticleSystem>(true))
            particles->Stop(false, media::ParticleSystemStopBehavior::StopEmitting);
        world().Destroy(arrived, ProjectileLingerAfterArrival);
    }
    if (hasImpact) SpawnImpact(end, impactNormal, layer);
}

// Its up axis along the surface's normal.
void NetworkShotVisuals::SpawnImpact(Vector3 at, Vector3 normal, int layer) {
    // Checked again because the template may have been cleared while the projectile was flying.
    if (!projectilePrefab) return;
    const Quaternion rotation =
        normal == Vector3::zero ? Quaternion::identity : Quaternion::FromToRotation(Vector3::up, normal);
    engine::GameObject* impact = SpawnEffect(projectilePrefab->impactEffect, at, rotation, layer, ImpactLifetime, false);
    if (impact != nullptr) {
        lastShot_.impact = impact;
        ++impactCount_;
    }
}

}  // namespace hs
