/*
 * Tests whom the host's FusionPlayerRegistry lets into a room and how long it keeps a place. An
 * accepted request holds a place first, then the committed player's object does, and after a
 * disconnect the object may stay reserved for a while; CountSlots includes all of these. Some
 * tests run whole peers through the fixture, others hand connect requests straight to the host's
 * registry. Room limits and state are set through fixture fields, and many outcomes are matched
 * against log text, so rewording a message breaks tests here.
 */
#include "FusionPlayerRegistryFixture.h"
#include "rooms/FusionSpectatorLifecyclePolicy.h"
#include "rooms/IHunterWinCondition.h"

namespace hs::registry_test {
namespace {

using engine::WorldScope;

class RegistryAdmissionTest : public RegistryFixture {};

TEST_F(RegistryAdmissionTest, HostAndClientsGetOneObjectEachAndAFullRoomRefusesTheNextPlayer) {
    // The host takes a place too, so three places are filled by the host and two clients, and the
    // fourth peer is refused while connecting.
    maxPlayers = 3;
    Peer& host = AddPeer("host");
    Peer& a = AddPeer("a");
    Peer& b = AddPeer("b");
    ASSERT_TRUE(StartHost(host).Ok);
    ASSERT_TRUE(StartClient(a).Ok);
    ASSERT_TRUE(StartClient(b).Ok);
    Frames();

    EXPECT_EQ(host.registry->CountSlots(RoomJoinMode::Player), 3);
    EXPECT_EQ(host.registry->GetGameplayPlayerObjects().size(), 3u);
    // Each peer is asked through its own registry, so this also checks that clients recognise the
    // object that belongs to them.
    for (Peer* p : {&host, &a, &b}) {
        ASSERT_NE(p->registry->MyPlayer(), nullptr) << p->name;
        EXPECT_EQ(p->registry->MyPlayer()->InputAuthority(), p->runner->LocalPlayer()) << p->name;
    }
    // The slot holds the account's key and the token's resume id.
    FakeResumeObject* ofA = host.ObjectOf(a.runner->LocalPlayer());
    ASSERT_NE(ofA, nullptr);
    EXPECT_EQ(ofA->OwnerUserKeyValue(), FusionPlayerRegistry::OwnerUserKeyOf("user-a"));
    EXPECT_EQ(ofA->ResumeIdValue(), a.resumeId);
    EXPECT_EQ(ofA->ReconnectGeneration(), 1);
    // The host is player 1 and the clients follow in the order they join, which the player numbers
    // in this file's log texts rely on.
    EXPECT_TRUE(host.registry->WasHostPlayer(host.runner, PlayerRef{1}));
    EXPECT_FALSE(host.registry->WasHostPlayer(host.runner, PlayerRef{2}));
    EXPECT_TRUE(a.registry->WasHostPlayer(a.runner, PlayerRef{1}));  // from the scene on a client

    LogCapture capture(host.world->logger());
    Peer& late = AddPeer("late");
    EXPECT_EQ(StartClient(late).ShutdownReason, net::ShutdownReason::ConnectionRefused);
    EXPECT_TRUE(capture.Contains("[FusionRoomFlow] Host refused connect request. JoinMode=Player. State=Lobby, "
                                 "PlayerSlots=3/3, SpectatorSlots=0/4, PlayerPrefabValid=True, "
                                 "SpectatorPrefabValid=True"));
}

// What a connect request of each join mode gets in each room state.
TEST_F(RegistryAdmissionTest, JoinModesAreAcceptedByRoomState) {
    // Players are accepted only in the lobby and spectators only during a match. A spectator also
    // needs a maximum above zero and a valid spectator template, and an ended match takes neither
    // mode.
    struct Case {
        GameState state;
        RoomJoinMode mode;
        int maxSpectators;
        bool validSpectatorTemplate;
        bool accepted;
    };
    const Case cases[] = {
        {GameState::Lobby, RoomJoinMode::Player, 4, true, true},
        {GameState::Lobby, RoomJoinMode::Spectator, 4, true, false},
        {GameState::GameInProgress, RoomJoinMode::Player, 4, true, false},
        {GameState::GameInProgress, RoomJoinMode::Spectator, 4, true, true},
        {GameState::GameInProgress, RoomJoinMode::Spectator, 0, true, false},
        {GameState::GameInProgress, RoomJoinMode::Spectator, 4, false, false},
        {GameState::GameEnded, RoomJoinMode::Player, 4, true, false},
        {GameState::GameEnded, RoomJoinMode::Spectator, 4, true, false},
    };
    for (const Case& c : cases) {
        // No peer or runner is involved, so no places are taken and the answer depends on the
        // metadata, the spectator maximum and the templates alone.
        test::FakeRoomFlowHost room;
        room.metadata.GameState = c.state;
        room.metadata.GameplayMaxPlayers = 4;
        FusionPlayerRegistry registry(nullptr, room, playerPrefab,
                                      c.validSpectatorTemplate ? spectatorPrefab : net::NetworkPrefabRef{},
                                      c.maxSpectators, 90);
        EXPECT_EQ(registry.CanAcceptJoinMode(c.mode), c.accepted)
            << ToString(c.state) << " " << static_cast<int>(c.mode) << " " << c.maxSpectators;
    }
}

TEST_F(RegistryAdmissionTest, ASpectatorJoinsAMatchWithItsOwnTemplate) {
    Peer* hostPeer;
    Peer* watcherPeer;
    // A fatal assertion inside the helper leaves just the helper. This wrapper ends the test as
    // well, before the two pointers, which may still be unset, are dereferenced.
    ASSERT_NO_FATAL_FAILURE(HostWithSpectator(hostPeer, watcherPeer));
    Peer& host = *hostPeer;
    Peer& watcher = *watcherPeer;
    // The spectator has an object of its own but is no gameplay player: one spectator and one
    // player make two objects in all.
    EXPECT_EQ(host.registry->CountSlots(RoomJoinMode::Spectator), 1);
    EXPECT_EQ(host.registry->GetGameplayPlayerObjects().size(), 1u);
    EXPECT_EQ(host.registry->GetAllPlayerObjects().size(), 2u);
    ASSERT_NE(watcher.registry->MySpectator(), nullptr);
    EXPECT_NE(watcher.registry->MySpectator()->gameObject()->GetComponent<FakeSpectator>(), nullptr);
    EXPECT_TRUE(watcher.registry->IsLocalSpectatorOnly());

    // A player asking to join a running match is refused.
    Peer& player = AddPeer("player");
    EXPECT_EQ(StartClient(player).ShutdownReason, net::ShutdownReason::ConnectionRefused);
}

// A spawned spectator and an accepted spectator request each hold one of
// the spectator places.
TEST_F(RegistryAdmissionTest, SpectatorRequestsStopAtTheSpectatorMaximum) {
    // The connected watcher fills one of the two places and the first request below the other, so
    // the second request finds 2/2.
    maxSpectators = 2;
    Peer* hostPeer;
    Peer* watcher;
    ASSERT_NO_FATAL_FAILURE(HostWithSpectator(hostPeer, watcher));
    Peer& host = *hostPeer;

    // The registry is called straight from the test here, so the host's World is made current by
    // hand.
    WorldScope scope(*host.world);
    LogCapture capture(host.world->logger());
    // Each request carries a new resume id, so the second one is turned down for the full room and
    // not as a duplicate.
    auto ask = [&] {
        net::NetworkConnectRequest request;
        host.registry->HandleConnectRequest(
            host.runner, request,
            ReconnectTokenCodec::Encode(RoomJoinMode::Spectator, ReconnectTokenCodec::CreateResumeId()));
        return !request.IsRefused();
    };
    EXPECT_TRUE(ask());
    EXPECT_FALSE(ask());
    EXPECT_TRUE(capture.Contains("[FusionRoomFlow] Host refused connect request. JoinMode=Spectator. "
                                 "State=GameInProgress, PlayerSlots=1/4, SpectatorSlots=2/2"));
}

TEST_F(RegistryAdmissionTest, BadTokensAndDuplicateRequestsAreRefusedAndAnAcceptedIdentityExpires) {
    Peer& host = AddPeer("host");
    ASSERT_TRUE(StartHost(host).Ok);
    WorldScope scope(*host.world);
    LogCapture capture(host.world->logger());
    auto ask = [&](const std::vector<std::uint8_t>& token) {
        net::NetworkConnectRequest request;
        host.registry->HandleConnectRequest(host.runner, request, token);
        return !request.IsRefused();
    };
    EXPECT_FALSE(ask({}));
    // One byte short of the expected 18, so the token is rejected by its length.
    EXPECT_FALSE(ask(std::vector<std::uint8_t>(17, 2)));
    EXPECT_TRUE(capture.Contains("[FusionRoomFlow] Host refused connect request with invalid reconnect token. "
                                 "TokenLength=17, ExpectedLength=18."));

    const auto token = ReconnectTokenCodec::Encode(RoomJoinMode::Player, ReconnectTokenCodec::CreateResumeId());
    EXPECT_TRUE(ask(token));
    EXPECT_EQ(host.registry->CountSlots(RoomJoinMode::Player), 2);  // the accepted identity holds a place
    // The same token is refused while its first request is still pending, although the room has
    // places left.
    EXPECT_FALSE(ask(token));
    EXPECT_TRUE(capture.Contains("[FusionRoomFlow] Host refused duplicate pending identity. JoinMode=Player."));
    // Just past the ten seconds an accepted identity may stay uncommitted. Its place is free
    // again, and the very same token is accepted as a new request.
    Seconds(10.1);
    EXPECT_TRUE(ask(token));

    // A request naming the slot of a connected owner.
    const auto own = ReconnectTokenCodec::Encode(RoomJoinMode::Player, host.resumeId);
    EXPECT_FALSE(ask(own));
    EXPECT_TRUE(capture.Contains("[FusionRoomFlow] Host refused duplicate reconnect. JoinMode=Player."));
}

TEST_F(RegistryAdmissionTest, AnIdentityThatIsNotCommittedInTenSecondsIsDisconnected) {
    Peer& host = AddPeer("host");
    ASSERT_TRUE(StartHost(host).Ok);
    Peer& slow = AddPeer("slow");
    // With the commit held back the client can connect, but the host does not get the identity it
    // needs to give the player an object.
    cloud().HoldIdentityCommit(slow.userId);
    LogCapture capture(host.world->logger());
    ASSERT_TRUE(StartClient(slow).Ok);
    Seconds(9);
    EXPECT_TRUE(slow.runner->IsRunning());
    EXPECT_EQ(host.registry->CountSlots(RoomJoinMode::Player), 2);  // its accepted identity
    // 10.5 s in total, past the ten-second deadline. At 9 s the client was still connected and its
    // place still counted.
    Seconds(1.5);
    EXPECT_TRUE(capture.Contains("[FusionRoomFlow] Disconnecting PlayerRef=[Player:2] because its committed "
                                 "reconnect identity was not available before the validation deadline."));
    // The log line comes first; the client's runner is seen shut down after some more frames, and
    // its place is then free.
    Frames();
    EXPECT_TRUE(slow.runner->IsShutdown());
    EXPECT_EQ(host.registry->CountSlots(RoomJoinMode::Player), 1);
}

// The join mode is checked again when the identity is committed, not just at the connect request.
// The request is accepted in the lobby, the match starts, and the late commit then leads to a
// disconnect.
TEST_F(RegistryAdmissionTest, AMatchThatStartsBeforeTheCommitSendsThePlayerAway) {
    Peer& host = AddPeer("host");
    ASSERT_TRUE(StartHost(host).Ok);
    Peer& slow = AddPeer("slow");
    cloud().HoldIdentityCommit(slow.userId);
    ASSERT_TRUE(StartClient(slow).Ok);
    gameState = GameState::GameInProgress;
    LogCapture capture(host.world->logger());
    cloud().ReleaseIdentityCommit(slow.userId);
    Frames();
    EXPECT_TRUE(capture.Contains(
        "[FusionRoomFlow] Disconnecting joined player because the room no longer accepts JoinMode=Player."));
    EXPECT_TRUE(slow.runner->IsShutdown());
}

TEST_F(RegistryAdmissionTest, DeparturesKeepOrDropThePlaceByRoomStateAndIntent) {
    Peer& host = AddPeer("host");
    Peer& a = AddPeer("a");
    Peer& b = AddPeer("b");
    Peer& c = AddPeer("c");
    ASSERT_TRUE(StartHost(host).Ok);
    for (Peer* p : {&a, &b, &c}) ASSERT_TRUE(StartClient(*p).Ok);
    Frames();
    LogCapture capture(host.world->logger());

    // A drop in the lobby keeps the object, flagged and without an owner.
    NetworkObject* kept = nullptr;
    // Fetched before the departure, so the later check on its input authority looks at the same
    // object that was spawned for the player.
    ASSERT_TRUE(host.registry->TryGetPlayerObject(PlayerRef{2}, kept));
    Leave(a);
    EXPECT_TRUE(capture.Contains("[FusionRoomFlow] Reserved disconnected Player for 90 seconds. "
                                 "PlayerRef=[Player:2], ResumeId=" + a.resumeId + "."));
    ASSERT_NE(host.ObjectOf(PlayerRef{2}), nullptr);
    EXPECT_TRUE(host.ObjectOf(PlayerRef{2})->IsDisconnectedForReconnect());
    EXPECT_TRUE(kept->InputAuthority().IsNone());
    // The reserved place still counts, so the room stays at four: the host, b, c and the absent a.
    EXPECT_EQ(host.registry->CountSlots(RoomJoinMode::Player), 4);
    EXPECT_EQ(host.registry->GetGameplayPlayerObjects().size(), 4u);

    // A leave the player asked for keeps nothing.
    {
        WorldScope scope(*host.world);
        // The mark has to be set before the peer goes, because the registry decides at the
        // departure whether to reserve the place.
        host.registry->MarkIntentionalLeave(PlayerRef{3});
    }
    Leave(b);
    EXPECT_TRUE(capture.Contains(
        "[FusionRoomFlow] Removed player without reserving reconnect. PlayerRef=[Player:3]. Reason=Intentional leave."));
    EXPECT_EQ(host.registry->CountSlots(RoomJoinMode::Player), 3);

    // During a match a player's place is not kept.
    gameState = GameState::GameInProgress;
    Leave(c);
    EXPECT_TRUE(capture.Contains("PlayerRef=[Player:4]. Reason=Reconnects are closed for this match."));
    // The two left are the host and a, whose place was reserved in the lobby and outlives the
    // start of the match.
    EXPECT_EQ(host.registry->CountSlots(RoomJoinMode::Player), 2);
    EXPECT_GT(host.occupancyChanges, 0);
}

TEST_F(RegistryAdmissionTest, AReservedPlaceExpiresAfterTheGraceTime) {
    // Three seconds of grace: the place is still held 2.5 s after the departure and gone at 3.5 s.
    reconnectTimeout = 3;
    Peer& host = AddPeer("host");
    Peer& a = AddPeer("a");
    ASSERT_TRUE(StartHost(host).Ok);
    ASSERT_TRUE(StartClient(a).Ok);
    Frames();
    Leave(a);
    Seconds(2.5);
    EXPECT_EQ(host.registry->CountSlots(RoomJoinMode::Player), 2);
    Seconds(1);
    EXPECT_EQ(host.registry->CountSlots(RoomJoinMode::Player), 1);
    EXPECT_EQ(host.registry->GetAllPlayerObjects().size(), 1u);
    // The registry has already let go of the object; the frames give the runner time to despawn
    // it, which leaves just the host's own.
    Frames();
    EXPECT_EQ(host.runner->SpawnedObjects().size(), 1u);  // despawned
}

// The match's win check as the host's room scene carries it.
class CountingWinCheck final : public engine::Behaviour, public IHunterWinCondition {
public:
    // Points to a counter owned by the test. It must be set before the first evaluation and stay
    // valid as long as the component can be asked.
    int* evaluations = nullptr;
    void EvaluateHunterWinCondition() override { ++*evaluations; }
};

// The client leaves in the lobby, because a departure during the match would reserve nothing. The
// match starts one second later and the three-second grace runs out within it, at which point the
// hunters may have won, so exactly one check is expected.
TEST_F(RegistryAdmissionTest, APlaceThatRunsOutMidMatchAsksForTheHuntersWinCheck) {
    reconnectTimeout = 3;
    Peer& host = AddPeer("host");
    Peer& a = AddPeer("a");
    ASSERT_TRUE(StartHost(host).Ok);
    ASSERT_TRUE(StartClient(a).Ok);
    Frames();
    int evaluations = 0;
    {
        engine::WorldScope scope(*host.world);
        host.world->CreateGameObject("WinCheck")->AddComponent<CountingWinCheck>()->evaluations = &evaluations;
    }
    Leave(a);
    Seconds(1);
    gameState = GameState::GameInProgress;
    Seconds(2.5);
    EXPECT_EQ(host.registry->CountSlots(RoomJoinMode::Player), 1);
    EXPECT_EQ(evaluations, 1);
}

TEST_F(RegistryAdmissionTest, OwnerKeyIsTheHexDigestOfTheUserIdAndBlankForABlankId) {
    // The well-known SHA-256 test value for "abc". The digest has 32 bytes, hence the 64 hex
    // digits expected below.
    EXPECT_EQ(FusionPlayerRegistry::OwnerUserKeyOf("abc"),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    // A leading space is not trimmed and changes the key, whereas an id made up of white space
    // alone gives an empty key.
    EXPECT_EQ(FusionPlayerRegistry::OwnerUserKeyOf(" abc").size(), 64u);  // hashed as it is
    EXPECT_NE(FusionPlayerRegistry::OwnerUserKeyOf(" abc"), FusionPlayerRegistry::OwnerUserKeyOf("abc"));
    EXPECT_EQ(FusionPlayerRegistry::OwnerUserKeyOf(""), "");
    EXPECT_EQ(FusionPlayerRegistry::OwnerUserKeyOf(" \t "), "");
}

// Players keep a place only in the lobby while reconnects are open,
// spectators only during a match.
TEST(SpectatorLifecyclePolicyTest, ReconnectPlacesAreKeptByJoinModeRoomStateAndTheClosedFlag) {
    const auto keeps = [](RoomJoinMode mode, GameState state, bool closed) {
        return FusionSpectatorLifecyclePolicy::CanReserveReconnectSlot(mode, state, closed);
    };
    for (bool closed : {false, true}) {
        // The closed flag decides only this combination; the others give the same answer whether
        // it is set or not.
        EXPECT_EQ(keeps(RoomJoinMode::Player, GameState::Lobby, closed), !closed);
        EXPECT_FALSE(keeps(RoomJoinMode::Player, GameState::GameInProgress, closed));
        EXPECT_FALSE(keeps(RoomJoinMode::Player, GameState::GameEnded, closed));
        EXPECT_FALSE(keeps(RoomJoinMode::Spectator, GameState::Lobby, closed));
        EXPECT_TRUE(keeps(RoomJoinMode::Spectator, GameState::GameInProgress, closed));
        EXPECT_FALSE(keeps(RoomJoinMode::Spectator, GameState::GameEnded, closed));
        // The value 2 is neither of the two modes above, and an unknown mode must not be given a
        // place in any of these states.
        for (GameState state : {GameState::Lobby, GameState::GameInProgress, GameState::GameEnded})
            EXPECT_FALSE(keeps(static_cast<RoomJoinMode>(2), state, closed));
    }
}

}  // namespace
}  // namespace hs::registry_test
