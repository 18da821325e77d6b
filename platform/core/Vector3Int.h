/*
 * Defines three ints with componentwise arithmetic, the whole-number counterpart of Vector3 with
 * the same axis directions. Conversion to Vector3 happens implicitly, while the way back is an
 * explicit choice between rounding down, up or to nearest. Comparison and arithmetic are done in
 * int, so they are exact as long as results fit, and staying within range is left to the caller.
 */
#pragma once

#include <cmath>

#include "platform/core/Mathf.h"
#include "platform/core/Vector3.h"

namespace hs {

struct Vector3Int {
    int x = 0;
    int y = 0;
    int z = 0;

    constexpr Vector3Int() = default;
    // The default z lets a two-value list make a point in the z = 0 plane.
    constexpr Vector3Int(int x_, int y_, int z_ = 0) : x(x_), y(y_), z(z_) {}
    // Widening is implicit, narrowing goes through the rounding helpers.
    constexpr operator Vector3() const {
        // A float holds whole numbers exactly up to 16777216; beyond that neighbours can merge, as
        // 16777217 becomes 16777216.
        return {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)};
    }

    // These constants get their values after the struct, where the type is complete.
    static const Vector3Int zero;
    static const Vector3Int one;
    static const Vector3Int up;
    static const Vector3Int down;
    static const Vector3Int left;
    static const Vector3Int right;
    static const Vector3Int forward;
    static const Vector3Int back;

    // Throws ArgumentOutOfRangeException outside 0..2.
    int& operator[](int index);
    int operator[](int index) const;
    void Set(int newX, int newY, int newZ) { x = newX; y = newY; z = newZ; }

    // The sum is formed in int before the cast, so with a 32-bit int and all three components
    // equally large, the limit is 26754 each. (1, 2, 2) gives 9, then 3.
    float magnitude() const { return std::sqrt(static_cast<float>(x * x + y * y + z * z)); }
    // Has the same range limit as magnitude but no rounding, so it can be compared exactly with a
    // squared radius.
    constexpr int sqrMagnitude() const { return x * x + y * y + z * z; }
    // Subtracts in int first, so the differences must satisfy magnitude's limit, not the positions
    // themselves.
    static float Distance(Vector3Int a, Vector3Int b) { return Vector3Int(a.x - b.x, a.y - b.y, a.z - b.z).magnitude(); }
    static constexpr Vector3Int Min(Vector3Int a, Vector3Int b) {
        return {Mathf::Min(a.x, b.x), Mathf::Min(a.y, b.y), Mathf::Min(a.z, b.z)};
    }
    static constexpr Vector3Int Max(Vector3Int a, Vector3Int b) {
        return {Mathf::Max(a.x, b.x), Mathf::Max(a.y, b.y), Mathf::Max(a.z, b.z)};
    }
    static constexpr Vector3Int Scale(Vector3Int a, Vector3Int b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
    // Limits the point to a box whose corners both belong to it. For a grid of size 10 the upper
    // corner is therefore 9 on each axis.
    void Clamp(Vector3Int min, Vector3Int max) {
        x = Mathf::Clamp(x, min.x, max.x);
        y = Mathf::Clamp(y, min.y, max.y);
        z = Mathf::Clamp(z, min.z, max.z);
    }
    // Going down on each axis keeps cells the same size across zero: -0.5 lands in cell -1, where
    // a plain cast would put it in cell 0 with 0.5.
    static Vector3Int FloorToInt(Vector3 v) { return {Mathf::FloorToInt(v.x), Mathf::FloorToInt(v.y), Mathf::FloorToInt(v.z)}; }
    static Vector3Int CeilToInt(Vector3 v) { return {Mathf::CeilToInt(v.x), Mathf::CeilToInt(v.y), Mathf::CeilToInt(v.z)}; }
    static Vector3Int RoundToInt(Vector3 v) { return {Mathf::RoundToInt(v.x), Mathf::RoundToInt(v.y), Mathf::RoundToInt(v.z)}; }

    constexpr Vector3Int& operator+=(Vector3Int b) { x += b.x; y += b.y; z += b.z; return *this; }
    constexpr Vector3Int& operator-=(Vector3Int b) { x -= b.x; y -= b.y; z -= b.z; return *this; }
    constexpr Vector3Int& operator*=(int d) { x *= d; y *= d; z *= d; return *this; }

    friend constexpr Vector3Int operator+(Vector3Int a, Vector3Int b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
    friend constexpr Vector3Int operator-(Vector3Int a, Vector3Int b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
    friend constexpr Vector3Int operator-(Vector3Int a) { return {-a.x, -a.y, -a.z}; }
    // Componentwise, the same result as Scale: (1, 2, 3) * (4, 5, 6) is (4, 10, 18).
    friend constexpr Vector3Int operator*(Vector3Int a, Vector3Int b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
    friend constexpr Vector3Int operator*(Vector3Int a, int d) { return {a.x * d, a.y * d, a.z * d}; }
    friend constexpr Vector3Int operator*(int d, Vector3Int a) { return {a.x * d, a.y * d, a.z * d}; }
    // Integer division, truncating towards zero.
    friend constexpr Vector3Int operator/(Vector3Int a, int d) { return {a.x / d, a.y / d, a.z / d}; }
    // Exact on all three axes, unlike Vector3's == with its tolerance.
    friend constexpr bool operator==(Vector3Int a, Vector3Int b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
    friend constexpr bool operator!=(Vector3Int a, Vector3Int b) { return !(a == b); }
};

inline constexpr Vector3Int Vector3Int::zero{0, 0, 0};
inline constexpr Vector3Int Vector3Int::one{1, 1, 1};
inline constexpr Vector3Int Vector3Int::up{0, 1, 0};
inline constexpr Vector3Int Vector3Int::down{0, -1, 0};
inline constexpr Vector3Int Vector3Int::left{-1, 0, 0};
inline constexpr Vector3Int Vector3Int::right{1, 0, 0};
// Matches Vector3::forward after conversion, so both types agree on which way z points.
inline constexpr Vector3Int Vector3Int::forward{0, 0, 1};
inline constexpr Vector3Int Vector3Int::back{0, 0, -1};

}  // namespace hs
