/*
 * Turns a shared CollisionMesh into a Bullet shape and adds mesh details to hits. SetSharedMesh
 * checks the mesh and marks the shape stale; the next MakeShape builds the triangle tree if the
 * mesh is a different one, then wraps it in a light shape that carries the scale. A change of
 * scale therefore never rebuilds the tree. FillTriangleHit reads the same mesh to work out where
 * on a triangle the hit lies.
 */
#include "platform/physics/MeshCollider.h"

#include <btBulletCollisionCommon.h>

#include "platform/core/Exception.h"
#include "platform/engine/Transform.h"
#include "platform/physics/RaycastHit.h"
#include "platform/physics/detail/BulletMath.h"

namespace hs::physics {

// Bullet reads the mesh's own arrays in place; the tree is built once and
// shared by every scale the collider takes.
struct MeshCollider::BulletMesh {
    explicit BulletMesh(std::shared_ptr<const CollisionMesh> source) : mesh(std::move(source)) {
        btIndexedMesh part;
        part.m_numTriangles = mesh->triangleCount();
        part.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(mesh->triangles.data());
        // One triangle is three 32-bit indices, so the step between triangles is 12 bytes.
        part.m_triangleIndexStride = 3 * sizeof(std::int32_t);
        part.m_numVertices = static_cast<int>(mesh->vertices.size());
        part.m_vertexBase = reinterpret_cast<const unsigned char*>(mesh->vertices.data());
        part.m_vertexStride = sizeof(Vector3);
        part.m_indexType = PHY_INTEGER;
        part.m_vertexType = PHY_FLOAT;
        array.addIndexedMesh(part, PHY_INTEGER);
        shape = std::make_unique<btBvhTriangleMeshShape>(&array, true);
        shape->setMargin(0);
    }

    std::shared_ptr<const CollisionMesh> mesh;
    btTriangleIndexVertexArray array;
    // Declared last so that it is destroyed first, ahead of the array and mesh it reads from.
    std::unique_ptr<btBvhTriangleMeshShape> shape;
};

static_assert(sizeof(Vector3) == 3 * sizeof(float), "Bullet reads vertices as packed floats");

void MeshCollider::SetSharedMesh(std::shared_ptr<const CollisionMesh> mesh) {
    // Thrown before anything is assigned, so a refused mesh leaves the earlier one in place.
    if (mesh && !mesh->IsValid()) throw ArgumentException("The mesh has indices outside its vertices, a partial triangle, non-finite vertices or a uv count that differs from the vertex count.", "mesh");
    mesh_ = std::move(mesh);
    ShapeChanged();
}

std::unique_ptr<btCollisionShape> MeshCollider::MakeShape(Vector3 lossyScale) const {
    if (!mesh_ || mesh_->triangleCount() == 0) return nullptr;
    // Compares pointers, not contents: the tree is reused as long as the same mesh object is set.
    // The scaled shape below only points at the tree, which bulletMesh_ owns.
    if (!bulletMesh_ || bulletMesh_->mesh != mesh_) bulletMesh_ = std::make_shared<BulletMesh>(mesh_);
    auto scaled = std::make_unique<btScaledBvhTriangleMeshShape>(bulletMesh_->shape.get(), detail::ToBt(lossyScale));
    return scaled;
}

void MeshCollider::FillTriangleHit(RaycastHit& hit, int triangleIndex) const {
    if (!mesh_ || triangleIndex < 0 || triangleIndex >= mesh_->triangleCount()) return;
    const CollisionMesh& mesh = *mesh_;
    std::int32_t i0 = mesh.triangles[3 * triangleIndex];
    std::int32_t i1 = mesh.triangles[3 * triangleIndex + 1];
    std::int32_t i2 = mesh.triangles[3 * triangleIndex + 2];
    // The hit point is in world space, so the corners are brought there too.
    Matrix4x4 toWorld = transform()->localToWorldMatrix();
    Vector3 a = toWorld.MultiplyPoint3x4(mesh.vertices[i0]);
    Vector3 b = toWorld.MultiplyPoint3x4(mesh.vertices[i1]);
    Vector3 c = toWorld.MultiplyPoint3x4(mesh.vertices[i2]);

    // Weights of the point projected into the triangle's plane.
    Vector3 ab = b - a, ac = c - a, ap = hit.point - a;
    float d00 = Vector3::Dot(ab, ab), d01 = Vector3::Dot(ab, ac), d11 = Vector3::Dot(ac, ac);
    float d20 = Vector3::Dot(ap, ab), d21 = Vector3::Dot(ap, ac);
    float denominator = d00 * d11 - d01 * d01;
    // A triangle without area has no weights; the hit is left as it came.
    if (denominator == 0) return;
    float v = (d11 * d20 - d01 * d21) / denominator;
    float w = (d00 * d21 - d01 * d20) / denominator;
    hit.triangleIndex = triangleIndex;
    // Weights of a, b and c, which add up to 1. With a (0, 0, 0), b (1, 0, 0), c (0, 1, 0) and the
    // point (0.25, 0.5, 0), v is 0.25 and w is 0.5, giving (0.25, 0.25, 0.5).
    hit.barycentricCoordinate = Vector3(1 - v - w, v, w);
    if (!mesh.uv.empty()) {
        Vector2 ua = mesh.uv[i0], ub = mesh.uv[i1], uc = mesh.uv[i2];
        hit.textureCoord = Vector2(ua.x * (1 - v - w) + ub.x * v + uc.x * w, ua.y * (1 - v - w) + ub.y * v + uc.y * w);
    }
}

}  // namespace hs::physics
