/*
 * Checks the network runner from start to shutdown by playing whole rooms in simulated time and
 * comparing what each peer's Counter and Recorder logged. A typical test builds a room, acts on
 * one peer inside that peer's WorldScope, steps frames so that messages and snapshots can travel,
 * and then looks at the other peers. Hand-encoded messages sent over a plain cloud connection play
 * a member that ignores the rules, and link faults, pauses and dropped connections play a bad
 * network. Expected player numbers follow the join order, with the host as player 1.
 */
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <set>

#include "NetFixture.h"
#include "platform/core/Log.h"
#include "platform/mobile/IdentityServiceHeadless.h"
#include "platform/net/NetworkCharacterController.h"
#include "platform/physics/Physics.h"
#include "platform/tasks/FireAndForget.h"

namespace hs::net::fixture {
namespace {

using engine::WorldScope;

class NetworkRunnerTest : public NetFixture {};

TEST_F(NetworkRunnerTest, HostAndClientsStartJoinByNameAndAreRefusedByName) {
    auto room = Room(2);
    Peer &host = *room[0], &a = *room[1], &b = *room[2];

    EXPECT_TRUE(host.runner->IsServer());
    EXPECT_EQ(host.runner->LocalPlayer(), PlayerRef{1});
    EXPECT_EQ(a.runner->LocalPlayer(), PlayerRef{2});
    EXPECT_EQ(b.runner->LocalPlayer(), PlayerRef{3});
    EXPECT_TRUE(a.runner->IsClient());
    EXPECT_TRUE(a.runner->IsConnectedToServer());
    EXPECT_EQ(a.runner->CurrentConnectionType(), ConnectionType::Relayed);
    EXPECT_EQ(host.runner->SessionInfo().PlayerCount(), 3);
    EXPECT_EQ(a.runner->SessionInfo().Name(), "Room");
    EXPECT_EQ(host.recorder.joined, (std::vector<PlayerRef>{PlayerRef{1}, PlayerRef{2}, PlayerRef{3}}));
    // Two requests, one from each client. The host's own start raises none, although its player
    // does appear in the joined list above.
    EXPECT_EQ(host.recorder.requestTokens, (std::vector<Bytes>{Bytes(18, 2), Bytes(18, 2)}));

    // The host's own player answers like any other, with the token it started with.
    EXPECT_TRUE(host.runner->IsPlayerCommitted(PlayerRef{1}));
    EXPECT_EQ(host.runner->GetPlayerConnectionToken(PlayerRef{1}), Bytes(18, 1));
    EXPECT_EQ(host.runner->GetPlayerConnectionToken(PlayerRef{3}), Bytes(18, 2));
    // Only the host holds the tokens, so a client asking for one gets an empty answer.
    EXPECT_FALSE(a.runner->GetPlayerConnectionToken(PlayerRef{1}));

    Peer& duplicate = AddPeer("duplicate");
    auto result = StartHost(duplicate);
    EXPECT_FALSE(result.Ok);
    EXPECT_EQ(result.ShutdownReason, ShutdownReason::GameIdAlreadyExists);
    EXPECT_TRUE(duplicate.runner->IsShutdown());
    // A start that fails is told through its result alone. The runner ends up shut down, but
    // OnShutdown is not raised, so a caller does not handle the same failure twice.
    EXPECT_TRUE(duplicate.recorder.shutdowns.empty());

    Peer& lost = AddPeer("lost");
    result = StartClient(lost, "Nowhere");
    EXPECT_EQ(result.ShutdownReason, ShutdownReason::GameNotFound);
    EXPECT_NE(ToString(result.ShutdownReason).find("GameNotFound"), std::string::npos);
    // The number is pinned along with the name, so reordering the enum fails here even though the
    // code still compiles.
    EXPECT_EQ(static_cast<int>(ShutdownReason::GameNotFound), 6);
}

TEST_F(NetworkRunnerTest, RefusedJoinAndRefusedStartGiveTheirReasons) {
    Peer& host = AddPeer("host");
    ASSERT_TRUE(StartHost(host).Ok);
    // Set only after the host's own start. From here the host's recorder answers each join request
    // with Refuse.
    host.recorder.refuse = true;
    Peer& refused = AddPeer("refused");
    auto result = StartClient(refused);
    EXPECT_EQ(result.ShutdownReason, ShutdownReason::ConnectionRefused);
    EXPECT_TRUE(refused.runner->IsShutdown());

    // Armed after the refused client's attempt, because the refusal applies to the next start
    // whoever makes it.
    cloud().RefuseNextStart(ShutdownReason::CustomAuthenticationFailed);
    Peer& other = AddPeer("other");
    result = StartHost(other, "Other");
    EXPECT_FALSE(result.Ok);
    EXPECT_EQ(result.ShutdownReason, ShutdownReason::CustomAuthenticationFailed);
    EXPECT_FALSE(cloud().FindSession("Other"));
}

// Gives keys prefix0, prefix1 and so on, each holding its index: a count of 3 yields p0 = 0, p1 =
// 1, p2 = 2. A different prefix gives keys that do not overlap, which lets a test add properties
// rather than overwrite them.
SessionProperties ManyProperties(int count, const std::string& prefix = "p") {
    SessionProperties properties;
    for (int i = 0; i < count; ++i) properties[prefix + std::to_string(i)] = i;
    return properties;
}

// What a start's awaiting chain and the runner's callbacks see, in order.
struct StartOrder final : INetworkRunnerCallbacks {
    std::vector<std::string> events;
    void OnSceneLoadStart(NetworkRunner&) override { events.push_back("load start"); }
    void OnSceneLoadDone(NetworkRunner&) override { events.push_back("load done"); }
    void OnPlayerJoined(NetworkRunner&, PlayerRef p) override { events.push_back("joined " + p.ToString()); }
};

// A hop in between, as the game's flows reach a runner through their own layers.
tasks::Task<StartGameResult> Forward(tasks::Task<StartGameResult> start) {
    // The task is a by-value parameter, so the coroutine's frame keeps it alive while suspended
    // here.
    StartGameResult result = co_await start;
    co_return result;
}

// Logs the outcome of a start into the same list as the runner's callbacks, so that one sequence
// shows which came first. The coroutine keeps the order and runner pointers across its
// suspensions, so both must live until it has finished.
tasks::Task<void> AwaitStart(tasks::Task<StartGameResult> start, StartOrder* order, NetworkRunner* runner,
                             bool shutDown) {
    StartGameResult result = co_await Forward(std::move(start));
    order->events.push_back(result.Ok ? "started" : "failed");
    if (shutDown) {
        // Shuts down from within the continuation of the start itself, before the runner has gone
        // on to load the scene.
        tasks::Task<void> ended = runner->Shutdown(false);
        co_await ended;
    }
}

TEST_F(NetworkRunnerTest, AStartsAwaitersRunBeforeTheSessionsSceneLoads) {
    Peer& base = AddPeer("base");
    ASSERT_TRUE(StartHost(base).Ok);
    {
        WorldScope scope(*base.world);
        // Marks the shared room with a score of 7. A client that joins it must show 7, while a
        // peer hosting its own room shows the untouched 0, so the check at the end of the loop
        // tells replicated state from a freshly built scene object.
        base.SceneCounter()->NetWrite().Score = 7;
    }
    struct Case {
        GameMode mode;
        bool shutDownOnStart;
        std::vector<std::string> expected;
    };
    // The hosting cases use a room of their own and see one join. The client that stays enters the
    // base room, where the host is already player 1, so it hears of player 1 and then of itself as
    // player 2.
    const std::vector<Case> cases{
        {GameMode::Host, false, {"started", "load start", "load done", "joined [Player:1]"}},
        {GameMode::Client, false, {"started", "load start", "load done", "joined [Player:1]", "joined [Player:2]"}},
        // Shut down by the awaiter: no scene, and nothing the cloud sent after the reply.
        {GameMode::Host, true, {"started"}},
        {GameMode::Client, true, {"started"}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(n);
        Peer& peer = AddPeer("peer" + std::to_string(n));
        StartOrder order;
        peer.runner->AddCallbacks(&order);
        {
            WorldScope scope(*peer.world);
            auto args = Args(c.mode, c.mode == GameMode::Host ? "Own" + std::to_string(n) : "Room");
            tasks::FireAndForget(AwaitStart(peer.runner->StartGame(std::move(args)), &order, peer.runner, c.shutDownOnStart),
                          "start");
        }
        // Waits for the first event only. The ten frames after it give the scene load and the
        // joins time to follow, or, in the shutdown cases, time to appear when they must not.
        EXPECT_TRUE(sim.RunUntil([&] { return !order.events.empty(); }, 5));
        Frames();
        EXPECT_EQ(order.events, c.expected);
        EXPECT_EQ(peer.runner->IsShutdown(), c.shutDownOnStart);
        Counter* placed = peer.SceneCounter();
        if (c.shutDownOnStart) {
            EXPECT_EQ(placed, nullptr);
        } else if (placed != nullptr) {
            EXPECT_EQ(placed->spawned, 1);
            EXPECT_EQ(placed->Net().Score, c.mode == GameMode::Host ? 0 : 7);
        } else {
            ADD_FAILURE() << "the scene's object is not spawned";
        }
        // The runner lives on in the fixture, but order ends with this pass of the loop, so its
        // address has to be taken out first.
        peer.runner->RemoveCallbacks(&order);
        ++n;
    }
}

TEST_F(NetworkRunnerTest, StartsBeyondTheCloudsLimitsAreRefusedAtOnce) {
    AuthenticationValues longToken;
    longToken.AuthType = CustomAuthenticationType::Custom;
    longToken.AuthPostData = {{"firebaseIdToken", std::string(cloud::MaxTextBytes + 1, 'x')}};
    struct Case {
        const char* name;
        std::function<void(StartGameArgs&)> change;
    };
    // Each case goes over a single limit by one byte or one property and leaves the other
    // arguments valid, so a refusal can only come from that limit.
    std::vector<Case> cases{
        {"session name", [](StartGameArgs& a) { a.SessionName = std::string(cloud::MaxNameBytes + 1, 'n'); }},
        {"properties", [](StartGameArgs& a) { a.SessionProperties = ManyProperties(cloud::MaxProperties + 1); }},
        {"connection token", [](StartGameArgs& a) { a.ConnectionToken = Bytes(cloud::MaxTokenBytes + 1, 1); }},
        {"identity token", [&](StartGameArgs& a) { a.AuthValues = longToken; }},
    };
    Peer& host = AddPeer("host");
    for (const auto& c : cases) {
        auto args = Args(GameMode::Host);
        c.change(args);
        // The same runner is used for each case and once more after the loop. That works only
        // because a refusal for bad arguments leaves the runner unstarted, unlike a refusal by the
        // cloud, which shuts it down.
        auto result = Start(host, args);
        EXPECT_EQ(result.ShutdownReason, ShutdownReason::InvalidArguments) << c.name;
        EXPECT_FALSE(host.runner->IsShutdown()) << c.name;  // nothing was started
    }
    {
        WorldScope scope(*host.world);
        auto lobby = host.runner->JoinSessionLobby(SessionLobby::ClientServer, {}, longToken);
        // No frame has been stepped since the call, so a completed task proves that the refusal
        // was decided locally without asking the cloud.
        ASSERT_TRUE(lobby.IsCompleted());
        EXPECT_EQ(lobby.Result().ShutdownReason, ShutdownReason::InvalidArguments);
        // The oversized values must not be kept either, or a later start on this runner could
        // carry them along.
        EXPECT_FALSE(host.runner->HasAuthenticationValues());
    }
    EXPECT_TRUE(StartHost(host).Ok);
}

TEST_F(NetworkRunnerTest, SessionChangesBeyondTheLimitsAreRefusedAndChangeNothing) {
    Peer& host = AddPeer("host");
    auto args = Args(GameMode::Host);
    // One below the limit leaves room for exactly one new key, which sets up both the refused and
    // the accepted change below.
    args.SessionProperties = ManyProperties(cloud::MaxProperties - 1);
    ASSERT_TRUE(Start(host, args).Ok);
    LogCapture capture(host.world->logger());
    {
        WorldScope scope(*host.world);
        auto& session = host.runner->SessionInfo();
        // Two new keys would make one more than the limit. The change is refused as a whole: if q0
        // had been stored, the session would already be full.
        EXPECT_FALSE(session.UpdateCustomProperties(ManyProperties(2, "q")));
        EXPECT_FALSE(session.UpdateCustomProperties({{std::string(cloud::MaxNameBytes + 1, 'k'), 1}}));
        // p0 exists and is only overwritten, so just q0 counts as new and the total lands exactly
        // on the limit.
        EXPECT_TRUE(session.UpdateCustomProperties({{"p0", 7}, {"q0", 1}}));  // one more fits
        EXPECT_EQ(session.Properties().size(), cloud::MaxProperties);
    }
    Frames();
    EXPECT_EQ(capture.Count(LogLevel::Warning, "Refused a session change"), 2);
    // Reads the cloud's own copy, to show that the accepted change was sent on and the refused
    // ones left no trace there.
    auto inCloud = cloud().FindSession("Room");
    ASSERT_TRUE(inCloud);
    EXPECT_EQ(inCloud->Properties.size(), cloud::MaxProperties);
    EXPECT_EQ(inCloud->Properties.at("p0").AsInt(), 7);
}

TEST_F(NetworkRunnerTest, LobbyRunnerSeesSessionListsWithPropertiesAndFlags) {
    Peer& lobby = AddPeer("lobby");
    Peer& host = AddPeer("host");
    tasks::Task<StartGameResult> joined;
    {
        WorldScope scope(*lobby.world);
        joined = lobby.runner->JoinSessionLobby(SessionLobby::ClientServer);
    }
    Frames();
    ASSERT_TRUE(joined.IsCompleted());
    EXPECT_TRUE(joined.Result().Ok);
    EXPECT_TRUE(lobby.runner->IsInSessionLobby());

    auto args = Args(GameMode::Host);
    args.SessionProperties = {{"GameState", 0}};
    ASSERT_TRUE(Start(host, args).Ok);
    // The fatal checks come before back() and [0], which must not be used on an empty vector.
    ASSERT_FALSE(lobby.recorder.lists.empty());
    ASSERT_EQ(lobby.recorder.lists.back().size(), 1u);
    EXPECT_EQ(lobby.recorder.lists.back()[0].Properties().at("GameState").AsInt(), 0);

    {
        WorldScope scope(*host.world);
        EXPECT_TRUE(host.runner->SessionInfo().UpdateCustomProperties({{"GameState", 1}}));
        // Called with an argument, IsOpen sets the flag, and without one it reads it. Closing
        // keeps the session in the list but bars new members.
        host.runner->SessionInfo().IsOpen(false);
    }
    Frames();
    const SessionInfo& listed = lobby.recorder.lists.back()[0];
    EXPECT_EQ(listed.Properties().at("GameState").AsInt(), 1);
    EXPECT_FALSE(listed.IsOpen());
    EXPECT_EQ(listed.MaxPlayers(), 4);

    // The lobby runner starts a room on the same runner; a closed session refuses it.
    EXPECT_EQ(StartClient(lobby).ShutdownReason, ShutdownReason::GameClosed);
}

TEST_F(NetworkRunnerTest, LateJoinerHasEveryObjectWithItsStateBeforeSpawned) {
    Peer& host = AddPeer("host");
    ASSERT_TRUE(StartHost(host).Ok);
    NetworkObject* spawned;
    {
        WorldScope scope(*host.world);
        // The callback fills in the state before Spawned runs, which is why the host's own Counter
        // already sees 5 at spawn. The input authority is given to player 2 before anybody holds
        // that number, and the late joiner then receives it.
        spawned = host.runner->Spawn(counterPrefab, Vector3{1, 2, 3}, Quaternion::identity, PlayerRef{2},
                                     [](NetworkRunner&, NetworkObject& o) {
                                         auto& s = o.gameObject()->GetComponent<Counter>()->NetWrite();
                                         s.Name = "A very long name, longer than sixteen";
                                         s.Score = 5;
                                     });
    }
    ASSERT_NE(spawned, nullptr);
    Counter* hostCounter = spawned->gameObject()->GetComponent<Counter>();
    EXPECT_EQ(hostCounter->spawned, 1);
    EXPECT_EQ(hostCounter->scoreAtSpawn, 5);
    // Lets the spawn become old news, so the joiner has to get the object from the current state
    // rather than from having been there when it was made.
    Frames(30);

    Peer& late = AddPeer("late");
    ASSERT_TRUE(StartClient(late).Ok);
    Counter* copy = late.CounterOf(spawned->Id());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->spawned, 1);
    EXPECT_EQ(copy->nameAtSpawn, "A very long name");  // cut to 16 characters
    EXPECT_EQ(copy->scoreAtSpawn, 5);
    EXPECT_TRUE(copy->HasInputAuthority());
    EXPECT_FALSE(copy->HasStateAuthority());
    // State that arrives together with the object is its starting point, not a change, so the
    // callback stays silent on the new copy.
    EXPECT_EQ(copy->scoreChanges, 0);
    EXPECT_EQ(copy->transform()->position(), (Vector3{1, 2, 3}));
    spawned->transform()->SetPosition(Vector3{4, 5, 6});  // the host moves it; the copy follows
    Frames(3);
    EXPECT_EQ(copy->transform()->position(), (Vector3{4, 5, 6}));

    // The scene's placed object has the same id on both and spawned once.
    ASSERT_NE(late.SceneCounter(), nullptr);
    EXPECT_EQ(late.SceneCounter()->Object()->Id(), host.SceneCounter()->Object()->Id());
    EXPECT_EQ(late.SceneCounter()->spawned, 1);
    EXPECT_EQ(host.SceneCounter()->spawned, 1);

    // The id is taken before the despawn, since the object must not be read afterwards.
    NetworkId id = spawned->Id();
    {
        WorldScope scope(*host.world);
        host.runner->Despawn(spawned);
    }
    Frames();
    EXPECT_EQ(late.runner->FindObject(id), nullptr);
    EXPECT_EQ(host.runner->FindObject(id), nullptr);
}

// A client without an object's template says so once per object, however
// many states repeat it, and places it once the template is there.
TEST_F(NetworkRunnerTest, AnObjectAClientCannotPlaceIsReportedOnceAndPlacedLater) {
    auto room = Room(1);
    Peer &host = *room[0], &a = *room[1];
    // Swaps in an empty table for this client only, after it has joined. The host can still spawn
    // the prefab, but this client cannot turn the reference into an object.
    NetworkTemplateTable::Install(*a.world, std::make_shared<NetworkTemplateTable>());
    LogCapture capture(a.world->logger());
    const NetworkId first = SpawnCounter(host);
    auto warnings = [&] { return capture.Count(LogLevel::Warning, "Cannot place networked object"); };
    for (int i = 0; i < 30; ++i) {
        {
            WorldScope scope(*host.world);
            // A new score on each frame keeps the host sending changed state about the object.
            // Thirty such frames must still give a single warning.
            host.CounterOf(first)->NetWrite().Score = i;
        }
        Frames(1);
    }
    EXPECT_EQ(a.CounterOf(first), nullptr);
    EXPECT_EQ(warnings(), 1);

    const NetworkId second = SpawnCounter(host);
    Frames(30);
    EXPECT_EQ(warnings(), 2);
    // The full stop in the searched text ends the number; without it, "object 3" would also match
    // "object 31".
    EXPECT_EQ(capture.Count(LogLevel::Warning, "object " + std::to_string(second) + "."), 1);

    // Nothing is spawned again here: the client keeps trying the objects it could not place and
    // succeeds as soon as the template can be found.
    NetworkTemplateTable::Install(*a.world, templates);
    Frames();
    EXPECT_NE(a.CounterOf(first), nullptr);
    EXPECT_NE(a.CounterOf(second), nullptr);
    EXPECT_EQ(warnings(), 2);
}

TEST_F(NetworkRunnerTest, HostWriteReachesClientsWithOneChangeCallbackAndClientWritesAreRefused) {
    auto room = Room(2);
    Peer &host = *room[0], &a = *room[1], &b = *room[2];
    Counter* onHost = host.SceneCounter();
    {
        WorldScope scope(*host.world);
        onHost->NetWrite().Score = 9;
    }
    Frames();
    for (Peer* p : {&host, &a, &b}) {
        Counter* c = p->SceneCounter();
        EXPECT_EQ(c->Net().Score, 9) << p->world->name();
        // The host is in this list too, so a write raises the change callback on the writing peer
        // as well. Going from 0 to 9 is one change, however many snapshots repeat the 9.
        EXPECT_EQ(c->scoreChanges, 1) << p->world->name();
    }

    LogCapture capture(a.world->logger());
    {
        WorldScope scope(*a.world);
        // On a client the returned state can be written to, but the write goes nowhere: the copy
        // still reads 9 afterwards and a warning is logged.
        a.SceneCounter()->NetWrite().Score = 100;
    }
    Frames();
    EXPECT_EQ(a.SceneCounter()->Net().Score, 9);
    EXPECT_EQ(onHost->Net().Score, 9);
    EXPECT_EQ(capture.Count(LogLevel::Warning, "no state authority"), 1);
    EXPECT_EQ(a.SceneCounter()->ticks, 0);  // only the host simulates
    EXPECT_GT(onHost->ticks, 0);
}

TEST_F(NetworkRunnerTest, InputAuthorityMovesOnlyByTheHostAndTellsTheOwners) {
    auto room = Room(2);
    Peer &host = *room[0], &a = *room[1], &b = *room[2];
    NetworkId id = SpawnCounter(host, PlayerRef{2});
    Frames();
    // The counters report a change of owner during an object's life. A copy that appears already
    // owned by its player starts at zero.
    EXPECT_EQ(a.CounterOf(id)->gained, 0);  // not for the authority it was spawned with
    {
        WorldScope scope(*b.world);
        b.runner->FindObject(id)->AssignInputAuthority(PlayerRef{3});  // refused on a client
    }
    {
        WorldScope scope(*host.world);
        // Moves the authority from player 2 to player 3. Each client compares the new owner with
        // its own number, so a logs one loss and b one gain.
        host.runner->FindObject(id)->AssignInputAuthority(PlayerRef{3});
    }
    Frames();
    EXPECT_EQ(a.CounterOf(id)->lost, 1);
    EXPECT_EQ(b.CounterOf(id)->gained, 1);
    EXPECT_TRUE(b.CounterOf(id)->HasInputAuthority());
    EXPECT_FALSE(a.CounterOf(id)->HasInputAuthority());
    EXPECT_EQ(host.runner->FindObject(id)->InputAuthority(), PlayerRef{3});
}

TEST_F(NetworkRunnerTest, StateBeforeSpawnIsAnInvalidOperation) {
    Peer& host = AddPeer("host");
    WorldScope scope(*host.world);
    engine::GameObject* go = host.world->CreateGameObject("Loose");
    Counter* c = go->AddComponent<Counter>();
    // The component was added by hand and never spawned, so it has no networked state behind it.
    // Reading throws instead of returning default values that could pass for real ones.
    EXPECT_THROW(c->Net(), InvalidOperationException);
}

TEST_F(NetworkRunnerTest, RpcsFollowTheirSourceAndTargetRules) {
    auto room = Room(2);
    Peer &host = *room[0], &a = *room[1], &b = *room[2];
    NetworkId id = SpawnCounter(host, PlayerRef{2});
    Frames();
    {
        WorldScope scope(*host.world);
        host.CounterOf(id)->RPC_HostToAll(7);
        host.CounterOf(id)->RPC_HostToPlayer(PlayerRef{3}, 8);
    }
    // Checked before any frame is stepped. The 8 is missing because RPC_HostToPlayer named player
    // 3, and the host is player 1.
    EXPECT_EQ(host.CounterOf(id)->received, std::vector<int>{7});  // ran at once in the caller
    Frames();
    EXPECT_EQ(a.CounterOf(id)->received, std::vector<int>{7});
    EXPECT_EQ(b.CounterOf(id)->received, (std::vector<int>{7, 8}));

    // An RPC sent right after the spawn reaches the new copies after their Spawned.
    NetworkId fresh;
    {
        WorldScope scope(*host.world);
        NetworkObject* o = host.runner->Spawn(counterPrefab);
        fresh = o->Id();
        // Sent in the same scope as the spawn, before any client has heard of the object. The call
        // must wait for the copy to exist and must not be lost.
        o->gameObject()->GetComponent<Counter>()->RPC_HostToAll(4);
    }
    Frames();
    ASSERT_NE(a.CounterOf(fresh), nullptr);
    EXPECT_EQ(a.CounterOf(fresh)->received, std::vector<int>{4});
    EXPECT_EQ(a.CounterOf(fresh)->spawned, 1);
    // ... and after the writes the host made before the call.
    {
        WorldScope scope(*host.world);
        host.CounterOf(fresh)->NetWrite().Score = 8;
        host.CounterOf(fresh)->RPC_HostToAll(5);
    }
    Frames();
    // The 4 was sent while the score was still 0 and the 5 after it was set to 8. Reading 0 for
    // the second would mean that the call had overtaken the state written before it.
    EXPECT_EQ(a.CounterOf(fresh)->scoreAtRpc, (std::vector<int>{0, 8}));

    LogCapture capture(b.world->logger());
    {
        WorldScope scope(*a.world);
        a.CounterOf(id)->RPC_OwnerToHost(1);  // a has the input authority
    }
    {
        WorldScope scope(*b.world);
        b.CounterOf(id)->RPC_OwnerToHost(2);  // b does not: not sent
        b.CounterOf(id)->RPC_HostToAll(3);
    }
    Frames();
    // Only the call from the owner arrives, tagged with its sender, player 2.
    EXPECT_EQ(host.CounterOf(id)->toHost, (std::vector<std::pair<PlayerRef, int>>{{PlayerRef{2}, 1}}));
    EXPECT_EQ(a.CounterOf(id)->received, std::vector<int>{7});
    // Both of b's calls break a source rule: the first needs the input authority, the second the
    // state authority. They are stopped and logged on the caller's side and never reach the host.
    EXPECT_EQ(capture.Count(LogLevel::Warning, "not its source"), 2);
}

TEST_F(NetworkRunnerTest, ForgedRpcFromAClientIsDroppedByTheHost) {
    Peer& host = AddPeer("host");
    ASSERT_TRUE(StartHost(host).Ok);
    // The placed scene object is used because it exists on the host without a spawn, and the
    // joining connection holds no authority over it.
    NetworkId id = host.SceneCounter()->Object()->Id();

    // A modified client speaks the protocol by hand.
    auto rogue = cloud().Connect();
    cloud::StartSession join;
    join.SessionName = "Room";
    join.ConnectionToken = Bytes(18, 3);
    rogue->Send(Channel::Reliable, cloud::Encode(join));
    Frames();
    LogCapture capture(host.world->logger());
    // Wraps an encoded call in a relay message as a runner would, but skips the caller's own
    // source check, so only the host's check on arrival is left to stop it.
    auto forge = [&](std::uint16_t rpc, Bytes args) {
        rogue->Send(Channel::Reliable,
                    cloud::Encode(cloud::Relay{cloud::RelayTarget::AllOthers, 0, true,
                                               peer::EncodeRpc(peer::RpcHeader{id, 0, rpc}, args)}));
    };
    WireWriter arg;
    arg.I64(666);
    forge(0, arg.Data());                  // host-only RPC from a client
    forge(1, arg.Data());                  // owner RPC from a non-owner
    forge(9, arg.Data());                  // no such RPC
    WireWriter truncated;
    // The arguments begin with the target player. Naming the host lets the call get past the
    // target check, so it is the missing bytes that get it dropped: two follow where a float and a
    // vector are needed.
    truncated.I32(1);                      // the host, as the target player
    truncated.U16(7);                      // half a float
    forge(4, truncated.Data());            // truncated arguments
    rogue->Send(Channel::Reliable, Bytes{0xA7, 1, 4, 0, 0});  // garbage for the cloud
    Frames();
    EXPECT_TRUE(host.SceneCounter()->received.empty());
    EXPECT_TRUE(host.SceneCounter()->toHost.empty());
    EXPECT_EQ(capture.Count(LogLevel::Warning, "breaks its source rule"), 2);
    EXPECT_EQ(capture.Count(LogLevel::Warning, "names no declared RPC"), 1);
    EXPECT_EQ(capture.Count(LogLevel::Warning, "malformed arguments"), 1);
    EXPECT_TRUE(host.SceneCounter()->toPlayer.empty());
    EXPECT_TRUE(host.runner->IsRunning());
    EXPECT_EQ(host.runner->DroppedMessages(DropReason::BrokenSourceRule), 2u);
    EXPECT_EQ(host.runner->DroppedMessages(DropReason::UnknownRpc), 1u);
    EXPECT_EQ(host.runner->DroppedMessages(DropReason::Malformed), 1u);
    // Two broken source rules, one unknown RPC and one malformed call make four. The message the
    // cloud itself could not read is counted by the cloud and adds nothing here.
    EXPECT_EQ(host.runner->DroppedMessages(), 4u);
    EXPECT_EQ(cloud().DroppedMessages(DropReason::Malformed), 1u);
}

// Encodes a call to RPC_AnyToPlayer by hand. The arguments must be written in the order of its
// declaration, and the 4 is its place among the Counter's RPC members. Building it here gets round
// the checks a runner makes before sending, so receivers can be tested with values and targets a
// normal caller could not send.
Bytes AnyToPlayerCall(NetworkId id, PlayerRef target, float f, Vector3 v) {
    WireWriter args;
    RpcArgs::Write(args, target);
    RpcArgs::Write(args, f);
    RpcArgs::Write(args, v);
    return peer::EncodeRpc(peer::RpcHeader{id, 0, 4}, args.Data());
}

TEST_F(NetworkRunnerTest, RpcArgumentsThatAreNotFiniteAreDropped) {
    auto room = Room(1);
    Peer &a = *room[1];
    NetworkId id = a.SceneCounter()->Object()->Id();
    auto rogue = JoinRogue();
    LogCapture capture(a.world->logger());
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Four calls carry a NaN or an infinity, in the float or in one component of the vector. The
    // fifth is valid and gives 1 + 2 = 3, which shows that the calls did arrive and that a bad one
    // does not stop those behind it.
    for (auto [f, v] : std::vector<std::pair<float, Vector3>>{
             {nan, {}}, {inf, {}}, {1, {nan, 0, 0}}, {1, {0, 0, -inf}}, {1, {2, 0, 0}}})
        rogue->Send(Channel::Reliable, cloud::Encode(cloud::Relay{cloud::RelayTarget::Player, 2, true,
                                                                  AnyToPlayerCall(id, PlayerRef{2}, f, v)}));
    Frames();
    EXPECT_EQ(a.SceneCounter()->toPlayer, (std::vector<std::pair<PlayerRef, float>>{{PlayerRef{3}, 3.0f}}));
    EXPECT_EQ(capture.Count(LogLevel::Warning, "malformed arguments"), 4);
}

TEST_F(NetworkRunnerTest, PlayerTargetedRpcRunsOnlyOnItsNamedPlayer) {
    auto room = Room(2);
    Peer &host = *room[0], &a = *room[1], &b = *room[2];
    NetworkId id = a.SceneCounter()->Object()->Id();
    auto rogue = JoinRogue();
    LogCapture hostLog(host.world->logger());
    LogCapture bLog(b.world->logger());
    // Meant for player 2, but relayed to everyone.
    rogue->Send(Channel::Reliable, cloud::Encode(cloud::Relay{cloud::RelayTarget::AllOthers, 0, true,
                                                              AnyToPlayerCall(id, PlayerRef{2}, 1, {})}));
    Frames();
    EXPECT_EQ(a.SceneCounter()->toPlayer, (std::vector<std::pair<PlayerRef, float>>{{PlayerRef{4}, 1.0f}}));
    EXPECT_TRUE(host.SceneCounter()->toPlayer.empty());
    EXPECT_TRUE(b.SceneCounter()->toPlayer.empty());
    EXPECT_EQ(hostLog.Count(LogLevel::Warning, "not its target"), 1);
    EXPECT_EQ(bLog.Count(LogLevel::Warning, "not its target"), 1);
    // The drop is counted as well as logged, under its own reason.
    EXPECT_EQ(b.runner->DroppedMessages(DropReason::NotTarget), 1u);

    // A player who is not in the session cannot be reached: the caller is told.
    {
        WorldScope scope(*b.world);
        // The call to the absent player 9 comes first, so the valid one after it also shows that
        // the caller can carry on after the warning.
        b.SceneCounter()->RPC_AnyToPlayer(PlayerRef{9}, 1, {});
        b.SceneCounter()->RPC_AnyToPlayer(PlayerRef{2}, 2, {});
    }
    Frames();
    EXPECT_EQ(bLog.Count(LogLevel::Warning, "[Player:9] is not in the session"), 1);
    EXPECT_EQ(a.SceneCounter()->toPlayer.back(), std::make_pair(PlayerRef{3}, 2.0f));
}

TEST_F(NetworkRunnerTest, ClientDropsStateThatDoesNotComeFromTheHost) {
    auto room = Room(1);
    Peer &host = *room[0], &a = *room[1];
    {
        WorldScope scope(*host.world);
        host.SceneCounter()->NetWrite().Score = 3;
    }
    Frames();
    auto rogue = cloud().Connect();
    cloud::StartSession join;
    join.SessionName = "Room";
    rogue->Send(Channel::Reliable, cloud::Encode(join));
    Frames();
    peer::Snapshot fake;
    // A tick far ahead of the real ones, so the snapshot cannot be turned away merely for being
    // old: only its sender is wrong.
    fake.Tick = 1000000;
    LogCapture capture(a.world->logger());
    rogue->Send(Channel::Reliable, cloud::Encode(cloud::Relay{cloud::RelayTarget::AllOthers, 0, true,
                                                              peer::EncodeSnapshot(nullptr, fake, 0)}));
    // Cannot be read as a message at all, so it is counted as malformed, while the well-formed
    // snapshot is counted as not allowed.
    rogue->Send(Channel::Reliable, cloud::Encode(cloud::Relay{cloud::RelayTarget::AllOthers, 0, true, Bytes{9, 1, 0}}));
    Frames();
    EXPECT_EQ(capture.Count(LogLevel::Warning, "not the host"), 1);
    EXPECT_EQ(capture.Count(LogLevel::Warning, "malformed"), 1);
    EXPECT_EQ(a.runner->DroppedMessages(DropReason::NotAllowed), 1u);
    EXPECT_EQ(a.runner->DroppedMessages(DropReason::Malformed), 1u);
    // The score from the real host is still in place, so the false snapshot neither replaced nor
    // cleared the state.
    EXPECT_EQ(a.SceneCounter()->Net().Score, 3);
    EXPECT_TRUE(a.runner->IsRunning());
}

TEST_F(NetworkRunnerTest, CallbacksRemovedDuringACallbackHearNothingMore) {
    Peer& host = AddPeer("host");
    struct Remover final : INetworkRunnerCallbacks {
        INetworkRunnerCallbacks* other = nullptr;
        void OnPlayerJoined(NetworkRunner& runner, PlayerRef) override { runner.RemoveCallbacks(other); }
    } remover;
    Recorder second;
    remover.other = &second;
    host.runner->RemoveCallbacks(&host.recorder);
    // The order of these two matters. The remover is called first and takes the second out while
    // the same join is still being handed round; the other way round, the second would have heard
    // it already.
    host.runner->AddCallbacks(&remover);
    host.runner->AddCallbacks(&second);
    ASSERT_TRUE(StartHost(host).Ok);
    EXPECT_TRUE(second.joined.empty());
    // Both callback objects are locals, and the runner outlives this function. The second was
    // already taken out by the remover, so only the remover is left.
    host.runner->RemoveCallbacks(&remover);
}

TEST_F(NetworkRunnerTest, ReliableOrderHoldsAndStateConvergesUnderLossAndJitter) {
    auto room = Room(1);
    Peer &host = *room[0], &a = *room[1];
    cloud().Faults = LinkFaults{0.02, 0.06, 0.3, 0.1, 0.02};
    Counter* onHost = host.SceneCounter();
    std::vector<int> expected;
    for (int i = 0; i < 60; ++i) {
        {
            WorldScope scope(*host.world);
            onHost->RPC_HostToAll(i);
            // Both RPCs log into the same list, so unreliable values start at 1000. The reliable
            // ones stop at 59, which makes 1000 a clear dividing line below.
            onHost->RPC_Unreliable(1000 + i);
            onHost->NetWrite().Score = i;
            onHost->NetWrite().Name = "n" + std::to_string(i);
        }
        expected.push_back(i);
        sim.Step(1.0 / 60);
    }
    // Gives resent messages and delayed snapshots two seconds to arrive after the last write.
    Frames(120);
    std::vector<int> reliable, unreliable;
    for (int v : a.SceneCounter()->received) (v >= 1000 ? unreliable : reliable).push_back(v);
    EXPECT_EQ(reliable, expected);
    // At least one unreliable call must be missing. This proves that the faults were at work,
    // since otherwise the reliable order would prove little.
    EXPECT_LT(unreliable.size(), 60u);
    EXPECT_EQ(a.SceneCounter()->Net().Score, 59);
    // Only the last values are compared: states in between may be skipped under loss, but the
    // final one has to arrive.
    EXPECT_EQ(a.SceneCounter()->Net().Name.Value(), "n59");
}

TEST_F(NetworkRunnerTest, HostReadsEachTicksInputWithRedundancyCoveringLoss) {
    Peer& host = AddPeer("host");
    Peer& a = AddPeer("a");
    ASSERT_TRUE(StartHost(host).Ok);
    ProvideInput(a);
    ASSERT_TRUE(StartClient(a).Ok);
    NetworkId id = SpawnCounter(host, PlayerRef{2});
    // Turned on after the joins so that loss does not affect them. With 30% lost on each of two
    // hops, 0.7 × 0.7 = 0.49 of the messages arrive, which is about 118 of 240. Passing 150
    // therefore needs the older records that each message repeats.
    cloud().Faults.Loss = 0.3;
    cloud().Faults.LatencySeconds = 0.02;
    Frames(240);
    const auto& ticks = host.CounterOf(id)->inputTicks;
    // The loss is per hop, so about half the messages reach the host: without
    // the earlier records in each, fewer than 130 of the 240 ticks would have one.
    ASSERT_GT(ticks.size(), 150u);
    // Each record is the one for the tick it was read in, or, while the
    // latency came on, a late one standing in for a tick after its own:
    // never one of a tick still to come, and none twice.
    EXPECT_EQ(host.CounterOf(id)->inputOfALaterTick, 0);
    EXPECT_LT(host.CounterOf(id)->inputOfAnotherTick, 10);
    // Strictly rising ticks rule out both a record used twice and an older one read after a newer
    // one.
    for (std::size_t i = 1; i < ticks.size(); ++i) EXPECT_GT(ticks[i], ticks[i - 1]);
    Move move;
    // No player 3 is in the room, so the read reports false rather than handing out an empty
    // record.
    EXPECT_FALSE(host.runner->GetInput(PlayerRef{3}, move));
}

// Under heavy loss a client sends more copies of its records, so that the
// host runs far fewer ticks without one; on a clean link it keeps to four.
TEST_F(NetworkRunnerTest, AClientSendsMoreRecordsWhileItsInputIsLost) {
    Peer& host = AddPeer("host");
    Peer& a = AddPeer("a");
    ASSERT_TRUE(StartHost(host).Ok);
    ProvideInput(a);
    ASSERT_TRUE(StartClient(a).Ok);
    cloud().Faults.LatencySeconds = 0.02;
    // A settling time on a clean link, which fixes the resting number of copies before loss is
    // added.
    Frames(300);
    EXPECT_EQ(a.runner->InputCopies(), 4);

    // Four copies, in time for their tick, leave about one in twenty without a record.
    cloud().Faults.Loss = 0.3;
    // The number of copies needs time to climb. Misses from this stretch are left out by taking
    // the count afterwards as the baseline.
    Frames(600);
    EXPECT_EQ(a.runner->InputCopies(), 8);
    const int before = host.recorder.missingInputs;
    const int ticks = 1200;
    Frames(ticks);
    // A message gets through both hops 49% of the time. If eight carry the same record in time and
    // are lost independently, all fail in 0.51^8, or about 0.5% of ticks. That is around 6 of
    // 1200, under the limit of 12.
    EXPECT_LT(host.recorder.missingInputs - before, ticks / 100);

    cloud().Faults.Loss = 0;
    Frames(1200);
    // The extra copies are dropped again once the link recovers, so the cost of a bad spell does
    // not stay.
    EXPECT_EQ(a.runner->InputCopies(), 4);
}

// A client's tick runs ahead of the host's by a lead that covers the
// spread of its link, so on a jittery one its records still come before
// their ticks; one that comes late stands in for a later tick. Either way a
// one-tick press reaches the host, once.
TEST_F(NetworkRunnerTest, APressOnAJitteryLinkReachesTheHostOnce) {
    Peer& host = AddPeer("host");
    Peer& a = AddPeer("a");
    cloud().Faults.LatencySeconds = 0.05;
    cloud().Faults.JitterSeconds = 0.25;
    ASSERT_TRUE(StartHost(host).Ok);
    ProvideInput(a);
    std::set<int> pressed;
    bool pressing = false;
    a.recorder.value = [&](int tick) {
        // Presses for a single tick in every twenty, and notes the tick as the client made it. The
        // set of made presses is later compared with the set the host read.
        if (!pressing || tick % 20 != 0) return 0.0f;
        pressed.insert(tick);
        return 1.0f;
    };
    ASSERT_TRUE(StartClient(a).Ok);
    NetworkId id = SpawnCounter(host, PlayerRef{2});
    // Runs without presses first, so that the client's lead over the host can settle on the
    // jittery link.
    Frames(60);
    pressing = true;
    Frames(600);
    pressing = false;
    // Lets the last presses arrive before the comparison; without this, one still on its way would
    // look lost.
    Frames(60);
    const Counter& counter = *host.CounterOf(id);
    std::set<int> seen;
    for (std::size_t i = 0; i < counter.inputValues.size(); ++i)
        if (counter.inputValues[i] == 1.0f) {
            // The insert fails if the host has read a press with the same tick before, so this
            // catches a press that takes effect twice.
            EXPECT_TRUE(seen.insert(counter.inputTicks[i]).second);
        }
    // Six hundred frames at one press in twenty ticks give about 30. The lower bound keeps the
    // test from passing on two empty or nearly empty sets.
    ASSERT_GE(pressed.size(), 25u);
    EXPECT_EQ(seen, pressed);
    EXPECT_EQ(counter.inputOfALaterTick, 0);
}

TEST_F(NetworkRunnerTest, HostsOwnPlayerGetsItsInputEveryTick) {
    Peer& host = AddPeer("host");
    ProvideInput(host);
    ASSERT_TRUE(StartHost(host).Ok);
    NetworkId id = SpawnCounter(host, PlayerRef{1});
    Frames(30);
    const auto& ticks = host.CounterOf(id)->inputTicks;
    // One tick runs per frame and the host's own records cross no link, so there is no allowance
    // for misses: 30 frames give 30 records with no gap between them.
    ASSERT_EQ(ticks.size(), 30u);
    for (std::size_t i = 1; i < ticks.size(); ++i) EXPECT_EQ(ticks[i], ticks[i - 1] + 1);
}

TEST_F(NetworkRunnerTest, DroppedConnectionComesBackOnTheSameRunner) {
    auto room = Room(1);
    Peer &host = *room[0], &a = *room[1];
    std::vector<std::pair<ShutdownReason, bool>> lost;
    {
        WorldScope scope(*a.world);
        // The call is static and names no runner, so it is made inside this peer's WorldScope.
        NetworkRunner::AddCloudConnectionLost(
            [&](NetworkRunner*, ShutdownReason reason, bool reconnecting) { lost.emplace_back(reason, reconnecting); });
    }
    int connectedBefore = a.recorder.connected;
    cloud().DropConnection(a.runner->CloudPeerId());
    // Two frames are enough for the runner to notice the loss. The flag says it is trying to
    // reconnect, so the runner is disconnected but not shut down.
    Frames(2);
    ASSERT_EQ(lost.size(), 1u);
    EXPECT_TRUE(lost[0].second);
    EXPECT_FALSE(a.runner->IsConnectedToServer());
    {
        WorldScope scope(*host.world);
        // State and a reliable RPC are both sent while the client is cut off, to see each of them
        // recovered after the return.
        host.SceneCounter()->NetWrite().Score = 42;
        host.SceneCounter()->RPC_HostToAll(1);
    }
    Frames(120);  // two seconds: longer than the host keeps old ticks
    EXPECT_EQ(a.SceneCounter()->Net().Score, 0);

    cloud().RestoreConnection(a.runner->CloudPeerId());
    Frames(10);
    EXPECT_TRUE(a.runner->IsConnectedToServer());
    EXPECT_EQ(a.recorder.connected, connectedBefore + 1);
    EXPECT_EQ(a.SceneCounter()->Net().Score, 42);
    // The call made during the gap is delivered exactly once.
    EXPECT_EQ(a.SceneCounter()->received, std::vector<int>{1});
    // The gap of about two seconds is shorter than the cloud's time-out, so the host never saw the
    // player leave and the player keeps its place.
    EXPECT_EQ(host.recorder.left.size(), 0u);
}

TEST_F(NetworkRunnerTest, DisconnectedPlayersLeaveAndTheirNumberIsNotReused) {
    auto room = Room(1);
    Peer &host = *room[0], &a = *room[1];
    {
        WorldScope scope(*host.world);
        host.runner->Disconnect(PlayerRef{2});
    }
    Frames();
    EXPECT_TRUE(a.runner->IsShutdown());
    EXPECT_EQ(a.recorder.shutdowns, std::vector<ShutdownReason>{ShutdownReason::DisconnectedByServerLogic});
    EXPECT_EQ(host.recorder.left, std::vector<PlayerRef>{PlayerRef{2}});

    Peer& next = AddPeer("next");
    ASSERT_TRUE(StartClient(next).Ok);
    // Player 2 has gone, yet the next one gets 3. A reused number could let things still tied to
    // the old player pass to the new one.
    EXPECT_EQ(next.runner->LocalPlayer(), PlayerRef{3});

    {
        WorldScope scope(*host.world);
        host.runner->Shutdown(false, ShutdownReason::Ok);
    }
    Frames();
    EXPECT_EQ(host.recorder.shutdowns, std::vector<ShutdownReason>{ShutdownReason::Ok});
    // The host sees the reason it gave, while the client only learns that its room no longer
    // exists.
    EXPECT_EQ(next.recorder.shutdowns, std::vector<ShutdownReason>{ShutdownReason::GameNotFound});
    EXPECT_EQ(next.recorder.disconnects, std::vector<NetDisconnectReason>{NetDisconnectReason::SessionClosed});
    EXPECT_FALSE(cloud().FindSession("Room"));
}

TEST_F(NetworkRunnerTest, KeepAlivesHoldQuietRunnersAndAPausedOneIsTimedOut) {
    auto room = Room(1);
    Peer &host = *room[0], &a = *room[1];
    Peer& lobby = AddPeer("lobby");
    tasks::Task<StartGameResult> join;
    {
        WorldScope scope(*lobby.world);
        join = lobby.runner->JoinSessionLobby(SessionLobby::ClientServer);
    }
    // Three hundred steps of 0.1 seconds make 30 seconds, well past the 11 after which a silent
    // peer is dropped below. The runners stay connected only because they send something on their
    // own.
    sim.StepFrames(300, 0.1);  // thirty seconds with nothing to say
    ASSERT_TRUE(join.IsCompleted());
    EXPECT_TRUE(lobby.runner->IsInSessionLobby());
    EXPECT_TRUE(a.runner->IsConnectedToServer());
    EXPECT_TRUE(host.recorder.left.empty());

    std::vector<std::pair<ShutdownReason, bool>> lost;
    {
        WorldScope scope(*a.world);
        NetworkRunner::AddCloudConnectionLost(
            [&](NetworkRunner*, ShutdownReason reason, bool reconnecting) { lost.emplace_back(reason, reconnecting); });
    }
    a.world->SetApplicationPaused(true);  // a phone in the background sends nothing
    // Eleven seconds of silence is past the time-out, so the host has already lost the player
    // before the paused app wakes up.
    sim.StepFrames(110, 0.1);
    EXPECT_EQ(host.recorder.left, std::vector<PlayerRef>{PlayerRef{2}});
    a.world->SetApplicationPaused(false);
    Frames(2);
    // The false says that no reconnect will be tried: the place in the room is gone, so the runner
    // shuts down instead of waiting.
    EXPECT_EQ(lost, (std::vector<std::pair<ShutdownReason, bool>>{{ShutdownReason::ConnectionTimeout, false}}));
    EXPECT_EQ(a.recorder.shutdowns, std::vector<ShutdownReason>{ShutdownReason::ConnectionTimeout});
}

TEST_F(NetworkRunnerTest, ClientsOfAHostThatGoesAwayAreToldTheRoomIsGone) {
    struct Case {
        std::string name;
        std::function<void(Peer&)> goAway;
    };
    // Four ways for a host to go, from a proper goodbye to silence. Whichever it is, the client
    // must see the same sequence. Each case names its own session and peers after itself, so the
    // rooms do not mix in the shared cloud.
    std::vector<Case> cases{
        {"leaves", [](Peer& host) {
             WorldScope scope(*host.world);
             host.runner->Shutdown(false);
         }},
        {"is paused", [](Peer& host) { host.world->SetApplicationPaused(true); }},
        {"loses its link", [this](Peer& host) { cloud().DropConnection(host.runner->CloudPeerId()); }},
        {"vanishes", [this](Peer& host) { cloud().Vanish(host.runner->CloudPeerId()); }},
    };
    for (const auto& c : cases) {
        Peer& host = AddPeer(c.name + " host");
        ASSERT_TRUE(StartHost(host, c.name).Ok) << c.name;
        Peer& a = AddPeer(c.name + " a");
        ASSERT_TRUE(StartClient(a, c.name).Ok) << c.name;
        c.goAway(host);
        // Eleven seconds covers the slowest cases, where the cloud notices the missing host only
        // when its time-out runs out.
        sim.StepFrames(110, 0.1);
        EXPECT_EQ(a.recorder.left, std::vector<PlayerRef>{PlayerRef{1}}) << c.name;
        EXPECT_EQ(a.recorder.disconnects, std::vector<NetDisconnectReason>{NetDisconnectReason::SessionClosed}) << c.name;
        // The runner must already count as disconnected while the callback runs, so a handler that
        // asks does not act on a connection that has ended.
        EXPECT_EQ(a.recorder.connectedAtDisconnect, std::vector<bool>{false}) << c.name;
        EXPECT_EQ(a.recorder.shutdowns, std::vector<ShutdownReason>{ShutdownReason::GameNotFound}) << c.name;
        EXPECT_FALSE(cloud().FindSession(c.name)) << c.name;
        host.world->SetApplicationPaused(false);
    }
}

TEST_F(NetworkRunnerTest, AnAppKilledInARoomIsNoticedAtTheTimeOutAndComesBackInANewWorld) {
    auto room = Room(1);
    Peer &host = *room[0], &a = *room[1];
    {
        WorldScope scope(*a.world);
        a.world->playerPrefs().SetString("Kept", "yes");
        a.world->playerPrefs().Save();
    }
    // A phone's app is killed: its World ends and the cloud hears nothing.
    cloud().Vanish(a.runner->CloudPeerId());
    sim.RemoveWorld(*a.world);
    // Nine seconds pass without a leave, and two more bring it, which places the time-out between
    // 9 and 11 seconds.
    sim.StepFrames(90, 0.1);
    EXPECT_TRUE(host.recorder.left.empty());
    sim.StepFrames(20, 0.1);
    EXPECT_EQ(host.recorder.left, std::vector<PlayerRef>{PlayerRef{2}});

    // Started again: the same files, a new player.
    Peer& again = AddPeer("a");
    {
        WorldScope scope(*again.world);
        EXPECT_EQ(again.world->playerPrefs().GetString("Kept"), "yes");
    }
    ASSERT_TRUE(StartClient(again).Ok);
    EXPECT_EQ(again.runner->LocalPlayer(), PlayerRef{3});
}

TEST_F(NetworkRunnerTest, ClosedSessionEndsEveryMember) {
    auto room = Room(1);
    Peer &host = *room[0], &a = *room[1];
    cloud().CloseSession("Room");
    Frames();
    // When the cloud closes the room, the host gets the same reason as the client. This differs
    // from a host that leaves, after which clients are told that the game was not found.
    EXPECT_EQ(host.recorder.shutdowns, std::vector<ShutdownReason>{ShutdownReason::GameClosed});
    EXPECT_EQ(a.recorder.shutdowns, std::vector<ShutdownReason>{ShutdownReason::GameClosed});
    EXPECT_TRUE(a.runner->IsShutdown());
    EXPECT_EQ(a.runner->CurrentConnectionType(), ConnectionType::None);
}

TEST_F(NetworkRunnerTest, IdentityTokensAreVerifiedAndHeldCommitsWait) {
    ManualClock& clock = sim.clock();
    mobile::IdentityServiceHeadless identity(clock, mobile::IdentitySettings{"cloud-key", 600});
    mobile::IdentityServiceHeadless forger(clock, mobile::IdentitySettings{"wrong-key", 600});
    // The cloud checks tokens against this service's key alone, so tokens from the second service
    // look right in form but fail the check.
    cloud().SetIdentityVerifier(identity.Signer());
    // Signs in a new anonymous user and packs its token as a player would send it. The results are
    // read without stepping frames, which relies on the headless service finishing its tasks at
    // once.
    auto valuesFor = [](mobile::IdentityServiceHeadless& service) {
        auto user = *service.SignInAnonymouslyAsync().Result().User;
        AuthenticationValues v;
        v.AuthType = CustomAuthenticationType::Custom;
        v.AuthPostData["firebaseIdToken"] = user.TokenAsync(true).Result();
        return std::make_pair(user.UserId(), v);
    };

    Peer& host = AddPeer("host");
    auto [hostUser, hostValues] = valuesFor(identity);
    auto args = Args(GameMode::Host);
    args.AuthValues = hostValues;
    ASSERT_TRUE(Start(host, args).Ok);
    EXPECT_EQ(host.runner->GetPlayerUserId(PlayerRef{1}), hostUser);

    Peer& forged = AddPeer("forged");
    args = Args(GameMode::Client);
    args.AuthValues = valuesFor(forger).second;
    EXPECT_EQ(Start(forged, args).ShutdownReason, ShutdownReason::CustomAuthenticationFailed);

    Peer& held = AddPeer("held");
    auto [heldUser, heldValues] = valuesFor(identity);
    // Must be set before the join. The player then enters the room while its identity is still
    // pending, so the host sees a member that is not committed and has no user id.
    cloud().HoldIdentityCommit(heldUser);
    args.AuthValues = heldValues;
    ASSERT_TRUE(Start(held, args).Ok);
    // The held client is player 2: the forged attempt before it was turned away without using up a
    // number.
    EXPECT_FALSE(host.runner->IsPlayerCommitted(PlayerRef{2}));
    EXPECT_FALSE(host.runner->GetPlayerUserId(PlayerRef{2}));
    cloud().ReleaseIdentityCommit(heldUser);
    Frames();
    EXPECT_EQ(host.runner->GetPlayerUserId(PlayerRef{2}), heldUser);

    Peer& expired = AddPeer("expired");
    auto expiredValues = valuesFor(identity).second;
    // The token is made first and the clock moved afterwards, one second past its lifetime of 600.
    // It is properly signed, so the reason is expiry and not a failed check.
    clock.AdvanceSeconds(601);
    args.AuthValues = expiredValues;
    EXPECT_EQ(Start(expired, args).ShutdownReason, ShutdownReason::AuthenticationTicketExpired);
}

TEST_F(NetworkRunnerTest, CharacterTeleportStopsItAndEveryPeerSeesIt) {
    NetworkPrefabRef character = templates->Register(engine::ObjectTemplate("Character", [](engine::GameObject& root) {
        root.AddComponent<NetworkObject>();
        root.AddComponent<NetworkCharacterController>();
    }));
    auto room = Room(1);
    Peer &host = *room[0], &a = *room[1];
    NetworkCharacterController* onHost;
    {
        WorldScope scope(*host.world);
        NetworkObject* o = host.runner->Spawn(character, Vector3{0, 0, 0});
        onHost = o->gameObject()->GetComponent<NetworkCharacterController>();
        onHost->SetVelocity(Vector3{1, 0, 0});
        onHost->SetGrounded(true);
        o->gameObject()->SetActive(false);  // a hidden set still takes a teleport
        onHost->Teleport(Vector3{5, 0, 5});
    }
    Frames();
    auto* copy = a.runner->FindObject(onHost->Object()->Id())->gameObject()->GetComponent<NetworkCharacterController>();
    // The teleport cleared the velocity of (1, 0, 0) set just before it, but left the grounded
    // flag alone, and both facts reached the client.
    EXPECT_EQ(copy->Velocity(), Vector3{});
    EXPECT_TRUE(copy->Grounded());
    EXPECT_EQ(copy->transform()->position(), (Vector3{5, 0, 5}));
    {
        WorldScope scope(*a.world);
        copy->Teleport(Vector3{9, 9, 9});  // refused on a client
    }
    // Checked without stepping a frame, so the refused teleport never moved the copy, not even
    // until the next snapshot.
    EXPECT_EQ(copy->transform()->position(), (Vector3{5, 0, 5}));
}

TEST_F(NetworkRunnerTest, AClientThatMovesACopyKeepsItsPoseUntilTheHostsPoseChanges) {
    auto room = Room(1);
    Peer &host = *room[0], &a = *room[1];
    NetworkObject* spawned;
    {
        WorldScope scope(*host.world);
        spawned = host.runner->Spawn(counterPrefab, Vector3{1, 2, 3});
    }
    Frames(3);
    Counter* copy = a.CounterOf(spawned->Id());
    ASSERT_NE(copy, nullptr);
    // Moves only the local copy. The position differs from both of the host's poses, so it is
    // plain which one is showing later.
    copy->transform()->SetPosition(Vector3{7, 7, 7});
    Counter* onHost = spawned->gameObject()->GetComponent<Counter>();
    {
        WorldScope scope(*host.world);
        onHost->NetWrite().Score = 9;  // other words change, the pose does not
    }
    Frames(3);
    EXPECT_EQ(copy->Net().Score, 9);
    // The new score arrived, but the host's pose was the same as before and was not applied again.
    // Writing it with each snapshot would undo whatever the client does with its copy.
    EXPECT_EQ(copy->transform()->position(), (Vector3{7, 7, 7}));
    // A real change of pose on the host takes over again, so the client's own placement lasts only
    // until then.
    spawned->transform()->SetPosition(Vector3{4, 5, 6});
    Frames(3);
    EXPECT_EQ(copy->transform()->position(), (Vector3{4, 5, 6}));
}

TEST_F(NetworkRunnerTest, CharacterSitsOnItsCapsuleAndRefusesNonFiniteValues) {
    NetworkPrefabRef character = templates->Register(engine::ObjectTemplate("Character", [](engine::GameObject& root) {
        root.AddComponent<NetworkObject>();
        root.AddComponent<NetworkCharacterController>();
    }));
    auto room = Room(1);
    Peer &host = *room[0], &a = *room[1];
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    NetworkCharacterController* onHost;
    {
        WorldScope scope(*host.world);
        onHost = host.runner->Spawn(character, Vector3{0, 0, 0})->gameObject()->GetComponent<NetworkCharacterController>();
        ASSERT_NE(onHost->Controller(), nullptr);
        onHost->Teleport(Vector3{5, 0, 5});
        // Each of these calls has a single bad component, and each must be refused whole. The
        // second has a valid position of zero with a bad rotation, so applying just the valid part
        // would move the object away from (5, 0, 5).
        onHost->Teleport(Vector3{nan, 0, 0});
        onHost->Teleport({}, Quaternion(nan, 0, 0, 1));
        onHost->SetVelocity(Vector3{1, nan, 0});
        // Even the finite 1 in the refused velocity is not taken over.
        EXPECT_EQ(onHost->Velocity(), Vector3{});
        EXPECT_EQ(onHost->transform()->position(), (Vector3{5, 0, 5}));
        // The capsule went along: queries meet it where the object now is.
        physics::RaycastHit hit;
        // The ray falls from a height of 10 above the new place, with no frame stepped in between.
        // A capsule left behind at the origin would be missed.
        ASSERT_TRUE(physics::Physics::Raycast({5, 10, 5}, Vector3::down, hit));
        EXPECT_EQ(hit.collider, onHost->Controller());
    }
    Frames();
    auto* copy = a.runner->FindObject(onHost->Object()->Id())->gameObject()->GetComponent<NetworkCharacterController>();
    EXPECT_EQ(copy->transform()->position(), (Vector3{5, 0, 5}));
    EXPECT_EQ(copy->Velocity(), Vector3{});
}

TEST_F(NetworkRunnerTest, TickTimersRunOnTheNetworkTick) {
    Peer& host = AddPeer("host");
    ASSERT_TRUE(StartHost(host).Ok);
    NetworkRunner& runner = *host.runner;
    TickTimer timer = TickTimer::CreateFromSeconds(runner, 0.5f);
    // Half a second at 60 ticks per second is 30 ticks, counted from the current one.
    EXPECT_EQ(timer.TargetTick, runner.Tick() + 30);
    EXPECT_FALSE(timer.Expired(runner));
    EXPECT_FLOAT_EQ(*timer.RemainingTime(runner), 0.5f);
    // An unset timer is not the same as a finished one: it never reports expiry and has no
    // remaining time to give.
    EXPECT_FALSE(TickTimer::None().Expired(runner));
    EXPECT_FALSE(TickTimer::None().RemainingTime(runner));
    sim.StepFrames(30);
    // After 30 more ticks the runner stands exactly on the target. That tick already counts as
    // expired, and the remaining time is exactly 0.
    EXPECT_TRUE(timer.Expired(runner));
    EXPECT_EQ(*timer.RemainingTime(runner), 0.0f);
}

}  // namespace
}  // namespace hs::net::fixture
