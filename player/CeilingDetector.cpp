/*
 * Casts rays straight up to find surfaces whose normals point down, for two separate uses. While
 * the movement state is Attached, each fixed step runs a two-phase watch: first it waits for a
 * ceiling, then it asks the wall attachment to detach once a step finds none. On request, a second
 * ray from the capsule's bottom measures the head room for a pose. Both uses filter their hits
 * through CheckHits but keep their own hit buffers, so a measurement leaves the watch's hits
 * alone.
 */
#include "player/CeilingDetector.h"

#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "platform/engine/GameObject.h"
#include "platform/physics/Physics.h"
#include "player/AttachToWalls.h"

namespace hs {

using physics::Physics;
using physics::QueryTriggerInteraction;

void CeilingDetector::Awake() {
    if (CharacterMovementStateHandler* handler = characterMovementStateHandler.Get())
        stateListener = handler->onStateChanged.AddListener([this](CharacterMovementStateHandler::State state) {
            SetWatching(state == CharacterMovementStateHandler::State::Attached);
        });
}

void CeilingDetector::OnDestroy() {
    // The listener captures a bare this, so it has to come off before the detector goes, or a
    // later state change would call into a destroyed object.
    if (CharacterMovementStateHandler* handler = characterMovementStateHandler.Get(); handler && stateListener)
        handler->onStateChanged.RemoveListener(stateListener);
}

// A watch that starts (or stops) forgets the last one's ceiling: one that a
// player clung to and then let go of by the button must not drop them off
// the next wall with no ceiling above.
void CeilingDetector::SetWatching(bool watching) {
    checkForCeiling = watching;
    hasHitCeiling = false;
}

const physics::RaycastHit* CeilingDetector::CheckHits(const physics::RaycastHit* hits, int count) const {
    // Comparing against the root skips colliders anywhere in the player's hierarchy, not just
    // those below this object.
    const engine::Transform* root = transform()->root();
    const physics::RaycastHit* best = nullptr;
    for (int i = 0; i < count; ++i) {
        const physics::RaycastHit& hit = hits[i];
        if (hit.collider == nullptr) continue;
        if (hit.transform()->IsChildOf(root)) {
            Log::Info("Ignoring player or colliders in root - " + hit.gameObject()->name());
            continue;
        }
        // A flat ceiling has a dot of -1 and passes, a vertical wall has 0 and is skipped. The
        // limit of -0.5 lets through undersides tilted up to 60 degrees from level.
        if (Vector3::Dot(hit.normal, Vector3::up) > MaxCeilingNormalDot) {
            Log::Info("hitting things below me - " + hit.gameObject()->name());
            continue;
        }
        // Order in the buffer is not relied on; the smallest distance wins. The result points into
        // the caller's buffer, so it holds only until the next cast refills it.
        if (best == nullptr || hit.distance < best->distance) best = &hit;
    }
    if (best) Log::Info("found valid hit - " + best->gameObject()->name());
    return best;
}

void CeilingDetector::WatchCeiling() {
    if (!checkForCeiling) return;
    Vector3 origin = transform()->position();
    // Only the height comes from the centre transform; x and z stay those of this object.
    if (const engine::Transform* center = detachRayCenterTransform.Get()) origin.y = center->position().y;
    // Triggers are not scenery to cling to.
    const int count = Physics::RaycastNonAlloc(origin, Vector3::up, watchHits, detachRayDistance, layerMask,
                                               QueryTriggerInteraction::Ignore);
    const physics::RaycastHit* valid = CheckHits(watchHits.data(), count);
    // Before a ceiling has been seen, an empty step means nothing, so a plain wall with open sky
    // above does not cause a detach.
    if (!hasHitCeiling) {
        if (valid == nullptr) return;
        for (int i = 0; i < count; ++i)
            if (watchHits[i].collider) Log::Info("Hit Ceiling " + watchHits[i].gameObject()->name());
        hasHitCeiling = true;
        return;
    }
    if (valid != nullptr) return;
    Log::Info(Format("Not Hitting Ceiling !, Detach {0}", count));
    // Clearing the flag makes this one request per lost ceiling: the watch has to find a ceiling
    // again before it can ask again.
    hasHitCeiling = false;
    if (AttachToWalls* walls = attachToWalls.Get()) walls->RequestCeilingDetach();
}

bool CeilingDetector::TryRefreshDistanceToCeiling(float& distance, physics::RaycastHit& hit) {
    // Both outputs are reset first, so a false return leaves 0 and an empty hit instead of old
    // values.
    distance = 0;
    hit = physics::RaycastHit{};
    const physics::CharacterController* capsule = playerController.Get();
    if (capsule == nullptr) return false;
    const Vector3 up = capsule->transform()->rotation() * Vector3::up;
    // The bottom is found along the capsule's own up, but the ray follows the world's. Upright
    // with its centre at 1 and a height of 2, the capsule starts the ray at 0, so a ceiling at 1.5
    // gives 1.5, directly comparable with a full collider height.
    const Vector3 bottom = capsule->worldCenter() - up * (capsule->worldHeight() * 0.5f);
    const int count = Physics::RaycastNonAlloc(bottom, Vector3::up, distanceHits, CeilingSearchDistance, layerMask,
                                               QueryTriggerInteraction::Ignore);
    const physics::RaycastHit* valid = CheckHits(distanceHits.data(), count);
    if (valid == nullptr) return false;
    hit = *valid;
    distance = valid->distance;
    return true;
}

bool CeilingDetector::CanStand(float height, float& distance, physics::RaycastHit& hit) {
    if (TryRefreshDistanceToCeiling(distance, hit)) return height <= distance;
    return !checkForCeiling;
}

}  // namespace hs
