/*
 * Carries out the match operations on a player: the delay between being caught and its result,
 * spectating, freezing, the map-move lock, the lobby reset, teleports and shot rays. The Try
 * methods that change networked state first ask CanRunHostOperation and return false when refused,
 * while helpers such as ClearPendingCaught and FinishCaughtDelay leave that check to their
 * callers. A catch is stored in the networked state by TryStartCaughtDelay, watched by
 * TickCaughtDelay and settled by FinishCaughtDelay. The spectating queries at the end only read
 * player state, apart from dropping empty entries from the shared list.
 */
#include <algorithm>
#include <cmath>
#include <limits>
#include <string_view>

#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "platform/core/Quaternion.h"
#include "platform/net/NetworkRunner.h"
#include "player/IPlayerPoseSync.h"
#include "player/PlayerNetworkInput.h"
#include "player/PlayerSpawner.h"
#include "player/ThirdPersonController.h"
#include "rooms/IHunterWinCondition.h"

namespace hs {

bool PlayerSpawner::CanRunHostOperation() const { return IsNetworkObjectValid() && HasStateAuthority(); }

// --- Caught delay.

bool PlayerSpawner::TryStartCaughtDelay(float durationSeconds, GameplayMode mode) {
    net::NetworkRunner* runner = Runner();
    if (!CanRunHostOperation() || runner == nullptr) return false;
    // Only a living hider can be caught, and only once at a time: another hit during the delay
    // returns false and does not restart the timer.
    const auto& s = Net();
    if (s.NetworkedLifeState != PlayerLifeState::Alive || s.NetworkedPlayerState != PlayerEnsemble::Hider ||
        s.NetworkIsPendingCaught)
        return false;
    // A duration from anywhere but the scene is not trusted to be a number.
    const float duration = std::isfinite(durationSeconds) ? std::max(0.0f, durationSeconds) : 0.0f;
    // The mode must be written before the branch below, because FinishCaughtDelay reads it back
    // from the state. A duration of NaN or -3 has become 0 and is settled within this call; 2.5
    // starts a timer that TickCaughtDelay watches.
    auto& w = NetWrite();
    w.PendingCaughtGameplayMode = mode;
    w.PendingCaughtDuration = duration;
    w.NetworkIsPendingCaught = true;
    if (duration <= 0) {
        FinishCaughtDelay();
    } else {
        w.PendingCaughtTimer = net::TickTimer::CreateFromSeconds(*runner, duration);
    }
    return true;
}

// Resets the flag together with the timer, mode and duration, so that nothing of an old catch is
// left for the next one.
void PlayerSpawner::ClearPendingCaught() {
    auto& w = NetWrite();
    w.NetworkIsPendingCaught = false;
    w.PendingCaughtTimer = net::TickTimer::None();
    w.PendingCaughtGameplayMode = GameplayMode::Basic;
    w.PendingCaughtDuration = 0;
}

// The pending flag decides whether the timer is looked at. FinishCaughtDelay clears that flag, so
// an expired timer is acted on once.
void PlayerSpawner::TickCaughtDelay() {
    net::NetworkRunner* runner = Runner();
    if (runner == nullptr || !Net().NetworkIsPendingCaught) return;
    if (Net().PendingCaughtTimer.Expired(*runner)) FinishCaughtDelay();
}

void PlayerSpawner::FinishCaughtDelay() {
    // The mode is copied first because ClearPendingCaught sets it back to Basic. The clearing in
    // turn has to come before the role change, since TrySetPlayerEnsemble refuses a player whose
    // catch is still pending.
    const GameplayMode mode = Net().PendingCaughtGameplayMode;
    ClearPendingCaught();
    if (mode == GameplayMode::Infection) TrySetPlayerEnsemble(PlayerEnsemble::Hunter);
    else TrySetSpectator();
    // The win condition is evaluated last so that it sees the role or life state after the catch,
    // not before it.
    if (IHunterWinCondition* check = IHunterWinCondition::Find()) check->EvaluateHunterWinCondition();
}

bool PlayerSpawner::TrySetSpectator() {
    if (!CanRunHostOperation()) return false;
    // A player who already spectates counts as success and nothing is written. Otherwise the
    // pending catch goes too, or its timer would still run out on a spectator. The role is left as
    // it was.
    if (Net().NetworkedLifeState == PlayerLifeState::Spectator) return true;
    ClearPendingCaught();
    auto& w = NetWrite();
    w.NetworkIsRevealFrozen = false;
    w.NetworkIsMapMoveTransitionLocked = false;
    w.NetworkedLifeState = PlayerLifeState::Spectator;
    return true;
}

// --- Freeze and marks.

bool PlayerSpawner::TrySetRevealFrozen(bool frozen) {
    if (!CanRunHostOperation()) return false;
    const auto& s = Net();
    // The conditions apply to freezing only. Lifting a freeze is accepted whatever the player has
    // become meanwhile, so the flag cannot get stuck on a spectator or a hunter.
    if (frozen && (s.NetworkedLifeState != PlayerLifeState::Alive || s.NetworkedPlayerState == PlayerEnsemble::Hunter ||
                   s.NetworkIsPendingCaught))
        return false;
    NetWrite().NetworkIsRevealFrozen = frozen;
    return true;
}

bool PlayerSpawner::TrySetCountsAsHunterForSpectating(bool counts) {
    if (!CanRunHostOperation()) return false;
    NetWrite().NetworkCountsAsHunterForSpectating = counts;
    return true;
}

// --- Map-move lock.

void PlayerSpawner::ForceMapMoveIdleState() {
    // Both controllers are stopped, not just the one in use, so that no motion is left over in the
    // other for a later role change. With PreviousButtons at 0, the next tick's buttons are
    // compared with none held.
    for (PlayerEnsemble role : {PlayerEnsemble::Hider, PlayerEnsemble::Hunter})
        if (ThirdPersonController* controller = GetController(role)) controller->ForceIdleMotion();
    if (IPlayerPoseSync* pose = PoseSync()) pose->ForceIdlePose();
    NetWrite().PreviousButtons = 0;
}

bool PlayerSpawner::TryBeginMapMoveTransitionLock() {
    if (!CanRunHostOperation()) return false;
    // Unlike a freeze, this lock does not look at role or life state, so spectators are locked as
    // well. Locking a player twice is harmless to the flag and just idles them again.
    NetWrite().NetworkIsMapMoveTransitionLocked = true;
    ForceMapMoveIdleState();
    return true;
}

bool PlayerSpawner::TryForceMapMoveIdleState() {
    if (!CanRunHostOperation()) return false;
    ForceMapMoveIdleState();
    return true;
}

// Only a lock still held ends: a late end, after the lobby reset released
// it, would stop the player and drop its pose.
bool PlayerSpawner::TryEndMapMoveTransitionLock() {
    if (!CanRunHostOperation() || !IsMapMoveTransitionLocked()) return false;
    ForceMapMoveIdleState();
    NetWrite().NetworkIsMapMoveTransitionLocked = false;
    return true;
}

// The state authority ends the lock directly and the owner asks for it by RPC; on other peers the
// call does nothing.
void PlayerSpawner::RequestEndMapMoveTransitionLock() {
    if (!IsNetworkObjectValid()) return;
    if (HasStateAuthority()) TryEndMapMoveTransitionLock();
    else if (HasInputAuthority()) RPC_RequestEndMapMoveTransitionLock();
}

// --- Lobby reset and teleport.

bool PlayerSpawner::ForceResetForLobby(Vector3 position, Quaternion rotation) {
    // Everything is written before the teleport because CurrentController chooses by the networked
    // role: a former hunter is by then a hider, and the hider controller is the one moved. The
    // result tells only whether that teleport found a controller; the state is reset even when it
    // is false.
    if (!CanRunHostOperation()) return false;
    ClearPendingCaught();
    auto& w = NetWrite();
    w.NetworkIsRevealFrozen = false;
    w.NetworkIsMapMoveTransitionLocked = false;
    w.NetworkCountsAsHunterForSpectating = false;
    w.NetworkedPlayerState = PlayerEnsemble::Hider;
    w.NetworkedLifeState = PlayerLifeState::Alive;
    w.PreviousButtons = 0;
    // A pose component on the object resets itself; the event is raised only when there is none.
    if (IPlayerPoseSync* pose = PoseSync())
        pose->ResetForLobby();
    else
        OnResetForLobby.Invoke(this);
    const bool teleported = TeleportCurrentControllerTo(position, rotation);
    // Forced, so the reset shows at once and not at the next Render. It also sets the owner's
    // camera again, because the teleport above did so while renderedState could still hold the old
    // role.
    ApplyPresentation(true);
    return teleported;
}

// Gives the first behaviour on this object that implements the interface, searched for anew on
// each call, or null when there is none.
IPlayerPoseSync* PlayerSpawner::PoseSync() const {
    for (engine::Behaviour* b : gameObject()->GetComponents<engine::Behaviour>())
        if (auto* pose = dynamic_cast<IPlayerPoseSync*>(b)) return pose;
    return nullptr;
}

ThirdPersonController* PlayerSpawner::CurrentController() const {
    // NetworkedPlayerState answers Hider for an object that is not valid, so validity is tested
    // here to avoid handing out the hider controller by default.
    return IsNetworkObjectValid() ? GetController(NetworkedPlayerState()) : nullptr;
}

bool PlayerSpawner::TeleportCurrentControllerTo(Vector3 position, Quaternion rotation) {
    // Listeners get a finish for each start, with false when no controller was found, so whatever
    // they suspend at the start can be resumed.
    OnTeleportStarted.Invoke(this);
    bool result = false;
    if (IsNetworkObjectValid()) {
        if (ThirdPersonController* controller = CurrentController()) {
            controller->TeleportTo(position, rotation);
            result = true;
        } else {
            Log::Error(Format("PlayerSpawner {0} is missing a {1} controller.", gameObject()->name(),
                              NetworkedPlayerState()));
        }
    }
    OnTeleportFinished.Invoke(this, result);
    // The owner's camera starts afresh behind the character where it landed.
    if (result && HasInputAuthority() && NetworkedLifeState() == PlayerLifeState::Alive) ApplyLocalCameraRole();
    return result;
}

// --- Shot ray.

bool PlayerSpawner::TryGetShotRay(float originHeight, const PlayerNetworkInput& input, Ray& ray) const {
    // The sender's ray is used only if its origin lies near the place where this peer has the
    // character. A ray that fails a test does not lose the shot: the other overload builds one
    // from the controller instead.
    ThirdPersonController* controller = CurrentController();
    const Vector3 d = input.AimRayDirection;
    const bool finite = std::isfinite(d.x) && std::isfinite(d.y) && std::isfinite(d.z);
    if (input.HasAimRay && finite && d.sqrMagnitude() > 0 && controller != nullptr) {
        const engine::Transform* t = controller->transform();
        // For an upright controller at (2, 0, 3) and an originHeight of 1.5, the sent origin is
        // measured against (2, 1.5, 3).
        const Vector3 origin = t->position() + t->up() * originHeight;
        // A NaN in the sent origin makes this comparison false and so leads to the controller's
        // own ray.
        if ((input.AimRayOrigin - origin).sqrMagnitude() <= MaxAimRayOriginDistance * MaxAimRayOriginDistance) {
            ray = Ray(input.AimRayOrigin, input.AimRayDirection);
            return true;
        }
    }
    return TryGetShotRay(originHeight, ray);
}

// Positive pitch aims downward.
bool PlayerSpawner::TryGetShotRay(float originHeight, Ray& ray) const {
    ThirdPersonController* controller = CurrentController();
    if (controller == nullptr) {
        // The caller's ray is overwritten on failure too, so it does not keep the one from an
        // earlier shot.
        ray = Ray();
        return false;
    }
    const engine::Transform* t = controller->transform();
    // The heading comes from the transform and only the tilt from AimPitch: at 0 the ray runs
    // along forward.
    const Vector3 aim = Quaternion::AngleAxis(controller->AimPitch, t->right()) * t->forward();
    ray = Ray(t->position() + t->up() * originHeight, aim);
    return true;
}

// --- Spectating queries.

bool PlayerSpawner::IsValidSpectatingTarget(const PlayerSpawner* candidate, const PlayerSpawner* spectator) {
    // A null spectator is allowed and simply excludes nobody.
    return candidate != nullptr && candidate != spectator && candidate->IsNetworkObjectValid() &&
           !candidate->IsDisconnectedForReconnect() && candidate->NetworkedLifeState() == PlayerLifeState::Alive;
}

void PlayerSpawner::GetAliveSpectatingTargets(const PlayerSpawner* spectator, std::vector<PlayerSpawner*>& targets) {
    targets.clear();
    auto& active = ActiveSpawners();
    for (std::size_t i = active.size(); i-- > 0;) {
        PlayerSpawner* p = active[i].Get();
        if (p == nullptr) {
            active.erase(active.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        if (IsValidSpectatingTarget(p, spectator)) targets.push_back(p);
    }
    // The list was walked backwards so that empty entries could be erased on the way; sorting
    // gives the targets an order that does not depend on that.
    SortByStablePlayerOrder(targets);
}

void PlayerSpawner::SortByStablePlayerOrder(std::vector<PlayerSpawner*>& players) {
    // Players without a network object get the largest value and go last: ids 3, none, 1 become 1,
    // 3, none.
    auto order = [](const PlayerSpawner* p) {
        return p && p->Object() ? p->InputAuthority().PlayerId() : std::numeric_limits<std::int32_t>::max();
    };
    std::stable_sort(players.begin(), players.end(),
                     [&](const PlayerSpawner* a, const PlayerSpawner* b) { return order(a) < order(b); });
}

engine::Transform* PlayerSpawner::GetSpectatingTargetTransform() const {
    auto directChild = [](const engine::Transform* parent, std::string_view name) {
        return parent ? parent->Find(name) : nullptr;
    };
    // The search goes from the most specific point to the most general: the root's own spectating
    // target, then the controller's children in the order listed, then the controller, and last
    // the root.
    const engine::Transform* root = Object() ? Object()->transform() : transform();
    if (engine::Transform* target = directChild(root, "SpectateCameraTarget")) return target;
    if (ThirdPersonController* controller = CurrentController()) {
        for (std::string_view name : {"CameraTarget", "3rdPersonCameraTarget", "Target"})
            if (engine::Transform* target = directChild(controller->transform(), name)) return target;
        return controller->transform();
    }
    return Object() ? Object()->transform() : transform();
}

}  // namespace hs
