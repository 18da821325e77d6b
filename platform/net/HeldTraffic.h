#pragma once

#include <memory>
#include <vector>

#include "platform/engine/Sim.h"
#include "platform/net/LocalCloud.h"
#include "platform/net/Transport.h"

namespace hs::net::testing {

// One World's way to the cloud on a Sim. While the Sim runs isolated
// frames, what the World's runners ask of the cloud (a new link, a send, a
// close) is kept in the order they asked and handed over at the World's
// after-frame hooks: the cloud is never touched from two threads, and it
// sees the same calls in the same order however the frames were spread
// over threads. Otherwise every call goes through at once. A World slot:
// its links keep it alive.
class HeldTraffic : public std::enable_shared_from_this<HeldTraffic> {
public:
    HeldTraffic(LocalCloud& cloud, const engine::testing::Sim& sim);

    // A link for one of the World's runners. Opened while frames are
    // isolated, it reads connected, with no id (0) and nothing received,
    // until the World's calls are handed over.
    std::unique_ptr<Transport> Connect();
    // Hands what was kept to the cloud, in order.
    void Release();

    struct Link;
    enum class Kind { Open, Send, Close };
    struct Call {
        std::shared_ptr<Link> link;
        Kind kind = Kind::Send;
        Channel channel = Channel::Reliable;
        Bytes bytes;
    };
    // For the links: runs the call now, or keeps it while frames are isolated.
    void Ask(Call call);

private:
    void Run(Call& call);

    LocalCloud& cloud_;
    const engine::testing::Sim& sim_;
    std::vector<Call> held_;
};

}  // namespace hs::net::testing
