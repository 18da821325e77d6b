#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "foundation/GameTypes.h"
#include "platform/core/Quaternion.h"
#include "platform/core/Vector3.h"
#include "platform/engine/Behaviour.h"
#include "platform/engine/Coroutine.h"
#include "platform/engine/Ref.h"
#include "platform/engine/SceneEvent.h"
#include "platform/net/NetworkInput.h"
#include "platform/net/NetworkObject.h"
#include "platform/net/NetworkRunnerCallbacks.h"
#include "platform/net/PlayerRef.h"
#include "rooms/FusionRoomMetadata.h"
#include "rooms/ILocalInputManager.h"
#include "rooms/IPlayerResumeState.h"
#include "rooms/IRoomFlowHost.h"
#include "rooms/ReconnectTokenCodec.h"

namespace hs::net {
class NetworkRunner;
}

namespace hs {

// The host's list of who is in the room: admission of connect requests,
// the wait for each joined player's committed identity, spawning, and one
// reconnect slot per spawned object so that a returning player gets its own
// object back. On every peer it also registers the local player's object.
// All calls come on the main thread of the owner's World.
class FusionPlayerRegistry {
public:
    static constexpr float PendingIdentityTimeoutSeconds = 10;
    static constexpr int MaxSpawnRetryAttempts = 8;
    static constexpr float SpawnRetryDelaySeconds = 0.25f;
    static constexpr const char* PlayerPrefabLogName = "PlayerSpawner";
    static constexpr const char* SpectatorPrefabLogName = "LateJoinSpectator";

    struct PendingAcceptedIdentity {
        RoomJoinMode JoinMode = RoomJoinMode::Player;
        double ExpiresAt = 0;
    };

    // One spawned object's place, listed by resume id, by owner key and by
    // every player reference that has owned it and not yet been cleared.
    struct ResumeSlot {
        std::string OwnerUserKey;
        std::string ResumeId;
        RoomJoinMode JoinMode = RoomJoinMode::Player;
        net::PlayerRef CurrentPlayer;
        engine::Ref<net::NetworkObject> PlayerObject;
        // The component that carries the object's resume side.
        engine::Ref<engine::Component> ResumeComponent;
        IPlayerResumeState* ResumeState() const;
    };
    using SlotPtr = std::shared_ptr<ResumeSlot>;

    // `owner` runs the spawn-retry routine and gives the clock (unscaled
    // time of its World); `host` gives the current runner, the room's
    // state and maximum, and the spawn markers.
    FusionPlayerRegistry(engine::Behaviour* owner, IRoomFlowHost& host, net::NetworkPrefabRef playerPrefab,
                         net::NetworkPrefabRef spectatorPrefab, int maxSpectators, float reconnectTimeoutSeconds);
    ~FusionPlayerRegistry();
    FusionPlayerRegistry(const FusionPlayerRegistry&) = delete;
    FusionPlayerRegistry& operator=(const FusionPlayerRegistry&) = delete;

    engine::SceneEvent<> OccupancyChanged;
    engine::SceneEvent<net::NetworkObject*> LocalPlayerRegistered;
    engine::SceneEvent<net::NetworkObject*> LocalSpectatorRegistered;

    // --- Admission and departures.
    void HandleConnectRequest(net::NetworkRunner* runner, net::NetworkConnectRequest& request,
                              std::span<const std::uint8_t> token);
    void HandlePlayerJoined(net::NetworkRunner* runner, net::PlayerRef player);
    void HandlePlayerLeft(net::NetworkRunner* runner, net::PlayerRef player);
    void MarkIntentionalLeave(net::PlayerRef player);
    void Tick(net::NetworkRunner* runner);
    void SetLobbySceneLoaded(bool loaded) { lobbySceneLoaded = loaded; }
    bool IsLobbySceneLoaded() const { return lobbySceneLoaded; }

    bool CanAcceptJoinMode(RoomJoinMode joinMode) const;
    int CountSlots(RoomJoinMode joinMode) const;
    RoomJoinMode GetJoinMode(net::NetworkRunner* runner, net::PlayerRef player);
    bool TryGetReconnectIdentity(net::NetworkRunner* runner, net::PlayerRef player, ReconnectTokenData& identity);
    std::string GetJoinModeDiagnostics() const;

    // --- Spawning and slots.
    void SpawnWaitingPlayers(net::NetworkRunner* runner);
    void GetSpawnPose(net::PlayerRef player, Vector3& position, Quaternion& rotation) const;
    Vector3 GetSpawnPosition(net::PlayerRef player) const;
    bool TryResumePlayer(net::NetworkRunner* runner, net::PlayerRef player, RoomJoinMode joinMode);
    void RegisterNewResumeSlot(net::NetworkRunner* runner, net::PlayerRef player, net::NetworkObject* object,
                               RoomJoinMode joinMode);
    void RemoveResumeSlot(const SlotPtr& slot);
    std::string GetAuthenticatedUserKey(net::NetworkRunner* runner, net::PlayerRef player) const;

    // --- The local player's object, on every peer.
    void RegisterLocalPlayer(net::NetworkObject* object);
    void RegisterLocalSpectator(net::NetworkObject* object);
    net::NetworkObject* MyPlayer() const { return myPlayer.Get(); }
    net::NetworkObject* MySpectator() const { return mySpectator.Get(); }
    bool HasLocalObject() const { return MyPlayer() != nullptr || MySpectator() != nullptr; }
    bool HasLocalAuthority() const;
    bool IsLocalSpectatorOnly() const { return MySpectator() != nullptr && MyPlayer() == nullptr; }
    bool IsLocalPlayerRegistered() const { return localPlayerRegistered; }
    // --- The local input manager.
    // The mode every input manager this registry ensures gets.
    void SetInputMode(InputMode mode) { inputMode = mode; }
    InputMode GetInputMode() const { return inputMode; }
    // Where input managers are found and made; without one there is none.
    void SetInputManagerSource(const ILocalInputManagerSource* source) { inputManagerSource = source; }
    // The World's input manager, added to the owner's object when there is
    // none, set to the registry's mode and cached.
    ILocalInputManager* EnsureInputManager();
    // The World's input manager if there is one; makes none.
    ILocalInputManager* FindInputManager() const;
    void SetNetworkInputSuspended(bool suspended);
    // The facade's per-tick input callback: the cached input manager's record
    // for this tick, then its one-tick presses cleared. Nothing without one.
    void SubmitInput(net::NetworkRunner* runner, net::NetworkInput& input);

    // --- Room-wide host operations.
    void ResetGameplayPlayersToLobby();
    int ClosePlayerReconnectsForGameStart();
    int RemoveLateJoinSpectatorsAfterMatch();
    // Host: asks every late-join spectator object to leave; how many were asked.
    int NotifyLateJoinSpectatorsPostMatchExit();
    void RefreshSpectatorInterests(net::NetworkRunner* runner);
    bool ArePlayerReconnectsClosedForMatch() const { return playerReconnectsClosedForMatch; }

    // --- Queries.
    std::vector<net::NetworkObject*> GetAllPlayerObjects() const;
    std::vector<net::NetworkObject*> GetGameplayPlayerObjects() const;
    bool TryGetPlayerObject(net::PlayerRef player, net::NetworkObject*& object) const;
    bool WasHostPlayer(net::NetworkRunner* runner, net::PlayerRef player) const;
    void NotifyOccupancyChanged() { OccupancyChanged.Invoke(); }

    // Empties every collection and clears the flags (after a runner shutdown).
    void Reset();

    // The owner key of a networking user id: 64 lower-case hex digits of its
    // SHA-256, "" for a blank id.
    static std::string OwnerUserKeyOf(const std::string& userId);

private:
    bool IsHost(net::NetworkRunner* runner) const;
    GameState RoomGameState() const;
    int GameplayMaxPlayers() const;
    double Now() const;
    bool CanReserveReconnectSlot(RoomJoinMode joinMode) const;
    void ExpirePendingAcceptedIdentities();
    void ProcessPendingCommittedPlayers(net::NetworkRunner* runner);
    void CompleteCommittedPlayerJoined(net::NetworkRunner* runner, net::PlayerRef player,
                                       const ReconnectTokenData& identity);
    void ExpireReservedSlots(net::NetworkRunner* runner);
    void FinalizeExpiredSlot(net::NetworkRunner* runner, const SlotPtr& slot);
    void RemovePlayerWithoutReconnect(net::NetworkRunner* runner, net::PlayerRef player, const std::string& reason);
    void DespawnIfPossible(net::NetworkRunner* runner, net::NetworkObject* object) const;
    void DisconnectPlayer(net::NetworkRunner* runner, net::PlayerRef player) const;
    bool RecordSpawnFailure(net::PlayerRef player, RoomJoinMode joinMode, net::NetworkPrefabRef prefab,
                            const std::string& reason);
    void DisconnectAfterSpawnFailures(net::NetworkRunner* runner, net::PlayerRef player, RoomJoinMode joinMode);
    void ScheduleSpawnRetry(net::NetworkRunner* runner);
    engine::Coroutine SpawnRetryRoutine(engine::Ref<net::NetworkRunner> runner);
    RoomJoinMode CachedJoinModeOf(net::PlayerRef player) const;
    SlotPtr FindSlotByResumeId(const std::string& resumeId) const;
    SlotPtr FindSlotByPlayer(net::PlayerRef player) const;
    bool HasSlotWithoutCurrentPlayer() const;
    void RaiseOccupancyAndInterests(net::NetworkRunner* runner);
    static IPlayerResumeState* FindResumeState(net::NetworkObject* object, engine::Component*& carrier);
    static IGameplayPlayerObject* FindGameplayPlayer(net::NetworkObject* object);

    engine::Ref<engine::Behaviour> owner;
    net::NetworkPrefabRef playerPrefab;
    net::NetworkPrefabRef spectatorPrefab;
    std::int32_t maxSpectators;
    float reconnectTimeoutSeconds;
    IRoomFlowHost& host;

    std::map<net::PlayerRef, engine::Ref<net::NetworkObject>> spawnedPlayers;
    std::set<net::PlayerRef> waitingToSpawn;
    std::set<net::PlayerRef> intentionalLeaves;
    std::map<net::PlayerRef, RoomJoinMode> playerJoinModes;
    std::map<net::PlayerRef, ReconnectTokenData> reconnectIdentitiesByPlayer;
    std::map<net::PlayerRef, std::int32_t> spawnFailureCounts;
    std::map<net::PlayerRef, double> pendingCommittedPlayers;
    std::map<std::string, PendingAcceptedIdentity> pendingAcceptedIdentities;
    std::map<net::PlayerRef, SlotPtr> resumeSlotsByPlayer;
    std::map<std::string, SlotPtr> resumeSlotsByUserKey;
    // In the order the slots were made, so that lists of objects keep join order.
    std::vector<SlotPtr> resumeSlotsByResumeId;
    // While the registry's own spawn runs, local registration waits for it.
    bool spawnInProgress = false;

    engine::CoroutineHandle spawnRetryRoutine;
    bool localPlayerRegistered = false;
    bool lobbySceneLoaded = false;
    bool playerReconnectsClosedForMatch = false;
    engine::Ref<net::NetworkObject> myPlayer;
    engine::Ref<net::NetworkObject> mySpectator;
    InputMode inputMode = InputMode::PC;
    const ILocalInputManagerSource* inputManagerSource = nullptr;
    engine::Ref<engine::Component> inputManager;
    ILocalInputManager* CachedInputManager() const;
};

}  // namespace hs
