/*
 * Drives a LocalCloud in one process with hand-made peers and checks what each peer is told about
 * sessions, lobbies, relays, faults, time-outs, budgets and identity. Peers encode messages onto a
 * link. A pump of the cloud handles them, and the answers wait on the receiving link until a peer
 * takes them by type. Time comes from one manual clock, so a test decides exactly how long a peer
 * is quiet or a stall lasts. The order is therefore send, Step, then Take; a Take without a Step
 * in between finds nothing new that depended on the cloud handling the message.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "platform/core/Clock.h"
#include "platform/core/Log.h"
#include "platform/mobile/IdentityToken.h"
#include "platform/net/LocalCloud.h"

namespace hs::net {
namespace {

// A peer that speaks the cloud protocol by hand.
struct Peer {
    std::unique_ptr<Transport> link;
    std::vector<cloud::Message> inbox;
    // Holds the link's state changes, in arrival order. They are collected by Read, so a test that
    // looks here must call Read or Take first.
    std::vector<TransportEvent::Kind> events;

    void Send(const cloud::Message& m, Channel channel = Channel::Reliable) { link->Send(channel, cloud::Encode(m)); }
    // Empties the link into inbox and events. A failed decode ends this call only, as ASSERT_TRUE
    // returns from the enclosing function, so the messages after it in that batch are lost to the
    // test.
    void Read() {
        for (auto& e : link->Receive()) {
            if (e.kind != TransportEvent::Kind::Message) {
                events.push_back(e.kind);
                continue;
            }
            auto m = cloud::Decode(e.bytes);
            ASSERT_TRUE(m);
            inbox.push_back(*m);
        }
    }
    // Returns the waiting messages of one type and leaves the others in inbox for a later Take. A
    // type nobody takes keeps piling up there, which is why some tests take and discard messages
    // before they count later ones.
    template <typename T>
    std::vector<T> Take() {
        Read();
        std::vector<T> out;
        // The predicate both copies out and removes, which keeps the matching messages in the
        // order they came.
        std::erase_if(inbox, [&](const cloud::Message& m) {
            if (!std::holds_alternative<T>(m)) return false;
            out.push_back(std::get<T>(m));
            return true;
        });
        return out;
    }
};

class LocalCloudTest : public ::testing::Test {
protected:
    // The clock must be declared before the cloud: members are built in declaration order, and the
    // cloud is given this clock.
    ManualClock clock;
    LocalCloud cloud{clock};

    Peer NewPeer() { return Peer{cloud.Connect(), {}, {}}; }

    // Builds a start request whose token is 18 bytes of 1 for a host and 18 bytes of 2 for a
    // client, so a test can tell whose token the cloud passed on.
    static cloud::StartSession Start(bool host, std::string name, int maxPlayers = 4) {
        cloud::StartSession m;
        m.AsHost = host;
        m.SessionName = std::move(name);
        m.MaxPlayers = maxPlayers;
        m.ConnectionToken = Bytes(18, host ? 1 : 2);
        return m;
    }

    // Moves time first and pumps after, so the pump sees the new time. With the default of 0 it
    // only handles what is waiting at the present time.
    void Step(double seconds = 0) {
        clock.AdvanceSeconds(seconds);
        cloud.Pump();
    }
    // Steps a second at a time; the `alive` peers send keep-alives.
    void StepKeeping(double seconds, std::vector<Peer*> alive) {
        // A fresh keep-alive goes out before each second passes, so the listed peers are never
        // quiet for longer than one step. Peers left out age towards their time-out. A fraction
        // rounds up: 1.5 would take two steps.
        for (double t = 0; t < seconds; t += 1) {
            for (Peer* p : alive) p->Send(cloud::KeepAlive{});
            Step(1);
        }
    }

    // Host with a session "Room" and one accepted client.
    void HostAndClient(Peer& host, Peer& client) {
        // The session must exist before the client asks for it, or the client would be refused as
        // not found. That is why the host's start gets its own Step.
        host.Send(Start(true, "Room"));
        Step();
        ASSERT_TRUE(host.Take<cloud::StartReply>().at(0).Ok);
        client.Send(Start(false, "Room"));
        Step();
        auto requests = host.Take<cloud::ConnectRequest>();
        ASSERT_EQ(requests.size(), 1u);
        // The client's start is only answered after the host accepts the request, named by its id.
        // Both peers' start replies and the request are taken here, but join and commit notices
        // stay in the inboxes for the tests.
        host.Send(cloud::ConnectReply{requests[0].RequestId, true});
        Step();
        ASSERT_TRUE(client.Take<cloud::StartReply>().at(0).Ok);
    }
};

TEST_F(LocalCloudTest, HostStartsAndClientJoinsThroughTheHostsAnswer) {
    Peer host = NewPeer(), client = NewPeer();
    host.Send(Start(true, "Room"));
    Step();
    auto reply = host.Take<cloud::StartReply>();
    ASSERT_EQ(reply.size(), 1u);
    EXPECT_TRUE(reply[0].Ok);
    EXPECT_EQ(reply[0].LocalPlayer, 1);
    auto commits = host.Take<cloud::PlayerCommitted>();
    ASSERT_EQ(commits.size(), 1u);
    // The host's own token comes back with its commit, just as a client's token is shown to the
    // host in the connect request.
    EXPECT_EQ(commits[0].Token, Bytes(18, 1));

    client.Send(Start(false, "Room"));
    Step();
    auto requests = host.Take<cloud::ConnectRequest>();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].Token, Bytes(18, 2));
    // The cloud holds back the client's reply while the host has not yet answered.
    EXPECT_TRUE(client.Take<cloud::StartReply>().empty());

    host.Send(cloud::ConnectReply{requests[0].RequestId, true});
    Step();
    auto joined = client.Take<cloud::StartReply>();
    ASSERT_EQ(joined.size(), 1u);
    EXPECT_EQ(joined[0].LocalPlayer, 2);
    EXPECT_EQ(joined[0].Session.PlayerCount, 2);
    // Notices from earlier steps may still be in the inbox, so back() picks the newest, the one
    // about the client.
    EXPECT_EQ(host.Take<cloud::PlayerJoined>().back().Player, 2);
    EXPECT_EQ(host.Take<cloud::PlayerCommitted>().back().Player, 2);
}

TEST_F(LocalCloudTest, StartsAreRefusedWithTheirReasons) {
    Peer host = NewPeer();
    // Room for 2 with only the host inside, so none of the refusals below can come from a full
    // room.
    host.Send(Start(true, "Room", 2));
    Step();
    host.Take<cloud::StartReply>();

    struct Case {
        const char* name;
        cloud::StartSession start;
        ShutdownReason reason;
    };
    auto badRegion = Start(false, "Room");
    badRegion.Region = "mars";
    std::vector<Case> cases{
        {"duplicate name", Start(true, "Room"), ShutdownReason::GameIdAlreadyExists},
        {"missing session", Start(false, "Nowhere"), ShutdownReason::GameNotFound},
        {"invalid region", badRegion, ShutdownReason::InvalidRegion},
        {"no players", Start(true, "Other", 0), ShutdownReason::InvalidArguments},
        {"more players than a room holds", Start(true, "Other", 21), ShutdownReason::InvalidArguments},
    };
    // A new peer for each case keeps one refusal from affecting the next. The cases share the
    // cloud, and "Room" has to stay open through all of them for the duplicate name to be one.
    for (auto& c : cases) {
        Peer peer = NewPeer();
        peer.Send(c.start);
        Step();
        auto reply = peer.Take<cloud::StartReply>();
        ASSERT_EQ(reply.size(), 1u) << c.name;
        EXPECT_FALSE(reply[0].Ok) << c.name;
        EXPECT_EQ(reply[0].Reason, static_cast<int>(c.reason)) << c.name;
    }

    // The join that follows is valid in itself, so the reason it gets can only be the one set
    // here.
    cloud.RefuseNextStart(ShutdownReason::MaxUserLimitReached);
    Peer refused = NewPeer();
    refused.Send(Start(false, "Room"));
    Step();
    EXPECT_EQ(refused.Take<cloud::StartReply>().at(0).Reason, static_cast<int>(ShutdownReason::MaxUserLimitReached));
}

TEST_F(LocalCloudTest, RefusedFullAndClosedJoins) {
    Peer host = NewPeer(), client = NewPeer();
    HostAndClient(host, client);  // 2 of 4

    Peer refused = NewPeer();
    refused.Send(Start(false, "Room"));
    Step();
    // The request id is read from the host's inbox while the reply is built. at(0) throws if no
    // request came, which fails the test instead of answering a made-up id.
    host.Send(cloud::ConnectReply{host.Take<cloud::ConnectRequest>().at(0).RequestId, false});
    Step();
    EXPECT_EQ(refused.Take<cloud::StartReply>().at(0).Reason, static_cast<int>(ShutdownReason::ConnectionRefused));

    // Only IsOpen is set. The later join is then refused by the cloud itself, without the host
    // being asked.
    cloud::UpdateSession close;
    close.IsOpen = false;
    host.Send(close);
    Step();
    Peer late = NewPeer();
    late.Send(Start(false, "Room"));
    Step();
    EXPECT_EQ(late.Take<cloud::StartReply>().at(0).Reason, static_cast<int>(ShutdownReason::GameClosed));

    Peer small = NewPeer(), a = NewPeer(), b = NewPeer();
    // The host counts as a player, so a room for 1 is full once it exists. Both starts wait for
    // the same Step, so the expected reason also needs the cloud to handle the host's start before
    // the join; otherwise the session would not be found.
    small.Send(Start(true, "Small", 1));
    a.Send(Start(false, "Small"));
    Step();
    EXPECT_EQ(a.Take<cloud::StartReply>().at(0).Reason, static_cast<int>(ShutdownReason::GameIsFull));
}

TEST_F(LocalCloudTest, LobbyGetsTheListWhenASessionChanges) {
    Peer lobby = NewPeer(), host = NewPeer();
    lobby.Send(cloud::JoinLobby{});
    Step();
    EXPECT_TRUE(lobby.Take<cloud::LobbyJoined>().at(0).Ok);
    // A peer gets a list on joining the lobby, even an empty one, and need not wait for the first
    // change.
    EXPECT_TRUE(lobby.Take<cloud::SessionList>().at(0).Sessions.empty());

    auto start = Start(true, "Room");
    start.Properties = {{"GameState", 0}};
    host.Send(start);
    Step();
    auto lists = lobby.Take<cloud::SessionList>();
    ASSERT_EQ(lists.size(), 1u);
    ASSERT_EQ(lists[0].Sessions.size(), 1u);
    EXPECT_EQ(lists[0].Sessions[0].Properties.at("GameState").AsInt(), 0);

    cloud::UpdateSession update;
    update.Properties = {{"GameState", 2}};
    host.Send(update);
    Step();
    lists = lobby.Take<cloud::SessionList>();
    // One change brings one push: GameState goes from 0 to 2 and the lobby hears it once.
    ASSERT_EQ(lists.size(), 1u);
    EXPECT_EQ(lists[0].Sessions[0].Properties.at("GameState").AsInt(), 2);

    host.Send(update);  // no change, no push
    Step();
    EXPECT_TRUE(lobby.Take<cloud::SessionList>().empty());

    // An update that would leave the session with more properties than a
    // list can carry is dropped whole, so the lobby's lists still decode.
    cloud::UpdateSession flood;
    // The session already has GameState, so MaxProperties new keys would leave it with one more
    // than the limit, although the update alone is within it.
    for (std::size_t i = 0; i < cloud::MaxProperties; ++i) flood.Properties["k" + std::to_string(i)] = 1;
    flood.IsOpen = false;
    host.Send(flood);
    Step();
    EXPECT_TRUE(lobby.Take<cloud::SessionList>().empty());
    EXPECT_EQ(cloud.FindSession("Room")->Properties.size(), 1u);
    // IsOpen came in the same refused update. It is still true, which shows that no part of the
    // update was applied.
    EXPECT_TRUE(cloud.FindSession("Room")->IsOpen);

    cloud::UpdateSession hide;
    hide.IsVisible = false;
    host.Send(hide);
    Step();
    // Hiding a session is itself a change: the lobby gets a new list, now without the session. The
    // session is not closed by this.
    EXPECT_TRUE(lobby.Take<cloud::SessionList>().at(0).Sessions.empty());
}

TEST_F(LocalCloudTest, RelayStampsTheSenderAndKeepsReliableOrderUnderFaults) {
    Peer host = NewPeer(), client = NewPeer();
    HostAndClient(host, client);
    // Set after the join is complete, so the handshake does not run under the faults and cannot
    // disturb the setup.
    cloud.Faults = LinkFaults{0.02, 0.05, 0.3, 0.1, 0.01};

    for (int i = 0; i < 100; ++i) {
        client.Send(cloud::Relay{cloud::RelayTarget::Host, 0, true, Bytes{static_cast<std::uint8_t>(i)}});
        client.Send(cloud::Relay{cloud::RelayTarget::Host, 0, false, Bytes{static_cast<std::uint8_t>(i)}},
                    Channel::Unreliable);
        Step(0.005);
    }
    Step(1);  // the last messages reach the cloud
    Step(1);  // and then the host
    std::vector<int> reliable;
    int unreliable = 0;
    for (const auto& m : host.Take<cloud::Relayed>()) {
        // The client never names itself in a Relay; the cloud fills in the sender from the link
        // the message came on.
        EXPECT_EQ(m.Sender, 2);
        if (m.Reliable) reliable.push_back(m.Payload.at(0));
        else ++unreliable;
    }
    // Exactly 100 rules out both loss and repeats, and the loop below then checks the order.
    ASSERT_EQ(reliable.size(), 100u);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(reliable[i], i);
    EXPECT_LT(unreliable, 100);  // two lossy hops
    // A loss of 0.3 on each hop leaves about 0.7 * 0.7 of the messages, near 49 of 100. The bounds
    // are kept far from that so that chance does not decide the test.
    EXPECT_GT(unreliable, 20);
}

TEST_F(LocalCloudTest, FanOutReachesEachNamedMemberOnceWithItsOwnSuffix) {
    Peer host = NewPeer(), a = NewPeer(), b = NewPeer();
    HostAndClient(host, a);
    b.Send(Start(false, "Room"));
    Step();
    host.Send(cloud::ConnectReply{host.Take<cloud::ConnectRequest>().at(0).RequestId, true});
    Step();
    // Player numbers follow the order of joining: host 1, a 2, b 3. The recipients below are
    // written with these numbers.
    ASSERT_EQ(b.Take<cloud::StartReply>().at(0).LocalPlayer, 3);

    // Player 2 names the host, player 3 twice, itself and a player not in the session.
    a.Send(cloud::FanOut{false, Bytes{7, 7}, {{1, Bytes{1}}, {3, Bytes{3, 3}}, {3, Bytes{4}}, {2, Bytes{2}}, {9, {}}}},
           Channel::Unreliable);
    Step();
    Step();
    auto atHost = host.Take<cloud::Relayed>();
    auto atB = b.Take<cloud::Relayed>();
    ASSERT_EQ(atHost.size(), 1u);
    ASSERT_EQ(atB.size(), 1u);
    EXPECT_EQ(atHost[0].Sender, 2);
    EXPECT_EQ(atHost[0].Payload, (Bytes{7, 7, 1}));
    // Player 3 was named with {3, 3} and then with {4}. The first entry counts and the second is
    // ignored, so one message arrives, with the shared payload followed by {3, 3}.
    EXPECT_EQ(atB[0].Payload, (Bytes{7, 7, 3, 3}));
    // Naming oneself brings nothing back to the sender.
    EXPECT_TRUE(a.Take<cloud::Relayed>().empty());

    // Suffixes of one length, as the host's echoes are, each reach only their own member.
    a.Send(cloud::FanOut{false, Bytes{5}, {{1, Bytes{8, 1}}, {3, Bytes{8, 3}}}}, Channel::Unreliable);
    Step();
    Step();
    atHost = host.Take<cloud::Relayed>();
    atB = b.Take<cloud::Relayed>();
    ASSERT_EQ(atHost.size(), 1u);
    ASSERT_EQ(atB.size(), 1u);
    // Both suffixes are two bytes long and begin with 8, so a mix-up between recipients would show
    // only in the last byte.
    EXPECT_EQ(atHost[0].Payload, (Bytes{5, 8, 1}));
    EXPECT_EQ(atB[0].Payload, (Bytes{5, 8, 3}));
    EXPECT_EQ(atB[0].Sender, 2);
}

TEST_F(LocalCloudTest, FanOutIsMeasuredAsEncodedAndRefusedPastItsLimits) {
    cloud::FanOut m{true, Bytes(100, 1), {{2, Bytes(8, 0)}, {3, {}}}};
    // Measure must agree with Encode to the byte, because a sender can use it to judge a message
    // before encoding it.
    EXPECT_EQ(cloud::Measure(m).Bytes, cloud::Encode(m).size());
    EXPECT_TRUE(cloud::Measure(m).Fits);
    auto back = cloud::Decode(cloud::Encode(m));
    ASSERT_TRUE(back);
    // This refers into back, which has to outlive it.
    const auto& read = std::get<cloud::FanOut>(*back);
    EXPECT_EQ(read.Payload, m.Payload);
    ASSERT_EQ(read.Recipients.size(), 2u);
    EXPECT_EQ(read.Recipients[0].Suffix, Bytes(8, 0));
    EXPECT_EQ(read.Recipients[1].Player, 3);

    cloud::FanOut longSuffix = m;
    // One byte past the limit, and below one recipient past it, so the checks sit right at the
    // edge.
    longSuffix.Recipients[0].Suffix.assign(cloud::MaxSuffixBytes + 1, 0);
    cloud::FanOut crowded = m;
    crowded.Recipients.assign(cloud::MaxFanOutRecipients + 1, {2, {}});
    for (const auto& over : {longSuffix, crowded}) {
        EXPECT_FALSE(cloud::Measure(over).Fits);
        // Encode still yields bytes for a message that is too large; it is Decode that refuses
        // them. A caller that wants to know beforehand has to look at Fits.
        EXPECT_FALSE(cloud::Decode(cloud::Encode(over)));
    }
}

TEST_F(LocalCloudTest, PeerFaultsApplyToThatPeerOnly) {
    Peer host = NewPeer(), client = NewPeer();
    HostAndClient(host, client);
    // The 1.0 loses all unreliable traffic on this peer's link, in both directions: what the host
    // sends to the client and what the client sends to the host. Reliable messages still get
    // through.
    cloud.SetPeerFaults(client.link->LocalId(), LinkFaults{0, 0, 1.0, 0, 0});
    host.Send(cloud::Relay{cloud::RelayTarget::Player, 2, false, Bytes{1}}, Channel::Unreliable);
    client.Send(cloud::Relay{cloud::RelayTarget::Host, 0, false, Bytes{2}}, Channel::Unreliable);
    client.Send(cloud::Relay{cloud::RelayTarget::Host, 0, true, Bytes{3}});
    Step();
    Step();
    EXPECT_TRUE(client.Take<cloud::Relayed>().empty());
    auto atHost = host.Take<cloud::Relayed>();
    ASSERT_EQ(atHost.size(), 1u);  // the reliable one
    EXPECT_EQ(atHost[0].Payload, Bytes{3});
}

TEST_F(LocalCloudTest, DroppedConnectionHoldsReliableTrafficUntilRestored) {
    Peer host = NewPeer(), client = NewPeer();
    HostAndClient(host, client);
    cloud.DropConnection(client.link->LocalId());
    // The link reads as not connected at once, before a pump. The peer's place in the session is
    // kept until its time-out.
    EXPECT_FALSE(client.link->IsConnected());
    host.Send(cloud::Relay{cloud::RelayTarget::Player, 2, true, Bytes{1}});
    host.Send(cloud::Relay{cloud::RelayTarget::Player, 2, false, Bytes{2}}, Channel::Unreliable);
    Step(1);
    EXPECT_TRUE(client.Take<cloud::Relayed>().empty());

    cloud.RestoreConnection(client.link->LocalId());
    Step();
    auto relayed = client.Take<cloud::Relayed>();
    // The reliable message waited for the link to return. The unreliable one sent at the same time
    // was lost, not held.
    ASSERT_EQ(relayed.size(), 1u);
    EXPECT_EQ(relayed[0].Payload, Bytes{1});
    EXPECT_EQ(client.events,
              (std::vector<TransportEvent::Kind>{TransportEvent::Kind::ConnectionLost,
                                                 TransportEvent::Kind::ConnectionRestored}));

    cloud.DropConnection(client.link->LocalId());
    // Eleven seconds without a keep-alive from the client is past the ten it is allowed, while the
    // host keeps itself alive.
    StepKeeping(11, {&host});  // past the time-out: the client leaves the session
    EXPECT_EQ(host.Take<cloud::PlayerLeft>().at(0).Player, 2);
    EXPECT_EQ(cloud.FindSession("Room")->PlayerCount, 1);
}

TEST_F(LocalCloudTest, AQuietPeerIsDroppedAtItsTimeOutAndItsSessionIsTold) {
    Peer host = NewPeer(), client = NewPeer(), lobby = NewPeer();
    HostAndClient(host, client);
    lobby.Send(cloud::JoinLobby{});
    // Three times the time-out, so the peers can only still be here because their keep-alives
    // count.
    StepKeeping(30, {&host, &client, &lobby});  // keep-alives keep everyone
    EXPECT_EQ(cloud.PeerCount(), 3);
    EXPECT_TRUE(host.Take<cloud::PlayerLeft>().empty());

    StepKeeping(10, {&host, &lobby});
    // One more pump lets the news of the drop reach the links before they are read.
    Step();
    client.Read();
    EXPECT_EQ(client.events, std::vector<TransportEvent::Kind>{TransportEvent::Kind::Closed});
    EXPECT_FALSE(client.link->IsConnected());
    EXPECT_EQ(host.Take<cloud::PlayerLeft>().at(0).Player, 2);
    EXPECT_EQ(cloud.FindSession("Room")->PlayerCount, 1);

    // The lobby peer goes quiet in its turn. The time-out holds for a peer outside any session
    // too, which leaves the host as the only one.
    StepKeeping(10, {&host});
    lobby.Read();
    EXPECT_EQ(lobby.events, std::vector<TransportEvent::Kind>{TransportEvent::Kind::Closed});
    EXPECT_EQ(cloud.PeerCount(), 1);
}

TEST_F(LocalCloudTest, AHostThatGoesAwayEndsTheSessionForItsClientsAsNotFound) {
    struct Case {
        const char* name;
        std::function<void(Peer&)> goAway;
        double quietFor;  // before the clients hear of it
    };
    // A quietFor of 0 marks the ways the cloud hears of directly. With 10 it gets no word and can
    // only notice the silence, so the clients learn of it at the time-out.
    std::vector<Case> cases{
        {"leaves", [](Peer& host) { host.Send(cloud::Leave{}); }, 0},
        {"closes its link", [](Peer& host) { host.link->Close(); }, 0},
        {"goes quiet", [](Peer&) {}, 10},
        {"loses its link", [this](Peer& host) { cloud.DropConnection(host.link->LocalId()); }, 10},
        {"vanishes", [this](Peer& host) {
             // After this the cloud no longer hears the peer, so the Leave and the Close that
             // follow must not end the session early.
             cloud.Vanish(host.link->LocalId());
             host.Send(cloud::Leave{});  // never heard
             host.link->Close();
         }, 10},
    };
    for (const auto& c : cases) {
        Peer host = NewPeer(), client = NewPeer(), joining = NewPeer();
        HostAndClient(host, client);
        client.Take<cloud::PlayerJoined>();
        // The host never answers this join. When the session ends, the waiting peer must still get
        // a start reply, and not be left without an answer.
        joining.Send(Start(false, "Room"));
        Step();
        c.goAway(host);
        if (c.quietFor > 0) {
            // After 9 of the 10 quiet seconds nothing may have happened yet. The next second
            // crosses the limit, so the end is tied to the time-out and not merely to some delay.
            StepKeeping(c.quietFor - 1, {&client, &joining});
            EXPECT_TRUE(client.Take<cloud::Removed>().empty()) << c.name;
        }
        StepKeeping(1, {&client, &joining});
        Step();
        EXPECT_EQ(client.Take<cloud::PlayerLeft>().at(0).Player, 1) << c.name;
        auto removed = client.Take<cloud::Removed>();
        ASSERT_EQ(removed.size(), 1u) << c.name;
        EXPECT_EQ(removed[0].Reason, static_cast<int>(ShutdownReason::GameNotFound)) << c.name;
        EXPECT_EQ(joining.Take<cloud::StartReply>().at(0).Reason, static_cast<int>(ShutdownReason::GameNotFound))
            << c.name;
        EXPECT_FALSE(cloud.FindSession("Room")) << c.name;
        // The links are closed so these peers do not stay on in the shared cloud. The next case
        // can use the name "Room" again because the session is gone.
        client.link->Close();
        joining.link->Close();
    }
}

TEST_F(LocalCloudTest, AStalledReliableChannelDeliversNothingThenEverythingInOrder) {
    Peer host = NewPeer(), client = NewPeer();
    HostAndClient(host, client);
    host.Send(cloud::Relay{cloud::RelayTarget::Player, 2, true, Bytes{0}});  // on its way when the stall starts
    // The stall also catches the message sent just before it, which had not been pumped yet. That
    // is why 0 is missing from the early messages and comes first afterwards.
    cloud.StallReliable(client.link->LocalId(), 3);
    for (std::uint8_t i = 1; i < 4; ++i) {
        host.Send(cloud::Relay{cloud::RelayTarget::Player, 2, true, Bytes{i}});
        host.Send(cloud::Relay{cloud::RelayTarget::Player, 2, false, Bytes{i}}, Channel::Unreliable);
        Step(0.5);
    }
    auto early = client.Take<cloud::Relayed>();
    // The three steps of 0.5 cover 1.5 of the 3 stalled seconds. Unreliable messages pass the
    // stall, so just those three arrive.
    EXPECT_EQ(early.size(), 3u);
    for (const auto& m : early) EXPECT_FALSE(m.Reliable);
    // 1.5 + 1.6 = 3.1 seconds, just past the end of the stall.
    Step(1.6);
    std::vector<std::uint8_t> order;
    for (const auto& m : client.Take<cloud::Relayed>()) order.push_back(m.Payload.at(0));
    EXPECT_EQ(order, (std::vector<std::uint8_t>{0, 1, 2, 3}));
}

TEST_F(LocalCloudTest, RelaysPastAPeersBudgetAreDropped) {
    LocalCloudSettings settings;
    settings.RelayBytesPerSecond = 10000;
    // A second cloud with its own settings, on the same clock. It has to be pumped directly, as
    // Step pumps the fixture's cloud.
    LocalCloud small(clock, settings);
    auto connect = [&] { return Peer{small.Connect(), {}, {}}; };
    Peer host = connect(), a = connect(), b = connect();
    host.Send(Start(true, "Room"));
    small.Pump();
    for (Peer* client : {&a, &b}) {
        client->Send(Start(false, "Room"));
        small.Pump();
        host.Send(cloud::ConnectReply{host.Take<cloud::ConnectRequest>().at(0).RequestId, true});
        small.Pump();
    }
    // Started after the joins, so only the relays below can add to the count.
    LogCapture capture(Logger::Default());
    // 2,000 bytes to two others cost 4,000: two fit in a second, the third does not.
    for (int i = 0; i < 3; ++i) a.Send(cloud::Relay{cloud::RelayTarget::AllOthers, 0, true, Bytes(2000, 1)});
    small.Pump();
    EXPECT_EQ(b.Take<cloud::Relayed>().size(), 2u);
    EXPECT_EQ(host.Take<cloud::Relayed>().size(), 2u);
    EXPECT_EQ(capture.Count(LogLevel::Warning, "over its budget"), 1);
    // The host's own budget is its own; a's refills with time.
    host.Send(cloud::Relay{cloud::RelayTarget::Player, 3, true, Bytes(5000, 1)});
    // a has spent 8,000 of its 10,000. Half a second brings back 5,000, which makes 7,000, enough
    // for the 4,000 that follow.
    clock.AdvanceSeconds(0.5);
    a.Send(cloud::Relay{cloud::RelayTarget::Host, 0, true, Bytes(4000, 1)});
    small.Pump();
    EXPECT_EQ(b.Take<cloud::Relayed>().size(), 1u);
    EXPECT_EQ(host.Take<cloud::Relayed>().size(), 1u);

    // A fan-out costs what it delivers, as a relay to the same players would.
    clock.AdvanceSeconds(1);
    // Each fan-out delivers 2,008 bytes to two players, 4,016 in all. Two cost 8,032 and a third
    // would bring it to 12,048. After the 3,000 left over and a second's refill of 10,000 it would
    // fit if budget could pile up, so this also shows that it stops at one second's worth.
    for (int i = 0; i < 3; ++i) a.Send(cloud::FanOut{true, Bytes(2000, 1), {{1, Bytes(8, 0)}, {3, Bytes(8, 0)}}});
    small.Pump();
    EXPECT_EQ(b.Take<cloud::Relayed>().size(), 2u);
    EXPECT_EQ(host.Take<cloud::Relayed>().size(), 2u);
    // One relay and one fan-out were dropped. A message is counted once, however many players it
    // was meant for.
    EXPECT_EQ(small.DroppedMessages(DropReason::OverBudget), 2u);
}

TEST_F(LocalCloudTest, HeldIdentityCommitArrivesOnRelease) {
    Peer host = NewPeer(), client = NewPeer();
    host.Send(Start(true, "Room"));
    Step();
    // The host's own commit and join are cleared away so that the counts below concern the client
    // alone.
    host.Take<cloud::PlayerCommitted>();
    host.Take<cloud::PlayerJoined>();
    cloud.HoldIdentityCommit("");  // no verifier: the user id is the one the peer gave, here empty
    client.Send(Start(false, "Room"));
    Step();
    host.Send(cloud::ConnectReply{host.Take<cloud::ConnectRequest>().at(0).RequestId, true});
    Step();
    // Joining does not wait for the identity: the host hears that the player is in, while the
    // commit is still held back.
    EXPECT_EQ(host.Take<cloud::PlayerJoined>().size(), 1u);
    EXPECT_TRUE(host.Take<cloud::PlayerCommitted>().empty());
    cloud.ReleaseIdentityCommit("");
    Step();
    EXPECT_EQ(host.Take<cloud::PlayerCommitted>().at(0).Player, 2);
}

TEST_F(LocalCloudTest, IdentityTokensAreCheckedWithTheMatchingReason) {
    auto signer = std::make_shared<mobile::IdentityTokenSigner>("cloud-key");
    mobile::IdentityTokenSigner forger("other-key");
    cloud.SetIdentityVerifier(signer);
    // Taken from the manual clock, so issuing and checking go by the same time and the expiry is
    // exact.
    std::int64_t now = clock.UtcUnixSeconds();
    auto auth = [](std::string token) {
        AuthenticationValues v;
        v.AuthType = CustomAuthenticationType::Custom;
        v.AuthPostData["firebaseIdToken"] = std::move(token);
        return v;
    };
    struct Case {
        const char* name;
        AuthenticationValues values;
        bool ok;
        ShutdownReason reason;
    };
    // The expired token ends at exactly now, so a token is already over at its expiry second. A
    // token that fails its check and a missing token are told apart by their reasons.
    std::vector<Case> cases{
        {"valid", auth(signer->Issue("user1", now + 60, 1)), true, ShutdownReason::Ok},
        {"expired", auth(signer->Issue("user1", now, 2)), false, ShutdownReason::AuthenticationTicketExpired},
        {"forged", auth(forger.Issue("user1", now + 60, 3)), false, ShutdownReason::CustomAuthenticationFailed},
        {"garbage", auth("not a token"), false, ShutdownReason::CustomAuthenticationFailed},
        {"no token", AuthenticationValues{}, false, ShutdownReason::InvalidAuthentication},
    };
    for (auto& c : cases) {
        Peer peer = NewPeer();
        peer.Send(cloud::JoinLobby{c.values});
        Step();
        auto reply = peer.Take<cloud::LobbyJoined>();
        ASSERT_EQ(reply.size(), 1u) << c.name;
        EXPECT_EQ(reply[0].Ok, c.ok) << c.name;
        EXPECT_EQ(reply[0].Reason, static_cast<int>(c.reason)) << c.name;
        if (c.ok) {
            // The user id comes from the token; the peer sent no other.
            EXPECT_EQ(reply[0].UserId, "user1");
        }
    }
}

TEST_F(LocalCloudTest, APeerJoinsOneSessionOnceAtATime) {
    Peer host = NewPeer(), other = NewPeer(), rogue = NewPeer();
    host.Send(Start(true, "Room"));
    other.Send(Start(true, "Other"));
    Step();
    // Two joins sent before any answer: the second is refused.
    rogue.Send(Start(false, "Room"));
    rogue.Send(Start(false, "Other"));
    rogue.Send(Start(false, "Room"));
    Step();
    auto replies = rogue.Take<cloud::StartReply>();
    // Three starts bring two answers, as the first is still waiting for its host. Asking for the
    // same session again is refused like asking for another one.
    ASSERT_EQ(replies.size(), 2u);
    EXPECT_EQ(replies[0].Reason, static_cast<std::int32_t>(ShutdownReason::AlreadyRunning));
    EXPECT_EQ(replies[1].Reason, static_cast<std::int32_t>(ShutdownReason::AlreadyRunning));
    ASSERT_EQ(host.Take<cloud::ConnectRequest>().size(), 1u);
    EXPECT_TRUE(other.Take<cloud::ConnectRequest>().empty());

    // Once the first join is answered, a peer that is refused may try again.
    host.Send(cloud::ConnectReply{1, false});
    // The answer above uses id 1 because this was the first connect request of a new cloud.
    Step();
    ASSERT_EQ(rogue.Take<cloud::StartReply>().at(0).Reason, static_cast<std::int32_t>(ShutdownReason::ConnectionRefused));
    rogue.Send(Start(false, "Other"));
    Step();
    auto requests = other.Take<cloud::ConnectRequest>();
    ASSERT_EQ(requests.size(), 1u);
    other.Send(cloud::ConnectReply{requests[0].RequestId, true});
    Step();
    EXPECT_TRUE(rogue.Take<cloud::StartReply>().at(0).Ok);
    rogue.link->Close();
    cloud.CloseSession("Other", ShutdownReason::GameClosed);
    Step();
    // "Other" was closed from the cloud's side and "Room" was never touched, so one session is
    // left.
    EXPECT_EQ(cloud.Sessions().size(), 1u);
}

TEST_F(LocalCloudTest, WhatOnlyAHostOrTheCloudMaySayIsDroppedFromAClient) {
    Peer host = NewPeer(), client = NewPeer();
    HostAndClient(host, client);
    cloud::UpdateSession close;
    close.IsOpen = false;
    close.Properties = {{"GameState", 2}};
    std::vector<std::pair<const char*, cloud::Message>> cases{
        {"session change", close},
        {"disconnect of the host", cloud::DisconnectPlayer{1}},
        {"a cloud message", cloud::PlayerLeft{1}},
        {"a removal", cloud::Removed{5}},
    };
    for (const auto& [name, message] : cases) client.Send(message);
    Step();
    // The count equals the number of cases, so each message was refused by itself. The checks
    // after it show that none had an effect on the session or on the host.
    EXPECT_EQ(cloud.DroppedMessages(DropReason::NotAllowed), cases.size());
    auto session = cloud.FindSession("Room");
    ASSERT_TRUE(session);
    EXPECT_TRUE(session->IsOpen);
    EXPECT_TRUE(session->Properties.empty());
    EXPECT_EQ(session->PlayerCount, 2);
    EXPECT_TRUE(host.Take<cloud::PlayerLeft>().empty());
    EXPECT_TRUE(host.Take<cloud::Removed>().empty());
}

TEST_F(LocalCloudTest, MalformedMessageIsDroppedAndLogged) {
    LogCapture capture(Logger::Default());
    Peer peer = NewPeer();
    // These bytes go to the link directly, because Peer::Send would encode a proper message.
    peer.link->Send(Channel::Reliable, Bytes{0xA7, 1, 0, 0xFF});
    peer.link->Send(Channel::Reliable, Bytes{1, 2, 3});
    Step();
    EXPECT_EQ(capture.Count(LogLevel::Warning, "malformed"), 2);
    // The same link is used again: bad messages are dropped one by one and do not cost the peer
    // its connection.
    peer.Send(cloud::JoinLobby{});
    Step();
    EXPECT_TRUE(peer.Take<cloud::LobbyJoined>().at(0).Ok);
}

}  // namespace
}  // namespace hs::net
