/*
 * Ties the room collaborators to one runner and one World slot. Awake claims the slot and builds
 * the collaborators, runner callbacks are then passed on to them, and OnDestroy takes it all
 * apart. Room starts, menu readiness and requested shutdowns take turns on runnerTransitionGate_,
 * and a pending shutdown goes ahead of the other two. The coroutines hold a Ref to the flow and
 * must test it after a wait before using the flow again. On the server, room state and occupancy
 * are also published as session properties.
 */
#include "rooms/FusionRoomFlow.h"

#include <algorithm>

#include "foundation/GameText.h"
#include "platform/core/Format.h"
#include "platform/core/Text.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "platform/engine/World.h"
#include "rooms/FusionSpawnPoint.h"
#include "rooms/FusionRoomDiagnostics.h"
#include "rooms/PhotonFirebaseAuthService.h"
#include "rooms/RoomNetworkState.h"

namespace hs {

namespace {

// The World's live facade.
struct FusionRoomFlowInstance {
    engine::Ref<FusionRoomFlow> flow;
};

}  // namespace

FusionRoomFlow::FusionRoomFlow() : createAuthenticationValues(&PhotonFirebaseAuthService::CreateAuthenticationValuesAsync) {}

FusionRoomFlow::~FusionRoomFlow() = default;

// Looks the slot up without creating it. The result is null with no World, before a flow has
// claimed the slot, and after the flow in it is gone.
FusionRoomFlow* FusionRoomFlow::Instance() {
    engine::World* world = engine::World::TryCurrent();
    if (!world) return nullptr;
    auto* slot = world->TryGetSlot<FusionRoomFlowInstance>();
    return slot ? slot->flow.Get() : nullptr;
}

// The exception type matters: CompleteRoomStart turns a cancellation into a cancelled task and
// records no room start failure for it.
void FusionRoomFlow::ThrowGone() { throw OperationCanceledException("The room flow was destroyed."); }

// --- Creation and destruction.

void FusionRoomFlow::Awake() {
    FusionRoomFlow* live = Instance();
    if (live != nullptr && live != this) {
        // Tells OnDestroy that this copy built nothing and owns nothing. Returning before the slot
        // is written leaves the live flow in place.
        duplicate_ = true;
        engine::Destroy(gameObject());
        return;
    }
    world().Slot<FusionRoomFlowInstance>().flow = this;

    // The callbacks below capture this Ref instead of `this`, and each tests it, so one that fires
    // after the flow is destroyed does nothing.
    engine::Ref<FusionRoomFlow> self(this);
    players_ = std::make_unique<FusionPlayerRegistry>(this, *this, playerPrefab, spectatorPlayerPrefab, maxSpectators,
                                                      reconnectTimeoutSeconds);
    players_->SetInputMode(inputMode);
    players_->SetInputManagerSource(inputManagerSource);
    // The callback looks up players_ when it runs, not now, so it follows the registry's lifetime
    // as well as the flow's.
    runnerLifecycle_ = FusionRunnerLifecycle::Create(
        this, [self] { if (self && self->players_) self->players_->EnsureInputManager(); }, {},
        createAuthenticationValues);
    // The last argument is how the presentation shuts the runner down. It goes through the
    // serialised path and does not ask for the reconnect record to be kept.
    presentation_ = std::make_unique<FusionRoomPresentation>(
        this, loadingCanvasHandler.Get(), std::function<void()>(), [self]() -> tasks::Task<void> {
            if (!self) return tasks::CompletedTask();
            return self->ShutdownRunnerInternal(false, net::ShutdownReason::Ok, RunnerShutdownIntent::Normal);
        });

    roomListListener_ = sessions_.PublicRoomListUpdated.AddListener([self](std::vector<net::SessionInfo> rooms) {
        if (self) self->OnPublicRoomListUpdated.Invoke(std::move(rooms));
    });
    occupancyListener_ = players_->OccupancyChanged.AddListener([self] {
        if (self) self->HandleOccupancyChanged();
    });
    localPlayerListener_ = players_->LocalPlayerRegistered.AddListener([self](net::NetworkObject* object) {
        if (self) self->HandleLocalPlayerRegistered(object);
    });
    engine::DontDestroyOnLoad(gameObject());
}

void FusionRoomFlow::OnDestroy() {
    if (duplicate_) return;
    (void)sessions_.PublicRoomListUpdated.RemoveListener(roomListListener_);
    if (players_) {
        (void)players_->OccupancyChanged.RemoveListener(occupancyListener_);
        (void)players_->LocalPlayerRegistered.RemoveListener(localPlayerListener_);
    }
    // The registry's listeners are removed by now, so an event raised during this reset cannot
    // reach a flow that is being destroyed.
    if (players_) players_->Reset();
    if (presentation_) presentation_->Dispose();
    if (runnerLifecycle_) runnerLifecycle_->Dispose();
    onMyPlayerJoined.RemoveAllListeners();
    auto* slot = world().TryGetSlot<FusionRoomFlowInstance>();
    // The slot is emptied only if it still names this flow, so another flow's claim is left alone.
    if (slot && slot->flow.Get() == this) slot->flow.Reset();
}

// --- Frame.

void FusionRoomFlow::Update() {
    if (players_) players_->Tick(Runner());
    ProcessPostMatchSpectatorCleanup();
}

// Only a running server arms the timer. Each call moves the deadline: armed at 10.0 it is due at
// 11.0, and armed again at 10.4 it is due at 11.4. Unscaled time keeps a changed time scale from
// stretching the delay.
void FusionRoomFlow::ScheduleLateJoinSpectatorCleanup() {
    net::NetworkRunner* runner = Runner();
    if (!runner || !runner->IsServer() || runner->IsShutdown()) return;
    postMatchSpectatorCleanupAt_ = world().time().unscaledTime + PostMatchSpectatorCleanupDelaySeconds;
}

void FusionRoomFlow::ProcessPostMatchSpectatorCleanup() {
    // A negative time means that nothing is scheduled.
    if (postMatchSpectatorCleanupAt_ < 0) return;
    if (world().time().unscaledTime < postMatchSpectatorCleanupAt_) return;
    // Disarmed before the state test, so each schedule fires once. If the room is not in the lobby
    // at that moment, the cleanup is dropped and not tried again.
    postMatchSpectatorCleanupAt_ = -1;
    if (metadata_.GameState == GameState::Lobby && players_) players_->RemoveLateJoinSpectatorsAfterMatch();
}

// --- State.

net::NetworkRunner* FusionRoomFlow::Runner() const { return runnerLifecycle_ ? runnerLifecycle_->Runner() : nullptr; }
net::NetworkObject* FusionRoomFlow::MyPlayer() const { return players_ ? players_->MyPlayer() : nullptr; }
net::NetworkObject* FusionRoomFlow::MySpectator() const { return players_ ? players_->MySpectator() : nullptr; }

bool FusionRoomFlow::IsMainMenuNetworkReady() const {
    return runnerLifecycle_ && runnerLifecycle_->IsMainMenuNetworkReady();
}

bool FusionRoomFlow::RoomStartInProgress() const {
    // A default task is not valid, so this is false before the first start and again after
    // CompleteRoomStart clears the field.
    return activeRoomStartTask_.IsValid() && !activeRoomStartTask_.IsCompleted();
}

bool FusionRoomFlow::ShouldSuppressFullscreenAds() const {
    // The two conditions cover both the time spent starting a room and the time spent in it.
    return RoomStartInProgress() || (runnerLifecycle_ && runnerLifecycle_->IsInRoomSession());
}

std::string FusionRoomFlow::CurrentSessionRegion() const {
    net::NetworkRunner* runner = Runner();
    if (!runner || !runner->SessionInfo().IsValid()) return {};
    return runner->SessionInfo().Region();
}

// Searches the World on every call, so the result reflects the spawn points that exist now, and is
// empty when there are none.
std::vector<std::pair<Vector3, Quaternion>> FusionRoomFlow::SpawnPoints() const {
    std::vector<std::pair<Vector3, Quaternion>> points;
    for (FusionSpawnPoint* point : world().FindObjectsOfType<FusionSpawnPoint>())
        points.emplace_back(point->transform()->position(), point->transform()->rotation());
    return points;
}

// --- Failures.

std::string FusionRoomFlow::GetLastRoomStartFailureMessage(RoomJoinMode attemptedMode) const {
    // A recorded failure gives the specific text. Without one, the generic text for the attempted
    // mode is used, so the caller has something to show.
    if (lastRoomStartFailure_.HasFailure()) return lastRoomStartFailure_.GetUserMessage(attemptedMode);
    return RoomStartFailureSnapshot::GenericUserMessage(attemptedMode);
}

void FusionRoomFlow::SetLastRoomStartFailure(const RoomStartFailureSnapshot& snapshot, net::NetworkRunner* runner) {
    lastRoomStartFailure_ = snapshot;
    FusionRoomDiagnostics::LogRoomStartFailure(snapshot, runner);
}

// --- Runner transitions.

bool FusionRoomFlow::IsRunnerShutdownPending() const {
    return runnerShutdownTask_.IsValid() && !runnerShutdownTask_.IsCompleted();
}

tasks::Task<void> FusionRoomFlow::WaitForPendingRunnerShutdown() {
    if (!IsRunnerShutdownPending()) return tasks::CompletedTask();
    // Every waiter gets the same task, so waiting does not start another shutdown.
    return runnerShutdownTask_;
}

tasks::Task<tasks::AsyncGate::Releaser> FusionRoomFlow::EnterRunnerTransition() {
    return RunEnterRunnerTransition(Self(this));
}

// Gets the gate in a loop, because a shutdown can be requested while this waits its turn. Suppose
// a start is queued and a shutdown then queues behind it: the start gets the gate first, sees the
// shutdown pending, hands the gate back and waits for that shutdown before trying again. Keeping
// the gate would make the shutdown wait for the whole start.
tasks::Task<tasks::AsyncGate::Releaser> FusionRoomFlow::RunEnterRunnerTransition(Self self) {
    while (true) {
        tasks::Task<void> pending = self->WaitForPendingRunnerShutdown();
        co_await pending;
        if (!self) ThrowGone();
        tasks::Task<tasks::AsyncGate::Releaser> entry = self->runnerTransitionGate_.WaitAsync();
        tasks::AsyncGate::Releaser turn = co_await entry;
        // The flow can be destroyed during either wait, so it is tested after both. On this throw
        // the local releaser gives the gate back.
        if (!self) ThrowGone();
        // A shutdown asked for while this waited goes first.
        if (!self->IsRunnerShutdownPending()) co_return turn;
        turn.Release();
    }
}

tasks::Task<bool> FusionRoomFlow::EnsureMainMenuNetworkReady() { return RunEnsureMainMenuNetworkReady(Self(this)); }

tasks::Task<bool> FusionRoomFlow::RunEnsureMainMenuNetworkReady(Self self) {
    // The turn is a local, so the gate is held until this coroutine ends, on every path.
    tasks::AsyncGate::Releaser turn = co_await self->EnterRunnerTransition();
    if (!self) ThrowGone();
    // A runner that is in a room must not be turned to the lobby, so the answer is false and the
    // session stays untouched.
    if (self->runnerLifecycle_->IsInRoomSession()) co_return false;
    // This share keeps the life cycle alive through the wait even if the flow is destroyed. The
    // flow is not used after it.
    std::shared_ptr<FusionRunnerLifecycle> lifecycle = self->runnerLifecycle_;
    tasks::Task<bool> ready = lifecycle->EnsureMainMenuNetworkReady();
    bool result = co_await ready;
    co_return result;
}

void FusionRoomFlow::RefreshPublicRooms() { tasks::FireAndForget(RunRefreshPublicRooms(Self(this)), "Refresh public rooms"); }

tasks::Task<void> FusionRoomFlow::RunRefreshPublicRooms(Self self) {
    tasks::Task<bool> readiness = self->EnsureMainMenuNetworkReady();
    bool ready = co_await readiness;
    if (!self) co_return;
    // Not being ready only adds a warning. The list is published either way, so listeners still
    // hear what the directory holds.
    if (!ready) Log::Warning("Cannot refresh public rooms because the session lobby is not ready.");
    self->sessions_.PublishCurrentRooms();
}

tasks::Task<void> FusionRoomFlow::ShutdownRunner(bool preserveReconnectRecord, net::ShutdownReason reason) {
    return ShutdownRunnerInternal(preserveReconnectRecord, reason, RunnerShutdownIntent::Normal);
}

tasks::Task<void> FusionRoomFlow::ShutdownRunnerInternal(bool preserveReconnectRecord, net::ShutdownReason reason,
                                                         RunnerShutdownIntent intent) {
    // The wish to keep the record adds up over calls: false followed by true gives true, and a
    // later false does not undo it.
    preserveRecordForPendingShutdown_ = preserveRecordForPendingShutdown_ || preserveReconnectRecord;
    // Callers share one pending shutdown. A second call gets the first one's task, and its own
    // reason and intent are not used. The current revision is passed along so the coroutine can
    // tell whether a reset happened while it waited for the gate.
    if (!IsRunnerShutdownPending())
        runnerShutdownTask_ = RunShutdownRunnerSerialized(Self(this), reason, intent, runnerShutdownRevision_);
    return runnerShutdownTask_;
}

// Runs one requested shutdown under the gate unless it is no longer needed. For example, it is
// requested at revision 3 while a start holds the gate. That start fails and resets the runner
// itself, which makes the revision 4. When the gate comes free, 4 differs from 3 and the shutdown
// ends without a second reset.
tasks::Task<void> FusionRoomFlow::RunShutdownRunnerSerialized(Self self, net::ShutdownReason reason,
                                                              RunnerShutdownIntent intent, int expectedRevision) {
    // Only the gate: the pending shutdown is this one.
    tasks::Task<tasks::AsyncGate::Releaser> entry = self->runnerTransitionGate_.WaitAsync();
    tasks::AsyncGate::Releaser turn = co_await entry;
    if (!self) ThrowGone();
    // A reset since the request already did the work.
    if (self->runnerShutdownRevision_ != expectedRevision) co_return;
    tasks::Task<void> routine = self->ShutdownRunnerRoutine(reason, intent);
    co_await routine;
}

tasks::Task<void> FusionRoomFlow::ShutdownRunnerRoutine(net::ShutdownReason reason, RunnerShutdownIntent intent) {
    return RunShutdownRunnerRoutine(Self(this), reason, intent);
}

// The reset itself, in two halves around the runner's shutdown. The caller must hold the gate,
// since nothing here takes it. Overlay, input and camera are reset first. The registry, session
// list and metadata are cleared only once the runner is down, so callbacks that arrive in between
// still find them.
tasks::Task<void> FusionRoomFlow::RunShutdownRunnerRoutine(Self self, net::ShutdownReason reason,
                                                           RunnerShutdownIntent intent) {
    // Cancels a scheduled spectator cleanup so that it cannot fire in the next room.
    self->postMatchSpectatorCleanupAt_ = -1;
    if (self->presentation_) self->presentation_->Reset();
    if (ILocalInputManager* input = self->players_ ? self->players_->FindInputManager() : nullptr)
        input->ResetForNetworkSession();
    if (self->localCameraBindings) self->localCameraBindings->ResetLocalBindings();
    std::shared_ptr<FusionRunnerLifecycle> lifecycle = self->runnerLifecycle_;
    tasks::Task<void> shutdown = lifecycle->Shutdown(reason, intent);
    co_await shutdown;
    if (!self) ThrowGone();
    if (self->players_) self->players_->Reset();
    self->sessions_.Clear();
    self->metadata_.Reset();
    // Only the reference is dropped here. SpawnRoomState spawns nothing while it is set, so the
    // next room needs it empty.
    self->roomStateObject_.Reset();
    // Read and cleared here; the reconnect record's keeper takes it.
    self->preserveRecordForPendingShutdown_ = false;
    // Counted last, after all the state is cleared. If the shutdown throws, the revision stays as
    // it was and a queued request still does its own reset.
    ++self->runnerShutdownRevision_;
}

// --- Overlay and leaving.

void FusionRoomFlow::ShowLoading(const std::string& message) {
    if (presentation_) presentation_->ShowLoading(message);
}

void FusionRoomFlow::HideLoading(float delaySeconds) {
    if (presentation_) presentation_->HideLoading(delaySeconds);
}

tasks::Task<void> FusionRoomFlow::ReturnToMainMenuWithLoading(float delaySeconds) {
    // With no presentation there is nothing to wait for, but the caller still gets a task it can
    // await.
    if (!presentation_) return tasks::CompletedTask();
    return presentation_->ReturnToMainMenu(delaySeconds);
}

// --- Room state publication.

void FusionRoomFlow::AddCurrentOccupancy(net::SessionProperties& properties) const {
    // Without a registry both counts are published as 0.
    const int players = players_ ? players_->CountSlots(RoomJoinMode::Player) : 0;
    const int spectators = players_ ? players_->CountSlots(RoomJoinMode::Spectator) : 0;
    FusionSessionDirectory::AddOccupancyProperties(properties, players, spectators);
}

// Publishes the state first and records it locally only when the session accepts the update, so a
// refused update leaves metadata_ and the open flag as they were. Returns false off the server,
// without a valid session, or on refusal.
bool FusionRoomFlow::SetCurrentRoomGameState(GameState state) {
    net::NetworkRunner* runner = Runner();
    if (!runner || !runner->IsServer()) return false;
    net::SessionInfo& session = runner->SessionInfo();
    if (!session.IsValid()) return false;
    net::SessionProperties properties = FusionSessionDirectory::CreateGameStateProperties(state);
    // State and occupancy travel in one update, so they reach the session together.
    AddCurrentOccupancy(properties);
    if (!session.UpdateCustomProperties(properties)) {
        Log::Warning(Format("Failed to update room game state session property to {0}.", state));
        return false;
    }
    metadata_.GameState = state;
    // The session is open in the lobby and during a game, and closed in every other state. The
    // flag is written only when it changes.
    const bool open = state == GameState::Lobby || state == GameState::GameInProgress;
    if (session.IsOpen() != open) session.IsOpen(open);
    return true;
}

void FusionRoomFlow::HandleOccupancyChanged() {
    net::NetworkRunner* runner = Runner();
    // Clients hear occupancy changes too, but only the server with a valid session publishes them.
    if (!runner || !runner->IsServer() || !runner->SessionInfo().IsValid()) return;
    net::SessionProperties properties;
    AddCurrentOccupancy(properties);
    if (!runner->SessionInfo().UpdateCustomProperties(properties))
        Log::Warning("Failed to update room occupancy session properties.");
}

void FusionRoomFlow::SpawnRoomState(net::NetworkRunner& runner) {
    // One room state object per room: a later scene load finds the reference set and spawns
    // nothing.
    if (roomStateObject_) return;
    // The spawn callback gets its own copy, so it needs nothing from the flow.
    const FusionRoomMetadata metadata = metadata_;
    net::NetworkObject* spawned = runner.Spawn(
        roomStatePrefab, Vector3{}, Quaternion::identity, std::nullopt,
        [metadata](net::NetworkRunner&, net::NetworkObject& object) {
            RoomNetworkState* state = object.gameObject()->GetComponentInChildren<RoomNetworkState>(true);
            if (!state) return;
            state->SetRoomName(metadata.Name.value_or(std::string()));
            state->SetRoomCode(metadata.Code.value_or(std::string()));
            state->SetIsPublic(metadata.IsPublic);
            state->SetMaxPlayers(metadata.GameplayMaxPlayers);
        });
    // A failed spawn leaves the reference empty, so the next call can try again.
    if (!spawned) return;
    roomStateObject_ = spawned;
    Log::Info("Spawned synced room state.");
}

// --- Player objects.

void FusionRoomFlow::RegisterLocalPlayer(net::NetworkObject* object) {
    if (players_) players_->RegisterLocalPlayer(object);
}

void FusionRoomFlow::RegisterLocalSpectator(net::NetworkObject* object) {
    if (players_) players_->RegisterLocalSpectator(object);
}

std::vector<net::NetworkObject*> FusionRoomFlow::GetSpawnedPlayerObjects() const {
    return players_ ? players_->GetAllPlayerObjects() : std::vector<net::NetworkObject*>();
}

std::vector<net::NetworkObject*> FusionRoomFlow::GetSpawnedGameplayPlayerObjects() const {
    return players_ ? players_->GetGameplayPlayerObjects() : std::vector<net::NetworkObject*>();
}

bool FusionRoomFlow::TryGetPlayerObject(net::PlayerRef player, net::NetworkObject*& object) const {
    // Cleared first, so a false result does not leave an old pointer with the caller.
    object = nullptr;
    return players_ && players_->TryGetPlayerObject(player, object);
}

void FusionRoomFlow::ResetGameplayPlayersToLobby() {
    if (players_) players_->ResetGameplayPlayersToLobby();
}

int FusionRoomFlow::ClosePlayerReconnectsForGameStart() {
    return players_ ? players_->ClosePlayerReconnectsForGameStart() : 0;
}

int FusionRoomFlow::NotifyLateJoinSpectatorsPostMatchExit() {
    return players_ ? players_->NotifyLateJoinSpectatorsPostMatchExit() : 0;
}

void FusionRoomFlow::MarkPlayerIntentionalLeave(net::PlayerRef player) {
    if (players_) players_->MarkIntentionalLeave(player);
}

void FusionRoomFlow::HandleLocalPlayerRegistered(net::NetworkObject* object) {
    // The camera is bound before the event, so listeners of onMyPlayerJoined run with the binding
    // already done.
    if (localCameraBindings) localCameraBindings->BindLocalPlayer(object);
    onMyPlayerJoined.Invoke(object);
}

// --- Runner callbacks.

void FusionRoomFlow::OnPlayerJoined(net::NetworkRunner& runner, net::PlayerRef player) {
    if (players_) players_->HandlePlayerJoined(&runner, player);
}

void FusionRoomFlow::OnPlayerLeft(net::NetworkRunner& runner, net::PlayerRef player) {
    if (players_) players_->HandlePlayerLeft(&runner, player);
}

void FusionRoomFlow::OnShutdown(net::NetworkRunner&, net::ShutdownReason reason) {
    // Only the authentication mark is made here. The flow's own state is cleared by the shutdown
    // routine, not by this callback.
    if (runnerLifecycle_) runnerLifecycle_->MarkAuthenticationRefreshIfNeeded(reason);
}

void FusionRoomFlow::OnConnectRequest(net::NetworkRunner& runner, net::NetworkConnectRequest& request,
                                      std::span<const std::uint8_t> token) {
    if (players_) players_->HandleConnectRequest(&runner, request, token);
}

void FusionRoomFlow::OnInput(net::NetworkRunner& runner, net::NetworkInput& input) {
    if (players_) players_->SubmitInput(&runner, input);
}

void FusionRoomFlow::OnSessionListUpdated(net::NetworkRunner& runner, const std::vector<net::SessionInfo>& sessions) {
    // The life cycle is told before the directory handles the list, so readiness is up to date
    // when listeners hear about the rooms.
    if (runnerLifecycle_) runnerLifecycle_->MarkMainMenuSessionListReceived(&runner);
    sessions_.HandleSessionListUpdated(sessions);
}

void FusionRoomFlow::OnCustomAuthenticationResponse(net::NetworkRunner&,
                                                    const std::map<std::string, std::string>& data) {
    if (data.empty()) {
        Log::Info("[FusionRoomFlow] Custom authentication response carried no data.");
        return;
    }
    std::vector<std::string> pairs;
    // The key is compared in lower case, so "AccessToken" and "TOKEN_TYPE" are both left out.
    // Other pairs are logged with their values, in key order, and if all are left out the line
    // ends in an empty list.
    for (const auto& [key, value] : data) {
        // The identity token, and anything else named like one, stays out.
        if (Text::Contains(Text::ToLower(key), "token")) continue;
        pairs.push_back(Format("{0}={1}", key, value));
    }
    const FusionRoomDiagnostics::AppInfo app = FusionRoomDiagnostics::CurrentAppInfo();
    Log::Info(Format("[FusionRoomFlow] Custom authentication response. Platform={0}, AppId={1}, ", app.Platform,
                     app.AppId) +
              "Values=[" + Text::Join(pairs, ", ") + "].");
}

void FusionRoomFlow::OnSceneLoadStart(net::NetworkRunner&) {
    if (presentation_) presentation_->SetLoadingMessage(GameText::Get("Loading_LoadingLobbyScene"));
}

void FusionRoomFlow::OnSceneLoadDone(net::NetworkRunner& runner) {
    Log::Info("Lobby scene loaded.");
    if (presentation_) presentation_->SetLoadingMessage(GameText::Get("Loading_PreparingLobby"));
    // Set before the waiting players are spawned, so the registry already knows the lobby scene is
    // there when it handles them.
    if (players_) players_->SetLobbySceneLoaded(true);
    // Only the server spawns objects. Clients go straight on to the lobby preparation below.
    if (runner.IsServer()) {
        if (players_) players_->SpawnWaitingPlayers(&runner);
        SpawnRoomState(runner);
    }
    if (presentation_) presentation_->BeginLobbyPreparation();
}

}  // namespace hs
