/*
 * Fires by copying the template one unit out from the muzzle, turning the copy to its flight
 * direction and recording the push on it.
 */
#include "foundation/WaterGun.h"

#include "platform/core/Log.h"
#include "platform/engine/World.h"

namespace hs {

WaterGunProjectile* WaterGun::Shoot() {
    if (!projectileScript || !muzzleTransform) {
        Log::Error("WaterGun on " + name() + " needs a projectile template and a muzzle.");
        return nullptr;
    }
    Vector3 back = -transform()->forward();
    // A near-zero forward vector gives a zero direction rather than a division by almost nothing.
    Vector3 direction = back.magnitude() > 1e-5f ? back.normalized() : Vector3::zero;
    // The debug ray of `range` along the direction is drawn only in an editor.

    engine::GameObject* copy =
        world().Instantiate(projectileScript, muzzleTransform->position() + direction, Quaternion::identity);
    copy->SetActive(true);
    copy->transform()->SetForward(direction);
    auto* projectile = copy->GetComponent<WaterGunProjectile>();
    // The copy already exists here, so it is destroyed before returning; otherwise a failed shot
    // would leave it in the scene.
    if (!projectile) {
        Log::Error("WaterGun on " + name() + ": the projectile template has no WaterGunProjectile.");
        world().DestroyImmediate(copy);
        return nullptr;
    }
    projectile->lookDirection = direction;
    projectile->AddForce(direction * speed);
    return projectile;
}

}  // namespace hs
