#include "platform/physics/PhysicsWorld.h"

#include "platform/core/Exception.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/engine/World.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsScene.h"
#include "platform/physics/detail/ColliderBody.h"
#include "platform/physics/detail/SceneWorld.h"

namespace hs::physics {

PhysicsWorld::PhysicsWorld() { collisionMasks_.fill(~0u); }

PhysicsWorld::~PhysicsWorld() = default;

PhysicsWorld& PhysicsWorld::Of(engine::World& world) {
    PhysicsWorld& physics = world.Slot<PhysicsWorld>();
    physics.owner_ = &world;
    return physics;
}

PhysicsWorld& PhysicsWorld::Current() { return Of(engine::World::Current()); }

PhysicsScene& PhysicsWorld::SceneFor(const engine::Scene& scene) {
    for (auto& existing : scenes_)
        if (&existing->scene() == &scene) return *existing;
    // Each load makes a new scene: the empty worlds of unloaded ones go.
    std::erase_if(scenes_, [](const std::unique_ptr<PhysicsScene>& old) {
        return old->colliderCount() == 0 && !old->scene().isLoaded();
    });
    return *scenes_.emplace_back(std::make_unique<PhysicsScene>(scene));
}

const std::vector<PhysicsScene*>& PhysicsWorld::ActiveScenes() {
    active_.clear();
    for (auto& scene : scenes_)
        if (scene->colliderCount() > 0) active_.push_back(scene.get());
    return active_;
}

namespace {
std::uint32_t LayerBit(const Collider& collider) {
    const int layer = collider.layer();
    return layer >= 0 && layer <= 31 ? 1u << layer : 0u;
}
bool OnLayers(const Collider& collider, std::uint32_t layerMask) { return (LayerBit(collider) & layerMask) != 0; }
}  // namespace

const std::vector<PhysicsScene*>& PhysicsWorld::SyncAll() {
    const std::vector<PhysicsScene*>& scenes = ActiveScenes();
    const std::uint64_t poseEpoch = owner_ ? owner_->poseEpoch() : 0;
    if (owner_ && poseEpoch == syncedPoseEpoch_ && shapeEpoch_ == syncedShapeEpoch_) return scenes;
    // Syncing moves no Transform, so the epochs seen now are the ones reached.
    syncedPoseEpoch_ = poseEpoch;
    syncedShapeEpoch_ = shapeEpoch_;
    return SyncColliders(scenes, ~0u);
}

const std::vector<PhysicsScene*>& PhysicsWorld::SyncLayers(int layerMask) {
    const auto mask = static_cast<std::uint32_t>(layerMask);
    if (!owner_ || mask == ~0u) return SyncAll();
    const std::vector<PhysicsScene*>& scenes = ActiveScenes();
    const std::uint64_t poseEpoch = owner_->poseEpoch();
    if (poseEpoch == syncedPoseEpoch_ && shapeEpoch_ == syncedShapeEpoch_) return scenes;
    if (poseEpoch == layersPoseEpoch_ && shapeEpoch_ == layersShapeEpoch_) {
        // Nothing moved since the last walk: only what was left behind may be
        // needed now (its layer changed, or the mask is another).
        SyncLeftBehind(mask);
        return scenes;
    }
    layersPoseEpoch_ = poseEpoch;
    layersShapeEpoch_ = shapeEpoch_;
    return SyncColliders(scenes, mask);
}

const std::vector<PhysicsScene*>& PhysicsWorld::SyncColliders(const std::vector<PhysicsScene*>& scenes,
                                                              std::uint32_t layerMask) {
    moved_.clear();
    const std::uint64_t poseEpoch = owner_ ? owner_->poseEpoch() : 0;
    for (PhysicsScene* scene : scenes) SyncScene(*scene, layerMask, poseEpoch);
    // A hierarchy that changed scene (kept across loads, or re-parented
    // under another scene's object) takes its colliders along.
    for (Collider* collider : moved_) {
        if (const engine::Scene* now = collider->gameObject()->scene()) SceneFor(*now).Add(*collider);
    }
    // Those of hierarchies passed over as well as those of the walk.
    SyncLeftBehind(layerMask);
    return moved_.empty() ? scenes : ActiveScenes();
}

// An entry stays until a walk on its layer syncs it or it is gone; one out
// of every world is brought in by joining. While no layer changed, a mask
// that meets none of the listed layers has nothing to do here (a phone's
// rays, which never ask for the characters' layer).
void PhysicsWorld::SyncLeftBehind(std::uint32_t layerMask) {
    const std::uint64_t layerEpoch = owner_ ? owner_->layerEpoch() : 0;
    if (owner_ && layerEpoch == listedLayerEpoch_ && (listedLayers_ & layerMask) == 0) return;
    listedLayerEpoch_ = layerEpoch;
    listedLayers_ = 0;
    std::erase_if(leftBehind_, [this, layerMask](const engine::Ref<Collider>& ref) {
        Collider* collider = ref.Get();
        if (!collider) return true;
        if (!OnLayers(*collider, layerMask)) {
            listedLayers_ |= LayerBit(*collider);
            return false;
        }
        ++collidersVisited_;
        detail::ColliderBody& body = detail::ColliderAccess::Body(*collider);
        if (body.scene) body.Sync();
        body.leftBehind = false;
        return true;
    });
}

// A group is marked synced when every collider in it is in its scene and
// either up to date or kept in leftBehind_, which every walk looks at: a
// character capsule that the queries' layers never ask for does not keep
// its whole hierarchy in the walks.
void PhysicsWorld::SyncScene(PhysicsScene& scene, std::uint32_t layerMask, std::uint64_t poseEpoch) {
    detail::SceneWorld& impl = scene.impl();
    // Without its World nothing tells whether a hierarchy stood still.
    if (!owner_) {
        for (Collider* collider : impl.colliders) SyncCollider(*collider, scene, layerMask);
        return;
    }
    impl.groups.Refresh(impl.colliders, owner_->hierarchyEpoch(), shapeEpoch_);
    for (detail::ColliderGroups::Group& group : impl.groups.groups()) {
        if (detail::ColliderGroups::Still(group)) continue;
        bool current = true;
        for (Collider* collider : impl.groups.MembersOf(group)) current &= SyncCollider(*collider, scene, layerMask);
        if (current) group.syncedAt = poseEpoch;
    }
}

bool PhysicsWorld::SyncCollider(Collider& collider, PhysicsScene& scene, std::uint32_t layerMask) {
    ++collidersVisited_;
    detail::ColliderBody& body = detail::ColliderAccess::Body(collider);
    const bool sameScene = collider.gameObject()->scene() == &scene.scene();
    if (!OnLayers(collider, layerMask)) {
        // Its scene, if that changed, follows at the next SyncAll (the
        // change moved the epoch): queries search every world.
        if (!body.leftBehind && body.Behind()) {
            leftBehind_.emplace_back(&collider);
            body.leftBehind = true;
            listedLayers_ |= LayerBit(collider);
        }
        return sameScene;
    }
    if (!sameScene) {
        moved_.push_back(&collider);
        return false;
    }
    body.Sync();
    return true;
}

void PhysicsWorld::IgnoreLayerCollision(int layer1, int layer2, bool ignore) {
    if (layer1 < 0 || layer1 > 31) throw ArgumentOutOfRangeException("layer1", "a layer is 0..31");
    if (layer2 < 0 || layer2 > 31) throw ArgumentOutOfRangeException("layer2", "a layer is 0..31");
    if (ignore) {
        collisionMasks_[layer1] &= ~(1u << layer2);
        collisionMasks_[layer2] &= ~(1u << layer1);
    } else {
        collisionMasks_[layer1] |= 1u << layer2;
        collisionMasks_[layer2] |= 1u << layer1;
    }
}

bool PhysicsWorld::GetIgnoreLayerCollision(int layer1, int layer2) const {
    if (layer1 < 0 || layer1 > 31 || layer2 < 0 || layer2 > 31) return false;
    return (collisionMasks_[layer1] >> layer2 & 1u) == 0;
}

int PhysicsWorld::CollisionMaskOf(int layer) const {
    if (layer < 0 || layer > 31) return 0;
    return static_cast<int>(collisionMasks_[layer]);
}

}  // namespace hs::physics
