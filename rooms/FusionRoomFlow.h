#pragma once

#include <any>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/GameTypes.h"
#include "platform/core/Exception.h"
#include "platform/core/Log.h"
#include "platform/engine/Behaviour.h"
#include "platform/engine/Ref.h"
#include "platform/engine/SceneEvent.h"
#include "platform/net/NetworkObject.h"
#include "platform/net/NetworkRunner.h"
#include "platform/net/NetworkRunnerCallbacks.h"
#include "platform/tasks/AsyncGate.h"
#include "platform/tasks/FireAndForget.h"
#include "platform/tasks/Task.h"
#include "platform/tasks/TaskCompletionSource.h"
#include "platform/ui/InputField.h"
#include "rooms/FusionPlayerRegistry.h"
#include "rooms/FusionReconnectCoordinator.h"
#include "rooms/FusionRoomMetadata.h"
#include "rooms/FusionRoomPresentation.h"
#include "rooms/FusionRunnerLifecycle.h"
#include "rooms/FusionSessionDirectory.h"
#include "rooms/ILocalCameraBindings.h"
#include "rooms/IRoomFlowHost.h"
#include "rooms/LoadingCanvasHandler.h"
#include "rooms/RoomStartFailureSnapshot.h"
#include "rooms/RunnerShutdownIntent.h"

namespace hs {

// The one entry point of the online rooms, a component of the main menu
// kept across scene loads: it owns the room collaborators, receives every
// callback of the current runner, publishes the room's state on the host,
// runs room starts one at a time and serialises runner starts and
// shutdowns behind one gate. The World's live copy is Instance(); a second
// copy destroys itself at creation.
//
// Set the fields below before the component wakes (on an inactive object).
class FusionRoomFlow final : public engine::Behaviour, public net::INetworkRunnerCallbacks, public IRoomFlowHost {
public:
    static constexpr int kExecutionOrder = -10000;
    static constexpr float PostMatchSpectatorCleanupDelaySeconds = 1;
    static constexpr std::string_view GameStateSessionPropertyKey = FusionSessionDirectory::GameStatePropertyKey;
    static constexpr std::string_view GameplayMaxPlayersSessionPropertyKey =
        FusionSessionDirectory::GameplayMaxPlayersPropertyKey;
    static constexpr std::string_view GameplayPlayerCountSessionPropertyKey =
        FusionSessionDirectory::GameplayPlayerCountPropertyKey;
    static constexpr std::string_view SpectatorCountSessionPropertyKey =
        FusionSessionDirectory::SpectatorCountPropertyKey;

    // --- Settings.
    net::NetworkPrefabRef roomStatePrefab;
    net::NetworkPrefabRef playerPrefab;
    net::NetworkPrefabRef spectatorPlayerPrefab;
    int maxSpectators = 4;
    float reconnectTimeoutSeconds = 90;
    int lobbySceneBuildIndex = 1;
    // Handed to the input manager; where input managers come from (the
    // player's subsystem; none: no input is sent).
    InputMode inputMode = InputMode::PC;
    const ILocalInputManagerSource* inputManagerSource = nullptr;
    // The local camera rig's bindings (the player's subsystem; none: no camera).
    const ILocalCameraBindings* localCameraBindings = nullptr;
    engine::Ref<LoadingCanvasHandler> loadingCanvasHandler;
    engine::SceneEvent<net::NetworkObject*> onMyPlayerJoined;
    // How the runners' custom authentication values are made: the
    // anonymous sign-in by default.
    FusionRunnerLifecycle::AuthenticationValuesFactory createAuthenticationValues;

    FusionRoomFlow();
    ~FusionRoomFlow() override;

    // The current World's live facade, or null.
    static FusionRoomFlow* Instance();

    // --- Events.
    engine::SceneEvent<std::vector<net::SessionInfo>> OnPublicRoomListUpdated;
    engine::SceneEvent<RoomReconnectState> ReconnectStateChanged;

    // --- State.
    net::NetworkRunner* Runner() const override;
    net::NetworkObject* MyPlayer() const;
    net::NetworkObject* MySpectator() const;
    bool IsMainMenuNetworkReady() const;
    bool RoomStartInProgress() const;
    bool ShouldSuppressFullscreenAds() const;
    RoomReconnectState ReconnectState() const;
    bool IsLocalSpectatorSession() const;
    bool IsLocalSpectatorOnly() const { return IsLocalSpectatorSession(); }
    const std::optional<std::string>& CurrentRoomName() const { return metadata_.Name; }
    const std::optional<std::string>& CurrentRoomCode() const { return metadata_.Code; }
    bool CurrentRoomIsPublic() const { return metadata_.IsPublic; }
    GameState CurrentRoomGameState() const { return metadata_.GameState; }
    int CurrentRoomMaxPlayers() const { return metadata_.GameplayMaxPlayers; }

    FusionRoomMetadata& Metadata() override { return metadata_; }
    FusionSessionDirectory& Sessions() { return sessions_; }
    FusionPlayerRegistry* Players() const { return players_.get(); }
    const std::shared_ptr<FusionRunnerLifecycle>& RunnerLifecycle() const override { return runnerLifecycle_; }
    FusionRoomPresentation* Presentation() const override { return presentation_.get(); }
    FusionReconnectCoordinator* Reconnect() const { return reconnect_.get(); }
    net::NetworkObject* RoomStateObject() const { return roomStateObject_.Get(); }

    // --- Room start failures.
    RoomStartFailureSnapshot LastRoomStartFailure() const { return lastRoomStartFailure_; }
    std::string GetLastRoomStartFailureMessage(RoomJoinMode attemptedMode) const;
    void SetLastRoomStartFailure(const RoomStartFailureSnapshot& snapshot, net::NetworkRunner* runner) override;
    void ClearLastRoomStartFailure() override { lastRoomStartFailure_ = RoomStartFailureSnapshot::None(); }

    // --- Single-flight room start. The same key while that start runs gets
    // its task; another key is refused at once with `busyResult` and a Busy
    // failure. The operation runs holding the runner transition gate.
    template <class T>
    tasks::Task<T> BeginRoomStart(std::string requestKey, std::function<tasks::Task<T>()> operation, T busyResult);

    // --- Room starts, as the menus call them (each through BeginRoomStart).
    // The room code of a private room, the empty text of a public one,
    // nothing on failure or while another start runs.
    tasks::Task<std::optional<std::string>> CreateRoom(std::string roomName, int maxPlayers, bool isPublic);
    tasks::Task<bool> JoinRoomByCode(std::string code);
    tasks::Task<bool> JoinPublicRoomByName(std::string sessionName);
    tasks::Task<bool> JoinPublicRoomByNameAsSpectator(std::string sessionName);
    // A join by the code typed into `input`; `onResult` hears whether it
    // worked (false at once without a field or with a blank code).
    void JoinPrivateRoomByCodeFromUI(ui::InputField* input, std::function<void(bool)> onResult);

    // --- Runner transitions.
    tasks::Task<bool> EnsureMainMenuNetworkReady();
    // Fire and forget: readiness, then the current list published again.
    void RefreshPublicRooms();
    tasks::Task<void> ShutdownRunner(bool preserveReconnectRecord, net::ShutdownReason reason);
    tasks::Task<void> ShutdownRunnerInternal(bool preserveReconnectRecord, net::ShutdownReason reason,
                                             RunnerShutdownIntent intent);
    // The reset itself; a failing room start calls it directly, holding the gate.
    tasks::Task<void> ShutdownRunnerRoutine(net::ShutdownReason reason, RunnerShutdownIntent intent);
    // Completes holding the gate, after pending shutdowns; release it.
    tasks::Task<tasks::AsyncGate::Releaser> EnterRunnerTransition();
    tasks::Task<void> WaitForPendingRunnerShutdown();
    int RunnerShutdownRevision() const { return runnerShutdownRevision_; }
    bool PreserveRecordForPendingShutdown() const { return preserveRecordForPendingShutdown_; }
    bool IsRunnerShutdownPending() const;

    // --- Loading overlay and leaving.
    void ShowLoading(const std::string& message);
    void HideLoading(float delaySeconds);
    tasks::Task<void> ReturnToMainMenuWithLoading(float delaySeconds);
    // A client was told the host left: the room ends with the host-left text.
    void HandleHostLeftRoomMessage(const std::string& source);

    // --- Host: room state and occupancy as session properties.
    bool SetCurrentRoomGameState(GameState state) override;
    void HandleOccupancyChanged();
    void ScheduleLateJoinSpectatorCleanup();
    bool IsPostMatchSpectatorCleanupPending() const { return postMatchSpectatorCleanupAt_ >= 0; }
    void SpawnRoomState(net::NetworkRunner& runner);

    // --- Player objects (the registry's).
    void RegisterLocalPlayer(net::NetworkObject* object);
    void RegisterLocalSpectator(net::NetworkObject* object);
    std::vector<net::NetworkObject*> GetSpawnedPlayerObjects() const;
    std::vector<net::NetworkObject*> GetSpawnedGameplayPlayerObjects() const;
    bool TryGetPlayerObject(net::PlayerRef player, net::NetworkObject*& object) const;
    void ResetGameplayPlayersToLobby();
    int ClosePlayerReconnectsForGameStart();
    int NotifyLateJoinSpectatorsPostMatchExit();
    void MarkPlayerIntentionalLeave(net::PlayerRef player);

    // --- A listed session (the directory's readers).
    static GameState GetSessionGameState(const net::SessionInfo* s) { return FusionSessionDirectory::GetGameState(s); }
    static bool IsSessionJoinable(const net::SessionInfo* s) { return FusionSessionDirectory::IsJoinable(s); }
    static bool IsSessionSpectatable(const net::SessionInfo* s) { return FusionSessionDirectory::IsSpectatable(s); }
    static bool CanEnterSessionFromRoomList(const net::SessionInfo* s) { return FusionSessionDirectory::CanEnter(s); }
    static RoomEntryAvailability GetSessionAvailability(const net::SessionInfo* s) {
        return FusionSessionDirectory::GetAvailability(s);
    }
    static int GetSessionGameplayMaxPlayers(const net::SessionInfo* s) {
        return FusionSessionDirectory::GetGameplayMaxPlayers(s);
    }
    static int GetSessionGameplayPlayerCount(const net::SessionInfo* s) {
        return FusionSessionDirectory::GetGameplayPlayerCount(s);
    }
    static int GetSessionSpectatorCount(const net::SessionInfo* s) {
        return FusionSessionDirectory::GetSpectatorCount(s);
    }
    static int GetSessionMaxSpectators(const net::SessionInfo* s) {
        return FusionSessionDirectory::GetMaxSpectators(s);
    }

    // --- Runner callbacks.
    void OnPlayerJoined(net::NetworkRunner& runner, net::PlayerRef player) override;
    void OnPlayerLeft(net::NetworkRunner& runner, net::PlayerRef player) override;
    void OnShutdown(net::NetworkRunner& runner, net::ShutdownReason reason) override;
    void OnDisconnectedFromServer(net::NetworkRunner& runner, net::NetDisconnectReason reason) override;
    void OnConnectFailed(net::NetworkRunner& runner, const net::NetAddress& address,
                         net::NetConnectFailedReason reason) override;
    void OnConnectedToServer(net::NetworkRunner& runner) override;
    void OnHostMigration(net::NetworkRunner& runner, const net::HostMigrationToken& token) override;
    // The World's cloud-connection-lost notification, through the runner life cycle.
    void OnCloudConnectionLost(net::NetworkRunner* runner, net::ShutdownReason reason, bool reconnecting);
    void OnConnectRequest(net::NetworkRunner& runner, net::NetworkConnectRequest& request,
                          std::span<const std::uint8_t> token) override;
    void OnInput(net::NetworkRunner& runner, net::NetworkInput& input) override;
    void OnSessionListUpdated(net::NetworkRunner& runner, const std::vector<net::SessionInfo>& sessions) override;
    void OnCustomAuthenticationResponse(net::NetworkRunner& runner,
                                        const std::map<std::string, std::string>& data) override;
    void OnSceneLoadDone(net::NetworkRunner& runner) override;
    void OnSceneLoadStart(net::NetworkRunner& runner) override;

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationFocus(bool focused) override;
    void OnApplicationQuit() override;

private:
    using Self = engine::Ref<FusionRoomFlow>;

    static tasks::Task<tasks::AsyncGate::Releaser> RunEnterRunnerTransition(Self self);
    static tasks::Task<bool> RunEnsureMainMenuNetworkReady(Self self);
    static tasks::Task<void> RunRefreshPublicRooms(Self self);
    static tasks::Task<void> RunJoinPrivateRoomByCode(Self self, std::string code, std::function<void(bool)> onResult);
    static tasks::Task<void> RunShutdownRunnerSerialized(Self self, net::ShutdownReason reason,
                                                         RunnerShutdownIntent intent, int expectedRevision);
    static tasks::Task<void> RunShutdownRunnerRoutine(Self self, net::ShutdownReason reason,
                                                      RunnerShutdownIntent intent);
    template <class T>
    static tasks::Task<void> CompleteRoomStart(Self self, std::function<tasks::Task<T>()> operation,
                                               tasks::TaskCompletionSource<T> source);
    // Thrown into a flow whose facade went away while it waited.
    [[noreturn]] static void ThrowGone();
    std::string CurrentSessionRegion() const;
    // False at once, without a start, while another start runs.
    tasks::Task<bool> BeginClientRoomStart(std::string sessionName, std::string loadingKey, RoomJoinMode joinMode);

    // --- What the collaborators use of the flow (the rest is public above).
    std::vector<std::pair<Vector3, Quaternion>> SpawnPoints() const override;
    int MaxSpectators() const override { return maxSpectators; }
    int LobbySceneBuildIndex() const override { return lobbySceneBuildIndex; }
    tasks::Task<void> ResetRunnerAfterFailedStart() override;
    void PrepareReconnectRecord(const std::string& sessionName, RoomJoinMode joinMode, bool asHost) override;
    void ClearReconnectRecord() override;
    std::vector<std::uint8_t> CreateConnectionToken(RoomJoinMode joinMode) override;
    void ApplyPlayerUniqueId() override;
    void MarkRoomSessionStarted() override;

    void AddCurrentOccupancy(net::SessionProperties& properties) const;
    void ProcessPostMatchSpectatorCleanup();
    void HandleLocalPlayerRegistered(net::NetworkObject* object);
    void ForwardApplicationInterruptionIfChanged();
    void ProcessDebugKeys();

    bool duplicate_ = false;
    FusionRoomMetadata metadata_;
    FusionSessionDirectory sessions_;
    std::unique_ptr<FusionPlayerRegistry> players_;
    std::shared_ptr<FusionRunnerLifecycle> runnerLifecycle_;
    std::unique_ptr<FusionRoomPresentation> presentation_;
    std::shared_ptr<FusionReconnectCoordinator> reconnect_;
    engine::ListenerId roomListListener_;
    engine::ListenerId occupancyListener_;
    engine::ListenerId localPlayerListener_;
    engine::ListenerId localSpectatorListener_;
    engine::ListenerId reconnectStateListener_;
    bool applicationPauseSignal_ = false;
    bool applicationFocusLostSignal_ = false;
    bool applicationInterruptionForwarded_ = false;

    engine::Ref<net::NetworkObject> roomStateObject_;
    tasks::AsyncGate runnerTransitionGate_;
    tasks::Task<void> runnerShutdownTask_;
    int runnerShutdownRevision_ = 0;
    bool preserveRecordForPendingShutdown_ = false;
    tasks::TaskBase activeRoomStartTask_;
    std::any activeRoomStartTyped_;
    std::string activeRoomStartKey_;
    RoomStartFailureSnapshot lastRoomStartFailure_;
    double postMatchSpectatorCleanupAt_ = -1;
};

template <class T>
tasks::Task<T> FusionRoomFlow::BeginRoomStart(std::string requestKey, std::function<tasks::Task<T>()> operation,
                                              T busyResult) {
    if (RoomStartInProgress()) {
        if (activeRoomStartKey_ == requestKey) {
            if (auto* running = std::any_cast<tasks::Task<T>>(&activeRoomStartTyped_)) return *running;
        }
        Log::Warning("[FusionRoomFlow] Ignoring room start '" + requestKey + "' because '" + activeRoomStartKey_ +
                     "' is already in progress.");
        SetLastRoomStartFailure(RoomStartFailureSnapshot::Busy(requestKey), Runner());
        return tasks::FromResult(std::move(busyResult));
    }
    tasks::TaskCompletionSource<T> source;
    tasks::Task<T> task = source.Task();
    activeRoomStartKey_ = std::move(requestKey);
    activeRoomStartTask_ = task;
    activeRoomStartTyped_ = task;
    tasks::FireAndForget(CompleteRoomStart<T>(Self(this), std::move(operation), source), "Room start");
    return task;
}

template <class T>
tasks::Task<void> FusionRoomFlow::CompleteRoomStart(Self self, std::function<tasks::Task<T>()> operation,
                                                    tasks::TaskCompletionSource<T> source) {
    std::exception_ptr error;
    try {
        tasks::AsyncGate::Releaser turn = co_await self->EnterRunnerTransition();
        if (!self) ThrowGone();
        tasks::Task<T> started = operation();
        T result = co_await started;
        source.TrySetResult(std::move(result));
        // The gate goes back here, on every path out of this block.
    } catch (...) {
        error = std::current_exception();
    }
    if (error) {
        if (ExceptionIs<OperationCanceledException>(error)) {
            source.TrySetCanceled(error);
        } else {
            if (self) {
                self->SetLastRoomStartFailure(
                    RoomStartFailureSnapshot::FromException("RoomStart", self->activeRoomStartKey_,
                                                            RoomJoinMode::Player, error, self->CurrentSessionRegion()),
                    self->Runner());
            }
            source.TrySetException(error);
        }
    }
    if (self && self->activeRoomStartTask_ == tasks::TaskBase(source.Task())) {
        self->activeRoomStartTask_ = {};
        self->activeRoomStartTyped_.reset();
        self->activeRoomStartKey_.clear();
    }
}

}  // namespace hs
