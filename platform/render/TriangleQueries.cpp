/*
 * Answers two geometric queries on a single triangle: the nearest point to a given point, and
 * where a ray hits. The first converts to Bullet's vectors and back and keeps one solver per
 * thread, so threads do not share its working state. The second is plain arithmetic that leaves at
 * the first failed test.
 */
#include "platform/render/TriangleQueries.h"

#include <cmath>

#include <BulletCollision/NarrowPhaseCollision/btVoronoiSimplexSolver.h>

namespace hs::render {

namespace {

btVector3 Bt(Vector3 v) { return btVector3(v.x, v.y, v.z); }

}  // namespace

TriangleClosestPoint ClosestPointOnTriangle(Vector3 p, Vector3 a, Vector3 b, Vector3 c) {
    // Bullet's simplex solver answers exactly this query by Voronoi regions.
    thread_local btVoronoiSimplexSolver solver;
    btSubSimplexClosestResult result;
    solver.closestPtPointTriangle(Bt(p), Bt(a), Bt(b), Bt(c), result);
    TriangleClosestPoint closest;
    const btVector3& q = result.m_closestPointOnSimplex;
    closest.point = Vector3(q.x(), q.y(), q.z());
    closest.barycentric =
        Vector3(result.m_barycentricCoords[0], result.m_barycentricCoords[1], result.m_barycentricCoords[2]);
    // Measured from the converted point, so it agrees with the point returned.
    closest.sqrDistance = (closest.point - p).sqrMagnitude();
    return closest;
}

bool RayIntersectsTriangle(Vector3 origin, Vector3 direction, Vector3 a, Vector3 b, Vector3 c, RayTriangleHit& hit) {
    const Vector3 edge1 = b - a;
    const Vector3 edge2 = c - a;
    const Vector3 p = Vector3::Cross(direction, edge2);
    const float det = Vector3::Dot(edge1, p);
    // Near zero the ray runs parallel to the plane or the triangle has no area. Written as a
    // negation so that a NaN determinant is rejected as well.
    if (!(std::fabs(det) >= 1e-6f)) return false;
    const float inverse = 1.0f / det;
    const Vector3 s = origin - a;
    const float u = Vector3::Dot(s, p) * inverse;
    if (u < 0.0f || u > 1.0f) return false;
    const Vector3 q = Vector3::Cross(s, edge1);
    const float v = Vector3::Dot(direction, q) * inverse;
    if (v < 0.0f || v > 1.0f || u + v > 1.0f) return false;
    // In multiples of direction's length. For a = (0, 0, 0), b = (1, 0, 0), c = (0, 1, 0) and
    // origin (0.25, 0.25, -2), direction (0, 0, 1) gives u = v = 0.25 and t = 2, while (0, 0, 2)
    // gives t = 1.
    const float t = Vector3::Dot(edge2, q) * inverse;
    if (!(t >= 0.0f)) return false;
    // Written only on a hit; after a miss the caller's value is unchanged.
    hit = {t, u, v};
    return true;
}

}  // namespace hs::render
