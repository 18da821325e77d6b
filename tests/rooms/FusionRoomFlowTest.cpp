/*
 * Runs FusionRoomFlow on simulated phones that share one simulated cloud, and checks its start and
 * shutdown queue, room listing, synced room state, spectator clean-up and logging. A test adds
 * phones, calls a facade inside that phone's WorldScope, then steps the Sim so that tasks, cloud
 * traffic and callbacks can move on. What a phone is told about public rooms collects in its Phone
 * record, while the cloud can also be asked directly for a session. The fixture's helpers start
 * rooms through the runner lifecycle, so the gate tests can use plain held tasks in place of real
 * starts.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/GameText.h"
#include "platform/core/Exception.h"
#include "platform/core/Log.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Sim.h"
#include "platform/engine/World.h"
#include "platform/mobile/IdentityServiceHeadless.h"
#include "platform/net/NetworkCloud.h"
#include "platform/net/NetworkTemplateTable.h"
#include "platform/tasks/TaskCompletionSource.h"
#include "rooms/FirebaseBootstrap.h"
#include "rooms/FusionRoomFlow.h"
#include "rooms/IPlayerResumeState.h"
#include "rooms/ReconnectTokenCodec.h"
#include "rooms/RoomNetworkState.h"
#include "tests/rooms/FakeAuthentication.h"
#include "tests/support/SimPhones.h"

namespace hs {
namespace {

using net::ShutdownReason;

// The resume side a player object needs for the host to keep it.
class ResumablePlayer final : public engine::Behaviour, public IPlayerResumeState {
public:
    std::string OwnerUserKeyValue() const override { return owner; }
    std::string ResumeIdValue() const override { return resumeId; }
    // The reconnect answers are constants: this player is never disconnected and its grace never
    // expires, so the two Mark methods have nothing to record.
    bool IsDisconnectedForReconnect() const override { return false; }
    std::int32_t ReconnectGeneration() const override { return 1; }
    // Stores the pair that the two getters return; until this is called both are empty strings.
    void InitializeReconnectIdentity(const std::string& o, const std::string& r) override {
        owner = o;
        resumeId = r;
    }
    void MarkDisconnectedForReconnect(net::NetworkRunner*, float) override {}
    void MarkReconnected() override {}
    bool HasReconnectGraceExpired(net::NetworkRunner*) const override { return false; }

private:
    std::string owner, resumeId;
};

// One simulated device with its facade and what the test recorded from it. Callbacks keep a raw
// pointer to it, so it must stay at one address for as long as the Sim can call them.
struct Phone {
    engine::World* world = nullptr;
    // Reads as null once the component is destroyed, unlike a raw pointer.
    engine::Ref<FusionRoomFlow> flow;
    roomstest::FakeAuthentication auth;
    // One entry for each published list, newest last. An empty inner list means that "no rooms"
    // was published; an empty outer one means that nothing was published yet.
    std::vector<std::vector<std::string>> lists;
    // Null unless the phone was added with signedIn; StartHost uses that to choose between fake
    // and verified values.
    std::shared_ptr<mobile::IdentityServiceHeadless> identity;
};

class FusionRoomFlowTest : public ::testing::Test {
protected:
    // Phones outlive the Sim: the facades' factories point into them.
    std::vector<std::unique_ptr<Phone>> phones;
    // The Sim, its cloud and the device accounts; the phones here hold a
    // bare facade rather than the game's scenes.
    testsupport::SimPhones harness;
    // Short names for the harness's members. They must be declared after harness, because members
    // are initialized in declaration order.
    engine::testing::Sim& sim = harness.sim;
    net::testing::SimCloud& simCloud = harness.cloud;
    // One table is installed in every phone's world, so a prefab reference registered once means
    // the same object on host and client. It must be declared before the two references below,
    // whose initializers register into it.
    std::shared_ptr<net::NetworkTemplateTable> templates = std::make_shared<net::NetworkTemplateTable>();
    net::NetworkPrefabRef roomState = templates->Register(engine::ObjectTemplate("RoomState", [](engine::GameObject& root) {
        root.AddComponent<net::NetworkObject>();
        root.AddComponent<RoomNetworkState>();
    }));
    // Serves as both the player and the spectator prefab; the join mode, not the object, tells the
    // two apart in these tests.
    net::NetworkPrefabRef player = templates->Register(engine::ObjectTemplate("Player", [](engine::GameObject& root) {
        root.AddComponent<net::NetworkObject>();
        root.AddComponent<ResumablePlayer>();
    }));

    // With `signedIn`, the phone signs in with the headless identity service
    // and the cloud checks its tokens; otherwise the fake values serve.
    Phone& AddPhone(const std::string& name, bool signedIn = false) {
        // The callbacks below capture the raw pointer. Moving the unique_ptr into the list later
        // does not move the Phone, so that pointer and the returned reference stay valid when more
        // phones are added.
        auto phone = std::make_unique<Phone>();
        Phone* p = phone.get();
        p->world = &simCloud.AddWorld(name);
        if (signedIn) {
            // Install takes no world argument, so it is called inside this phone's scope, and
            // before the facade exists.
            engine::WorldScope scope(*p->world);
            p->identity = harness.Account(name);
            FirebaseBootstrap::Install(p->identity);
        }
        net::NetworkTemplateTable::Install(*p->world, templates);
        p->world->RegisterScene("Lobby", 1, [](engine::Scene&) {});
        engine::WorldScope scope(*p->world);
        engine::GameObject* go = p->world->CreateGameObject("FusionRoomFlow");
        // The object stays inactive until the prefabs and the authentication factory are set, so
        // whatever runs on activation does not find them unset.
        go->SetActive(false);
        auto* flow = go->AddComponent<FusionRoomFlow>();
        flow->roomStatePrefab = roomState;
        flow->playerPrefab = player;
        flow->spectatorPlayerPrefab = player;
        // A signed-in phone keeps the facade's own factory, so its values come from the identity
        // service installed above.
        if (!signedIn) flow->createAuthenticationValues = [p](bool force) { return p->auth.Create(force); };
        go->SetActive(true);
        p->flow = flow;
        (void)flow->OnPublicRoomListUpdated.AddListener([p](std::vector<net::SessionInfo> rooms) {
            // Only the names are copied, which is enough to compare lists and does not depend on
            // the sessions living on.
            std::vector<std::string> names;
            for (const auto& room : rooms) names.push_back(room.Name());
            p->lists.push_back(names);
        });
        phones.push_back(std::move(phone));
        return *p;
    }

    // Steps the Sim until the task ends or the time is up. True means only that it ended, so
    // callers still look at the result: StartHost, for one, checks Ok afterwards.
    template <typename T>
    bool Finish(const tasks::Task<T>& task, double seconds = 5) {
        return sim.RunUntil([&] { return task.IsCompleted(); }, seconds);
    }

    // Brings the phone to the lobby. The result is read only after Finish returns true, so a
    // readiness that hangs gives false instead of a read from an unfinished task.
    bool Ready(Phone& p) {
        tasks::Task<bool> ready;
        {
            // The scope covers just the call. It closes before the Sim is stepped, since stepping
            // runs the other phones' worlds too.
            engine::WorldScope scope(*p.world);
            ready = p.flow->EnsureMainMenuNetworkReady();
        }
        return Finish(ready) && ready.Result();
    }

    // A host room as the host start makes one (the start itself is built elsewhere).
    bool StartHost(Phone& p, const std::string& name, int gameplayMax, bool withScene = false) {
        // Returns false if the start does not end in time, ends without Ok, or the Lobby state
        // cannot be published afterwards. A signed-in phone must have passed Ready first, because
        // its values are taken from the lobby runner.
        tasks::Task<net::StartGameResult> start;
        {
            engine::WorldScope scope(*p.world);
            // The name, empty code, public flag and maximum set here are what a client later reads
            // from the synced room state.
            FusionRoomMetadata& metadata = p.flow->Metadata();
            metadata.Name = name;
            metadata.Code = "";
            metadata.IsPublic = true;
            metadata.GameplayMaxPlayers = gameplayMax;
            FusionRoomStartRequest request{.GameMode = net::GameMode::Host,
                                           .SessionName = name,
                                           .JoinMode = RoomJoinMode::Player,
                                           .GameplayMaxPlayers = gameplayMax,
                                           .IsPublic = true};
            net::StartGameArgs args;
            args.GameMode = net::GameMode::Host;
            args.SessionName = name;
            args.AuthValues = roomstest::FakeAuthentication::Values(0);
            // The world's name makes the id different on each phone, so host and client do not
            // appear as the same user.
            args.AuthValues->UserId = "user-" + p.world->name();
            if (p.identity) {
                // As a start does: the lobby runner's own, verified values.
                auto values = p.flow->RunnerLifecycle()->GetAuthenticationValues(p.flow->Runner());
                // The values must be there at once, as no frame is stepped between asking for them
                // and reading the result.
                EXPECT_TRUE(values.IsCompletedSuccessfully());
                args.AuthValues = values.Result();
            }
            // The session's size counts players and spectators together: 4 players and 4 spectator
            // places make 8. The gameplay maximum travels separately in the session properties.
            args.PlayerCount = gameplayMax + p.flow->maxSpectators;
            args.SessionProperties = FusionSessionDirectory::CreateRoomProperties(GameState::Lobby, gameplayMax);
            // Index 1 is the Lobby scene that AddPhone registered. The tests that need a spawned
            // room state or a joined spectator ask for it.
            if (withScene) args.Scene = net::SceneRef::FromIndex(1);
            // The connection token carries the join mode and a newly created resume id, so no two
            // starts share a resume identity.
            start = p.flow->RunnerLifecycle()->StartGame(
                request, args, ReconnectTokenCodec::Encode(RoomJoinMode::Player, ReconnectTokenCodec::CreateResumeId()));
        }
        if (!Finish(start) || !start.Result().Ok) return false;
        engine::WorldScope scope(*p.world);
        // The session is marked as started before the state is published, as
        // SetCurrentRoomGameState reports false on a phone that does not host a room.
        p.flow->RunnerLifecycle()->MarkRoomSessionStarted();
        return p.flow->SetCurrentRoomGameState(GameState::Lobby);
    }

    // Joins by session name with fake values only, so it does not suit a signed-in phone. A
    // refused join is reported with its shutdown reason; one that does not end in time just
    // returns false.
    bool JoinAsClient(Phone& p, const std::string& name, RoomJoinMode mode = RoomJoinMode::Player) {
        tasks::Task<net::StartGameResult> start;
        {
            engine::WorldScope scope(*p.world);
            FusionRoomStartRequest request{.GameMode = net::GameMode::Client, .SessionName = name, .JoinMode = mode};
            net::StartGameArgs args;
            args.GameMode = net::GameMode::Client;
            args.SessionName = name;
            args.AuthValues = roomstest::FakeAuthentication::Values(0);
            args.AuthValues->UserId = "user-" + p.world->name();
            // The join mode is given twice, in the request and in the token, and the two must
            // agree. The host has only what the client sends to tell a spectator from a player.
            start = p.flow->RunnerLifecycle()->StartGame(
                request, args, ReconnectTokenCodec::Encode(mode, ReconnectTokenCodec::CreateResumeId()));
        }
        if (!Finish(start)) return false;
        EXPECT_TRUE(start.Result().Ok) << net::ToString(start.Result().ShutdownReason) << " "
                                       << start.Result().ErrorMessage;
        return start.Result().Ok;
    }
};

// A room start's operation that ends when the test says so.
struct HeldStart {
    // Empty until the operation has run, so a test must know that it ran, by `runs` or a stepped
    // frame, before it sets a result.
    std::optional<tasks::TaskCompletionSource<bool>> source;
    int runs = 0;
    // The returned function keeps a pointer to this object, which must therefore outlive the
    // start. Each run replaces the source, so SetResult reaches the latest run only.
    std::function<tasks::Task<bool>()> Operation() {
        return [this] {
            ++runs;
            source.emplace();
            return source->Task();
        };
    }
};

// The second facade must step aside without touching shared state: Instance still answers with the
// first, whose player list and lifecycle stay usable.
TEST_F(FusionRoomFlowTest, ASecondFacadeDestroysItselfAndLeavesTheFirstAlone) {
    Phone& p = AddPhone("menu");
    engine::WorldScope scope(*p.world);
    EXPECT_EQ(FusionRoomFlow::Instance(), p.flow.Get());
    engine::GameObject* copy = p.world->CreateGameObject("FusionRoomFlow (menu reloaded)");
    auto* second = copy->AddComponent<FusionRoomFlow>();
    EXPECT_EQ(second->Players(), nullptr) << "built nothing";
    EXPECT_EQ(FusionRoomFlow::Instance(), p.flow.Get());
    // A Ref is needed to see the destruction: it turns null when the object goes, whereas `copy`
    // would keep its old address.
    engine::Ref<engine::GameObject> copyRef = copy;
    // The duplicate is gone after one frame, so the checks above still see it alive but unbuilt.
    sim.StepFrames(1);
    EXPECT_EQ(copyRef, nullptr);
    EXPECT_EQ(FusionRoomFlow::Instance(), p.flow.Get());
    ASSERT_NE(p.flow->Players(), nullptr);
    EXPECT_FALSE(p.flow->RunnerLifecycle()->IsDisposed());
}

TEST_F(FusionRoomFlowTest, TheSameStartJoinsTheRunningOneAndAnotherIsRefusedAsBusy) {
    Phone& p = AddPhone("menu");
    engine::WorldScope scope(*p.world);
    LogCapture log(p.world->logger());
    HeldStart held;
    // The string identifies the request: the same string returns the running task and does not run
    // the operation again. The last argument is the value a refused caller receives.
    auto first = p.flow->BeginRoomStart<bool>("Client|Player|AB3D9X", held.Operation(), false);
    auto repeat = p.flow->BeginRoomStart<bool>("Client|Player|AB3D9X", held.Operation(), false);
    // Equality here means the same underlying task, not equal results; neither has a result yet.
    EXPECT_TRUE(first == repeat);
    EXPECT_EQ(held.runs, 1);
    EXPECT_TRUE(p.flow->RoomStartInProgress());
    EXPECT_TRUE(p.flow->ShouldSuppressFullscreenAds());

    // Another request, even of another result type, is refused at once.
    auto other = p.flow->BeginRoomStart<std::optional<std::string>>(
        "Host|False|8|Fun", [] { return tasks::FromResult(std::optional<std::string>("ABCDEF")); }, std::nullopt);
    // No frame was stepped since the call, so the refusal does not wait for the gate. The caller
    // gets its fallback, nullopt, and not the "ABCDEF" its operation would give.
    ASSERT_TRUE(other.IsCompletedSuccessfully());
    EXPECT_FALSE(other.Result().has_value());
    EXPECT_EQ(p.flow->LastRoomStartFailure().Reason(), RoomStartFailureReason::Busy);
    EXPECT_EQ(p.flow->LastRoomStartFailure().SessionName(), "Host|False|8|Fun");
    EXPECT_EQ(log.Count(LogLevel::Warning, "[FusionRoomFlow] Ignoring room start 'Host|False|8|Fun' because "
                                           "'Client|Player|AB3D9X' is already in progress."),
              1);
    // A Busy refusal has no wording of its own and falls back to the general text for the join
    // mode.
    EXPECT_EQ(p.flow->GetLastRoomStartFailureMessage(RoomJoinMode::Player), GameText::Get("Room_Error_UnableToJoin"));
    EXPECT_TRUE(p.flow->RoomStartInProgress());

    // A start the caller begins from its continuation is not undone by the
    // clean-up of the one that just ended: a repeat of it still joins it.
    HeldStart next;
    tasks::Task<bool> fromContinuation;
    // Runs while the first start is being completed, so the second start registers before or amid
    // the first one's clean-up.
    first.OnCompleted([&] {
        fromContinuation = p.flow->BeginRoomStart<bool>("Client|Spectator|ZZ9Q2M", next.Operation(), false);
    });
    held.source->SetResult(true);
    sim.StepFrames(1);
    ASSERT_TRUE(first.IsCompletedSuccessfully());
    EXPECT_TRUE(first.Result());
    ASSERT_EQ(next.runs, 1);
    EXPECT_TRUE(p.flow->RoomStartInProgress());
    // If the clean-up had cleared the second start's entry, this call would run the operation
    // again and return a different task.
    EXPECT_TRUE(p.flow->BeginRoomStart<bool>("Client|Spectator|ZZ9Q2M", next.Operation(), false) == fromContinuation);
    next.source->SetResult(true);
    sim.StepFrames(1);
    EXPECT_TRUE(fromContinuation.Result());

    // Made again after it ended, the same request starts anew.
    auto again = p.flow->BeginRoomStart<bool>("Client|Player|AB3D9X", held.Operation(), false);
    // The count goes from 1 to 2, so the ended start's stored result is not handed out again. The
    // held source is now the one from this second run.
    EXPECT_EQ(held.runs, 2);
    held.source->SetResult(false);
    sim.StepFrames(1);
    EXPECT_FALSE(again.Result());
}

// Checks that a thrown error reaches the caller unchanged and is also recorded as a reason, while
// a cancellation leaves the record alone.
TEST_F(FusionRoomFlowTest, UnexpectedStartErrorsAreClassifiedAndCancellationsAreNot) {
    Phone& p = AddPhone("menu");
    engine::WorldScope scope(*p.world);
    LogCapture log(p.world->logger());
    auto failing = p.flow->BeginRoomStart<bool>(
        "Client|Spectator|ROOM", [] () -> tasks::Task<bool> {
            return tasks::FromException<bool>(
                std::make_exception_ptr(InvalidOperationException("Could not prepare AuTh values.")));
        },
        false);
    sim.StepFrames(1);
    ASSERT_TRUE(failing.IsFaulted());
    // The caller sees the original exception text. Its odd letter case does not keep it from being
    // classified as an authentication failure.
    EXPECT_EQ(ExceptionMessage(failing.Exception()), "Could not prepare AuTh values.");
    auto failure = p.flow->LastRoomStartFailure();
    EXPECT_EQ(failure.Reason(), RoomStartFailureReason::AuthenticationFailed);
    // With only an exception to go on, the record uses "RoomStart" as its operation and the
    // request string as its session name.
    EXPECT_EQ(failure.Operation(), "RoomStart");
    EXPECT_EQ(failure.SessionName(), "Client|Spectator|ROOM");
    EXPECT_EQ(p.flow->GetLastRoomStartFailureMessage(RoomJoinMode::Spectator),
              "Network authentication failed. Restart the game and try again.");
    EXPECT_EQ(log.Count(LogLevel::Warning, "[FusionRoomFlow] Room start failed. Reason=AuthenticationFailed"), 1);

    // A cancellation cancels the caller and records nothing.
    auto canceled = p.flow->BeginRoomStart<bool>(
        "Client|Player|ROOM", [] () -> tasks::Task<bool> {
            return tasks::FromException<bool>(std::make_exception_ptr(OperationCanceledException("stop")));
        },
        false);
    sim.StepFrames(1);
    EXPECT_TRUE(canceled.IsCanceled());
    // Still the reason of the earlier failure, so the cancellation neither replaced nor cleared
    // it.
    EXPECT_EQ(p.flow->LastRoomStartFailure().Reason(), RoomStartFailureReason::AuthenticationFailed);

    // The gate came back both times.
    HeldStart held;
    // If either failed start had kept the gate, this operation would not run and `runs` would stay
    // 0.
    auto next = p.flow->BeginRoomStart<bool>("Client|Player|NEXT", held.Operation(), false);
    sim.StepFrames(1);
    EXPECT_EQ(held.runs, 1);
    held.source->SetResult(true);
    sim.StepFrames(1);
    EXPECT_TRUE(next.Result());
    p.flow->ClearLastRoomStartFailure();
    // With the record cleared, only the join mode is left to choose the text, so the
    // authentication wording is gone.
    EXPECT_EQ(p.flow->GetLastRoomStartFailureMessage(RoomJoinMode::Spectator),
              GameText::Get("Room_Error_UnableToSpectate"));
}

// Two shutdown requests made during a start become one reset that runs after it. The first request
// sets the intent, but a joining request can still turn on the preserve flag.
TEST_F(FusionRoomFlowTest, ShutdownsQueuedBehindAStartJoinAndRunOnceAfterIt) {
    Phone& p = AddPhone("menu");
    // The phone needs a real lobby runner, or there would be nothing to shut down and destroy.
    ASSERT_TRUE(Ready(p));
    engine::WorldScope scope(*p.world);
    HeldStart held;
    auto start = p.flow->BeginRoomStart<bool>("Client|Player|R", held.Operation(), false);
    // The start must hold the gate before the shutdown is requested. While it is still waiting,
    // the shutdown would go first.
    sim.StepFrames(1);
    ASSERT_EQ(held.runs, 1);
    engine::Ref<net::NetworkRunner> runner = p.flow->Runner();

    auto leave = p.flow->ShutdownRunner(false, ShutdownReason::Ok);
    auto reconnect = p.flow->ShutdownRunnerInternal(true, ShutdownReason::ConnectionTimeout, RunnerShutdownIntent::Reconnect);
    EXPECT_TRUE(leave == reconnect) << "a request during a pending shutdown joins it";
    sim.StepFrames(2);
    EXPECT_FALSE(leave.IsCompleted()) << "the start holds the gate";
    EXPECT_FALSE(runner->IsShutdown());
    // The first request passed false and the joining one true; true wins, so the record is kept
    // for the reconnect.
    EXPECT_TRUE(p.flow->PreserveRecordForPendingShutdown());

    // The caller hears of its start before the queued shutdown takes the gate.
    std::optional<int> revisionInContinuation;
    // A continuation on the start reads the revision at the moment its caller is told. It must be
    // 0, as the queued shutdown makes it 1.
    start.OnCompleted([&] { revisionInContinuation = p.flow->RunnerShutdownRevision(); });
    held.source->SetResult(true);
    ASSERT_TRUE(Finish(leave));
    EXPECT_TRUE(start.Result());
    EXPECT_EQ(revisionInContinuation, 0);
    EXPECT_TRUE(leave.IsCompletedSuccessfully());
    EXPECT_EQ(p.flow->RunnerShutdownRevision(), 1);
    // The flag belongs to the pending shutdown and is gone once that has run, so it cannot affect
    // the next one.
    EXPECT_FALSE(p.flow->PreserveRecordForPendingShutdown());
    EXPECT_EQ(p.flow->RunnerLifecycle()->ShutdownIntent(), RunnerShutdownIntent::Normal)
        << "the joining request's intent is dropped";
    // This Ref was taken before the shutdown, so its turning null proves that the lobby runner
    // itself was destroyed and not just dropped by the facade.
    EXPECT_EQ(runner, nullptr) << "one runner shut down and destroyed";
    EXPECT_EQ(p.flow->Runner(), nullptr);
}

// A queued shutdown is skipped when the start it waited for has already reset the runner. Without
// that, the revision would go to 2 and a second reset would follow the first.
TEST_F(FusionRoomFlowTest, AQueuedShutdownDoesNothingWhenTheStartAlreadyResetTheRunner) {
    Phone& p = AddPhone("menu");
    ASSERT_TRUE(Ready(p));
    engine::WorldScope scope(*p.world);
    std::optional<tasks::TaskCompletionSource<bool>> go;
    engine::Ref<FusionRoomFlow> flow = p.flow;
    // A failing start resets the runner itself, inside its hold of the gate.
    auto start = p.flow->BeginRoomStart<bool>("Host|True|4|Fun", [&go, flow]() -> tasks::Task<bool> {
        go.emplace();
        // The coroutine takes the facade and the task as parameters because parameters are copied
        // into its frame. Captures would belong to the lambda object, which is gone by the time
        // the coroutine resumes.
        return [](engine::Ref<FusionRoomFlow> f, tasks::Task<bool> wait) -> tasks::Task<bool> {
            co_await wait;
            // Calls the routine directly, since the start already holds the gate. A queued request
            // from here would wait for the very start that is waiting for it.
            tasks::Task<void> reset = f->ShutdownRunnerRoutine(ShutdownReason::Ok, RunnerShutdownIntent::Normal);
            co_await reset;
            co_return false;
        }(flow, go->Task());
    }, false);
    // Lets the operation run, so that `go` holds a source before SetResult is called on it.
    sim.StepFrames(1);
    auto queued = p.flow->ShutdownRunnerInternal(true, ShutdownReason::Ok, RunnerShutdownIntent::Normal);
    go->SetResult(true);
    ASSERT_TRUE(Finish(queued));
    EXPECT_FALSE(start.Result());
    EXPECT_EQ(p.flow->RunnerShutdownRevision(), 1) << "one reset, by the start";
    // The start's reset read the queued request's flag.
    EXPECT_FALSE(p.flow->PreserveRecordForPendingShutdown());
    (void)p.flow->ShutdownRunner(false, ShutdownReason::Ok);
    sim.StepFrames(1);
    // The skip applies to that one queued request only; a new request moves the revision from 1 to
    // 2.
    EXPECT_EQ(p.flow->RunnerShutdownRevision(), 2) << "a later request resets again";
}

// The start is requested before the shutdown, but both wait behind the readiness check. The
// shutdown goes first, so the start does not build a room that is torn down at once.
TEST_F(FusionRoomFlowTest, AStartWaitingForTheGateLetsALaterShutdownGoFirst) {
    Phone& p = AddPhone("menu");
    // Keeps the authentication values from arriving, so the readiness check stays unfinished and
    // holds the gate.
    p.auth.hanging.emplace();
    engine::WorldScope scope(*p.world);
    auto readiness = p.flow->EnsureMainMenuNetworkReady();
    sim.StepFrames(1);
    std::vector<std::string> order;
    auto start = p.flow->BeginRoomStart<bool>("Client|Player|R", [&]() -> tasks::Task<bool> {
        // The revision read inside the operation gives the order: 1 means the shutdown had already
        // reset the runner, 0 would mean the start went first.
        order.push_back("start at revision " + std::to_string(p.flow->RunnerShutdownRevision()));
        return tasks::FromResult(true);
    }, false);
    auto shutdown = p.flow->ShutdownRunner(false, ShutdownReason::Ok);
    sim.StepFrames(2);
    EXPECT_TRUE(order.empty());
    EXPECT_FALSE(shutdown.IsCompleted());

    // Ends the readiness check, which frees the gate for the shutdown and then for the start.
    p.auth.hanging->SetResult(roomstest::FakeAuthentication::Values(1));
    ASSERT_TRUE(Finish(start));
    EXPECT_TRUE(readiness.Result());
    EXPECT_TRUE(shutdown.IsCompletedSuccessfully());
    EXPECT_EQ(order, (std::vector<std::string>{"start at revision 1"}));
}

// Readiness is refused at once while in a room, but when a shutdown is pending it waits and then
// succeeds with a new runner.
TEST_F(FusionRoomFlowTest, ReadinessAnswersFalseInARoomAndWaitsForAPendingShutdown) {
    Phone& p = AddPhone("host");
    ASSERT_TRUE(StartHost(p, "Fun", 4));
    engine::WorldScope scope(*p.world);
    auto inRoom = p.flow->EnsureMainMenuNetworkReady();
    sim.StepFrames(1);
    ASSERT_TRUE(inRoom.IsCompletedSuccessfully());
    EXPECT_FALSE(inRoom.Result());
    // StartHost used the static fake values and not this phone's factory, so a recorded call could
    // only come from the readiness check.
    EXPECT_TRUE(p.auth.calls.empty()) << "the room's runner is not touched";
    EXPECT_TRUE(p.flow->ShouldSuppressFullscreenAds()) << "in a room";

    // Requested together: the shutdown first, then a fresh lobby runner.
    auto leave = p.flow->ShutdownRunner(false, ShutdownReason::Ok);
    auto menu = p.flow->EnsureMainMenuNetworkReady();
    // Only the readiness task is waited for; that the shutdown is complete by then shows the
    // order.
    ASSERT_TRUE(Finish(menu));
    EXPECT_TRUE(leave.IsCompleted());
    EXPECT_TRUE(menu.Result());
    EXPECT_TRUE(p.flow->IsMainMenuNetworkReady());
    EXPECT_FALSE(p.flow->ShouldSuppressFullscreenAds());
    // The value without a room is 2, so the 4 of the room that was left is not carried over.
    EXPECT_EQ(p.flow->CurrentRoomMaxPlayers(), 2);
    EXPECT_EQ(p.flow->CurrentRoomName(), std::nullopt);
    EXPECT_EQ(p.flow->CurrentRoomGameState(), GameState::Lobby);
}

// Follows one room through in progress, ended and back to the lobby, and compares what the host
// sets, what the cloud holds and what a menu phone is shown.
TEST_F(FusionRoomFlowTest, TheHostPublishesItsStateAndOpenFlagAndTheListFollows) {
    Phone& host = AddPhone("host");
    Phone& menu = AddPhone("menu");
    LogCapture log(menu.world->logger());
    ASSERT_TRUE(StartHost(host, "Fun room", 4));
    ASSERT_TRUE(Ready(menu));
    // The frames give the host's change time to reach the cloud and the new list time to reach the
    // menu phone.
    sim.StepFrames(10);
    ASSERT_FALSE(menu.lists.empty());
    EXPECT_EQ(menu.lists.back(), (std::vector<std::string>{"Fun room"}));
    {
        engine::WorldScope scope(*menu.world);
        const auto& rooms = menu.flow->Sessions().AvailableRooms();
        ASSERT_EQ(rooms.size(), 1u);
        EXPECT_EQ(FusionRoomFlow::GetSessionAvailability(&rooms[0]), RoomEntryAvailability::Player());
        EXPECT_EQ(FusionRoomFlow::GetSessionGameplayMaxPlayers(&rooms[0]), 4);
        EXPECT_EQ(FusionRoomFlow::GetSessionMaxSpectators(&rooms[0]), 4);
    }

    // In progress: listed for spectators.
    {
        engine::WorldScope scope(*host.world);
        EXPECT_TRUE(host.flow->SetCurrentRoomGameState(GameState::GameInProgress));
        EXPECT_EQ(host.flow->CurrentRoomGameState(), GameState::GameInProgress);
    }
    sim.StepFrames(10);
    {
        engine::WorldScope scope(*menu.world);
        const auto& rooms = menu.flow->Sessions().AvailableRooms();
        ASSERT_EQ(rooms.size(), 1u);
        EXPECT_EQ(FusionRoomFlow::GetSessionAvailability(&rooms[0]), RoomEntryAvailability::Spectator());
        EXPECT_EQ(FusionRoomFlow::GetSessionGameState(&rooms[0]), GameState::GameInProgress);
    }

    // Ended: closed and never listed; back in the lobby: open and listed.
    {
        engine::WorldScope scope(*host.world);
        EXPECT_TRUE(host.flow->SetCurrentRoomGameState(GameState::GameEnded));
        // The host's own session shows the closed flag at once, before a frame is stepped.
        EXPECT_FALSE(host.flow->Runner()->SessionInfo().IsOpen());
    }
    sim.StepFrames(10);
    EXPECT_TRUE(menu.lists.back().empty());
    // A closed room is in no public list, so its record is read from the cloud itself.
    auto closed = simCloud.cloud().FindSession("Fun room");
    ASSERT_TRUE(closed.has_value());
    EXPECT_FALSE(closed->IsOpen);
    // GameEnded travels as the number 2; a peer that wrote another form would be read by the rules
    // tested further down.
    EXPECT_EQ(closed->Properties.at("GameState"), net::SessionProperty(2));
    EXPECT_EQ(closed->Properties.at("GameplayPlayerCount"), net::SessionProperty(1)) << "the host's own player";
    {
        engine::WorldScope scope(*host.world);
        EXPECT_TRUE(host.flow->SetCurrentRoomGameState(GameState::Lobby));
        EXPECT_TRUE(host.flow->Runner()->SessionInfo().IsOpen());
    }
    sim.StepFrames(10);
    EXPECT_EQ(menu.lists.back(), (std::vector<std::string>{"Fun room"}));

    // Nobody but the host publishes.
    engine::WorldScope scope(*menu.world);
    // A phone in the lobby gets false and its state stays Lobby, so a refused publication changes
    // nothing locally.
    EXPECT_FALSE(menu.flow->SetCurrentRoomGameState(GameState::GameEnded));
    EXPECT_EQ(menu.flow->CurrentRoomGameState(), GameState::Lobby);
}

// Fullness is treated differently by state: a full lobby is left out of the list, while a full
// match stays listed but cannot be entered.
TEST_F(FusionRoomFlowTest, AFullLobbyIsHiddenAndAFullMatchIsListedWithAWarning) {
    Phone& host = AddPhone("host");
    Phone& menu = AddPhone("menu");
    ASSERT_TRUE(StartHost(host, "Busy", 2));
    {
        engine::WorldScope scope(*host.world);
        net::SessionProperties full = FusionSessionDirectory::CreateGameStateProperties(GameState::Lobby);
        // The occupancy is written by hand, 2 players and no spectators, so the room of 2 counts
        // as full without a second phone joining.
        FusionSessionDirectory::AddOccupancyProperties(full, 2, 0);
        ASSERT_TRUE(host.flow->Runner()->SessionInfo().UpdateCustomProperties(full));
    }
    LogCapture log(menu.world->logger());
    ASSERT_TRUE(Ready(menu));
    sim.StepFrames(10);
    ASSERT_FALSE(menu.lists.empty());
    EXPECT_TRUE(menu.lists.back().empty());

    {
        engine::WorldScope scope(*host.world);
        net::SessionProperties full = FusionSessionDirectory::CreateGameStateProperties(GameState::GameInProgress);
        // Both limits are reached now: 2 of 2 players and 4 of 4 spectators. The room is listed
        // all the same because the match is in progress.
        FusionSessionDirectory::AddOccupancyProperties(full, 2, 4);
        ASSERT_TRUE(host.flow->Runner()->SessionInfo().UpdateCustomProperties(full));
    }
    sim.StepFrames(10);
    EXPECT_EQ(menu.lists.back(), (std::vector<std::string>{"Busy"}));
    // At least one, because the test does not fix how many list updates the ten frames bring.
    EXPECT_GE(log.Count(LogLevel::Warning, "Visible in-progress room is not spectatable."), 1);
    engine::WorldScope scope(*menu.world);
    EXPECT_EQ(FusionRoomFlow::GetSessionAvailability(&menu.flow->Sessions().AvailableRooms()[0]).Reason,
              RoomEntryAvailabilityReason::SpectatorSlotsFull);
}

TEST_F(FusionRoomFlowTest, ASignedInPhoneBecomesReadyAndListsRoomsWithTheirEntryRules) {
    Phone& host = AddPhone("host", true);
    Phone& menu = AddPhone("menu", true);
    LogCapture hostLog(host.world->logger());
    LogCapture menuLog(menu.world->logger());
    // The host goes through the lobby first because StartHost takes the verified values from the
    // lobby runner.
    ASSERT_TRUE(Ready(host));
    ASSERT_TRUE(StartHost(host, "Signed room", 4));
    ASSERT_TRUE(Ready(menu));
    sim.StepFrames(10);
    // Getting ready and listing rooms share one sign-in.
    EXPECT_EQ(menu.identity->CallCount(mobile::IdentityOperation::SignIn), 1);
    ASSERT_FALSE(menu.lists.empty());
    EXPECT_EQ(menu.lists.back(), (std::vector<std::string>{"Signed room"}));
    {
        engine::WorldScope scope(*menu.world);
        EXPECT_TRUE(FusionRoomFlow::IsSessionJoinable(&menu.flow->Sessions().AvailableRooms()[0]));
        EXPECT_FALSE(menu.flow->Runner()->AuthenticationValues().UserId.empty()) << "the cloud verified the token";
    }
    {
        engine::WorldScope scope(*host.world);
        ASSERT_TRUE(host.flow->SetCurrentRoomGameState(GameState::GameInProgress));
    }
    sim.StepFrames(10);
    engine::WorldScope scope(*menu.world);
    ASSERT_EQ(menu.flow->Sessions().AvailableRooms().size(), 1u);
    EXPECT_TRUE(FusionRoomFlow::IsSessionSpectatable(&menu.flow->Sessions().AvailableRooms()[0]));
    // The identity token's signature is in no log line, whole or in part
    // (the user id inside it is not a secret).
    const std::string token = menu.flow->Runner()->AuthenticationValues().AuthPostData.at("firebaseIdToken");
    // An identity token has three parts separated by dots; what follows the last dot is the
    // signature.
    const std::string mac = token.substr(token.rfind('.') + 1);
    // A short or empty signature would leave the search below with few or no pieces, and the test
    // would pass without checking anything.
    ASSERT_GE(mac.size(), 32u);
    // Looks for 12-character pieces taken every 6 characters, so for a 32-character signature they
    // start at 0, 6, 12 and 18. The overlap also catches a part of the signature that was cut at
    // an uneven place.
    for (const auto* log : {&hostLog, &menuLog})
        for (const auto& entry : log->Entries())
            for (std::size_t at = 0; at + 12 <= mac.size(); at += 6)
                EXPECT_FALSE(Text::Contains(entry.message, mac.substr(at, 12))) << entry.message;
}

TEST_F(FusionRoomFlowTest, ListedPropertiesWrittenByARealHostAreReadByTheEntryRules) {
    Phone& host = AddPhone("host");
    Phone& menu = AddPhone("menu");
    ASSERT_TRUE(StartHost(host, "Odd", 4));  // 4 players + 4 spectator places
    LogCapture log(menu.world->logger());
    ASSERT_TRUE(Ready(menu));
    struct Case {
        const char* label;
        net::SessionProperties properties;
        bool listed;
        RoomEntryAvailabilityReason reason;
    };
    using P = net::SessionProperty;
    using R = RoomEntryAvailabilityReason;
    // States may arrive as a name, boolean, number or number text: true and "1" both mean in
    // progress. "gameinprogress" and 5 match no state and are treated as a lobby. Counts are
    // compared with 4 places, so 9 spectators is full, " 3 " is read as 3 and leaves room, and
    // "many" does not block entry.
    const std::vector<Case> cases = {
        {"state by name", {{"GameState", P("GameInProgress")}, {"SpectatorCount", P(0)}}, true, R::AvailableAsSpectator},
        {"state by boolean", {{"GameState", P(true)}}, true, R::AvailableAsSpectator},
        {"state by number text", {{"GameState", P("1")}}, true, R::AvailableAsSpectator},
        {"spectators over the places", {{"GameState", P(1)}, {"SpectatorCount", P(9)}}, true, R::SpectatorSlotsFull},
        {"name in another case", {{"GameState", P("gameinprogress")}, {"GameplayPlayerCount", P(1)}}, true,
         R::AvailableAsPlayer},
        {"undefined state", {{"GameState", P(5)}}, true, R::AvailableAsPlayer},
        {"full lobby", {{"GameState", P(0)}, {"GameplayPlayerCount", P(4)}}, false, R::GameplaySlotsFull},
        {"count as text", {{"GameplayPlayerCount", P(" 3 ")}}, true, R::AvailableAsPlayer},
        {"unreadable count", {{"GameplayPlayerCount", P("many")}}, true, R::AvailableAsPlayer},
        {"ended", {{"GameState", P(2)}}, false, R::GameEnded},
    };
    for (const Case& c : cases) {
        {
            engine::WorldScope scope(*host.world);
            ASSERT_TRUE(host.flow->Runner()->SessionInfo().UpdateCustomProperties(c.properties)) << c.label;
        }
        sim.StepFrames(10);
        engine::WorldScope scope(*menu.world);
        ASSERT_FALSE(menu.lists.empty());
        // The room is the only one in the cloud, so the list holds either it or nothing.
        EXPECT_EQ(menu.lists.back().size(), c.listed ? 1u : 0u) << c.label;
        auto listed = simCloud.cloud().FindSession("Odd");
        ASSERT_TRUE(listed.has_value());
        // Built from the cloud's record, so the reason can be checked even for the two cases in
        // which the menu phone receives no room.
        const net::SessionInfo session = net::SessionInfo::FromData(*listed);
        EXPECT_EQ(FusionRoomFlow::GetSessionAvailability(&session).Reason, c.reason) << c.label;
        if (c.listed) {
            const auto& rooms = menu.flow->Sessions().AvailableRooms();
            ASSERT_EQ(rooms.size(), 1u) << c.label;
            EXPECT_EQ(FusionRoomFlow::GetSessionAvailability(&rooms[0]).Reason, c.reason) << c.label;
        }
    }
}

// The room state is spawned once by the host, read by a client and forgotten when the host shuts
// its runner down.
TEST_F(FusionRoomFlowTest, TheHostSpawnsOneRoomStateThatPeersReadAndAResetForgets) {
    Phone& host = AddPhone("host");
    Phone& client = AddPhone("client");
    LogCapture hostLog(host.world->logger());
    LogCapture clientLog(client.world->logger());
    const std::string longName = "غرفة الأصدقاء الكبيرة جدا للعب معا الليلة";  // 41 characters
    ASSERT_TRUE(StartHost(host, longName, 4, true));
    sim.StepFrames(5);
    ASSERT_NE(host.flow->RoomStateObject(), nullptr);
    EXPECT_EQ(hostLog.Count(LogLevel::Info, "Spawned synced room state."), 1);
    {
        engine::WorldScope scope(*host.world);
        // Asks for a second spawn by hand; the log count stays 1, so the call returns without
        // making another object.
        host.flow->SpawnRoomState(*host.flow->Runner());
        EXPECT_EQ(hostLog.Count(LogLevel::Info, "Spawned synced room state."), 1) << "one per room";
    }
    ASSERT_TRUE(JoinAsClient(client, longName));
    sim.StepFrames(20);
    RoomNetworkState* seen = nullptr;
    {
        engine::WorldScope scope(*client.world);
        // Only a spawned object may be read, as its properties throw before that, so others found
        // in the world are passed over.
        for (auto* state : client.world->FindObjectsOfType<RoomNetworkState>(true))
            if (state->IsSpawned()) seen = state;
    }
    ASSERT_NE(seen, nullptr);
    // The name is cut to 32 characters, not bytes. Arabic letters take two bytes each in UTF-8, so
    // a cut by bytes would leave about half as many.
    EXPECT_EQ(seen->RoomName(), Text::Left(longName, 32));
    EXPECT_EQ(Text::Length(seen->RoomName()), 32u);
    EXPECT_EQ(seen->RoomCode(), "");
    EXPECT_TRUE(seen->IsPublic());
    EXPECT_EQ(seen->MaxPlayers(), 4);
    EXPECT_EQ(client.flow->RoomStateObject(), nullptr) << "clients spawn nothing";
    // The joined player's slot reached the listing.
    EXPECT_EQ(simCloud.cloud().FindSession(longName)->Properties.at("GameplayPlayerCount"), net::SessionProperty(2));

    engine::WorldScope scope(*host.world);
    auto leave = host.flow->ShutdownRunner(false, ShutdownReason::Ok);
    // Nothing holds the gate, so the shutdown ends within the call and no frame is needed.
    ASSERT_TRUE(leave.IsCompleted());
    EXPECT_EQ(host.flow->RoomStateObject(), nullptr);
    EXPECT_EQ(host.flow->CurrentRoomMaxPlayers(), 2);
}

// Reading a networked property on an object that was never spawned throws, and the message names
// both the type and the property so that the wrong read can be found.
TEST_F(FusionRoomFlowTest, RoomStateCannotBeReadBeforeTheSpawn) {
    Phone& p = AddPhone("menu");
    engine::WorldScope scope(*p.world);
    // Added straight to a plain object, so it has no runner and no networked storage behind it.
    auto* state = p.world->CreateGameObject("Loose")->AddComponent<RoomNetworkState>();
    try {
        (void)state->RoomName();
        FAIL() << "no throw";
    } catch (const InvalidOperationException& e) {
        EXPECT_TRUE(Text::Contains(e.Message(), "RoomNetworkState")) << e.Message();
        EXPECT_TRUE(Text::Contains(e.Message(), "RoomName")) << e.Message();
    }
}

TEST_F(FusionRoomFlowTest, PostMatchSpectatorCleanupIsHostOnlyOneShotAndMovable) {
    Phone& host = AddPhone("host");
    Phone& menu = AddPhone("menu");
    {
        engine::WorldScope scope(*menu.world);
        menu.flow->ScheduleLateJoinSpectatorCleanup();
        EXPECT_FALSE(menu.flow->IsPostMatchSpectatorCleanupPending()) << "no runner";
    }
    ASSERT_TRUE(Ready(menu));
    {
        engine::WorldScope scope(*menu.world);
        menu.flow->ScheduleLateJoinSpectatorCleanup();
        EXPECT_FALSE(menu.flow->IsPostMatchSpectatorCleanupPending()) << "not a host";
    }
    ASSERT_TRUE(StartHost(host, "Fun", 4));
    engine::WorldScope scope(*host.world);
    // The delay restarts with each call. The second call comes at 0.6 seconds, the clean-up is
    // still pending at 1.2, when the first due time would have passed, and it has run by 1.7.
    host.flow->ScheduleLateJoinSpectatorCleanup();
    sim.Step(0.6);
    host.flow->ScheduleLateJoinSpectatorCleanup();  // moves the due time
    sim.Step(0.6);
    EXPECT_TRUE(host.flow->IsPostMatchSpectatorCleanupPending());
    sim.Step(0.5);
    EXPECT_FALSE(host.flow->IsPostMatchSpectatorCleanupPending());

    host.flow->ScheduleLateJoinSpectatorCleanup();
    (void)host.flow->ShutdownRunner(false, ShutdownReason::Ok);
    EXPECT_FALSE(host.flow->IsPostMatchSpectatorCleanupPending()) << "a runner reset clears it";
}

// The clean-up removes the match's late spectators only if the room is back
// in the lobby when it falls due; in any other state it is dropped.
TEST_F(FusionRoomFlowTest, PostMatchSpectatorCleanupRemovesLateSpectatorsOnlyBackInTheLobby) {
    // The phones and rooms of the first pass stay in the cloud during the second, so their names
    // include the state to keep them apart.
    for (GameState due : {GameState::Lobby, GameState::GameEnded}) {
        Phone& host = AddPhone("host " + ToString(due));
        Phone& watcher = AddPhone("watcher " + ToString(due));
        const std::string room = "Match " + ToString(due);
        ASSERT_TRUE(StartHost(host, room, 4, true));
        {
            engine::WorldScope scope(*host.world);
            ASSERT_TRUE(host.flow->SetCurrentRoomGameState(GameState::GameInProgress));
        }
        // Joins after the match has begun, which makes this spectator a late one.
        ASSERT_TRUE(JoinAsClient(watcher, room, RoomJoinMode::Spectator));
        sim.StepFrames(20);
        LogCapture log(host.world->logger());
        engine::WorldScope scope(*host.world);
        ASSERT_EQ(host.flow->Players()->CountSlots(RoomJoinMode::Spectator), 1) << ToString(due);

        // Scheduled during the match, before the state changes, to show that the state is judged
        // when the clean-up falls due and not when it is requested.
        host.flow->ScheduleLateJoinSpectatorCleanup();
        ASSERT_TRUE(host.flow->SetCurrentRoomGameState(due));
        // Just longer than the delay, so the clean-up has come due in both passes.
        sim.Step(1.1);
        EXPECT_FALSE(host.flow->IsPostMatchSpectatorCleanupPending());
        const bool removed = due == GameState::Lobby;
        EXPECT_EQ(host.flow->Players()->CountSlots(RoomJoinMode::Spectator), removed ? 0 : 1) << ToString(due);
        // The capture is made anew in each pass, so the message from the Lobby pass is not counted
        // in the GameEnded one.
        EXPECT_EQ(log.Count(LogLevel::Info, "late spectator(s) after the room returned to lobby."), removed ? 1 : 0);
        // The slot is freed on the host at once, but the new count needs some frames to reach the
        // cloud's record.
        sim.StepFrames(5);
        EXPECT_EQ(simCloud.cloud().FindSession(room)->Properties.at("SpectatorCount"),
                  net::SessionProperty(removed ? 0 : 1))
            << ToString(due);
    }
}

TEST_F(FusionRoomFlowTest, TheCustomAuthenticationResponseNeverLogsTokens) {
    Phone& p = AddPhone("menu");
    engine::WorldScope scope(*p.world);
    LogCapture log(p.world->logger());
    // Creates a runner without connecting, which is enough because the callback is called
    // directly.
    engine::Ref<net::NetworkRunner> runner = &p.flow->RunnerLifecycle()->EnsureRunner();
    // Two keys contain "token" in different letter case and neither appears in the log line, while
    // UserId does. The match is thus on part of the key and ignores case.
    p.flow->OnCustomAuthenticationResponse(*runner, {{"firebaseIdToken", "secret-1"},
                                                     {"TOKEN_x", "secret-2"},
                                                     {"UserId", "user-7"}});
    // An empty response takes a separate path with its own message, so the log tells it apart from
    // one whose values were held back.
    p.flow->OnCustomAuthenticationResponse(*runner, {});
    for (const auto& entry : log.Entries()) {
        EXPECT_FALSE(Text::Contains(entry.message, "secret")) << entry.message;
    }
    EXPECT_EQ(log.Count(LogLevel::Info, "Platform=Headless, AppId=local, Values=[UserId=user-7]."), 1);
    EXPECT_EQ(log.Count(LogLevel::Info, "[FusionRoomFlow] Custom authentication response carried no data."), 1);
}

// A refresh that cannot reach the lobby still publishes one empty list, so a listener waiting for
// an answer gets one.
TEST_F(FusionRoomFlowTest, RefreshingWithoutALobbyWarnsAndStillPublishes) {
    Phone& p = AddPhone("menu");
    // Makes the authentication values fail, so the phone cannot enter the lobby that the refresh
    // needs.
    p.auth.failure = std::make_exception_ptr(TimeoutException("Firebase ID token timed out after 30 seconds."));
    LogCapture log(p.world->logger());
    {
        engine::WorldScope scope(*p.world);
        p.flow->RefreshPublicRooms();
    }
    sim.StepFrames(5);
    EXPECT_EQ(log.Count(LogLevel::Warning, "Cannot refresh public rooms because the session lobby is not ready."), 1);
    // Exactly one list: the failure does not publish again on the frames that follow.
    ASSERT_EQ(p.lists.size(), 1u);
    EXPECT_TRUE(p.lists[0].empty());
}

TEST_F(FusionRoomFlowTest, DestroyingTheFacadeDisposesItsRunnerAndClearsTheInstance) {
    Phone& p = AddPhone("menu");
    ASSERT_TRUE(Ready(p));
    engine::WorldScope scope(*p.world);
    // The runner and the lifecycle are taken first, because the facade cannot be asked for them
    // once it is destroyed.
    engine::Ref<net::NetworkRunner> runner = p.flow->Runner();
    std::shared_ptr<FusionRunnerLifecycle> lifecycle = p.flow->RunnerLifecycle();
    // Destroys within the call, so the checks below need no frame and would show clean-up that was
    // left for later.
    engine::DestroyImmediate(p.flow->gameObject());
    EXPECT_EQ(FusionRoomFlow::Instance(), nullptr);
    EXPECT_TRUE(lifecycle->IsDisposed());
    // Either outcome will do. The null test must come first, since a destroyed runner cannot be
    // asked whether it is shut down.
    EXPECT_TRUE(runner == nullptr || runner->IsShutdown());
}

}  // namespace
}  // namespace hs
