#pragma once

#include "platform/core/Ray.h"
#include "platform/core/Vector3.h"

namespace hs {

// Points p with Dot(normal, p) + distance == 0; normal points to the positive side.
struct Plane {
    Vector3 normal;
    float distance = 0.0f;

    constexpr Plane() = default;
    Plane(Vector3 inNormal, Vector3 inPoint);
    Plane(Vector3 inNormal, float d);
    // Through three points; the normal follows the left-hand rule a -> b -> c.
    Plane(Vector3 a, Vector3 b, Vector3 c);

    void SetNormalAndPosition(Vector3 inNormal, Vector3 inPoint) { *this = Plane(inNormal, inPoint); }
    void Set3Points(Vector3 a, Vector3 b, Vector3 c) { *this = Plane(a, b, c); }
    void Flip() { normal = -normal; distance = -distance; }
    Plane flipped() const { Plane p = *this; p.Flip(); return p; }
    void Translate(Vector3 translation) { distance += Vector3::Dot(normal, translation); }
    static Plane Translate(Plane plane, Vector3 translation) { plane.Translate(translation); return plane; }

    float GetDistanceToPoint(Vector3 point) const { return Vector3::Dot(normal, point) + distance; }
    // True on the side the normal points to.
    bool GetSide(Vector3 point) const { return GetDistanceToPoint(point) > 0.0f; }
    bool SameSide(Vector3 a, Vector3 b) const { return GetSide(a) == GetSide(b); }
    Vector3 ClosestPointOnPlane(Vector3 point) const { return point - normal * GetDistanceToPoint(point); }
    // Distance along the ray to the plane in enter. False when the ray is
    // parallel (enter 0) or the plane is behind it (enter negative).
    bool Raycast(const Ray& ray, float& enter) const;
};

}  // namespace hs
