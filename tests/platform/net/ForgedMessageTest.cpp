// What a modified client can send, and what the others make of it: nothing
// changes, and each drop is counted with its reason.
#include <gtest/gtest.h>

#include "NetFixture.h"

namespace hs::net::fixture {
namespace {

using engine::WorldScope;

class ForgedMessageTest : public NetFixture {
protected:
    static Bytes Call(NetworkId id, std::uint16_t rpc, std::int32_t tick, const Bytes& args) {
        return peer::EncodeRpc(peer::RpcHeader{id, 0, rpc, tick}, args);
    }
    // RPC_AnyToPlayer's arguments, for `target`.
    static Bytes AnyToPlayerArgs(PlayerRef target, float f) {
        WireWriter w;
        RpcArgs::Write(w, target);
        RpcArgs::Write(w, f);
        RpcArgs::Write(w, Vector3{});
        return w.Take();
    }
    static Bytes WithTrailingByte(Bytes bytes) {
        bytes.push_back(0);
        return bytes;
    }
};

TEST_F(ForgedMessageTest, AWholeMessageFollowedByMoreBytesIsDroppedWhole) {
    auto room = Room(1);
    Peer& host = *room[0];
    auto rogue = JoinRogue();  // player 3
    NetworkId owned = SpawnCounter(host, PlayerRef{3});
    NetworkId board = host.SceneCounter()->Object()->Id();
    Frames();
    auto inputFor = [&] {
        peer::InputMessage m;
        NetworkInput record;
        for (int t = 1; t <= 4; ++t) {
            record.Set(Move{host.runner->Tick() + t, 1});
            m.Records.emplace_back(host.runner->Tick() + t, record.Data());
        }
        return peer::EncodeInput(m);
    };
    struct Case {
        const char* name;
        std::function<Bytes()> message;
        std::function<bool()> accepted;
    };
    std::vector<Case> cases{
        {"input", inputFor, [&] { return !host.CounterOf(owned)->inputTicks.empty(); }},
        {"RPC arguments", [&] { return Call(board, 4, 0, AnyToPlayerArgs(PlayerRef{1}, 2)); },
         [&] { return !host.SceneCounter()->toPlayer.empty(); }},
    };
    for (const auto& c : cases) {
        std::uint64_t dropped = host.runner->DroppedMessages();
        Relay(*rogue, cloud::RelayTarget::Host, 0, WithTrailingByte(c.message()));
        Frames();
        EXPECT_FALSE(c.accepted()) << c.name;
        EXPECT_EQ(host.runner->DroppedMessages(DropReason::Malformed), dropped + 1) << c.name;
        Relay(*rogue, cloud::RelayTarget::Host, 0, c.message());  // the same without the extra byte
        Frames();
        EXPECT_TRUE(c.accepted()) << c.name;
        EXPECT_EQ(host.runner->DroppedMessages(), dropped + 1) << c.name;
    }
}

// A modified client labels records as it likes: one for a tick far ahead,
// a second record for a tick the host already ran with one, or one older
// than a record already used. None of them is ever read.
TEST_F(ForgedMessageTest, InputForFarTicksOrTicksAlreadyRunIsNeverRead) {
    auto room = Room(1);
    Peer& host = *room[0];
    auto rogue = JoinRogue();  // player 3
    NetworkId owned = SpawnCounter(host, PlayerRef{3});
    Frames();
    auto send = [&](std::int32_t tick, float value) {
        peer::InputMessage m;
        NetworkInput record;
        record.Set(Move{tick, value});
        m.Records.emplace_back(tick, record.Data());
        Relay(*rogue, cloud::RelayTarget::Host, 0, peer::EncodeInput(m), false);
    };
    const int now = host.runner->Tick();
    send(now + 3 * host.runner->TickRate(), 9);  // three seconds ahead
    send(now + 2, 1);
    Frames(4);
    const Counter& counter = *host.CounterOf(owned);
    ASSERT_EQ(counter.inputValues, std::vector<float>{1});
    send(now + 2, 9);  // the tick ran with a record
    send(now + 1, 9);  // older than the record used
    Frames(4 * host.runner->TickRate());
    EXPECT_EQ(counter.inputValues, std::vector<float>{1});
    EXPECT_EQ(counter.inputTicks, std::vector<int>{now + 2});
}

TEST_F(ForgedMessageTest, AClientRunnerNeitherSpawnsNorDespawns) {
    auto room = Room(1);
    Peer &host = *room[0], &a = *room[1];
    NetworkId id = SpawnCounter(host);
    Frames();
    engine::Ref<Counter> replica = a.CounterOf(id);
    ASSERT_TRUE(replica);
    std::size_t counters = a.world->FindObjectsOfType<Counter>(true).size();
    {
        WorldScope scope(*a.world);
        EXPECT_EQ(a.runner->Spawn(counterPrefab), nullptr);
        a.runner->Despawn(a.runner->FindObject(id));
    }
    Frames();
    // The same copy, never despawned: the next state would have brought back a new one.
    EXPECT_EQ(a.CounterOf(id), replica.Get());
    EXPECT_EQ(replica->spawned, 1);
    EXPECT_EQ(a.world->FindObjectsOfType<Counter>(true).size(), counters);
    EXPECT_EQ(a.runner->SpawnedObjects().size(), host.runner->SpawnedObjects().size());
}

TEST_F(ForgedMessageTest, AnRpcForAnUnknownObjectHoldsUpNoOneElse) {
    auto room = Room(2);
    Peer &host = *room[0], &a = *room[1], &b = *room[2];
    auto rogue = JoinRogue();  // player 4
    const NetworkId nowhere = 999999;
    // One naming a tick the others have, so its object can no longer come,
    // and one naming a tick ahead of them, whose object might still come.
    Relay(*rogue, cloud::RelayTarget::AllOthers, 0, Call(nowhere, 4, 1, AnyToPlayerArgs(PlayerRef{3}, 1)));
    Relay(*rogue, cloud::RelayTarget::AllOthers, 0, Call(nowhere, 4, 1 << 30, AnyToPlayerArgs(PlayerRef{3}, 1)));
    Frames(2);
    {
        WorldScope scope(*host.world);
        host.SceneCounter()->RPC_HostToAll(5);
    }
    {
        WorldScope scope(*a.world);
        a.SceneCounter()->RPC_AnyToPlayer(PlayerRef{3}, 6, {});
    }
    Frames(10);
    EXPECT_EQ(b.SceneCounter()->received, std::vector<int>{5});
    EXPECT_EQ(b.SceneCounter()->toPlayer, (std::vector<std::pair<PlayerRef, float>>{{PlayerRef{2}, 6.0f}}));
    EXPECT_EQ(a.SceneCounter()->received, std::vector<int>{5});
    EXPECT_EQ(host.runner->DroppedMessages(DropReason::UnknownObject), 2u);  // the host has every object
    EXPECT_EQ(a.runner->DroppedMessages(DropReason::UnknownObject), 1u);
    EXPECT_EQ(b.runner->DroppedMessages(DropReason::UnknownObject), 1u);

    // The one that might still become valid is held for two seconds at most.
    sim.StepFrames(150);
    EXPECT_EQ(a.runner->DroppedMessages(DropReason::UnknownObject), 2u);
    EXPECT_EQ(b.runner->DroppedMessages(DropReason::UnknownObject), 2u);
    EXPECT_EQ(b.SceneCounter()->toPlayer.size(), 1u);
}

TEST_F(ForgedMessageTest, WhatOneSenderMayHaveHeldIsBounded) {
    auto room = Room(1);
    Peer &host = *room[0], &a = *room[1];
    auto rogue = JoinRogue();
    for (int i = 0; i < 40; ++i)
        Relay(*rogue, cloud::RelayTarget::Player, 2, Call(999999, 4, 1 << 30, AnyToPlayerArgs(PlayerRef{2}, 1)));
    Frames(2);
    {
        WorldScope scope(*host.world);
        host.SceneCounter()->RPC_HostToAll(5);
    }
    Frames(10);
    EXPECT_EQ(a.runner->DroppedMessages(DropReason::OverBudget), 8u);
    EXPECT_EQ(a.SceneCounter()->received, std::vector<int>{5});
    sim.StepFrames(150);
    EXPECT_EQ(a.runner->DroppedMessages(DropReason::UnknownObject), 32u);
}

}  // namespace
}  // namespace hs::net::fixture
