/*
 * Implements the Vector4 operations that rely on Mathf or the shared templates in detail. The
 * helpers used for normalizing, moving and projecting are the ones Vector3 uses, here with w
 * taking part like the other components.
 */
#include "platform/core/Vector4.h"

#include "platform/core/MathDetail.h"

namespace hs {

namespace {
// Table order defines the indices, with w at 3.
constexpr float Vector4::*const kFields[] = {&Vector4::x, &Vector4::y, &Vector4::z, &Vector4::w};
}

float& Vector4::operator[](int index) { return detail::Component(*this, kFields, index, "Vector4"); }
float Vector4::operator[](int index) const { return detail::Component(*this, kFields, index, "Vector4"); }

Vector4 Vector4::normalized() const { return detail::Normalized(*this); }
// Goes through normalized() so both forms give the same result.
void Vector4::Normalize() { *this = normalized(); }

float Vector4::Distance(Vector4 a, Vector4 b) { return (a - b).magnitude(); }
// Clamping holds the result between a and b: t = 1.5 acts as 1.
Vector4 Vector4::Lerp(Vector4 a, Vector4 b, float t) { return LerpUnclamped(a, b, Mathf::Clamp01(t)); }
Vector4 Vector4::MoveTowards(Vector4 current, Vector4 target, float maxDistanceDelta) {
    return detail::MoveTowards(current, target, maxDistanceDelta);
}
Vector4 Vector4::Project(Vector4 a, Vector4 b) { return detail::Project(a, b); }
Vector4 Vector4::Min(Vector4 a, Vector4 b) {
    return {Mathf::Min(a.x, b.x), Mathf::Min(a.y, b.y), Mathf::Min(a.z, b.z), Mathf::Min(a.w, b.w)};
}
Vector4 Vector4::Max(Vector4 a, Vector4 b) {
    return {Mathf::Max(a.x, b.x), Mathf::Max(a.y, b.y), Mathf::Max(a.z, b.z), Mathf::Max(a.w, b.w)};
}

}  // namespace hs
