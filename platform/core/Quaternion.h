#pragma once

#include "platform/core/Vector3.h"

namespace hs {

// Rotations in the engine's convention: left-handed, Y up, Z forward. A
// positive angle about an axis turns clockwise when looking along the axis,
// so a positive rotation about X pitches forward down and one about Y turns
// forward to the right. Euler angles are degrees applied Z, then X, then Y.
struct Quaternion {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 1.0f;  // identity, so an unset rotation is a rotation

    static constexpr float kEpsilon = 0.000001f;

    constexpr Quaternion() = default;
    constexpr Quaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

    static const Quaternion identity;

    // Throws ArgumentOutOfRangeException outside 0..3.
    float& operator[](int index);
    float operator[](int index) const;
    void Set(float newX, float newY, float newZ, float newW) { x = newX; y = newY; z = newZ; w = newW; }

    // Each angle in [0, 360). Near a pitch of +-90 degrees z is 0 and y takes
    // the whole turn about the vertical.
    Vector3 eulerAngles() const;
    void SetEulerAngles(Vector3 angles) { *this = Euler(angles); }
    Quaternion normalized() const { return Normalize(*this); }
    void Normalize() { *this = Normalize(*this); }
    // Angle in degrees (0..360) and unit axis; the identity gives 0 about +X.
    void ToAngleAxis(float& angle, Vector3& axis) const;
    void SetLookRotation(Vector3 view, Vector3 up = Vector3::up) { *this = LookRotation(view, up); }
    void SetFromToRotation(Vector3 fromDirection, Vector3 toDirection) {
        *this = FromToRotation(fromDirection, toDirection);
    }

    // Exact comparison; == treats rotations within kEpsilon of dot 1 as equal.
    constexpr bool Equals(const Quaternion& o) const { return x == o.x && y == o.y && z == o.z && w == o.w; }

    static Quaternion Euler(float x, float y, float z);
    static Quaternion Euler(Vector3 euler) { return Euler(euler.x, euler.y, euler.z); }
    // A zero axis gives the identity.
    static Quaternion AngleAxis(float angle, Vector3 axis);
    // Rotation whose forward is forward and whose up is as close to up as
    // possible. A zero forward gives the identity; an up parallel to forward
    // turns Z onto forward by the shortest arc.
    static Quaternion LookRotation(Vector3 forward, Vector3 up = Vector3::up);
    // Shortest-arc rotation taking fromDirection onto toDirection (identity when
    // either is zero; a half turn about some perpendicular when opposite).
    static Quaternion FromToRotation(Vector3 fromDirection, Vector3 toDirection);
    // t is clamped to 0..1; both take the shorter way round.
    static Quaternion Slerp(Quaternion a, Quaternion b, float t);
    static Quaternion SlerpUnclamped(Quaternion a, Quaternion b, float t);
    static Quaternion Lerp(Quaternion a, Quaternion b, float t);
    static Quaternion LerpUnclamped(Quaternion a, Quaternion b, float t);
    // Steps from towards to by at most maxDegreesDelta (a negative value turns away).
    static Quaternion RotateTowards(Quaternion from, Quaternion to, float maxDegreesDelta);
    static Quaternion Inverse(Quaternion rotation);
    // Angle in degrees between two rotations, 0..180.
    static float Angle(Quaternion a, Quaternion b);
    static constexpr float Dot(Quaternion a, Quaternion b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
    // A zero quaternion gives the identity.
    static Quaternion Normalize(Quaternion q);
};

inline constexpr Quaternion Quaternion::identity{0.0f, 0.0f, 0.0f, 1.0f};

// lhs * rhs applies rhs first, then lhs.
constexpr Quaternion operator*(Quaternion lhs, Quaternion rhs) {
    return {lhs.w * rhs.x + lhs.x * rhs.w + lhs.y * rhs.z - lhs.z * rhs.y,
            lhs.w * rhs.y + lhs.y * rhs.w + lhs.z * rhs.x - lhs.x * rhs.z,
            lhs.w * rhs.z + lhs.z * rhs.w + lhs.x * rhs.y - lhs.y * rhs.x,
            lhs.w * rhs.w - lhs.x * rhs.x - lhs.y * rhs.y - lhs.z * rhs.z};
}
Vector3 operator*(Quaternion rotation, Vector3 point);
inline Quaternion& operator*=(Quaternion& lhs, Quaternion rhs) { return lhs = lhs * rhs; }
constexpr bool operator==(Quaternion a, Quaternion b) { return Quaternion::Dot(a, b) > 1.0f - Quaternion::kEpsilon; }
constexpr bool operator!=(Quaternion a, Quaternion b) { return !(a == b); }

}  // namespace hs
