#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "foundation/GameTypes.h"
#include "platform/core/Ray.h"
#include "platform/engine/Coroutine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"
#include "platform/engine/SceneEvent.h"
#include "platform/net/NetworkBehaviour.h"
#include "platform/net/Rpc.h"
#include "player/GameplayButtonsUI.h"
#include "player/IHunterShotCooldown.h"
#include "player/IHunterShotResolver.h"
#include "player/PlayerNetworkInput.h"

namespace hs {

class GameResultManager;
class HuntersSelectorHandler;
class MapPlayerMover;
class MapsManager;
class PlayerSpawner;
class TimerManager;
class WhiteBoardNetwork;

struct GameplayManagerState {
    GameState CurrentGameState = GameState::Lobby;
    std::int32_t NetworkPlayersCount = 0;
    net::NetworkBool AreGameplayRoleCountsVisible;
    net::NetworkBool AreLiveGameplayRoleCountsEnabled;
    std::int32_t NetworkHuntersCount = 0;
    std::int32_t NetworkHidersCount = 0;
};
static_assert(net::WordCount<GameplayManagerState>() == 6);

// The room's match state, owned by the host: lobby, round in progress,
// round ended. Only the host moves it, keeping the listed session's
// "GameState" in step; it also counts players and roles, announces joins
// and leaves, runs the local leave, resolves hunters' shots and, on the
// return to the lobby, resets every peer's presentation.
class GameplayManager final : public net::NetworkBehaviourWithState<GameplayManagerState>,
                              public IHunterShotResolver,
                              public IHunterShotCooldown {
public:
    static constexpr float ReturnToMainMenuDelay = 0.25f;
    static constexpr float CaughtDelay = 3;
    static constexpr int GameplayToastNameMaxLength = 32;
    static constexpr const char* FallbackPlayerName = "Player";

    // --- Scene fields.
    std::vector<engine::Ref<engine::GameObject>> hunterUi;
    std::vector<engine::Ref<engine::GameObject>> hiderUi;
    std::vector<engine::Ref<engine::GameObject>> playersHidersCountIndicators;
    std::vector<engine::Ref<engine::GameObject>> playersHuntersCountIndicators;
    engine::Ref<engine::GameObject> spectateModeButton;
    engine::Ref<engine::GameObject> gameplayUiSafePanel;
    engine::Ref<engine::GameObject> lobbyUi;
    std::vector<engine::Ref<engine::GameObject>> UiThatShouldBeHiddenInLobby;
    std::vector<engine::Ref<engine::GameObject>> UiThatShouldBeVisibleInLobby;
    engine::SceneEvent<> OnReturnToLobby;
    engine::Ref<WhiteBoardNetwork> whiteBoardNetwork;
    engine::Ref<GameResultManager> gameResultManager;
    engine::Ref<TimerManager> timerManager;
    engine::Ref<MapPlayerMover> mapPlayerMover;
    engine::Ref<HuntersSelectorHandler> huntersSelectorHandler;
    engine::Ref<GameplayButtonsUI> gameplayButtonsUI;

    // Shot settings.
    float hunterShotRange = 100;
    std::uint32_t hunterShotMask = 0xFFFFFFFFu;
    float hunterShotRadius = 0.12f;
    float hunterShotOriginHeight = 0.9f;
    float hunterShotCooldown = 0.5f;
    // Map-move presentation delays (read as 0 when negative).
    float mapMoveTransitionPreTeleportDelay = 0.5f;
    float mapMoveTransitionEndDelay = 0.75f;

    // --- State.
    GameState CurrentGameState() const { return IsSpawned() ? Net().CurrentGameState : GameState::Lobby; }
    int CurrentPlayersCount() const;
    GameplayMode CurrentGameplayMode();
    float HunterShotCooldown() const { return hunterShotCooldown; }
    float HunterShotCooldownSeconds() const override { return hunterShotCooldown; }
    float MapMoveTransitionPreTeleportDelay() const { return mapMoveTransitionPreTeleportDelay < 0 ? 0 : mapMoveTransitionPreTeleportDelay; }
    float MapMoveTransitionEndDelay() const { return mapMoveTransitionEndDelay < 0 ? 0 : mapMoveTransitionEndDelay; }

    // --- Host transitions.
    bool TrySetGameInProgress();
    bool TrySetGameEnded();
    bool TryResetRoomToLobby();

    // --- Counts (host).
    void ShowSelectedGameplayRoleCounts(int hunters, int hiders);
    void StartLiveGameplayRoleCounts();

    // --- Other operations.
    void LeaveRoomAndLoadMainMenu();
    PlayerSpawner* GetMyPlayer() const;
    void MakeHunterUiVisibleFor(net::NetworkObject* player, bool show);
    void MakeHiderUiVisibleFor(net::NetworkObject* player, bool show);
    void StartMapMoveTransitionFor(net::NetworkObject* player);
    void EndMapMoveTransitionFor(net::NetworkObject* player, float delaySeconds);

    // --- The hunter's shot (host).
    void ResolveHunterShot(PlayerSpawner* shooter, const PlayerNetworkInput& input) override;
    void ResolveHunterShot(PlayerSpawner* shooter) { ResolveHunterShot(shooter, PlayerNetworkInput{}); }
    void CatchHider(PlayerSpawner* hider);
    // Each resolved shot's outcome, in order (host): for the shooter's view.
    struct ShotRecord {
        net::PlayerRef shooter;
        Ray ray;
        net::PlayerRef hit;  // none on a miss
        bool caughtStarted = false;
    };
    engine::SceneEvent<ShotRecord> OnHunterShotResolved;

    // Whether a lobby reset is the local one of a player peer (not a spectator session).
    static bool IsLocalSpectatorSession();

    // --- Messages, in their wire order.
    net::Rpc<net::NetworkString<32>, GameplayMode, int> RPC_TrackMatchStarted{
        *this, "RPC_TrackMatchStarted", net::RpcSources::StateAuthority, net::RpcTargets::All,
        [this](const net::RpcInfo&, const net::NetworkString<32>& map, GameplayMode mode, int count) {
            OnTrackMatchStarted(map.Value(), mode, count);
        },
        kHostMessage};
    net::Rpc<net::PlayerRef> RPC_StartMapMoveTransition{
        *this, "RPC_StartMapMoveTransition", net::RpcSources::StateAuthority, net::RpcTargets::Player,
        [this](const net::RpcInfo&, net::PlayerRef) { StartLocalMapMoveTransition(); }, kHostMessage};
    net::Rpc<net::PlayerRef, float> RPC_EndMapMoveTransition{
        *this, "RPC_EndMapMoveTransition", net::RpcSources::StateAuthority, net::RpcTargets::Player,
        [this](const net::RpcInfo&, net::PlayerRef, float delay) { EndLocalMapMoveTransition(delay); },
        kHostMessage};
    net::Rpc<net::PlayerRef, bool> RPC_MakeHunterUiVisible{
        *this, "RPC_MakeHunterUiVisible", net::RpcSources::StateAuthority, net::RpcTargets::Player,
        [this](const net::RpcInfo&, net::PlayerRef, bool show) { SetAll(hunterUi, show); }, kHostMessage};
    net::Rpc<net::PlayerRef, bool> RPC_MakeHiderUiVisiable{
        *this, "RPC_MakeHiderUiVisiable", net::RpcSources::StateAuthority, net::RpcTargets::Player,
        [this](const net::RpcInfo&, net::PlayerRef, bool show) { OnMakeHiderUiVisible(show); }, kHostMessage};
    // The leaver is the message's sender; the parameters are not trusted.
    net::Rpc<net::PlayerRef, net::NetworkString<32>> RPC_RequestLeaveRoom{
        *this, "RPC_RequestLeaveRoom", net::RpcSources::All, net::RpcTargets::StateAuthority,
        [this](const net::RpcInfo& info, net::PlayerRef, const net::NetworkString<32>&) {
            OnRequestLeaveRoom(info);
        },
        net::RpcOptions{false, true, false}};
    net::Rpc<net::PlayerRef, net::NetworkString<32>> RPC_PlayerLeftRoom{
        *this, "RPC_PlayerLeftRoom", net::RpcSources::StateAuthority, net::RpcTargets::All,
        [this](const net::RpcInfo&, net::PlayerRef player, const net::NetworkString<32>& name) {
            OnPlayerLeftRoom(player, name.Value());
        },
        kHostMessage};
    net::Rpc<net::NetworkString<32>> RPC_PlayerJoinedRoom{
        *this, "RPC_PlayerJoinedRoom", net::RpcSources::StateAuthority, net::RpcTargets::All,
        [this](const net::RpcInfo&, const net::NetworkString<32>& name) { OnPlayerJoinedRoom(name.Value()); },
        kHostMessage};
    net::Rpc<> RPC_ApplyLobbyResetPresentation{
        *this, "RPC_ApplyLobbyResetPresentation", net::RpcSources::StateAuthority, net::RpcTargets::All,
        [this](const net::RpcInfo&) { ApplyLobbyResetPresentation(); }, kHostMessage};
    net::Rpc<> RPC_HostLeftRoom{*this, "RPC_HostLeftRoom", net::RpcSources::StateAuthority, net::RpcTargets::All,
                                [this](const net::RpcInfo&) { OnHostLeftRoom(); },
                                net::RpcOptions{false, true, false}};

    // Local reads for the views and tests.
    int MapMoveTransitionSequence() const { return mapMoveTransitionSequence; }
    bool IsLeavingRoom() const { return isLeavingRoom; }
    std::size_t ShotCooldownEntries() const { return lastHunterShotTimes.size(); }

protected:
    void Awake() override;
    void Spawned() override;
    void FixedUpdateNetwork() override;

private:
    static constexpr net::RpcOptions kHostMessage{true, true, false};

    bool IsHost() const { return IsSpawned() && HasStateAuthority(); }
    template <class T>
    T* Find(engine::Ref<T>& field);
    void SetLobbyState();
    void RecountPlayers();
    void RecountRoles();
    void SetRoleCounts(int hunters, int hiders);
    void AnnounceJoinedPlayers();
    void RefreshIndicators();
    static void ShowCount(const std::vector<engine::Ref<engine::GameObject>>& list, int n);
    static void SetAll(const std::vector<engine::Ref<engine::GameObject>>& list, bool active);
    std::string LocalNameForMessages() const;
    static std::string NameOf(PlayerSpawner* spawner);

    void OnTrackMatchStarted(const std::string& map, GameplayMode mode, int count);
    void OnMakeHiderUiVisible(bool show);
    void OnRequestLeaveRoom(const net::RpcInfo& info);
    void OnPlayerLeftRoom(net::PlayerRef player, const std::string& name);
    void OnPlayerJoinedRoom(const std::string& name);
    void ApplyLobbyResetPresentation();
    void OnHostLeftRoom();
    void StartLocalMapMoveTransition();
    void EndLocalMapMoveTransition(float delaySeconds);
    engine::Coroutine EndMapMoveTransitionAfter(float delaySeconds, int sequence);
    void FinishLocalMapMoveTransition(int sequence);

    // The shot's cast: every hit along the ray, nearest first, as the
    // players (or scenery) they belong to.
    struct ShotHit {
        float distance = 0;
        engine::Ref<PlayerSpawner> player;  // null for scenery
    };
    std::vector<ShotHit> CastShot(const Ray& ray) const;

    std::set<net::PlayerRef> announcedJoinedPlayers;
    bool isLeavingRoom = false;
    engine::Ref<PlayerSpawner> cachedLocalPlayer;
    std::map<net::PlayerRef, int> lastHunterShotTimes;  // ticks
    int mapMoveTransitionSequence = 0;
    engine::CoroutineHandle mapMoveTransitionEndCoroutine;
};

}  // namespace hs
