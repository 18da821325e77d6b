/*
 * Implements rotations as quaternions: conversion to and from Euler angles, axis and angle, and
 * direction vectors, plus interpolation and rotating a point. LookRotation builds an orthonormal
 * basis and hands it to FromBasis, or falls back to FromToRotation when up gives no usable side
 * axis. Interpolation and basis conversion end in Normalize, which keeps rounding from building up
 * and turns a zero quaternion into the identity. A quaternion and its negation are the same
 * rotation, which is why several methods look at the sign of the dot product.
 */
#include "platform/core/Quaternion.h"

#include <cmath>

#include "platform/core/MathDetail.h"

namespace hs {

namespace {

// Index order 0..3 is x, y, z, w, the same as the constructor's.
constexpr float Quaternion::*const kFields[] = {&Quaternion::x, &Quaternion::y, &Quaternion::z, &Quaternion::w};

// Degrees in [0, 360), computed from radians in double.
float WrapDegrees(double radians) {
    double degrees = radians * (180.0 / 3.14159265358979323846);
    degrees = std::fmod(degrees, 360.0);
    // fmod keeps the sign of its input, so -30 stays -30 here and becomes 330.
    if (degrees < 0.0) degrees += 360.0;
    float result = static_cast<float>(degrees);
    // A tiny negative angle such as -1e-9 becomes 359.999999999 in double, which rounds to 360 in
    // float and would break the half-open range.
    return result >= 360.0f ? 0.0f : result;
}

// Rotation from an orthonormal basis (the columns of the rotation matrix).
Quaternion FromBasis(Vector3 right, Vector3 up, Vector3 forward) {
    float m00 = right.x, m10 = right.y, m20 = right.z;
    float m01 = up.x, m11 = up.y, m21 = up.z;
    float m02 = forward.x, m12 = forward.y, m22 = forward.z;
    float trace = m00 + m11 + m22;
    Quaternion q;
    // Each branch takes the root for a component that is large, so the division by s (four times
    // that component) stays well conditioned. The identity has trace 3, s = 4 and w = 1; a half
    // turn about Y has trace -1, takes the m11 branch with s = 4 and gives y = 1.
    if (trace > 0.0f) {
        float s = std::sqrt(trace + 1.0f) * 2.0f;
        q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
    } else if (m00 > m11 && m00 > m22) {
        float s = std::sqrt(1.0f + m00 - m11 - m22) * 2.0f;
        q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
    } else if (m11 > m22) {
        float s = std::sqrt(1.0f + m11 - m00 - m22) * 2.0f;
        q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
    } else {
        float s = std::sqrt(1.0f + m22 - m00 - m11) * 2.0f;
        q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
    }
    return Quaternion::Normalize(q);
}

}  // namespace

float& Quaternion::operator[](int index) { return detail::Component(*this, kFields, index, "Quaternion"); }
float Quaternion::operator[](int index) const { return detail::Component(*this, kFields, index, "Quaternion"); }

Quaternion Quaternion::Euler(float ex, float ey, float ez) {
    float hx = ex * Mathf::Deg2Rad * 0.5f, hy = ey * Mathf::Deg2Rad * 0.5f, hz = ez * Mathf::Deg2Rad * 0.5f;
    Quaternion qx(std::sin(hx), 0.0f, 0.0f, std::cos(hx));
    Quaternion qy(0.0f, std::sin(hy), 0.0f, std::cos(hy));
    Quaternion qz(0.0f, 0.0f, std::sin(hz), std::cos(hz));
    // This order must match the matrix that eulerAngles() takes apart, or the angles would not
    // convert back.
    return qy * qx * qz;
}

Vector3 Quaternion::eulerAngles() const {
    // Rotation matrix entries in double; R = Ry * Rx * Rz gives
    // R12 = -sin x, R02 = sin y cos x, R22 = cos y cos x, R10 = cos x sin z, R11 = cos x cos z.
    double qx = x, qy = y, qz = z, qw = w;
    double norm = qx * qx + qy * qy + qz * qz + qw * qw;
    if (norm <= 0.0) return Vector3::zero;
    // Dividing by the squared length makes the matrix right for quaternions that are not of unit
    // length.
    double s = 2.0 / norm;
    double r00 = 1.0 - s * (qy * qy + qz * qz);
    double r02 = s * (qx * qz + qy * qw);
    double r10 = s * (qx * qy + qz * qw);
    double r11 = 1.0 - s * (qx * qx + qz * qz);
    double r12 = s * (qy * qz - qx * qw);
    double r20 = s * (qx * qz - qy * qw);
    double r22 = 1.0 - s * (qx * qx + qy * qy);

    double cosX = std::sqrt(r02 * r02 + r22 * r22);
    // cosX is never negative, so pitch comes out in -90..90 before wrapping; looking up by 30
    // degrees is reported as 330.
    double pitch = std::atan2(-r12, cosX);
    double yaw, roll;
    // Within about 0.03 degrees of straight up or down, float noise in the
    // tiny entries would swing yaw and roll wildly; fold roll into yaw there.
    if (cosX > 5e-4) {
        yaw = std::atan2(r02, r22);
        roll = std::atan2(r10, r11);
    } else {
        // Looking straight up or down: only y - z (or y + z) is defined.
        yaw = std::atan2(-r20, r00);
        // With roll 0 the matrix has R00 = cos y and R20 = -sin y, which is what the yaw above is
        // read from.
        roll = 0.0;
    }
    return {WrapDegrees(pitch), WrapDegrees(yaw), WrapDegrees(roll)};
}

Quaternion Quaternion::AngleAxis(float angle, Vector3 axis) {
    float mag = axis.magnitude();
    if (mag < Vector3::kEpsilon) return identity;
    float half = angle * Mathf::Deg2Rad * 0.5f;
    // Dividing by the length here normalises the axis, so callers may pass one of any length.
    Vector3 a = axis * (std::sin(half) / mag);
    return {a.x, a.y, a.z, std::cos(half)};
}

void Quaternion::ToAngleAxis(float& angle, Vector3& axis) const {
    Quaternion q = Normalize(*this);
    // Rounding can push w just past 1, where acos would return NaN.
    float cw = Mathf::Clamp(q.w, -1.0f, 1.0f);
    angle = 2.0f * std::acos(cw) * Mathf::Rad2Deg;
    float s = std::sqrt(Mathf::Max(0.0f, 1.0f - cw * cw));
    // s is the sine of half the angle. Near 0 the axis is undefined and the division below would
    // blow up. A w of -1, a full turn, also ends here and is reported as 0.
    if (s < 1e-6f) {
        axis = Vector3::right;
        angle = 0.0f;
        return;
    }
    axis = Vector3(q.x / s, q.y / s, q.z / s).normalized();
}

Quaternion Quaternion::LookRotation(Vector3 forward, Vector3 up) {
    Vector3 f = forward.normalized();
    if (f == Vector3::zero) return identity;
    Vector3 right = Vector3::Cross(up, f);
    // Catches a zero up as well as one parallel to forward.
    if (right.sqrMagnitude() < 1e-12f) return FromToRotation(Vector3::forward, f);
    right = right.normalized();
    // up need not be perpendicular to forward, so it is rebuilt from the other two axes; they are
    // perpendicular unit vectors, so the result needs no normalising.
    Vector3 trueUp = Vector3::Cross(f, right);
    return FromBasis(right, trueUp, f);
}

Quaternion Quaternion::FromToRotation(Vector3 fromDirection, Vector3 toDirection) {
    Vector3 from = fromDirection.normalized(), to = toDirection.normalized();
    if (from == Vector3::zero || to == Vector3::zero) return identity;
    float dot = Vector3::Dot(from, to);
    if (dot >= 1.0f - 1e-7f) return identity;
    // For opposite directions the cross product and 1 + dot both vanish, so a perpendicular axis
    // is chosen by hand. Crossing with right fails when from lies along X, hence the second try
    // with up.
    if (dot <= -1.0f + 1e-6f) {
        Vector3 axis = Vector3::Cross(from, Vector3::right);
        if (axis.sqrMagnitude() < 1e-6f) axis = Vector3::Cross(from, Vector3::up);
        return AngleAxis(180.0f, axis);
    }
    // Half-way quaternion: (cross, 1 + dot) normalised has half the angle.
    Vector3 c = Vector3::Cross(from, to);
    // From +X to +Y the cross is (0, 0, 1) and dot is 0, giving (0, 0, 1, 1) before normalising:
    // 90 degrees about Z.
    return Normalize(Quaternion(c.x, c.y, c.z, 1.0f + dot));
}

Quaternion Quaternion::Slerp(Quaternion a, Quaternion b, float t) { return SlerpUnclamped(a, b, Mathf::Clamp01(t)); }

Quaternion Quaternion::SlerpUnclamped(Quaternion a, Quaternion b, float t) {
    float dot = Dot(a, b);
    // Negating b keeps its rotation but makes the path the shorter of the two arcs.
    if (dot < 0.0f) {
        b = {-b.x, -b.y, -b.z, -b.w};
        dot = -dot;
    }
    float wa, wb;
    // sinTheta goes to 0 as the inputs meet, so the weights below would end up as 0 / 0.
    if (dot > 0.9995f) {
        // Nearly the same rotation: the arc is a line.
        wa = 1.0f - t;
        wb = t;
    } else {
        float theta = std::acos(Mathf::Min(dot, 1.0f));
        float sinTheta = std::sin(theta);
        wa = std::sin((1.0f - t) * theta) / sinTheta;
        wb = std::sin(t * theta) / sinTheta;
    }
    return Normalize({a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb});
}

Quaternion Quaternion::Lerp(Quaternion a, Quaternion b, float t) { return LerpUnclamped(a, b, Mathf::Clamp01(t)); }

// Blends along the chord and normalises, so it follows the same arc as SlerpUnclamped but not at
// constant speed.
Quaternion Quaternion::LerpUnclamped(Quaternion a, Quaternion b, float t) {
    float sign = Dot(a, b) < 0.0f ? -1.0f : 1.0f;
    float wa = 1.0f - t, wb = t * sign;
    return Normalize({a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb});
}

Quaternion Quaternion::RotateTowards(Quaternion from, Quaternion to, float maxDegreesDelta) {
    float angle = Angle(from, to);
    // Angle returns exactly 0 for nearly equal rotations, which makes this test reliable and
    // avoids dividing by zero.
    if (angle == 0.0f) return to;
    // With 90 degrees to go and a limit of 30, t is 1/3. The unclamped form is needed so that a
    // negative limit gives a negative t.
    return SlerpUnclamped(from, to, Mathf::Min(1.0f, maxDegreesDelta / angle));
}

// The conjugate divided by the squared length, which is a true inverse for non-unit quaternions
// too.
Quaternion Quaternion::Inverse(Quaternion rotation) {
    float norm = Dot(rotation, rotation);
    if (norm <= 0.0f) return identity;
    return {-rotation.x / norm, -rotation.y / norm, -rotation.z / norm, rotation.w / norm};
}

float Quaternion::Angle(Quaternion a, Quaternion b) {
    float dot = Mathf::Min(Mathf::Abs(Dot(a, b)), 1.0f);
    // The cut-off makes rotations less than about 0.16 degrees apart count as equal, so
    // RotateTowards jumps the last bit to its target.
    return dot > 1.0f - kEpsilon ? 0.0f : std::acos(dot) * 2.0f * Mathf::Rad2Deg;
}

Quaternion Quaternion::Normalize(Quaternion q) {
    float mag = std::sqrt(Dot(q, q));
    if (mag < Mathf::Epsilon) return identity;
    return {q.x / mag, q.y / mag, q.z / mag, q.w / mag};
}

// Expands the rotation matrix without dividing by the length, so rotation must be a unit
// quaternion or the point can come out distorted. For 90 degrees about Y, yy and wy are both 1 and
// (0, 0, 1) goes to (1, 0, 0).
Vector3 operator*(Quaternion rotation, Vector3 point) {
    float x2 = rotation.x * 2.0f, y2 = rotation.y * 2.0f, z2 = rotation.z * 2.0f;
    float xx = rotation.x * x2, yy = rotation.y * y2, zz = rotation.z * z2;
    float xy = rotation.x * y2, xz = rotation.x * z2, yz = rotation.y * z2;
    float wx = rotation.w * x2, wy = rotation.w * y2, wz = rotation.w * z2;
    return {(1.0f - (yy + zz)) * point.x + (xy - wz) * point.y + (xz + wy) * point.z,
            (xy + wz) * point.x + (1.0f - (xx + zz)) * point.y + (yz - wx) * point.z,
            (xz - wy) * point.x + (yz + wx) * point.y + (1.0f - (xx + yy)) * point.z};
}

}  // namespace hs
