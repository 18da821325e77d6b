/*
 * Finds the nearest point by testing the triangle's regions in turn: vertex a, vertex b, edge ab,
 * vertex c, edge ac, edge bc, and the face when none of them claims p. The dot products d1 to d6
 * are computed as needed and reused by the later tests.
 */
#include "platform/core/Triangle.h"

namespace hs {

TriangleClosestPoint ClosestPointOnTriangle(Vector3 p, Vector3 a, Vector3 b, Vector3 c) {
    const Vector3 ab = b - a;
    const Vector3 ac = c - a;
    const Vector3 ap = p - a;
    const float d1 = Vector3::Dot(ab, ap);
    const float d2 = Vector3::Dot(ac, ap);
    if (d1 <= 0 && d2 <= 0) return {a, {1, 0, 0}, false};

    const Vector3 bp = p - b;
    const float d3 = Vector3::Dot(ab, bp);
    const float d4 = Vector3::Dot(ac, bp);
    if (d3 >= 0 && d4 <= d3) return {b, {0, 1, 0}, false};

    const float vc = d1 * d4 - d3 * d2;
    if (vc <= 0 && d1 >= 0 && d3 <= 0) {
        // With ab 4 long and p level with a point 1 along it, d1 = 4 and d3 = -12, so v = 4 / 16 =
        // 0.25.
        const float v = d1 / (d1 - d3);
        return {a + ab * v, {1 - v, v, 0}, false};
    }

    const Vector3 cp = p - c;
    const float d5 = Vector3::Dot(ab, cp);
    const float d6 = Vector3::Dot(ac, cp);
    if (d6 >= 0 && d5 <= d6) return {c, {0, 0, 1}, false};

    const float vb = d5 * d2 - d1 * d6;
    if (vb <= 0 && d2 >= 0 && d6 <= 0) {
        const float w = d2 / (d2 - d6);
        return {a + ac * w, {1 - w, 0, w}, false};
    }

    const float va = d3 * d6 - d5 * d4;
    // The differences are the projections of bp and cp on edge bc, each measured from its own end.
    if (va <= 0 && (d4 - d3) >= 0 && (d5 - d6) >= 0) {
        const float w = (d4 - d3) / ((d4 - d3) + (d5 - d6));
        return {b + (c - b) * w, {0, 1 - w, w}, false};
    }

    const float sum = va + vb + vc;
    if (sum == 0) return {a, {1, 0, 0}, false};  // degenerate: every region test tied
    const float denom = 1.0f / sum;
    const float v = vb * denom;
    const float w = vc * denom;
    return {a + ab * v + ac * w, {1 - v - w, v, w}, true};
}

}  // namespace hs
