#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <vector>

#include "NetFixture.h"

namespace hs::net::fixture {
namespace {

using engine::WorldScope;

class ReplicationTest : public NetFixture {};

TEST_F(ReplicationTest, StateThatArrivesLateNeverTakesAClientBackInTime) {
    auto room = Room(1);
    Peer &host = *room[0], &a = *room[1];
    // Up to 100 ms of jitter on the host's hops: its state messages overtake each other.
    cloud().SetPeerFaults(host.runner->CloudPeerId(), LinkFaults{0.01, 0.1, 0, 0, 0});
    for (int i = 1; i <= 120; ++i) {
        {
            WorldScope scope(*host.world);
            host.SceneCounter()->NetWrite().Score = i;
        }
        sim.Step(1.0 / 60);
    }
    Frames(60);
    const auto& seen = a.SceneCounter()->renderedScores;
    ASSERT_GT(seen.size(), 20u);
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_EQ(seen.back(), 120);
    EXPECT_GT(a.runner->DroppedMessages(DropReason::Stale), 0u);
}

class ReplicationUploadTest : public ReplicationTest, public ::testing::WithParamInterface<LinkFaults> {};

// Whether clients acknowledge the same tick or, on a jittery link, different
// ones, the host sends about one encoding a tick, and every one applies.
TEST_P(ReplicationUploadTest, HostSendsStateOnceForClientsThatShareATick) {
    auto room = Room(3);
    Peer &host = *room[0], &a = *room[1];
    cloud().Faults = GetParam();
    Frames(30);
    std::uint64_t upBefore = cloud().BytesSentFrom(host.runner->CloudPeerId());
    std::uint64_t toABefore = cloud().BytesSentTo(a.runner->CloudPeerId());
    for (int i = 1; i <= 60; ++i) {
        {
            WorldScope scope(*host.world);
            host.SceneCounter()->NetWrite().Score = i;
            host.SceneCounter()->NetWrite().Name = "name " + std::to_string(1000 + i);
        }
        sim.Step(1.0 / 60);
    }
    std::uint64_t up = cloud().BytesSentFrom(host.runner->CloudPeerId()) - upBefore;
    std::uint64_t toA = cloud().BytesSentTo(a.runner->CloudPeerId()) - toABefore;
    Frames(30);
    // Sent to each client, it would cost three times as much.
    EXPECT_LT(up, toA * 2);
    for (Peer* client : {room[1], room[2], room[3]}) {
        EXPECT_EQ(client->SceneCounter()->Net().Score, 60);
        EXPECT_EQ(client->runner->DroppedMessages(DropReason::Malformed), 0u);
    }
}

// Objects come and go between snapshots, and one changes hands: every
// client holds exactly the host's objects with their scores, the host
// ticks exactly the live ones, and each copy's authority follows.
TEST_F(ReplicationTest, ObjectsThatComeAndGoBetweenSnapshotsAreAppliedAndTickedInStep) {
    auto room = Room(2);
    Peer& host = *room[0];
    std::vector<NetworkId> ids{SpawnCounter(host), SpawnCounter(host, PlayerRef{2}), SpawnCounter(host)};
    Frames(5);
    auto writeScores = [&](int base) {
        WorldScope scope(*host.world);
        for (NetworkObject* o : host.runner->SpawnedObjects())
            o->gameObject()->GetComponent<Counter>()->NetWrite().Score = base + static_cast<int>(o->Id());
    };
    writeScores(100);
    Frames(3);
    {
        // In one frame: the middle object goes, a new one comes, another changes hands.
        WorldScope scope(*host.world);
        host.runner->Despawn(host.runner->FindObject(ids[1]));
        host.runner->FindObject(ids[2])->AssignInputAuthority(PlayerRef{3});
    }
    ids.push_back(SpawnCounter(host));
    const int firstTicks = host.CounterOf(ids[0])->ticks;
    writeScores(200);
    Frames(5);
    writeScores(300);
    Frames(5);

    std::vector<NetworkId> live;
    for (NetworkObject* o : host.runner->SpawnedObjects()) live.push_back(o->Id());
    for (Peer* client : {room[1], room[2]}) {
        std::vector<NetworkId> seen;
        for (NetworkObject* o : client->runner->SpawnedObjects()) {
            seen.push_back(o->Id());
            EXPECT_EQ(o->gameObject()->GetComponent<Counter>()->Net().Score, 300 + static_cast<int>(o->Id()))
                << client->world->name() << " object " << o->Id();
        }
        EXPECT_EQ(seen, live) << client->world->name();
        EXPECT_EQ(client->runner->FindObject(ids[1]), nullptr);
        EXPECT_EQ(client->runner->FindObject(ids[2])->InputAuthority(), PlayerRef{3});
    }
    EXPECT_TRUE(room[2]->CounterOf(ids[2])->HasInputAuthority());
    EXPECT_EQ(room[2]->CounterOf(ids[2])->gained, 1);
    // The new object ticks from its spawn on, as often as the others.
    EXPECT_GT(host.CounterOf(ids[3])->ticks, 0);
    EXPECT_EQ(host.CounterOf(ids[3])->ticks, host.CounterOf(ids[0])->ticks - firstTicks);
}

enum class TurnOff { Behaviour, Object, Parent };

class ReplicationWalkTest : public ReplicationTest, public ::testing::WithParamInterface<TurnOff> {
protected:
    // Turns the counter off or on in the way under test.
    void Switch(Counter& c, bool on) {
        switch (GetParam()) {
            case TurnOff::Behaviour: c.SetEnabled(on); break;
            case TurnOff::Object: c.gameObject()->SetActive(on); break;
            case TurnOff::Parent: {
                // Moved under an inactive holder and back out.
                engine::GameObject*& holder = holders[&c.world()];
                if (holder == nullptr) {
                    holder = c.world().CreateGameObject("Holder");
                    holder->SetActive(false);
                }
                c.transform()->SetParent(on ? nullptr : holder->transform());
                break;
            }
        }
    }
    std::map<engine::World*, engine::GameObject*> holders;
};

// A networked behaviour that is switched off is neither ticked on the host
// nor rendered on a client, and joins both walks again once switched on.
TEST_P(ReplicationWalkTest, ABehaviourSwitchedOffAndOnLeavesAndRejoinsTheWalks) {
    auto room = Room(1);
    Peer &host = *room[0], &a = *room[1];
    NetworkId id = SpawnCounter(host);
    Frames(5);
    Counter* onHost = host.CounterOf(id);
    Counter* copy = a.CounterOf(id);
    {
        WorldScope scope(*host.world);
        Switch(*onHost, false);
    }
    {
        WorldScope scope(*a.world);
        Switch(*copy, false);
    }
    const int ticks = onHost->ticks;
    {
        WorldScope scope(*host.world);
        onHost->NetWrite().Score = 7;
    }
    Frames(5);
    EXPECT_EQ(onHost->ticks, ticks);
    EXPECT_EQ(copy->Net().Score, 7);  // state still arrives
    EXPECT_EQ(copy->scoreChanges, 0);  // but is not rendered
    {
        WorldScope scope(*host.world);
        Switch(*onHost, true);
    }
    {
        WorldScope scope(*a.world);
        Switch(*copy, true);
    }
    Frames(5);
    EXPECT_EQ(onHost->ticks, ticks + 5);
    EXPECT_EQ(copy->scoreChanges, 1);
    EXPECT_EQ(copy->renderedScores, std::vector<int>{7});
}

INSTANTIATE_TEST_SUITE_P(Ways, ReplicationWalkTest,
                         ::testing::Values(TurnOff::Behaviour, TurnOff::Object, TurnOff::Parent));

// A NetWrite reference is good for the frame it was taken in and the next:
// a write through it late in either, with no NetWrite of its own, reaches
// the client and the host's own change callback all the same.
TEST_F(ReplicationTest, AWriteThroughAHeldReferenceReachesEveryPeer) {
    auto room = Room(1);
    Peer &host = *room[0], &a = *room[1];
    Counter* onHost = host.SceneCounter();
    for (int framesHeld : {0, 1}) {
        const int score = 100 + framesHeld;
        CounterState* held;
        {
            WorldScope scope(*host.world);
            held = &onHost->NetWrite();
        }
        Frames(framesHeld);  // each ticks and sends the state
        held->Score = score;
        Frames(10);
        EXPECT_EQ(a.SceneCounter()->Net().Score, score) << framesHeld << " frames held";
        ASSERT_FALSE(onHost->renderedScores.empty());
        EXPECT_EQ(onHost->renderedScores.back(), score) << framesHeld << " frames held";
    }
}

// A behaviour destroyed while its object lives is walked no more, and the
// object's state no longer counts its words.
TEST_F(ReplicationTest, ADestroyedBehaviourLeavesTheWalkAndTheObjectsWords) {
    Peer& host = AddPeer("host");
    ASSERT_TRUE(StartHost(host).Ok);
    NetworkId id = SpawnCounter(host);
    Frames(3);
    NetworkObject* object = host.runner->FindObject(id);
    EXPECT_EQ(object->WordCount(), NetworkObject::PoseWords + WordCount<CounterState>());
    {
        WorldScope scope(*host.world);
        host.world->DestroyImmediate(host.CounterOf(id));
    }
    EXPECT_EQ(object->WordCount(), NetworkObject::PoseWords);
    Frames(3);  // a walk that still held it would reach freed memory
    EXPECT_TRUE(object->IsValid());
}

// A client's copy of an object destroyed there, with no change on the
// host, comes back with the next state: every state message places what
// the client lacks, whether or not the object changed since the last one.
TEST_F(ReplicationTest, AnObjectDestroyedOnAClientIsPlacedAgainWithTheHostsState) {
    auto room = Room(1);
    Peer &host = *room[0], &a = *room[1];
    NetworkId id = SpawnCounter(host);
    {
        WorldScope scope(*host.world);
        host.CounterOf(id)->NetWrite().Score = 5;
    }
    Frames(5);
    ASSERT_NE(a.CounterOf(id), nullptr);
    {
        WorldScope scope(*a.world);
        a.world->DestroyImmediate(a.CounterOf(id)->gameObject());
    }
    EXPECT_EQ(a.runner->FindObject(id), nullptr);
    Frames(5);
    Counter* again = a.CounterOf(id);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->Net().Score, 5);
    EXPECT_EQ(again->spawned, 1);
}

// Whatever the link loses, each change of a watched field is rendered once
// on every peer, in order, and a write that changes nothing renders nothing.
class ReplicationRenderTest : public ReplicationTest, public ::testing::WithParamInterface<LinkFaults> {};

TEST_P(ReplicationRenderTest, EachChangeIsRenderedOnceOnEveryPeer) {
    auto room = Room(2);
    Peer& host = *room[0];
    cloud().Faults = GetParam();
    Counter* onHost = host.SceneCounter();
    for (int i = 1; i <= 30; ++i) {
        {
            WorldScope scope(*host.world);
            onHost->NetWrite().Score = i / 3;  // three writes a value
            onHost->NetWrite().Name = "n" + std::to_string(i);
        }
        sim.Step(1.0 / 60);
        sim.Step(1.0 / 60);
    }
    Frames(60);
    std::vector<int> all(10);
    for (int i = 0; i < 10; ++i) all[static_cast<std::size_t>(i)] = i + 1;
    EXPECT_EQ(onHost->renderedScores, all);
    for (Peer* client : {room[1], room[2]}) {
        const auto& seen = client->SceneCounter()->renderedScores;
        EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end())) << client->world->name();
        EXPECT_EQ(std::adjacent_find(seen.begin(), seen.end()), seen.end()) << client->world->name();
        ASSERT_FALSE(seen.empty());
        EXPECT_EQ(seen.back(), 10);
        if (GetParam().Loss == 0 && GetParam().JitterSeconds == 0) {
            EXPECT_EQ(seen, all) << client->world->name();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Links, ReplicationRenderTest,
                         ::testing::Values(LinkFaults{}, LinkFaults{0.03, 0.02, 0, 0, 0}, LinkFaults{0.01, 0, 0.3, 0, 0}));

INSTANTIATE_TEST_SUITE_P(Links, ReplicationUploadTest,
                         ::testing::Values(LinkFaults{}, LinkFaults{0.03, 0.02, 0, 0, 0}));

}  // namespace
}  // namespace hs::net::fixture
