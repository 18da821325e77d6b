#pragma once

#include <cstddef>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/assets/AssetReference.h"
#include "platform/assets/AsyncOperationHandle.h"
#include "platform/engine/World.h"

namespace hs::assets {

// The World's asynchronous template loader. An instantiation makes the
// template's object in the active scene, with no parent, and completes the
// handle; release destroys the instance.
//
// By default a request completes within the call, as a local load would.
// A test that needs to decide the order (or the outcome) holds completions:
// requests then wait in Pending() until CompleteRequest or FailRequest
// settles each one, in any order; a key marked failing fails its requests.
class AssetLoader {
public:
    // The loader of `world`, made on first use.
    static AssetLoader& Of(engine::World& world);

    AsyncOperationHandle InstantiateAsync(const AssetReference& reference);
    // Destroys an instance this loader made from `reference`; false (and a
    // warning) for anything else.
    bool ReleaseInstance(const AssetReference& reference, engine::GameObject* instance);

    // --- Control, for tests.
    void SetHoldCompletions(bool hold) { hold_ = hold; }
    bool HoldsCompletions() const { return hold_; }
    void SetKeyFails(const std::string& key, bool fails);
    // Keys of the requests still waiting, in request order.
    std::vector<std::string> Pending() const;
    // Settles the pending request at `index` (into Pending()); false when there is none.
    bool CompleteRequest(std::size_t index);
    bool FailRequest(std::size_t index);
    // Settles every pending request, oldest first.
    void CompleteAll();

    int InstantiateCount(const std::string& key) const;
    int ReleaseCount(const std::string& key) const;
    int LiveInstanceCount() const;

private:
    struct Request {
        AssetReference reference;
        std::shared_ptr<InstantiateOperation> operation;
    };
    struct Instance {
        std::string key;
        engine::Ref<engine::GameObject> object;
    };

    void Settle(Request request, bool succeed);

    engine::World* world_ = nullptr;
    bool hold_ = false;
    std::set<std::string> failingKeys_;
    std::vector<Request> pending_;
    std::vector<Instance> instances_;
    std::vector<std::string> instantiated_;
    std::vector<std::string> released_;
    friend struct AssetLoaderSlot;
};

}  // namespace hs::assets
