/*
 * Provides a two-float vector with arithmetic, interpolation and geometry helpers. The simple
 * component arithmetic is constexpr and defined here, while operations that lean on other math
 * code are only declared. There are two kinds of equality: Equals is exact and the == operator is
 * approximate, so choose by whether rounding should count as a change.
 */
#pragma once

#include <cmath>

namespace hs {

struct Vector2 {
    float x = 0.0f;
    float y = 0.0f;

    // Distance below which == treats two vectors as equal; the literal in operator== is its square
    // in float, so the two must change together.
    static constexpr float kEpsilon = 0.00001f;
    static constexpr float kEpsilonNormalSqrt = 1e-15f;

    constexpr Vector2() = default;
    constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}

    // Only declared here, because a constexpr member of the class's own type needs the complete
    // class; the inline definitions follow it.
    static const Vector2 zero;
    static const Vector2 one;
    static const Vector2 up;
    static const Vector2 down;
    static const Vector2 left;
    static const Vector2 right;
    static const Vector2 positiveInfinity;
    static const Vector2 negativeInfinity;

    // Throws ArgumentOutOfRangeException outside 0..1.
    float& operator[](int index);
    float operator[](int index) const;
    void Set(float newX, float newY) { x = newX; y = newY; }

    float magnitude() const { return std::sqrt(x * x + y * y); }
    // Skips the square root, which is enough to compare lengths: (3, 4) gives 25, where
    // magnitude() gives 5.
    constexpr float sqrMagnitude() const { return x * x + y * y; }
    // Zero when the vector is too short to have a direction.
    Vector2 normalized() const;
    void Normalize();
    static Vector2 Normalize(Vector2 v) { return v.normalized(); }

    // Exact comparison; == allows for float error (squared distance < 1e-10).
    constexpr bool Equals(const Vector2& other) const { return x == other.x && y == other.y; }

    constexpr Vector2& operator+=(Vector2 b) { x += b.x; y += b.y; return *this; }
    constexpr Vector2& operator-=(Vector2 b) { x -= b.x; y -= b.y; return *this; }
    constexpr Vector2& operator*=(float d) { x *= d; y *= d; return *this; }
    constexpr Vector2& operator/=(float d) { x /= d; y /= d; return *this; }

    static constexpr float Dot(Vector2 a, Vector2 b) { return a.x * b.x + a.y * b.y; }
    static float Distance(Vector2 a, Vector2 b);
    static Vector2 Lerp(Vector2 a, Vector2 b, float t);
    // t is not limited, so values outside 0..1 extrapolate: from (0, 0) to (10, 0), t = 1.5 gives
    // (15, 0).
    static constexpr Vector2 LerpUnclamped(Vector2 a, Vector2 b, float t) {
        return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
    }
    static Vector2 MoveTowards(Vector2 current, Vector2 target, float maxDistanceDelta);
    static Vector2 ClampMagnitude(Vector2 vector, float maxLength);
    static Vector2 Reflect(Vector2 inDirection, Vector2 inNormal);
    // Rotated 90 degrees counter-clockwise.
    static constexpr Vector2 Perpendicular(Vector2 v) { return {-v.y, v.x}; }
    // Unsigned angle in degrees, 0..180; 0 if either vector is (almost) zero.
    static float Angle(Vector2 from, Vector2 to);
    // Positive when to is counter-clockwise from from.
    static float SignedAngle(Vector2 from, Vector2 to);
    static constexpr Vector2 Scale(Vector2 a, Vector2 b) { return {a.x * b.x, a.y * b.y}; }
    void Scale(Vector2 s) { x *= s.x; y *= s.y; }
    static Vector2 Min(Vector2 a, Vector2 b);
    static Vector2 Max(Vector2 a, Vector2 b);
    static Vector2 SmoothDamp(Vector2 current, Vector2 target, Vector2& currentVelocity, float smoothTime,
                              float maxSpeed, float deltaTime);
};

inline constexpr Vector2 Vector2::zero{0.0f, 0.0f};
inline constexpr Vector2 Vector2::one{1.0f, 1.0f};
inline constexpr Vector2 Vector2::up{0.0f, 1.0f};
inline constexpr Vector2 Vector2::down{0.0f, -1.0f};
inline constexpr Vector2 Vector2::left{-1.0f, 0.0f};
inline constexpr Vector2 Vector2::right{1.0f, 0.0f};
inline constexpr Vector2 Vector2::positiveInfinity{__builtin_huge_valf(), __builtin_huge_valf()};
inline constexpr Vector2 Vector2::negativeInfinity{-__builtin_huge_valf(), -__builtin_huge_valf()};

constexpr Vector2 operator+(Vector2 a, Vector2 b) { return {a.x + b.x, a.y + b.y}; }
constexpr Vector2 operator-(Vector2 a, Vector2 b) { return {a.x - b.x, a.y - b.y}; }
constexpr Vector2 operator-(Vector2 a) { return {-a.x, -a.y}; }
// Component by component, not a dot product: (2, 3) * (4, 5) is (8, 15), while Dot gives 23.
constexpr Vector2 operator*(Vector2 a, Vector2 b) { return {a.x * b.x, a.y * b.y}; }
constexpr Vector2 operator/(Vector2 a, Vector2 b) { return {a.x / b.x, a.y / b.y}; }
constexpr Vector2 operator*(Vector2 a, float d) { return {a.x * d, a.y * d}; }
constexpr Vector2 operator*(float d, Vector2 a) { return {a.x * d, a.y * d}; }
constexpr Vector2 operator/(Vector2 a, float d) { return {a.x / d, a.y / d}; }
// Not transitive: with points 0.000008 apart on a line, neighbours are equal (6.4e-11) but the
// first and third are not (2.56e-10). A difference that is NaN, such as infinity minus infinity,
// makes the test false, so use Equals to test against positiveInfinity.
constexpr bool operator==(Vector2 a, Vector2 b) {
    float dx = a.x - b.x, dy = a.y - b.y;
    return dx * dx + dy * dy < 9.99999944e-11f;
}
// The negation of ==, so exactly one of the two holds for any pair, NaN included.
constexpr bool operator!=(Vector2 a, Vector2 b) { return !(a == b); }

}  // namespace hs
