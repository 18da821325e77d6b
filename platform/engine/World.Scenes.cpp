/*
 * Keeps a registry of scene builders and loads scenes from it, at once or at the start of a later
 * frame. LoadScene finds an entry and passes it to Load; LoadSceneAsync queues a copy, which
 * RunPendingLoads builds before completing the operation handed to the caller. Load directs new
 * objects into the new scene while the builder runs, holds their Awake back until it is done, then
 * tells the listeners. A builder or listener that throws is logged and does not stop the load.
 */
#include <algorithm>

#include "platform/core/Exception.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/World.h"

namespace hs::engine {

// A callback given after completion runs inside this call, so it does not matter whether the
// caller is late. Its exceptions then reach the caller, whereas Complete logs them.
void AsyncOperation::OnCompleted(std::function<void(AsyncOperation&)> callback) {
    if (!callback) return;
    if (done_) callback(*this);
    else callbacks_.push_back(std::move(callback));
}

void AsyncOperation::Complete(Scene* scene) {
    // Both fields are set before the callbacks run: they can read the scene, and one that
    // registers a further callback has it run at once instead of queued in a list nobody will walk
    // again.
    done_ = true;
    scene_ = scene;
    for (auto& callback : std::exchange(callbacks_, {})) {
        try {
            callback(*this);
        } catch (...) {
            Log::Exception(std::current_exception(), "Scene load completion");
        }
    }
}

void World::RegisterScene(std::string name, int buildIndex, SceneBuilder builder) {
    if (name.empty()) throw ArgumentException("A scene needs a name.", "name");
    if (!builder) throw ArgumentNullException("builder");
    for (const auto& e : sceneEntries_) {
        if (e.name == name) throw ArgumentException("A scene named '" + name + "' is already registered.", "name");
        // Negative means no build index, so many scenes may have it. All such values are stored as
        // -1: -5 becomes -1.
        if (buildIndex >= 0 && e.buildIndex == buildIndex)
            throw ArgumentException("Build index " + std::to_string(buildIndex) + " is already registered.", "buildIndex");
    }
    sceneEntries_.push_back({std::move(name), std::max(-1, buildIndex), std::move(builder)});
}

// The pointer leads into sceneEntries_ and lasts only until the next registration, which may move
// the entries. Load and the async queue therefore work on copies.
const World::SceneEntry* World::FindScene(std::string_view name) const {
    for (const auto& e : sceneEntries_)
        if (e.name == name) return &e;
    Logger::Scope log(const_cast<Logger&>(logger_));
    Log::Error("Scene '" + std::string(name) + "' couldn't be loaded because it is not registered.");
    return nullptr;
}

const World::SceneEntry* World::FindScene(int buildIndex) const {
    // A negative index matches nothing, even though scenes without a build index are stored with
    // -1.
    for (const auto& e : sceneEntries_)
        if (buildIndex >= 0 && e.buildIndex == buildIndex) return &e;
    Logger::Scope log(const_cast<Logger&>(logger_));
    Log::Error("Scene with build index " + std::to_string(buildIndex) +
               " couldn't be loaded because it is not registered.");
    return nullptr;
}

Scene* World::LoadScene(std::string_view name, LoadSceneMode mode) {
    const SceneEntry* entry = FindScene(name);
    return entry ? Load(*entry, mode) : nullptr;
}

Scene* World::LoadScene(int buildIndex, LoadSceneMode mode) {
    const SceneEntry* entry = FindScene(buildIndex);
    return entry ? Load(*entry, mode) : nullptr;
}

std::shared_ptr<AsyncOperation> World::LoadSceneAsync(std::string_view name, LoadSceneMode mode) {
    const SceneEntry* entry = FindScene(name);
    // An unknown scene gives null, not an operation that fails later, so callers must check the
    // result.
    if (!entry) return nullptr;
    auto operation = std::make_shared<AsyncOperation>();
    pendingLoads_.push_back({*entry, mode, operation});
    return operation;
}

std::shared_ptr<AsyncOperation> World::LoadSceneAsync(int buildIndex, LoadSceneMode mode) {
    const SceneEntry* entry = FindScene(buildIndex);
    if (!entry) return nullptr;
    auto operation = std::make_shared<AsyncOperation>();
    pendingLoads_.push_back({*entry, mode, operation});
    return operation;
}

void World::RunPendingLoads() {
    // The queue is emptied before the first load, so a load requested by a builder, listener or
    // completion callback waits for the next call instead of extending this one.
    for (auto& load : std::exchange(pendingLoads_, {})) load.operation->Complete(Load(load.entry, load.mode));
}

Scene* World::Load(SceneEntry entry, LoadSceneMode mode) {
    WorldScope scope(*this);
    // Done before the new scene is added, so the pass cannot empty it. OnDestroy hooks of the old
    // scenes run in here.
    if (mode == LoadSceneMode::Single) UnloadScenes(persistentScene_);
    scenes_.push_back(std::unique_ptr<Scene>(new Scene(entry.name, entry.buildIndex, nextSceneHandle_++)));
    Scene* scene = scenes_.back().get();
    if (mode == LoadSceneMode::Single) activeScene_ = scene;

    // Saved and restored so that a builder which loads another scene goes on creating objects in
    // its own afterwards.
    Scene* previousTarget = std::exchange(targetScene_, scene);
    BeginBuild();
    try {
        entry.builder(*scene);
    } catch (...) {
        // What the builder made before it threw stays in the scene, and the listeners are still
        // told.
        Log::Exception(std::current_exception(), "Building scene '" + entry.name + "'");
    }
    targetScene_ = previousTarget;
    // Comes after the target is restored: objects created by the Awake calls released here go to
    // the active scene or an outer target, which for an additive load is not this scene.
    EndBuild();

    // A copy, so that listeners may add or remove listeners. One removed during the round is still
    // called in it.
    auto listeners = sceneLoaded_;
    for (auto& [id, listener] : listeners) {
        try {
            listener(*scene, mode);
        } catch (...) {
            Log::Exception(std::current_exception(), "sceneLoaded listener");
        }
    }
    return scene;
}

std::vector<Scene*> World::LoadedScenes() const {
    std::vector<Scene*> out;
    for (const auto& s : scenes_)
        if (s->loaded_ && s.get() != persistentScene_) out.push_back(s.get());
    // Last here, although it is the first scene the World makes.
    out.push_back(persistentScene_);
    return out;
}

int World::AddSceneLoadedListener(std::function<void(Scene&, LoadSceneMode)> listener) {
    if (!listener) throw ArgumentNullException("listener");
    // Ids count up, so removing the same one twice does nothing to a later listener.
    int id = nextListenerId_++;
    sceneLoaded_.emplace_back(id, std::move(listener));
    return id;
}

void World::RemoveSceneLoadedListener(int id) {
    std::erase_if(sceneLoaded_, [id](const auto& l) { return l.first == id; });
}

// --- Statics for game code.

Scene* SceneManager::LoadScene(std::string_view name, LoadSceneMode mode) { return World::Current().LoadScene(name, mode); }
Scene* SceneManager::LoadScene(int buildIndex, LoadSceneMode mode) { return World::Current().LoadScene(buildIndex, mode); }
std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(std::string_view name, LoadSceneMode mode) {
    return World::Current().LoadSceneAsync(name, mode);
}
std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(int buildIndex, LoadSceneMode mode) {
    return World::Current().LoadSceneAsync(buildIndex, mode);
}
Scene& SceneManager::GetActiveScene() { return World::Current().GetActiveScene(); }
int SceneManager::AddSceneLoadedListener(std::function<void(Scene&, LoadSceneMode)> listener) {
    return World::Current().AddSceneLoadedListener(std::move(listener));
}
void SceneManager::RemoveSceneLoadedListener(int id) { World::Current().RemoveSceneLoadedListener(id); }

}  // namespace hs::engine
