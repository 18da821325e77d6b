#pragma once

#include "platform/core/Vector3.h"

namespace hs {

// The point of triangle abc nearest to p, by the Voronoi regions of its
// vertices, edges and face, with the weights of a, b and c at that point.
// A degenerate triangle gives its nearest vertex or edge point.
struct TriangleClosestPoint {
    Vector3 point;
    Vector3 barycentric;  // weights of a, b, c; they add up to 1
    bool onFace = false;  // inside the face region, not on an edge or vertex
};

TriangleClosestPoint ClosestPointOnTriangle(Vector3 p, Vector3 a, Vector3 b, Vector3 c);

}  // namespace hs
