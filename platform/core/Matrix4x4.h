#pragma once

#include <array>
#include <bit>

#include "platform/core/Quaternion.h"
#include "platform/core/Vector3.h"
#include "platform/core/Vector4.h"

namespace hs {

// Column vectors (M * p), stored column by column; mRC is row R, column C.
// Default-constructed it is all zeros, like the engine's; use identity.
struct Matrix4x4 {
    float m00 = 0, m10 = 0, m20 = 0, m30 = 0;
    float m01 = 0, m11 = 0, m21 = 0, m31 = 0;
    float m02 = 0, m12 = 0, m22 = 0, m32 = 0;
    float m03 = 0, m13 = 0, m23 = 0, m33 = 0;

    constexpr Matrix4x4() = default;
    // From four columns.
    constexpr Matrix4x4(Vector4 column0, Vector4 column1, Vector4 column2, Vector4 column3)
        : m00(column0.x), m10(column0.y), m20(column0.z), m30(column0.w),
          m01(column1.x), m11(column1.y), m21(column1.z), m31(column1.w),
          m02(column2.x), m12(column2.y), m22(column2.z), m32(column2.w),
          m03(column3.x), m13(column3.y), m23(column3.z), m33(column3.w) {}

    static const Matrix4x4 zero;
    static const Matrix4x4 identity;

    // m(row, column); both 0..3, else ArgumentOutOfRangeException.
    float& operator()(int row, int column);
    float operator()(int row, int column) const;
    // Column-major index 0..15 (index = row + column * 4).
    float& operator[](int index);
    float operator[](int index) const;

    Vector4 GetColumn(int index) const;
    Vector4 GetRow(int index) const;
    void SetColumn(int index, Vector4 column);
    void SetRow(int index, Vector4 row);
    Vector3 GetPosition() const { return {m03, m13, m23}; }

    // All zeros when the matrix is singular.
    Matrix4x4 inverse() const;
    Matrix4x4 transpose() const;
    float determinant() const;
    bool isIdentity() const;
    // For a TRS matrix: the rotation and the scale it was built from (a
    // mirrored matrix reports a negative x scale).
    Quaternion rotation() const;
    Vector3 lossyScale() const;
    // True when the upper 3x3 is a rotation times a scale with no zero axis.
    bool ValidTRS() const;
    void SetTRS(Vector3 pos, Quaternion q, Vector3 s) { *this = TRS(pos, q, s); }

    // With the perspective divide.
    Vector3 MultiplyPoint(Vector3 point) const;
    // Affine only: ignores the bottom row.
    Vector3 MultiplyPoint3x4(Vector3 point) const;
    // Ignores the translation.
    Vector3 MultiplyVector(Vector3 vector) const;

    // Exact comparison, element by element (== is the same).
    constexpr bool Equals(const Matrix4x4& o) const { return Elements() == o.Elements(); }
    // Column-major copy of the sixteen elements.
    constexpr std::array<float, 16> Elements() const { return std::bit_cast<std::array<float, 16>>(*this); }

    static Matrix4x4 TRS(Vector3 pos, Quaternion q, Vector3 s);
    static Matrix4x4 Translate(Vector3 vector);
    static Matrix4x4 Rotate(Quaternion q);
    static Matrix4x4 Scale(Vector3 vector);
    static Matrix4x4 Inverse(const Matrix4x4& m) { return m.inverse(); }
    static Matrix4x4 Transpose(const Matrix4x4& m) { return m.transpose(); }
    // Clip-space projection with depth in -1..1; fov is vertical, in degrees.
    static Matrix4x4 Perspective(float fov, float aspect, float zNear, float zFar);
    static Matrix4x4 Ortho(float left, float right, float bottom, float top, float zNear, float zFar);
    // Places an object at from with its forward towards to (the object's own
    // transform, not a view matrix).
    static Matrix4x4 LookAt(Vector3 from, Vector3 to, Vector3 up);
};

inline constexpr Matrix4x4 Matrix4x4::zero{};
inline constexpr Matrix4x4 Matrix4x4::identity{Vector4(1, 0, 0, 0), Vector4(0, 1, 0, 0), Vector4(0, 0, 1, 0),
                                                Vector4(0, 0, 0, 1)};

Matrix4x4 operator*(const Matrix4x4& lhs, const Matrix4x4& rhs);
Vector4 operator*(const Matrix4x4& lhs, Vector4 vector);
inline bool operator==(const Matrix4x4& a, const Matrix4x4& b) { return a.Equals(b); }
inline bool operator!=(const Matrix4x4& a, const Matrix4x4& b) { return !a.Equals(b); }

}  // namespace hs
