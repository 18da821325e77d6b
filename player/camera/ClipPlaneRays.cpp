/*
 * Lets ClipPlaneHits decide whether an earlier distance may be reused. Describe records a query,
 * Box bounds its rays for the collider lookup, and Same compares the record with the one behind
 * the stored answer.
 */
#include "player/camera/ClipPlaneRays.h"

#include <cmath>

#include "platform/core/SameBits.h"

namespace hs {

namespace {

// Beyond the rays' own ends, for the rounding of where Bullet puts them.
constexpr float kBoxMargin = 0.01f;

bool Finite(Vector3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

// Only the first `count` points are compared; slots past that take no part in the query.
bool ClipPlaneHits::Rays::Same(const Rays& o) const {
    if (count != o.count || mask != o.mask || backfaces != o.backfaces || !SameBits(pivot, o.pivot) ||
        !SameBits(length, o.length) || !SameBits(minPointDistanceSqr, o.minPointDistanceSqr))
        return false;
    for (std::size_t i = 0; i < count; ++i)
        if (!SameBits(points[i], o.points[i])) return false;
    return true;
}

Bounds ClipPlaneHits::Rays::Box() const {
    Bounds box(pivot, Vector3::zero);
    for (std::size_t i = 0; i < count; ++i) {
        const Vector3 toPoint = points[i] - pivot;
        // The casting loop skips the same points, so a ray that is not cast does not enlarge the
        // box.
        if (toPoint.sqrMagnitude() < minPointDistanceSqr) continue;
        // Rays run to `length`, not to their point, so the box must hold that far end.
        box.Encapsulate(pivot + toPoint.normalized() * length);
    }
    // Expand grows the whole size, half on each side, hence the doubled margin.
    box.Expand(2 * kBoxMargin);
    return box;
}

// False for rays it cannot bound (too many, or not finite): those are cast
// every time.
bool ClipPlaneHits::Describe(Vector3 pivot, std::initializer_list<Vector3> points, float length, int mask,
                             float minPointDistanceSqr, Rays& out) {
    // The size test must come before the loop, which writes into an array of kMaxPoints.
    if (points.size() > kMaxPoints || !Finite(pivot) || !std::isfinite(length) || length < 0) return false;
    out.pivot = pivot;
    out.count = 0;
    for (const Vector3& point : points) {
        if (!Finite(point)) return false;
        out.points[out.count++] = point;
    }
    out.length = length;
    out.minPointDistanceSqr = minPointDistanceSqr;
    out.mask = mask;
    // This global setting can change what a ray hits while every argument stays equal, so it
    // belongs to the comparison.
    out.backfaces = physics::Physics::queriesHitBackfaces();
    return true;
}

}  // namespace hs
