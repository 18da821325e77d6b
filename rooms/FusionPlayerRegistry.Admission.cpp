/*
 * Decides on the host who may enter a room, and keeps places for players who drop out. A connect
 * request is checked by its reconnect token and holds a place as a pending identity; after the
 * join, the player waits until the runner has committed it, then resumes an old slot or is queued
 * for spawning. A departure either reserves the slot for a limited time or removes the player.
 * Tick must run regularly, because it completes late commits and expires pending identities and
 * reserved slots. Capacity is recounted from these shared collections instead of being kept as a
 * number.
 */
#include <algorithm>

#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "platform/core/Sha256.h"
#include "platform/core/Text.h"
#include "platform/engine/World.h"
#include "platform/net/NetworkRunner.h"
#include "rooms/FusionPlayerRegistry.h"
#include "rooms/IHunterWinCondition.h"
#include "rooms/FusionSpectatorLifecyclePolicy.h"
#include "rooms/RoomJoinModeNames.h"

namespace hs {

using net::NetworkObject;
using net::NetworkRunner;
using net::PlayerRef;

namespace {

// A player with no token is handled like one whose token does not decode.
bool DecodeToken(const std::optional<net::Bytes>& token, ReconnectTokenData& data) {
    return token && ReconnectTokenCodec::TryDecode(std::span<const std::uint8_t>(*token), data);
}

}  // namespace

// A cross-cast from the component to the interface; null when the component is gone or does not
// implement it, so callers check the result.
IPlayerResumeState* FusionPlayerRegistry::ResumeSlot::ResumeState() const {
    return dynamic_cast<IPlayerResumeState*>(ResumeComponent.Get());
}

// The limits are corrected here once: a negative spectator count becomes 0, which closes spectator
// joins in CanAcceptJoinMode, and the reconnect time is at least one second.
FusionPlayerRegistry::FusionPlayerRegistry(engine::Behaviour* owner, IRoomFlowHost& host,
                                           net::NetworkPrefabRef playerPrefab, net::NetworkPrefabRef spectatorPrefab,
                                           int maxSpectators, float reconnectTimeoutSeconds)
    : owner(owner),
      playerPrefab(playerPrefab),
      spectatorPrefab(spectatorPrefab),
      maxSpectators(std::max(0, maxSpectators)),
      reconnectTimeoutSeconds(std::max(1.0f, reconnectTimeoutSeconds)),
      host(host) {}

FusionPlayerRegistry::~FusionPlayerRegistry() {
    // The routine is stopped through the owner, which can outlive this registry; left running, it
    // could go on after the registry is destroyed.
    if (engine::Behaviour* o = owner.Get(); o && spawnRetryRoutine.IsRunning()) o->StopCoroutine(spawnRetryRoutine);
}

bool FusionPlayerRegistry::IsHost(NetworkRunner* runner) const { return runner != nullptr && runner->IsServer(); }

GameState FusionPlayerRegistry::RoomGameState() const { return host.Metadata().GameState; }

int FusionPlayerRegistry::GameplayMaxPlayers() const { return host.Metadata().GameplayMaxPlayers; }

// Deadlines use unscaled time, so they keep running when the game's time scale is zero.
double FusionPlayerRegistry::Now() const {
    if (engine::Behaviour* o = owner.Get()) return o->world().time().unscaledTime;
    return engine::World::Current().time().unscaledTime;
}

bool FusionPlayerRegistry::CanReserveReconnectSlot(RoomJoinMode joinMode) const {
    return FusionSpectatorLifecyclePolicy::CanReserveReconnectSlot(joinMode, RoomGameState(),
                                                                   playerReconnectsClosedForMatch);
}

// --- Counting and acceptance.

int FusionPlayerRegistry::CountSlots(RoomJoinMode joinMode) const {
    // Adds up four groups, where each later group leaves out those already counted. Three slots,
    // one of them reserved for a disconnected player, plus one player waiting to spawn and one
    // accepted but not yet committed make 5 places. Without the exclusions, a spawned player with
    // a slot would count twice.
    int count = 0;
    for (const SlotPtr& slot : resumeSlotsByResumeId)
        if (slot->JoinMode == joinMode) ++count;
    for (const auto& [player, object] : spawnedPlayers)
        if (object && !resumeSlotsByPlayer.count(player) && CachedJoinModeOf(player) == joinMode) ++count;
    for (PlayerRef player : waitingToSpawn)
        if (!spawnedPlayers.count(player) && !resumeSlotsByPlayer.count(player) && CachedJoinModeOf(player) == joinMode)
            ++count;
    // Connections that were accepted but are not yet committed take a place too. One whose resume
    // id already has a slot was counted with the slots.
    for (const auto& [resumeId, pending] : pendingAcceptedIdentities)
        if (pending.JoinMode == joinMode && !FindSlotByResumeId(resumeId)) ++count;
    return count;
}

// Counting runs on the host, where every counted player's join mode was
// cached when its identity was committed.
RoomJoinMode FusionPlayerRegistry::CachedJoinModeOf(PlayerRef player) const {
    auto it = playerJoinModes.find(player);
    if (it != playerJoinModes.end()) return it->second;
    auto identity = reconnectIdentitiesByPlayer.find(player);
    return identity != reconnectIdentitiesByPlayer.end() ? identity->second.JoinMode() : RoomJoinMode::Player;
}

// The lobby takes players and a running match takes spectators; other states take nobody. The
// count must not yet include the newcomer: with a limit of 8, a count of 7 lets one more in and a
// count of 8 does not.
bool FusionPlayerRegistry::CanAcceptJoinMode(RoomJoinMode joinMode) const {
    switch (RoomGameState()) {
        case GameState::Lobby:
            return joinMode == RoomJoinMode::Player && playerPrefab.IsValid() &&
                   CountSlots(RoomJoinMode::Player) < GameplayMaxPlayers();
        case GameState::GameInProgress:
            return joinMode == RoomJoinMode::Spectator && spectatorPrefab.IsValid() && maxSpectators > 0 &&
                   CountSlots(RoomJoinMode::Spectator) < maxSpectators;
        default: return false;
    }
}

std::string FusionPlayerRegistry::GetJoinModeDiagnostics() const {
    return Format("State={0}, PlayerSlots={1}/{2}, SpectatorSlots={3}/{4}, PlayerPrefabValid={5}, "
                  "SpectatorPrefabValid={6}",
                  RoomGameState(), CountSlots(RoomJoinMode::Player), GameplayMaxPlayers(),
                  CountSlots(RoomJoinMode::Spectator), maxSpectators, playerPrefab.IsValid(),
                  spectatorPrefab.IsValid());
}

RoomJoinMode FusionPlayerRegistry::GetJoinMode(NetworkRunner* runner, PlayerRef player) {
    if (auto it = playerJoinModes.find(player); it != playerJoinModes.end()) return it->second;
    if (!IsHost(runner)) return RoomJoinMode::Player;
    ReconnectTokenData identity;
    // The fallback answer is not cached, so a later call can still find the real mode once the
    // identity is available.
    if (!TryGetReconnectIdentity(runner, player, identity)) return RoomJoinMode::Player;
    playerJoinModes[player] = identity.JoinMode();
    return identity.JoinMode();
}

// Writes the identity only on success. On the host a decoded token is cached, so later calls, such
// as the one in HandlePlayerLeft, need not ask the runner again.
bool FusionPlayerRegistry::TryGetReconnectIdentity(NetworkRunner* runner, PlayerRef player,
                                                   ReconnectTokenData& identity) {
    if (auto it = reconnectIdentitiesByPlayer.find(player); it != reconnectIdentitiesByPlayer.end()) {
        identity = it->second;
        return true;
    }
    if (!IsHost(runner)) return false;
    ReconnectTokenData decoded;
    if (!DecodeToken(runner->GetPlayerConnectionToken(player), decoded)) return false;
    reconnectIdentitiesByPlayer[player] = decoded;
    identity = decoded;
    return true;
}

std::string FusionPlayerRegistry::OwnerUserKeyOf(const std::string& userId) {
    // An empty key stands for no known user, and CompleteCommittedPlayerJoined does not compare
    // such keys. Hashing a blank id instead would make unidentified players look like the same
    // user.
    if (Text::IsNullOrWhiteSpace(userId)) return {};
    return Sha256Hex(ByteView(reinterpret_cast<const std::uint8_t*>(userId.data()), userId.size()));
}

std::string FusionPlayerRegistry::GetAuthenticatedUserKey(NetworkRunner* runner, PlayerRef player) const {
    if (runner == nullptr) return {};
    std::optional<std::string> userId = runner->GetPlayerUserId(player);
    return userId ? OwnerUserKeyOf(*userId) : std::string();
}

// --- Connect requests.

void FusionPlayerRegistry::ExpirePendingAcceptedIdentities() {
    if (pendingAcceptedIdentities.empty()) return;
    const double now = Now();
    std::erase_if(pendingAcceptedIdentities, [now](const auto& entry) { return entry.second.ExpiresAt <= now; });
}

void FusionPlayerRegistry::HandleConnectRequest(NetworkRunner* runner, net::NetworkConnectRequest& request,
                                                std::span<const std::uint8_t> token) {
    // Admission is decided on the host; elsewhere the request is accepted without touching the
    // registry.
    if (!IsHost(runner)) {
        request.Accept();
        return;
    }
    // Has to precede the checks below: a stale entry would take up a place and make a client's
    // renewed attempt look like a duplicate.
    ExpirePendingAcceptedIdentities();

    ReconnectTokenData identity;
    if (!ReconnectTokenCodec::TryDecode(token, identity)) {
        Log::Warning(Format("[FusionRoomFlow] Host refused connect request with invalid reconnect token. "
                            "TokenLength={0}, ExpectedLength={1}.",
                            token.size(), ReconnectTokenCodec::TokenByteCount));
        request.Refuse();
        return;
    }

    // An identity with a slot is settled entirely in this block and does not reach the capacity
    // check. Its slot is already counted, so a full room would otherwise turn away the player
    // whose place it is holding.
    if (SlotPtr slot = FindSlotByResumeId(identity.ResumeId())) {
        if (!CanReserveReconnectSlot(slot->JoinMode)) {
            Log::Warning(Format("[FusionRoomFlow] Host refused reserved reconnect because its join mode is "
                                "unavailable in the current room state. JoinMode={0}, State={1}.",
                                identity.JoinMode(), RoomGameState()));
            // The reservation is given up now instead of waiting for its timer, which frees the
            // place. The object is despawned first, while the slot still refers to it.
            DespawnIfPossible(runner, slot->PlayerObject.Get());
            RemoveResumeSlot(slot);
            RaiseOccupancyAndInterests(runner);
            request.Refuse();
            return;
        }
        IPlayerResumeState* state = slot->ResumeState();
        // Both conditions are needed: no player currently holds the slot, and its object is marked
        // as waiting for a reconnect. Otherwise the request counts as a duplicate.
        if (slot->CurrentPlayer.IsNone() && state != nullptr && state->IsDisconnectedForReconnect()) {
            Log::Info(Format("[FusionRoomFlow] Host accepted reserved reconnect. JoinMode={0}.", identity.JoinMode()));
            request.Accept();
            return;
        }
        Log::Warning(Format("[FusionRoomFlow] Host refused duplicate reconnect. JoinMode={0}.", identity.JoinMode()));
        request.Refuse();
        return;
    }

    if (pendingAcceptedIdentities.count(identity.ResumeId())) {
        Log::Warning(
            Format("[FusionRoomFlow] Host refused duplicate pending identity. JoinMode={0}.", identity.JoinMode()));
        request.Refuse();
        return;
    }

    const bool accepted = CanAcceptJoinMode(identity.JoinMode());
    // Built before the new entry is added, so the logged counts are the ones the decision was
    // based on.
    const std::string diagnostics = GetJoinModeDiagnostics();
    if (accepted) {
        // Holds the place between acceptance and commit. With 7 of 8 places taken, this entry
        // brings the count to 8, and a second request arriving before the first player joins is
        // refused.
        pendingAcceptedIdentities[identity.ResumeId()] =
            PendingAcceptedIdentity{identity.JoinMode(), Now() + PendingIdentityTimeoutSeconds};
        Log::Info(Format("[FusionRoomFlow] Host accepted connect request. JoinMode={0}. {1}", identity.JoinMode(),
                         diagnostics));
        request.Accept();
    } else {
        Log::Warning(Format("[FusionRoomFlow] Host refused connect request. JoinMode={0}. {1}", identity.JoinMode(),
                            diagnostics));
        request.Refuse();
    }
}

// --- Joins.

void FusionPlayerRegistry::HandlePlayerJoined(NetworkRunner* runner, PlayerRef player) {
    Log::Info("Player joined: " + player.ToString());
    if (!IsHost(runner)) return;
    // Joining alone does not admit the player. The deadline limits the wait for its commit; the
    // call below handles an identity that is ready at once, and Tick retries the others.
    pendingCommittedPlayers[player] = Now() + PendingIdentityTimeoutSeconds;
    Log::Info(Format("[FusionRoomFlow] Waiting for committed player identity. PlayerRef={0}.", player));
    ProcessPendingCommittedPlayers(runner);
}

void FusionPlayerRegistry::ProcessPendingCommittedPlayers(NetworkRunner* runner) {
    if (pendingCommittedPlayers.empty() || runner == nullptr) return;
    const double now = Now();
    // Players are sorted into lists first because completing or disconnecting one may lead to
    // changes in the map being walked; HandlePlayerLeft, for one, erases from it.
    std::vector<std::pair<PlayerRef, ReconnectTokenData>> ready;
    std::vector<PlayerRef> expired;
    for (const auto& [player, deadline] : pendingCommittedPlayers) {
        ReconnectTokenData identity;
        // Readiness is tested before the deadline, so an identity that becomes available on the
        // very tick the deadline passes still gets in.
        if (runner->IsPlayerCommitted(player) && DecodeToken(runner->GetPlayerConnectionToken(player), identity))
            ready.emplace_back(player, identity);
        else if (now >= deadline)
            expired.push_back(player);
    }
    // All ready players leave the pending map before the first is completed, so a nested call
    // cannot process one of them a second time.
    for (const auto& [player, identity] : ready) pendingCommittedPlayers.erase(player);
    for (const auto& [player, identity] : ready) {
        Log::Info(Format("[FusionRoomFlow] Committed player identity is ready. PlayerRef={0}, JoinMode={1}, "
                         "TokenValid=True.",
                         player, identity.JoinMode()));
        CompleteCommittedPlayerJoined(runner, player, identity);
    }
    for (PlayerRef player : expired) pendingCommittedPlayers.erase(player);
    for (PlayerRef player : expired) {
        Log::Warning(Format("[FusionRoomFlow] Disconnecting PlayerRef={0} because its committed reconnect identity "
                            "was not available before the validation deadline.",
                            player));
        DisconnectPlayer(runner, player);
    }
}

void FusionPlayerRegistry::CompleteCommittedPlayerJoined(NetworkRunner* runner, PlayerRef player,
                                                         const ReconnectTokenData& identity) {
    reconnectIdentitiesByPlayer[player] = identity;
    playerJoinModes[player] = identity.JoinMode();
    // The player's own pending entry must go before CanAcceptJoinMode counts below. For the last
    // of 8 places, 7 others plus this entry would make 8, and the player would be turned away by
    // its own reservation.
    pendingAcceptedIdentities.erase(identity.ResumeId());

    // Resuming is tried before the capacity check, as a reserved slot already counts as a taken
    // place.
    if (TryResumePlayer(runner, player, identity.JoinMode())) {
        RaiseOccupancyAndInterests(runner);
        return;
    }
    // Checked again because the room may have changed since the request was accepted, for example
    // when the match started while a player was still joining.
    if (!CanAcceptJoinMode(identity.JoinMode())) {
        Log::Warning(Format("[FusionRoomFlow] Disconnecting joined player because the room no longer accepts "
                            "JoinMode={0}.",
                            identity.JoinMode()));
        DisconnectPlayer(runner, player);
        return;
    }
    const std::string userKey = GetAuthenticatedUserKey(runner, player);
    // A returning player with the same resume identity was handled above, so a slot found here
    // under this user key belongs to a different identity. One user may hold one slot.
    if (!userKey.empty() && resumeSlotsByUserKey.count(userKey)) {
        Log::Warning(
            Format("[FusionRoomFlow] Refused a second resume identity for authenticated PlayerRef={0}.", player));
        DisconnectPlayer(runner, player);
        return;
    }
    // From here CountSlots sees the player through this set. If the lobby scene is not loaded yet,
    // the player stays in it for a later spawn.
    waitingToSpawn.insert(player);
    OccupancyChanged.Invoke();
    Log::Info(
        Format("[FusionRoomFlow] Player queued for spawn. PlayerRef={0}, JoinMode={1}.", player, identity.JoinMode()));
    if (lobbySceneLoaded) SpawnWaitingPlayers(runner);
}

// --- Upkeep.

void FusionPlayerRegistry::Tick(NetworkRunner* runner) {
    if (runner == nullptr || !runner->IsServer() || runner->IsShutdown()) return;
    // Old reservations are dropped before commits are processed, so the places they held are free
    // for this tick's capacity checks. A player whose own reservation ran out can still join, but
    // must find a free place again.
    ExpirePendingAcceptedIdentities();
    ProcessPendingCommittedPlayers(runner);
    if (HasSlotWithoutCurrentPlayer()) ExpireReservedSlots(runner);
}

bool FusionPlayerRegistry::HasSlotWithoutCurrentPlayer() const {
    return std::any_of(resumeSlotsByResumeId.begin(), resumeSlotsByResumeId.end(),
                       [](const SlotPtr& slot) { return slot->CurrentPlayer.IsNone(); });
}

void FusionPlayerRegistry::ExpireReservedSlots(NetworkRunner* runner) {
    // Collected first, because finalising a slot removes it from the registry while this loop
    // would still be walking the container. It also allows a single occupancy update for the whole
    // batch.
    std::vector<SlotPtr> expired;
    for (const SlotPtr& slot : resumeSlotsByResumeId) {
        IPlayerResumeState* state = slot->ResumeState();
        if (state && state->IsDisconnectedForReconnect() && state->HasReconnectGraceExpired(runner))
            expired.push_back(slot);
    }
    for (const SlotPtr& slot : expired) FinalizeExpiredSlot(runner, slot);
    if (!expired.empty()) RaiseOccupancyAndInterests(runner);
}

// During a match a player whose place ran out leaves the round first, which
// may be the hunters' win.
void FusionPlayerRegistry::FinalizeExpiredSlot(NetworkRunner* runner, const SlotPtr& slot) {
    if (slot->PlayerObject && slot->JoinMode == RoomJoinMode::Player && RoomGameState() == GameState::GameInProgress) {
        if (IGameplayPlayerObject* player = FindGameplayPlayer(slot->PlayerObject.Get())) {
            // The player becomes a spectator before the win condition is evaluated, so the check
            // sees the round without it. Both steps need the object, hence the despawn comes last.
            player->TrySetSpectator();
            if (IHunterWinCondition* check = IHunterWinCondition::Find()) check->EvaluateHunterWinCondition();
        }
    }
    DespawnIfPossible(runner, slot->PlayerObject.Get());
    RemoveResumeSlot(slot);
}

// --- Departures.

void FusionPlayerRegistry::MarkIntentionalLeave(PlayerRef player) {
    // The mark must be set before HandlePlayerLeft runs for this player; otherwise the departure
    // is treated as a dropped connection and may reserve a slot.
    if (player.IsNone()) return;
    intentionalLeaves.insert(player);
}

void FusionPlayerRegistry::HandlePlayerLeft(NetworkRunner* runner, PlayerRef player) {
    // Reading the mark also removes it, so it cannot affect a later player with the same
    // PlayerRef.
    const bool intentional = intentionalLeaves.erase(player) > 0;
    pendingCommittedPlayers.erase(player);
    ReconnectTokenData identity;
    // Frees the place of someone who leaves between acceptance and commit, instead of holding it
    // until the entry expires.
    if (TryGetReconnectIdentity(runner, player, identity)) pendingAcceptedIdentities.erase(identity.ResumeId());
    waitingToSpawn.erase(player);
    spawnFailureCounts.erase(player);

    SlotPtr slot = FindSlotByPlayer(player);
    if (intentional) {
        RemovePlayerWithoutReconnect(runner, player, "Intentional leave.");
    } else if (IsHost(runner) && slot && slot->PlayerObject && slot->ResumeState()) {
        if (CanReserveReconnectSlot(slot->JoinMode)) {
            // An empty CurrentPlayer together with the disconnect mark is what
            // HandleConnectRequest looks for when the player returns. The object stays in the
            // world without input authority, and the slot goes on counting as a taken place until
            // it is resumed or expires.
            slot->CurrentPlayer = PlayerRef::None();
            slot->PlayerObject->RemoveInputAuthority();
            slot->ResumeState()->MarkDisconnectedForReconnect(runner, reconnectTimeoutSeconds);
            Log::Info(Format("[FusionRoomFlow] Reserved disconnected {0} for {1:F0} seconds. PlayerRef={2}, "
                             "ResumeId={3}.",
                             slot->JoinMode, reconnectTimeoutSeconds, player, slot->ResumeId));
        } else {
            RemovePlayerWithoutReconnect(runner, player, "Reconnects are closed for this match.");
        }
    } else if (auto it = spawnedPlayers.find(player); it != spawnedPlayers.end()) {
        // Reached by players without a usable slot and on machines that are not the host. There
        // DespawnIfPossible does nothing, and just the local records are dropped.
        if (runner != nullptr) DespawnIfPossible(runner, it->second.Get());
        spawnedPlayers.erase(player);
        playerJoinModes.erase(player);
    }
    RaiseOccupancyAndInterests(runner);
}

void FusionPlayerRegistry::RemovePlayerWithoutReconnect(NetworkRunner* runner, PlayerRef player,
                                                        const std::string& reason) {
    if (SlotPtr slot = FindSlotByPlayer(player)) {
        DespawnIfPossible(runner, slot->PlayerObject.Get());
        RemoveResumeSlot(slot);
        Log::Info(Format("[FusionRoomFlow] Removed player without reserving reconnect. PlayerRef={0}. Reason={1}",
                         player, reason));
        return;
    }
    // Without a slot there may be no object either, as when a player leaves while still waiting to
    // spawn; the erases then find nothing to remove.
    if (auto it = spawnedPlayers.find(player); it != spawnedPlayers.end()) DespawnIfPossible(runner, it->second.Get());
    spawnedPlayers.erase(player);
    playerJoinModes.erase(player);
    reconnectIdentitiesByPlayer.erase(player);
}

void FusionPlayerRegistry::DespawnIfPossible(NetworkRunner* runner, NetworkObject* object) const {
    // Callers may pass the result of a reference without checking it. Despawning is left to a
    // running server, so during shutdown or on a client the call has no effect.
    if (runner == nullptr || !runner->IsServer() || runner->IsShutdown() || object == nullptr) return;
    runner->Despawn(object);
}

void FusionPlayerRegistry::DisconnectPlayer(NetworkRunner* runner, PlayerRef player) const {
    // Asks the runner to drop the connection and leaves the registry's own records as they are;
    // HandlePlayerLeft clears those.
    if (runner != nullptr) runner->Disconnect(player);
}

void FusionPlayerRegistry::RaiseOccupancyAndInterests(NetworkRunner* runner) {
    // Listeners hear of the new occupancy before spectator interests are refreshed, so changes
    // they make to the registry are already included.
    OccupancyChanged.Invoke();
    RefreshSpectatorInterests(runner);
}

}  // namespace hs
