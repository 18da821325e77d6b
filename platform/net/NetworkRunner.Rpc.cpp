/*
 * Carries remote procedure calls between the peers of a session. SendRpc checks that this peer may
 * make the call, then relays it through the cloud, runs it here, or does both. On arrival,
 * HandleRpc passes the call to RunRpc at once or, on a client, may hold it in a queue per sender
 * until the snapshots catch up with the tick in its header. ReplayHeldRpcs works through those
 * queues from the front, so one sender's calls keep their order. RunRpc tests source and target
 * again on the receiving peer, because the sender's own check proves nothing here.
 */
#include "platform/core/Log.h"
#include "platform/net/NetworkRunner.h"

namespace hs::net {
namespace {

constexpr PlayerRef kHostPlayer{cloud::HostPlayer};
// The host may send many RPCs in the time its state takes to arrive; a
// client's RPC waits only for an object this peer has not seen yet.
constexpr std::size_t kMaxHeldFromHost = 256;
// Both limits count one sender's queue, so a busy client uses up only its own room.
constexpr std::size_t kMaxHeldFromClient = 32;
constexpr double kHeldRpcSeconds = 2.0;

}  // namespace

// The targetPlayer argument matters only for calls aimed at a player; for InputAuthority it is
// overwritten with the object's own. An exception from the local run is logged and does not reach
// the caller.
void NetworkRunner::SendRpc(RpcSlot& rpc, const Bytes& args, PlayerRef targetPlayer,
                            const std::function<void(const RpcInfo&)>& runLocal) {
    NetworkBehaviour& behaviour = rpc.Owner();
    NetworkObject* object = behaviour.Object();
    if (!IsRunning() || object == nullptr || !object->IsValid()) {
        Log::Warning("[NetworkRunner] " + rpc.Name() + " was not sent: its object is not spawned.");
        return;
    }
    bool allowed = rpc.Sources() == RpcSources::All ||
                   (rpc.Sources() == RpcSources::StateAuthority && IsServer()) ||
                   (rpc.Sources() == RpcSources::InputAuthority && object->HasInputAuthority());
    if (!allowed) {
        Log::Warning("[NetworkRunner] " + rpc.Name() + " was not sent: this peer is not its source.");
        return;
    }
    bool local = false;
    // Stays empty when nothing has to leave this peer, as when the host calls a StateAuthority
    // RPC.
    std::optional<std::pair<cloud::RelayTarget, PlayerRef>> remote;
    switch (rpc.Targets()) {
        case RpcTargets::All:
            local = true;
            remote.emplace(cloud::RelayTarget::AllOthers, PlayerRef::None());
            break;
        case RpcTargets::StateAuthority:
            if (IsServer()) local = true;
            else remote.emplace(cloud::RelayTarget::Host, PlayerRef::None());
            break;
        case RpcTargets::InputAuthority:
            targetPlayer = object->InputAuthority();
            [[fallthrough]];
        case RpcTargets::Player:
            if (!targetPlayer.IsRealPlayer()) {
                Log::Warning("[NetworkRunner] " + rpc.Name() + " has no target player to reach.");
                return;
            }
            if (targetPlayer == localPlayer_) local = true;
            else if (!players_.count(targetPlayer)) {
                Log::Warning("[NetworkRunner] " + rpc.Name() + " was not sent: " + targetPlayer.ToString() +
                             " is not in the session.");
                return;
            } else remote.emplace(cloud::RelayTarget::Player, targetPlayer);
            break;
    }
    bool reliable = rpc.Options().Reliable;
    // With tick_ at 40, a call made inside the tick is stamped 40 and one made between ticks 41.
    // WaitsForState on the receiver compares this stamp with its latest snapshot.
    if (remote) {
        // Writes made inside a tick leave with that tick's state; others with the next.
        peer::RpcHeader header{object->Id(), static_cast<std::uint16_t>(behaviour.BehaviourIndex()),
                               static_cast<std::uint16_t>(rpc.Index()), inTick_ ? tick_ : tick_ + 1};
        Relay(remote->first, remote->second, reliable, peer::EncodeRpc(header, args));
    }
    // InvokeLocal holds back only the local run; a relayed copy has already been sent by now.
    if (local && rpc.Options().InvokeLocal) {
        try {
            runLocal(RpcInfo{localPlayer_, tick_, true, reliable});
        } catch (...) {
            Log::Exception(std::current_exception(), rpc.Name());
        }
    }
}

bool NetworkRunner::IsNamedTarget(const WireReader& args) const {
    // A player-targeted RPC's first argument is its target; a sender could
    // still ask the cloud to relay it to everyone.
    WireReader first = args;
    // Reading from a copy leaves the caller's reader at the first argument, where Dispatch starts.
    // Ok must come after the read, as it reports on that read.
    return RpcArgs::Read<PlayerRef>(first) == localPlayer_ && first.Ok();
}

bool NetworkRunner::WaitsForState(PlayerRef sender, const peer::RpcHeader& header) const {
    // Once this peer has the state of the RPC's tick, its object is here or
    // never will be. The host's RPC follows the state of its tick; another
    // client's names an object it has seen, whose state may not be here yet.
    if (header.Tick <= latestSnapshotTick_) return false;
    // With the latest snapshot at 100, a host RPC stamped 103 waits even if its object exists,
    // while another client's RPC stamped 103 waits only if the object is missing. A stamp of 100
    // never gets this far.
    return sender == kHostPlayer || FindObject(header.Object) == nullptr;
}

void NetworkRunner::HandleRpc(PlayerRef sender, bool reliable, std::span<const std::uint8_t> payload) {
    WireReader reader(payload);
    auto header = peer::DecodeRpc(reader);
    if (!header) {
        Drop(DropReason::Malformed, "[NetworkRunner] Dropped a malformed RPC from " + sender.ToString() + ".");
        return;
    }
    auto held = heldRpcs_.find(sender);
    // An RPC that is ready must still queue behind earlier ones from the same sender, or it would
    // overtake them.
    bool behindEarlier = held != heldRpcs_.end() && !held->second.empty();
    if (isServer_ || (!behindEarlier && !WaitsForState(sender, *header))) {
        RunRpc(sender, reliable, *header, reader);
        return;
    }
    auto& queue = heldRpcs_[sender];
    if (queue.size() >= (sender == kHostPlayer ? kMaxHeldFromHost : kMaxHeldFromClient)) {
        Drop(DropReason::OverBudget,
             "[NetworkRunner] Dropped an RPC from " + sender.ToString() + ": too many are waiting for state.");
        return;
    }
    // The payload is only a view of the message being handled, so a held RPC needs its own copy of
    // the argument bytes.
    auto args = reader.Raw(reader.Remaining());
    queue.push_back(HeldRpc{*header, reliable, Bytes(args.begin(), args.end()), world().clock().NowSeconds()});
}

void NetworkRunner::RunRpc(PlayerRef sender, bool reliable, const peer::RpcHeader& header, WireReader& reader) {
    NetworkObject* object = FindObject(header.Object);
    if (object == nullptr) {
        Drop(DropReason::UnknownObject, "[NetworkRunner] Dropped an RPC from " + sender.ToString() + " for object " +
                                            std::to_string(header.Object) + ", which is not spawned here.");
        return;
    }
    auto behaviours = object->NetworkedBehaviours();
    // The behaviour index is tested first because the second test already uses it to reach the
    // slots.
    if (header.Behaviour >= behaviours.size() || header.Rpc >= behaviours[header.Behaviour]->RpcSlots().size()) {
        Drop(DropReason::UnknownRpc,
             "[NetworkRunner] Dropped an RPC from " + sender.ToString() + " that names no declared RPC.");
        return;
    }
    RpcSlot& rpc = *behaviours[header.Behaviour]->RpcSlots()[header.Rpc];
    bool sourceOk = rpc.Sources() == RpcSources::All ||
                    (rpc.Sources() == RpcSources::StateAuthority && sender == kHostPlayer) ||
                    (rpc.Sources() == RpcSources::InputAuthority && sender.IsRealPlayer() &&
                     sender == object->InputAuthority());
    if (!sourceOk) {
        Drop(DropReason::BrokenSourceRule,
             "[NetworkRunner] Dropped " + rpc.Name() + " from " + sender.ToString() + ": the sender breaks its source rule.");
        return;
    }
    bool targeted = rpc.Targets() == RpcTargets::All ||
                    (rpc.Targets() == RpcTargets::Player && IsNamedTarget(reader)) ||
                    (rpc.Targets() == RpcTargets::StateAuthority && IsServer()) ||
                    (rpc.Targets() == RpcTargets::InputAuthority && object->HasInputAuthority());
    if (!targeted) {
        Drop(DropReason::NotTarget,
             "[NetworkRunner] Dropped " + rpc.Name() + " from " + sender.ToString() + ": this peer is not its target.");
        return;
    }
    try {
        // The info carries this peer's current tick, not the one in the header, and false marks
        // the call as not local.
        if (!rpc.Dispatch(RpcInfo{sender, tick_, false, reliable}, reader))
            Drop(DropReason::Malformed,
                 "[NetworkRunner] Dropped " + rpc.Name() + " from " + sender.ToString() + ": malformed arguments.");
    } catch (...) {
        Log::Exception(std::current_exception(), rpc.Name());
    }
}

void NetworkRunner::ReplayHeldRpcs() {
    if (heldRpcs_.empty()) return;
    double now = world().clock().NowSeconds();
    // A handler may shut the runner down, which clears what is held.
    auto held = std::move(heldRpcs_);
    heldRpcs_.clear();
    for (auto& [sender, queue] : held) {
        while (!queue.empty()) {
            bool waits = WaitsForState(sender, queue.front().header);
            // The front RPC blocks those behind it to keep their order. One that arrived at 10.0
            // still waits at 11.5 and is given up at 12.0, after which the next in line gets its
            // turn.
            if (waits && now - queue.front().arrivedAt < kHeldRpcSeconds) break;
            // Taken out of the queue before it runs, so the entry is gone whatever the handler
            // does.
            HeldRpc rpc = std::move(queue.front());
            queue.pop_front();
            if (waits) {
                Drop(DropReason::UnknownObject, "[NetworkRunner] Dropped an RPC from " + sender.ToString() +
                                                    " for object " + std::to_string(rpc.header.Object) +
                                                    ", whose state never arrived.");
                continue;
            }
            WireReader args(rpc.args);
            RunRpc(sender, rpc.reliable, rpc.header, args);
            // If the handler ended the session, the remaining calls vanish with the local map
            // instead of going back into heldRpcs_.
            if (state_ != State::Running) return;
        }
        if (!queue.empty()) heldRpcs_[sender] = std::move(queue);
    }
}

}  // namespace hs::net
