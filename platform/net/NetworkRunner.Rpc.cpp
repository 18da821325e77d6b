#include "platform/core/Log.h"
#include "platform/net/NetworkRunner.h"

namespace hs::net {
namespace {

constexpr PlayerRef kHostPlayer{cloud::HostPlayer};
constexpr std::size_t kMaxHeldRpcs = 256;
constexpr double kHeldRpcSeconds = 2.0;

}  // namespace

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
    if (remote) {
        // Writes made inside a tick leave with that tick's state; others with the next.
        peer::RpcHeader header{object->Id(), static_cast<std::uint16_t>(behaviour.BehaviourIndex()),
                               static_cast<std::uint16_t>(rpc.Index()), inTick_ ? tick_ : tick_ + 1};
        Relay(remote->first, remote->second, reliable, peer::EncodeRpc(header, args));
    }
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
    return RpcArgs::Read<PlayerRef>(first) == localPlayer_ && first.Ok();
}

void NetworkRunner::HandleRpc(PlayerRef sender, bool reliable, std::span<const std::uint8_t> payload) {
    WireReader reader(payload);
    auto header = peer::DecodeRpc(reader);
    if (!header) {
        Log::Warning("[NetworkRunner] Dropped a malformed RPC from " + sender.ToString() + ".");
        return;
    }
    NetworkObject* object = FindObject(header->Object);
    // On a client, the host's RPC can overtake the state it follows (the
    // object's spawn, or the writes of its tick): hold it until that arrives.
    bool waitsForState = sender == kHostPlayer && header->Tick > latestSnapshotTick_;
    if (!isServer_ && (!heldRpcs_.empty() || object == nullptr || waitsForState)) {
        if (heldRpcs_.size() >= kMaxHeldRpcs) {
            Log::Warning("[NetworkRunner] Dropped an RPC held for state that never arrived.");
            heldRpcs_.pop_front();
        }
        heldRpcs_.push_back(
            HeldRpc{sender, reliable, Bytes(payload.begin(), payload.end()), world().clock().NowSeconds()});
        return;
    }
    if (object == nullptr) {
        Log::Warning("[NetworkRunner] Dropped an RPC from " + sender.ToString() + " for object " +
                     std::to_string(header->Object) + ", which is not spawned here.");
        return;
    }
    auto behaviours = object->NetworkedBehaviours();
    if (header->Behaviour >= behaviours.size() || header->Rpc >= behaviours[header->Behaviour]->RpcSlots().size()) {
        Log::Warning("[NetworkRunner] Dropped an RPC from " + sender.ToString() + " that names no declared RPC.");
        return;
    }
    RpcSlot& rpc = *behaviours[header->Behaviour]->RpcSlots()[header->Rpc];
    bool sourceOk = rpc.Sources() == RpcSources::All ||
                    (rpc.Sources() == RpcSources::StateAuthority && sender == kHostPlayer) ||
                    (rpc.Sources() == RpcSources::InputAuthority && sender.IsRealPlayer() &&
                     sender == object->InputAuthority());
    if (!sourceOk) {
        Log::Warning("[NetworkRunner] Dropped " + rpc.Name() + " from " + sender.ToString() +
                     ": the sender breaks its source rule.");
        return;
    }
    bool targeted = rpc.Targets() == RpcTargets::All ||
                    (rpc.Targets() == RpcTargets::Player && IsNamedTarget(reader)) ||
                    (rpc.Targets() == RpcTargets::StateAuthority && IsServer()) ||
                    (rpc.Targets() == RpcTargets::InputAuthority && object->HasInputAuthority());
    if (!targeted) {
        Log::Warning("[NetworkRunner] Dropped " + rpc.Name() + " from " + sender.ToString() + ": this peer is not its target.");
        return;
    }
    try {
        if (!rpc.Dispatch(RpcInfo{sender, tick_, false, reliable}, reader))
            Log::Warning("[NetworkRunner] Dropped " + rpc.Name() + " from " + sender.ToString() + ": malformed arguments.");
    } catch (...) {
        Log::Exception(std::current_exception(), rpc.Name());
    }
}

void NetworkRunner::ReplayHeldRpcs() {
    if (heldRpcs_.empty()) return;
    double now = world().clock().NowSeconds();
    std::deque<HeldRpc> held;
    held.swap(heldRpcs_);
    for (auto& rpc : held) {
        WireReader reader(rpc.payload);
        auto header = peer::DecodeRpc(reader);
        bool present = header && FindObject(header->Object) != nullptr;
        bool ready = present && (rpc.sender != kHostPlayer || header->Tick <= latestSnapshotTick_);
        if (ready && heldRpcs_.empty()) {
            HandleRpc(rpc.sender, rpc.reliable, rpc.payload);
        } else if (present || now - rpc.arrivedAt < kHeldRpcSeconds) {
            heldRpcs_.push_back(std::move(rpc));  // behind an earlier one, order is kept
        } else {
            Log::Warning("[NetworkRunner] Dropped an RPC from " + rpc.sender.ToString() + " for object " +
                         std::to_string(header ? header->Object : 0) + ", which never arrived.");
        }
        if (state_ != State::Running) return;
    }
}

}  // namespace hs::net
