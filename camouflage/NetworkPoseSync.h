#pragma once

#include <cstdint>
#include <limits>
#include <unordered_set>
#include <vector>

#include "platform/engine/Ref.h"
#include "platform/engine/SceneEvent.h"
#include "platform/net/NetworkBehaviour.h"
#include "player/IPlayerPoseSync.h"

namespace hs {

class CharacterAnimation;
class NetworkPosePaintSync;
class PosesHandler;

// The networked pose slot: 0 for none, k + 1 for pose k.
struct NetworkPoseSyncState {
    std::int32_t PoseSlot = 0;
};
static_assert(net::WordCount<NetworkPoseSyncState>() == 1);

// Carries a player's pose to every peer: the host owns one slot, every
// peer shows it on the player's poses handlers (each through its own
// head-room check). The owner asks the host for a slot; the host takes it
// only from the object's owner while that player is an alive hider, and
// never past the poses there are.
class NetworkPoseSync final : public net::NetworkBehaviourWithState<NetworkPoseSyncState>, public IPlayerPoseSync {
public:
    static constexpr bool kDisallowMultiple = true;
    static constexpr std::int32_t NoRenderedSlot = std::numeric_limits<std::int32_t>::min();

    // -1 (and anything below) is slot 0.
    static std::int32_t EncodePoseIndex(std::int64_t poseIndex);

    void RequestPose(int poseIndex);
    // Host: sets it now; owner: asks the host; anyone else: nothing.
    void RequestPoseSlot(std::int32_t slot);
    // Host: negatives are 0; written only when it changes.
    void SetPoseSlot(std::int32_t slot);
    void ResetForLobby() override;
    void ForceIdlePose() override;

    // This peer's own player's sync (cached), found as the Part's chain does.
    static bool TryGetLocal(NetworkPoseSync*& sync);

    std::int32_t PoseSlot() const { return Net().PoseSlot; }
    std::int32_t RenderedPoseSlot() const { return renderedPoseSlot; }
    // Poses the host's handler has (the highest slot it takes).
    int PoseCount();
    // Requests the host ignored (another sender, or not an alive hider).
    int IgnoredRequestCount() const { return ignoredRequests_; }

    net::Rpc<std::int32_t> RPC_RequestPose{
        *this, "RPC_RequestPose", net::RpcSources::InputAuthority, net::RpcTargets::StateAuthority,
        [this](const net::RpcInfo& info, std::int32_t slot) { OnPoseRequested(info, slot); }};

protected:
    void Spawned() override;
    void Despawned(net::NetworkRunner& runner, bool hasState) override;
    void Render() override;
    void OnDestroy() override;

private:
    bool IsValidLocal() const;
    void FindParts();
    void ApplySlot(std::int32_t slot, bool force);
    void OnPoseRequested(const net::RpcInfo& info, std::int32_t slot);
    bool OwnerMayPose() const;
    void OnShouldResetPose();
    void Unsubscribe();
    NetworkPosePaintSync* PaintSync();

    std::int32_t renderedPoseSlot = NoRenderedSlot;
    std::vector<engine::Ref<PosesHandler>> handlers_;
    std::vector<engine::Ref<CharacterAnimation>> animations_;
    std::vector<engine::ListenerId> resetListeners_;
    engine::Ref<NetworkPosePaintSync> paintSync_;
    bool subscribed_ = false;
    int ignoredRequests_ = 0;
    std::unordered_set<std::int32_t> warnedSenders_;  // one warning per sender
};

}  // namespace hs
