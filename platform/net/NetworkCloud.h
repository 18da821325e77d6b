#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/engine/Sim.h"
#include "platform/engine/World.h"
#include "platform/net/LocalCloud.h"
#include "platform/net/Transport.h"

namespace hs::net {

// How a World's runners reach the cloud: a World slot with a connector.
struct CloudConnector {
    std::function<std::unique_ptr<Transport>()> Connect;
};

// Runners of `world` connect to `cloud`, which must outlive them.
void AttachCloud(engine::World& world, LocalCloud& cloud);

namespace testing {

// A LocalCloud on a Sim's clock, pumped after every World's frame, so that
// traffic sent in one World's frame reaches the others before their frames
// (before their next frames when the Sim isolates frames: what a World's
// runners asked during its frame is handed to the cloud then, HeldTraffic).
class SimCloud {
public:
    explicit SimCloud(engine::testing::Sim& sim, LocalCloudSettings settings = {});
    ~SimCloud();
    SimCloud(const SimCloud&) = delete;
    SimCloud& operator=(const SimCloud&) = delete;

    LocalCloud& cloud() { return cloud_; }
    // A new World of the Sim, attached to this cloud.
    engine::World& AddWorld(std::string name);

private:
    engine::testing::Sim& sim_;
    LocalCloud cloud_;
    int hook_ = 0;
};

}  // namespace testing
}  // namespace hs::net
