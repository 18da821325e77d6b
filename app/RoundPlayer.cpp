/*
 * Plays one character frame by frame: Update finds the local player and hands it to Hunt, Hide or
 * Wander by role and style. These write `aim`, which the input manager reads through this object
 * as its camera aim source, and hold or release the W key. Hide follows a HiderPlan that NotePhase
 * stops whenever the match timer changes; Hunt steers with Approach and shoots with Fire. Pauses
 * between decisions are kept as world times to wait for, and the draws made here come from one
 * seeded generator, so their order is part of a replay.
 */
#include "app/RoundPlayer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>
#include <vector>

#include "match/MapPlayerSpawnPoints.h"
#include "match/MapsManager.h"
#include "match/MatchPhaseChain.h"
#include "match/TimerManager.h"
#include "platform/core/Format.h"
#include "platform/core/Mathf.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/engine/World.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "player/InputManager.h"
#include "player/PlayerSpawner.h"
#include "player/ThirdPersonController.h"
#include "rooms/FusionRoomFlow.h"

namespace hs {

namespace {

// Added to a player's position at both ends of a sight line, so on level ground the rays run
// level.
constexpr float kEyeHeight = 0.9f;
constexpr float kShotRange = 40;
constexpr double kShotInterval = 0.6;
// A hider looks this far for a wall to hide by, and stops this short of it.
constexpr float kSpotReach = 30;
constexpr float kWallGap = 0.8f;
// A hunter closer than this in plain sight sends a hider running; how
// often a hider looks round for one.
constexpr float kFleeRange = 6;
constexpr double kThreatCheckSeconds = 0.25;

// Null until the room flow exists and has this phone's player object.
PlayerSpawner* LocalPlayer() {
    FusionRoomFlow* flow = FusionRoomFlow::Instance();
    net::NetworkObject* mine = flow ? flow->MyPlayer() : nullptr;
    return mine ? mine->GetComponentInChildren<PlayerSpawner>(true) : nullptr;
}

// A player without a current controller is placed by its spawner's own transform.
Vector3 PositionOf(const PlayerSpawner& p) {
    if (ThirdPersonController* c = p.CurrentController()) return c->transform()->position();
    return p.transform()->position();
}

// Validity comes first: the networked states are read only from a valid object.
bool AliveAs(const PlayerSpawner& p, PlayerEnsemble role) {
    return p.IsNetworkObjectValid() && p.NetworkedLifeState() == PlayerLifeState::Alive &&
           p.NetworkedPlayerState() == role;
}

}  // namespace

// `seed` must be set before this runs. The plan gets a seed of its own, 7920 for seed 1, so draws
// made here do not shift the plan's.
void RoundPlayer::Awake() {
    random.InitState(static_cast<std::int32_t>(seed));
    plan = HiderPlan(seed * 7919 + 1);
}

void RoundPlayer::Say(const std::string& line) const {
    if (say) say(line);
}

// The key stays down across frames until Walk(false), so every path that stops steering has to
// release it.
void RoundPlayer::Walk(bool walk) {
    engine::InputState& in = world().input();
    if (walk) in.PressKey(engine::KeyCode::W);
    else in.ReleaseKey(engine::KeyCode::W);
}

void RoundPlayer::Release() {
    Walk(false);
    runningFrom = nullptr;
}

void RoundPlayer::Update() {
    InputManager* input = InputManager::Instance();
    PlayerSpawner* me = LocalPlayer();
    if (input == nullptr || me == nullptr || !me->IsNetworkObjectValid()) return;
    input->SetCameraAimSource(this);
    // A dead or locked player gets no further than this, so a phase that changes meanwhile is
    // noticed on its first free frame.
    if (me->NetworkedLifeState() != PlayerLifeState::Alive || me->IsMovementLocked()) {
        Release();
        return;
    }
    const Vector3 eye = PositionOf(*me) + Vector3(0, kEyeHeight, 0);
    // An aim ray lasts for one update: Fire sets it again for its shot, and without this the last
    // shot's ray would linger.
    aim.hasAimRay = false;
    if (me->NetworkedPlayerState() == PlayerEnsemble::Hunter) Hunt(*me, eye);
    else if (hiderStyle == HiderStyle::Wander) Wander();
    else Hide(*me, eye);
}

void RoundPlayer::Wander() {
    const double now = world().time().time;
    // Between choices the last yaw and key state simply stay in force. Each choice holds for 1.5
    // to 4 s and walks about six times in ten.
    if (now < nextHeadingAt) return;
    nextHeadingAt = now + random.Range(1.5f, 4.0f);
    aim.yaw = random.Range(-180.0f, 180.0f);
    Walk(random.value() < 0.6f);
}

// Each phase starts the hider afresh: the hide phase with a spot to reach
// (chosen once it stands on the map: the phase starts before the move),
// any other standing still.
void RoundPlayer::NotePhase(double now) {
    if (!timers) timers = world().FindObjectOfType<TimerManager>(true);
    // -1 stands for no active timer and is also the starting value of seenPhase, so nothing is
    // reset before the first timer runs.
    const int phase = timers ? timers->ActiveTimerIndex() : -1;
    if (phase == seenPhase) return;
    seenPhase = phase;
    const std::string id = phase >= 0 ? timers->timers[static_cast<std::size_t>(phase)].timerId : std::string();
    spotDue = id == MatchPhaseChain::HuntersAreComming;
    searchPhase = id == MatchPhaseChain::GameplaySearch;
    plan.Stop(now);
    runningFrom = nullptr;
}

void RoundPlayer::Hide(PlayerSpawner& me, Vector3 eye) {
    const double now = world().time().time;
    NotePhase(now);
    const Vector3 feet = PositionOf(me);
    // The flag stays set until the floor test passes, so the choice is retried each frame, then
    // made once for the phase.
    if (spotDue && StandsOnMap(eye)) {
        spotDue = false;
        plan.HeadFor(ChooseSpot(feet, eye), feet, now);
    }
    if (searchPhase && now >= nextThreatCheckAt) {
        nextThreatCheckAt = now + kThreatCheckSeconds;
        // RunFrom may decline; the hunter is remembered and announced only when the plan takes up
        // the run.
        if (PlayerSpawner* hunter = HunterInSight(me, eye); hunter && plan.RunFrom(PositionOf(*hunter), feet, now)) {
            runningFrom = hunter;
            Say("runs from " + hunter->PlayerName());
        }
    }
    // Taken before Step, so arrival shows as a change from ToSpot to Still and is announced once.
    const HiderPlan::Doing before = plan.Now();
    Vector3 hunterAt;
    const bool knowsHunter = runningFrom && runningFrom->IsNetworkObjectValid();
    if (knowsHunter) hunterAt = PositionOf(*runningFrom);
    // The plan gets a null position when there is no hunter to run from or its network object is
    // no longer valid.
    const HiderPlan::Move move = plan.Step(now, feet, knowsHunter ? &hunterAt : nullptr);
    if (before == HiderPlan::Doing::ToSpot && plan.Now() == HiderPlan::Doing::Still)
        Say(Format("hides at ({0:F0}, {1:F0})", feet.x, feet.z));
    aim.yaw = move.yaw;
    Walk(move.walk);
    // A tap rather than a hold: Shift goes down and up within one update, after Walk has set W.
    if (move.sprint) {
        engine::InputState& in = world().input();
        in.PressKey(engine::KeyCode::LeftShift);
        in.ReleaseKey(engine::KeyCode::LeftShift);
    }
}

bool RoundPlayer::StandsOnMap(Vector3 eye) const {
    MapsManager* maps = MapsManager::Instance();
    engine::GameObject* map = maps ? maps->GetVisibleMapInstance() : nullptr;
    physics::RaycastHit hit;
    // The ray starts 0.9 above the feet and is 1.8 long, so it finds a floor up to 0.9 below them.
    // The floor must belong to the visible map; standing in the lobby does not count.
    return map &&
           physics::Physics::Raycast(eye, Vector3::down, hit, 2 * kEyeHeight, physics::Physics::AllLayers,
                                     physics::QueryTriggerInteraction::Ignore) &&
           hit.collider && hit.collider->transform()->IsChildOf(map->transform());
}

// Looks round from where it landed for the walls it could stand by, and
// takes the one farthest from where the hunters will land.
Vector3 RoundPlayer::ChooseSpot(Vector3 feet, Vector3 eye) {
    std::array<Vector3, 8> candidates;
    const float start = random.Range(0.0f, 360.0f);
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        // Eight headings 45 degrees apart from a random start: a start of 100 runs up to 415,
        // which sine and cosine take without wrapping.
        const float angle = (start + 45.0f * static_cast<float>(i)) * Mathf::Deg2Rad;
        const Vector3 direction(std::sin(angle), 0, std::cos(angle));
        // With nothing hit the full 30 is used. A wall 12 away gives 11.2, and one 0.5 away gives
        // 0 rather than a step backwards.
        float reach = kSpotReach;
        physics::RaycastHit hit;
        if (physics::Physics::Raycast(eye, direction, hit, kSpotReach, physics::Physics::AllLayers,
                                      physics::QueryTriggerInteraction::Ignore))
            reach = std::max(0.0f, hit.distance - kWallGap);
        candidates[i] = feet + direction * reach;
    }
    std::vector<Vector3> spawns;
    MapsManager* maps = MapsManager::Instance();
    if (MapPlayerSpawnPoints* points = maps ? maps->GetVisibleMapPlayerSpawnPoints() : nullptr)
        for (const auto& point : points->PlayersPosition)
            if (point) spawns.push_back(point->position());
    return HiderPlan::FarthestFromSpawns(candidates, spawns, feet);
}

// The nearest alive hunter within reach, when nothing stands between.
PlayerSpawner* RoundPlayer::HunterInSight(PlayerSpawner& me, Vector3 eye) const {
    PlayerSpawner* nearest = nullptr;
    // Distances are compared squared, so the limit is 36: a hunter 7 away gives 49 and is passed
    // over.
    float best = kFleeRange * kFleeRange;
    for (const auto& ref : PlayerSpawner::ActiveSpawners()) {
        PlayerSpawner* p = ref.Get();
        // One still in its flight onto the map is no threat yet.
        if (p == nullptr || p == &me || !AliveAs(*p, PlayerEnsemble::Hunter) || p->IsMovementLocked()) continue;
        const float d = (PositionOf(*p) + Vector3(0, kEyeHeight, 0) - eye).sqrMagnitude();
        if (d < best) {
            best = d;
            nearest = p;
        }
    }
    // Sight is tested for the nearest hunter alone; when that one is hidden, a farther one is not
    // tried.
    return nearest && CanSee(eye, *nearest) ? nearest : nullptr;
}

// Walks towards the nearest alive hider, round whatever stops it, and
// fires at the nearest one in plain sight whenever the cooldown allows.
void RoundPlayer::Hunt(PlayerSpawner& me, Vector3 eye) {
    std::vector<std::pair<float, PlayerSpawner*>> hiders;
    for (const auto& ref : PlayerSpawner::ActiveSpawners()) {
        PlayerSpawner* p = ref.Get();
        // A hider already pending caught is skipped, so the hunter turns to the others.
        if (p == nullptr || p == &me || p->IsPendingCaught() || !AliveAs(*p, PlayerEnsemble::Hider)) continue;
        hiders.emplace_back((PositionOf(*p) - eye).sqrMagnitude(), p);
    }
    if (hiders.empty()) {
        Wander();
        return;
    }
    // Ties keep the players' order, so every run picks the same.
    std::stable_sort(hiders.begin(), hiders.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    const double now = world().time().time;
    // Must come before the shot: Approach sets the yaw for walking, and Fire then overwrites it
    // for the target it shoots at.
    Approach(eye, *hiders.front().second, std::sqrt(hiders.front().first), now);
    if (now < nextShotAt) return;
    for (const auto& [d, hider] : hiders) {
        // The list is sorted by distance, so the first hider beyond range ends the search. One
        // that is merely hidden is skipped, so the shot may go to another hider than the one
        // walked towards.
        if (std::sqrt(d) > kShotRange) break;
        if (!CanSee(eye, *hider)) continue;
        // The cooldown starts only with a shot; with nobody in sight the hunter looks again on the
        // next frame.
        nextShotAt = now + kShotInterval;
        Fire(eye, *hider);
        return;
    }
}

void RoundPlayer::Approach(Vector3 eye, PlayerSpawner& target, float distance, double now) {
    const Vector3 feet = eye - Vector3(0, kEyeHeight, 0);
    // The side heading is held to its end, with no turn to the target and no stuck test, or the
    // hunter would turn straight back into the obstacle.
    if (now < detourUntil) {
        aim.yaw = detourYaw;
        Walk(true);
        return;
    }
    aim.yaw = YawTowards(eye, PositionOf(target));
    // Close in, but not onto the hider.
    const bool closing = distance > 2.5f;
    Walk(closing);
    // Standing close on purpose is not being stuck, so progress is measured afresh from here.
    if (!closing) {
        approach.Restart(feet, now);
    } else if (approach.Stuck(feet, now)) {
        // Something is in the way: off to one side for a moment.
        detourYaw = Mathf::DeltaAngle(0, aim.yaw + (random.value() < 0.5f ? -1.0f : 1.0f) * random.Range(60.0f, 120.0f));
        detourUntil = now + random.Range(1.0f, 2.0f);
        // Restarted from the end of the detour, a time still ahead, so the detour itself does not
        // count as lack of progress.
        approach.Restart(feet, detourUntil);
    }
}

void RoundPlayer::Fire(Vector3 eye, PlayerSpawner& target) {
    const Vector3 chest = PositionOf(target) + Vector3(0, kEyeHeight, 0);
    aim.yaw = YawTowards(eye, chest);
    // A hand that is not perfectly steady.
    const Vector3 wobble(random.Range(-0.02f, 0.02f), random.Range(-0.02f, 0.02f), 0);
    aim.hasAimRay = true;
    aim.aimRayOrigin = eye;
    aim.aimRayDirection = ((chest - eye).normalized() + wobble).normalized();
    // The ray has to be in `aim` before this call, so that the shot can use it.
    if (InputManager* input = InputManager::Instance()) input->Shoot();
    Say("fires at " + target.PlayerName());
}

bool RoundPlayer::CanSee(Vector3 eye, PlayerSpawner& target) const {
    // The ray runs one unit past the target's point, so a body surface slightly behind it is still
    // reached. Hitting nothing counts as not seen.
    const Vector3 to = PositionOf(target) + Vector3(0, kEyeHeight, 0) - eye;
    physics::RaycastHit hit;
    if (!physics::Physics::Raycast(eye, to.normalized(), hit, to.magnitude() + 1.0f, physics::Physics::AllLayers,
                                   physics::QueryTriggerInteraction::Ignore))
        return false;
    // The first thing hit must belong to the target, so a wall or another player in between blocks
    // the view. The search goes up through the parents because the collider may sit on a child
    // object.
    return hit.collider && hit.collider->gameObject()->GetComponentInParent<PlayerSpawner>(true) == &target;
}

}  // namespace hs
