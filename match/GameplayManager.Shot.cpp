/*
 * Resolves a hunter's shot on the host, from input to catch. ResolveHunterShot checks match state,
 * shooter and cooldown, takes the ray, and walks the hits that CastShot returns until something
 * stops the shot. An alive hider that is hit starts its caught delay, and a ShotRecord goes out
 * for hits and misses alike. CatchHider is the separate step that changes the caught player's role
 * or life state.
 */
#include <algorithm>
#include <cmath>

#include "match/GameplayManager.h"
#include "platform/net/NetworkRunner.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "player/NetworkShotVisuals.h"
#include "player/PlayerSpawner.h"

namespace hs {

// The cooldown is kept in ticks so that its edge is exact: at 60 Hz thirty
// ticks are 0.5 s, and a float sum of deltas would miss it.
void GameplayManager::ResolveHunterShot(PlayerSpawner* shooter, const PlayerNetworkInput& input) {
    net::NetworkRunner* runner = Runner();
    if (shooter == nullptr || !shooter->IsNetworkObjectValid() || !IsHost() || runner == nullptr) return;
    if (Net().CurrentGameState != GameState::GameInProgress) return;
    if (shooter->NetworkedLifeState() != PlayerLifeState::Alive ||
        shooter->NetworkedPlayerState() != PlayerEnsemble::Hunter)
        return;
    const net::PlayerRef who = shooter->InputAuthority();
    const int now = runner->Tick();
    if (auto last = lastHunterShotTimes.find(who); last != lastHunterShotTimes.end()) {
        // With a cooldown of 0.5 s at 60 ticks per second, 29 ticks give 0.483 and are refused,
        // while 30 give 0.5 and pass; the tiny margin absorbs rounding.
        const double elapsed = static_cast<double>(now - last->second) / static_cast<double>(runner->TickRate());
        if (elapsed + 1e-9 < static_cast<double>(hunterShotCooldown)) return;
    }
    Ray ray;
    if (!shooter->TryGetShotRay(hunterShotOriginHeight, input, ray)) return;
    // Stored only once a ray exists, so a failed aim costs no cooldown, while a miss does.
    lastHunterShotTimes[who] = now;
    if (auto* visuals = shooter->GetComponent<NetworkShotVisuals>()) visuals->BroadcastShot(ray);

    ShotRecord record{who, ray, net::PlayerRef::None(), false};
    PlayerSpawner* hit = nullptr;
    for (const ShotHit& h : CastShot(ray)) {
        PlayerSpawner* player = h.player.Get();
        if (player == shooter) continue;
        if (player == nullptr) break;  // scenery blocks
        // Spectators let the shot through. Another hunter does not: the walk ends there and no hit
        // is recorded.
        if (player->NetworkedLifeState() == PlayerLifeState::Spectator) continue;
        hit = player;
        break;
    }
    if (hit && hit->NetworkedLifeState() == PlayerLifeState::Alive &&
        hit->NetworkedPlayerState() == PlayerEnsemble::Hider) {
        record.hit = hit->InputAuthority();
        record.caughtStarted = hit->TryStartCaughtDelay(CaughtDelay, CurrentGameplayMode());
        if (record.caughtStarted) ShowPlayerFoundToastToAll(shooter->PlayerName(), hit->PlayerName());
    }
    OnHunterShotResolved.Invoke(record);
}

std::vector<GameplayManager::ShotHit> GameplayManager::CastShot(const Ray& ray) const {
    const float radius = std::max(hunterShotRadius, 0.0f);
    const int mask = static_cast<int>(hunterShotMask);
    const auto trigger = physics::QueryTriggerInteraction::Ignore;
    std::vector<physics::RaycastHit> hits =
        radius > 0 ? physics::Physics::SphereCastAll(ray, radius, hunterShotRange, mask, trigger)
                   : physics::Physics::RaycastAll(ray, hunterShotRange, mask, trigger);
    // The caller stops at the first thing that blocks, so the hits must be ordered nearest first.
    std::sort(hits.begin(), hits.end(),
              [](const physics::RaycastHit& a, const physics::RaycastHit& b) { return a.distance < b.distance; });
    std::vector<ShotHit> out;
    out.reserve(hits.size());
    for (const physics::RaycastHit& hit : hits) {
        if (hit.collider == nullptr) continue;
        // A player's collider may sit on a child object, hence the search through the parents. A
        // null spawner marks scenery.
        out.push_back(ShotHit{hit.distance, hit.collider->gameObject()->GetComponentInParent<PlayerSpawner>(true)});
    }
    return out;
}

void GameplayManager::CatchHider(PlayerSpawner* hider) {
    if (hider == nullptr || !IsHost()) return;
    if (CurrentGameplayMode() == GameplayMode::Infection) hider->TrySetPlayerEnsemble(PlayerEnsemble::Hunter);
    else hider->TrySetSpectator();
}

}  // namespace hs
