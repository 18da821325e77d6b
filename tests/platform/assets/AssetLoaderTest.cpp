/*
 * Drives an AssetLoader in a one-world simulation and checks how its instantiate requests settle
 * and how instances are released. A request normally finishes inside the call; with completions
 * held it waits in a list until the test completes or fails it by index. The handle returned at
 * the start is the one that later reports the outcome. The loader's counters are compared with the
 * number of requests and releases that succeeded.
 */
#include <gtest/gtest.h>

#include "platform/assets/AssetLoader.h"
#include "platform/core/Log.h"
#include "platform/engine/Sim.h"
#include "platform/engine/World.h"

namespace hs::assets {
namespace {

class AssetLoaderTest : public ::testing::Test {
protected:
    AssetLoaderTest() : world(sim.AddWorld("main")), scope(world), loader(AssetLoader::Of(world)) {
        world.RegisterScene("Room", 1, [](engine::Scene&) {});
        world.LoadScene("Room");
    }

    // Builds a new template on each call, so two references for "a" share only the key and the
    // template's name. The release test relies on a second Ref("a") being accepted for an instance
    // made from the first.
    static AssetReference Ref(const std::string& key) {
        return AssetReference{key, engine::ObjectTemplate(key, [](engine::GameObject&) {})};
    }

    // Members are built in this order and destroyed in reverse: world refers into sim, and loader
    // is looked up from world.
    engine::testing::Sim sim;
    engine::World& world;
    engine::WorldScope scope;
    AssetLoader& loader;
};

TEST_F(AssetLoaderTest, CompletesWithinTheCallByDefault) {
    AsyncOperationHandle handle = loader.InstantiateAsync(Ref("a"));
    ASSERT_TRUE(handle.IsDone());
    EXPECT_EQ(handle.Status(), AsyncOperationStatus::Succeeded);
    ASSERT_NE(handle.Result(), nullptr);
    EXPECT_EQ(handle.Result()->name(), "a(Clone)");
    EXPECT_EQ(handle.Result()->transform()->parent(), nullptr);
}

TEST_F(AssetLoaderTest, HeldRequestsSettleInTheOrderTheTestChooses) {
    loader.SetHoldCompletions(true);
    AsyncOperationHandle a = loader.InstantiateAsync(Ref("a"));
    AsyncOperationHandle b = loader.InstantiateAsync(Ref("b"));
    EXPECT_FALSE(a.IsDone());
    EXPECT_EQ(loader.Pending(), (std::vector<std::string>{"a", "b"}));

    // Indexes are positions in the current pending list. Taking b out at 1 leaves a at 0, and once
    // a has failed the list is empty, so the last CompleteRequest(0) returns false.
    ASSERT_TRUE(loader.CompleteRequest(1));
    EXPECT_TRUE(b.IsDone());
    EXPECT_FALSE(a.IsDone());
    ASSERT_TRUE(loader.FailRequest(0));
    EXPECT_TRUE(a.IsDone());
    EXPECT_EQ(a.Status(), AsyncOperationStatus::Failed);
    EXPECT_EQ(a.Result(), nullptr);
    EXPECT_FALSE(loader.CompleteRequest(0));
    // A failed request does not count as an instantiation.
    EXPECT_EQ(loader.InstantiateCount("a"), 0);
    EXPECT_EQ(loader.InstantiateCount("b"), 1);
}

// An empty reference fails without any key being marked, and clearing the mark on "a" lets the
// next request for it succeed.
TEST_F(AssetLoaderTest, FailingKeysAndEmptyReferencesFail) {
    loader.SetKeyFails("a", true);
    EXPECT_EQ(loader.InstantiateAsync(Ref("a")).Status(), AsyncOperationStatus::Failed);
    EXPECT_EQ(loader.InstantiateAsync(AssetReference{}).Status(), AsyncOperationStatus::Failed);
    loader.SetKeyFails("a", false);
    EXPECT_EQ(loader.InstantiateAsync(Ref("a")).Status(), AsyncOperationStatus::Succeeded);
}

TEST_F(AssetLoaderTest, ReleaseDestroysOnlyItsOwnInstances) {
    AsyncOperationHandle a = loader.InstantiateAsync(Ref("a"));
    // Tracks the object without keeping it alive, so it can report after the step that the
    // instance is gone.
    engine::Ref<engine::GameObject> instance(a.Result());
    LogCapture log(world.logger());
    EXPECT_FALSE(loader.ReleaseInstance(Ref("b"), instance.Get()));
    EXPECT_FALSE(loader.ReleaseInstance(Ref("a"), nullptr));
    EXPECT_TRUE(loader.ReleaseInstance(Ref("a"), instance.Get()));
    // The second release is refused at once, before the simulation has stepped, and leaves the
    // count at 1.
    EXPECT_FALSE(loader.ReleaseInstance(Ref("a"), instance.Get()));
    sim.Step(1.0 / 60);
    EXPECT_FALSE(instance);
    EXPECT_EQ(loader.ReleaseCount("a"), 1);
    EXPECT_EQ(loader.LiveInstanceCount(), 0);
}

}  // namespace
}  // namespace hs::assets
