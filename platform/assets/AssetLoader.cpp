/*
 * Instantiates templates behind a handle that the caller polls, and keeps a record of the live
 * instances. InstantiateAsync fails a bad reference at once, queues the request while completions
 * are held, or settles it within the call. Settle is the one place where a valid request gets its
 * outcome, whether it comes straight from the call or from the queue. Separate key logs of
 * instantiations and releases feed the counts.
 */
#include "platform/assets/AssetLoader.h"

#include <algorithm>

#include "platform/core/Log.h"


namespace hs::assets {

struct AssetLoaderSlot {
    AssetLoader loader;
};

AssetLoader& AssetLoader::Of(engine::World& world) {
    AssetLoader& loader = world.Slot<AssetLoaderSlot>().loader;
    // A slot's loader starts with no world, and Settle fails every request without one, so it is
    // set on each access.
    loader.world_ = &world;
    return loader;
}

AsyncOperationHandle AssetLoader::InstantiateAsync(const AssetReference& reference) {
    auto operation = std::make_shared<InstantiateOperation>();
    operation->Key = reference.Key;
    // The request and the returned handle share one operation, which is how a later Settle reaches
    // the caller.
    Request request{reference, operation};
    if (!reference.RuntimeKeyIsValid()) {
        // An invalid reference fails even while completions are held and never shows up in
        // Pending.
        operation->Error = "The reference names no template.";
        operation->Status = AsyncOperationStatus::Failed;
        operation->IsDone = true;
    } else if (hold_) {
        pending_.push_back(std::move(request));
    } else {
        Settle(std::move(request), true);
    }
    return AsyncOperationHandle(operation);
}

void AssetLoader::Settle(Request request, bool succeed) {
    InstantiateOperation& op = *request.operation;
    // Failing keys are looked up at settling, so marking a key also fails requests for it that are
    // already waiting.
    if (succeed && failingKeys_.count(request.reference.Key)) succeed = false;
    if (succeed && world_ != nullptr) {
        engine::WorldScope scope(*world_);
        engine::GameObject* instance = world_->Instantiate(request.reference.Template);
        op.Result = engine::Ref<engine::GameObject>(instance);
        instances_.push_back(Instance{request.reference.Key, op.Result});
        instantiated_.push_back(request.reference.Key);
        op.Status = AsyncOperationStatus::Succeeded;
    } else {
        op.Error = "Instantiation of '" + request.reference.Key + "' failed.";
        op.Status = AsyncOperationStatus::Failed;
    }
    // Set after the result, status and error, so whoever sees the operation done can read its full
    // outcome.
    op.IsDone = true;
}

bool AssetLoader::ReleaseInstance(const AssetReference& reference, engine::GameObject* instance) {
    auto it = std::find_if(instances_.begin(), instances_.end(), [&](const Instance& i) {
        // The null test matters because a record whose object is gone also reads as null and would
        // otherwise match.
        return instance != nullptr && i.object.Get() == instance && i.key == reference.Key;
    });
    if (it == instances_.end()) {
        Log::Warning("Release of an instance that '" + reference.Key + "' did not make was ignored.");
        return false;
    }
    // With the record removed, releasing the same instance again gets the warning and false.
    instances_.erase(it);
    released_.push_back(reference.Key);
    if (world_ != nullptr) world_->Destroy(instance);
    return true;
}

void AssetLoader::SetKeyFails(const std::string& key, bool fails) {
    if (fails) failingKeys_.insert(key);
    else failingKeys_.erase(key);
}

std::vector<std::string> AssetLoader::Pending() const {
    std::vector<std::string> keys;
    for (const Request& r : pending_) keys.push_back(r.reference.Key);
    return keys;
}

bool AssetLoader::CompleteRequest(std::size_t index) {
    if (index >= pending_.size()) return false;
    // The request leaves the queue before it is settled, so code run by the instantiation can
    // queue more without disturbing it. Later requests move down one: after completing index 0,
    // the old index 1 is 0.
    Request request = std::move(pending_[index]);
    pending_.erase(pending_.begin() + static_cast<std::ptrdiff_t>(index));
    Settle(std::move(request), true);
    return true;
}

bool AssetLoader::FailRequest(std::size_t index) {
    if (index >= pending_.size()) return false;
    Request request = std::move(pending_[index]);
    pending_.erase(pending_.begin() + static_cast<std::ptrdiff_t>(index));
    Settle(std::move(request), false);
    return true;
}

void AssetLoader::CompleteAll() {
    while (!pending_.empty()) CompleteRequest(0);
}

// Counts successful instantiations over the loader's life; failures aren't logged and releases
// don't lower it.
int AssetLoader::InstantiateCount(const std::string& key) const {
    return static_cast<int>(std::count(instantiated_.begin(), instantiated_.end(), key));
}
int AssetLoader::ReleaseCount(const std::string& key) const {
    return static_cast<int>(std::count(released_.begin(), released_.end(), key));
}
int AssetLoader::LiveInstanceCount() const {
    // Records whose object was destroyed without ReleaseInstance stay in the list, so only those
    // that still refer to one are counted.
    return static_cast<int>(std::count_if(instances_.begin(), instances_.end(),
                                          [](const Instance& i) { return static_cast<bool>(i.object); }));
}

}  // namespace hs::assets
