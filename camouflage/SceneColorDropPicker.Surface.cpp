/*
 * Works out where on a surface a physics hit landed: UV, sub-mesh, triangle and barycentric
 * weights. A mesh collider supplies these from the hit itself. For other colliders the pick ray is
 * tested again against the triangles the renderer draws, and if that gives nothing a UV is
 * projected from the collider's shape. The later colour and material steps read the resulting
 * SurfaceData, and the second path depends on lastRay, which TryPick sets before it asks for the
 * surface.
 */
#include <cmath>
#include <limits>

#include "camouflage/SceneColorDropPicker.h"
#include "platform/engine/Transform.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/RaycastHit.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/Renderer.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/render/TriangleQueries.h"

namespace hs {

namespace {

constexpr float kTwoPi = 6.2831855f;
constexpr float kPi = 3.1415927f;
// The smallest positive float, so the size checks below catch zero itself and let even very thin
// shapes be divided.
constexpr float kTiny = std::numeric_limits<float>::denorm_min();

Vector2 Blend(const std::vector<Vector2>& uv, int a, int b, int c, Vector3 w) {
    const Vector2 ua = uv[static_cast<std::size_t>(a)], ub = uv[static_cast<std::size_t>(b)],
                  uc = uv[static_cast<std::size_t>(c)];
    return Vector2(ua.x * w.x + ub.x * w.y + uc.x * w.z, ua.y * w.x + ub.y * w.y + uc.y * w.z);
}

// The render mesh a mesh collider was made from, when the renderer shows it.
std::shared_ptr<render::Mesh> ColliderRenderMesh(const physics::CollisionMesh& collision, render::Renderer* renderer) {
    if (!renderer) return nullptr;
    auto* filter = renderer->GetComponent<render::MeshFilter>();
    const std::shared_ptr<render::Mesh> mesh = filter ? filter->sharedMesh() : nullptr;
    // Triangle indices from the collider are used on this mesh, so a differing vertex count means
    // the two do not correspond and the mesh is refused.
    if (!mesh || mesh->vertexCount() != static_cast<int>(collision.vertices.size())) return nullptr;
    return mesh;
}

// Finds the sub-mesh and vertices of a triangle of the mesh's concatenated
// list; an unreadable mesh leaves the surface as it is.
void FindTriangle(const render::Mesh& mesh, int triangleIndex, SceneColorDropPicker::SurfaceData& surface) {
    try {
        int first = 0;
        for (int s = 0; s < mesh.subMeshCount(); ++s) {
            const std::vector<std::int32_t>& indices = mesh.GetTriangles(s);
            const int count = static_cast<int>(indices.size() / 3);
            // `first` counts the triangles of the sub-meshes already passed. If the first holds
            // 10, triangle 12 is number 2 of the second and its vertices start at index 6. A
            // number beyond the last sub-mesh leaves hasTriangle unset.
            if (triangleIndex < first + count) {
                const std::size_t at = static_cast<std::size_t>(triangleIndex - first) * 3;
                surface.subMeshIndex = s;
                surface.vertexA = indices[at];
                surface.vertexB = indices[at + 1];
                surface.vertexC = indices[at + 2];
                surface.hasTriangle = true;
                return;
            }
            first += count;
        }
    } catch (const render::MeshNotReadableException&) {
    }
}

// A flat side yields 0, which the callers' added 0.5 turns into the middle of the texture.
float SafeDivide(float value, float size) { return std::fabs(size) <= kTiny ? 0.0f : value / size; }

// Maps the angle from atan2, between minus pi and pi, onto 0 to 1: Around(0, 1) is 0.5 and
// Around(1, 0) is 0.75.
float Around(float a, float b) { return std::atan2(a, b) / kTwoPi + 0.5f; }

}  // namespace

SceneColorDropPicker::SurfaceData SceneColorDropPicker::ResolveSurfaceData(const physics::RaycastHit& hit,
                                                                          render::Renderer* renderer) const {
    SurfaceData surface;
    auto* meshCollider = dynamic_cast<const physics::MeshCollider*>(hit.collider);
    if (meshCollider && meshCollider->sharedMesh()) {
        const physics::CollisionMesh& collision = *meshCollider->sharedMesh();
        surface.uv = hit.textureCoord;
        surface.barycentric = hit.barycentricCoordinate;
        surface.mesh = ColliderRenderMesh(collision, renderer);
        // The UV and weights above stay in use when the triangle number is out of range; just the
        // triangle's own fields are left unset.
        if (hit.triangleIndex >= 0 && hit.triangleIndex < collision.triangleCount()) {
            // With a render mesh the triangle can be traced to its sub-mesh, which
            // GetMaterialFromHit needs to choose among several materials.
            if (surface.mesh) {
                FindTriangle(*surface.mesh, hit.triangleIndex, surface);
            } else {
                // The collider's own list is one sub-mesh.
                const std::size_t at = static_cast<std::size_t>(hit.triangleIndex) * 3;
                surface.subMeshIndex = 0;
                surface.vertexA = collision.triangles[at];
                surface.vertexB = collision.triangles[at + 1];
                surface.vertexC = collision.triangles[at + 2];
                surface.hasTriangle = true;
            }
        }
        return surface;
    }
    if (renderer && TryRaycastRendererMesh(*renderer, lastRay, hit.point, surface)) return surface;
    // No mesh is set on this path, so TryGetVertexColor declines and the projected UV serves for
    // the texture.
    surface = SurfaceData{};
    surface.uv = GetProjectedColliderUv(hit.collider, hit.point);
    return surface;
}

bool SceneColorDropPicker::TryRaycastRendererMesh(render::Renderer& renderer, const Ray& worldRay, Vector3 worldPoint,
                                                  SurfaceData& surface) {
    std::shared_ptr<render::Mesh> mesh;
    bool baked = false;
    if (auto* skinned = dynamic_cast<render::SkinnedMeshRenderer*>(&renderer)) {
        // A skinned mesh is drawn in its current pose, so the triangles are taken from a bake of
        // that pose and not from the shared mesh.
        mesh = skinned->BakeMesh();
        baked = true;
    } else if (auto* filter = renderer.GetComponent<render::MeshFilter>()) {
        mesh = filter->sharedMesh();
    }
    if (!mesh) return false;
    try {
        const std::vector<Vector3>& vertices = mesh->vertices();
        const std::vector<Vector2>& uv = mesh->uv();
        // Blend looks up UVs by vertex index, so the two lists must match in length.
        if (vertices.empty() || uv.empty() || vertices.size() != uv.size()) return false;

        // The ray and the hit point are moved into the mesh's local space once, which saves
        // transforming every vertex.
        const Matrix4x4 toLocal = renderer.transform()->worldToLocalMatrix();
        const Vector3 origin = toLocal.MultiplyPoint3x4(worldRay.origin);
        Vector3 direction = toLocal.MultiplyVector(worldRay.direction());
        const float length = direction.magnitude();
        // Scale in the transform changes the direction's length, so it is normalised again; one
        // too short to divide by becomes zero.
        direction = length > 1e-5f ? direction / length : Vector3::zero;
        const Vector3 point = toLocal.MultiplyPoint3x4(worldPoint);

        struct Candidate {
            bool found = false;
            int subMesh = 0, a = 0, b = 0, c = 0;
            Vector3 weights;
            float measure = 0;
        };
        // Two winners are tracked in one pass: the triangle nearest the physics hit point, by
        // squared distance, and the first one the ray crosses, by distance along it.
        Candidate closest, rayHit;
        for (int s = 0; s < mesh->subMeshCount(); ++s) {
            const std::vector<std::int32_t>& indices = mesh->GetTriangles(s);
            if (indices.size() < 3) continue;
            for (std::size_t i = 0; i + 2 < indices.size(); i += 3) {
                const int a = indices[i], b = indices[i + 1], c = indices[i + 2];
                const Vector3 va = vertices[static_cast<std::size_t>(a)], vb = vertices[static_cast<std::size_t>(b)],
                              vc = vertices[static_cast<std::size_t>(c)];
                const render::TriangleClosestPoint near = render::ClosestPointOnTriangle(point, va, vb, vc);
                if (!closest.found || near.sqrDistance < closest.measure)
                    closest = {true, s, a, b, c, near.barycentric, near.sqrDistance};
                render::RayTriangleHit crossing;
                if (render::RayIntersectsTriangle(origin, direction, va, vb, vc, crossing) &&
                    (!rayHit.found || crossing.distance < rayHit.measure)) {
                    // u and v weigh the second and third vertices and the first takes the rest: u
                    // 0.2 and v 0.3 give weights 0.5, 0.2, 0.3.
                    rayHit = {true, s, a, b, c, Vector3(1 - crossing.u - crossing.v, crossing.u, crossing.v),
                              crossing.distance};
                }
            }
        }
        // A crossing is what the ray really meets on the drawn mesh, so it is preferred. The
        // nearest triangle stands in when the collider is larger than the mesh and the ray passes
        // beside it.
        const Candidate& best = rayHit.found ? rayHit : closest;
        if (!best.found) return false;
        surface.subMeshIndex = best.subMesh;
        surface.vertexA = best.a;
        surface.vertexB = best.b;
        surface.vertexC = best.c;
        surface.barycentric = best.weights;
        surface.hasTriangle = true;
        surface.uv = Blend(uv, best.a, best.b, best.c, best.weights);
        surface.mesh = mesh;
        surface.ownsMesh = baked;
        return true;
    } catch (const render::MeshNotReadableException&) {
        return false;
    }
}

Vector2 SceneColorDropPicker::GetProjectedColliderUv(const physics::Collider* collider, Vector3 worldPoint) {
    if (!collider) return Vector2(0, 0);
    const Vector3 local = collider->transform()->InverseTransformPoint(worldPoint);
    if (auto* box = dynamic_cast<const physics::BoxCollider*>(collider)) {
        const Vector3 p = local - box->center();
        const Vector3 size = box->size();
        const float x = SafeDivide(p.x, size.x), y = SafeDivide(p.y, size.y), z = SafeDivide(p.z, size.z);
        const float ax = std::fabs(x), ay = std::fabs(y), az = std::fabs(z);
        // The axis with the largest share of its size names the face, and the other two give the
        // UV. For size (2, 1, 4) and p (1, 0.25, 1) the shares are 0.5, 0.25, 0.25, so the x face
        // gives (0.75, 0.75). Ties go to x, then y, and opposite faces share coordinates.
        if (ax >= ay && ax >= az) return Vector2(z + 0.5f, y + 0.5f);
        if (ay >= az) return Vector2(x + 0.5f, z + 0.5f);
        return Vector2(x + 0.5f, y + 0.5f);
    }
    if (auto* sphere = dynamic_cast<const physics::SphereCollider*>(collider)) {
        const Vector3 p = local - sphere->center();
        const float length = p.magnitude();
        // A point at the centre has no direction; the zero vector then maps to (0.5, 0.5).
        const Vector3 d = length < 1e-5f ? Vector3::zero : p / length;
        // Longitude gives u and latitude gives v, so straight up is v 1 and the equator 0.5. The
        // clamp keeps rounding from taking asin out of its domain, which would produce NaN.
        return Vector2(Around(d.x, d.z), std::asin(std::clamp(d.y, -1.0f, 1.0f)) / kPi + 0.5f);
    }
    if (auto* capsule = dynamic_cast<const physics::CapsuleCollider*>(collider)) {
        const Vector3 p = local - capsule->center();
        const float height = capsule->height();
        float along = 0, u = 0;
        switch (capsule->direction()) {
            case 0: along = p.x; u = Around(p.y, p.z); break;
            case 1: along = p.y; u = Around(p.x, p.z); break;
            default: along = p.z; u = Around(p.x, p.y); break;
        }
        // The position along the capsule's axis becomes v: 0.5 above the centre of a capsule of
        // height 2 is 0.75. Zero height gives the middle.
        const float v = std::fabs(height) <= kTiny ? 0.5f : std::clamp(along / height + 0.5f, 0.0f, 1.0f);
        return Vector2(u, v);
    }
    // Remaining collider kinds use their world-space bounds, hence worldPoint here and not the
    // local point. x and y alone count: with a minimum x of 2 and a width of 4, a point at x 3
    // gets u 0.25.
    const Bounds bounds = collider->bounds();
    const Vector3 min = bounds.min(), size = bounds.size();
    const float u = size.x > 0 ? std::clamp((worldPoint.x - min.x) / size.x, 0.0f, 1.0f) : 0.0f;
    const float v = size.y > 0 ? std::clamp((worldPoint.y - min.y) / size.y, 0.0f, 1.0f) : 0.0f;
    return Vector2(u, v);
}

}  // namespace hs
