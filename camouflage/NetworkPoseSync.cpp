/*
 * Turns pose requests into one networked slot number and shows that slot on each peer. A request
 * made with state authority is checked and written at once; one made with only input authority
 * goes by RPC to the host, where OnPoseRequested applies the same checks. Render then compares the
 * networked slot with renderedPoseSlot and passes a difference to ApplySlot, which drives the
 * poses handlers. Spawned hooks the animations' reset event and shows the current slot, and
 * Unsubscribe undoes the hooks on despawn or destruction.
 */
#include "camouflage/NetworkPoseSync.h"

#include <algorithm>

#include "camouflage/NetworkPosePaintSync.h"
#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/World.h"
#include "player/CharacterAnimation.h"
#include "player/PlayerSpawner.h"
#include "player/PosesHandler.h"
#include "rooms/FusionRoomFlow.h"

namespace hs {

namespace {

// The World's own player's sync (one per peer).
struct LocalPoseSync {
    engine::Ref<NetworkPoseSync> sync;
};

engine::Ref<NetworkPoseSync>& Local() { return engine::World::Current().Slot<LocalPoseSync>().sync; }

}  // namespace

// The sum is made in 64 bits, so the largest int index is clamped instead of overflowing. Pose 2
// gives slot 3, -1 gives 0, and -5 gives -4, which is clamped to 0.
std::int32_t NetworkPoseSync::EncodePoseIndex(std::int64_t poseIndex) {
    return static_cast<std::int32_t>(
        std::clamp<std::int64_t>(poseIndex + 1, 0, std::numeric_limits<std::int32_t>::max()));
}

// --- Requests.

void NetworkPoseSync::RequestPose(int poseIndex) { RequestPoseSlot(EncodePoseIndex(poseIndex)); }

void NetworkPoseSync::RequestPoseSlot(std::int32_t slot) {
    if (!Object() || !IsSpawned()) return;
    if (HasStateAuthority()) {
        if (!OwnerMayPose()) {
            ++ignoredRequests_;
            return;
        }
        // With 5 poses, a request for slot 9 becomes 5, the last pose. Negatives pass this cap and
        // are raised to 0 in SetPoseSlot.
        SetPoseSlot(std::min(slot, PoseCount()));
    } else if (HasInputAuthority()) {
        RPC_RequestPose(slot);
    }
}

void NetworkPoseSync::OnPoseRequested(const net::RpcInfo& info, std::int32_t slot) {
    if (!HasStateAuthority()) return;
    // The service checks the sender too; a pose is its owner's alone.
    if (info.Source != InputAuthority() || !OwnerMayPose()) {
        ++ignoredRequests_;
        // insert reports true only for a sender not seen before, so repeated bad requests raise
        // the count but not the log.
        if (warnedSenders_.insert(info.Source.RawEncoded).second)
            Log::Warning(Format("NetworkPoseSync ignored a pose request from player {0}.", info.Source.RawEncoded));
        return;
    }
    SetPoseSlot(std::min(slot, PoseCount()));
}

// Only an alive hider poses; anyone else's slot stays as the host set it.
bool NetworkPoseSync::OwnerMayPose() const {
    const PlayerSpawner* player = GetComponent<PlayerSpawner>();
    // The networked states are read only after the validity check has passed, so the order of
    // these conditions matters.
    return player && player->IsNetworkObjectValid() && player->NetworkedLifeState() == PlayerLifeState::Alive &&
           player->NetworkedPlayerState() == PlayerEnsemble::Hider;
}

int NetworkPoseSync::PoseCount() {
    // The first handler still alive answers. Without one the count is 0, which caps a request at
    // slot 0.
    FindParts();
    for (const engine::Ref<PosesHandler>& handler : handlers_)
        if (const PosesHandler* h = handler.Get()) return h->PoseCount();
    return 0;
}

void NetworkPoseSync::SetPoseSlot(std::int32_t slot) {
    if (!HasStateAuthority()) return;
    slot = std::max<std::int32_t>(slot, 0);
    if (Net().PoseSlot != slot) NetWrite().PoseSlot = slot;
}

void NetworkPoseSync::ResetForLobby() {
    if (!Object() || !HasStateAuthority()) return;
    SetPoseSlot(0);
    if (NetworkPosePaintSync* paint = PaintSync()) paint->ClearPaintForLobby();
}

void NetworkPoseSync::ForceIdlePose() {
    if (!Object() || !HasStateAuthority()) return;
    SetPoseSlot(0);
    // Forced, so the host resets its handlers now, even if slot 0 was already rendered. Other
    // peers follow through Render when they see the slot change.
    ApplySlot(0, true);
}

// --- The local sync.

bool NetworkPoseSync::IsValidLocal() const { return Object() && IsSpawned() && HasInputAuthority(); }

bool NetworkPoseSync::TryGetLocal(NetworkPoseSync*& sync) {
    sync = nullptr;
    engine::Ref<NetworkPoseSync>& cached = Local();
    // A cached sync may have despawned or lost its authority, so it is tested again before use.
    if (NetworkPoseSync* local = cached.Get(); local && local->IsValidLocal()) {
        sync = local;
        return true;
    }
    if (FusionRoomFlow* flow = FusionRoomFlow::Instance()) {
        if (net::NetworkObject* mine = flow->MyPlayer()) {
            if (auto* own = mine->gameObject()->GetComponent<NetworkPoseSync>(); own && own->IsValidLocal()) sync = own;
        }
    }
    if (!sync) {
        for (NetworkPoseSync* any : engine::FindObjectsOfType<NetworkPoseSync>(true)) {
            if (any->IsValidLocal()) {
                sync = any;
                break;
            }
        }
    }
    // Only a find is cached; after a failure the next call searches again.
    if (sync) cached = sync;
    return sync != nullptr;
}

// --- Life cycle and rendering.

void NetworkPoseSync::FindParts() {
    // Children are searched again only once no living handler is left, which keeps the call from
    // ApplySlot cheap.
    std::erase_if(handlers_, [](const engine::Ref<PosesHandler>& h) { return !h; });
    if (handlers_.empty())
        for (PosesHandler* h : GetComponentsInChildren<PosesHandler>(true)) handlers_.emplace_back(h);
}

NetworkPosePaintSync* NetworkPoseSync::PaintSync() {
    if (!paintSync_) paintSync_ = GetComponent<NetworkPosePaintSync>();
    return paintSync_.Get();
}

void NetworkPoseSync::Spawned() {
    FindParts();
    PaintSync();
    if (!subscribed_) {
        // The listeners hold a Ref instead of this, so an event raised after destruction finds
        // null and does nothing.
        engine::Ref<NetworkPoseSync> self(this);
        for (CharacterAnimation* animation : GetComponentsInChildren<CharacterAnimation>(true)) {
            animations_.emplace_back(animation);
            // Both lists grow together: Unsubscribe pairs animation i with listener i.
            resetListeners_.push_back(animation->onShouldResetPose.AddListener([self] {
                if (NetworkPoseSync* sync = self.Get()) sync->OnShouldResetPose();
            }));
        }
        subscribed_ = true;
    }
    if (HasInputAuthority()) Local() = this;
    // Forced, because after a respawn renderedPoseSlot may already equal the slot while the
    // handlers still need it applied.
    ApplySlot(Net().PoseSlot, true);
}

void NetworkPoseSync::Despawned(net::NetworkRunner&, bool) { Unsubscribe(); }

void NetworkPoseSync::OnDestroy() { Unsubscribe(); }

void NetworkPoseSync::Unsubscribe() {
    // Done before the subscribed_ test so the cache is dropped even when nothing was hooked.
    // Another object's entry is left alone.
    if (Local().Get() == this) Local() = nullptr;
    if (!subscribed_) return;
    for (std::size_t i = 0; i < animations_.size(); ++i)
        if (CharacterAnimation* animation = animations_[i].Get())
            animation->onShouldResetPose.RemoveListener(resetListeners_[i]);
    animations_.clear();
    resetListeners_.clear();
    subscribed_ = false;
}

void NetworkPoseSync::Render() {
    const std::int32_t slot = Net().PoseSlot;
    if (slot != renderedPoseSlot) ApplySlot(slot, false);
}

void NetworkPoseSync::ApplySlot(std::int32_t slot, bool force) {
    if (!force && slot == renderedPoseSlot) return;
    FindParts();
    // Recorded whatever the handlers do with it, so Render calls in again only at the next change
    // of slot.
    renderedPoseSlot = slot;
    for (const engine::Ref<PosesHandler>& handler : handlers_) {
        PosesHandler* h = handler.Get();
        if (!h) continue;
        // Slot 3 becomes SetPose(2), the reverse of EncodePoseIndex; 0 resets the pose.
        if (slot <= 0)
            h->E_CharacterAnimation_ShouldResetPose();
        else
            h->SetPose(slot - 1);
    }
    if (slot <= 0)
        if (NetworkPosePaintSync* paint = PaintSync()) paint->RequestAnimatedPaintRefresh();
}

// Sprinting or crouching drops a held pose: the owner asks for none (no
// message when there is none to drop).
void NetworkPoseSync::OnShouldResetPose() {
    if (Object() && IsSpawned() && HasInputAuthority() && Net().PoseSlot != 0) RequestPoseSlot(0);
}

}  // namespace hs
