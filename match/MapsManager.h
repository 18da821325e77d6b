/*
 * Declares the replicated state, the remote calls and the bookkeeping each peer keeps for its
 * maps. A ForEveryone call on the state authority sends an RPC to all peers, and its handler there
 * runs a local step or starts a loading coroutine. The local steps share two vectors indexed like
 * mapPrefabs, plus the visible and pending indices. Loading, showing and hiding travel as messages
 * alone, while the confirmation is also stored in networked state.
 */
#pragma once

#include <cstdint>
#include <vector>

#include "platform/assets/AssetReference.h"
#include "platform/engine/Coroutine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"
#include "platform/net/NetworkBehaviour.h"
#include "platform/net/Rpc.h"
#include "rooms/IMapsPreload.h"

namespace hs {

class MapPlayerSpawnPoints;

// ConfirmedMapIndex has meaning only while HasConfirmedMap is set; a reset clears the flag and
// puts the index back to -1.
struct MapsManagerState {
    net::NetworkBool HasConfirmedMap;
    std::int32_t ConfirmedMapIndex = -1;
};
// One word for the flag and one for the index. A new field changes this count and stops the build
// here.
static_assert(net::WordCount<MapsManagerState>() == 2);

// The room's playable maps. Each peer instantiates its own copy of every
// map asynchronously; only the host's confirmation of the match's map is
// shared. In the lobby all maps are loaded and hidden; a confirmed map is
// shown alone and the others released; back in the lobby all are hidden.
class MapsManager final : public net::NetworkBehaviourWithState<MapsManagerState>, public IMapsPreload {
public:
    // Scene data: the index is the map's number everywhere.
    std::vector<assets::AssetReference> mapPrefabs;

    // Null when there is no current world, or when no live manager is registered in it, so callers
    // have to check.
    static MapsManager* Instance();

    int MapCount() const { return static_cast<int>(mapPrefabs.size()); }
    bool IsInitialized() const override;
    // The coroutine runs on this behaviour, and the caller gets a handle to it.
    engine::CoroutineHandle StartPreloadAllMapsLocal() override { return StartCoroutine(PreloadAllMapsLocalRoutine()); }
    bool IsMapLoaded(int index) const;
    // Unlike IsValidMapIndex, this logs nothing, so it suits a plain query about an index that may
    // be out of range.
    bool IsMapIndexConfigured(int index) const;
    // Networked state is read only once spawned. Before that the answers are false and -1, the
    // same as for no confirmation.
    bool HasConfirmedMap() const { return IsSpawned() && Net().HasConfirmedMap; }
    int ConfirmedMapIndex() const { return IsSpawned() ? Net().ConfirmedMapIndex : -1; }
    int CurrentVisibleMapIndex() const { return currentVisibleMapIndex; }
    // At -1 nothing is waiting. An index stays here from the arrival of a confirmation until its
    // map is shown or the lobby reset clears it.
    int PendingConfirmedMapIndex() const { return pendingConfirmedMapIndex; }
    bool IsLocalPreloadComplete() const { return localPreloadComplete; }
    engine::GameObject* GetVisibleMapInstance() const;
    MapPlayerSpawnPoints* GetVisibleMapPlayerSpawnPoints() const;

    engine::Coroutine PreloadAllMapsLocalRoutine();
    void LoadMapForEveryone(int index);
    void ShowMapForEveryone(int index);
    void ConfirmMapForEveryone(int index);
    void HideAllMapsForEveryone();
    void ResetForLobby();
    void UnloadMapForEveryone(int index);

    // Local steps (each peer).
    void ShowOnlyMapLocal(int index);
    // Only deactivates the instances, which stay loaded, so showing one again needs no new load.
    void HideAllMapsLocal();
    void UnloadMapLocal(int index);

    // Requests are the host's own: a client's is dropped on arrival.
    net::Rpc<int, net::NetworkBool> RPC_RequestLoadMap{
        *this, "RPC_RequestLoadMap", net::RpcSources::StateAuthority, net::RpcTargets::StateAuthority,
        [this](const net::RpcInfo&, int i, net::NetworkBool show) { RPC_LoadMapOnAllPlayers(i, show); }};
    // The load starts separately on each peer, so the maps can become ready at different times;
    // show travels along so that each peer shows its copy when its own load ends.
    net::Rpc<int, net::NetworkBool> RPC_LoadMapOnAllPlayers{
        *this, "RPC_LoadMapOnAllPlayers", net::RpcSources::StateAuthority, net::RpcTargets::All,
        [this](const net::RpcInfo&, int i, net::NetworkBool show) { StartCoroutine(LoadMapRoutine(i, show)); }};
    net::Rpc<int> RPC_RequestConfirmMap{*this, "RPC_RequestConfirmMap", net::RpcSources::StateAuthority,
                                        net::RpcTargets::StateAuthority,
                                        [this](const net::RpcInfo&, int i) { ConfirmMap(i); }};
    // Goes through ApplyConfirmedMapLocal rather than straight to showing, because a receiving
    // peer may still be preloading.
    net::Rpc<int> RPC_ApplyConfirmedMapOnAllPlayers{
        *this, "RPC_ApplyConfirmedMapOnAllPlayers", net::RpcSources::StateAuthority, net::RpcTargets::All,
        [this](const net::RpcInfo&, int i) { ApplyConfirmedMapLocal(i); }, net::RpcOptions{true, true, false}};
    net::Rpc<> RPC_RequestHideAllMaps{*this, "RPC_RequestHideAllMaps", net::RpcSources::StateAuthority,
                                      net::RpcTargets::StateAuthority,
                                      [this](const net::RpcInfo&) { RPC_HideAllMaps(); }};
    net::Rpc<> RPC_RequestResetForLobby{*this, "RPC_RequestResetForLobby", net::RpcSources::StateAuthority,
                                        net::RpcTargets::StateAuthority,
                                        [this](const net::RpcInfo&) { ResetMapsForLobby(); }};
    // Leaves the confirmation in networked state untouched, unlike the lobby reset, which clears
    // it.
    net::Rpc<> RPC_HideAllMaps{*this, "RPC_HideAllMaps", net::RpcSources::StateAuthority, net::RpcTargets::All,
                               [this](const net::RpcInfo&) { HideAllMapsLocal(); }};
    net::Rpc<> RPC_ResetMapsForLobby{*this, "RPC_ResetMapsForLobby", net::RpcSources::StateAuthority,
                                     net::RpcTargets::All,
                                     [this](const net::RpcInfo&) { ResetLocalMapStateForLobby(); },
                                     net::RpcOptions{true, true, false}};
    net::Rpc<int> RPC_RequestUnloadMap{*this, "RPC_RequestUnloadMap", net::RpcSources::StateAuthority,
                                       net::RpcTargets::StateAuthority,
                                       [this](const net::RpcInfo&, int i) { RPC_UnloadMapOnAllPlayers(i); }};
    net::Rpc<int> RPC_UnloadMapOnAllPlayers{*this, "RPC_UnloadMapOnAllPlayers", net::RpcSources::StateAuthority,
                                            net::RpcTargets::All,
                                            [this](const net::RpcInfo&, int i) { UnloadMapLocal(i); }};

protected:
    void Awake() override;
    void Spawned() override;
    void OnDestroy() override;

private:
    // Required before sending: an RPC needs both a spawned object and a runner.
    bool IsAttached() const { return IsSpawned() && Runner() != nullptr; }
    void EnsureStorage();
    bool IsValidMapIndex(int index) const;
    void ConfirmMap(int index);
    void ApplyConfirmedMapLocal(int index);
    void TryApplyConfirmedMapState();
    engine::Coroutine ApplyConfirmedMapLocalRoutine(int index, int version);
    engine::Coroutine LoadMapRoutine(int index, bool showAfterLoad);
    void UnloadAllExceptLocal(int keep);
    void ResetMapsForLobby();
    void ResetLocalMapStateForLobby();

    // Same length and order as mapPrefabs. A null entry means not loaded, whether still loading,
    // failed or released.
    std::vector<engine::Ref<engine::GameObject>> loadedMapInstances;
    // True from the start of an instantiate until it finishes, whether or not it succeeded.
    std::vector<bool> isLoadingMap;
    bool storageReady = false;
    // Goes back to false when a new preload begins, which holds confirmations back until it has
    // finished.
    bool localPreloadComplete = false;
    bool isPreloadingAllMaps = false;
    int currentVisibleMapIndex = -1;
    int pendingConfirmedMapIndex = -1;
    engine::CoroutineHandle applyConfirmedMapCoroutine;
    // Raised by each local lobby reset. An apply routine carries the value it started with and
    // gives up when the two differ.
    int mapStateVersion = 0;
};

}  // namespace hs
