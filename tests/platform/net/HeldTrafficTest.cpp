#include <gtest/gtest.h>

#include <memory>

#include "platform/engine/Sim.h"
#include "platform/net/CloudProtocol.h"
#include "platform/net/NetworkCloud.h"

namespace hs::net {
namespace {

// A World's frame opens a link, sends on it, and opens and closes another.
// In turn the cloud hears each at once; with isolated frames it hears them
// in the same order when the World's frame is over, and the link reads no
// id until then.
TEST(HeldTrafficTest, AFramesLinksReachTheCloudInOrderWhenItsWorldsFrameIsOver) {
    struct Case {
        int threads;
        bool idInFrame;
    };
    for (const Case c : {Case{0, true}, Case{1, false}, Case{3, false}}) {
        engine::testing::Sim sim;
        sim.SetWorkerThreads(c.threads);
        testing::SimCloud cloud(sim);
        engine::World& world = cloud.AddWorld("phone");
        cloud.AddWorld("other");
        std::unique_ptr<Transport> link;
        int idInFrame = -1;
        engine::PhaseHookHandle opens = world.AddPhaseHook(engine::FramePhase::Update, [&] {
            if (link) return;
            link = world.Slot<CloudConnector>().Connect();
            idInFrame = link->LocalId();
            link->Send(Channel::Reliable, cloud::Encode(cloud::KeepAlive{}));
            world.Slot<CloudConnector>().Connect()->Close();
        });
        sim.Step(1.0 / 60.0);
        ASSERT_TRUE(link) << c.threads;
        EXPECT_EQ(idInFrame != 0, c.idInFrame) << c.threads;
        EXPECT_NE(link->LocalId(), 0) << c.threads;
        EXPECT_TRUE(link->IsConnected()) << c.threads;
        EXPECT_EQ(cloud.cloud().PeerCount(), 1) << c.threads;
        EXPECT_GT(cloud.cloud().BytesSentFrom(link->LocalId()), 0u) << c.threads;
    }
}

}  // namespace
}  // namespace hs::net
