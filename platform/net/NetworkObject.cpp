/*
 * Keeps a networked object's identity and input authority, and turns its behaviours' state and
 * world pose into one flat array of 32-bit words and back. Binding collects the behaviours and
 * then opens the state; after that the host captures the words tick by tick, and a client writes
 * received words in. Reading, writing and capturing walk the behaviours in one shared order,
 * because the words carry no offsets or names of their own. The live list, the word total and the
 * block offsets are caches over the collected behaviours, rebuilt when one of those is gone.
 */
#include "platform/net/NetworkObject.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "platform/core/Assert.h"
#include "platform/core/Log.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/net/NetworkBehaviour.h"
#include "platform/net/NetworkRunner.h"

namespace hs::net {

// Bind opens the state before the object counts as spawned, so this is already true on the host
// inside the before-spawn callback.
bool NetworkObject::HasStateAuthority() const {
    NetworkRunner* runner = runner_.Get();
    return stateReady_ && runner != nullptr && runner->IsServer();
}

bool NetworkObject::HasInputAuthority() const {
    NetworkRunner* runner = runner_.Get();
    return stateReady_ && runner != nullptr && inputAuthority_.IsRealPlayer() &&
           inputAuthority_ == runner->LocalPlayer();
}

void NetworkObject::AssignInputAuthority(PlayerRef player) {
    if (!HasStateAuthority()) {
        Log::Warning("[NetworkRunner] Refused to change the input authority of " + name() +
                     ": only the host changes it.");
        return;
    }
    SetInputAuthority(player, true);
}

void NetworkObject::SetInputAuthority(PlayerRef player, bool notify) {
    PlayerRef old = inputAuthority_;
    inputAuthority_ = player;
    NetworkRunner* runner = runner_.Get();
    // The new authority is stored by now, so leaving here skips only the callbacks.
    if (!notify || runner == nullptr || old == player) return;
    PlayerRef local = runner->LocalPlayer();
    bool gained = player == local && player.IsRealPlayer();
    bool lost = old == local && old.IsRealPlayer();
    // This list is a copy, so a callback that makes the object's own lists rebuild does not
    // disturb the loop. Gained and lost cannot both hold, as old and new player differ here, and a
    // throw from one behaviour does not keep the others from being told.
    for (NetworkBehaviour* b : NetworkedBehaviours()) {
        try {
            if (gained) b->InputAuthorityGained();
            if (lost) b->InputAuthorityLost();
        } catch (...) {
            Log::Exception(std::current_exception(), "input authority change");
        }
    }
}

std::vector<NetworkBehaviour*> NetworkObject::NetworkedBehaviours() const {
    std::vector<NetworkBehaviour*> out;
    for (const auto& ref : behaviours_)
        if (NetworkBehaviour* b = ref.Get()) out.push_back(b);
    return out;
}

void NetworkObject::CollectBehaviours() {
    behaviours_.clear();
    // Both caches come from the old list. LiveBehaviours checks only the epoch, so without this
    // reset it could miss that the list was refilled.
    liveKnown_ = false;
    stateBlocksBuilt_ = false;
    auto found = gameObject()->GetComponentsInChildren<NetworkBehaviour>(true);
    for (std::size_t i = 0; i < found.size(); ++i) {
        found[i]->object_ = this;
        // The index is the place at collection time. A destroyed behaviour keeps its slot in
        // behaviours_, so the later ones are not renumbered.
        found[i]->index_ = static_cast<int>(i);
        behaviours_.emplace_back(found[i]);
    }
}

void NetworkObject::Bind(NetworkRunner& runner, NetworkId id, NetworkPrefabRef prefab, PlayerRef inputAuthority) {
    runner_ = engine::Ref<NetworkRunner>(&runner);
    id_ = id;
    template_ = prefab;
    inputAuthority_ = inputAuthority;
    CollectBehaviours();
    // Set last, so neither authority query answers true before the behaviours are collected.
    stateReady_ = true;
}

const std::vector<NetworkBehaviour*>& NetworkObject::LiveBehaviours() const {
    const std::uint64_t epoch = world().watchedBehaviourEpoch();
    if (liveKnown_ && liveEpoch_ == epoch) return live_;
    live_.clear();
    // Starts at the pose, so an object without behaviours still has 7 words; behaviours of 3 and 5
    // words make it 15.
    int total = PoseWords;
    for (const auto& ref : behaviours_)
        if (NetworkBehaviour* b = ref.Get()) {
            live_.push_back(b);
            total += b->StateWordCount();
        }
    wordCount_ = total;
    liveEpoch_ = epoch;
    liveKnown_ = true;
    return live_;
}

int NetworkObject::WordCount() const {
    // Called for its side effect: it brings wordCount_ up to date.
    LiveBehaviours();
    return wordCount_;
}

void NetworkObject::ReadWords(std::vector<std::uint32_t>& out) const {
    // ReadState and ReadPose write through raw pointers, so the full size must be there first.
    out.resize(static_cast<std::size_t>(WordCount()));
    std::size_t at = 0;
    ForEachNetworkedBehaviour([&](NetworkBehaviour& b) {
        b.ReadState(out.data() + at);
        at += static_cast<std::size_t>(b.StateWordCount());
    });
    ReadPose(out.data() + at);
}

void NetworkObject::ReadPose(std::uint32_t* out) const {
    Vector3 p = transform()->position();
    Quaternion r = transform()->rotation();
    // The bits are kept exactly, so 0.0 and -0.0 count as different words although they compare
    // equal as floats.
    for (float f : {p.x, p.y, p.z, r.x, r.y, r.z, r.w}) *out++ = std::bit_cast<std::uint32_t>(f);
}

const std::vector<NetworkObject::StateBlock>& NetworkObject::StateBlocks() {
    // Behaviours without state have no block, so losing one forces no rebuild: it moves no offset.
    if (stateBlocksBuilt_ && std::all_of(stateBlocks_.begin(), stateBlocks_.end(),
                                         [](const StateBlock& block) { return block.behaviour.Get() != nullptr; }))
        return stateBlocks_;
    stateBlocks_.clear();
    std::size_t at = 0;
    ForEachNetworkedBehaviour([&](NetworkBehaviour& b) {
        const auto count = static_cast<std::size_t>(b.StateWordCount());
        if (count > 0) stateBlocks_.push_back({engine::Ref<NetworkBehaviour>(&b), at, count});
        at += count;
    });
    stateWords_ = at;
    stateBlocksBuilt_ = true;
    return stateBlocks_;
}

namespace {

// A spare buffer still holds old words and its old size; the caller must overwrite both.
std::shared_ptr<std::vector<std::uint32_t>> TakeSpare(NetworkObject::SpareWords& spare) {
    if (spare.empty()) return std::make_shared<std::vector<std::uint32_t>>();
    auto words = std::move(spare.back());
    spare.pop_back();
    return words;
}

}  // namespace

NetworkObject::SharedWords NetworkObject::CaptureWords(const SharedWords* previous, int previousFrame,
                                                       SpareWords& spare) {
    const std::uint64_t poseVersion = transform()->poseVersion();
    const bool poseMoved = poseVersion != capturedPoseVersion_;
    // Noted before either path below, so a full read also counts as the capture the next call
    // compares with.
    capturedPoseVersion_ = poseVersion;
    const std::vector<StateBlock>& blocks = StateBlocks();
    // Valid only after StateBlocks(), which refreshes stateWords_.
    const std::size_t poseAt = stateWords_;
    // The size differs once a behaviour with state is gone: with blocks of 3 and 5 words, losing
    // the first leaves 12 words against 15. The old offsets no longer fit, so everything is read
    // again.
    if (previous == nullptr || (*previous)->size() != poseAt + PoseWords) {
        auto words = TakeSpare(spare);
        ReadWords(*words);
        return words;
    }
    const std::vector<std::uint32_t>& before = **previous;
    std::shared_ptr<std::vector<std::uint32_t>> changed;  // made at the first difference
    // Words [at, at + count) are now `now`: copied in only when they differ.
    auto take = [&](std::size_t at, const void* now, std::size_t count) {
        // Comparing with `before` stays right after `changed` exists, since the blocks do not
        // overlap.
        if (std::memcmp(before.data() + at, now, count * sizeof(std::uint32_t)) == 0) return;
        if (!changed) {
            changed = TakeSpare(spare);
            changed->assign(before.begin(), before.end());
        }
        std::memcpy(changed->data() + at, now, count * sizeof(std::uint32_t));
    };
    for (const StateBlock& block : blocks) {
        NetworkBehaviour& b = *block.behaviour.Get();
        if (const void* live = b.StateBytes(); live == nullptr) {
            // State kept otherwise than as one block: nothing tells its writes.
            std::vector<std::uint32_t> read(block.count);
            b.ReadState(read.data());
            take(block.at, read.data(), block.count);
        } else if (b.MayHaveChangedSince(previousFrame)) {
            take(block.at, live, block.count);
        }
    }
    if (poseMoved) {
        std::uint32_t pose[PoseWords];
        ReadPose(pose);
        take(poseAt, pose, PoseWords);
    }
    SharedWords out = changed ? SharedWords(std::move(changed)) : *previous;
#ifndef NDEBUG
    // Debug builds check the skips: a write they missed came through a
    // NetWrite reference kept past the frame after it was taken.
    std::vector<std::uint32_t> all;
    ReadWords(all);
    HS_ASSERT(all == *out, "networked state written through a NetWrite reference kept too long");
#endif
    return out;
}

bool NetworkObject::WriteWords(const std::vector<std::uint32_t>& words, bool pose) {
    if (static_cast<std::size_t>(WordCount()) != words.size()) return false;
    std::size_t at = 0;
    ForEachNetworkedBehaviour([&](NetworkBehaviour& b) {
        const auto count = static_cast<std::size_t>(b.StateWordCount());
        b.WriteStateIfChanged(words.data() + at, count);
        at += count;
    });
    if (!pose) return true;
    // After the walk `at` stands on the first pose word, and the indices follow the order ReadPose
    // writes: position 0 to 2, rotation 3 to 6.
    auto f = [&](std::size_t i) { return std::bit_cast<float>(words[at + i]); };
    transform()->SetPositionAndRotation(Vector3{f(0), f(1), f(2)}, Quaternion{f(3), f(4), f(5), f(6)});
    return true;
}

// Clearing both flags makes IsValid and the authority queries false, and the runner's captures and
// walks pass over the object. No Despawned callback runs from here.
void NetworkObject::OnDestroy() {
    spawned_ = false;
    stateReady_ = false;
}

}  // namespace hs::net
