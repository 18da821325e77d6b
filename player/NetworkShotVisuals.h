#pragma once

#include <memory>

#include "platform/core/Quaternion.h"
#include "platform/core/Ray.h"
#include "platform/core/Vector3.h"
#include "platform/engine/Coroutine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"
#include "platform/engine/SceneEvent.h"
#include "platform/engine/Transform.h"
#include "platform/net/NetworkBehaviour.h"
#include "platform/net/Rpc.h"
#include "player/ProjectileEffectTemplate.h"

namespace hs {

class FusionWeaponVisibilitySetup;
class Network3DAudioPlayer;

// What every player sees and hears of a hunter's shot: the host plays the
// shot's sound, works out where the visible projectile stops and tells
// every peer, which shows the muzzle flash, the projectile's flight and the
// impact at its own copy of the gun. Cosmetic only: the hit that catches a
// hider is the match's own cast.
class NetworkShotVisuals final : public net::NetworkBehaviour {
public:
    static constexpr const char* ShootSoundId = "Shoot";
    static constexpr float MuzzleLifetime = 1.5f;
    static constexpr float ProjectileLingerAfterArrival = 3;
    static constexpr float ImpactLifetime = 5;
    static constexpr const char* MuzzleName = "Muzzle";

    std::shared_ptr<const ProjectileEffectTemplate> projectilePrefab;
    engine::Ref<engine::Transform> muzzleTransform;
    float projectileSpeed = 1000;
    float spawnOffset = 0.25f;
    float visualRange = 100;
    float minProjectileVisibleTime = 0.03f;
    float maxProjectileTravelTime = 0.1f;

    // Where the visible projectile of a shot stops.
    struct VisualImpact {
        Vector3 endPoint;
        Vector3 impactNormal;
        bool hasImpact = false;
    };

    // What this peer showed of one shot.
    struct PlayedShot {
        Vector3 start;
        Vector3 endPoint;
        Vector3 travelDirection;
        Vector3 impactNormal;
        bool hasImpact = false;
        int layer = -1;
        float flightSeconds = 0;
        engine::Ref<engine::GameObject> muzzle;
        engine::Ref<engine::GameObject> projectile;
        engine::Ref<engine::GameObject> impact;
    };

    // Host: plays the shot's sound and sends its visual to every peer.
    void BroadcastShot(const Ray& shot);

    VisualImpact ResolveVisualImpact(Vector3 origin, Vector3 direction) const;
    // The gun's muzzle, else the gun, else the fallback; null when none is active.
    engine::Transform* ResolveSpawnPoint() const;
    int ResolveRenderLayer() const;
    // Seconds the projectile flies over `distance`.
    static float FlightDuration(float distance, float speed, float minVisibleTime, float maxTravelTime);
    // The first descendant named "Muzzle", each child checked before its own children.
    static engine::Transform* FindMuzzle(const engine::Transform& gun);

    // --- What tests and the main job read.
    int playedShotCount() const { return playedShotCount_; }
    int impactCount() const { return impactCount_; }
    const PlayedShot& lastShot() const { return lastShot_; }
    engine::SceneEvent<PlayedShot> onShotVisualPlayed;

    net::Rpc<Vector3, Vector3, Vector3, Vector3, bool> RPC_PlayShotVisual{
        *this,
        "RPC_PlayShotVisual",
        net::RpcSources::StateAuthority,
        net::RpcTargets::All,
        [this](const net::RpcInfo&, Vector3 origin, Vector3 direction, Vector3 endPoint, Vector3 normal, bool impact) {
            PlayShotVisual(origin, direction, endPoint, normal, impact);
        },
        net::RpcOptions{.InvokeLocal = true, .Reliable = false, .TickAligned = false}};

protected:
    void Awake() override { CacheReferences(); }

private:
    void CacheReferences();
    Network3DAudioPlayer* AudioPlayer();
    FusionWeaponVisibilitySetup* WeaponSetup() const;
    void PlayShotVisual(Vector3 origin, Vector3 direction, Vector3 endPoint, Vector3 impactNormal, bool hasImpact);
    engine::GameObject* SpawnEffect(const engine::ObjectTemplate& effect, Vector3 position, Quaternion rotation,
                                    int layer, float destroyDelay, bool worldSpace);
    engine::Coroutine FlyProjectile(engine::Ref<engine::GameObject> projectile, Vector3 start, Vector3 end,
                                    Quaternion rotation, float duration, bool hasImpact, Vector3 impactNormal,
                                    int layer);
    void SpawnImpact(Vector3 at, Vector3 normal, int layer);

    mutable engine::Ref<FusionWeaponVisibilitySetup> weaponVisibilitySetup;
    engine::Ref<Network3DAudioPlayer> networkAudioPlayer;
    int playedShotCount_ = 0;
    int impactCount_ = 0;
    PlayedShot lastShot_;
};

}  // namespace hs
