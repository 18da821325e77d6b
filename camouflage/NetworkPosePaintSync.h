#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "camouflage/NetworkPosePaintStroke.h"
#include "camouflage/PosePaintStrokeQueue.h"
#include "platform/core/TokenBucket.h"
#include "platform/engine/Ref.h"
#include "platform/engine/SceneEvent.h"
#include "platform/net/NetworkBehaviour.h"
#include "platform/paint/PaintDecal.h"
#include "platform/paint/PaintableMesh.h"
#include "platform/paint/PaintableTexture.h"

namespace hs {

// Makes the strokes a hider paints on its own pose mesh appear on every
// peer: the owner captures them in the pose object's local space, the host
// numbers them per paint generation and relays them, every other peer
// paints them in that order. The host keeps the generation's strokes so a
// peer that gets the object later paints them too. The painted pose image
// is copied onto the animated body.
class NetworkPosePaintSync : public net::NetworkBehaviour {
public:
    static constexpr int kExecutionOrder = 200;
    static constexpr const char* PoseObjectName = "PoseMesh";
    static constexpr const char* AnimatedObjectName = "men lp";
    static constexpr const char* AnimatedParentName = "HiderEnsemble";
    // Strokes the host keeps per generation for later peers; past it the
    // generation takes no more (a painter would otherwise differ from them).
    static constexpr std::size_t MaxKeptStrokes = 16384;
    // Strokes a player may have numbered: a burst, then a steady rate (two
    // fingers at 60 frames a second stay under it).
    static constexpr double StrokeBurst = 240;
    static constexpr double StrokesPerSecond = 120;
    // History requests a player may make: a burst, then one per interval.
    static constexpr double HistoryBurst = 2;
    static constexpr double HistoryPerSecond = 0.1;

    // Host: wipes this object's paint everywhere and starts a new generation.
    void ClearPaintForLobby();
    void RequestAnimatedPaintRefresh() { animatedPaintMirrorDirty_ = true; }

    std::int32_t paintGeneration() const { return received_.generation(); }
    std::int32_t paintStrokeSequence() const { return paintStrokeSequence_; }
    std::int32_t lastAppliedPaintStrokeSequence() const { return received_.lastApplied(); }
    const std::vector<NetworkPosePaintStrokeMessage>& pendingReceivedStrokes() const { return received_.pending(); }
    std::size_t outgoingCount() const { return outgoing_.size(); }
    std::size_t keptStrokeCount() const { return kept_.size(); }
    bool animatedPaintMirrorDirty() const { return animatedPaintMirrorDirty_; }
    // Strokes the host refused (undecodable, wrong sender, over the rate,
    // malformed, or past the kept limit).
    int refusedStrokeCount() const { return refusedStrokes_; }

    paint::PaintableTexture* PoseTexture();
    paint::PaintableMesh* PoseMesh();
    paint::PaintableTexture* AnimatedTexture();

    // A stroke relayed by the host, as every peer takes it.
    void TryApplyReceivedPaintStroke(const NetworkPosePaintStrokeMessage& message, bool replayed = false);
    void ApplyPendingReceivedBatches();
    // Paints one stroke now (applies in the pose object's local space).
    void ApplyPosePaintStroke(const NetworkPosePaintStroke& stroke);
    void FlushOutgoingPaintStrokes();

protected:
    void Spawned() override;
    void Despawned(net::NetworkRunner& runner, bool hasState) override;
    void LateUpdate() override;
    void Render() override;
    void OnDestroy() override;

private:
    void HandlePaintCommandAdded(paint::PaintableTexture* texture, const paint::CommandDecal* command);
    void RecordPosePaintStroke(const NetworkPosePaintStroke& stroke, std::int32_t generation);
    void OnRecordRequested(const net::RpcInfo& info, const PosePaintStrokeBytes& bytes);
    void OnHistoryRequested(const net::RpcInfo& info);
    void AdoptGeneration(std::int32_t generation);
    void ResetPaintSyncState(std::int32_t generation);
    void ClearPaintTargetsLocal();
    bool EnsurePaintTargetReady();
    bool EnsureAnimatedTargetReady();
    void TryMirrorPosePaintToAnimatedMesh();
    void Unsubscribe();
    void Refuse(const char* why);

public:
    net::Rpc<PosePaintStrokeBytes> RPC_RecordPosePaintStroke{
        *this, "RPC_RecordPosePaintStroke", net::RpcSources::InputAuthority, net::RpcTargets::StateAuthority,
        [this](const net::RpcInfo& info, const PosePaintStrokeBytes& b) { OnRecordRequested(info, b); },
        {.TickAligned = false}};
    net::Rpc<PosePaintStrokeBytes> RPC_ApplyPosePaintStroke{
        *this, "RPC_ApplyPosePaintStroke", net::RpcSources::StateAuthority, net::RpcTargets::All,
        [this](const net::RpcInfo&, const PosePaintStrokeBytes& b) {
            if (auto m = DecodePosePaintStroke(b.bytes)) TryApplyReceivedPaintStroke(*m);
        },
        {.TickAligned = false}};
    net::Rpc<std::int32_t> RPC_ClearPaintForLobby{
        *this, "RPC_ClearPaintForLobby", net::RpcSources::StateAuthority, net::RpcTargets::All,
        [this](const net::RpcInfo&, std::int32_t generation) {
            if (generation < paintGeneration()) return;
            ResetPaintSyncState(generation);
            ClearPaintTargetsLocal();
        },
        {.TickAligned = false}};
    // A peer that just got the object asks the host for what was painted.
    net::Rpc<> RPC_RequestPaintHistory{*this, "RPC_RequestPaintHistory", net::RpcSources::All,
                                       net::RpcTargets::StateAuthority,
                                       [this](const net::RpcInfo& info) { OnHistoryRequested(info); },
                                       {.InvokeLocal = false, .TickAligned = false}};
    net::Rpc<net::PlayerRef, std::int32_t> RPC_SendPaintGeneration{
        *this, "RPC_SendPaintGeneration", net::RpcSources::StateAuthority, net::RpcTargets::Player,
        [this](const net::RpcInfo&, net::PlayerRef, std::int32_t generation) { AdoptGeneration(generation); },
        {.InvokeLocal = false, .TickAligned = false}};
    net::Rpc<net::PlayerRef, PosePaintStrokeBytes> RPC_ReplayPosePaintStroke{
        *this, "RPC_ReplayPosePaintStroke", net::RpcSources::StateAuthority, net::RpcTargets::Player,
        [this](const net::RpcInfo&, net::PlayerRef, const PosePaintStrokeBytes& b) {
            if (auto m = DecodePosePaintStroke(b.bytes)) TryApplyReceivedPaintStroke(*m, true);
        },
        {.InvokeLocal = false, .TickAligned = false}};

private:
    PosePaintStrokeQueue received_;
    std::int32_t paintStrokeSequence_ = 0;
    std::vector<NetworkPosePaintStroke> outgoing_;
    std::vector<NetworkPosePaintStrokeMessage> kept_;  // host: this generation's, in sequence order
    TokenBucket strokeBudget_{StrokeBurst, StrokesPerSecond};
    std::unordered_map<net::PlayerRef, TokenBucket> historyBudgets_;
    int refusedStrokes_ = 0;
    bool keptFullLogged_ = false;

    engine::Ref<paint::PaintableTexture> poseTexture_;
    engine::Ref<paint::PaintableMesh> poseMesh_;
    engine::Ref<paint::PaintableTexture> animatedTexture_;
    engine::Ref<paint::PaintableMesh> animatedMesh_;
    engine::Ref<paint::PaintDecal> cachedBrush_;
    bool subscribed_ = false;
    engine::ListenerId paintCommandListener_{};
    engine::ListenerId resetListener_{};
    bool animatedPaintMirrorDirty_ = false;
    // While this copy paints a received stroke or clears, nothing it paints is captured.
    bool applyingNetworkPaint_ = false;
};

}  // namespace hs
