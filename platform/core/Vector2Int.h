/*
 * Defines a pair of ints with componentwise arithmetic, for values that must stay whole. A value
 * passes into float code through the implicit conversion to Vector2 and comes back through
 * FloorToInt, CeilToInt or RoundToInt, so the caller has to choose the rounding. The fields are
 * public, start at zero and carry no invariant. Sums and products are plain int, so callers must
 * keep results within its range.
 */
#pragma once

#include <cmath>

#include "platform/core/Mathf.h"
#include "platform/core/Vector2.h"

namespace hs {

struct Vector2Int {
    int x = 0;
    int y = 0;

    constexpr Vector2Int() = default;
    constexpr Vector2Int(int x_, int y_) : x(x_), y(y_) {}
    // Widening is implicit, narrowing goes through the rounding helpers.
    constexpr operator Vector2() const { return {static_cast<float>(x), static_cast<float>(y)}; }

    // Declared const here and defined below the struct, because a constexpr member of this type
    // would need the type to be complete.
    static const Vector2Int zero;
    static const Vector2Int one;
    static const Vector2Int up;
    static const Vector2Int down;
    static const Vector2Int left;
    static const Vector2Int right;

    // Throws ArgumentOutOfRangeException outside 0..1.
    int& operator[](int index);
    // Returns a copy, so a const vector can be read by index but not written.
    int operator[](int index) const;
    void Set(int newX, int newY) { x = newX; y = newY; }

    // The squares are summed in int before the cast, so with a 32-bit int both components must
    // stay within 32767 of zero. (3, 4) gives 9 + 16 = 25, then 5.
    float magnitude() const { return std::sqrt(static_cast<float>(x * x + y * y)); }
    // Skips the root and stays exact, which suits comparing distances: test against the squared
    // radius, 25 for a radius of 5.
    constexpr int sqrMagnitude() const { return x * x + y * y; }
    static float Distance(Vector2Int a, Vector2Int b) { return Vector2Int(a.x - b.x, a.y - b.y).magnitude(); }
    static constexpr Vector2Int Min(Vector2Int a, Vector2Int b) { return {Mathf::Min(a.x, b.x), Mathf::Min(a.y, b.y)}; }
    static constexpr Vector2Int Max(Vector2Int a, Vector2Int b) { return {Mathf::Max(a.x, b.x), Mathf::Max(a.y, b.y)}; }
    static constexpr Vector2Int Scale(Vector2Int a, Vector2Int b) { return {a.x * b.x, a.y * b.y}; }
    // Both corners are inclusive and each axis is limited on its own: (7, -2) in (0, 0)..(5, 5)
    // becomes (5, 0).
    void Clamp(Vector2Int min, Vector2Int max) { x = Mathf::Clamp(x, min.x, max.x); y = Mathf::Clamp(y, min.y, max.y); }
    // Rounds down for negatives too: -1.5 becomes -2, while the integer division -3 / 2 gives -1.
    static Vector2Int FloorToInt(Vector2 v) { return {Mathf::FloorToInt(v.x), Mathf::FloorToInt(v.y)}; }
    static Vector2Int CeilToInt(Vector2 v) { return {Mathf::CeilToInt(v.x), Mathf::CeilToInt(v.y)}; }
    static Vector2Int RoundToInt(Vector2 v) { return {Mathf::RoundToInt(v.x), Mathf::RoundToInt(v.y)}; }

    constexpr Vector2Int& operator+=(Vector2Int b) { x += b.x; y += b.y; return *this; }
    constexpr Vector2Int& operator-=(Vector2Int b) { x -= b.x; y -= b.y; return *this; }
    constexpr Vector2Int& operator*=(int d) { x *= d; y *= d; return *this; }

    friend constexpr Vector2Int operator+(Vector2Int a, Vector2Int b) { return {a.x + b.x, a.y + b.y}; }
    friend constexpr Vector2Int operator-(Vector2Int a, Vector2Int b) { return {a.x - b.x, a.y - b.y}; }
    friend constexpr Vector2Int operator-(Vector2Int a) { return {-a.x, -a.y}; }
    // Multiplies componentwise like Scale, so it is not a dot product: (2, 3) * (4, 5) is (8, 15).
    friend constexpr Vector2Int operator*(Vector2Int a, Vector2Int b) { return {a.x * b.x, a.y * b.y}; }
    friend constexpr Vector2Int operator*(Vector2Int a, int d) { return {a.x * d, a.y * d}; }
    friend constexpr Vector2Int operator*(int d, Vector2Int a) { return {a.x * d, a.y * d}; }
    // Integer division, truncating towards zero.
    friend constexpr Vector2Int operator/(Vector2Int a, int d) { return {a.x / d, a.y / d}; }
    friend constexpr bool operator==(Vector2Int a, Vector2Int b) { return a.x == b.x && a.y == b.y; }
    friend constexpr bool operator!=(Vector2Int a, Vector2Int b) { return !(a == b); }
};

// Being inline, these can be defined in a header included by many sources; being constexpr, they
// are ready before any dynamic initialization runs.
inline constexpr Vector2Int Vector2Int::zero{0, 0};
inline constexpr Vector2Int Vector2Int::one{1, 1};
inline constexpr Vector2Int Vector2Int::up{0, 1};
inline constexpr Vector2Int Vector2Int::down{0, -1};
inline constexpr Vector2Int Vector2Int::left{-1, 0};
inline constexpr Vector2Int Vector2Int::right{1, 0};

}  // namespace hs
