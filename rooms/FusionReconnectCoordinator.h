#pragma once

#include <array>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/PlayerPrefs.h"
#include "platform/engine/Ref.h"
#include "platform/engine/SceneEvent.h"
#include "platform/net/AuthenticationValues.h"
#include "platform/net/NetworkRunner.h"
#include "platform/tasks/CancellationTokenSource.h"
#include "platform/tasks/Task.h"
#include "rooms/FusionReconnectPolicy.h"
#include "rooms/FusionRoomStartRequest.h"
#include "rooms/ReconnectRecord.h"
#include "rooms/ReconnectRecordStore.h"
#include "rooms/RoomReconnectState.h"
#include "rooms/RunnerShutdownIntent.h"

namespace hs {

class FusionPlayerRegistry;
class FusionRoomMetadata;
class FusionRoomPresentation;
class FusionRunnerLifecycle;

// Keeps the reconnect record of the current room, makes the connection
// token of every room start, and decides what a disturbed room connection
// becomes: a quick rejoin on the same runner, a cold-start rejoin through a
// new runner, a short app interruption settled silently, or a message and
// the main menu. Owned by the room flow, which forwards every runner
// callback that can mean a lost room and calls Tick once a frame.
//
// Made shared: its routines hold it and stop once it is disposed.
class FusionReconnectCoordinator : public std::enable_shared_from_this<FusionReconnectCoordinator> {
public:
    static constexpr float HeartbeatSeconds = 10;
    static constexpr float ShortApplicationInterruptionSeconds = 30;
    static constexpr float ApplicationResumeSettleSeconds = 3;
    static constexpr std::array<int, 5> RetrySeconds = {0, 1, 2, 4, 8};

    // The room flow's serialised runner shutdown.
    using ShutdownFunction =
        std::function<tasks::Task<void>(bool preserveRecord, net::ShutdownReason reason, RunnerShutdownIntent intent)>;

    struct Collaborators {
        std::shared_ptr<FusionRunnerLifecycle> lifecycle;
        FusionPlayerRegistry* players = nullptr;
        FusionRoomPresentation* presentation = nullptr;
        FusionRoomMetadata* metadata = nullptr;
        engine::PlayerPrefs* prefs = nullptr;
    };

    // Loads the stored record as the active one. Needs a current World.
    static std::shared_ptr<FusionReconnectCoordinator> Create(Collaborators collaborators, int lobbySceneBuildIndex,
                                                              float reconnectTimeoutSeconds,
                                                              ShutdownFunction shutdownRunner);
    FusionReconnectCoordinator(const FusionReconnectCoordinator&) = delete;
    FusionReconnectCoordinator& operator=(const FusionReconnectCoordinator&) = delete;

    engine::SceneEvent<RoomReconnectState> StateChanged;

    RoomReconnectState State() const { return state_; }
    const std::optional<ReconnectRecord>& ActiveRecord() const { return activeRecord_; }
    std::int64_t ActivePlayerUniqueId() const { return activeRecord_ ? activeRecord_->PlayerUniqueId : 0; }
    bool IsIntentionalLeave() const { return intentionalLeave_; }
    bool IsSuppressingUnexpectedClosure() const { return suppressUnexpectedClosure_; }
    bool IsSilentRecoveryActive() const { return silentRecoveryActive_; }
    bool IsApplicationInterruptionWindowActive() const;
    bool IsColdStartRunning() const;
    float ReconnectTimeoutSeconds() const { return reconnectTimeoutSeconds_; }

    // --- Record and token.
    void PrepareRecord(const std::string& sessionName, RoomJoinMode joinMode, bool isHost);
    // Throws InvalidOperationException without a prepared record.
    std::vector<std::uint8_t> CreateConnectionToken(RoomJoinMode joinMode);
    void ClearRecord();
    void RestoreRecord(std::optional<ReconnectRecord> record);
    // Throws ArgumentOutOfRangeException ("playerUniqueId") for 0.
    static void ApplyPlayerUniqueId(std::int64_t playerUniqueId);
    void MarkRoomSessionStarted();
    void PrepareIntentionalLeave();
    void OnRunnerReset(bool preserveRecord);

    // --- Callbacks of the room (forwarded by the room flow).
    void OnLocalAuthorityRestored();
    void OnConnectedToServer(net::NetworkRunner* runner);
    void HandleClientConnectionLoss(net::NetworkRunner* runner, net::ShutdownReason reason, bool reconnecting);
    void HandleRunnerShutdown(net::NetworkRunner* runner, net::ShutdownReason reason);
    void HandleDirectHostDisconnection(net::NetworkRunner* runner, const std::string& reason);
    void HandleAmbiguousClientClosure(net::NetworkRunner* runner, RoomClosureSignal signal,
                                      const std::string& callbackName, const std::string& reason);
    void HandleTerminalHostUnavailable(net::NetworkRunner* runner, RoomClosureSignal signal,
                                       const std::string& callbackName, const std::string& reason);

    // --- App interruptions, restart and heartbeat.
    void HandleApplicationPaused();
    void HandleApplicationResumed();
    void PersistActiveRecord(bool markClientRecoveryPending);
    // Yields one frame first.
    tasks::Task<void> TryResumeAfterApplicationRestart();
    void BeginColdStartReconnect(const std::string& reason, bool silent);
    void UpdateHeartbeat(bool persist);

    void Tick();
    void Dispose();

    // --- Pure rules.
    static bool IsRoomUnavailableText(std::string_view text);
    static bool IsRoomUnavailable(net::ShutdownReason reason);
    static bool IsRoomUnavailable(const std::exception_ptr& error);
    // Client start arguments of a rejoin into the record's session.
    static net::StartGameArgs CreateReconnectStartGameArgs(const ReconnectRecord* record,
                                                           net::AuthenticationValues authentication,
                                                           std::vector<std::uint8_t> connectionToken,
                                                           int sceneBuildIndex);
    static FusionRoomStartRequest CreateReconnectStartRequest(const ReconnectRecord& record);
    // The wait before attempt `attempt` (counted from 0).
    static int RetryDelaySeconds(int attempt);
    // Whole seconds, rounded up.
    std::int32_t GraceSeconds() const;

    // The timed failure path; also used by the cold start.
    tasks::Task<void> FailAndReturnToMenu(std::string reason, std::string messageKey);

private:
    FusionReconnectCoordinator(Collaborators collaborators, int lobbySceneBuildIndex, float reconnectTimeoutSeconds,
                               ShutdownFunction shutdownRunner);
    using Self = std::shared_ptr<FusionReconnectCoordinator>;

    net::NetworkRunner* CurrentRunner() const;
    bool IsCurrentRoomRunner(net::NetworkRunner* runner) const;
    bool IsHostRunner(net::NetworkRunner* runner) const;
    bool PeerHosts(net::NetworkRunner* runner) const;
    bool IsReturningToMainMenu() const;
    bool IsRecoveryOwningRoom() const;
    static bool InSession(net::NetworkRunner* runner);
    std::string SessionNameForLog() const;

    void SetState(RoomReconnectState next);
    void ForgetQuickRejoin();
    void ClearInterruptionState();
    void SetNetworkInputSuspended(bool suspended);
    void PersistRecord();
    void SetRecordReconnectInProgress(bool inProgress);
    std::optional<ReconnectRecord>& TakeOrLoadRecord();
    void CancelColdStart();

    void BeginQuickReconnect(net::NetworkRunner* runner, const std::string& reason, bool silent);
    void TryCompleteReconnect();
    void CompleteReconnect();
    // A recovery over: input back, the record's flag cleared and written,
    // state Connected.
    void SettleConnected();
    void HandleQuickReconnectFailed(net::NetworkRunner* runner, const std::string& reason,
                                    bool confirmedRoomUnavailable);
    void StartFailure(std::string reason, std::string messageKey);
    void MarkFailed();
    std::string GetTerminalMessageKey(net::NetworkRunner* runner, bool confirmedRoomUnavailable) const;
    static tasks::Task<void> RunFailAndReturnToMenu(Self self, std::string reason, std::string messageKey);
    static tasks::Task<void> ConfirmShutdownNextFrame(Self self, engine::Ref<net::NetworkRunner> runner,
                                                      net::ShutdownReason reason);

    void ProcessApplicationInterruptionSettle();
    void CompleteApplicationInterruptionSilently(bool wasHost, bool connected, bool inSession);
    static tasks::Task<void> RunTryResumeAfterApplicationRestart(Self self);
    static tasks::Task<void> ColdStartReconnectRoutine(Self self, ReconnectRecord record,
                                                       tasks::CancellationToken token, bool silent);
    // Awaits the preserving shutdown and makes the record active again,
    // unless the routine was cancelled: a leave's deleted record stays gone.
    static tasks::Task<bool> RetryShutdown(Self self, ReconnectRecord record, tasks::CancellationToken token);
    static void LogRetryFailure(const std::string& stage, int attempt, const std::exception_ptr& error);

    double UnscaledNow() const;
    double UnixSecondsNow() const;
    std::int64_t UnixWholeSecondsNow() const;

    std::shared_ptr<FusionRunnerLifecycle> lifecycle_;
    FusionPlayerRegistry* players_;
    FusionRoomPresentation* presentation_;
    FusionRoomMetadata* metadata_;
    ReconnectRecordStore store_;
    int lobbySceneBuildIndex_;
    float reconnectTimeoutSeconds_;
    ShutdownFunction shutdownRunner_;
    bool disposed_ = false;

    std::optional<ReconnectRecord> activeRecord_;
    double nextHeartbeatTime_ = 0;
    tasks::TaskBase coldStartReconnectTask_;
    std::optional<tasks::CancellationTokenSource> coldStartCancellation_;
    engine::Ref<net::NetworkRunner> quickReconnectRunner_;
    bool quickReconnectObservedDisconnect_ = false;
    double quickReconnectDeadline_ = 0;
    double applicationPauseStartedSeconds_ = -1;
    double applicationResumeSettleUntil_ = 0;
    bool silentRecoveryActive_ = false;
    bool handledUnexpectedClosure_ = false;
    bool suppressUnexpectedClosure_ = false;
    bool intentionalLeave_ = false;
    RoomReconnectState state_ = RoomReconnectState::Connected;
};

}  // namespace hs
