/*
 * Ties a component to its Bullet object. Enabling adds the collider to its scene's PhysicsScene,
 * and disabling or destroying removes it. Pose and shape changes are not applied at once: they
 * leave the ColliderBody behind, and the next Sync compares pose version, scale and the stale
 * flag, then does the least work that brings Bullet level, from nothing through a box update to a
 * new shape.
 */
#include "platform/physics/Collider.h"

#include <algorithm>
#include <atomic>

#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/physics/PhysicsScene.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/detail/BulletMath.h"
#include "platform/physics/detail/ColliderBody.h"
#include "platform/physics/detail/SceneWorld.h"

namespace hs::physics {

Collider::Collider() : body_(std::make_unique<detail::ColliderBody>(*this)) {}

// Covers a collider destroyed while still in a scene, whose world would otherwise keep a pointer
// to a dead object.
Collider::~Collider() {
    if (body_->scene) body_->scene->Remove(*this);
}

int Collider::layer() const { return gameObject()->layer(); }

// Syncs first so that a Transform set just before is counted. Sync reaches through body_->scene,
// hence the test.
Bounds Collider::bounds() const {
    if (body_->scene) body_->Sync();
    if (!body_->inWorld) return Bounds(transform()->position(), Vector3::zero);
    btVector3 min, max;
    body_->object.getCollisionShape()->getAabb(body_->object.getWorldTransform(), min, max);
    Bounds box;
    box.SetMinMax(detail::FromBt(min), detail::FromBt(max));
    return box;
}

PhysicsScene* Collider::physicsScene() const { return body_->scene; }

void Collider::OnEnable() {
    engine::Scene* scene = gameObject()->scene();
    if (scene) PhysicsWorld::Of(world()).SceneFor(*scene).Add(*this);
}

void Collider::OnDisable() {
    if (body_->scene) body_->scene->Remove(*this);
}

// Only marks the shape, so setting centre, height and radius in a row costs one rebuild.
void Collider::ShapeChanged() {
    body_->Invalidate();
    // Out of every scene, the next Add makes the shape anyway.
    if (body_->scene) PhysicsWorld::Of(world()).NoteShapeChange();
}

void Collider::SetShapeCenter(Vector3& field, Vector3 value) {
    if (!detail::Finite(value)) return;
    field = value;
    ShapeChanged();
}

void Collider::SetShapeSize(float& field, float value) {
    if (!detail::Finite(value)) return;
    field = std::max(value, 0.0f);
    ShapeChanged();
}

namespace detail {

ColliderBody::ColliderBody(Collider& owner_) : owner(owner_) { object.setUserPointer(&owner_); }

bool ColliderBody::Behind() const { return shapeStale || owner.transform()->poseVersion() != poseVersion; }

// Counts up from 1 across all threads. Relaxed order is enough, as only the number itself has to
// be unique.
std::uint64_t NextStamp() {
    static std::atomic<std::uint64_t> last{0};
    return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

// Needs a scene once the body is behind, since the world is taken from it.
void ColliderBody::Sync() {
    if (!Behind()) return;
    const engine::Transform& t = *owner.transform();
    btCollisionWorld& world = scene->impl().world;
    poseVersion = t.poseVersion();

    Vector3 lossy = t.lossyScale();
    Quaternion rotation = t.rotation();
    Vector3 centre = t.position() + rotation * Vector3::Scale(owner.ShapeCenter(), lossy);
    if (owner.StaysUpright()) rotation = Quaternion::identity;
    bool finite = Finite(lossy) && Finite(rotation) && Finite(centre);
    bool rescaled = lossy.x != scale.x || lossy.y != scale.y || lossy.z != scale.z;
    const btTransform pose = ToBt(centre, rotation);
    // A pose Bullet already has (a character that only turned its upright
    // capsule): no tree update, and the stamp stays, as the object did.
    if (inWorld && !shapeStale && !rescaled && finite && pose == object.getWorldTransform()) return;
    stamp = NextStamp();

    // Must come before the shape is replaced: the world may not hold an object whose shape is
    // being destroyed.
    if ((shapeStale || rescaled || !finite) && inWorld) {
        world.removeCollisionObject(&object);
        inWorld = false;
    }
    // A pose that is not finite takes the collider out until it is again:
    // Bullet's trees cannot hold it.
    if (!finite) {
        // Keeps Behind() true, so each later Sync tries again even if the pose version stands
        // still.
        shapeStale = true;
        return;
    }
    if (shapeStale || rescaled) {
        shape = owner.MakeShape(lossy);
        scale = lossy;
        shapeStale = false;
        object.setCollisionShape(shape.get());
    }
    object.setWorldTransform(pose);
    // MakeShape may answer null, as for a mesh without triangles; the collider then stays out of
    // the world.
    if (!shape) return;
    if (inWorld) {
        world.updateSingleAabb(&object);
    } else {
        world.addCollisionObject(&object);
        inWorld = true;
    }
}

ColliderBody& ColliderAccess::Body(const Collider& collider) { return *collider.body_; }

void ColliderAccess::FillTriangleHit(const Collider& collider, RaycastHit& hit, int triangleIndex) {
    collider.FillTriangleHit(hit, triangleIndex);
}

}  // namespace detail
}  // namespace hs::physics
