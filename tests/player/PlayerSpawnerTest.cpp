/*
 * Runs several peers through one simulated cloud and checks what the host decides about names,
 * roles and reconnecting, and what the other peers then see. Join starts the first peer as host
 * and later ones as clients, so players are numbered in joining order. Requests are made inside a
 * WorldScope for the peer that acts, and Frames then lets them travel to the host and back before
 * results are read. Names are cleaned by the host, limited in rate and numbered within groups of
 * equal names. Role changes and reconnect state are likewise decided on the host's copy of the
 * object.
 */
#include "player/PlayerSpawner.h"

#include "foundation/DisplayNameInputValidator.h"
#include "platform/net/CloudProtocol.h"
#include "platform/net/Snapshot.h"
#include "player/PlayerNetworkInput.h"
#include "rooms/FusionSessionDirectory.h"
#include "tests/rooms/FusionPlayerRegistryFixture.h"

namespace hs::registry_test {
namespace {

using engine::WorldScope;

TEST(PlayerNameTest, RequestedNamesAreTrimmedCutAndNumbered) {
    struct Case {
        std::string requested;
        std::string normalized;
    };
    // The limit is 32 characters, counted after unwanted ones are removed. The case of 31 letters
    // and an accented one is 33 bytes long and still kept whole. In the last case 30 letters, two
    // invisible characters and "yz" make 34, yet "yz" survives because the invisible ones go
    // first.
    const Case normalized[] = {
        {"  Sam  ", "Sam"},
        {" \t ", "Player"},
        {"", "Player"},
        {std::string(40, 'x'), std::string(32, 'x')},
        {"نور الهدى", "نور الهدى"},
        {std::string(31, 'a') + "é", std::string(31, 'a') + "é"},  // cut by characters, not bytes
        // What a modified phone may send: nothing invisible or reordering stays.
        {std::string("Sam\0\0", 5), "Sam"},
        {"Sam\x7F\x1B[2J", "Sam2J"},
        // Nor what the name panel refuses to type: markup, symbols, emoji, odd spaces.
        {"<color=red>Al</color>", "colorredAlcolor"},
        {"Sam\U0001F600 #1", "Sam 1"},
        {"\u00A0Rana\u3000", "Rana"},
        {"@#!$", "Player"},
        {"Bob\nHost\r", "BobHost"},
        {"\u202Egnp.exe", "gnp.exe"},
        {"B\u200Bob", "Bob"},
        {"\u2067\u200F\u200E\u061C\uFEFF", "Player"},
        {" \u200B Sam \u200D", "Sam"},
        {std::string(30, 'x') + "\u200B\u200Byz", std::string(30, 'x') + "yz"},  // cut after the removal
    };
    for (const Case& c : normalized) {
        EXPECT_EQ(PlayerSpawner::NormalizeRequestedPlayerName(c.requested), c.normalized);
        // The host's names pass the rule the name panel applies.
        EXPECT_TRUE(DisplayNameInputValidator::IsValid(PlayerSpawner::NormalizeRequestedPlayerName(c.requested)));
    }
    // A null pointer gives the same default name as an empty or blank request.
    EXPECT_EQ(PlayerSpawner::NormalizeRequestedPlayerName(nullptr), "Player");

    EXPECT_EQ(PlayerSpawner::BuildNumberedPlayerName("Sam", 1), "Sam 1");
    // The number counts toward the 32 characters, so the name gives way to it: " 1" leaves room
    // for 30 letters and " 10" for 29.
    EXPECT_EQ(PlayerSpawner::BuildNumberedPlayerName(std::string(32, 'x'), 1), std::string(30, 'x') + " 1");
    EXPECT_EQ(PlayerSpawner::BuildNumberedPlayerName(std::string(32, 'x'), 10), std::string(29, 'x') + " 10");
    // Cutting to 30 characters leaves 29 letters and a space. That space is trimmed before the
    // number is added, which avoids a double space.
    EXPECT_EQ(PlayerSpawner::BuildNumberedPlayerName(std::string(29, 'x') + " yy", 1), std::string(29, 'x') + " 1");
    EXPECT_EQ(PlayerSpawner::BuildNumberedPlayerName(" ", 2), "Player 2");
}

// Players with real player objects, spawned by the host's registry.
class PlayerSpawnerTest : public RegistryFixture {
protected:
    net::NetworkPrefabRef spawnerPrefab;
    PlayerSpawnerTest() {
        // The template carries both the network object and the spawner, so spawned players have
        // real networked names and roles. Its reference must exist before a peer is added, because
        // AddPeer takes it.
        spawnerPrefab = templates->Register(engine::ObjectTemplate("PlayerSpawner", [](engine::GameObject& root) {
            root.AddComponent<NetworkObject>();
            root.AddComponent<PlayerSpawner>();
        }));
    }

    Peer& Join(const std::string& name, const std::string& userName) {
        Peer& peer = AddPeer(name, {}, spawnerPrefab);
        // The name is stored before the runner starts, so it is already there when the player's
        // object is spawned and asks for it.
        peer.world->playerPrefs().SetString("UserName", userName);
        // AddPeer has already put this peer in the list, so a size of 1 means it is the first and
        // must host.
        if (peers.size() == 1) EXPECT_TRUE(StartHost(peer).Ok);
        else EXPECT_TRUE(StartClient(peer).Ok);
        Frames();
        return peer;
    }

    PlayerSpawner* SpawnerOf(Peer& seenBy, PlayerRef player) {
        // Looks the object up in the observer's own world, because every peer has its own copy.
        // Objects without valid network state are skipped before their authority is read.
        for (PlayerSpawner* s : seenBy.world->FindObjectsOfType<PlayerSpawner>(true))
            if (s->IsNetworkObjectValid() && s->InputAuthority() == player) return s;
        return nullptr;
    }
    std::string NameOf(Peer& seenBy, PlayerRef player) {
        PlayerSpawner* s = SpawnerOf(seenBy, player);
        // A missing object gives a text no test expects as a name, so the comparison fails with a
        // readable message instead of a null access.
        return s ? s->PlayerName() : "<none>";
    }
};

TEST_F(PlayerSpawnerTest, PlayersAskingForTheSameNameAreNumberedInPlayerOrderOnEveryPeer) {
    Peer& host = Join("host", "Bob");
    Peer& a = Join("a", "bob ");
    Peer& b = Join("b", "BOB");
    Peer& c = Join("c", "   ");
    // Names are grouped without regard to case or outer spaces, but each player keeps its own
    // spelling. The blank request becomes "Player", which nobody else holds, so it gets no number.
    for (Peer* p : {&host, &a, &b, &c}) {
        EXPECT_EQ(NameOf(*p, PlayerRef{1}), "Bob 1") << p->name;
        EXPECT_EQ(NameOf(*p, PlayerRef{2}), "bob 2") << p->name;
        EXPECT_EQ(NameOf(*p, PlayerRef{3}), "BOB 3") << p->name;
        EXPECT_EQ(NameOf(*p, PlayerRef{4}), "Player") << p->name;
    }
    {
        // ActiveSpawners takes no peer as an argument, so the scope decides whose world is asked.
        WorldScope scope(*a.world);
        EXPECT_EQ(PlayerSpawner::ActiveSpawners().size(), 4u);
        ASSERT_NE(SpawnerOf(a, PlayerRef{1}), nullptr);
        EXPECT_TRUE(SpawnerOf(a, PlayerRef{1})->IsHostPlayer());
        EXPECT_FALSE(SpawnerOf(a, PlayerRef{2})->IsHostPlayer());
        // A client's own request of another name reaches the host and comes back.
        SpawnerOf(a, PlayerRef{2})->SetMyName("  Alice  ");
        // Not its object: the request is not sent.
        SpawnerOf(a, PlayerRef{3})->SetMyName("Mallory");
    }
    Frames();
    EXPECT_EQ(NameOf(b, PlayerRef{2}), "Alice");
    EXPECT_EQ(NameOf(b, PlayerRef{1}), "Bob 1");
    // Once player 2 has become Alice, the group of Bobs holds players 1 and 3, and the latter
    // moves up from 3 to 2.
    EXPECT_EQ(NameOf(b, PlayerRef{3}), "BOB 2");

    {
        WorldScope scope(*host.world);
        // Here the host renames another player's object directly, which a client may not do. The
        // lower-case spelling still joins the existing Alice, so both receive a number.
        SpawnerOf(host, PlayerRef{3})->SetPlayerName("alice");
    }
    Frames();
    EXPECT_EQ(NameOf(c, PlayerRef{2}), "Alice 1");
    EXPECT_EQ(NameOf(c, PlayerRef{3}), "alice 2");
}

// A player who goes for good leaves its group; one whose place is kept stays in it.
TEST_F(PlayerSpawnerTest, APlayerWhoLeavesIsTakenOutOfTheNumbering) {
    Peer& host = Join("host", "Host");
    Peer& a = Join("a", "Bob");
    Peer& b = Join("b", "bob ");
    Peer& c = Join("c", "BOB");
    EXPECT_EQ(NameOf(c, PlayerRef{2}), "Bob 1");
    {
        WorldScope scope(*host.world);
        // The leave is marked before the peer goes. Without the mark the host would keep the
        // object for a return, as it does for the next player below, and the numbering would not
        // change.
        host.registry->MarkIntentionalLeave(PlayerRef{2});
    }
    Leave(a);
    Frames();
    EXPECT_EQ(SpawnerOf(host, PlayerRef{2}), nullptr);
    for (Peer* p : {&host, &c}) {
        EXPECT_EQ(NameOf(*p, PlayerRef{3}), "bob 1") << p->name;
        EXPECT_EQ(NameOf(*p, PlayerRef{4}), "BOB 2") << p->name;
    }

    Leave(b);  // dropped out of the lobby: its object waits for it
    Frames();
    // Player 3 still holds "bob 1" through its kept object, so player 4 stays at 2 instead of
    // becoming a lone "BOB".
    EXPECT_EQ(NameOf(c, PlayerRef{4}), "BOB 2");
}

TEST_F(PlayerSpawnerTest, NamesFromTheWireAreNormalisedByTheHost) {
    Peer& host = Join("host", "Host");
    WorldScope scope(*host.world);
    PlayerSpawner* own = SpawnerOf(host, PlayerRef{1});
    ASSERT_NE(own, nullptr);
    // The wire string is filled by hand, so that its length and characters can hold values a
    // normal conversion from text would not produce.
    net::NetworkString<32> raw;
    raw.Length = 3;
    raw.CodePoints[0] = ' ';
    raw.CodePoints[1] = ' ';
    raw.CodePoints[2] = '\t';
    own->RPC_SetPlayerName(raw);
    EXPECT_EQ(own->PlayerName(), "Player");
    EXPECT_EQ(own->RequestedPlayerName(), "Player");
    raw.Length = 999;  // a length beyond the capacity reads as the capacity
    raw.CodePoints.fill('z');
    // The full 32 characters are read, and this first one is a text direction mark that gets
    // removed. That leaves 31 letters.
    raw.CodePoints[0] = 0x202E;
    own->RPC_SetPlayerName(raw);
    EXPECT_EQ(own->PlayerName(), std::string(31, 'z'));
    EXPECT_EQ(own->RequestedPlayerName(), std::string(31, 'z'));
}

// A modified phone sends its own object's name request over and over.
TEST_F(PlayerSpawnerTest, ARenameFloodChangesTheNameOnlyAtTheLimit) {
    Peer& host = Join("host", "Host");
    Peer& a = Join("a", "Alice");
    Peer& b = Join("b", "Ben");
    Seconds(PlayerSpawner::NameRequestIntervalSeconds * PlayerSpawner::NameRequestBurst);  // the spawn's request is forgotten
    auto flood = [&](const std::string& prefix, int count) {
        WorldScope scope(*a.world);
        PlayerSpawner* own = SpawnerOf(a, PlayerRef{2});
        // Each request carries its index in the name, so the name that remains tells exactly how
        // many requests were accepted. The RPC is called directly, without going through
        // SetMyName.
        for (int i = 0; i < count; ++i) own->RPC_SetPlayerName(net::NetworkString<32>(prefix + std::to_string(i)));
    };
    LogCapture capture(host.world->logger());
    flood("Spam", 200);
    Frames();
    // Counting starts at 0, so with a full allowance the last accepted request is the burst size
    // less one.
    const std::string last = "Spam" + std::to_string(PlayerSpawner::NameRequestBurst - 1);
    EXPECT_EQ(NameOf(host, PlayerRef{2}), last);
    EXPECT_EQ(NameOf(b, PlayerRef{2}), last);
    // The refused requests share a single warning, so a flood of names does not become a flood of
    // log lines.
    EXPECT_EQ(capture.Count(LogLevel::Warning, "come too fast"), 1);

    // The limit refills with time: one more request is taken per interval.
    Seconds(PlayerSpawner::NameRequestIntervalSeconds);
    flood("Again", 50);
    Frames();
    // One interval restores a single request, so "Again0" is taken and the 49 after it are
    // refused.
    EXPECT_EQ(NameOf(b, PlayerRef{2}), "Again0");
    // The host's and the other players' names are untouched.
    EXPECT_EQ(NameOf(b, PlayerRef{1}), "Host");
    EXPECT_EQ(NameOf(host, PlayerRef{3}), "Ben");
}

// A hostile name from a client's phone reaches the others cleaned.
TEST_F(PlayerSpawnerTest, AHostileNameFromAClientIsCleanedBeforeOthersSeeIt) {
    Peer& host = Join("host", "Host");
    Peer& a = Join("a", "Alice");
    Peer& b = Join("b", "Ben");
    {
        WorldScope scope(*a.world);
        SpawnerOf(a, PlayerRef{2})->RPC_SetPlayerName(net::NetworkString<32>("<b>Ben</b>"));
    }
    Frames();
    EXPECT_EQ(NameOf(b, PlayerRef{2}), "bBenb");  // the markup's letters, never the markup
    // Waits long enough to refill the whole allowance, so that the next rename is judged by its
    // content and not refused for its rate.
    Seconds(PlayerSpawner::NameRequestIntervalSeconds * PlayerSpawner::NameRequestBurst);
    {
        WorldScope scope(*a.world);
        // Without the direction mark, the zero-width space, the delete character and the line
        // break, the letters spell "Host".
        SpawnerOf(a, PlayerRef{2})->RPC_SetPlayerName(net::NetworkString<32>("\u202EH\u200Bo\x7Fst\n"));
    }
    Frames();
    // The requested name stays without a number. Numbers are added only to the displayed name, so
    // they can change as the group does without piling up.
    EXPECT_EQ(SpawnerOf(host, PlayerRef{2})->RequestedPlayerName(), "Host");
    // Cleaned, it is the host's name again, so both are numbered.
    EXPECT_EQ(NameOf(b, PlayerRef{1}), "Host 1");
    EXPECT_EQ(NameOf(b, PlayerRef{2}), "Host 2");
}

// The role a player holds after holding the role-toggle button for a while.
class RoleToggleTest : public PlayerSpawnerTest, public net::INetworkRunnerCallbacks {
protected:
    // The mask is read at every input callback, so a button counts as held until the test sets
    // this back to 0.
    std::uint32_t buttons = 0;
    // Kept as references that can turn empty, because a runner may be gone before the fixture is
    // destroyed.
    std::vector<engine::Ref<NetworkRunner>> fed;
    ~RoleToggleTest() override {
        // The fixture itself is the registered callback, so runners that still exist must let go
        // of it before its memory is released.
        for (auto& runner : fed)
            if (runner) runner->RemoveCallbacks(this);
    }
    void OnInput(NetworkRunner&, net::NetworkInput& input) override {
        PlayerNetworkInput record;
        record.Buttons = buttons;
        input.Set(record);
    }
    Peer& JoinWithInput(const std::string& name) {
        Peer& peer = AddPeer(name, {}, spawnerPrefab);
        // Input is switched on and the callback registered before the client starts, so the runner
        // can ask for buttons from the beginning. A host must already be running, because this
        // always starts a client.
        peer.runner->ProvideInput = true;
        peer.runner->AddCallbacks(this);
        fed.push_back(peer.runner);
        EXPECT_TRUE(StartClient(peer).Ok);
        Frames();
        return peer;
    }
    void SetRoomState(Peer& host, GameState state) {
        WorldScope scope(*host.world);
        // The room state is changed through the session's properties, which is where the role
        // toggle is expected to find it.
        host.runner->SessionInfo().UpdateCustomProperties(FusionSessionDirectory::CreateGameStateProperties(state));
    }
};

TEST_F(RoleToggleTest, AHeldToggleChangesTheRoleOnceAndOnlyInTheLobbyForAPlayerFreeToMove) {
    Peer& host = Join("host", "Host");
    Peer& a = JoinWithInput("a");
    PlayerSpawner* onHost = SpawnerOf(host, PlayerRef{2});
    ASSERT_NE(onHost, nullptr);
    EXPECT_EQ(onHost->NetworkedPlayerState(), PlayerEnsemble::Hider);

    // Held still by the map move: the press is seen but does nothing.
    const auto setMapMoveLock = [&](bool locked) {
        // The lock is written straight into the host's networked state, so no map move has to be
        // played out.
        WorldScope scope(*host.world);
        onHost->NetWrite().NetworkIsMapMoveTransitionLocked = locked;
    };
    setMapMoveLock(true);
    buttons = 1u << static_cast<int>(PlayerInputButton::ToggleRole);
    Frames(30);
    EXPECT_EQ(onHost->NetworkedPlayerState(), PlayerEnsemble::Hider);
    // The button is released before the lock is lifted. Otherwise the next press would be the same
    // unbroken hold and would give no new edge.
    buttons = 0;
    Frames(5);
    setMapMoveLock(false);

    buttons = 1u << static_cast<int>(PlayerInputButton::ToggleRole);
    Frames(30);
    // The button was down for 30 frames, yet the role moved just one step from Hider to Hunter.
    // Toggling on every tick would flip it back and forth.
    EXPECT_EQ(onHost->NetworkedPlayerState(), PlayerEnsemble::Hunter);
    EXPECT_EQ(SpawnerOf(a, PlayerRef{2})->GetEnsemble(), PlayerEnsemble::Hunter);  // shown on the owner
    buttons = 0;
    Frames(5);

    SetRoomState(host, GameState::GameInProgress);
    buttons = 1u << static_cast<int>(PlayerInputButton::ToggleRole);
    Frames(30);
#if defined(HS_DEVELOPMENT_BUILD)
    // Development builds allow the toggle during a running game too, so the third press brings the
    // role back to Hider. Other builds ignore it and the role stays Hunter.
    EXPECT_EQ(onHost->NetworkedPlayerState(), PlayerEnsemble::Hider);
#else
    EXPECT_EQ(onHost->NetworkedPlayerState(), PlayerEnsemble::Hunter);
#endif
    {
        WorldScope scope(*host.world);
        // The previous buttons are updated even when a toggle is refused. If they were not, a
        // button held through the refusal would look like a new press later.
        EXPECT_EQ(onHost->Net().PreviousButtons, buttons);  // buttons are kept either way
    }
}

TEST_F(PlayerSpawnerTest, RoleChangesAreRefusedForPlayersWhoAreNotFreeToMove) {
    Peer& host = Join("host", "Host");
    Peer& a = Join("a", "A");
    WorldScope scope(*host.world);
    PlayerSpawner* s = SpawnerOf(host, PlayerRef{2});
    ASSERT_NE(s, nullptr);
    using Field = net::NetworkBool PlayerSpawnerState::*;
    // Each flag is set alone and cleared again, so a refusal can only come from the flag under
    // test.
    for (Field field : {&PlayerSpawnerState::NetworkIsPendingCaught, &PlayerSpawnerState::NetworkIsRevealFrozen,
                        &PlayerSpawnerState::IsDisconnected}) {
        s->NetWrite().*field = true;
        EXPECT_FALSE(s->TrySetPlayerEnsemble(PlayerEnsemble::Hunter));
        s->NetWrite().*field = false;
    }
    s->NetWrite().NetworkedLifeState = PlayerLifeState::Spectator;
    EXPECT_FALSE(s->TrySetPlayerEnsemble(PlayerEnsemble::Hunter));
    s->NetWrite().NetworkedLifeState = PlayerLifeState::Alive;
    // Asking for the role already held counts as success, so callers cannot take true to mean that
    // something changed.
    EXPECT_TRUE(s->TrySetPlayerEnsemble(PlayerEnsemble::Hider));  // the current role: nothing to do
    EXPECT_TRUE(s->TrySetPlayerEnsemble(PlayerEnsemble::Hunter));
    EXPECT_EQ(s->NetworkedPlayerState(), PlayerEnsemble::Hunter);

    // This scope replaces the host's for the last check, where the client's copy of the object
    // refuses because it has no authority over the role.
    WorldScope clientScope(*a.world);
    EXPECT_FALSE(SpawnerOf(a, PlayerRef{2})->TrySetPlayerEnsemble(PlayerEnsemble::Hider));  // not the host
}

TEST_F(PlayerSpawnerTest, ResumeSideCountsGenerationsAndExpiresOnTheTick) {
    reconnectTimeout = 2;
    Peer& host = Join("host", "Host");
    Peer& a = Join("a", "A");
    WorldScope scope(*host.world);
    PlayerSpawner* s = SpawnerOf(host, PlayerRef{2});
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->ReconnectGeneration(), 1);  // set up by the registry
    EXPECT_EQ(s->ResumeIdValue(), a.resumeId);
    // A generation that is already set must survive the identity being set up again; starting over
    // at 1 would lose the count of earlier returns.
    s->NetWrite().ConnectionGeneration = 3;
    // Both values are cut to their capacity: 70 characters of key become 64, and 40 of resume id
    // become 32.
    s->InitializeReconnectIdentity(std::string(70, 'k'), std::string(40, 'r'));
    EXPECT_EQ(s->ReconnectGeneration(), 3);
    EXPECT_EQ(s->OwnerUserKeyValue(), std::string(64, 'k'));
    EXPECT_EQ(s->ResumeIdValue(), std::string(32, 'r'));

    s->MarkDisconnectedForReconnect(host.runner, 1);
    EXPECT_TRUE(s->IsDisconnectedForReconnect());
    EXPECT_FALSE(s->HasReconnectGraceExpired(host.runner));
    // Without a runner there is no clock to compare with, so the answer is that the grace time has
    // not run out.
    EXPECT_FALSE(s->HasReconnectGraceExpired(nullptr));
    Seconds(1.1);
    EXPECT_TRUE(s->HasReconnectGraceExpired(host.runner));
    // Returning raises the generation from 3 to 4 and clears the deadline too, so the expired
    // grace time no longer counts.
    s->MarkReconnected();
    EXPECT_EQ(s->ReconnectGeneration(), 4);
    EXPECT_FALSE(s->IsDisconnectedForReconnect());
    EXPECT_FALSE(s->HasReconnectGraceExpired(host.runner));
}

TEST_F(PlayerSpawnerTest, AReturningPlayerGetsItsObjectBackWithRoleAndName) {
    Peer& host = Join("host", "Host");
    Peer& a = Join("a", "Sam");
    {
        WorldScope scope(*host.world);
        ASSERT_TRUE(SpawnerOf(host, PlayerRef{2})->TrySetPlayerEnsemble(PlayerEnsemble::Hunter));
    }
    Frames();
    // The leave is not marked as intended, so the object is kept on the host.
    Leave(a);
    PlayerSpawner* kept = nullptr;
    for (PlayerSpawner* s : host.world->FindObjectsOfType<PlayerSpawner>(true))
        if (s->ResumeIdValue() == a.resumeId) kept = s;
    ASSERT_NE(kept, nullptr);
    EXPECT_TRUE(kept->IsDisconnectedForReconnect());
    EXPECT_TRUE(kept->IsMovementLocked());

    Rejoin(a);
    ASSERT_TRUE(StartClient(a).Ok);
    Frames();
    // The returning peer is given the new number 3, but the object id is the same as before. Role
    // and name therefore come from the kept object and not from a fresh spawn.
    PlayerSpawner* back = SpawnerOf(a, PlayerRef{3});
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->Object()->Id(), kept->Object()->Id());
    EXPECT_EQ(back->NetworkedPlayerState(), PlayerEnsemble::Hunter);
    EXPECT_EQ(back->PlayerName(), "Sam");
    // The registry set the generation to 1 at the first spawn, and this one return makes it 2.
    EXPECT_EQ(back->ReconnectGeneration(), 2);
    EXPECT_FALSE(back->IsDisconnectedForReconnect());
}

TEST_F(PlayerSpawnerTest, OnlyTheOwnerRenamesItsPlayerEvenWithAHandMadeMessage) {
    Peer& host = Join("host", "Host");
    Peer& a = Join("a", "Alice");
    // A modified client that speaks the protocol by hand, admitted like any other.
    auto rogue = cloud().Connect();
    net::cloud::StartSession join;
    join.SessionName = "Room";
    join.Auth.UserId = "rogue";
    // A valid token with a fresh resume id makes the host admit this connection as an ordinary new
    // player, which becomes player 3.
    join.ConnectionToken = ReconnectTokenCodec::Encode(RoomJoinMode::Player, ReconnectTokenCodec::CreateResumeId());
    rogue->Send(net::Channel::Reliable, net::cloud::Encode(join));
    Frames();
    ASSERT_NE(SpawnerOf(host, PlayerRef{3}), nullptr);

    // Builds the rename message by hand for any player's object, which the normal client code
    // would not send for an object it does not own.
    auto rename = [&](PlayerRef owner, const std::string& name) {
        net::WireWriter args;
        net::RpcArgs::Write(args, net::NetworkString<32>(name));
        const net::NetworkId id = SpawnerOf(host, owner)->Object()->Id();
        rogue->Send(net::Channel::Reliable,
                    net::cloud::Encode(net::cloud::Relay{net::cloud::RelayTarget::AllOthers, 0, true,
                                                         net::peer::EncodeRpc(net::peer::RpcHeader{id, 0, 0},
                                                                              args.Data())}));
    };
    LogCapture capture(host.world->logger());
    rename(PlayerRef{2}, "Mallory");
    rename(PlayerRef{3}, "   Rogue   ");
    Frames();
    EXPECT_EQ(NameOf(host, PlayerRef{2}), "Alice");
    EXPECT_EQ(NameOf(a, PlayerRef{2}), "Alice");
    // Only the request for Alice's object breaks the rule. The one for the sender's own object is
    // accepted, which shows that the hand-made message itself is well formed.
    EXPECT_EQ(capture.Count(LogLevel::Warning, "breaks its source rule"), 1);
    EXPECT_EQ(NameOf(host, PlayerRef{3}), "Rogue");  // its own, trimmed by the host

    // The object itself also turns away a request from another player that
    // reaches it.
    WorldScope scope(*host.world);
    net::WireWriter args;
    net::RpcArgs::Write(args, net::NetworkString<32>("Mallory"));
    net::WireReader reader(args.Data());
    net::RpcInfo forged;
    forged.Source = PlayerRef{3};
    // Dispatching directly skips the source check made on arrival, so this reaches the object's
    // own comparison of sender and owner.
    SpawnerOf(host, PlayerRef{2})->RPC_SetPlayerName.Dispatch(forged, reader);
    EXPECT_EQ(NameOf(host, PlayerRef{2}), "Alice");
    EXPECT_TRUE(capture.Contains("[PlayerSpawner] Ignored a name request for [Player:2] from [Player:3]."));
}

}  // namespace
}  // namespace hs::registry_test
