#pragma once

#include "platform/core/Vector3.h"

namespace hs {

// Axis-aligned box kept as a center and half-size (extents).
struct Bounds {
    Vector3 center;
    Vector3 extents;

    constexpr Bounds() = default;
    constexpr Bounds(Vector3 center_, Vector3 size) : center(center_), extents(size * 0.5f) {}

    constexpr Vector3 size() const { return extents * 2.0f; }
    constexpr Vector3 min() const { return center - extents; }
    constexpr Vector3 max() const { return center + extents; }
    constexpr void SetSize(Vector3 value) { extents = value * 0.5f; }
    void SetMin(Vector3 value) { SetMinMax(value, max()); }
    void SetMax(Vector3 value) { SetMinMax(min(), value); }
    constexpr void SetMinMax(Vector3 min, Vector3 max) {
        extents = (max - min) * 0.5f;
        center = min + extents;
    }

    // Faces count as inside.
    bool Contains(Vector3 point) const;
    // Grows the box just enough to hold the point or the other box.
    void Encapsulate(Vector3 point);
    void Encapsulate(const Bounds& bounds);
    // Grows the size by amount along every axis (half on each side).
    void Expand(float amount) { extents += Vector3(amount, amount, amount) * 0.5f; }
    void Expand(Vector3 amount) { extents += amount * 0.5f; }
    // Touching faces count as intersecting.
    bool Intersects(const Bounds& bounds) const;
    // The point itself when inside, else the nearest point on the surface.
    Vector3 ClosestPoint(Vector3 point) const;
    float SqrDistance(Vector3 point) const;

    constexpr bool Equals(const Bounds& o) const { return center.Equals(o.center) && extents.Equals(o.extents); }
};

// Same tolerance as Vector3's ==, on center and extents.
constexpr bool operator==(const Bounds& a, const Bounds& b) { return a.center == b.center && a.extents == b.extents; }
constexpr bool operator!=(const Bounds& a, const Bounds& b) { return !(a == b); }

}  // namespace hs
