/*
 * Keeps one network runner at a time and takes it through lobby join, room start and shutdown. The
 * readiness run waits for the previous instance's runner to stop, builds authentication values,
 * makes or reuses a runner and joins the lobby. A login failure sets a refresh mark, which the
 * next build of values consumes. Shutdown empties the runner fields before its first wait, so
 * later callers no longer see the runner that is stopping. The coroutines hold a shared pointer to
 * the instance, so the readiness run checks the disposed flag again after its waits.
 */
#include "rooms/FusionRunnerLifecycle.h"

#include "platform/core/Exception.h"
#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "platform/core/Text.h"
#include "platform/engine/World.h"
#include "platform/tasks/CancellationTokenSource.h"
#include "platform/tasks/Delay.h"
#include "platform/tasks/TaskCompletionSource.h"
#include "platform/tasks/WhenAny.h"
#include "rooms/ReconnectTokenCodec.h"

namespace hs {

namespace {

// Outlives every instance of one World, as the last disposed runner's
// shutdown must.
struct PendingDisposedShutdownSlot {
    // Starts completed, so the first readiness run in a World does not wait when no instance was
    // disposed there.
    tasks::Task<void> task = tasks::CompletedTask();
};

}  // namespace

std::shared_ptr<FusionRunnerLifecycle> FusionRunnerLifecycle::Create(
    net::INetworkRunnerCallbacks* callbacks, std::function<void()> ensureInputManager,
    CloudConnectionLostAction cloudConnectionLost, AuthenticationValuesFactory createAuthenticationValues) {
    // Plain new, because std::make_shared cannot reach the private constructor.
    std::shared_ptr<FusionRunnerLifecycle> lifecycle(
        new FusionRunnerLifecycle(callbacks, std::move(ensureInputManager), std::move(cloudConnectionLost),
                                  std::move(createAuthenticationValues)));
    // Registered here and not in the constructor: weak_from_this gives an empty pointer until a
    // shared_ptr owns the object, and the handler would then do nothing.
    lifecycle->RegisterCloudConnectionLost();
    return lifecycle;
}

FusionRunnerLifecycle::FusionRunnerLifecycle(net::INetworkRunnerCallbacks* callbacks,
                                             std::function<void()> ensureInputManager,
                                             CloudConnectionLostAction cloudConnectionLost,
                                             AuthenticationValuesFactory createAuthenticationValues)
    : callbacks_(callbacks),
      ensureInputManager_(std::move(ensureInputManager)),
      cloudConnectionLost_(std::move(cloudConnectionLost)),
      createAuthenticationValues_(std::move(createAuthenticationValues)) {}

// A handler still registered holds only a weak reference, and the World
// current here may not be the one it was registered in: it is left alone.
FusionRunnerLifecycle::~FusionRunnerLifecycle() = default;

void FusionRunnerLifecycle::ThrowDisposed() {
    throw ObjectDisposedException("Cannot access a disposed object. Object name: 'FusionRunnerLifecycle'.");
}

// A runner that still exists but has shut down does not count as usable; EnsureRunner replaces it.
bool FusionRunnerLifecycle::IsUsableRunner() const {
    net::NetworkRunner* runner = runner_.Get();
    return runner != nullptr && !runner->IsShutdown();
}

// The flag alone is not enough: it can stay set after the runner has shut down by itself, so the
// runner is tested as well.
bool FusionRunnerLifecycle::IsMainMenuNetworkReady() const {
    return isMainMenuReady_ && IsUsableRunner() && !isInRoomSession_;
}

bool FusionRunnerLifecycle::IsAuthenticationReason(net::ShutdownReason reason) {
    return reason == net::ShutdownReason::InvalidAuthentication ||
           reason == net::ShutdownReason::CustomAuthenticationFailed ||
           reason == net::ShutdownReason::AuthenticationTicketExpired;
}

// --- Readiness.

tasks::Task<bool> FusionRunnerLifecycle::EnsureMainMenuNetworkReady() {
    if (disposed_) return tasks::FromResult(false);
    if (IsMainMenuNetworkReady()) return tasks::FromResult(true);
    // An invalid task means no run yet, or one forgotten by a reset; a completed one may have
    // ended in false. Both cases start a new run, while callers during a run share it and so cause
    // one lobby join between them.
    if (!mainMenuReadyTask_.IsValid() || mainMenuReadyTask_.IsCompleted())
        mainMenuReadyTask_ = RunMainMenuReady(shared_from_this());
    return mainMenuReadyTask_;
}

// Failed authentication and a failed lobby join both end in false after a log entry, so callers
// need not catch them. The by-value `self` lives in the coroutine frame and keeps the instance
// alive across the waits.
tasks::Task<bool> FusionRunnerLifecycle::RunMainMenuReady(std::shared_ptr<FusionRunnerLifecycle> self) {
    co_await WaitForPendingDisposedRunnerShutdown();
    // Dispose may have run during the wait.
    if (self->disposed_) co_return false;

    net::AuthenticationValues values;
    std::exception_ptr authError;
    try {
        values = co_await self->CreateAuthenticationValues();
    } catch (...) {
        authError = std::current_exception();
    }
    if (authError) {
        // Disposal during the build is an expected way to end, so it is not logged as an error.
        if (ExceptionIs<ObjectDisposedException>(authError)) co_return false;
        Log::Error("Firebase authentication could not be prepared for Photon.");
        Log::Exception(authError);
        self->isMainMenuReady_ = false;
        co_return false;
    }
    if (self->disposed_) co_return false;

    // Held as a Ref, since the runner can be destroyed while the join is waiting; the check after
    // the join tests it for null.
    engine::Ref<net::NetworkRunner> runner;
    try {
        runner = &self->EnsureRunner();
    } catch (const ObjectDisposedException&) {
        co_return false;
    }
    self->EnsureCloudConnectionLostRegistered();

    net::StartGameResult result;
    // The error is carried out of the handler because C++ forbids co_await inside a catch block,
    // and the cleanup has to wait for a shutdown.
    std::exception_ptr joinError;
    try {
        tasks::Task<net::StartGameResult> join =
            runner->JoinSessionLobby(net::SessionLobby::ClientServer, std::nullopt, values, std::nullopt, false, true);
        // After 20 seconds this throws although the join itself runs on; the error branch then
        // shuts the runner down.
        result = co_await WithTimeout(join, "Photon session lobby join", MainMenuLobbyJoinTimeoutMilliseconds);
    } catch (...) {
        joinError = std::current_exception();
    }
    if (joinError) {
        if (ExceptionIs<ObjectDisposedException>(joinError)) co_return false;
        Log::Exception(joinError);
        // The mark outlives the shutdown that follows, because ResetRuntimeState does not touch
        // it. The next attempt then asks for a fresh token.
        self->MarkAuthenticationRefreshIfNeeded(joinError);
        co_await self->Shutdown(net::ShutdownReason::Ok, RunnerShutdownIntent::Normal);
        co_return false;
    }
    // Another Shutdown or EnsureRunner may have replaced the runner during the join. The result
    // then belongs to a runner that is no longer current, and setting the ready flag would
    // describe the wrong one.
    if (self->disposed_ || runner.Get() == nullptr || runner.Get() != self->runner_.Get() || runner->IsShutdown())
        co_return false;
    // A refused join arrives as a result and not as an exception, so it needs the same marking and
    // shutdown as the branch above.
    if (!result.Ok) {
        Log::Error("Failed to join session lobby: " + net::ToString(result.ShutdownReason));
        if (IsAuthenticationReason(result.ShutdownReason)) self->forceAuthenticationRefresh_ = true;
        co_await self->Shutdown(net::ShutdownReason::Ok, RunnerShutdownIntent::Normal);
        co_return false;
    }
    self->isMainMenuReady_ = true;
    Log::Info("Joined session lobby. Waiting for room list...");
    co_return true;
}

// Does not start a run, unlike EnsureMainMenuNetworkReady.
tasks::Task<void> FusionRunnerLifecycle::WaitForPendingMainMenuReady() {
    if (!mainMenuReadyTask_.IsValid() || mainMenuReadyTask_.IsCompleted()) return tasks::CompletedTask();
    return tasks::Task<void>(mainMenuReadyTask_);
}

tasks::Task<void> FusionRunnerLifecycle::PendingDisposedRunnerShutdown() {
    return engine::World::Current().Slot<PendingDisposedShutdownSlot>().task;
}

void FusionRunnerLifecycle::SetPendingDisposedRunnerShutdown(tasks::Task<void> task) {
    engine::World::Current().Slot<PendingDisposedShutdownSlot>().task = std::move(task);
}

// Races the old shutdown against a delay of 5000 ms. A fault of that shutdown is logged and not
// passed on, so it cannot stop the new instance from starting.
tasks::Task<void> FusionRunnerLifecycle::WaitForPendingDisposedRunnerShutdown() {
    tasks::Task<void> pending = PendingDisposedRunnerShutdown();
    if (!pending.IsValid() || pending.IsCompleted()) co_return;
    tasks::CancellationTokenSource stopDelay;
    tasks::Task<void> delay = tasks::Delay(DisposedRunnerShutdownTimeoutMilliseconds, stopDelay.Token());
    tasks::Task<tasks::Task<void>> race = tasks::WhenAny(pending, delay);
    tasks::Task<void> winner = co_await race;
    if (winner == pending) {
        // Without this the delay would go on for the rest of its 5 seconds.
        stopDelay.Cancel();
        std::exception_ptr error;
        try {
            // The task has already finished; awaiting it brings out its fault.
            co_await pending;
        } catch (...) {
            error = std::current_exception();
        }
        if (error) Log::Exception(error);
        co_return;
    }
    Log::Warning("Timed out waiting for a disposed Fusion runner to shut down. Continuing main menu initialization.");
    // Clearing the slot spares the next readiness run another 5 seconds on the same stuck
    // shutdown. The comparison keeps a newer shutdown that another Dispose stored during the wait.
    if (PendingDisposedRunnerShutdown() == pending) SetPendingDisposedRunnerShutdown(tasks::CompletedTask());
}

// --- Runner.

net::NetworkRunner& FusionRunnerLifecycle::EnsureRunner() {
    if (disposed_) ThrowDisposed();
    // A usable runner is returned with the flags untouched, so a call during a room session does
    // not reset that session.
    if (IsUsableRunner()) return *runner_;
    // A runner that shut down by itself still has the callbacks attached; they are taken off
    // before it is forgotten.
    if (net::NetworkRunner* old = runner_.Get()) old->RemoveCallbacks(callbacks_);
    runner_.Reset();
    sceneManager_.Reset();
    // The object was made to survive scene changes, so it has to be destroyed explicitly.
    if (engine::GameObject* oldObject = runnerObject_.Get()) engine::Destroy(oldObject);
    runnerObject_.Reset();
    // These flags described the old runner. The refresh mark and the connection context are kept.
    isInRoomSession_ = false;
    isShuttingDown_ = false;
    isMainMenuReady_ = false;
    shutdownIntent_ = RunnerShutdownIntent::Normal;
    if (ensureInputManager_) ensureInputManager_();

    engine::GameObject* object = engine::GameObject::Create("NetworkRunner");
    engine::DontDestroyOnLoad(object);
    auto* runner = object->AddComponent<net::NetworkRunner>();
    runner->ProvideInput = true;
    sceneManager_ = object->AddComponent<net::NetworkSceneManagerDefault>();
    runnerObject_ = object;
    runner_ = runner;
    // Added after runner_ is set, so a callback that compares its runner with the current one, as
    // MarkMainMenuSessionListReceived does, finds a match.
    runner->AddCallbacks(callbacks_);
    return *runner;
}

// --- Authentication values.

tasks::Task<net::AuthenticationValues> FusionRunnerLifecycle::GetAuthenticationValues(
    net::NetworkRunner* targetRunner) {
    // The refresh mark is only read here; the build consumes it. A null target also leads to a new
    // build.
    if (targetRunner && !forceAuthenticationRefresh_ && targetRunner->HasAuthenticationValues())
        return tasks::FromResult(targetRunner->AuthenticationValues());
    return CreateAuthenticationValues();
}

tasks::Task<net::AuthenticationValues> FusionRunnerLifecycle::CreateAuthenticationValues() {
    return RunCreateAuthenticationValues(shared_from_this());
}

tasks::Task<net::AuthenticationValues> FusionRunnerLifecycle::RunCreateAuthenticationValues(
    std::shared_ptr<FusionRunnerLifecycle> self) {
    if (self->disposed_) ThrowDisposed();
    // Cleared before the wait, so a mark set while the build is running stays for the following
    // one. Example: a pending mark passes true to this build, and the next build gets false unless
    // something marks again.
    const bool forceRefresh = std::exchange(self->forceAuthenticationRefresh_, false);
    net::AuthenticationValues values;
    std::exception_ptr error;
    try {
        // Thrown inside the try, so a missing factory also restores the mark below.
        if (!self->createAuthenticationValues_) throw InvalidOperationException("No authentication service.");
        tasks::Task<net::AuthenticationValues> create = self->createAuthenticationValues_(forceRefresh);
        values = co_await create;
    } catch (...) {
        error = std::current_exception();
    }
    if (error) {
        // The next attempt still refreshes.
        if (forceRefresh) self->forceAuthenticationRefresh_ = true;
        std::rethrow_exception(error);
    }
    co_return values;
}

// Decides by the name of the exception type: a CustomAuthenticationException would match, a
// TimeoutException would not. A mismatch leaves an earlier mark in place.
void FusionRunnerLifecycle::MarkAuthenticationRefreshIfNeeded(const std::exception_ptr& error) {
    if (!error) return;
    if (Text::Contains(Text::ToLower(ExceptionTypeName(error)), "authentication")) forceAuthenticationRefresh_ = true;
}

void FusionRunnerLifecycle::MarkAuthenticationRefreshIfNeeded(net::ShutdownReason reason) {
    if (IsAuthenticationReason(reason)) forceAuthenticationRefresh_ = true;
}

// --- Start.

void FusionRunnerLifecycle::ApplyRelayOnlyTransport(net::StartGameArgs& args) {
    args.RelayOnly = true;
    // The second setting exists only when the caller supplied custom settings.
    if (args.CustomAppSettings) args.CustomAppSettings->UseDirectConnections = false;
}

tasks::Task<net::StartGameResult> FusionRunnerLifecycle::StartGame(FusionRoomStartRequest request,
                                                                   net::StartGameArgs args,
                                                                   std::vector<std::uint8_t> connectionToken) {
    return RunStartGame(shared_from_this(), std::move(request), std::move(args), std::move(connectionToken));
}

tasks::Task<net::StartGameResult> FusionRunnerLifecycle::RunStartGame(std::shared_ptr<FusionRunnerLifecycle> self,
                                                                      FusionRoomStartRequest request,
                                                                      net::StartGameArgs args,
                                                                      std::vector<std::uint8_t> connectionToken) {
    if (self->disposed_) ThrowDisposed();
    // May create the runner, so a room can start without an earlier lobby join.
    engine::Ref<net::NetworkRunner> runner = &self->EnsureRunner();
    self->RegisterCloudConnectionLost();
    // Read after EnsureRunner, which may have replaced the scene manager together with the runner.
    args.SceneManager = self->sceneManager_.Get();
    ApplyRelayOnlyTransport(args);
    args.ConnectionToken = connectionToken;
    // Decoded for the log line alone; a token that cannot be read does not stop the start.
    ReconnectTokenData decoded;
    Log::Info("[FusionRoomFlow] CloudConnectionLost handler armed immediately before StartGame. " +
              Format("QuickRejoinModeConfigured={0}, TokenValid={1}.", self->isQuickRejoinModeConfigured_,
                     ReconnectTokenCodec::TryDecode(std::span<const std::uint8_t>(connectionToken), decoded)));
    tasks::Task<net::StartGameResult> start = runner->StartGame(std::move(args));
    net::StartGameResult result = co_await start;
    // A failed start leaves the connection context as it was. The room session flag is not set
    // here but by MarkRoomSessionStarted.
    if (result.Ok) {
        // Fetched again after the wait, as the runner may be gone by now; the region is then
        // recorded as empty.
        net::NetworkRunner* started = runner.Get();
        const bool valid = started && started->SessionInfo().IsValid();
        self->connectionContext_.Set(request, connectionToken,
                                     valid ? started->SessionInfo().Region() : std::string());
    }
    co_return result;
}

// --- Shutdown.

tasks::Task<void> FusionRunnerLifecycle::Shutdown(net::ShutdownReason reason, RunnerShutdownIntent intent) {
    return RunShutdown(shared_from_this(), reason, intent);
}

tasks::Task<void> FusionRunnerLifecycle::RunShutdown(std::shared_ptr<FusionRunnerLifecycle> self,
                                                     net::ShutdownReason reason, RunnerShutdownIntent intent) {
    // Moved into locals before the first wait, so a second call during the shutdown finds no
    // runner and does not stop the same one twice.
    engine::Ref<net::NetworkRunner> runner = self->runner_;
    engine::Ref<engine::GameObject> object = self->runnerObject_;
    self->runner_.Reset();
    self->sceneManager_.Reset();
    self->runnerObject_.Reset();
    self->isShuttingDown_ = true;
    self->isMainMenuReady_ = false;
    self->shutdownIntent_ = intent;

    if (runner) {
        std::exception_ptr error;
        try {
            // First, so that the room flow hears nothing of its own shutdown.
            runner->RemoveCallbacks(self->callbacks_);
            if (!runner->IsShutdown()) {
                tasks::Task<void> stop = runner->Shutdown(true, reason, false);
                co_await stop;
            }
        } catch (...) {
            error = std::current_exception();
        }
        // Logged and not rethrown, so the object is still destroyed and the state reset after a
        // failed shutdown.
        if (error) Log::Exception(error, "[FusionRoomFlow] Runner shutdown");
    }
    // Covers an object that is still there after the steps above, such as one whose runner had
    // already shut down or threw while stopping.
    if (engine::GameObject* leftover = object.Get()) engine::Destroy(leftover);
    self->ResetRuntimeState();
}

// Leaves shutdownIntent_ alone, so the reason for the last shutdown stays readable until a new
// runner is made or a room session starts.
void FusionRunnerLifecycle::ResetRuntimeState() {
    mainMenuReadyTask_ = {};
    isInRoomSession_ = false;
    isShuttingDown_ = false;
    isMainMenuReady_ = false;
    connectionContext_.Clear();
}

// Unlike ResetRuntimeState this keeps the connection context, which StartGame has just filled.
// Forgetting the readiness task makes the next return to the menu start its own run.
void FusionRunnerLifecycle::MarkRoomSessionStarted() {
    mainMenuReadyTask_ = {};
    isInRoomSession_ = true;
    isShuttingDown_ = false;
    isMainMenuReady_ = false;
    shutdownIntent_ = RunnerShutdownIntent::Normal;
}

void FusionRunnerLifecycle::MarkMainMenuSessionListReceived(net::NetworkRunner* runner) {
    // The null test matters: with no current runner, a null argument would equal runner_.Get() and
    // mark the menu ready.
    if (runner != nullptr && runner == runner_.Get() && !isInRoomSession_) isMainMenuReady_ = true;
}

// --- Cloud connection lost.

void FusionRunnerLifecycle::RegisterCloudConnectionLost() {
    isQuickRejoinModeConfigured_ = false;
    // Removing the old handler first keeps one registration per instance, however often this is
    // called; otherwise one lost connection would be reported several times.
    UnregisterCloudConnectionLost();
    // The registration is static and can outlast the instance. A shared pointer here would keep
    // the instance alive, while the weak one turns a late notification into a no-op.
    std::weak_ptr<FusionRunnerLifecycle> weak = weak_from_this();
    cloudConnectionLostId_ = net::NetworkRunner::AddCloudConnectionLost(
        [weak](net::NetworkRunner* runner, net::ShutdownReason reason, bool reconnecting) {
            if (auto self = weak.lock()) self->HandleCloudConnectionLost(runner, reason, reconnecting);
        });
}

void FusionRunnerLifecycle::UnregisterCloudConnectionLost() {
    // Zero stands for no registration, so a repeated call does nothing.
    if (cloudConnectionLostId_ == 0) return;
    net::NetworkRunner::RemoveCloudConnectionLost(cloudConnectionLostId_);
    cloudConnectionLostId_ = 0;
}

// The notification is not tied to one runner and is not compared with runner_ here; the receiver
// gets the pointer and can tell them apart.
void FusionRunnerLifecycle::HandleCloudConnectionLost(net::NetworkRunner* runner, net::ShutdownReason reason,
                                                      bool reconnecting) {
    const int instanceId = runner && runner->gameObject() ? runner->gameObject()->GetInstanceID() : 0;
    Log::Warning("[FusionRoomFlow] CloudConnectionLost received. " +
                 Format("Reason={0}, Reconnecting={1}, RunnerInstanceId={2}.", reason, reconnecting, instanceId));
    if (cloudConnectionLost_) cloudConnectionLost_(runner, reason, reconnecting);
}

void FusionRunnerLifecycle::Dispose() {
    if (disposed_) return;
    // Set before the shutdown, so a readiness run that resumes later sees it and gives up. The
    // early return above keeps a second call from overwriting the pending shutdown.
    disposed_ = true;
    UnregisterCloudConnectionLost();
    // Shutdown calls shared_from_this, so Dispose needs a living shared owner and cannot be moved
    // into the destructor.
    SetPendingDisposedRunnerShutdown(Shutdown(net::ShutdownReason::Ok, RunnerShutdownIntent::Normal));
}

}  // namespace hs
