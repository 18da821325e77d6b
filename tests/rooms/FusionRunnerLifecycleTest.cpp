/*
 * Runs a FusionRunnerLifecycle against a simulated cloud and checks how it prepares a runner for
 * the main menu, starts a room, reports a lost cloud connection and shuts down. Readiness first
 * waits for the pending shutdown of a disposed instance, then asks the fake authentication for
 * values, builds a runner and joins the session lobby; StartGame then reuses that runner. A
 * pending refresh flag links the runs: an authentication refusal sets it, and the next successful
 * build of values clears it. Calls that work on the current world are made inside a WorldScope,
 * while the simulation is stepped outside it.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Exception.h"
#include "platform/core/Log.h"
#include "platform/engine/Sim.h"
#include "platform/engine/World.h"
#include "platform/mobile/IdentityService.h"
#include "platform/net/NetworkCloud.h"
#include "platform/tasks/TaskCompletionSource.h"
#include "rooms/FusionRunnerLifecycle.h"
#include "rooms/ReconnectTokenCodec.h"
#include "tests/rooms/FakeAuthentication.h"

namespace hs {
namespace {

using net::ShutdownReason;

using roomstest::FakeAuthentication;

// Records what the room flow would hear from a runner. Several tests expect shutdowns to stay
// empty, because a shutdown started by the lifecycle itself must not be reported back as if the
// room had been lost.
struct Callbacks final : net::INetworkRunnerCallbacks {
    std::vector<ShutdownReason> shutdowns;
    int sessionLists = 0;
    void OnShutdown(net::NetworkRunner&, ShutdownReason reason) override { shutdowns.push_back(reason); }
    void OnSessionListUpdated(net::NetworkRunner&, const std::vector<net::SessionInfo>&) override { ++sessionLists; }
};

class FusionRunnerLifecycleTest : public ::testing::Test {
protected:
    engine::testing::Sim sim;
    net::testing::SimCloud simCloud{sim};
    engine::World& world = simCloud.AddWorld("menu");
    FakeAuthentication auth;
    Callbacks callbacks;
    // Holds the reason and the reconnecting flag of each reported loss, in order of arrival.
    std::vector<std::pair<ShutdownReason, bool>> cloudLost;
    int inputManagerCalls = 0;
    // Declared last because its initializer calls Make(), which needs the world and passes out the
    // address of callbacks and lambdas over the members above. They must exist before it and
    // outlive it.
    std::shared_ptr<FusionRunnerLifecycle> lifecycle = Make();

    std::shared_ptr<FusionRunnerLifecycle> Make() {
        engine::WorldScope scope(world);
        return FusionRunnerLifecycle::Create(
            &callbacks, [this] { ++inputManagerCalls; },
            [this](net::NetworkRunner*, ShutdownReason reason, bool reconnecting) {
                cloudLost.emplace_back(reason, reconnecting);
            },
            [this](bool force) { return auth.Create(force); });
    }

    // Steps simulated time until the task ends or the seconds run out. True means that it ended,
    // not that it succeeded, so callers check the result themselves.
    template <typename T>
    bool Finish(const tasks::Task<T>& task, double seconds = 5) {
        return sim.RunUntil([&] { return task.IsCompleted(); }, seconds);
    }

    // The scope covers the call alone; what is left of the run continues as the simulation is
    // stepped.
    tasks::Task<bool> Ready() {
        engine::WorldScope scope(world);
        return lifecycle->EnsureMainMenuNetworkReady();
    }

    bool ReadyNow() {
        auto task = Ready();
        EXPECT_TRUE(Finish(task));
        // A faulted task and a false answer both come out as false. The success check goes first
        // so that Result() is not read from a faulted task.
        return task.IsCompletedSuccessfully() && task.Result();
    }

    void TearDown() override {
        engine::WorldScope scope(world);
        // Disposal shuts a live runner down, so it needs the current world. One test has already
        // disposed by now, so a second Dispose must do no harm.
        lifecycle->Dispose();
    }
};

TEST_F(FusionRunnerLifecycleTest, ReadinessIsOneSharedRunThatJoinsTheSessionLobby) {
    LogCapture log(world.logger());
    auto first = Ready();
    auto second = Ready();
    EXPECT_TRUE(first == second);
    ASSERT_TRUE(Finish(first));
    EXPECT_TRUE(first.Result());
    // One entry for two requests: the values were built once, without a forced refresh.
    EXPECT_EQ(auth.calls, (std::vector<bool>{false}));
    EXPECT_EQ(inputManagerCalls, 1);
    ASSERT_NE(lifecycle->Runner(), nullptr);
    EXPECT_TRUE(lifecycle->Runner()->ProvideInput);
    EXPECT_TRUE(lifecycle->Runner()->IsInSessionLobby());
    EXPECT_TRUE(lifecycle->IsMainMenuNetworkReady());
    EXPECT_EQ(log.Count(LogLevel::Info, "Joined session lobby. Waiting for room list..."), 1);

    // Ready already: answered at once, nothing asked again.
    auto again = Ready();
    EXPECT_TRUE(again.IsCompletedSuccessfully() && again.Result());
    EXPECT_EQ(auth.calls.size(), 1u);

    sim.StepFrames(5);
    // The room list arrives by callback some frames after the join. Just a lower bound is checked,
    // as more than one list may come in.
    EXPECT_GE(callbacks.sessionLists, 1);

    // Starting a room takes the main menu readiness away even though the runner stays the same.
    lifecycle->MarkRoomSessionStarted();
    EXPECT_FALSE(lifecycle->IsMainMenuNetworkReady());
    EXPECT_TRUE(lifecycle->IsInRoomSession());
    // A session list in a room does not make the main menu ready again.
    lifecycle->MarkMainMenuSessionListReceived(lifecycle->Runner());
    EXPECT_FALSE(lifecycle->IsMainMenuReady());
}

TEST_F(FusionRunnerLifecycleTest, OnlyTheCurrentRunnersSessionListMarksReadiness) {
    ASSERT_TRUE(ReadyNow());
    // The reset drops the readiness but keeps the runner, which is why Runner() can still be used
    // below to mark it again.
    lifecycle->ResetRuntimeState();
    EXPECT_FALSE(lifecycle->IsMainMenuReady());
    engine::WorldScope scope(world);
    auto* other = world.CreateGameObject("Other")->AddComponent<net::NetworkRunner>();
    lifecycle->MarkMainMenuSessionListReceived(other);
    EXPECT_FALSE(lifecycle->IsMainMenuReady());
    lifecycle->MarkMainMenuSessionListReceived(lifecycle->Runner());
    EXPECT_TRUE(lifecycle->IsMainMenuNetworkReady());
}

TEST_F(FusionRunnerLifecycleTest, ARefusedLobbyJoinShutsTheRunnerDownAndAuthReasonsForceARefresh) {
    struct Case {
        ShutdownReason reason;
        bool refresh;
    };
    // The first three reasons concern the authentication itself, so old values would be refused
    // again. A full server says nothing about them, so the last case must leave the flag unset.
    for (const Case& c : {Case{ShutdownReason::CustomAuthenticationFailed, true},
                          Case{ShutdownReason::InvalidAuthentication, true},
                          Case{ShutdownReason::AuthenticationTicketExpired, true},
                          Case{ShutdownReason::MaxUserLimitReached, false}}) {
        LogCapture log(world.logger());
        auth.calls.clear();
        // Just the next join is refused, which lets the second run of this case succeed.
        simCloud.cloud().RefuseNextLobbyJoin(c.reason);
        EXPECT_FALSE(ReadyNow()) << net::ToString(c.reason);
        EXPECT_EQ(log.Count(LogLevel::Error, "Failed to join session lobby: " + net::ToString(c.reason)), 1);
        EXPECT_EQ(lifecycle->Runner(), nullptr);
        // The runner is shut down after the refusal, but the lifecycle keeps that from the
        // callbacks.
        EXPECT_TRUE(callbacks.shutdowns.empty()) << "the room flow hears nothing of its own shutdown";
        EXPECT_EQ(lifecycle->IsForceAuthenticationRefreshPending(), c.refresh);

        // The next run builds a new runner, with a forced refresh after an
        // authentication refusal, and clears the flag.
        EXPECT_TRUE(ReadyNow());
        // The list was emptied at the start of the case: the first entry is the refused run, the
        // second the retry. An expired ticket gives {false, true}, a full server {false, false}.
        EXPECT_EQ(auth.calls, (std::vector<bool>{false, c.refresh}));
        EXPECT_FALSE(lifecycle->IsForceAuthenticationRefreshPending());
        engine::WorldScope scope(world);
        // Without this the lifecycle would still be ready in the next case, would answer at once,
        // and the refusal set up there would not be met.
        tasks::Task<void> stop = lifecycle->Shutdown(ShutdownReason::Ok, RunnerShutdownIntent::Normal);
        EXPECT_TRUE(stop.IsCompletedSuccessfully());
    }
}

TEST_F(FusionRunnerLifecycleTest, ALobbyJoinWithoutAnswerTimesOutAfterTwentySeconds) {
    LogCapture log(world.logger());
    // Answers are held back for 60 s, far beyond the limit, so the time-out has to end the join.
    // The steps put the checks at 19.9 s and 20.1 s.
    simCloud.cloud().Faults.ReliableDelaySeconds = 60;
    auto ready = Ready();
    sim.Step(19.9);
    EXPECT_FALSE(ready.IsCompleted());
    sim.Step(0.2);
    ASSERT_TRUE(ready.IsCompleted());
    EXPECT_FALSE(ready.Result());
    EXPECT_EQ(log.Count(LogLevel::Exception, "Photon session lobby join timed out."), 1);
    EXPECT_EQ(lifecycle->Runner(), nullptr);
    // A time-out is not an authentication failure.
    EXPECT_FALSE(lifecycle->IsForceAuthenticationRefreshPending());
}

TEST_F(FusionRunnerLifecycleTest, AFailedBuildOfValuesKeepsTheForcedRefreshForTheNextAttempt) {
    LogCapture log(world.logger());
    lifecycle->ForceAuthenticationRefresh();
    auth.failure = std::make_exception_ptr(TimeoutException("Firebase ID token timed out after 30 seconds."));
    EXPECT_FALSE(ReadyNow());
    // The fake notes the call even when it fails, so this shows that the forced refresh was asked
    // for. No values came back, so the flag has to stay.
    EXPECT_EQ(auth.calls, (std::vector<bool>{true}));
    EXPECT_TRUE(lifecycle->IsForceAuthenticationRefreshPending());
    EXPECT_EQ(log.Count(LogLevel::Error, "Firebase authentication could not be prepared for Photon."), 1);
    EXPECT_EQ(lifecycle->Runner(), nullptr) << "no runner before the values exist";

    // A disposed identity side answers false without a word.
    log.Clear();
    auth.failure = std::make_exception_ptr(ObjectDisposedException("PhotonFirebaseAuthService"));
    EXPECT_FALSE(ReadyNow());
    EXPECT_EQ(log.Count(LogLevel::Error), 0);

    auth.failure = nullptr;
    EXPECT_TRUE(ReadyNow());
    // Three attempts, each one forced: the flag lived through both failures and was used up by the
    // first success.
    EXPECT_EQ(auth.calls, (std::vector<bool>{true, true, true}));
}

TEST_F(FusionRunnerLifecycleTest, OnlyAuthenticationTypeNamesForceARefresh) {
    const std::vector<std::exception_ptr> errors = {
        std::make_exception_ptr(InvalidOperationException("Firebase anonymous authentication returned no user.")),
        std::make_exception_ptr(TimeoutException("Firebase anonymous sign-in timed out after 30 seconds.")),
        std::make_exception_ptr(ObjectDisposedException("FusionRunnerLifecycle")),
        std::make_exception_ptr(ArgumentException("bad", "authValues")),
        std::make_exception_ptr(ArgumentOutOfRangeException("joinMode")),
        std::make_exception_ptr(ArgumentNullException("authentication")),
        std::make_exception_ptr(OperationCanceledException("Authentication canceled.")),
        std::make_exception_ptr(mobile::IdentityServiceException("Authentication revoked.")),
        nullptr,
    };
    // Several of these messages speak of authentication or sign-in while the type names do not, so
    // the decision must rest on the type and not on the text. A null error is accepted and changes
    // nothing.
    for (const auto& error : errors) {
        lifecycle->MarkAuthenticationRefreshIfNeeded(error);
        EXPECT_FALSE(lifecycle->IsForceAuthenticationRefreshPending()) << ExceptionTypeName(error);
    }
    // Declared here to get a type whose name contains Authentication; its message is a plain "x",
    // so the name alone sets the flag.
    HS_DECLARE_EXCEPTION(CustomAuthenticationException, Exception)
    lifecycle->MarkAuthenticationRefreshIfNeeded(std::make_exception_ptr(CustomAuthenticationException("x")));
    EXPECT_TRUE(lifecycle->IsForceAuthenticationRefreshPending());
}

TEST_F(FusionRunnerLifecycleTest, TheLobbyRunnersOwnValuesAreReusedUnlessARefreshIsDue) {
    ASSERT_TRUE(ReadyNow());
    engine::WorldScope scope(world);
    // The lobby run used the first token and the runner still carries it, so the same values come
    // back and the fake is not called again.
    auto reused = lifecycle->GetAuthenticationValues(lifecycle->Runner());
    ASSERT_TRUE(reused.IsCompletedSuccessfully());
    EXPECT_EQ(reused.Result().AuthPostData.at("firebaseIdToken"), "token-1");
    EXPECT_EQ(auth.calls.size(), 1u);

    // Without a runner there is nothing to reuse, so new values are built, but not by force.
    auto fresh = lifecycle->GetAuthenticationValues(nullptr);
    ASSERT_TRUE(fresh.IsCompletedSuccessfully());
    EXPECT_EQ(fresh.Result().AuthPostData.at("firebaseIdToken"), "token-2");

    lifecycle->MarkAuthenticationRefreshIfNeeded(ShutdownReason::AuthenticationTicketExpired);
    // The same runner as in the first request, yet the pending refresh outweighs reuse: a third,
    // forced build is made and the flag is cleared.
    auto forced = lifecycle->GetAuthenticationValues(lifecycle->Runner());
    EXPECT_EQ(auth.calls, (std::vector<bool>{false, false, true}));
    EXPECT_FALSE(lifecycle->IsForceAuthenticationRefreshPending());
    (void)forced;
}

TEST_F(FusionRunnerLifecycleTest, ReadinessWaitsAtMostFiveSecondsForADisposedInstancesRunner) {
    LogCapture log(world.logger());
    tasks::TaskCompletionSource<void> neverEnds;
    {
        engine::WorldScope scope(world);
        // Static, as it is left behind by an instance that is gone and picked up by the next one.
        FusionRunnerLifecycle::SetPendingDisposedRunnerShutdown(neverEnds.Task());
    }
    auto ready = Ready();
    sim.Step(4.9);
    EXPECT_FALSE(ready.IsCompleted());
    // Nothing starts during the wait, so the old and the new runner do not overlap while there is
    // still hope that the old one ends.
    EXPECT_TRUE(auth.calls.empty());
    // This passes the limit at 5.1 s in total. The old shutdown is given up with a warning and the
    // run goes on.
    sim.Step(0.2);
    EXPECT_EQ(log.Count(LogLevel::Warning, "Timed out waiting for a disposed Fusion runner to shut down. "
                                           "Continuing main menu initialization."),
              1);
    ASSERT_TRUE(Finish(ready));
    EXPECT_TRUE(ready.Result());
    engine::WorldScope scope(world);
    // The source never ended, so a completed task here means that the entry was replaced.
    // Otherwise the next run would wait five seconds again.
    EXPECT_TRUE(FusionRunnerLifecycle::PendingDisposedRunnerShutdown().IsCompleted());
}

TEST_F(FusionRunnerLifecycleTest, ADisposedInstancesShutdownThatEndsInTimeIsWaitedFor) {
    LogCapture log(world.logger());
    tasks::TaskCompletionSource<void> shutdown;
    {
        engine::WorldScope scope(world);
        FusionRunnerLifecycle::SetPendingDisposedRunnerShutdown(shutdown.Task());
    }
    auto ready = Ready();
    sim.Step(1);
    EXPECT_TRUE(auth.calls.empty());
    // A fault ends the wait just as success does. It is logged, but it belongs to the old runner
    // and must not fail the new run.
    shutdown.SetException(std::make_exception_ptr(InvalidOperationException("old runner failed")));
    ASSERT_TRUE(Finish(ready));
    EXPECT_TRUE(ready.Result());
    EXPECT_EQ(log.Count(LogLevel::Exception, "old runner failed"), 1);
    EXPECT_EQ(log.Count(LogLevel::Warning, "Timed out waiting"), 0);
}

TEST_F(FusionRunnerLifecycleTest, ShutdownForgetsTheRunnerAtOnceAndAlwaysResets) {
    ASSERT_TRUE(ReadyNow());
    engine::WorldScope scope(world);
    // Kept because the lifecycle drops its own pointer during the shutdown, and the runner is
    // still examined afterwards.
    engine::Ref<net::NetworkRunner> runner = lifecycle->Runner();
    lifecycle->ConnectionContext().SetRegion("eu");
    tasks::Task<void> stop = lifecycle->Shutdown(ShutdownReason::Ok, RunnerShutdownIntent::Reconnect);
    EXPECT_EQ(lifecycle->Runner(), nullptr);
    EXPECT_EQ(lifecycle->SceneManager(), nullptr);
    EXPECT_FALSE(lifecycle->IsMainMenuReady());
    // The intent is not part of the reset: it can still be read once the shutdown is over, whereas
    // the region set above is gone.
    EXPECT_EQ(lifecycle->ShutdownIntent(), RunnerShutdownIntent::Reconnect);
    EXPECT_TRUE(stop.IsCompletedSuccessfully());
    EXPECT_FALSE(lifecycle->IsShuttingDown());
    EXPECT_EQ(lifecycle->ConnectionContext().Region(), "");
    EXPECT_TRUE(runner->IsShutdown());
    EXPECT_TRUE(callbacks.shutdowns.empty());

    // Without a runner it still resets.
    lifecycle->MarkRoomSessionStarted();
    auto again = lifecycle->Shutdown(ShutdownReason::Ok, RunnerShutdownIntent::Normal);
    EXPECT_TRUE(again.IsCompletedSuccessfully());
    EXPECT_FALSE(lifecycle->IsInRoomSession());
}

TEST_F(FusionRunnerLifecycleTest, AShutDownRunnerIsReplacedByTheNextEnsureRunner) {
    engine::WorldScope scope(world);
    net::NetworkRunner& first = lifecycle->EnsureRunner();
    // A runner that is still usable is handed out again, not rebuilt.
    EXPECT_EQ(&lifecycle->EnsureRunner(), &first);
    engine::Ref<engine::GameObject> firstObject = first.gameObject();
    (void)first.Shutdown(false);
    net::NetworkRunner& second = lifecycle->EnsureRunner();
    EXPECT_NE(&second, &first);
    // The input manager callback runs once for each runner built, so two runners give two calls.
    EXPECT_EQ(inputManagerCalls, 2);
    // The old object goes away with the next frame. The Ref then compares equal to null, where a
    // raw pointer would dangle.
    sim.StepFrames(1);
    EXPECT_EQ(firstObject, nullptr) << "the old runner's object is destroyed";
}

TEST_F(FusionRunnerLifecycleTest, StartGameCompletesTheArgumentsAndRecordsTheRoom) {
    ASSERT_TRUE(ReadyNow());
    LogCapture log(world.logger());
    net::NetworkRunner* lobbyRunner = lifecycle->Runner();
    FusionRoomStartRequest request;
    request.GameMode = net::GameMode::Host;
    request.SessionName = "Fun room";
    // The gameplay limit of 8 and the session's PlayerCount of 12 differ on purpose: the context
    // has to keep the request's number, not the one in the arguments.
    request.GameplayMaxPlayers = 8;
    net::StartGameArgs args;
    args.GameMode = net::GameMode::Host;
    args.SessionName = "Fun room";
    args.PlayerCount = 12;
    auto token = ReconnectTokenCodec::Encode(RoomJoinMode::Player, ReconnectTokenCodec::CreateResumeId());
    tasks::Task<net::StartGameResult> start;
    {
        engine::WorldScope scope(world);
        // The start runs on after the scope closes, so the task is declared outside and finished
        // by stepping the simulation.
        start = lifecycle->StartGame(request, args, token);
    }
    ASSERT_TRUE(Finish(start));
    ASSERT_TRUE(start.Result().Ok);
    EXPECT_EQ(lifecycle->Runner(), lobbyRunner) << "the lobby runner is reused";
    EXPECT_EQ(log.Count(LogLevel::Info, "[FusionRoomFlow] CloudConnectionLost handler armed immediately before "
                                        "StartGame. QuickRejoinModeConfigured=False, TokenValid=True."),
              1);
    const auto& context = lifecycle->ConnectionContext();
    EXPECT_EQ(context.SessionName(), "Fun room");
    // Neither the request nor the arguments name a region, so the lifecycle must have recorded it
    // by itself.
    EXPECT_EQ(context.Region(), "eu");
    EXPECT_EQ(context.ConnectionToken(), token);
    ASSERT_TRUE(context.StartRequest().has_value());
    EXPECT_EQ(context.StartRequest()->GameplayMaxPlayers, 8);
    EXPECT_TRUE(lobbyRunner->IsServer());

    net::StartGameArgs relay;
    FusionRunnerLifecycle::ApplyRelayOnlyTransport(relay);
    EXPECT_TRUE(relay.RelayOnly);
}

TEST_F(FusionRunnerLifecycleTest, ARefusedStartLeavesTheContextEmpty) {
    FusionRoomStartRequest request;
    request.GameMode = net::GameMode::Client;
    request.SessionName = "NOPE42";
    net::StartGameArgs args;
    args.GameMode = net::GameMode::Client;
    args.SessionName = "NOPE42";
    tasks::Task<net::StartGameResult> start;
    {
        engine::WorldScope scope(world);
        // No lobby run comes first here, so StartGame has to provide the runner itself.
        start = lifecycle->StartGame(request, args, std::vector<std::uint8_t>(3, 0));
    }
    ASSERT_TRUE(Finish(start));
    EXPECT_FALSE(start.Result().Ok);
    // No room of this name was created, so the client is refused. The refusal arrives as a result
    // with a reason, not as a faulted task.
    EXPECT_EQ(start.Result().ShutdownReason, ShutdownReason::GameNotFound);
    // The context is filled by a successful start; a request left here after a refusal would
    // describe a room that was never entered.
    EXPECT_FALSE(lifecycle->ConnectionContext().StartRequest().has_value());
}

TEST_F(FusionRunnerLifecycleTest, CloudConnectionLossIsForwardedOnceWithTheRunnersInstance) {
    ASSERT_TRUE(ReadyNow());
    LogCapture log(world.logger());
    {
        engine::WorldScope scope(world);
        lifecycle->RegisterCloudConnectionLost();
        // Registering twice must not double the handler, or the single drop below would be
        // reported two times.
        lifecycle->EnsureCloudConnectionLostRegistered();
    }
    simCloud.cloud().DropConnection(lifecycle->Runner()->CloudPeerId());
    sim.StepFrames(2);
    ASSERT_EQ(cloudLost.size(), 1u);
    // The second value is the reconnecting flag.
    EXPECT_TRUE(cloudLost[0].second);
    EXPECT_EQ(log.Count(LogLevel::Warning, "[FusionRoomFlow] CloudConnectionLost received. Reason="), 1);
    EXPECT_EQ(log.Count(LogLevel::Warning,
                        "RunnerInstanceId=" + std::to_string(lifecycle->Runner()->gameObject()->GetInstanceID())),
              1);
}

TEST_F(FusionRunnerLifecycleTest, ADisposedLifecycleRefusesEverythingAndParksItsShutdown) {
    ASSERT_TRUE(ReadyNow());
    engine::WorldScope scope(world);
    engine::Ref<net::NetworkRunner> runner = lifecycle->Runner();
    // Disposal shuts the runner down and leaves that task in the static entry, where a later
    // instance would wait for it. Here it has already ended.
    lifecycle->Dispose();
    EXPECT_TRUE(runner->IsShutdown());
    EXPECT_TRUE(FusionRunnerLifecycle::PendingDisposedRunnerShutdown().IsCompleted());
    auto ready = lifecycle->EnsureMainMenuNetworkReady();
    EXPECT_TRUE(ready.IsCompletedSuccessfully());
    // Readiness answers false instead of failing. EnsureRunner throws directly, while the calls
    // that return tasks hand back a faulted one, so callers have to handle three forms of refusal.
    EXPECT_FALSE(ready.Result());
    EXPECT_THROW(lifecycle->EnsureRunner(), ObjectDisposedException);
    auto values = lifecycle->CreateAuthenticationValues();
    EXPECT_TRUE(values.IsFaulted());
    EXPECT_EQ(ExceptionTypeName(values.Exception()), "ObjectDisposedException");
    auto start = lifecycle->StartGame({}, {}, {});
    EXPECT_TRUE(start.IsFaulted());
    (void)start.Exception();

    // Its handler is gone: a later loss reaches nobody.
    auto* other = world.CreateGameObject("Other")->AddComponent<net::NetworkRunner>();
    // The second runner joins a lobby so that it has a cloud connection of its own to lose. Three
    // frames let the join go through before the drop.
    auto join = other->JoinSessionLobby(net::SessionLobby::ClientServer);
    sim.StepFrames(3);
    simCloud.cloud().DropConnection(other->CloudPeerId());
    sim.StepFrames(3);
    EXPECT_TRUE(cloudLost.empty());
}

}  // namespace
}  // namespace hs
