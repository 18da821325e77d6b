/*
 * Keeps a player's room through a lost connection by waiting for the same network runner to come
 * back, and ends in the main menu when it does not. Connection callbacks are either deferred
 * during an app interruption, turned into a quick rejoin or treated as final. Tick then polls the
 * rejoin until TryCompleteReconnect accepts it or the watchdog time passes. The paths share
 * state_, the closure flags and activeRecord_, whose saved copy allows a rejoin after a restart. A
 * record must be prepared or restored before a connection token is made, and
 * MarkRoomSessionStarted opens each new session by resetting the flags.
 */
#include "rooms/FusionReconnectCoordinator.h"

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
#include "rooms/FusionRoomMetadata.h"
#include "rooms/FusionRoomPresentation.h"
#include "rooms/FusionRunnerLifecycle.h"

namespace hs {

namespace {

std::string Bool(bool value) { return value ? "True" : "False"; }

}  // namespace

// The asynchronous methods call shared_from_this, which works only on an object already owned by a
// shared_ptr, so instances are made here.
std::shared_ptr<FusionReconnectCoordinator> FusionReconnectCoordinator::Create(Collaborators collaborators,
                                                                               int lobbySceneBuildIndex,
                                                                               float reconnectTimeoutSeconds,
                                                                               ShutdownFunction shutdownRunner) {
    return std::shared_ptr<FusionReconnectCoordinator>(new FusionReconnectCoordinator(
        std::move(collaborators), lobbySceneBuildIndex, reconnectTimeoutSeconds, std::move(shutdownRunner)));
}

// The timeout is raised to at least one second, so 0.25 becomes 1.0. Without supplied preferences
// the store uses the current world's.
FusionReconnectCoordinator::FusionReconnectCoordinator(Collaborators collaborators, int lobbySceneBuildIndex,
                                                       float reconnectTimeoutSeconds, ShutdownFunction shutdownRunner)
    : lifecycle_(std::move(collaborators.lifecycle)),
      players_(collaborators.players),
      presentation_(collaborators.presentation),
      metadata_(collaborators.metadata),
      store_(collaborators.prefs ? *collaborators.prefs : engine::World::Current().playerPrefs()),
      lobbySceneBuildIndex_(lobbySceneBuildIndex),
      reconnectTimeoutSeconds_(std::max(1.0f, reconnectTimeoutSeconds)),
      shutdownRunner_(std::move(shutdownRunner)) {
    // Loaded at once so that the restart check finds what the previous run saved.
    activeRecord_ = store_.Load();
}

// --- Clocks.

// Read at the call, not at the frame's start: a resume arrives before the
// first frame after the app was away, when the frame's time is still the
// pause's.
double FusionReconnectCoordinator::UnscaledNow() const { return engine::World::Current().RealtimeSinceStartup(); }

// Keeps the fraction, so 1500 ms gives 1.5. Pause lengths and deadlines use this; the record holds
// whole seconds.
double FusionReconnectCoordinator::UnixSecondsNow() const {
    return static_cast<double>(engine::World::Current().clock().UtcUnixMilliseconds()) / 1000.0;
}

std::int64_t FusionReconnectCoordinator::UnixWholeSecondsNow() const {
    return engine::World::Current().clock().UtcUnixSeconds();
}

// Rounded up so that the grace period is not shorter than the configured timeout: 30.2 seconds
// becomes 31.
std::int32_t FusionReconnectCoordinator::GraceSeconds() const {
    return static_cast<std::int32_t>(std::ceil(reconnectTimeoutSeconds_));
}

// --- Queries.

bool FusionReconnectCoordinator::IsApplicationInterruptionWindowActive() const {
    // The window spans the pause itself and then the settle time after a short resume. It closes
    // at the exact end time, the same instant at which the settle processing starts to act.
    if (applicationPauseStartedSeconds_ >= 0) return true;
    return applicationResumeSettleUntil_ > 0 && UnscaledNow() < applicationResumeSettleUntil_;
}

bool FusionReconnectCoordinator::IsColdStartRunning() const {
    // A task that was never assigned is not valid and counts as not running.
    return coldStartReconnectTask_.IsValid() && !coldStartReconnectTask_.IsCompleted();
}

net::NetworkRunner* FusionReconnectCoordinator::CurrentRunner() const {
    return lifecycle_ ? lifecycle_->Runner() : nullptr;
}

bool FusionReconnectCoordinator::IsReturningToMainMenu() const {
    return presentation_ && presentation_->IsReturningToMainMenu();
}

bool FusionReconnectCoordinator::IsCurrentRoomRunner(net::NetworkRunner* runner) const {
    // The gate for reacting to a closure. handledUnexpectedClosure_ lets one closure through and
    // turns away the callbacks that follow it; a deliberate leave or a return to the menu blocks
    // them from the start.
    return runner && lifecycle_ && runner == lifecycle_->Runner() && lifecycle_->IsInRoomSession() &&
           !lifecycle_->IsShuttingDown() && !handledUnexpectedClosure_ && !intentionalLeave_ &&
           !IsReturningToMainMenu();
}

bool FusionReconnectCoordinator::IsHostRunner(net::NetworkRunner* runner) const {
    // The runner may be null here. The stored start request then still tells whether this player
    // opened the room as host.
    if (runner && runner->IsServer()) return true;
    if (!lifecycle_) return false;
    const auto& request = lifecycle_->ConnectionContext().StartRequest();
    return request && request->GameMode == net::GameMode::Host;
}

bool FusionReconnectCoordinator::PeerHosts(net::NetworkRunner* runner) const {
    // The record is asked first, so the role is still known when neither the runner nor the start
    // request can give it.
    return (activeRecord_ && activeRecord_->WasHost) || IsHostRunner(runner);
}

bool FusionReconnectCoordinator::InSession(net::NetworkRunner* runner) {
    return runner && runner->SessionInfo().IsValid();
}

bool FusionReconnectCoordinator::IsRecoveryOwningRoom() const {
    // Failed counts as owning the room too, so that an ending settle window cannot start a new
    // recovery while the player is being returned to the menu.
    return state_ == RoomReconnectState::QuickReconnecting || state_ == RoomReconnectState::RebuildingRunner ||
           state_ == RoomReconnectState::Rejoining || state_ == RoomReconnectState::Failed;
}

std::string FusionReconnectCoordinator::SessionNameForLog() const {
    return activeRecord_ ? activeRecord_->SessionName : std::string();
}

bool FusionReconnectCoordinator::IsRoomUnavailableText(std::string_view text) {
    if (Text::IsNullOrWhiteSpace(text)) return false;
    // Names of reasons and exception types come run together, while messages have spaces, hence
    // both forms. The text is lowered and searched for a substring: "GameNotFound" matches the
    // first marker, and "Error: game not found" matches the last.
    static constexpr std::string_view kMarkers[] = {"gamenotfound",          "gamedoesnotexist", "nogamefound",
                                                    "nomatchfound",          "room no longer exists",
                                                    "room does not exist",   "room not found",   "game not found"};
    const std::string lower = Text::ToLower(text);
    for (std::string_view marker : kMarkers)
        if (lower.find(marker) != std::string::npos) return true;
    return false;
}

bool FusionReconnectCoordinator::IsRoomUnavailable(net::ShutdownReason reason) {
    return IsRoomUnavailableText(net::ToString(reason));
}

bool FusionReconnectCoordinator::IsRoomUnavailable(const std::exception_ptr& error) {
    // A null error gives false. Otherwise either the message or the exception's type name may
    // carry the marker.
    return error && (IsRoomUnavailableText(ExceptionMessage(error)) || IsRoomUnavailableText(ExceptionTypeName(error)));
}

// --- State and record.

void FusionReconnectCoordinator::SetState(RoomReconnectState next) {
    // Setting the same state again raises no event. The field is changed before the event, so a
    // listener that asks for the state sees the new one.
    if (state_ == next) return;
    state_ = next;
    StateChanged.Invoke(next);
}

void FusionReconnectCoordinator::ForgetQuickRejoin() {
    // Leaves state_ alone; callers move it themselves. A deadline of 0 switches off the watchdog
    // test in Tick.
    quickReconnectRunner_.Reset();
    quickReconnectObservedDisconnect_ = false;
    quickReconnectDeadline_ = 0;
}

void FusionReconnectCoordinator::ClearInterruptionState() {
    applicationPauseStartedSeconds_ = -1;
    applicationResumeSettleUntil_ = 0;
    silentRecoveryActive_ = false;
}

void FusionReconnectCoordinator::SetNetworkInputSuspended(bool suspended) {
    if (players_) players_->SetNetworkInputSuspended(suspended);
}

void FusionReconnectCoordinator::PersistRecord() {
    // With no record in memory the saved one stays untouched. Removing it takes ClearRecord.
    if (activeRecord_) store_.Persist(activeRecord_);
}

void FusionReconnectCoordinator::SetRecordReconnectInProgress(bool inProgress) {
    if (!activeRecord_) return;
    activeRecord_->ClientReconnectInProgress = inProgress;
    PersistRecord();
}

std::optional<ReconnectRecord>& FusionReconnectCoordinator::TakeOrLoadRecord() {
    // The copy in memory wins, because heartbeats may have made it newer than the saved one. The
    // result refers to the member itself, so clearing the record empties it for the caller as
    // well.
    if (!activeRecord_) activeRecord_ = store_.Load();
    return activeRecord_;
}

void FusionReconnectCoordinator::CancelColdStart() {
    // Only signals. The routine notices at its next check or when its delay is interrupted, so it
    // may still be running when this returns.
    if (coldStartCancellation_) coldStartCancellation_->Cancel();
}

void FusionReconnectCoordinator::PrepareRecord(const std::string& sessionName, RoomJoinMode joinMode, bool isHost) {
    ReconnectRecord record;
    record.Version = ReconnectRecordStore::CurrentVersion;
    record.SessionName = sessionName;
    // Each prepared record gets a new resume identity, and the player's id is derived from it, so
    // the two have to change together.
    record.ResumeId = ReconnectTokenCodec::CreateResumeId();
    record.JoinMode = static_cast<std::int32_t>(joinMode);
    record.PlayerUniqueId = ReconnectTokenCodec::CreatePlayerUniqueId(record.ResumeId);
    record.LastConnectedUnixSeconds = UnixWholeSecondsNow();
    record.WasHost = isHost;
    activeRecord_ = std::move(record);
    // Saved straight away, so the identity is on disk before a connection is made with it.
    store_.Persist(activeRecord_);
}

std::vector<std::uint8_t> FusionReconnectCoordinator::CreateConnectionToken(RoomJoinMode joinMode) {
    if (!activeRecord_)
        throw InvalidOperationException("A reconnect record must be prepared before creating a connection token.");
    // The upgrade comes before encoding so that the token carries the identity the record will
    // hold from now on. The join mode is taken from the argument, not from the record.
    activeRecord_->UpgradeIdentityIfNeeded();
    return ReconnectTokenCodec::Encode(joinMode, activeRecord_->ResumeId);
}

void FusionReconnectCoordinator::ClearRecord() {
    activeRecord_.reset();
    store_.Clear();
}

void FusionReconnectCoordinator::RestoreRecord(std::optional<ReconnectRecord> record) {
    // Changes memory only. Restoring an empty value therefore leaves the saved record in place,
    // and the next TakeOrLoadRecord reads it back.
    if (record) record->UpgradeIdentityIfNeeded();
    activeRecord_ = std::move(record);
}

void FusionReconnectCoordinator::ApplyPlayerUniqueId(std::int64_t playerUniqueId) {
    if (playerUniqueId == 0) throw ArgumentOutOfRangeException("playerUniqueId");
}

void FusionReconnectCoordinator::MarkRoomSessionStarted() {
    if (lifecycle_) lifecycle_->MarkRoomSessionStarted();
    applicationPauseStartedSeconds_ = -1;
    applicationResumeSettleUntil_ = 0;
    silentRecoveryActive_ = false;
    handledUnexpectedClosure_ = false;
    suppressUnexpectedClosure_ = false;
    intentionalLeave_ = false;
    // During a cold-start rejoin the session begins before the player object exists. The pending
    // mark and the Rejoining state are kept for that time, and CompleteReconnect settles both.
    if (state_ != RoomReconnectState::Rejoining && activeRecord_) activeRecord_->ClientReconnectInProgress = false;
    if (state_ != RoomReconnectState::Connected && state_ != RoomReconnectState::Rejoining)
        SetState(RoomReconnectState::Connected);
    ForgetQuickRejoin();
    // Also what writes the changed mark to the store; no separate write is needed.
    UpdateHeartbeat(true);
}

void FusionReconnectCoordinator::PrepareIntentionalLeave() {
    // Set first, because IsCurrentRoomRunner then refuses the closure callbacks that the leave
    // itself brings about.
    intentionalLeave_ = true;
    CancelColdStart();
    ForgetQuickRejoin();
    ClearInterruptionState();
    SetNetworkInputSuspended(false);
    // Without a saved record the next launch cannot pull the player back into a room they chose to
    // leave.
    ClearRecord();
}

void FusionReconnectCoordinator::OnRunnerReset(bool preserveRecord) {
    // A new runner may report its own closure, so this is lifted in both cases. With
    // preserveRecord the rejoin state, the interruption state and the record survive the reset, as
    // a recovery that replaces its runner needs.
    handledUnexpectedClosure_ = false;
    if (preserveRecord) return;
    ForgetQuickRejoin();
    ClearInterruptionState();
    SetNetworkInputSuspended(false);
    ClearRecord();
}

// --- Quick rejoin.

void FusionReconnectCoordinator::BeginQuickReconnect(net::NetworkRunner* runner, const std::string& reason,
                                                     bool silent) {
    // A runner that has shut down cannot come back, and a rejoin already under way keeps its first
    // deadline and its silent setting.
    if (!IsCurrentRoomRunner(runner) || runner->IsShutdown() || state_ == RoomReconnectState::QuickReconnecting)
        return;
    suppressUnexpectedClosure_ = true;
    std::optional<ReconnectRecord>& record = TakeOrLoadRecord();
    // A host is not marked: its room lives in its own runner, so another launch has nothing to
    // rejoin.
    if (record && !record->WasHost) SetRecordReconnectInProgress(true);
    SetNetworkInputSuspended(true);
    quickReconnectRunner_ = runner;
    // Sets the flag but does not clear it, so a loss the caller has already noted still counts if
    // the runner is connected again by now.
    if (!runner->IsConnectedToServer()) quickReconnectObservedDisconnect_ = true;
    silentRecoveryActive_ = silent;
    // The watchdog for Tick: started at 50 with a timeout of 30, the rejoin fails from 80 on. It
    // is set before the state changes, so listeners already see a complete rejoin.
    quickReconnectDeadline_ = UnscaledNow() + reconnectTimeoutSeconds_;
    SetState(RoomReconnectState::QuickReconnecting);
    if (!silent && presentation_) presentation_->ShowLoading(GameText::Get("Loading_ConnectingServer"));
    Log::Warning("[FusionRoomFlow] Quick rejoin active on the existing runner. Reason=" + reason +
                 ", Session=" + SessionNameForLog() + ", Silent=" + Bool(silent) + ".");
}

void FusionReconnectCoordinator::TryCompleteReconnect() {
    // In a cold-start rejoin the join has already succeeded on a new runner, so the local player
    // object is the only thing left to wait for.
    if (state_ == RoomReconnectState::Rejoining) {
        if (players_ && players_->HasLocalObject()) CompleteReconnect();
        return;
    }
    if (state_ != RoomReconnectState::QuickReconnecting) return;
    net::NetworkRunner* current = CurrentRunner();
    const bool sameRunner = current && current == quickReconnectRunner_.Get();
    // Polled on each tick, so a drop that came without a callback is still noticed.
    if (sameRunner && !current->IsConnectedToServer()) quickReconnectObservedDisconnect_ = true;
    if (!sameRunner) return;
    // A host needs no authority handed back to it, so being the host counts as having it.
    const bool authority = (players_ && players_->HasLocalAuthority()) || PeerHosts(current);
    if (FusionReconnectPolicy::CanCompleteQuickRejoin(quickReconnectObservedDisconnect_, sameRunner,
                                                      current->IsShutdown(), current->IsConnectedToServer(),
                                                      InSession(current), authority))
        CompleteReconnect();
}

void FusionReconnectCoordinator::SettleConnected() {
    ForgetQuickRejoin();
    applicationResumeSettleUntil_ = 0;
    silentRecoveryActive_ = false;
    SetNetworkInputSuspended(false);
    // Clears and saves the pending mark, so a crash from here on is not mistaken for an unfinished
    // rejoin.
    SetRecordReconnectInProgress(false);
    handledUnexpectedClosure_ = false;
    suppressUnexpectedClosure_ = false;
    // Comes after the flags, so listeners see a settled coordinator. The heartbeat that follows
    // starts the grace period afresh.
    SetState(RoomReconnectState::Connected);
    UpdateHeartbeat(true);
}

void FusionReconnectCoordinator::CompleteReconnect() {
    // State, silence and runner id are read before SettleConnected, which resets all three.
    const RoomReconnectState previous = state_;
    const bool silent = silentRecoveryActive_;
    const std::int32_t runnerId = quickReconnectRunner_ ? quickReconnectRunner_->GetInstanceID() : 0;
    SettleConnected();
    const bool quick = previous == RoomReconnectState::QuickReconnecting;
    // A silent recovery did not put up a loading screen, so there is none to hide. A quick rejoin
    // passes 0, a cold start 0.25.
    if (!silent && presentation_) presentation_->HideLoading(quick ? 0.0f : 0.25f);
    if (quick)
        Log::Info(Format("[FusionRoomFlow] Quick rejoin completed on the existing runner. Runner={0}, ", runnerId) +
                  "Session=" + SessionNameForLog() + ", Silent=" + Bool(silent) + ".");
}

void FusionReconnectCoordinator::HandleQuickReconnectFailed(net::NetworkRunner* runner, const std::string& reason,
                                                            bool confirmedRoomUnavailable) {
    // A null or replaced runner ends here. The test must come before the flags below, because
    // handledUnexpectedClosure_ would make it fail.
    if (!IsCurrentRoomRunner(runner)) return;
    quickReconnectRunner_.Reset();
    handledUnexpectedClosure_ = true;
    suppressUnexpectedClosure_ = true;
    quickReconnectObservedDisconnect_ = false;
    quickReconnectDeadline_ = 0;
    SetNetworkInputSuspended(true);
    // The message key is worked out before the failure routine starts, since that routine clears
    // the record PeerHosts relies on.
    StartFailure(reason, GetTerminalMessageKey(runner, confirmedRoomUnavailable));
}

std::string FusionReconnectCoordinator::GetTerminalMessageKey(net::NetworkRunner* runner,
                                                              bool confirmedRoomUnavailable) const {
    // A host is not told that the host left; it gets the general connection message even when the
    // room is confirmed gone.
    return confirmedRoomUnavailable && !PeerHosts(runner) ? "Gameplay_HostLeft" : "Loading_ConnectionLost";
}

void FusionReconnectCoordinator::MarkFailed() {
    suppressUnexpectedClosure_ = true;
    SetState(RoomReconnectState::Failed);
}

void FusionReconnectCoordinator::StartFailure(std::string reason, std::string messageKey) {
    // The texts are passed by value and moved on, because the routine can outlive the caller's
    // strings.
    tasks::FireAndForget(FailAndReturnToMenu(std::move(reason), std::move(messageKey)), "Room recovery failure");
}

tasks::Task<void> FusionReconnectCoordinator::FailAndReturnToMenu(std::string reason, std::string messageKey) {
    return RunFailAndReturnToMenu(shared_from_this(), std::move(reason), std::move(messageKey));
}

tasks::Task<void> FusionReconnectCoordinator::RunFailAndReturnToMenu(Self self, std::string reason,
                                                                     std::string messageKey) {
    if (self->disposed_) co_return;
    Log::Warning("[FusionRoomFlow] " + reason);
    // Closing the interruption window and dropping the silence first keeps Tick from running a
    // pending settle against a room that is being given up.
    self->applicationResumeSettleUntil_ = 0;
    self->applicationPauseStartedSeconds_ = -1;
    self->silentRecoveryActive_ = false;
    self->MarkFailed();
    // Done even without a presentation, so a failed room is not tried again on the next launch.
    self->ClearRecord();
    if (!self->presentation_) co_return;
    self->presentation_->ShowRoomRecoveryFailure(messageKey);
    tasks::Task<void> leave = self->presentation_->ReturnToMainMenu(0);
    co_await leave;
}

// --- Signals.

void FusionReconnectCoordinator::OnLocalAuthorityRestored() {
    if (state_ == RoomReconnectState::QuickReconnecting || state_ == RoomReconnectState::Rejoining)
        TryCompleteReconnect();
}

void FusionReconnectCoordinator::OnConnectedToServer(net::NetworkRunner* runner) {
    // During a silent recovery or an app interruption the player should not see any sign of
    // reconnecting, so the message is left out.
    if (!silentRecoveryActive_ && applicationPauseStartedSeconds_ < 0 && !IsApplicationInterruptionWindowActive() &&
        presentation_)
        presentation_->SetLoadingMessage(GameText::Get("Loading_ConnectedServer"));
    // Tries to finish at once instead of waiting for the next tick. If authority is not back yet,
    // the later polls complete it.
    if (runner && runner == CurrentRunner() && state_ == RoomReconnectState::QuickReconnecting)
        TryCompleteReconnect();
}

void FusionReconnectCoordinator::HandleClientConnectionLoss(net::NetworkRunner* runner, net::ShutdownReason reason,
                                                            bool reconnecting) {
    if (!runner || runner != CurrentRunner()) return;
    const std::string reasonName = net::ToString(reason);
    const std::string detail = "Reason=" + reasonName + ", Reconnecting=" + Bool(reconnecting) + ".";
    // Inside an interruption window nothing starts here; the settle processing judges the runner
    // once the window ends.
    if (FusionReconnectPolicy::GetReconnectPresentation(RoomClosureSignal::CloudConnectionLost,
                                                        IsApplicationInterruptionWindowActive()) ==
        RoomReconnectPresentation::Silent) {
        // For a host whose room is still running, the cloud loss is logged but not recorded as a
        // disconnect. For others it is recorded, so a later rejoin knows that the link really
        // dropped.
        if (FusionReconnectPolicy::ShouldAbsorbHostApplicationInterruptionCallback(
                PeerHosts(runner), true, runner->IsShutdown(), lifecycle_->IsInRoomSession())) {
            Log::Warning("[FusionRoomFlow] Silenced host cloud connection loss during application interruption. " +
                         detail);
        } else {
            quickReconnectObservedDisconnect_ = true;
            Log::Warning("[FusionRoomFlow] Deferred cloud connection loss during application interruption. " +
                         detail);
        }
        return;
    }
    if (reconnecting) {
        // Noted before the call, because BeginQuickReconnect returns early when a rejoin is
        // already active and would not record this loss.
        quickReconnectObservedDisconnect_ = true;
        BeginQuickReconnect(runner, "Cloud connection lost: " + reasonName, false);
        return;
    }
    if (state_ == RoomReconnectState::QuickReconnecting) {
        // A host's runner can go on holding the room without the cloud link. The rejoin stays open
        // until it completes or the watchdog in Tick ends it; a client in the same place fails at
        // once.
        if (PeerHosts(runner) && runner == quickReconnectRunner_.Get() && !runner->IsShutdown()) {
            quickReconnectObservedDisconnect_ = true;
            Log::Warning(std::string("[FusionRoomFlow] Host CloudConnectionLost reported Quick Rejoin exhausted, ") +
                         "but the same runner is still alive. Waiting for watchdog. Reason=" + reasonName + ".");
            TryCompleteReconnect();
            return;
        }
        HandleQuickReconnectFailed(runner, "Cloud Quick Rejoin exhausted: " + reasonName, IsRoomUnavailable(reason));
        return;
    }
    if (!lifecycle_->IsInRoomSession() && !lifecycle_->IsShuttingDown()) {
        // The main menu's lobby connection: nothing to tell the player.
        if (shutdownRunner_)
            tasks::FireAndForget(shutdownRunner_(false, reason, RunnerShutdownIntent::Normal), "Lobby connection lost");
        return;
    }
    if (!IsCurrentRoomRunner(runner)) return;
    // A live host gets a quick rejoin even though no reconnect was announced, and is tested for
    // completion straight away.
    if (PeerHosts(runner) && !runner->IsShutdown()) {
        quickReconnectObservedDisconnect_ = true;
        BeginQuickReconnect(runner, "Cloud connection lost on live host runner: " + reasonName, false);
        TryCompleteReconnect();
        return;
    }
    HandleQuickReconnectFailed(runner, "Cloud connection lost: " + reasonName, IsRoomUnavailable(reason));
}

void FusionReconnectCoordinator::HandleAmbiguousClientClosure(net::NetworkRunner* runner, RoomClosureSignal signal,
                                                              const std::string& callbackName,
                                                              const std::string& reason) {
    if (!IsCurrentRoomRunner(runner)) return;
    // Signals that mean the host is gone for good skip both the interruption silence and the quick
    // rejoin.
    if (FusionReconnectPolicy::IsTerminalHostSignal(signal)) {
        HandleTerminalHostUnavailable(runner, signal, callbackName, reason);
        return;
    }
    const bool shutdown = runner->IsShutdown();
    const bool connected = runner->IsConnectedToServer();
    if (FusionReconnectPolicy::GetReconnectPresentation(signal, IsApplicationInterruptionWindowActive()) ==
        RoomReconnectPresentation::Silent) {
        const std::string detail =
            "Source=" + callbackName + ", Reason=" + reason + ", Connected=" + Bool(connected) + ".";
        if (FusionReconnectPolicy::ShouldAbsorbHostApplicationInterruptionCallback(PeerHosts(runner), true, shutdown,
                                                                                   lifecycle_->IsInRoomSession())) {
            Log::Warning("[FusionRoomFlow] Silenced host " + ToString(signal) + " during application interruption. " +
                         detail);
        } else {
            // Recorded only if the runner really is disconnected: a callback alone, on a live
            // connection, proves no loss.
            if (!connected) quickReconnectObservedDisconnect_ = true;
            Log::Warning("[FusionRoomFlow] Deferred " + ToString(signal) + " during application interruption. " +
                         detail);
        }
        return;
    }
    const std::string failure = callbackName + ": " + reason;
    if (state_ != RoomReconnectState::QuickReconnecting) {
        // Three outcomes: a recoverable signal starts a quick rejoin, a runner that is still
        // running is left as it is, and one that has shut down ends the room.
        if (FusionReconnectPolicy::CanStartAmbiguousQuickRejoin(signal, shutdown, connected)) {
            BeginQuickReconnect(runner, failure, false);
        } else if (!shutdown) {
            Log::Warning("[FusionRoomFlow] Deferred ambiguous callback while the room runner is still connected. "
                         "Source=" +
                         callbackName + ", Reason=" + reason + ".");
        } else {
            HandleQuickReconnectFailed(runner, failure, IsRoomUnavailableText(reason));
        }
        return;
    }
    // During a quick rejoin only a shut-down runner is final. Any other signal leaves the decision
    // to the polls and the watchdog.
    if (shutdown) HandleQuickReconnectFailed(runner, failure, IsRoomUnavailableText(reason));
}

void FusionReconnectCoordinator::HandleRunnerShutdown(net::NetworkRunner* runner, net::ShutdownReason reason) {
    // Handled here directly because the shutdown settles the rejoin, whatever the interruption
    // window says.
    if (runner && runner == CurrentRunner() && state_ == RoomReconnectState::QuickReconnecting &&
        runner->IsShutdown()) {
        HandleQuickReconnectFailed(runner, "Runner shut down after Quick Rejoin: " + net::ToString(reason),
                                   IsRoomUnavailable(reason));
        return;
    }
    HandleAmbiguousClientClosure(runner, RoomClosureSignal::RunnerShutdown, "HandleRunnerShutdown",
                                 net::ToString(reason));
    // The callback can arrive before the runner reports itself as shut down, and the call above
    // may then have started a quick rejoin on it. The check one frame later ends that rejoin
    // without waiting for the watchdog.
    if (runner) tasks::FireAndForget(ConfirmShutdownNextFrame(shared_from_this(), runner, reason), "Shutdown check");
}

tasks::Task<void> FusionReconnectCoordinator::ConfirmShutdownNextFrame(Self self,
                                                                       engine::Ref<net::NetworkRunner> runner,
                                                                       net::ShutdownReason reason) {
    co_await tasks::NextFrame();
    // Tested after the wait, because the runner may be destroyed or the coordinator disposed
    // within that frame.
    if (self->disposed_ || !runner) co_return;
    if (runner.Get() == self->CurrentRunner() && runner->IsShutdown() &&
        self->state_ == RoomReconnectState::QuickReconnecting)
        self->HandleQuickReconnectFailed(runner.Get(), "Runner shut down after callback: " + net::ToString(reason),
                                         IsRoomUnavailable(reason));
}

void FusionReconnectCoordinator::HandleDirectHostDisconnection(net::NetworkRunner* runner, const std::string& reason) {
    HandleAmbiguousClientClosure(runner, RoomClosureSignal::ServerDisconnected, "HandleDirectHostDisconnection",
                                 reason);
}

void FusionReconnectCoordinator::HandleTerminalHostUnavailable(net::NetworkRunner* runner, RoomClosureSignal signal,
                                                               const std::string& callbackName,
                                                               const std::string& reason) {
    const bool terminal = FusionReconnectPolicy::IsTerminalHostSignal(signal);
    // A signal that is not terminal in itself counts here only for the host's own runner, and only
    // while closures are not suppressed. A terminal signal passes despite the suppression.
    if (!terminal && !IsHostRunner(runner)) return;
    if (!IsCurrentRoomRunner(runner) || (!terminal && suppressUnexpectedClosure_)) return;
    ForgetQuickRejoin();
    handledUnexpectedClosure_ = true;
    suppressUnexpectedClosure_ = true;
    // A cold-start rejoin still in progress would otherwise go on looking for a room that has
    // ended.
    CancelColdStart();
    Log::Warning("[FusionRoomFlow] Room ended because the host became unavailable. Source=" + callbackName +
                 ", Reason=" + reason + ".");
    StartFailure("The host left the room.", "Gameplay_HostLeft");
}

// --- Frame.

void FusionReconnectCoordinator::Tick() {
    if (disposed_) return;
    // Runs first, because it may start a quick rejoin that the block below then polls in the same
    // frame.
    ProcessApplicationInterruptionSettle();
    if (state_ == RoomReconnectState::QuickReconnecting) {
        TryCompleteReconnect();
        // The state is read again since the call above may have completed the rejoin. Running out
        // of time does not prove that the room is gone, so false is passed and the player gets the
        // connection message.
        if (state_ == RoomReconnectState::QuickReconnecting && quickReconnectDeadline_ > 0 &&
            UnscaledNow() >= quickReconnectDeadline_)
            HandleQuickReconnectFailed(quickReconnectRunner_.Get(),
                                       "Quick rejoin did not complete before its watchdog expired.", false);
        return;
    }
    // Refreshes the record in memory only, which avoids regular writes to the store. The pause
    // handler saves the latest values.
    if (lifecycle_ && lifecycle_->IsInRoomSession() && lifecycle_->IsUsableRunner() &&
        state_ == RoomReconnectState::Connected && activeRecord_ && UnscaledNow() >= nextHeartbeatTime_)
        UpdateHeartbeat(false);
}

void FusionReconnectCoordinator::Dispose() {
    // Safe to call twice. The saved record is left in place, so a later launch can still use it.
    if (disposed_) return;
    ForgetQuickRejoin();
    ClearInterruptionState();
    SetNetworkInputSuspended(false);
    // Cancelled before the source is dropped, so a waiting routine receives the signal. It holds
    // its own pointer to this object and stops at its next check of the token or of disposed_.
    CancelColdStart();
    coldStartCancellation_.reset();
    disposed_ = true;
}

}  // namespace hs
