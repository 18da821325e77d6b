#pragma once

#include <memory>

#include "platform/physics/Collider.h"
#include "platform/physics/CollisionMesh.h"

namespace hs::physics {

// A triangle mesh (hollow: a ray or sweep meets its faces; backfaces
// follow Physics::queriesHitBackfaces()). The mesh is shared, never copied;
// its hits carry triangle index, barycentric and texture coordinates.
class MeshCollider final : public Collider {
public:
    const std::shared_ptr<const CollisionMesh>& sharedMesh() const { return mesh_; }
    // An invalid mesh is refused with ArgumentException; nullptr clears it
    // (no shape, no hits).
    void SetSharedMesh(std::shared_ptr<const CollisionMesh> mesh);

protected:
    std::unique_ptr<btCollisionShape> MakeShape(Vector3 lossyScale) const override;
    void FillTriangleHit(RaycastHit& hit, int triangleIndex) const override;

private:
    std::shared_ptr<const CollisionMesh> mesh_;
    struct BulletMesh;
    mutable std::shared_ptr<BulletMesh> bulletMesh_;  // built once per mesh
};

}  // namespace hs::physics
