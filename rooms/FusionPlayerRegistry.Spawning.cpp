/*
 * Turns players waiting on the host into spawned network objects, ties each object to a reconnect
 * slot and gives it back when its owner returns. SpawnWaitingPlayers drives the main path: pick a
 * pose, spawn, record the object, make the slot, register it locally. A failed spawn is counted
 * and retried by a coroutine until the limit disconnects the player. TryResumePlayer instead moves
 * an existing slot to a new player reference. The player maps and the slot collections describe
 * the same people, so they have to change together.
 */
#include <algorithm>
#include <cstdlib>
#include <exception>

#include "platform/core/Exception.h"
#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "platform/engine/World.h"
#include "platform/net/NetworkBehaviour.h"
#include "platform/net/NetworkRunner.h"
#include "rooms/FusionPlayerRegistry.h"
#include "rooms/RoomJoinModeNames.h"

namespace hs {

using net::NetworkObject;
using net::NetworkRunner;
using net::PlayerRef;

namespace {

// Rethrows the stored exception to recover its type, then joins type name and message for the log.
// The pointer must not be null, because rethrowing a null exception_ptr is undefined.
std::string DescribeError(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const Exception& e) {
        return e.TypeName() + ": " + e.Message();
    } catch (const std::exception& e) {
        return engine::TypeNameOf(typeid(e)) + ": " + e.what();
    } catch (...) {
        return "Exception: unknown error";
    }
}

// Keeps first-seen order and skips null. The linear search suits room-sized lists and spares
// callers a separate set.
void AddDistinct(std::vector<NetworkObject*>& list, NetworkObject* object) {
    if (object != nullptr && std::find(list.begin(), list.end(), object) == list.end()) list.push_back(object);
}

}  // namespace

// --- Lookups.

FusionPlayerRegistry::SlotPtr FusionPlayerRegistry::FindSlotByResumeId(const std::string& resumeId) const {
    // A linear scan, because this collection is a vector kept in join order. The returned shared
    // pointer keeps the slot alive even if it is removed from the collections meanwhile.
    for (const SlotPtr& slot : resumeSlotsByResumeId)
        if (slot->ResumeId == resumeId) return slot;
    return nullptr;
}

FusionPlayerRegistry::SlotPtr FusionPlayerRegistry::FindSlotByPlayer(PlayerRef player) const {
    auto it = resumeSlotsByPlayer.find(player);
    return it == resumeSlotsByPlayer.end() ? nullptr : it->second;
}

// Returns the state and its component as a pair: carrier is non-null exactly when the result is. A
// state whose object is not a component is passed over, since a slot can only store the component
// reference.
IPlayerResumeState* FusionPlayerRegistry::FindResumeState(NetworkObject* object, engine::Component*& carrier) {
    carrier = nullptr;
    if (object == nullptr) return nullptr;
    // A gameplay player's side first, then any other carrier (a late-join spectator).
    for (IGameplayPlayerObject* player : object->gameObject()->GetComponentsInChildren<IGameplayPlayerObject>(true)) {
        if (auto* state = dynamic_cast<IPlayerResumeState*>(player)) {
            carrier = dynamic_cast<engine::Component*>(state);
            if (carrier) return state;
        }
    }
    if (auto* state = object->gameObject()->GetComponentInChildren<IPlayerResumeState>(true)) {
        carrier = dynamic_cast<engine::Component*>(state);
        if (carrier) return state;
    }
    return nullptr;
}

IGameplayPlayerObject* FusionPlayerRegistry::FindGameplayPlayer(NetworkObject* object) {
    return object ? object->gameObject()->GetComponentInChildren<IGameplayPlayerObject>(true) : nullptr;
}

// --- Spawning.

void FusionPlayerRegistry::GetSpawnPose(PlayerRef player, Vector3& position, Quaternion& rotation) const {
    // With markers, the raw player number wraps around the list: for 3 markers, raw 5 gives index
    // 5 % 3 = 2, and raw -5 gives the same index through abs. The same player thus gets the same
    // marker as long as the list is unchanged.
    const int raw = player.RawEncoded;
    const std::vector<std::pair<Vector3, Quaternion>> markers = host.SpawnPoints();
    if (!markers.empty()) {
        const auto& marker = markers[static_cast<std::size_t>(std::abs(raw) % static_cast<int>(markers.size()))];
        position = marker.first;
        rotation = marker.second;
        return;
    }
    // Without markers, players stand in a row 2 units apart: raw 3 gives (6, 1, 0).
    position = Vector3(2.0f * static_cast<float>(raw), 1.0f, 0.0f);
    rotation = Quaternion::identity;
}

Vector3 FusionPlayerRegistry::GetSpawnPosition(PlayerRef player) const {
    Vector3 position;
    Quaternion rotation;
    GetSpawnPose(player, position, rotation);
    return position;
}

// Makes one attempt for each waiting player. A player ends up spawned, dropped, or still waiting
// for the retry coroutine, and one player's failure does not stop the rest.
void FusionPlayerRegistry::SpawnWaitingPlayers(NetworkRunner* runner) {
    if (!IsHost(runner) || waitingToSpawn.empty()) return;
    std::vector<PlayerRef> drop, disconnect;
    bool spawnedAny = false;
    // Iterates over a copy, because a successful spawn erases the player from waitingToSpawn
    // inside the loop.
    const std::vector<PlayerRef> waiting(waitingToSpawn.begin(), waitingToSpawn.end());
    for (PlayerRef player : waiting) {
        // A player that already has an entry must not get a second object; it only leaves the
        // waiting set.
        if (spawnedPlayers.count(player)) {
            drop.push_back(player);
            continue;
        }
        Vector3 position;
        Quaternion rotation;
        GetSpawnPose(player, position, rotation);
        const RoomJoinMode joinMode = GetJoinMode(runner, player);
        const bool spectator = joinMode == RoomJoinMode::Spectator;
        const net::NetworkPrefabRef prefab = spectator ? spectatorPrefab : playerPrefab;

        std::string failure;
        NetworkObject* object = nullptr;
        // An invalid prefab counts as a failed attempt like any other, so it also leads to retries
        // and finally to a disconnect.
        if (!prefab.IsValid()) {
            failure = spectator ? "spectatorPlayerPrefab is missing or invalid. Spectator joins require "
                                  "LateJoinSpectator and will not fall back to PlayerSpawner."
                                : "playerPrefab is missing or invalid.";
        } else {
            // The host's own object asks to be registered from inside the
            // spawn; it is registered below, once the room knows it.
            spawnInProgress = true;
            // Exceptions become a failure text, which also ensures that spawnInProgress is cleared
            // below. If it stayed set, RegisterLocalPlayer would ignore every later call.
            try {
                object = runner->Spawn(prefab, position, Quaternion::identity, player);
                if (object == nullptr) failure = "Runner.Spawn returned no object.";
            } catch (...) {
                failure = DescribeError(std::current_exception());
            }
            spawnInProgress = false;
        }
        if (object == nullptr) {
            // True means the limit is reached. Otherwise the player stays in waitingToSpawn, which
            // is what makes the retry at the end pick it up.
            if (RecordSpawnFailure(player, joinMode, prefab, failure)) {
                drop.push_back(player);
                disconnect.push_back(player);
            }
            continue;
        }

        // Success wipes the failure count, so a later spawn for the same reference starts again
        // with the full number of attempts.
        spawnFailureCounts.erase(player);
        waitingToSpawn.erase(player);
        // Recorded before the slot is made and before local registration, so that listeners of
        // LocalPlayerRegistered can already find the object through the registry.
        spawnedPlayers[player] = engine::Ref<NetworkObject>(object);
        runner->SetPlayerObject(player, object);
        RegisterNewResumeSlot(runner, player, object, joinMode);
        spawnedAny = true;
        Log::Info(Format("[FusionRoomFlow] Host spawned player object. PlayerRef={0}, JoinMode={1}, Prefab={2}, "
                         "PrefabRef={3}, Object='{4}'.",
                         player, joinMode, spectator ? SpectatorPrefabLogName : PlayerPrefabLogName, prefab.ToString(),
                         object->name()));
        // RegisterLocalPlayer ignores objects without local input authority, so this has an effect
        // only for the host's own player.
        if (!spectator) RegisterLocalPlayer(object);
    }
    for (PlayerRef player : drop) waitingToSpawn.erase(player);
    // The join mode is looked up as an argument, before the called method erases it from
    // playerJoinModes.
    for (PlayerRef player : disconnect) DisconnectAfterSpawnFailures(runner, player, CachedJoinModeOf(player));
    // Raised once after the whole batch, when the collections are settled, rather than once per
    // player.
    if (spawnedAny || !drop.empty() || !disconnect.empty()) OccupancyChanged.Invoke();
    if (spawnedAny) RefreshSpectatorInterests(runner);
    if (!waitingToSpawn.empty()) ScheduleSpawnRetry(runner);
}

bool FusionPlayerRegistry::RecordSpawnFailure(PlayerRef player, RoomJoinMode joinMode, net::NetworkPrefabRef prefab,
                                              const std::string& reason) {
    // A missing entry starts at 0, so the first failure counts as 1. With a limit of 8, attempts 1
    // to 7 return false and the eighth returns true.
    const std::int32_t count = ++spawnFailureCounts[player];
    Log::Error(Format("[FusionRoomFlow] Failed to spawn network object. PlayerRef={0}, JoinMode={1}, Prefab={2}, "
                      "PrefabRef={3}, Attempt={4}/{5}. Reason={6}",
                      player, joinMode,
                      joinMode == RoomJoinMode::Spectator ? SpectatorPrefabLogName : PlayerPrefabLogName,
                      prefab.ToString(), count, MaxSpawnRetryAttempts, reason));
    return count >= MaxSpawnRetryAttempts;
}

void FusionPlayerRegistry::DisconnectAfterSpawnFailures(NetworkRunner* runner, PlayerRef player,
                                                        RoomJoinMode joinMode) {
    Log::Error(Format("[FusionRoomFlow] Disconnecting player after repeated spawn failures. PlayerRef={0}, "
                      "JoinMode={1}.",
                      player, joinMode));
    // The player's records go even if this peer is no longer host; only the disconnect itself
    // needs the host role.
    playerJoinModes.erase(player);
    spawnFailureCounts.erase(player);
    if (!IsHost(runner)) return;
    // The player may have left on its own between the attempts, so only one that is still active
    // is disconnected.
    const auto active = runner->ActivePlayers();
    if (std::find(active.begin(), active.end(), player) != active.end()) runner->Disconnect(player);
}

void FusionPlayerRegistry::ScheduleSpawnRetry(NetworkRunner* runner) {
    engine::Behaviour* o = owner.Get();
    // At most one retry routine runs at a time. It serves the whole waiting set, so players that
    // fail while it is pending need no routine of their own.
    if (spawnRetryRoutine.IsRunning() || o == nullptr || !IsHost(runner) || waitingToSpawn.empty()) return;
    spawnRetryRoutine = o->StartCoroutine(SpawnRetryRoutine(engine::Ref<NetworkRunner>(runner)));
}

engine::Coroutine FusionPlayerRegistry::SpawnRetryRoutine(engine::Ref<NetworkRunner> runner) {
    // Realtime seconds, so the retry does not depend on the game's time scale.
    co_await engine::WaitForSecondsRealtime(SpawnRetryDelaySeconds);
    // Cleared before spawning: ScheduleSpawnRetry does nothing while the handle is running, so a
    // further failure in this pass could not otherwise schedule the next try.
    spawnRetryRoutine = {};
    NetworkRunner* current = host.Runner();
    // The room can change during the wait. Spawning goes on only if the same runner is still
    // current, live and serving, the lobby scene is loaded and someone is still waiting.
    if (runner.Get() == nullptr || current != runner.Get() || runner->IsShutdown() || !runner->IsServer() ||
        !lobbySceneLoaded || waitingToSpawn.empty())
        co_return;
    SpawnWaitingPlayers(runner.Get());
}

// --- Slots.

void FusionPlayerRegistry::RegisterNewResumeSlot(NetworkRunner* runner, PlayerRef player, NetworkObject* object,
                                                 RoomJoinMode joinMode) {
    ReconnectTokenData identity;
    engine::Component* carrier = nullptr;
    IPlayerResumeState* state = FindResumeState(object, carrier);
    // The slot needs a known identity, the join mode the object was spawned for, and an object
    // that can carry resume state. If one is missing, the player is disconnected and no slot is
    // made.
    if (!TryGetReconnectIdentity(runner, player, identity) || identity.JoinMode() != joinMode || state == nullptr) {
        Log::Warning(
            Format("[FusionRoomFlow] Player {0} could not register its validated reconnect identity.", player));
        DisconnectPlayer(runner, player);
        return;
    }
    // The key ties the slot to an account. TryResumePlayer compares it later, so knowing a resume
    // id is not enough to take over an object, and a slot without a key could never be reclaimed.
    const std::string userKey = GetAuthenticatedUserKey(runner, player);
    if (userKey.empty()) {
        Log::Warning(Format("[FusionRoomFlow] Player {0} has no authenticated networking user id; its reconnect "
                            "identity cannot be registered.",
                            player));
        DisconnectPlayer(runner, player);
        return;
    }
    state->InitializeReconnectIdentity(userKey, identity.ResumeId());
    auto slot = std::make_shared<ResumeSlot>();
    slot->OwnerUserKey = userKey;
    slot->ResumeId = identity.ResumeId();
    slot->JoinMode = joinMode;
    slot->CurrentPlayer = player;
    slot->PlayerObject = engine::Ref<NetworkObject>(object);
    slot->ResumeComponent = engine::Ref<engine::Component>(carrier);
    resumeSlotsByPlayer[player] = slot;
    // A second connection of the same account takes over this entry, while the earlier slot stays
    // listed by player and by resume id.
    resumeSlotsByUserKey[userKey] = slot;
    auto same = std::find_if(resumeSlotsByResumeId.begin(), resumeSlotsByResumeId.end(),
                             [&](const SlotPtr& s) { return s->ResumeId == slot->ResumeId; });
    // Replacing in place keeps one slot per resume id and leaves its position in the join order
    // unchanged.
    if (same != resumeSlotsByResumeId.end()) *same = slot;
    else resumeSlotsByResumeId.push_back(slot);
}

// True means the connection has been dealt with, by a reclaim or by a refusal that disconnects it.
// False means no slot matches the identity, and the slots are left as they were.
bool FusionPlayerRegistry::TryResumePlayer(NetworkRunner* runner, PlayerRef player, RoomJoinMode joinMode) {
    ReconnectTokenData identity;
    if (!TryGetReconnectIdentity(runner, player, identity) || identity.JoinMode() != joinMode) return false;
    SlotPtr slot = FindSlotByResumeId(identity.ResumeId());
    if (!slot) return false;

    // Once the room state no longer allows this mode to hold a reconnect slot, the reserved object
    // is of no use. It is despawned before its slot is dropped, and the occupancy change is
    // announced.
    if (!CanReserveReconnectSlot(slot->JoinMode)) {
        Log::Warning(Format("[FusionRoomFlow] Refused resume because its join mode is unavailable in the current room "
                            "state. PlayerRef={0}, JoinMode={1}, State={2}.",
                            player, joinMode, RoomGameState()));
        DisconnectPlayer(runner, player);
        DespawnIfPossible(runner, slot->PlayerObject.Get());
        RemoveResumeSlot(slot);
        RaiseOccupancyAndInterests(runner);
        return true;
    }
    const std::string userKey = GetAuthenticatedUserKey(runner, player);
    // The refusal leaves the slot reserved, so the account that owns it can still return.
    if (userKey.empty() || userKey != slot->OwnerUserKey) {
        Log::Warning(Format("[FusionRoomFlow] Reconnect identity mismatch for PlayerRef={0}.", player));
        DisconnectPlayer(runner, player);
        return true;
    }
    IPlayerResumeState* state = slot->ResumeState();
    NetworkObject* object = slot->PlayerObject.Get();
    // A slot can be reclaimed only if nobody holds it, its state is marked as disconnected and its
    // object still exists. This keeps a second connection from taking an object away from a player
    // who is still connected.
    if (!slot->CurrentPlayer.IsNone() || state == nullptr || !state->IsDisconnectedForReconnect() ||
        object == nullptr) {
        Log::Warning(Format("[FusionRoomFlow] Duplicate authenticated connection refused for PlayerRef={0}.", player));
        DisconnectPlayer(runner, player);
        return true;
    }

    for (const auto& [previous, listed] : resumeSlotsByPlayer) {
        if (listed != slot) continue;
        // The key is copied because erasing the map entry destroys what `previous` refers to. The
        // break is needed for the same reason: the loop cannot step on from an erased entry.
        const PlayerRef old = previous;
        resumeSlotsByPlayer.erase(old);
        spawnedPlayers.erase(old);
        playerJoinModes.erase(old);
        reconnectIdentitiesByPlayer.erase(old);
        break;
    }
    // Everything keyed by player moves to the new reference: if the owner left as player 4 and
    // returns as 7, the entries under 4 are gone and new ones stand under 7. The lists by user key
    // and resume id stay as they are, since neither value changes.
    slot->CurrentPlayer = player;
    object->AssignInputAuthority(player);
    state->MarkReconnected();
    runner->SetPlayerObject(player, object);
    resumeSlotsByPlayer[player] = slot;
    spawnedPlayers[player] = slot->PlayerObject;
    playerJoinModes[player] = slot->JoinMode;
    reconnectIdentitiesByPlayer[player] = identity;
    Log::Info(Format("[FusionRoomFlow] Reclaimed existing avatar for PlayerRef={0}, Generation={1}.", player,
                     state->ReconnectGeneration()));
    return true;
}

// Takes the slot out of the lists and clears its players' records, but does not despawn the
// object; callers that want it gone do that first. Pass a pointer held outside these collections,
// because erasing the element that `slot` refers to would destroy it while it is still in use.
void FusionPlayerRegistry::RemoveResumeSlot(const SlotPtr& slot) {
    if (!slot) return;
    // Only this slot's own entry: a second connection of the same account
    // may have replaced it.
    if (auto it = resumeSlotsByUserKey.find(slot->OwnerUserKey); it != resumeSlotsByUserKey.end() && it->second == slot)
        resumeSlotsByUserKey.erase(it);
    std::erase(resumeSlotsByResumeId, slot);
    // Owners are collected first, since erasing entries inside the range loop would invalidate its
    // iterator. A slot can be listed under more than one player reference.
    std::vector<PlayerRef> owners;
    for (const auto& [player, listed] : resumeSlotsByPlayer)
        if (listed == slot) owners.push_back(player);
    for (PlayerRef player : owners) {
        resumeSlotsByPlayer.erase(player);
        spawnedPlayers.erase(player);
        playerJoinModes.erase(player);
        reconnectIdentitiesByPlayer.erase(player);
    }
}

// --- Local registration.

void FusionPlayerRegistry::RegisterLocalPlayer(NetworkObject* object) {
    // Skips calls made during the registry's own spawn, objects controlled by another peer, and
    // repeats for the same object, so listeners hear of an object once while it stays the current
    // one.
    if (spawnInProgress || object == nullptr || !object->HasInputAuthority() || myPlayer.Get() == object) return;
    myPlayer = engine::Ref<NetworkObject>(object);
    localPlayerRegistered = true;
    // The input manager learns of the object before the event goes out, so listeners find it
    // already set up.
    if (ILocalInputManager* input = EnsureInputManager()) input->OnPlayerJoined(object);
    Log::Info("MyPlayer: " + object->name());
    LocalPlayerRegistered.Invoke(object);
}

void FusionPlayerRegistry::RegisterLocalSpectator(NetworkObject* object) {
    // Unlike the player path, this sets up no input manager and does not wait for a spawn in
    // progress.
    if (object == nullptr || !object->HasInputAuthority() || mySpectator.Get() == object) return;
    mySpectator = engine::Ref<NetworkObject>(object);
    Log::Info("MySpectator: " + object->name());
    LocalSpectatorRegistered.Invoke(object);
}

bool FusionPlayerRegistry::HasLocalAuthority() const {
    const NetworkObject* player = MyPlayer();
    const NetworkObject* spectator = MySpectator();
    return (player && player->HasInputAuthority()) || (spectator && spectator->HasInputAuthority());
}

// --- Room-wide host operations.

void FusionPlayerRegistry::ResetGameplayPlayersToLobby() {
    if (!IsHost(host.Runner())) return;
    // Returning to the lobby lifts the ban that ClosePlayerReconnectsForGameStart set.
    playerReconnectsClosedForMatch = false;
    // Walks the live map, so ForceResetForLobby must not lead to entries being removed from
    // spawnedPlayers.
    for (const auto& [player, object] : spawnedPlayers) {
        if (!object || CachedJoinModeOf(player) != RoomJoinMode::Player) continue;
        IGameplayPlayerObject* gameplay = FindGameplayPlayer(object.Get());
        if (gameplay == nullptr) continue;
        Vector3 position;
        Quaternion rotation;
        GetSpawnPose(player, position, rotation);
        gameplay->ForceResetForLobby(position, rotation);
    }
}

// Removes the places held for disconnected players, whatever their join mode, and returns how many
// went. Connected players keep their slots.
int FusionPlayerRegistry::ClosePlayerReconnectsForGameStart() {
    NetworkRunner* runner = host.Runner();
    if (!IsHost(runner)) return 0;
    // Set before the early return below, so the match is closed to reconnects even when there is
    // no slot to remove.
    playerReconnectsClosedForMatch = true;
    if (resumeSlotsByResumeId.empty()) return 0;
    // Gathered into a separate list because RemoveResumeSlot erases from the vector being scanned.
    std::vector<SlotPtr> reserved;
    for (const SlotPtr& slot : resumeSlotsByResumeId) {
        IPlayerResumeState* state = slot->ResumeState();
        if (slot->CurrentPlayer.IsNone() && state && state->IsDisconnectedForReconnect()) reserved.push_back(slot);
    }
    for (const SlotPtr& slot : reserved) {
        DespawnIfPossible(runner, slot->PlayerObject.Get());
        RemoveResumeSlot(slot);
    }
    if (!reserved.empty()) {
        RaiseOccupancyAndInterests(runner);
        Log::Info(Format("[FusionRoomFlow] Closed player reconnects and removed {0} disconnected player(s) before "
                         "starting the game.",
                         reserved.size()));
    }
    return static_cast<int>(reserved.size());
}

// Works in two passes: first spectators with a spawned entry, then spectator slots still left,
// such as those whose player entry is already gone. Two from the first pass and one from the
// second return 3.
int FusionPlayerRegistry::RemoveLateJoinSpectatorsAfterMatch() {
    NetworkRunner* runner = host.Runner();
    if (!IsHost(runner) || runner->IsShutdown()) return 0;
    int count = 0;
    std::vector<PlayerRef> spectators;
    for (const auto& [player, object] : spawnedPlayers)
        if (CachedJoinModeOf(player) == RoomJoinMode::Spectator) spectators.push_back(player);
    // Taken before the removals, so it tells who was connected when the cleanup began.
    const auto active = runner->ActivePlayers();
    for (PlayerRef player : spectators) {
        // Marked before the disconnect, so the mark is in place however soon the departure is
        // handled.
        intentionalLeaves.insert(player);
        RemovePlayerWithoutReconnect(runner, player, "Post-match spectator cleanup.");
        if (std::find(active.begin(), active.end(), player) != active.end()) runner->Disconnect(player);
        ++count;
    }
    std::vector<SlotPtr> remaining;
    for (const SlotPtr& slot : resumeSlotsByResumeId)
        if (slot->JoinMode == RoomJoinMode::Spectator) remaining.push_back(slot);
    for (const SlotPtr& slot : remaining) {
        DespawnIfPossible(runner, slot->PlayerObject.Get());
        RemoveResumeSlot(slot);
        ++count;
    }
    if (count > 0) {
        RaiseOccupancyAndInterests(runner);
        Log::Info(
            Format("[FusionRoomFlow] Removed {0} late spectator(s) after the room returned to lobby.", count));
    }
    return count;
}

// Only asks the spectators to leave; it removes nothing. The result counts objects that carry a
// late-join spectator component, not those that have left.
int FusionPlayerRegistry::NotifyLateJoinSpectatorsPostMatchExit() {
    NetworkRunner* runner = host.Runner();
    if (!IsHost(runner) || runner->IsShutdown()) return 0;
    std::vector<NetworkObject*> objects;
    for (const auto& [player, object] : spawnedPlayers)
        if (CachedJoinModeOf(player) == RoomJoinMode::Spectator) AddDistinct(objects, object.Get());
    // A spectator is normally found both by player and by slot. AddDistinct merges the two, so
    // each object is asked once.
    for (const SlotPtr& slot : resumeSlotsByResumeId)
        if (slot->JoinMode == RoomJoinMode::Spectator) AddDistinct(objects, slot->PlayerObject.Get());
    int asked = 0;
    for (NetworkObject* object : objects) {
        auto* spectator = object->gameObject()->GetComponentInChildren<ILateJoinSpectator>(true);
        if (spectator == nullptr) continue;
        spectator->RequestPostMatchExit();
        ++asked;
    }
    return asked;
}

// Pairs each spectator with each gameplay object, so 2 spectators and 3 players make 6 calls. The
// pairs are rebuilt from scratch, so it has to run again after a spawn adds someone on either
// side. It only sets interest and never withdraws it.
void FusionPlayerRegistry::RefreshSpectatorInterests(NetworkRunner* runner) {
    if (!IsHost(runner)) return;
    std::vector<PlayerRef> spectators;
    std::vector<NetworkObject*> gameplay;
    for (const auto& [player, ref] : spawnedPlayers) {
        NetworkObject* object = ref.Get();
        if (object == nullptr) continue;
        if (CachedJoinModeOf(player) == RoomJoinMode::Spectator) spectators.push_back(player);
        else if (FindGameplayPlayer(object)) gameplay.push_back(object);
    }
    for (PlayerRef spectator : spectators)
        for (NetworkObject* object : gameplay) runner->SetPlayerAlwaysInterested(spectator, object, true);
}

// --- Queries.

std::vector<NetworkObject*> FusionPlayerRegistry::GetAllPlayerObjects() const {
    std::vector<NetworkObject*> out;
    // Without slots, the list comes from spawnedPlayers in player-reference order. As soon as one
    // slot exists, the slots alone decide, in join order, and include objects held for
    // disconnected players.
    if (resumeSlotsByResumeId.empty()) {
        for (const auto& [player, object] : spawnedPlayers)
            if (object) out.push_back(object.Get());
        return out;
    }
    for (const SlotPtr& slot : resumeSlotsByResumeId) AddDistinct(out, slot->PlayerObject.Get());
    return out;
}

std::vector<NetworkObject*> FusionPlayerRegistry::GetGameplayPlayerObjects() const {
    std::vector<NetworkObject*> out;
    // Follows the same choice of source as GetAllPlayerObjects, but takes the join mode from the
    // slot when there is one and from the cached modes otherwise.
    if (resumeSlotsByResumeId.empty()) {
        for (const auto& [player, object] : spawnedPlayers)
            if (object && CachedJoinModeOf(player) == RoomJoinMode::Player) out.push_back(object.Get());
        return out;
    }
    for (const SlotPtr& slot : resumeSlotsByResumeId)
        if (slot->JoinMode == RoomJoinMode::Player) AddDistinct(out, slot->PlayerObject.Get());
    return out;
}

bool FusionPlayerRegistry::TryGetPlayerObject(PlayerRef player, NetworkObject*& object) const {
    auto it = spawnedPlayers.find(player);
    // The output is overwritten even on failure. An entry whose object no longer exists counts as
    // not found.
    object = it == spawnedPlayers.end() ? nullptr : it->second.Get();
    return object != nullptr;
}

// Tries three sources in turn: the registry's own entry, the runner, and a search of the world by
// input authority. During a departure the earlier ones may already have lost the object.
bool FusionPlayerRegistry::WasHostPlayer(NetworkRunner* runner, PlayerRef player) const {
    if (runner == nullptr || player.IsNone()) return false;
    NetworkObject* object = nullptr;
    if (auto it = spawnedPlayers.find(player); it != spawnedPlayers.end()) object = it->second.Get();
    if (object == nullptr && !runner->IsShutdown()) {
        try {
            runner->TryGetPlayerObject(player, object);
        } catch (...) {
            // A failed lookup is logged and treated as no object, so the world search below still
            // gets its chance.
            Log::Warning(Format("[FusionRoomFlow] Could not resolve leaving player object for host detection. "
                                "PlayerRef={0}. {1}",
                                player, DescribeError(std::current_exception())));
            object = nullptr;
        }
    }
    IGameplayPlayerObject* spawner = FindGameplayPlayer(object);
    if (spawner == nullptr) {
        engine::World& world = runner->world();
        for (IGameplayPlayerObject* candidate : world.FindObjectsOfType<IGameplayPlayerObject>(true)) {
            auto* behaviour = dynamic_cast<net::NetworkBehaviour*>(candidate);
            NetworkObject* owned = behaviour ? behaviour->Object() : nullptr;
            // Validity is checked before the authority is read, so objects that are no longer
            // valid are passed over.
            if (owned && owned->IsValid() && owned->InputAuthority() == player) {
                spawner = candidate;
                break;
            }
        }
    }
    return spawner != nullptr && spawner->IsHostPlayer();
}

void FusionPlayerRegistry::Reset() {
    // Stopped before the collections are emptied, so no retry from the old session wakes up in the
    // next one.
    if (engine::Behaviour* o = owner.Get(); o && spawnRetryRoutine.IsRunning()) o->StopCoroutine(spawnRetryRoutine);
    spawnRetryRoutine = {};
    lobbySceneLoaded = false;
    playerReconnectsClosedForMatch = false;
    // Objects are not despawned and no event is raised here. The input mode, the input manager
    // source and the event subscribers are kept for the next session.
    spawnedPlayers.clear();
    waitingToSpawn.clear();
    intentionalLeaves.clear();
    playerJoinModes.clear();
    reconnectIdentitiesByPlayer.clear();
    spawnFailureCounts.clear();
    pendingCommittedPlayers.clear();
    pendingAcceptedIdentities.clear();
    resumeSlotsByPlayer.clear();
    resumeSlotsByUserKey.clear();
    resumeSlotsByResumeId.clear();
    myPlayer.Reset();
    mySpectator.Reset();
    inputManager.Reset();
    localPlayerRegistered = false;
}

}  // namespace hs
