#include "platform/physics/PhysicsScene.h"

#include <algorithm>

#include "platform/physics/Collider.h"
#include "platform/physics/detail/ColliderBody.h"
#include "platform/physics/detail/SceneWorld.h"

namespace hs::physics {

namespace detail {

// Bullet's default pools hold 4096 manifolds and algorithms each, cleared
// at construction: most of a scene load's cost, for a world that only
// answers queries. Past a pool, Bullet allocates from the heap.
btDefaultCollisionConstructionInfo SceneWorld::Pools() {
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = 64;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 64;
    return info;
}

SceneWorld::SceneWorld()
    : dispatcher(&configuration), broadphase(&pairCache), world(&dispatcher, &broadphase, &configuration) {
    // Nothing reads pairs (the cache drops them): a moved collider need not
    // be tested against the trees for them on every pose update.
    broadphase.m_deferedcollide = true;
}

SceneWorld::~SceneWorld() {
    for (Collider* collider : colliders) {
        ColliderBody& body = ColliderAccess::Body(*collider);
        if (body.inWorld) world.removeCollisionObject(&body.object);
        body.inWorld = false;
        body.scene = nullptr;
    }
    colliders.clear();
}

}  // namespace detail

PhysicsScene::PhysicsScene(const engine::Scene& scene) : scene_(&scene), impl_(std::make_unique<detail::SceneWorld>()) {}

PhysicsScene::~PhysicsScene() = default;

int PhysicsScene::colliderCount() const { return static_cast<int>(impl_->colliders.size()); }

void PhysicsScene::SyncTransforms() {
    for (Collider* collider : impl_->colliders) detail::ColliderAccess::Body(*collider).Sync();
}

void PhysicsScene::Add(Collider& collider) {
    detail::ColliderBody& body = detail::ColliderAccess::Body(collider);
    if (body.scene == this) return;
    if (body.scene) body.scene->Remove(collider);
    body.scene = this;
    body.poseVersion = 0;
    impl_->colliders.push_back(&collider);
    impl_->groups.Invalidate();
    body.Sync();
}

void PhysicsScene::Remove(Collider& collider) {
    detail::ColliderBody& body = detail::ColliderAccess::Body(collider);
    if (body.scene != this) return;
    if (body.inWorld) impl_->world.removeCollisionObject(&body.object);
    body.inWorld = false;
    body.scene = nullptr;
    std::erase(impl_->colliders, &collider);
    impl_->groups.Invalidate();
}

}  // namespace hs::physics
