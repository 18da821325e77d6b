#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

#include "platform/engine/Behaviour.h"
#include "platform/engine/World.h"
#include "platform/net/NetworkInput.h"
#include "platform/net/NetworkObject.h"
#include "platform/net/NetworkTypes.h"
#include "platform/net/PlayerRef.h"
#include "platform/net/Rpc.h"

namespace hs::net {

class NetworkRunner;

// A behaviour of a networked object. The host simulates it in
// FixedUpdateNetwork; every peer renders it. Networked state lives in a
// NetworkBehaviourWithState<Block> block; this base works on its words.
class NetworkBehaviour : public engine::Behaviour {
public:
    NetworkObject* Object() const { return object_.Get(); }
    NetworkRunner* Runner() const;
    bool HasStateAuthority() const;
    bool HasInputAuthority() const;
    PlayerRef InputAuthority() const;
    // Index among the object's networked behaviours.
    int BehaviourIndex() const { return index_; }
    bool IsSpawned() const;

    // Host, inside a tick: this tick's input of the object's input authority.
    template <typename T>
    bool GetInput(T& out) const {
        return NetworkInput::TryRead(FindInputRecord(), out);
    }

    // State as words (0 for a behaviour without networked state).
    virtual int StateWordCount() const { return 0; }
    virtual void ReadState(std::uint32_t* /*out*/) const {}
    virtual void WriteState(const std::uint32_t* /*in*/) {}
    // The state's bytes where they live, for comparing without a copy; null
    // when they are not kept as one block.
    virtual const void* StateBytes() const { return nullptr; }

    // Internal: the RPCs declared on this behaviour, in declaration order.
    const std::vector<RpcSlot*>& RpcSlots() const { return rpcs_; }

protected:
    // Networked behaviours are watched (World::watchedBehaviourEpoch), so
    // the runner's and objects' lists of them outlast unrelated ones.
    NetworkBehaviour() { WatchLiveness(); }

    virtual void Spawned() {}
    virtual void Despawned(NetworkRunner& /*runner*/, bool /*hasState*/) {}
    virtual void FixedUpdateNetwork() {}
    virtual void Render() {}
    // The replicated input authority became, or stopped being, this peer.
    virtual void InputAuthorityGained() {}
    virtual void InputAuthorityLost() {}

    // A change callback on words [firstWord, firstWord + count), found at
    // render time against the last rendered copy.
    void AddChangeCallback(int firstWord, int count, std::function<void()> callback);
    // Throws InvalidOperationException naming the class before the spawn.
    void RequireState(const char* what) const {
        const NetworkObject* o = object_.Get();
        if (o == nullptr || !o->stateReady_) [[unlikely]]
            ThrowStateNotReady(what);
    }
    // Whether this peer may write the state now; logs a refusal once.
    bool CanWriteState() const;
    // The live state was handed out for writing. A NetWrite reference is
    // for the frame it was taken in and the next: only a behaviour handed
    // out since a frame before a comparison needs comparing again.
    void StateHandedOut() { handedOutFrame_ = world().time().frameCount; }

private:
    friend class NetworkRunner;
    friend class NetworkObject;
    friend class RpcSlot;
    const Bytes* FindInputRecord() const;
    // Whether a NetWrite reference may have written the state since a
    // comparison made in `frame`.
    bool MayHaveChangedSince(int frame) const { return handedOutFrame_ >= frame - 1; }
    [[noreturn]] void ThrowStateNotReady(const char* what) const;
    void CaptureRendered();
    void DetectChanges();
    void NoteCompared();
    // Writes `count` words unless they equal the live state, so that an
    // unchanged behaviour costs its render no comparison.
    void WriteStateIfChanged(const std::uint32_t* in, std::size_t count);

    engine::Ref<NetworkObject> object_;
    int index_ = 0;
    std::vector<RpcSlot*> rpcs_;
    struct ChangeCallback {
        int first;
        int count;
        std::function<void()> callback;
    };
    std::vector<ChangeCallback> changeCallbacks_;
    std::vector<std::uint32_t> rendered_;
    std::vector<std::uint32_t> renderSpare_;  // the previous rendered copy, reused
    // Counts writes through WriteStateIfChanged. While the state was never
    // handed out for writing, that is the only way it changes, so a render
    // at the count it last compared at has nothing to look for.
    std::uint64_t stateWrites_ = 0;
    std::uint64_t comparedAtWrite_ = 0;
    int comparedFrame_ = 0;  // of the last render comparison
    int handedOutFrame_ = std::numeric_limits<int>::min();
    bool compared_ = false;
    mutable bool refusedWriteLogged_ = false;
};

// A networked behaviour whose state is one block of words:
//
//   struct State { NetworkString<32> Name; NetworkBool Ready; std::int32_t Score; };
//   static_assert(WordCount<State>() == 35);
//   class Player : public NetworkBehaviourWithState<State> { ... Net().Score ... NetWrite().Score = 3; };
//
// Net() reads; NetWrite() writes on the state authority. A client's write
// is refused (logged once) and lands in a scratch copy that is thrown away.
// The reference NetWrite() gives is for the frame it was taken in and the
// next; take it again to write later.
template <typename Block>
class NetworkBehaviourWithState : public NetworkBehaviour {
public:
    static constexpr int Words = static_cast<int>(WordCount<Block>());

    const Block& Net() const {
        RequireState("read");
        return state_;
    }
    Block& NetWrite() {
        RequireState("written");
        if (CanWriteState()) {
            StateHandedOut();
            return state_;
        }
        scratch_ = state_;
        return scratch_;
    }

    // Writes one field only when its words differ: a state left as it was
    // is not handed out, so the host's capture has nothing to compare.
    template <typename Member, typename Value>
    void NetSet(Member Block::*field, const Value& value) {
        const Member next = value;
        if (std::memcmp(&(Net().*field), &next, sizeof(Member)) != 0) NetWrite().*field = next;
    }

    int StateWordCount() const override { return Words; }
    void ReadState(std::uint32_t* out) const override { std::memcpy(out, &state_, sizeof(Block)); }
    void WriteState(const std::uint32_t* in) override { std::memcpy(static_cast<void*>(&state_), in, sizeof(Block)); }
    const void* StateBytes() const override { return &state_; }

protected:
    // A change callback for one field of the block.
    template <typename Member>
    void OnChanged(Member Block::*field, std::function<void()> callback) {
        const auto* base = reinterpret_cast<const char*>(&state_);
        const auto* at = reinterpret_cast<const char*>(&(state_.*field));
        static_assert(sizeof(Member) % 4 == 0, "networked fields are whole words");
        AddChangeCallback(static_cast<int>((at - base) / 4), static_cast<int>(sizeof(Member) / 4), std::move(callback));
    }

private:
    Block state_{};
    Block scratch_{};
};

}  // namespace hs::net
