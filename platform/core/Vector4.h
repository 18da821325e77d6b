/*
 * Defines four floats with componentwise arithmetic, where w counts fully in lengths, dot products
 * and comparisons. Values pass implicitly to and from Vector2 and Vector3, so a round trip through
 * a smaller type loses the dropped components. Simple operations are constexpr here; the rest are
 * in the source file. Equality comes in two strengths, a tolerant == and an exact Equals.
 */
#pragma once

#include <cmath>

#include "platform/core/Vector2.h"
#include "platform/core/Vector3.h"

namespace hs {

struct Vector4 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 0.0f;

    static constexpr float kEpsilon = 0.00001f;

    constexpr Vector4() = default;
    constexpr Vector4(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    // The omitted w keeps its initializer, zero; code that needs another value there must pass it.
    constexpr Vector4(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
    constexpr Vector4(float x_, float y_) : x(x_), y(y_) {}
    // Implicit both ways; missing components are zero, extra ones dropped.
    constexpr Vector4(Vector3 v) : x(v.x), y(v.y), z(v.z) {}
    constexpr Vector4(Vector2 v) : x(v.x), y(v.y) {}
    constexpr operator Vector3() const { return {x, y, z}; }
    constexpr operator Vector2() const { return {x, y}; }

    // Declared here and defined after the struct, because a constexpr object needs the complete
    // type.
    static const Vector4 zero;
    static const Vector4 one;
    static const Vector4 positiveInfinity;
    static const Vector4 negativeInfinity;

    // Throws ArgumentOutOfRangeException outside 0..3.
    float& operator[](int index);
    float operator[](int index) const;
    void Set(float newX, float newY, float newZ, float newW) { x = newX; y = newY; z = newZ; w = newW; }

    // Dotting the vector with itself sums the four squares, w included: (1, 1, 1, 1) gives 4, then
    // 2.
    float magnitude() const { return std::sqrt(Dot(*this, *this)); }
    constexpr float sqrMagnitude() const { return Dot(*this, *this); }
    Vector4 normalized() const;
    void Normalize();
    static Vector4 Normalize(Vector4 v) { return v.normalized(); }

    // Exact per component. It also matches equal infinities, whose difference, as taken by ==,
    // would be NaN.
    constexpr bool Equals(const Vector4& o) const { return x == o.x && y == o.y && z == o.z && w == o.w; }

    constexpr Vector4& operator+=(Vector4 b) { x += b.x; y += b.y; z += b.z; w += b.w; return *this; }
    constexpr Vector4& operator-=(Vector4 b) { x -= b.x; y -= b.y; z -= b.z; w -= b.w; return *this; }
    constexpr Vector4& operator*=(float d) { x *= d; y *= d; z *= d; w *= d; return *this; }
    // Dividing by zero does not throw: IEEE floats give infinity, or NaN for a zero component.
    constexpr Vector4& operator/=(float d) { x /= d; y /= d; z /= d; w /= d; return *this; }

    static constexpr float Dot(Vector4 a, Vector4 b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
    static float Distance(Vector4 a, Vector4 b);
    static Vector4 Lerp(Vector4 a, Vector4 b, float t);
    // Values of t outside 0..1 extrapolate: from 2 to 4 at t = 1.5 gives 5. At t = 1 rounding can
    // leave a result slightly off b.
    static constexpr Vector4 LerpUnclamped(Vector4 a, Vector4 b, float t) {
        return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t};
    }
    static Vector4 MoveTowards(Vector4 current, Vector4 target, float maxDistanceDelta);
    static Vector4 Project(Vector4 a, Vector4 b);
    // This overload returns the product and leaves its inputs alone; the member below changes the
    // vector in place.
    static constexpr Vector4 Scale(Vector4 a, Vector4 b) { return {a.x * b.x, a.y * b.y, a.z * b.z, a.w * b.w}; }
    void Scale(Vector4 s) { x *= s.x; y *= s.y; z *= s.z; w *= s.w; }
    static Vector4 Min(Vector4 a, Vector4 b);
    static Vector4 Max(Vector4 a, Vector4 b);
};

inline constexpr Vector4 Vector4::zero{0.0f, 0.0f, 0.0f, 0.0f};
inline constexpr Vector4 Vector4::one{1.0f, 1.0f, 1.0f, 1.0f};
// The compiler builtin yields float infinity and is allowed in a constant expression.
inline constexpr Vector4 Vector4::positiveInfinity{__builtin_huge_valf(), __builtin_huge_valf(),
                                                   __builtin_huge_valf(), __builtin_huge_valf()};
inline constexpr Vector4 Vector4::negativeInfinity{-__builtin_huge_valf(), -__builtin_huge_valf(),
                                                   -__builtin_huge_valf(), -__builtin_huge_valf()};

constexpr Vector4 operator+(Vector4 a, Vector4 b) { return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w}; }
constexpr Vector4 operator-(Vector4 a, Vector4 b) { return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w}; }
constexpr Vector4 operator-(Vector4 a) { return {-a.x, -a.y, -a.z, -a.w}; }
constexpr Vector4 operator*(Vector4 a, float d) { return {a.x * d, a.y * d, a.z * d, a.w * d}; }
constexpr Vector4 operator*(float d, Vector4 a) { return {a.x * d, a.y * d, a.z * d, a.w * d}; }
constexpr Vector4 operator/(Vector4 a, float d) { return {a.x / d, a.y / d, a.z / d, a.w / d}; }
// The bound is about 0.00001 squared, so vectors closer than that distance count as equal. This is
// not transitive: a may equal b and b equal c while a differs from c, so it does not suit keys in
// a lookup.
constexpr bool operator==(Vector4 a, Vector4 b) {
    Vector4 d = a - b;
    return Vector4::Dot(d, d) < 9.99999944e-11f;
}
// Defined through == so the two can never disagree.
constexpr bool operator!=(Vector4 a, Vector4 b) { return !(a == b); }

}  // namespace hs
