/*
 * Implements the Vector3 operations that need square roots, trigonometry or the shared templates
 * in detail. Turning is built in layers: Slerp clamps t and calls SlerpUnclamped, which like
 * RotateTowards splits both vectors into a length and a unit direction, lets TurnTowards rotate
 * the direction, then scales the result by a separately computed length. Vectors too short to have
 * a direction leave that path early and are moved in a straight line instead.
 */
#include "platform/core/Vector3.h"

#include "platform/core/MathDetail.h"

namespace hs {

namespace {
// Index 0, 1, 2 selects x, y, z by position in this table.
constexpr float Vector3::*const kFields[] = {&Vector3::x, &Vector3::y, &Vector3::z};

// Any unit vector perpendicular to the unit vector v.
Vector3 AnyPerpendicular(Vector3 v) {
    Vector3 axis = Vector3::Cross(v, Vector3::right);
    // A v almost along right gives a cross product near zero, with no usable direction. Such a v
    // is far from up, so the second cross product is long enough.
    if (axis.sqrMagnitude() < 1e-6f) axis = Vector3::Cross(v, Vector3::up);
    return axis.normalized();
}

// Turns the unit vector from towards the unit vector to by angle radians
// (beyond it, or away when negative), in the plane they span.
Vector3 TurnTowards(Vector3 from, Vector3 to, float angle) {
    Vector3 axis = Vector3::Cross(from, to);
    // Parallel vectors span no plane, so their cross product cannot serve as an axis.
    if (axis.sqrMagnitude() < 1e-12f) {
        // Same direction: there is nothing to turn towards, so from is returned whatever the
        // angle.
        if (Vector3::Dot(from, to) > 0.0f) return from;
        // Opposite directions: every perpendicular axis leads to the target, so one is picked.
        axis = AnyPerpendicular(from);
    } else {
        axis = axis.normalized();
    }
    // Rodrigues' rotation without its third term, which is zero because axis is perpendicular to
    // from. From right to up the axis is forward, and a quarter turn gives Cross(forward, right) =
    // up.
    return from * std::cos(angle) + Vector3::Cross(axis, from) * std::sin(angle);
}
}  // namespace

float& Vector3::operator[](int index) { return detail::Component(*this, kFields, index, "Vector3"); }
float Vector3::operator[](int index) const { return detail::Component(*this, kFields, index, "Vector3"); }

Vector3 Vector3::normalized() const { return detail::Normalized(*this); }
void Vector3::Normalize() { *this = normalized(); }

float Vector3::Distance(Vector3 a, Vector3 b) { return (a - b).magnitude(); }
Vector3 Vector3::Lerp(Vector3 a, Vector3 b, float t) { return LerpUnclamped(a, b, Mathf::Clamp01(t)); }

Vector3 Vector3::Slerp(Vector3 a, Vector3 b, float t) { return SlerpUnclamped(a, b, Mathf::Clamp01(t)); }

Vector3 Vector3::SlerpUnclamped(Vector3 a, Vector3 b, float t) {
    float lenA = a.magnitude(), lenB = b.magnitude();
    // Tested before the divisions below, which need a real length.
    if (lenA <= kEpsilon || lenB <= kEpsilon) return LerpUnclamped(a, b, t);
    Vector3 ua = a / lenA, ub = b / lenB;
    // Rounding can push the dot product of unit vectors slightly past 1, where acos returns NaN.
    float angle = std::acos(Mathf::Clamp(Dot(ua, ub), -1.0f, 1.0f));
    // From (2, 0, 0) to (0, 4, 0) at t = 0.5, the direction turns 45 degrees and the length
    // becomes 3, giving about (2.12, 2.12, 0).
    return TurnTowards(ua, ub, angle * t) * Mathf::LerpUnclamped(lenA, lenB, t);
}

Vector3 Vector3::MoveTowards(Vector3 current, Vector3 target, float maxDistanceDelta) {
    return detail::MoveTowards(current, target, maxDistanceDelta);
}

Vector3 Vector3::RotateTowards(Vector3 current, Vector3 target, float maxRadiansDelta, float maxMagnitudeDelta) {
    float lenC = current.magnitude(), lenT = target.magnitude();
    // Without a direction there is no angle to limit, so maxMagnitudeDelta alone bounds the move.
    if (lenC <= kEpsilon || lenT <= kEpsilon) return MoveTowards(current, target, maxMagnitudeDelta);
    Vector3 uc = current / lenC, ut = target / lenT;
    float angle = std::acos(Mathf::Clamp(Dot(uc, ut), -1.0f, 1.0f));
    float newLength = Mathf::MoveTowards(lenC, lenT, maxMagnitudeDelta);
    // Returns the target's own direction, so a turn that can finish ends on it without passing it.
    if (angle <= maxRadiansDelta) return ut * newLength;
    // A negative step turns away, but never past the opposite direction.
    float step = Mathf::Max(maxRadiansDelta, angle - Mathf::PI);
    // With right and up 1.57 apart, a delta of 0.5 turns by 0.5, while -5 is limited to -1.57 and
    // ends at down.
    return TurnTowards(uc, ut, step) * newLength;
}

Vector3 Vector3::ClampMagnitude(Vector3 vector, float maxLength) { return detail::ClampMagnitude(vector, maxLength); }
Vector3 Vector3::Project(Vector3 vector, Vector3 onNormal) { return detail::Project(vector, onNormal); }
Vector3 Vector3::ProjectOnPlane(Vector3 vector, Vector3 planeNormal) {
    // Removes the part along planeNormal; with a zero normal that part is zero and vector comes
    // back unchanged.
    return vector - detail::Project(vector, planeNormal);
}
Vector3 Vector3::Reflect(Vector3 inDirection, Vector3 inNormal) { return detail::Reflect(inDirection, inNormal); }
float Vector3::Angle(Vector3 from, Vector3 to) { return detail::Angle(from, to); }
float Vector3::SignedAngle(Vector3 from, Vector3 to, Vector3 axis) {
    // Right to up gives +90 about forward and -90 about back.
    return Angle(from, to) * Mathf::Sign(Dot(axis, Cross(from, to)));
}
Vector3 Vector3::Min(Vector3 a, Vector3 b) { return {Mathf::Min(a.x, b.x), Mathf::Min(a.y, b.y), Mathf::Min(a.z, b.z)}; }
Vector3 Vector3::Max(Vector3 a, Vector3 b) { return {Mathf::Max(a.x, b.x), Mathf::Max(a.y, b.y), Mathf::Max(a.z, b.z)}; }
Vector3 Vector3::SmoothDamp(Vector3 current, Vector3 target, Vector3& currentVelocity, float smoothTime,
                            float maxSpeed, float deltaTime) {
    return detail::SmoothDamp(current, target, currentVelocity, smoothTime, maxSpeed, deltaTime);
}

void Vector3::OrthoNormalize(Vector3& normal, Vector3& tangent) {
    // The normal must be settled first, since the tangent is projected onto its plane.
    normal = normal.normalized();
    if (normal == zero) normal = forward;
    tangent = ProjectOnPlane(tangent, normal).normalized();
    // The projection vanishes when tangent was zero or parallel to normal, so a perpendicular is
    // made up.
    if (tangent == zero) tangent = AnyPerpendicular(normal);
}

}  // namespace hs
