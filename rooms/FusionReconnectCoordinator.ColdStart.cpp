// App interruptions, the restart check, the cold-start rejoin and the
// heartbeat of the reconnect coordinator.
#include <cmath>

#include "foundation/GameText.h"
#include "platform/core/Exception.h"
#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "platform/core/Text.h"
#include "platform/engine/World.h"
#include "platform/tasks/Delay.h"
#include "platform/tasks/FireAndForget.h"
#include "rooms/FusionPlayerRegistry.h"
#include "rooms/FusionReconnectCoordinator.h"
#include "rooms/FusionRoomMetadata.h"
#include "rooms/FusionRoomPresentation.h"
#include "rooms/FusionRunnerLifecycle.h"
#include "rooms/FusionSessionStart.h"

namespace hs {

namespace {

// Kept in an unnamed namespace so that another source file can define its own Bool without a clash
// at link time.
std::string Bool(bool value) { return value ? "True" : "False"; }

}  // namespace

// --- Heartbeat and writes.

void FusionReconnectCoordinator::UpdateHeartbeat(bool persist) {
    // Without a record nothing happens, and nextHeartbeatTime_ stays as it was. With persist false
    // the new time lives in memory only, until some later write of the record saves it.
    if (!activeRecord_) return;
    // This stamp starts the grace period: the cold-start deadline is this value plus
    // GraceSeconds(), so each heartbeat moves the deadline forward.
    activeRecord_->LastConnectedUnixSeconds = UnixWholeSecondsNow();
    net::NetworkRunner* runner = CurrentRunner();
    // The region is copied only from a valid session. After a disconnect the record therefore
    // keeps the last known region, which a cold start needs to search in the right place.
    if (InSession(runner)) {
        activeRecord_->Region = runner->SessionInfo().Region();
        lifecycle_->ConnectionContext().SetRegion(activeRecord_->Region);
    }
    if (persist) PersistRecord();
    // Scheduling uses the engine's running clock, while the record uses Unix time, because the
    // record must still be comparable after the process has restarted.
    nextHeartbeatTime_ = UnscaledNow() + HeartbeatSeconds;
}

void FusionReconnectCoordinator::PersistActiveRecord(bool markClientRecoveryPending) {
    UpdateHeartbeat(true);
    // Only a client inside a room session gets the pending mark. A host record stays unmarked, so
    // the restart check will drop it instead of trying to rejoin. The mark causes a second write
    // after the one in UpdateHeartbeat.
    if (markClientRecoveryPending && activeRecord_ && !activeRecord_->WasHost && lifecycle_ &&
        lifecycle_->IsInRoomSession())
        SetRecordReconnectInProgress(true);
}

// --- Pause and resume.

void FusionReconnectCoordinator::HandleApplicationPaused() {
    // This field is also the paused flag: -1 means not paused, and a value of 0 or more keeps the
    // interruption window open. Dropping any earlier settle time stops Tick from acting on a
    // resume that this pause has overtaken.
    applicationPauseStartedSeconds_ = UnixSecondsNow();
    applicationResumeSettleUntil_ = 0;
    // Saved now because the system may end the app while it is in the background. The pending mark
    // is what lets the next launch try the rejoin.
    PersistActiveRecord(true);
}

// A short absence only opens a settle window and leaves the decision to
// ProcessApplicationInterruptionSettle, giving the runner time to recover without the player
// noticing. A longer one is judged at once from the runner's connection.
void FusionReconnectCoordinator::HandleApplicationResumed() {
    const double pausedAt = applicationPauseStartedSeconds_;
    const double resumedAt = UnixSecondsNow();
    const bool isShort =
        FusionReconnectPolicy::IsShortApplicationInterruption(pausedAt, resumedAt, ShortApplicationInterruptionSeconds);
    // Reset only after pausedAt was read above. It also has to happen before the closure handling
    // below, which asks whether an interruption window is still open.
    applicationPauseStartedSeconds_ = -1;
    net::NetworkRunner* runner = CurrentRunner();
    const bool hosts = PeerHosts(runner);
    if (isShort && (hosts || (lifecycle_ && lifecycle_->IsInRoomSession()))) {
        silentRecoveryActive_ = true;
        suppressUnexpectedClosure_ = true;
        applicationResumeSettleUntil_ = UnscaledNow() + ApplicationResumeSettleSeconds;
        const bool connected = runner && runner->IsConnectedToServer();
        // The pause marked the record as needing a rejoin. If the connection is up, the mark is
        // withdrawn; if not, it stays, so an app ended during the settle window can still rejoin
        // on its next launch.
        if (connected && activeRecord_) SetRecordReconnectInProgress(false);
        Log::Info(std::string("[FusionRoomFlow] Returned from short application interruption. ") +
                  Format("Duration={0:F1}s, ", resumedAt - pausedAt) +
                  Format("SettleSeconds={0:F1}, ", ApplicationResumeSettleSeconds) +
                  Format("Host={0}, RunnerExists={1}, Connected={2}.", Bool(hosts), Bool(runner != nullptr),
                         Bool(connected)));
        return;
    }
    if (!runner) return;
    // With the pause start at -1 and this at 0 the window counts as closed, so the closure
    // reported below is not deferred as part of an interruption.
    applicationResumeSettleUntil_ = 0;
    if (!runner->IsConnectedToServer()) {
        HandleAmbiguousClientClosure(runner, RoomClosureSignal::ApplicationResumed, "HandleApplicationResumed",
                                     "Application resumed with a disconnected runner.");
    } else if (activeRecord_) {
        SetRecordReconnectInProgress(false);
    }
}

void FusionReconnectCoordinator::ProcessApplicationInterruptionSettle() {
    // Zero means no window is open. With an end time of 105.0, a tick at 104.9 returns here and
    // the first tick at 105.0 or later goes on.
    if (applicationResumeSettleUntil_ <= 0 || UnscaledNow() < applicationResumeSettleUntil_) return;
    // Cleared before anything else so that the decision is taken once per window, and so that the
    // recovery started below no longer counts as inside an interruption.
    applicationResumeSettleUntil_ = 0;
    if (intentionalLeave_ || IsReturningToMainMenu()) {
        silentRecoveryActive_ = false;
        return;
    }
    // Must come before PeerHosts, which reads WasHost from the record in memory.
    TakeOrLoadRecord();
    net::NetworkRunner* runner = CurrentRunner();
    const bool exists = runner != nullptr;
    const bool shutdown = exists && runner->IsShutdown();
    const bool connected = exists && runner->IsConnectedToServer();
    const bool inSession = exists && lifecycle_->IsInRoomSession() && InSession(runner);
    const bool wasHost = PeerHosts(runner);
    const RoomApplicationInterruptionRecovery recovery =
        FusionReconnectPolicy::GetApplicationInterruptionRecovery(wasHost, exists, shutdown, connected, inSession);
    // A recovery that is already running, or has already failed, keeps control of the room. Its
    // flags are left alone and no second recovery starts beside it.
    if (IsRecoveryOwningRoom()) return;
    using R = RoomApplicationInterruptionRecovery;
    switch (recovery) {
        case R::CompleteSilently: CompleteApplicationInterruptionSilently(wasHost, connected, inSession); return;
        case R::QuickReconnectSilently:
            Log::Warning(
                std::string("[FusionRoomFlow] Short application interruption settle window ended while disconnected. ") +
                "Host=" + Bool(wasHost) + ", RunnerShutdown=" + Bool(shutdown) + ", State=" + ToString(state_) +
                ", Recovery=" + ToString(recovery) + ".");
            // The disconnect is noted here because the settle window may have hidden the moment it
            // happened, and CanCompleteQuickRejoin takes that flag as one of its inputs.
            silentRecoveryActive_ = true;
            quickReconnectObservedDisconnect_ = true;
            BeginQuickReconnect(runner, "Short application interruption ended with a disconnected runner.", true);
            return;
        case R::ColdReconnectSilently:
            Log::Warning(std::string("[FusionRoomFlow] Short application interruption settle window ended with a "
                                     "shutdown client runner. ") +
                         "State=" + ToString(state_) + ", Recovery=" + ToString(recovery) + ".");
            // BeginQuickReconnect turns away a runner that has shut down, so this case goes
            // through a full shutdown and a new start.
            silentRecoveryActive_ = true;
            quickReconnectObservedDisconnect_ = true;
            BeginColdStartReconnect("Short application interruption ended with a shutdown runner.", true);
            return;
        case R::FailSilently:
            Log::Warning(std::string("[FusionRoomFlow] Host runner did not survive the short application interruption. ") +
                         "RunnerExists=" + Bool(exists) + ", RunnerShutdown=" + Bool(shutdown) +
                         ", RunnerInSession=" + Bool(inSession) + ".");
            // Silence does not extend to the outcome: the failure routine resets this flag and
            // still shows the recovery failure before returning to the menu.
            silentRecoveryActive_ = true;
            quickReconnectObservedDisconnect_ = true;
            StartFailure("Host runner did not survive the short application interruption.", "Loading_ConnectionLost");
            return;
        case R::None:
            // Nothing to recover, so the silence and the closure suppression set on resume are
            // both lifted.
            silentRecoveryActive_ = false;
            suppressUnexpectedClosure_ = false;
            return;
    }
}

void FusionReconnectCoordinator::CompleteApplicationInterruptionSilently(bool wasHost, bool connected,
                                                                         bool inSession) {
    // Unlike CompleteReconnect this leaves the loading screen alone, since a resume that settled
    // on the same runner did not show one.
    SettleConnected();
    Log::Info(std::string("[FusionRoomFlow] Short application interruption ended on the same runner. ") + "Host=" +
              Bool(wasHost) + ", Connected=" + Bool(connected) + ", InSession=" + Bool(inSession) + ".");
}

// --- Restart.

tasks::Task<void> FusionReconnectCoordinator::TryResumeAfterApplicationRestart() {
    // The coroutine receives an owning pointer, which keeps the coordinator alive while it is
    // suspended. That is also why it tests disposed_ after waiting: the object still exists then,
    // but may have been disposed.
    return RunTryResumeAfterApplicationRestart(shared_from_this());
}

tasks::Task<void> FusionReconnectCoordinator::RunTryResumeAfterApplicationRestart(Self self) {
    co_await tasks::NextFrame();
    if (self->disposed_) co_return;
    const std::optional<ReconnectRecord>& record = self->activeRecord_;
    // Only a client record that was marked while paused or reconnecting, and is still within the
    // grace period, leads to a rejoin.
    if (record && !record->WasHost && record->ClientReconnectInProgress &&
        record->IsValidForResume(self->UnixWholeSecondsNow(), self->GraceSeconds())) {
        self->BeginColdStartReconnect("Application restart", false);
        co_return;
    }
    // Host, unmarked and expired records are removed from memory and from the store, so a later
    // launch does not consider them again.
    self->ClearRecord();
}

// --- Cold start.

int FusionReconnectCoordinator::RetryDelaySeconds(int attempt) {
    // Delays come from the table by zero-based attempt; an index outside it gives 8 seconds. With
    // a table of three entries, attempts 0 to 2 use them and attempt 3 onward waits 8.
    return attempt >= 0 && attempt < static_cast<int>(RetrySeconds.size()) ? RetrySeconds[attempt] : 8;
}

FusionRoomStartRequest FusionReconnectCoordinator::CreateReconnectStartRequest(const ReconnectRecord& record) {
    FusionRoomStartRequest request = FusionSessionStart::ClientRequest(record.SessionName, record.GetRoomJoinMode());
    // A rejoin must find the existing room. Letting the client create a session would put the
    // player alone in a new room of the same name when the old one is gone.
    request.EnableClientSessionCreation = false;
    return request;
}

net::StartGameArgs FusionReconnectCoordinator::CreateReconnectStartGameArgs(const ReconnectRecord* record,
                                                                            net::AuthenticationValues authentication,
                                                                            std::vector<std::uint8_t> connectionToken,
                                                                            int sceneBuildIndex) {
    if (!record) throw ArgumentNullException("record");
    net::StartGameArgs args = FusionSessionStart::ClientStartArgs(record->SessionName, sceneBuildIndex,
                                                                  std::move(authentication), std::move(connectionToken));
    // Sessions belong to a region, so the join is pinned to the one last recorded. The settings
    // are a local copy, which leaves the global ones unchanged for other connections. A blank
    // region sets no custom settings.
    if (!Text::IsNullOrWhiteSpace(record->Region)) {
        net::AppSettings settings = net::AppSettings::Global();
        settings.FixedRegion = record->Region;
        args.CustomAppSettings = settings;
    }
    FusionRunnerLifecycle::ApplyRelayOnlyTransport(args);
    ApplyPlayerUniqueId(record->PlayerUniqueId);
    return args;
}

void FusionReconnectCoordinator::BeginColdStartReconnect(const std::string& reason, bool silent) {
    // One routine at a time: a second trigger during a running rejoin is ignored, and the first
    // keeps its own deadline.
    if (IsColdStartRunning()) return;
    std::optional<ReconnectRecord>& record = TakeOrLoadRecord();
    if (!record || record->WasHost || !record->IsValidForResume(UnixWholeSecondsNow(), GraceSeconds())) {
        StartFailure("Reconnect reservation expired.", "Loading_ConnectionLost");
        return;
    }
    Log::Warning("[FusionRoomFlow] Starting cold-start reconnect. Reason=" + reason + ", Session=" +
                 record->SessionName + ".");
    silentRecoveryActive_ = silent;
    // Set before the record is copied into the routine below. That copy is put back after each
    // shutdown, so it must already carry the mark.
    SetRecordReconnectInProgress(true);
    // The old source is cancelled before it is replaced, because afterwards there would be no way
    // to signal a routine that holds its token.
    CancelColdStart();
    coldStartCancellation_.emplace();
    tasks::Task<void> routine =
        ColdStartReconnectRoutine(shared_from_this(), *activeRecord_, coldStartCancellation_->Token(), silent);
    // This handle is kept for IsColdStartRunning; the other is handed on so that the routine runs
    // without anyone awaiting it.
    coldStartReconnectTask_ = routine;
    tasks::FireAndForget(std::move(routine), "Cold-start reconnect");
}

void FusionReconnectCoordinator::LogRetryFailure(const std::string& stage, int attempt,
                                                 const std::exception_ptr& error) {
    // A join that returns a failed result has no exception, so the caller passes null and the log
    // gets a fixed text.
    const std::string message = error ? ExceptionMessage(error) : std::string("Unknown failure.");
    Log::Warning(Format("[FusionRoomFlow] Reconnect {0} attempt {1} failed: {2}", stage, attempt, message));
}

tasks::Task<bool> FusionReconnectCoordinator::RetryShutdown(Self self, ReconnectRecord record,
                                                            tasks::CancellationToken token) {
    // Returns false when the rejoin was cancelled or the coordinator disposed, and callers then
    // end at once. The test is repeated after the shutdown because either can happen during the
    // wait.
    if (token.IsCancellationRequested() || self->disposed_) co_return false;
    tasks::Task<void> shutdown =
        self->shutdownRunner_(true, net::ShutdownReason::Ok, RunnerShutdownIntent::Reconnect);
    co_await shutdown;
    if (token.IsCancellationRequested() || self->disposed_) co_return false;
    // Puts the attempt's own copy back in memory, whatever happened to activeRecord_ during the
    // shutdown. The store is not written here.
    self->activeRecord_ = std::move(record);
    co_return true;
}

tasks::Task<void> FusionReconnectCoordinator::ColdStartReconnectRoutine(Self self, ReconnectRecord record,
                                                                        tasks::CancellationToken token, bool silent) {
    // Fixed once from the copied record, so heartbeats written during a later attempt cannot
    // extend it. A last contact at 1000 with a grace of 31 gives 1031: at 1031.0 the routine may
    // go on, at 1031.2 it is over.
    const double deadline = static_cast<double>(record.LastConnectedUnixSeconds) + self->GraceSeconds();
    const auto pastDeadline = [&] { return self->UnixSecondsNow() > deadline; };
    const auto stopped = [&] { return token.IsCancellationRequested() || self->disposed_; };
    if (pastDeadline()) {
        co_await self->FailAndReturnToMenu("Reconnect reservation expired.", "Loading_ConnectionLost");
        co_return;
    }
    self->suppressUnexpectedClosure_ = true;
    self->SetState(RoomReconnectState::RebuildingRunner);
    if (!silent && self->presentation_) self->presentation_->ShowLoading(GameText::Get("Loading_ConnectingServer"));
    // The old runner is taken down before the first attempt, so that every attempt begins with
    // EnsureRunner on a clean slate. Only this first restore is followed by a write to the store.
    if (bool restored = co_await RetryShutdown(self, record, token); !restored) co_return;
    self->PersistRecord();

    int attempt = 0;
    while (true) {
        if (stopped()) co_return;
        if (pastDeadline()) break;
        const int delay = RetryDelaySeconds(attempt);
        // Counted before the attempt runs, so logs number attempts from 1 and each continue below
        // picks up the next delay.
        ++attempt;
        if (delay >= 1) {
            try {
                co_await tasks::DelaySeconds(delay, token);
            } catch (const OperationCanceledException&) {
                co_return;
            }
            if (stopped()) co_return;
        }
        // Checked again because the wait itself may have crossed the deadline.
        if (pastDeadline()) break;
        self->SetState(RoomReconnectState::RebuildingRunner);
        self->lifecycle_->EnsureRunner();

        net::AuthenticationValues authentication;
        std::exception_ptr authError;
        try {
            authentication = co_await self->lifecycle_->CreateAuthenticationValues();
        } catch (...) {
            // C++ does not allow co_await inside a catch handler, so the exception is stored and
            // the awaited shutdown runs after the block. The room join below uses the same
            // pattern.
            authError = std::current_exception();
        }
        if (stopped()) co_return;
        if (authError) {
            LogRetryFailure("authentication", attempt, authError);
            if (bool restored = co_await RetryShutdown(self, record, token); !restored) co_return;
            continue;
        }

        self->SetState(RoomReconnectState::Rejoining);
        std::vector<std::uint8_t> token18 = ReconnectTokenCodec::Encode(record.GetRoomJoinMode(), record.ResumeId);
        FusionRoomStartRequest request = CreateReconnectStartRequest(record);
        net::StartGameArgs args =
            CreateReconnectStartGameArgs(&record, authentication, token18, self->lobbySceneBuildIndex_);

        net::StartGameResult result;
        std::exception_ptr startError;
        try {
            result = co_await self->lifecycle_->StartGame(request, std::move(args), token18);
        } catch (...) {
            startError = std::current_exception();
        }
        if (stopped()) co_return;
        if (startError) {
            LogRetryFailure("room join", attempt, startError);
            // A missing room cannot come back by retrying, so this ends the routine before the
            // deadline. Other errors shut the runner down and go round again.
            if (IsRoomUnavailable(startError)) {
                if (bool restored = co_await RetryShutdown(self, record, token); !restored) co_return;
                co_await self->FailAndReturnToMenu("The room no longer exists.", "Gameplay_HostLeft");
                co_return;
            }
            self->lifecycle_->MarkAuthenticationRefreshIfNeeded(startError);
            if (bool restored = co_await RetryShutdown(self, record, token); !restored) co_return;
            continue;
        }
        if (!result.Ok) {
            if (IsRoomUnavailable(result.ShutdownReason)) {
                Log::Warning(Format("[FusionRoomFlow] Reconnect stopped because the room is unavailable. "
                                    "Session={0}, Reason={1}.",
                                    record.SessionName, net::ToString(result.ShutdownReason)));
                if (bool restored = co_await RetryShutdown(self, record, token); !restored) co_return;
                co_await self->FailAndReturnToMenu("The room no longer exists.", "Gameplay_HostLeft");
                co_return;
            }
            LogRetryFailure("room join", attempt, nullptr);
            // When the join was refused over authentication, repeating it with the same
            // credentials would fail again, so the next attempt is made to fetch new ones.
            if (FusionRunnerLifecycle::IsAuthenticationReason(result.ShutdownReason))
                self->lifecycle_->ForceAuthenticationRefresh();
            if (bool restored = co_await RetryShutdown(self, record, token); !restored) co_return;
            continue;
        }

        FusionRoomMetadata* metadata = self->metadata_;
        if (metadata) {
            // Blank metadata falls back to the session name. The code is filled in only for a room
            // that is not public.
            if (!metadata->Name || Text::IsNullOrWhiteSpace(*metadata->Name)) metadata->Name = record.SessionName;
            if ((!metadata->Code || Text::IsNullOrWhiteSpace(*metadata->Code)) && !metadata->IsPublic)
                metadata->Code = record.SessionName;
        }
        // The state is still Rejoining, so this call keeps both the state and the record's pending
        // mark. Joining the session is not yet success: an app that ends before the player object
        // appears can still rejoin on launch.
        self->MarkRoomSessionStarted();
        self->suppressUnexpectedClosure_ = false;

        // Waits frame by frame until the local player object exists. Without a player registry
        // that cannot happen, and the wait runs to the deadline.
        while (!stopped() && !pastDeadline() && !(self->players_ && self->players_->HasLocalObject())) {
            co_await tasks::NextFrame();
        }
        if (stopped()) co_return;
        if (self->players_ && self->players_->HasLocalObject()) {
            self->OnLocalAuthorityRestored();
            co_return;
        }
        // The session was joined but no player object came in time. Suppression was lifted after
        // the join and goes back on before this runner is shut down; the loop then ends at its
        // deadline test.
        self->suppressUnexpectedClosure_ = true;
        if (bool restored = co_await RetryShutdown(self, record, token); !restored) co_return;
    }
    // Reached by the deadline breaks. A cancelled or disposed routine must not send the player to
    // the menu, since whoever stopped it has taken over.
    if (!stopped()) co_await self->FailAndReturnToMenu("Unable to restore the room.", "Loading_ConnectionLost");
}

}  // namespace hs
