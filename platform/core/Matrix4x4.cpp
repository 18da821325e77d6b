/*
 * Implements 4x4 float matrix maths for column vectors: element access, inversion, splitting a
 * transform into rotation and scale, and builders for transforms and projections. Row and column
 * access goes through CheckedIndex into a table of member pointers whose order matches the array
 * Elements() returns, so inverse() can write Invert's results straight back by index. Translate,
 * Rotate, Scale and LookAt are all special cases of TRS. rotation() and lossyScale() read the
 * columns TRS wrote, and both rely on the convention that a mirror lies on x.
 */
#include "platform/core/Matrix4x4.h"

#include <cmath>

#include "platform/core/MathDetail.h"

namespace hs {

namespace {

// Column-major, index = row + column * 4.
constexpr float Matrix4x4::*const kFields[] = {
    &Matrix4x4::m00, &Matrix4x4::m10, &Matrix4x4::m20, &Matrix4x4::m30,
    &Matrix4x4::m01, &Matrix4x4::m11, &Matrix4x4::m21, &Matrix4x4::m31,
    &Matrix4x4::m02, &Matrix4x4::m12, &Matrix4x4::m22, &Matrix4x4::m32,
    &Matrix4x4::m03, &Matrix4x4::m13, &Matrix4x4::m23, &Matrix4x4::m33};

// Row 1, column 2 gives 1 + 2 * 4 = 9, the slot of m12. Row and column are checked separately
// because a bad pair can still land inside the table: row 4, column 0 would give 4 and silently
// hit m01.
int CheckedIndex(int row, int column) {
    if (row < 0 || row > 3 || column < 0 || column > 3) detail::ThrowBadIndex("Matrix4x4");
    return row + column * 4;
}

}  // namespace

float& Matrix4x4::operator()(int row, int column) { return this->*kFields[CheckedIndex(row, column)]; }
float Matrix4x4::operator()(int row, int column) const { return this->*kFields[CheckedIndex(row, column)]; }
float& Matrix4x4::operator[](int index) { return detail::Component(*this, kFields, index, "Matrix4x4"); }
float Matrix4x4::operator[](int index) const { return detail::Component(*this, kFields, index, "Matrix4x4"); }

Vector4 Matrix4x4::GetColumn(int index) const {
    const Matrix4x4& m = *this;
    return {m(0, index), m(1, index), m(2, index), m(3, index)};
}

Vector4 Matrix4x4::GetRow(int index) const {
    const Matrix4x4& m = *this;
    return {m(index, 0), m(index, 1), m(index, 2), m(index, 3)};
}

// A bad index throws on the first pass, before any element is written, so the matrix is never left
// half changed.
void Matrix4x4::SetColumn(int index, Vector4 column) {
    for (int row = 0; row < 4; ++row) (*this)(row, index) = column[row];
}

void Matrix4x4::SetRow(int index, Vector4 row) {
    for (int column = 0; column < 4; ++column) (*this)(index, column) = row[column];
}

// Fills a separate matrix, since swapping in place with this loop would overwrite elements that
// are still to be read.
Matrix4x4 Matrix4x4::transpose() const {
    Matrix4x4 t;
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column) t(column, row) = (*this)(row, column);
    return t;
}

namespace {

// Cofactor expansion in double, so near-singular TRS matrices still invert well.
struct Cofactors {
    // The adjugate, in the matrix's own column-major order. It is not yet divided by det;
    // inverse() does that.
    double inv[16];
    double det;
};

// Does no singularity check, so that determinant() can share it; a caller that divides by det must
// test it first.
Cofactors Invert(const std::array<float, 16>& e) {
    double m[16];
    for (int i = 0; i < 16; ++i) m[i] = e[i];
    Cofactors c{};
    double* inv = c.inv;
    // Each entry is a signed 3x3 minor with row and column swapped. For example inv[4] (row 0,
    // column 1) leaves out row 1 and column 0 of m, so indices 0 to 3, 5, 9 and 13 do not appear
    // in it.
    inv[0] = m[5] * m[10] * m[15] - m[5] * m[11] * m[14] - m[9] * m[6] * m[15] + m[9] * m[7] * m[14] +
             m[13] * m[6] * m[11] - m[13] * m[7] * m[10];
    inv[4] = -m[4] * m[10] * m[15] + m[4] * m[11] * m[14] + m[8] * m[6] * m[15] - m[8] * m[7] * m[14] -
             m[12] * m[6] * m[11] + m[12] * m[7] * m[10];
    inv[8] = m[4] * m[9] * m[15] - m[4] * m[11] * m[13] - m[8] * m[5] * m[15] + m[8] * m[7] * m[13] +
             m[12] * m[5] * m[11] - m[12] * m[7] * m[9];
    inv[12] = -m[4] * m[9] * m[14] + m[4] * m[10] * m[13] + m[8] * m[5] * m[14] - m[8] * m[6] * m[13] -
              m[12] * m[5] * m[10] + m[12] * m[6] * m[9];
    inv[1] = -m[1] * m[10] * m[15] + m[1] * m[11] * m[14] + m[9] * m[2] * m[15] - m[9] * m[3] * m[14] -
             m[13] * m[2] * m[11] + m[13] * m[3] * m[10];
    inv[5] = m[0] * m[10] * m[15] - m[0] * m[11] * m[14] - m[8] * m[2] * m[15] + m[8] * m[3] * m[14] +
             m[12] * m[2] * m[11] - m[12] * m[3] * m[10];
    inv[9] = -m[0] * m[9] * m[15] + m[0] * m[11] * m[13] + m[8] * m[1] * m[15] - m[8] * m[3] * m[13] -
             m[12] * m[1] * m[11] + m[12] * m[3] * m[9];
    inv[13] = m[0] * m[9] * m[14] - m[0] * m[10] * m[13] - m[8] * m[1] * m[14] + m[8] * m[2] * m[13] +
              m[12] * m[1] * m[10] - m[12] * m[2] * m[9];
    inv[2] = m[1] * m[6] * m[15] - m[1] * m[7] * m[14] - m[5] * m[2] * m[15] + m[5] * m[3] * m[14] +
             m[13] * m[2] * m[7] - m[13] * m[3] * m[6];
    inv[6] = -m[0] * m[6] * m[15] + m[0] * m[7] * m[14] + m[4] * m[2] * m[15] - m[4] * m[3] * m[14] -
             m[12] * m[2] * m[7] + m[12] * m[3] * m[6];
    inv[10] = m[0] * m[5] * m[15] - m[0] * m[7] * m[13] - m[4] * m[1] * m[15] + m[4] * m[3] * m[13] +
              m[12] * m[1] * m[7] - m[12] * m[3] * m[5];
    inv[14] = -m[0] * m[5] * m[14] + m[0] * m[6] * m[13] + m[4] * m[1] * m[14] - m[4] * m[2] * m[13] -
              m[12] * m[1] * m[6] + m[12] * m[2] * m[5];
    inv[3] = -m[1] * m[6] * m[11] + m[1] * m[7] * m[10] + m[5] * m[2] * m[11] - m[5] * m[3] * m[10] -
             m[9] * m[2] * m[7] + m[9] * m[3] * m[6];
    inv[7] = m[0] * m[6] * m[11] - m[0] * m[7] * m[10] - m[4] * m[2] * m[11] + m[4] * m[3] * m[10] +
             m[8] * m[2] * m[7] - m[8] * m[3] * m[6];
    inv[11] = -m[0] * m[5] * m[11] + m[0] * m[7] * m[9] + m[4] * m[1] * m[11] - m[4] * m[3] * m[9] -
              m[8] * m[1] * m[7] + m[8] * m[3] * m[5];
    inv[15] = m[0] * m[5] * m[10] - m[0] * m[6] * m[9] - m[4] * m[1] * m[10] + m[4] * m[2] * m[9] +
              m[8] * m[1] * m[6] - m[8] * m[2] * m[5];
    // Expands along the first column of m, which pairs with the first row of the adjugate: inv[0],
    // inv[4], inv[8] and inv[12].
    c.det = m[0] * inv[0] + m[1] * inv[4] + m[2] * inv[8] + m[3] * inv[12];
    return c;
}

}  // namespace

// Narrowing to float can turn a tiny determinant into 0 although inverse() still succeeds: a
// uniform scale of 1e-16 has determinant 1e-48, below the float range but fine in double.
float Matrix4x4::determinant() const { return static_cast<float>(Invert(Elements()).det); }

Matrix4x4 Matrix4x4::inverse() const {
    Cofactors c = Invert(Elements());
    // The test against zero is exact rather than a tolerance, so very small scales still invert. A
    // NaN or infinite determinant is treated like a singular matrix.
    if (c.det == 0.0 || !std::isfinite(c.det)) return zero;
    Matrix4x4 result;
    for (int i = 0; i < 16; ++i) result[i] = static_cast<float>(c.inv[i] / c.det);
    return result;
}

// The comparison has no tolerance, so a product that should be the identity can fail it through
// rounding.
bool Matrix4x4::isIdentity() const { return Equals(identity); }

// Column 0 is not read, so a mirror on x has no effect here; lossyScale() reports it as a negative
// x instead.
Quaternion Matrix4x4::rotation() const {
    // LookRotation normalises both axes, which strips the scale.
    Vector3 forward = GetColumn(2), up = GetColumn(1);
    return Quaternion::LookRotation(forward, up);
}

// Column lengths carry no sign, so only the handedness of the basis can be recovered. Scale (2,
// -3, 4) comes back as (-2, 3, 4), and with two negative axes the result is all positive because
// rotation() absorbs them as a half turn.
Vector3 Matrix4x4::lossyScale() const {
    Vector3 c0 = GetColumn(0), c1 = GetColumn(1), c2 = GetColumn(2);
    float sx = c0.magnitude();
    // A mirrored basis cannot be a rotation; put the mirror on x.
    if (Vector3::Dot(Vector3::Cross(c1, c2), c0) < 0.0f) sx = -sx;
    return {sx, c1.magnitude(), c2.magnitude()};
}

bool Matrix4x4::ValidTRS() const {
    if (m30 != 0.0f || m31 != 0.0f || m32 != 0.0f || m33 != 1.0f) return false;
    Vector3 c0 = GetColumn(0), c1 = GetColumn(1), c2 = GetColumn(2);
    float l0 = c0.magnitude(), l1 = c1.magnitude(), l2 = c2.magnitude();
    // Must come before the divisions by these lengths below.
    if (l0 < Vector3::kEpsilon || l1 < Vector3::kEpsilon || l2 < Vector3::kEpsilon) return false;
    // Axes must be perpendicular: no shear.
    constexpr float kTolerance = 1e-4f;
    // Dividing by the lengths leaves the cosine of the angle between two axes, so the tolerance
    // does not depend on the scale. A mirrored basis passes as well.
    return Mathf::Abs(Vector3::Dot(c0, c1) / (l0 * l1)) < kTolerance &&
           Mathf::Abs(Vector3::Dot(c0, c2) / (l0 * l2)) < kTolerance &&
           Mathf::Abs(Vector3::Dot(c1, c2) / (l1 * l2)) < kTolerance;
}

// With a bottom row of 0, 0, 0, 1 the divisor is 1 and the result equals MultiplyPoint3x4. With a
// Perspective matrix w is -p.z.
Vector3 Matrix4x4::MultiplyPoint(Vector3 p) const {
    Vector3 r = MultiplyPoint3x4(p);
    float w = m30 * p.x + m31 * p.y + m32 * p.z + m33;
    return r / w;
}

Vector3 Matrix4x4::MultiplyPoint3x4(Vector3 p) const {
    return {m00 * p.x + m01 * p.y + m02 * p.z + m03, m10 * p.x + m11 * p.y + m12 * p.z + m13,
            m20 * p.x + m21 * p.y + m22 * p.z + m23};
}

Vector3 Matrix4x4::MultiplyVector(Vector3 v) const {
    return {m00 * v.x + m01 * v.y + m02 * v.z, m10 * v.x + m11 * v.y + m12 * v.z, m20 * v.x + m21 * v.y + m22 * v.z};
}

// Scaling the rotated axes means a point is scaled first, then rotated, then moved: with scale 2,
// no rotation and pos (5, 0, 0), the point (1, 0, 0) goes to 1 * 2 + 5 = 7 on x. q should be of
// unit length, because rotating a vector does not normalise it.
Matrix4x4 Matrix4x4::TRS(Vector3 pos, Quaternion q, Vector3 s) {
    Vector3 right = q * Vector3::right, up = q * Vector3::up, forward = q * Vector3::forward;
    return {Vector4(right * s.x), Vector4(up * s.y), Vector4(forward * s.z), Vector4(pos.x, pos.y, pos.z, 1.0f)};
}

Matrix4x4 Matrix4x4::Translate(Vector3 vector) { return TRS(vector, Quaternion::identity, Vector3::one); }
Matrix4x4 Matrix4x4::Rotate(Quaternion q) { return TRS(Vector3::zero, q, Vector3::one); }
Matrix4x4 Matrix4x4::Scale(Vector3 vector) { return TRS(Vector3::zero, Quaternion::identity, vector); }

// The view looks along -Z. With zNear 1 and zFar 3, m22 is -2 and m23 is -3: z = -1 gives -1 / 1 =
// -1, and z = -3 gives 3 / 3 = 1.
Matrix4x4 Matrix4x4::Perspective(float fov, float aspect, float zNear, float zFar) {
    float cotangent = 1.0f / std::tan(fov * Mathf::Deg2Rad * 0.5f);
    float depth = zNear - zFar;
    // Starts from all zeros, not identity: m33 must stay 0 so that w is exactly -z.
    Matrix4x4 m;
    m.m00 = cotangent / aspect;
    m.m11 = cotangent;
    m.m22 = (zFar + zNear) / depth;
    m.m23 = 2.0f * zFar * zNear / depth;
    m.m32 = -1.0f;
    return m;
}

// Maps each range linearly onto -1..1. With left 0 and right 10, m00 is 0.2 and m03 is -1, so x =
// 0 gives -1 and x = 10 gives 1. Depth runs along -Z as in Perspective, but w stays 1.
Matrix4x4 Matrix4x4::Ortho(float left, float right, float bottom, float top, float zNear, float zFar) {
    Matrix4x4 m = identity;
    m.m00 = 2.0f / (right - left);
    m.m11 = 2.0f / (top - bottom);
    m.m22 = -2.0f / (zFar - zNear);
    m.m03 = -(right + left) / (right - left);
    m.m13 = -(top + bottom) / (top - bottom);
    m.m23 = -(zFar + zNear) / (zFar - zNear);
    return m;
}

// When from and to coincide the direction is zero, and LookRotation falls back to the identity
// rotation.
Matrix4x4 Matrix4x4::LookAt(Vector3 from, Vector3 to, Vector3 up) {
    return TRS(from, Quaternion::LookRotation(to - from, up), Vector3::one);
}

// The product applies rhs first, then lhs. The sum goes into a separate matrix, so assigning the
// result back to an operand works.
Matrix4x4 operator*(const Matrix4x4& lhs, const Matrix4x4& rhs) {
    Matrix4x4 r;
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k) sum += lhs(row, k) * rhs(k, column);
            r(row, column) = sum;
        }
    return r;
}

// Keeps w and does no divide: w = 1 picks up the translation column, w = 0 leaves it out.
Vector4 operator*(const Matrix4x4& lhs, Vector4 v) {
    return {lhs.m00 * v.x + lhs.m01 * v.y + lhs.m02 * v.z + lhs.m03 * v.w,
            lhs.m10 * v.x + lhs.m11 * v.y + lhs.m12 * v.z + lhs.m13 * v.w,
            lhs.m20 * v.x + lhs.m21 * v.y + lhs.m22 * v.z + lhs.m23 * v.w,
            lhs.m30 * v.x + lhs.m31 * v.y + lhs.m32 * v.z + lhs.m33 * v.w};
}

}  // namespace hs
