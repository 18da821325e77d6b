#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/Quaternion.h"
#include "platform/core/Vector3.h"
#include "platform/engine/Behaviour.h"
#include "platform/engine/Ref.h"
#include "platform/net/PlayerRef.h"

namespace hs::net {

class NetworkRunner;
class NetworkBehaviour;

// Ids: objects spawned at run time count up from 1; objects placed in the
// network scene get SceneObjectIdBase + their place in the scene.
using NetworkId = std::uint32_t;
inline constexpr NetworkId SceneObjectIdBase = 0x80000000u;

// A reference to a registered template (NetworkTemplateTable).
struct NetworkPrefabRef {
    std::int32_t Id = 0;
    bool IsValid() const { return Id > 0; }
    std::string ToString() const { return IsValid() ? "Template:" + std::to_string(Id) : "Invalid"; }
    friend bool operator==(NetworkPrefabRef, NetworkPrefabRef) = default;
};

// Marks an object as networked. Its NetworkBehaviours (on it and its
// children, in hierarchy order) make up its state; the host owns it.
class NetworkObject final : public engine::Behaviour {
public:
    NetworkObject() { WatchLiveness(); }

    bool IsValid() const { return spawned_ && runner_.Get() != nullptr; }
    NetworkId Id() const { return id_; }
    NetworkRunner* Runner() const { return runner_.Get(); }
    NetworkPrefabRef Template() const { return template_; }
    bool IsSceneObject() const { return id_ >= SceneObjectIdBase; }

    bool HasStateAuthority() const;
    bool HasInputAuthority() const;
    PlayerRef InputAuthority() const { return inputAuthority_; }
    // Host only; a client's call is refused with a warning.
    void AssignInputAuthority(PlayerRef player);
    void RemoveInputAuthority() { AssignInputAuthority(PlayerRef::None()); }

    // The live networked behaviours, in state order.
    std::vector<NetworkBehaviour*> NetworkedBehaviours() const;
    // The same walk without building a list, for the per-tick paths; `f`
    // must not add or remove behaviours of this object.
    template <typename F>
    void ForEachNetworkedBehaviour(F&& f) const {
        for (NetworkBehaviour* b : LiveBehaviours()) f(*b);
    }
    // Words of all behaviours' state, in behaviour order, then the object's
    // world position and rotation (PoseWords), so every networked object's
    // pose follows the host's.
    static constexpr int PoseWords = 7;
    int WordCount() const;
    void ReadWords(std::vector<std::uint32_t>& out) const;
    // False (nothing written) when the count does not match. Without
    // `pose`, the transform is left as it is.
    bool WriteWords(const std::vector<std::uint32_t>& words, bool pose = true);

    // Host: the words now, given `previous`, this object's words as its
    // runner captured them last, in frame `previousFrame` (null: read them
    // all). Only behaviours a NetWrite reference may have written since then
    // are compared, and the pose only when the transform moved; when nothing
    // changed, `previous` itself comes back. New words are written into a
    // buffer of `spare` (buffers no capture holds any more) while it has one.
    using SharedWords = std::shared_ptr<const std::vector<std::uint32_t>>;
    using SpareWords = std::vector<std::shared_ptr<std::vector<std::uint32_t>>>;
    SharedWords CaptureWords(const SharedWords* previous, int previousFrame, SpareWords& spare);

protected:
    void OnDestroy() override;

private:
    friend class NetworkRunner;
    friend class NetworkBehaviour;
    void Bind(NetworkRunner& runner, NetworkId id, NetworkPrefabRef prefab, PlayerRef inputAuthority);
    void CollectBehaviours();
    void SetInputAuthority(PlayerRef player, bool notify);
    void ReadPose(std::uint32_t* out) const;
    // The behaviours with state and where their words start; built again
    // once one of them is gone (the others keep their type, so their counts).
    struct StateBlock {
        engine::Ref<NetworkBehaviour> behaviour;
        std::size_t at;
        std::size_t count;
    };
    const std::vector<StateBlock>& StateBlocks();

    engine::Ref<NetworkRunner> runner_;
    NetworkId id_ = 0;
    NetworkPrefabRef template_;
    PlayerRef inputAuthority_;
    bool stateReady_ = false;  // state may be read and written (before-spawn step on)
    bool spawned_ = false;
    std::vector<engine::Ref<NetworkBehaviour>> behaviours_;
    // behaviours_ resolved, and WordCount summed, at a watched behaviour
    // epoch of the World: networked behaviours are watched, so until it
    // moves every one listed lives. A behaviour's count is fixed by its
    // type, so the total moves only when one is destroyed.
    const std::vector<NetworkBehaviour*>& LiveBehaviours() const;
    mutable std::vector<NetworkBehaviour*> live_;
    mutable int wordCount_ = 0;
    mutable std::uint64_t liveEpoch_ = 0;
    mutable bool liveKnown_ = false;
    // Host: the capture (the runner's count) that last took this object's
    // words, and its transform's pose version then.
    std::uint64_t capturedIn_ = 0;
    std::uint64_t capturedPoseVersion_ = 0;
    std::vector<StateBlock> stateBlocks_;
    std::size_t stateWords_ = 0;  // of stateBlocks_
    bool stateBlocksBuilt_ = false;
};

}  // namespace hs::net
