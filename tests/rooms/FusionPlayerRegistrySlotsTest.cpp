/*
 * Follows a place in the room from the host's side: reserved when its owner drops out, then
 * reclaimed, refused or removed. A returning client passes two checks, first its token in the
 * connect request, then its account once it has joined, so a start can succeed and still end in a
 * disconnect. Player numbers are not reused: the host is 1, the first client 2, and its next
 * connection 3. Outcomes are read from the host's log, its slot counts and its spawned objects.
 */
#include "FusionPlayerRegistryFixture.h"

namespace hs::registry_test {
namespace {

using engine::WorldScope;

class RegistrySlotsTest : public RegistryFixture {
protected:
    // The host and one client that has dropped out of the lobby.
    void HostWithDroppedClient(Peer*& host, Peer*& a) {
        ASSERT_NO_FATAL_FAILURE(HostAndClient(host, a));
        // The dropped client's object remains on the host under player 2, marked as disconnected.
        Leave(*a);
    }
};

TEST_F(RegistrySlotsTest, TheSameAccountWithItsResumeIdReclaimsItsObjectEvenInAFullRoom) {
    // The host and the dropped client fill both places, so the return can succeed only through the
    // reservation.
    maxPlayers = 2;
    Peer* host;
    Peer* a;
    HostWithDroppedClient(host, a);
    NetworkObject* before = nullptr;
    ASSERT_TRUE(host->registry->TryGetPlayerObject(PlayerRef{2}, before));
    // Copied now because `before` is passed as an output argument again further down.
    const net::NetworkId id = before->Id();
    EXPECT_FALSE(host->registry->CanAcceptJoinMode(RoomJoinMode::Player));

    LogCapture capture(host->world->logger());
    Rejoin(*a);
    ASSERT_TRUE(StartClient(*a).Ok);
    Frames();
    EXPECT_TRUE(capture.Contains("[FusionRoomFlow] Host accepted reserved reconnect. JoinMode=Player."));
    // The returning connection is player 3, and its object moves from generation 1 to 2.
    EXPECT_TRUE(capture.Contains("[FusionRoomFlow] Reclaimed existing avatar for PlayerRef=[Player:3], Generation=2."));

    NetworkObject* after = nullptr;
    ASSERT_TRUE(host->registry->TryGetPlayerObject(PlayerRef{3}, after));
    EXPECT_EQ(after->Id(), id);
    EXPECT_EQ(after->InputAuthority(), PlayerRef{3});
    EXPECT_FALSE(host->ObjectOf(PlayerRef{3})->IsDisconnectedForReconnect());
    EXPECT_FALSE(host->registry->TryGetPlayerObject(PlayerRef{2}, before));  // the old reference is gone
    // Still the host plus one: the reclaimed object moved to the new reference and took no second
    // place.
    EXPECT_EQ(host->registry->CountSlots(RoomJoinMode::Player), 2);
    NetworkObject* playerObject = nullptr;
    EXPECT_TRUE(host->runner->TryGetPlayerObject(PlayerRef{3}, playerObject));
    EXPECT_EQ(playerObject, after);
    // The client sees its old object as its own again.
    ASSERT_NE(a->registry->MyPlayer(), nullptr);
    EXPECT_EQ(a->registry->MyPlayer()->Id(), id);
}

TEST_F(RegistrySlotsTest, AnotherAccountWithTheResumeIdIsSentAwayAndThePlaceStaysReserved) {
    Peer* host;
    Peer* a;
    HostWithDroppedClient(host, a);
    Peer& thief = AddPeer("thief");
    // Same resume id but a different account, "user-thief" instead of "user-a". The token alone
    // does not show this, so the mismatch is found only after the join.
    thief.resumeId = a->resumeId;
    LogCapture capture(host->world->logger());
    ASSERT_TRUE(StartClient(thief).Ok);  // the reserved slot admits the request
    Frames();
    EXPECT_TRUE(capture.Contains("[FusionRoomFlow] Reconnect identity mismatch for PlayerRef=[Player:3]."));
    EXPECT_TRUE(thief.runner->IsShutdown());
    ASSERT_NE(host->ObjectOf(PlayerRef{2}), nullptr);
    EXPECT_TRUE(host->ObjectOf(PlayerRef{2})->IsDisconnectedForReconnect());
    EXPECT_EQ(host->registry->CountSlots(RoomJoinMode::Player), 2);

    // The owner still gets it back.
    Rejoin(*a);
    ASSERT_TRUE(StartClient(*a).Ok);
    Frames();
    // Player 4, because the refused connection had already used number 3.
    EXPECT_TRUE(capture.Contains("Reclaimed existing avatar for PlayerRef=[Player:4]"));
}

TEST_F(RegistrySlotsTest, OneAccountHoldsOnePlace) {
    Peer* host;
    Peer* a;
    HostWithDroppedClient(host, a);
    Rejoin(*a);
    // The account is still "user-a", whose reserved object holds the old id. Two of four places
    // are taken, so the client is let in as a newcomer and refused once its account is known.
    a->resumeId = ReconnectTokenCodec::CreateResumeId();  // its record was lost
    LogCapture capture(host->world->logger());
    ASSERT_TRUE(StartClient(*a).Ok);
    Frames();
    EXPECT_TRUE(
        capture.Contains("[FusionRoomFlow] Refused a second resume identity for authenticated PlayerRef=[Player:3]."));
    EXPECT_TRUE(a->runner->IsShutdown());
}

TEST_F(RegistrySlotsTest, AnObjectThatCannotBeKeyedDisconnectsItsPlayer) {
    Peer& host = AddPeer("host");
    ASSERT_TRUE(StartHost(host).Ok);
    // The blank account id lets the connection start but cannot serve as a reconnect key.
    Peer& anonymous = AddPeer("anonymous", " ");
    LogCapture capture(host.world->logger());
    ASSERT_TRUE(StartClient(anonymous).Ok);
    Frames();
    EXPECT_TRUE(capture.Contains("[Player:2] has no authenticated networking user id"));
    EXPECT_TRUE(anonymous.runner->IsShutdown());
    EXPECT_EQ(host.registry->CountSlots(RoomJoinMode::Player), 1);
    EXPECT_EQ(host.runner->SpawnedObjects().size(), 1u);  // its departure despawned the object

    Peer& bareHost = AddPeer("bare-host", {}, barePrefab);
    auto args = Args(bareHost, net::GameMode::Host);
    // The session "Room" is already hosted in the same cloud, so the second host needs a name of
    // its own.
    args.SessionName = "Bare";
    LogCapture bareCapture(bareHost.world->logger());
    Start(bareHost, net::GameMode::Host, args);
    EXPECT_TRUE(bareCapture.Contains(
        "[FusionRoomFlow] Player [Player:1] could not register its validated reconnect identity."));
}

TEST_F(RegistrySlotsTest, AThrowingSpawnIsRetriedEightTimesAQuarterSecondApartThenThePlayerIsDisconnected) {
    // Only the spectator template throws, so the host's own player still spawns and only the
    // watcher's spawn fails.
    Peer& host = AddPeer("host", {}, playerPrefab, throwingPrefab);
    ASSERT_TRUE(StartHost(host).Ok);
    gameState = GameState::GameInProgress;
    Peer& watcher = AddPeer("watcher");
    watcher.joinMode = RoomJoinMode::Spectator;
    LogCapture capture(host.world->logger());
    std::vector<double> times;
    capture.Clear();
    int sink = host.world->logger().AddSink([&](const LogEntry& e) {
        if (e.level == LogLevel::Error && e.message.find("Failed to spawn") != std::string::npos)
            times.push_back(sim.clock().NowSeconds());
    });
    Start(watcher, net::GameMode::Client);
    // Eight attempts have seven gaps of 0.25 seconds, 1.75 in all; the rest of the 3 seconds would
    // expose a ninth.
    Seconds(3);
    // The sink writes to the local `times`, so it must go before the test returns, as the logger
    // belongs to the longer-lived world.
    host.world->logger().RemoveSink(sink);

    const auto errors = capture.Messages(LogLevel::Error);
    ASSERT_EQ(times.size(), 8u);
    for (int i = 1; i <= 8; ++i)
        EXPECT_EQ(capture.Count(LogLevel::Error, "Attempt=" + std::to_string(i) + "/8. Reason=InvalidOperationException: "
                                                                                  "The template is broken."),
                  1)
            << i;
    EXPECT_TRUE(capture.Contains("Prefab=LateJoinSpectator, PrefabRef=Template:3"));
    // The tolerance is slightly more than one frame, 1/60 of a second or about 0.017.
    for (std::size_t i = 1; i < times.size(); ++i) EXPECT_NEAR(times[i] - times[i - 1], 0.25, 0.02);
    EXPECT_EQ(capture.Count(LogLevel::Error, "[FusionRoomFlow] Disconnecting player after repeated spawn failures. "
                                             "PlayerRef=[Player:2], JoinMode=Spectator."),
              1);
    EXPECT_TRUE(watcher.runner->IsShutdown());
    EXPECT_EQ(host.registry->CountSlots(RoomJoinMode::Spectator), 0);
}

TEST_F(RegistrySlotsTest, ClosingReconnectsAtGameStartRemovesReservedPlacesUntilTheLobbyReopensThem) {
    Peer& host = AddPeer("host");
    Peer& a = AddPeer("a");
    Peer& b = AddPeer("b");
    Peer& c = AddPeer("c");
    ASSERT_TRUE(StartHost(host).Ok);
    for (Peer* p : {&a, &b, &c}) ASSERT_TRUE(StartClient(*p).Ok);
    Frames();
    Leave(a);
    Leave(b);
    LogCapture capture(host.world->logger());
    WorldScope scope(*host.world);
    // Host, a, b and c hold four places; removing the two reserved ones leaves the host and c.
    EXPECT_EQ(host.registry->ClosePlayerReconnectsForGameStart(), 2);
    EXPECT_TRUE(capture.Contains(
        "[FusionRoomFlow] Closed player reconnects and removed 2 disconnected player(s) before starting the game."));
    EXPECT_EQ(host.registry->CountSlots(RoomJoinMode::Player), 2);
    // Cleared so that the check below cannot match the line logged by the first call.
    capture.Clear();
    EXPECT_EQ(host.registry->ClosePlayerReconnectsForGameStart(), 0);
    EXPECT_FALSE(capture.Contains("Closed player reconnects"));

    // Still in the lobby, yet closed: a drop now keeps nothing.
    Leave(c);
    EXPECT_TRUE(capture.Contains("Reason=Reconnects are closed for this match."));
    // Returning the players to the lobby is what lifts the closure.
    host.registry->ResetGameplayPlayersToLobby();
    EXPECT_FALSE(host.registry->ArePlayerReconnectsClosedForMatch());
}

TEST_F(RegistrySlotsTest, LateSpectatorsKeepTheirPlaceDuringTheMatchAndAreRemovedAfterIt) {
    Peer& host = AddPeer("host");
    ASSERT_TRUE(StartHost(host).Ok);
    gameState = GameState::GameInProgress;
    Peer& s1 = AddPeer("s1");
    Peer& s2 = AddPeer("s2");
    for (Peer* p : {&s1, &s2}) {
        p->joinMode = RoomJoinMode::Spectator;
        ASSERT_TRUE(StartClient(*p).Ok);
    }
    Frames();
    Leave(s2);
    EXPECT_EQ(host.registry->CountSlots(RoomJoinMode::Spectator), 2);  // kept during the match

    gameState = GameState::Lobby;
    LogCapture capture(host.world->logger());
    {
        WorldScope scope(*host.world);
        // Counts both the connected s1 and the place still reserved for s2.
        EXPECT_EQ(host.registry->RemoveLateJoinSpectatorsAfterMatch(), 2);
    }
    EXPECT_TRUE(capture.Contains("[FusionRoomFlow] Removed 2 late spectator(s) after the room returned to lobby."));
    // Gives the disconnect time to reach s1, whose runner is checked next.
    Frames();
    EXPECT_TRUE(s1.runner->IsShutdown());
    EXPECT_EQ(host.registry->CountSlots(RoomJoinMode::Spectator), 0);
    EXPECT_EQ(host.registry->GetAllPlayerObjects().size(), 1u);
}

TEST_F(RegistrySlotsTest, SpawnPoseUsesTheMarkerOfThePlayerNumberOrALineWithoutMarkers) {
    Peer& host = AddPeer("host");
    struct Case {
        int markers;
        int player;
        Vector3 position;
        float yaw;
    };
    // With markers, the index is the player number modulo the count: player 3 of 2 markers gets
    // marker 1, player 4 gets marker 0, and player 7 of 3 gets marker 1.
    const Case cases[] = {
        {0, 3, Vector3(6, 1, 0), 0},
        {0, 0, Vector3(0, 1, 0), 0},
        {2, 3, Vector3(10, 0, 5), 90},
        {2, 4, Vector3(0, 0, 5), 0},
        {3, 7, Vector3(10, 0, 5), 90},
    };
    for (const Case& c : cases) {
        spawnMarkers = c.markers;
        Vector3 position;
        Quaternion rotation;
        host.registry->GetSpawnPose(PlayerRef{c.player}, position, rotation);
        EXPECT_EQ(position, c.position) << c.markers << " " << c.player;
        EXPECT_NEAR(rotation.eulerAngles().y, c.yaw, 0.01f) << c.markers << " " << c.player;
    }
    // The spawn itself stands upright whatever the marker's rotation.
    spawnMarkers = 2;
    Peer& a = AddPeer("a");
    ASSERT_TRUE(StartHost(host).Ok);
    ASSERT_TRUE(StartClient(a).Ok);
    NetworkObject* object = nullptr;
    ASSERT_TRUE(host.registry->TryGetPlayerObject(PlayerRef{1}, object));
    // Player 1 of 2 markers gets marker 1, whose yaw is 90, yet the spawned object keeps the
    // identity rotation.
    EXPECT_EQ(object->transform()->position(), Vector3(10, 0, 5));
    EXPECT_EQ(object->transform()->rotation(), Quaternion::identity);
}

TEST_F(RegistrySlotsTest, ResetForgetsEverythingAndStopsAPendingRetry) {
    Peer& host = AddPeer("host", {}, throwingPrefab);
    LogCapture capture(host.world->logger());
    // A failed spawn does not fail the start itself, so the host runs on without a player object.
    ASSERT_TRUE(StartHost(host).Ok);  // its own spawn fails and a retry waits
    const int failures = capture.Count(LogLevel::Error, "Failed to spawn");
    EXPECT_GE(failures, 1);
    {
        WorldScope scope(*host.world);
        host.registry->Reset();
    }
    // One second spans four retry intervals, so a retry that survived `Reset` would raise the
    // count.
    Seconds(1);
    EXPECT_EQ(capture.Count(LogLevel::Error, "Failed to spawn"), failures);
    EXPECT_FALSE(host.registry->IsLobbySceneLoaded());
    EXPECT_EQ(host.registry->CountSlots(RoomJoinMode::Player), 0);
    EXPECT_EQ(host.registry->MyPlayer(), nullptr);
}

TEST_F(RegistrySlotsTest, AReservedPlaceThatTheRoomStateNoLongerKeepsIsRemovedWhenItsOwnerReturns) {
    Peer* host;
    Peer* a;
    HostWithDroppedClient(host, a);
    gameState = GameState::GameEnded;
    LogCapture capture(host->world->logger());
    Rejoin(*a);
    // The room state is checked during the connect request, so the start itself is refused, unlike
    // the identity refusals that follow a successful join.
    EXPECT_EQ(StartClient(*a).ShutdownReason, net::ShutdownReason::ConnectionRefused);
    EXPECT_TRUE(capture.Contains("[FusionRoomFlow] Host refused reserved reconnect because its join mode is unavailable "
                                 "in the current room state. JoinMode=Player, State=GameEnded."));
    // The refusal also drops the reserved object, leaving the host's alone.
    EXPECT_EQ(host->registry->CountSlots(RoomJoinMode::Player), 1);
    EXPECT_EQ(host->runner->SpawnedObjects().size(), 1u);
}

TEST_F(RegistrySlotsTest, AMatchThatStartsBeforeTheReturningCommitEndsTheResume) {
    Peer* host;
    Peer* a;
    HostWithDroppedClient(host, a);
    // Held before the client starts, so it connects while the room is still in the lobby but its
    // account is confirmed only after the match begins. The room state therefore has to be checked
    // again at that point.
    cloud().HoldIdentityCommit(a->userId);
    Rejoin(*a);
    ASSERT_TRUE(StartClient(*a).Ok);
    gameState = GameState::GameInProgress;
    LogCapture capture(host->world->logger());
    cloud().ReleaseIdentityCommit(a->userId);
    Frames();
    EXPECT_TRUE(capture.Contains("[FusionRoomFlow] Refused resume because its join mode is unavailable in the current "
                                 "room state. PlayerRef=[Player:3], JoinMode=Player, State=GameInProgress."));
    EXPECT_TRUE(a->runner->IsShutdown());
    EXPECT_EQ(host->registry->CountSlots(RoomJoinMode::Player), 1);
    EXPECT_EQ(host->runner->SpawnedObjects().size(), 1u);
}

TEST_F(RegistrySlotsTest, ARetryForARunnerThatIsNoLongerCurrentSpawnsNothing) {
    Peer& host = AddPeer("host", {}, playerPrefab, throwingPrefab);
    ASSERT_TRUE(StartHost(host).Ok);
    gameState = GameState::GameInProgress;
    Peer& watcher = AddPeer("watcher");
    watcher.joinMode = RoomJoinMode::Spectator;
    LogCapture capture(host.world->logger());
    tasks::Task<net::StartGameResult> joining;
    {
        WorldScope scope(*watcher.world);
        // Started directly because `Start` steps extra frames after the answer; here the run must
        // stop right after the first failure, while a retry is waiting.
        joining = watcher.runner->StartGame(Args(watcher, net::GameMode::Client));
    }
    ASSERT_TRUE(sim.RunUntil([&] { return capture.Count(LogLevel::Error, "Failed to spawn") == 1; }, 2));
    engine::Ref<NetworkRunner> room = host.runner;
    {
        WorldScope scope(*host.world);
        // `PeerHost` now reports a new runner, while `RoomOwner` keeps its own `Ref` and still
        // ticks the registry with the old one, for which the retry was queued.
        host.runner = host.world->CreateGameObject("Next runner")->AddComponent<NetworkRunner>();
    }
    Seconds(1);
    EXPECT_EQ(capture.Count(LogLevel::Error, "Failed to spawn"), 1);
    host.runner = room;  // the fixture unhooks the room's runner
}

}  // namespace
}  // namespace hs::registry_test
