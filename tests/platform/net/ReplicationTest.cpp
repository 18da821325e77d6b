#include <gtest/gtest.h>

#include <algorithm>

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

INSTANTIATE_TEST_SUITE_P(Links, ReplicationUploadTest,
                         ::testing::Values(LinkFaults{}, LinkFaults{0.03, 0.02, 0, 0, 0}));

}  // namespace
}  // namespace hs::net::fixture
