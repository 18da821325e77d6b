/*
 * Gives a World's runners their way to a cloud, either directly or through a HeldTraffic slot that
 * the simulation's frame hook releases before pumping.
 */
#include "platform/net/NetworkCloud.h"

#include "platform/net/HeldTraffic.h"

namespace hs::net {

void AttachCloud(engine::World& world, LocalCloud& cloud) {
    world.Slot<CloudConnector>().Connect = [&cloud] { return cloud.Connect(); };
}

namespace testing {

SimCloud::SimCloud(engine::testing::Sim& sim, LocalCloudSettings settings)
    : sim_(sim), cloud_(sim.clock(), std::move(settings)) {
    hook_ = sim_.AddAfterWorldFrameHook([this](engine::World& world) {
        // Released before the pump, so that what it hands over can move in this same Pump.
        if (auto* held = world.TryGetSlot<HeldTraffic>()) held->Release();
        cloud_.Pump();
    });
}

// The hook captures `this`, so it must go before cloud_ is destroyed.
SimCloud::~SimCloud() { sim_.RemoveHook(hook_); }

engine::World& SimCloud::AddWorld(std::string name) {
    engine::World& world = sim_.AddWorld(std::move(name));
    auto& traffic = world.SetSlot<HeldTraffic>(cloud_, sim_);
    world.Slot<CloudConnector>().Connect = [&traffic] { return traffic.Connect(); };
    return world;
}

}  // namespace testing
}  // namespace hs::net
