#pragma once

#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"
#include "platform/net/AuthenticationValues.h"
#include "platform/net/NetworkRunner.h"
#include "platform/net/NetworkRunnerCallbacks.h"
#include "platform/net/NetworkSceneManagerDefault.h"
#include "platform/tasks/Task.h"
#include "rooms/FusionRoomConnectionContext.h"
#include "rooms/FusionRoomStartRequest.h"
#include "rooms/RunnerShutdownIntent.h"

namespace hs {

// Owns the one runner of the app: creates it on demand, builds its custom
// authentication values, joins the session lobby (main-menu readiness),
// starts rooms on it, shuts it down, and forwards the cloud-connection-lost
// notification. The room flow serialises every start and stop; this class
// only keeps the runner, the authentication values and the flags right.
//
// Made shared: its shutdown outlives Dispose and the room flow, and its
// coroutines hold it alive until they end.
class FusionRunnerLifecycle : public std::enable_shared_from_this<FusionRunnerLifecycle> {
public:
    static constexpr int DisposedRunnerShutdownTimeoutMilliseconds = 5000;
    static constexpr int MainMenuLobbyJoinTimeoutMilliseconds = 20000;

    using CloudConnectionLostAction = std::function<void(net::NetworkRunner*, net::ShutdownReason, bool)>;
    // Builds custom authentication values; true forces a fresh identity token.
    using AuthenticationValuesFactory = std::function<tasks::Task<net::AuthenticationValues>(bool forceRefresh)>;

    // Needs a current World. `callbacks` is added to every runner made here
    // and removed before one is shut down or dropped.
    static std::shared_ptr<FusionRunnerLifecycle> Create(net::INetworkRunnerCallbacks* callbacks,
                                                         std::function<void()> ensureInputManager,
                                                         CloudConnectionLostAction cloudConnectionLost,
                                                         AuthenticationValuesFactory createAuthenticationValues);
    ~FusionRunnerLifecycle();
    FusionRunnerLifecycle(const FusionRunnerLifecycle&) = delete;
    FusionRunnerLifecycle& operator=(const FusionRunnerLifecycle&) = delete;

    net::NetworkRunner* Runner() const { return runner_.Get(); }
    net::NetworkSceneManagerDefault* SceneManager() const { return sceneManager_.Get(); }
    FusionRoomConnectionContext& ConnectionContext() { return connectionContext_; }
    const FusionRoomConnectionContext& ConnectionContext() const { return connectionContext_; }
    bool IsInRoomSession() const { return isInRoomSession_; }
    bool IsShuttingDown() const { return isShuttingDown_; }
    bool IsMainMenuReady() const { return isMainMenuReady_; }
    RunnerShutdownIntent ShutdownIntent() const { return shutdownIntent_; }
    bool IsQuickRejoinModeConfigured() const { return isQuickRejoinModeConfigured_; }
    bool IsForceAuthenticationRefreshPending() const { return forceAuthenticationRefresh_; }
    bool IsDisposed() const { return disposed_; }

    bool IsUsableRunner() const;
    bool IsMainMenuNetworkReady() const;

    // One shared readiness run: every caller during a run gets its task.
    tasks::Task<bool> EnsureMainMenuNetworkReady();
    // Waits for a running readiness run (any result); at once when none runs.
    tasks::Task<void> WaitForPendingMainMenuReady();
    // The usable runner, or a new one. Throws ObjectDisposedException once
    // disposed.
    net::NetworkRunner& EnsureRunner();
    // The target runner's own values unless a refresh is due.
    tasks::Task<net::AuthenticationValues> GetAuthenticationValues(net::NetworkRunner* targetRunner);
    tasks::Task<net::AuthenticationValues> CreateAuthenticationValues();
    // Completes `args` (scene manager, relay only, token) and starts the
    // runner; on success records the connection context. Failures propagate.
    tasks::Task<net::StartGameResult> StartGame(FusionRoomStartRequest request, net::StartGameArgs args,
                                                std::vector<std::uint8_t> connectionToken);
    // The part before the first wait runs at once: the runner is forgotten
    // and the flags set before this returns.
    tasks::Task<void> Shutdown(net::ShutdownReason reason, RunnerShutdownIntent intent);

    void MarkRoomSessionStarted();
    void MarkMainMenuSessionListReceived(net::NetworkRunner* runner);
    // A type name containing "Authentication", ignoring case.
    void MarkAuthenticationRefreshIfNeeded(const std::exception_ptr& error);
    // The three authentication reasons.
    void MarkAuthenticationRefreshIfNeeded(net::ShutdownReason reason);
    void ForceAuthenticationRefresh() { forceAuthenticationRefresh_ = true; }
    void ResetRuntimeState();
    static void ApplyRelayOnlyTransport(net::StartGameArgs& args);

    void RegisterCloudConnectionLost();
    void EnsureCloudConnectionLostRegistered() { RegisterCloudConnectionLost(); }
    void UnregisterCloudConnectionLost();
    void HandleCloudConnectionLost(net::NetworkRunner* runner, net::ShutdownReason reason, bool reconnecting);
    void ConfigureQuickRejoinMode() { isQuickRejoinModeConfigured_ = false; }

    // Shuts the runner down without waiting; the next instance's readiness
    // waits for that shutdown (at most 5 s).
    void Dispose();

    // The shutdown of the last disposed instance's runner, per World.
    static tasks::Task<void> PendingDisposedRunnerShutdown();
    static void SetPendingDisposedRunnerShutdown(tasks::Task<void> task);
    static tasks::Task<void> WaitForPendingDisposedRunnerShutdown();

    // Fails with TimeoutException("<operation> timed out.") after
    // `milliseconds` of real time; `task` runs on, unobserved.
    template <class T>
    static tasks::Task<T> WithTimeout(tasks::Task<T> task, std::string operation, int milliseconds);

    static bool IsAuthenticationReason(net::ShutdownReason reason);

private:
    FusionRunnerLifecycle(net::INetworkRunnerCallbacks* callbacks, std::function<void()> ensureInputManager,
                          CloudConnectionLostAction cloudConnectionLost,
                          AuthenticationValuesFactory createAuthenticationValues);

    static tasks::Task<bool> RunMainMenuReady(std::shared_ptr<FusionRunnerLifecycle> self);
    static tasks::Task<net::AuthenticationValues> RunCreateAuthenticationValues(
        std::shared_ptr<FusionRunnerLifecycle> self);
    static tasks::Task<net::StartGameResult> RunStartGame(std::shared_ptr<FusionRunnerLifecycle> self,
                                                          FusionRoomStartRequest request, net::StartGameArgs args,
                                                          std::vector<std::uint8_t> connectionToken);
    static tasks::Task<void> RunShutdown(std::shared_ptr<FusionRunnerLifecycle> self, net::ShutdownReason reason,
                                         RunnerShutdownIntent intent);
    [[noreturn]] static void ThrowDisposed();

    net::INetworkRunnerCallbacks* callbacks_;
    std::function<void()> ensureInputManager_;
    CloudConnectionLostAction cloudConnectionLost_;
    AuthenticationValuesFactory createAuthenticationValues_;
    engine::Ref<engine::GameObject> runnerObject_;
    bool forceAuthenticationRefresh_ = false;
    int cloudConnectionLostId_ = 0;
    bool disposed_ = false;
    tasks::Task<bool> mainMenuReadyTask_;
    engine::Ref<net::NetworkRunner> runner_;
    engine::Ref<net::NetworkSceneManagerDefault> sceneManager_;
    FusionRoomConnectionContext connectionContext_;
    bool isInRoomSession_ = false;
    bool isShuttingDown_ = false;
    bool isMainMenuReady_ = false;
    RunnerShutdownIntent shutdownIntent_ = RunnerShutdownIntent::Normal;
    bool isQuickRejoinModeConfigured_ = false;
};

}  // namespace hs

#include "platform/tasks/WithTimeout.h"

template <class T>
hs::tasks::Task<T> hs::FusionRunnerLifecycle::WithTimeout(tasks::Task<T> task, std::string operation,
                                                          int milliseconds) {
    return tasks::WithTimeout(std::move(task), std::chrono::milliseconds(milliseconds), std::move(operation));
}
