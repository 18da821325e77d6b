#pragma once

#include <cstdint>
#include <vector>

#include "platform/net/Wire.h"

namespace hs::net {

enum class Channel : std::uint8_t { Reliable = 0, Unreliable = 1 };

struct TransportEvent {
    enum class Kind : std::uint8_t {
        Message,             // bytes from the cloud
        ConnectionLost,      // the link went down; the cloud may still bring it back
        ConnectionRestored,  // the same link is back
        Closed,              // the link is gone for good
    };
    Kind kind = Kind::Message;
    Channel channel = Channel::Reliable;
    Bytes bytes;
};

// A runner's link to the cloud. Everything a runner says to the cloud or to
// another peer goes through it as bytes; the reliable channel delivers once
// and in order, the unreliable one may lose, repeat or reorder. An
// in-process cloud implements it now, a UDP relay later.
class Transport {
public:
    virtual ~Transport() = default;
    virtual void Send(Channel channel, Bytes bytes) = 0;
    // What arrived since the last call, in arrival order.
    virtual std::vector<TransportEvent> Receive() = 0;
    virtual bool IsConnected() const = 0;
    // The id the cloud knows this link by (logs, fault injection).
    virtual int LocalId() const = 0;
    // Leaves the cloud; later sends are ignored.
    virtual void Close() = 0;
};

}  // namespace hs::net
