#pragma once

#include <memory>
#include <vector>

namespace hs::engine {
class Scene;
}

namespace hs::physics {

class Collider;
namespace detail {
struct SceneWorld;
}

// The collision world of one engine scene (a Bullet collision world with
// its own broadphase). Colliders enter it when they are enabled on an active
// object of that scene and leave when disabled, deactivated, destroyed or
// moved to another scene; it ends with the World. Queries go through
// Physics, which searches the worlds of every loaded scene as one.
class PhysicsScene {
public:
    explicit PhysicsScene(const engine::Scene& scene);
    ~PhysicsScene();
    PhysicsScene(const PhysicsScene&) = delete;
    PhysicsScene& operator=(const PhysicsScene&) = delete;

    const engine::Scene& scene() const { return *scene_; }
    int colliderCount() const;

    // Brings every collider to its object's current pose and layer; queries
    // call it themselves.
    void SyncTransforms();

    detail::SceneWorld& impl() { return *impl_; }

private:
    friend class Collider;
    friend class PhysicsWorld;
    void Add(Collider& collider);
    void Remove(Collider& collider);

    const engine::Scene* scene_;
    std::unique_ptr<detail::SceneWorld> impl_;
};

}  // namespace hs::physics
