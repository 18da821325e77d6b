#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace hs::engine {

class GameObject;
class Scene;
class World;

enum class LoadSceneMode { Single, Additive };

// Fills a fresh scene with objects. Objects it creates go into that scene;
// their Awake and OnEnable run when the builder returns, so it can set
// fields after AddComponent as a scene file would.
using SceneBuilder = std::function<void(Scene& scene)>;

// A loaded (or once loaded) scene of a World. Scenes are kept by the World
// until it ends, so a Scene* stays valid; isLoaded() says whether it still
// holds objects.
class Scene {
public:
    const std::string& name() const { return name_; }
    // -1 for the persistent scene and scenes not registered by index.
    int buildIndex() const { return buildIndex_; }
    bool isLoaded() const { return loaded_; }
    int handle() const { return handle_; }
    int rootCount() const { return static_cast<int>(roots_.size()); }
    // In order of creation (or arrival).
    std::vector<GameObject*> GetRootGameObjects() const { return roots_; }

    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

private:
    friend class World;
    friend class Transform;
    Scene(std::string name, int buildIndex, int handle) : name_(std::move(name)), buildIndex_(buildIndex), handle_(handle) {}

    std::string name_;
    int buildIndex_;
    int handle_;
    bool loaded_ = true;
    std::vector<GameObject*> roots_;
};

// A scene load that completes on a later frame (LoadSceneAsync).
class AsyncOperation {
public:
    bool isDone() const { return done_; }
    float progress() const { return done_ ? 1.0f : 0.0f; }
    // The loaded scene once done.
    Scene* scene() const { return scene_; }
    // Runs when the load completes (at once if it already has).
    void OnCompleted(std::function<void(AsyncOperation&)> callback);

private:
    friend class World;
    void Complete(Scene* scene);

    bool done_ = false;
    Scene* scene_ = nullptr;
    std::vector<std::function<void(AsyncOperation&)>> callbacks_;
};

}  // namespace hs::engine
