#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/engine/Ref.h"

namespace hs::engine {
class Scene;
class World;
}  // namespace hs::engine

namespace hs::physics {

class Collider;
class PhysicsScene;

// The physics of one engine World (a World slot): the collision world of
// each scene that has held a collider, and the settings queries read.
class PhysicsWorld {
public:
    PhysicsWorld();
    ~PhysicsWorld();

    // The World's physics, made on first use.
    static PhysicsWorld& Of(engine::World& world);
    static PhysicsWorld& Current();

    // The collision world of a scene, made on first use.
    PhysicsScene& SceneFor(const engine::Scene& scene);
    // Collision worlds kept (those of unloaded scenes go once empty).
    int sceneCount() const { return static_cast<int>(scenes_.size()); }
    // The worlds that hold colliders, in the order they were made.
    const std::vector<PhysicsScene*>& ActiveScenes();
    // The same after bringing every collider to its object's pose, layer
    // and scene; every query starts with it. Nothing to do while no pose,
    // root or shape changed since the last time.
    const std::vector<PhysicsScene*>& SyncAll();
    // For a query that only sees the layers of `layerMask`: brings those
    // colliders up to date and leaves the others for a later sync, so a ray
    // for scenery does not first move every character. Which colliders were
    // left behind is kept, so one that changes layer is not missed.
    const std::vector<PhysicsScene*>& SyncLayers(int layerMask);
    // A collider's shape must be made again at the next SyncAll.
    void NoteShapeChange() { ++shapeEpoch_; }
    // How many colliders the syncs have looked at: those of a hierarchy
    // whose poses stood still since its last whole sync are passed over.
    std::uint64_t collidersVisited() const { return collidersVisited_; }

    // Settings (see Physics).
    bool queriesHitTriggers = true;
    bool queriesHitBackfaces = false;
    void IgnoreLayerCollision(int layer1, int layer2, bool ignore);
    bool GetIgnoreLayerCollision(int layer1, int layer2) const;
    // The layers that objects on `layer` collide with.
    int CollisionMaskOf(int layer) const;

private:
    // Syncs the colliders on `layerMask` (moving those that changed scene)
    // and notes the others that are behind.
    const std::vector<PhysicsScene*>& SyncColliders(const std::vector<PhysicsScene*>& scenes, std::uint32_t layerMask);
    void SyncScene(PhysicsScene& scene, std::uint32_t layerMask, std::uint64_t poseEpoch);
    // Whether the collider is now in `scene` and up to date or left behind.
    bool SyncCollider(Collider& collider, PhysicsScene& scene, std::uint32_t layerMask);
    // Syncs the left-behind colliders on `layerMask`.
    void SyncLeftBehind(std::uint32_t layerMask);

    std::vector<std::unique_ptr<PhysicsScene>> scenes_;
    std::vector<PhysicsScene*> active_;
    std::vector<Collider*> moved_;
    std::array<std::uint32_t, 32> collisionMasks_;
    engine::World* owner_ = nullptr;
    std::uint64_t shapeEpoch_ = 0;
    // The epochs the last SyncAll brought everything up to.
    std::uint64_t syncedPoseEpoch_ = ~std::uint64_t{0};
    std::uint64_t syncedShapeEpoch_ = ~std::uint64_t{0};
    // The epochs of the last SyncLayers walk, and the colliders the walks
    // left behind (out of their mask and not up to date), each listed once
    // until it is synced.
    std::uint64_t layersPoseEpoch_ = ~std::uint64_t{0};
    std::uint64_t layersShapeEpoch_ = ~std::uint64_t{0};
    std::vector<engine::Ref<Collider>> leftBehind_;
    // The layers of the listed colliders as they stood at the World's layer
    // epoch `listedLayerEpoch_` (entries added since are in too).
    std::uint32_t listedLayers_ = 0;
    std::uint64_t listedLayerEpoch_ = 0;
    std::uint64_t collidersVisited_ = 0;
};

}  // namespace hs::physics
