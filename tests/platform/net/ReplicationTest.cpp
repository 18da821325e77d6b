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
}

}  // namespace
}  // namespace hs::net::fixture
