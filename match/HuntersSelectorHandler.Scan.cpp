/*
 * Keeps the host's list of players inside the trigger sphere up to date. One overlap query gathers
 * the ids found this tick; new ones are appended to playersInside and mirrored in
 * playersInsideById, then a second pass drops entries that were not found or have lost their
 * object. The two containers must change together: the map stops duplicates, the vector holds the
 * order of entry.
 */
#include <algorithm>
#include <cmath>

#include "match/HuntersSelectorHandler.h"
#include "platform/core/Log.h"
#include "platform/physics/Physics.h"
#include "platform/physics/SphereCollider.h"
#include "player/PlayerSpawner.h"

namespace hs {

void HuntersSelectorHandler::Awake() {
    if (!sphereCollider) sphereCollider = GetComponent<physics::SphereCollider>();
    if (sphereCollider) sphereCollider->SetIsTrigger(true);
}

void HuntersSelectorHandler::ScanZoneHostOnly() {
    if (!IsHost()) return;
    detectedThisTick.clear();
    if (physics::SphereCollider* zone = sphereCollider.Get()) {
        const engine::Transform* t = zone->transform();
        const Vector3 scale = t->lossyScale();
        // The largest absolute axis sizes the query: radius 2 under scale (1, -3, 2) searches a
        // radius of 6.
        const float largest = std::max({std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z)});
        const int found = physics::Physics::OverlapSphereNonAlloc(
            t->TransformPoint(zone->center()), zone->radius() * largest, overlapResults, playerLayerMask,
            physics::QueryTriggerInteraction::Collide);
        for (int i = 0; i < found; ++i) {
            physics::Collider* collider = overlapResults[static_cast<std::size_t>(i)];
            PlayerSpawner* player = collider ? collider->gameObject()->GetComponentInParent<PlayerSpawner>(true) : nullptr;
            net::NetworkObject* object = ObjectOf(player);
            if (object == nullptr) continue;
            detectedThisTick.insert(object->Id());
            // A player found through several colliders is listed once and keeps the earlier place.
            if (playersInsideById.count(object->Id())) continue;
            playersInsideById[object->Id()] = player;
            playersInside.push_back(Entry{object->Id(), player});
            Log::Info("Host added player inside selector: " + object->name());
        }
    }
    // Walking backwards keeps the remaining indices valid after an erase. Without a collider
    // nothing was detected, so this pass empties the list.
    for (std::size_t i = playersInside.size(); i-- > 0;) {
        const Entry& e = playersInside[i];
        net::NetworkObject* object = ObjectOf(e.player.Get());
        if (object == nullptr) {
            playersInsideById.erase(e.id);
            playersInside.erase(playersInside.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        if (!detectedThisTick.count(e.id)) {
            Log::Info("Host removed player from selector: " + object->name());
            // The map goes first, because e refers into the vector and the next erase invalidates
            // it.
            playersInsideById.erase(e.id);
            playersInside.erase(playersInside.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
}

}  // namespace hs
