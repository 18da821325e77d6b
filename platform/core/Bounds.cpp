/*
 * Answers containment, overlap and nearest-point queries on a box and grows it, working from
 * corners derived from center and extents. The queries rely on extents that are not negative.
 */
#include "platform/core/Bounds.h"

#include "platform/core/Mathf.h"

namespace hs {

bool Bounds::Contains(Vector3 point) const {
    Vector3 lo = min(), hi = max();
    return point.x >= lo.x && point.x <= hi.x && point.y >= lo.y && point.y <= hi.y && point.z >= lo.z &&
           point.z <= hi.z;
}

void Bounds::Encapsulate(Vector3 point) { SetMinMax(Vector3::Min(min(), point), Vector3::Max(max(), point)); }

void Bounds::Encapsulate(const Bounds& bounds) {
    // Two opposite corners are enough, since between them they hold the box's limits on all three
    // axes.
    Encapsulate(bounds.center - bounds.extents);
    Encapsulate(bounds.center + bounds.extents);
}

bool Bounds::Intersects(const Bounds& bounds) const {
    Vector3 lo = min(), hi = max(), otherLo = bounds.min(), otherHi = bounds.max();
    // The boxes meet only if their intervals overlap on x, y and z alike; a gap on one axis
    // separates them.
    return lo.x <= otherHi.x && hi.x >= otherLo.x && lo.y <= otherHi.y && hi.y >= otherLo.y && lo.z <= otherHi.z &&
           hi.z >= otherLo.z;
}

Vector3 Bounds::ClosestPoint(Vector3 point) const {
    Vector3 lo = min(), hi = max();
    return {Mathf::Clamp(point.x, lo.x, hi.x), Mathf::Clamp(point.y, lo.y, hi.y), Mathf::Clamp(point.z, lo.z, hi.z)};
}

// Zero for a point inside, which is its own closest point. For a box from -1 to 1 on each axis,
// (3, 0, 0) clamps to (1, 0, 0) and gives 4.
float Bounds::SqrDistance(Vector3 point) const { return (ClosestPoint(point) - point).sqrMagnitude(); }

}  // namespace hs
