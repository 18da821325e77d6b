/*
 * Registers each RPC slot with its behaviour and passes its sends on to the runner the behaviour
 * belongs to.
 */
#include "platform/net/Rpc.h"

#include "platform/core/Log.h"
#include "platform/net/NetworkBehaviour.h"
#include "platform/net/NetworkRunner.h"

namespace hs::net {

RpcSlot::RpcSlot(NetworkBehaviour& owner, std::string name, RpcSources sources, RpcTargets targets,
                 RpcOptions options)
    : owner_(owner), name_(std::move(name)), sources_(sources), targets_(targets), options_(options) {
    // The size before the push is the index: the first slot gets 0, the second 1. Declaring slots
    // in another order renumbers them.
    index_ = static_cast<int>(owner_.rpcs_.size());
    // The list keeps this address, which is why slots cannot be copied.
    owner_.rpcs_.push_back(this);
}

void RpcSlot::Send(Bytes args, PlayerRef targetPlayer, const std::function<void(const RpcInfo&)>& runLocal) {
    // The runner checks the rest: spawned, running, source and target.
    NetworkRunner* runner = owner_.Runner();
    if (runner == nullptr) {
        Log::Warning("[NetworkRunner] " + name_ + " was not sent: its object is not spawned.");
        return;
    }
    runner->SendRpc(*this, args, targetPlayer, runLocal);
}

}  // namespace hs::net
