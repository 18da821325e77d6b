#pragma once

#include "platform/core/Vector3.h"

namespace hs::render {

// The point of triangle abc nearest to p (vertex, edge or face region) and
// its barycentric weights for a, b and c.
struct TriangleClosestPoint {
    Vector3 point;
    Vector3 barycentric;
    float sqrDistance = 0;
};
TriangleClosestPoint ClosestPointOnTriangle(Vector3 p, Vector3 a, Vector3 b, Vector3 c);

// Where a ray meets triangle abc, either side (Moller-Trumbore): missed
// when the determinant is below 1e-6 in magnitude, when u or v leaves
// 0..1 or u + v exceeds 1, or when the triangle lies behind the origin.
// The weights of a, b and c at the hit are (1 - u - v, u, v).
struct RayTriangleHit {
    float distance = 0;
    float u = 0;
    float v = 0;
};
bool RayIntersectsTriangle(Vector3 origin, Vector3 direction, Vector3 a, Vector3 b, Vector3 c, RayTriangleHit& hit);

}  // namespace hs::render
