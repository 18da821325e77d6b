/*
 * Pins down the rotation conventions of Quaternion and Matrix4x4: left-handed axes, angles in
 * degrees, and products that apply their right-hand factor first. Expected values come from small
 * tables or from a second way of building the same rotation. Results are compared through Near and
 * SameRotation rather than component by component, since a rotation has more than one quaternion
 * and more than one set of Euler angles. The conventions tested first are relied on by the later
 * tests, which use Quaternion::Euler to state what they expect.
 */
#include <gtest/gtest.h>

#include "platform/core/Exception.h"
#include "platform/core/Mathf.h"
#include "platform/core/Matrix4x4.h"
#include "platform/core/Quaternion.h"
#include "tests/platform/core/MathTestSupport.h"

namespace hs {
namespace {

using mathtest::Near;
using mathtest::SameRotation;

TEST(QuaternionConvention, AxesTurnTheEngineWay) {
    // Positive pitch looks down, positive yaw turns right, positive roll turns right onto up.
    EXPECT_TRUE(Near(Quaternion::Euler(30, 0, 0) * Vector3::forward, {0, -0.5f, 0.8660254f}));
    // Quarter turns move one axis exactly onto another, so a flipped sign or a swapped axis gives
    // the opposite or an unrelated vector and cannot pass by chance.
    EXPECT_TRUE(Near(Quaternion::Euler(0, 90, 0) * Vector3::forward, Vector3::right));
    EXPECT_TRUE(Near(Quaternion::Euler(0, 0, 90) * Vector3::right, Vector3::up));
    EXPECT_TRUE(Near(Quaternion::AngleAxis(90, Vector3::up) * Vector3::forward, Vector3::right));
    EXPECT_TRUE(Near(Vector3::Cross(Vector3::right, Vector3::up), Vector3::forward));
    EXPECT_TRUE(Quaternion().Equals(Quaternion::identity));
}

TEST(QuaternionConvention, EulerAppliesZThenXThenY) {
    const Vector3 angles[] = {{30, 45, 60}, {-20, 170, 5}, {80, -30, 200}};
    for (Vector3 e : angles) {
        // Read from the right: roll about z, then pitch about x, then yaw about y. Another order
        // would give a different rotation for these mixed angles.
        Quaternion composed = Quaternion::Euler(0, e.y, 0) * Quaternion::Euler(e.x, 0, 0) * Quaternion::Euler(0, 0, e.z);
        EXPECT_TRUE(SameRotation(Quaternion::Euler(e), composed)) << e;
        // Composition applies the right-hand side first.
        Vector3 p(0.3f, -1, 2);
        EXPECT_TRUE(Near(composed * p,
                         Quaternion::Euler(0, e.y, 0) * (Quaternion::Euler(e.x, 0, 0) * (Quaternion::Euler(0, 0, e.z) * p))));
    }
}

TEST(QuaternionEuler, RoundTripsOverATable) {
    // Output angles are brought into 0 to 360, so a pitch of -30 reads back as 330. A pitch past
    // the pole is folded: 120 becomes 60, with y and z both turned by 180, which is the same
    // orientation written another way.
    const struct { Vector3 in, out; } cases[] = {
        {{0, 0, 0}, {0, 0, 0}},        {{30, 45, 60}, {30, 45, 60}},     {{10, 200, 300}, {10, 200, 300}},
        {{-30, 0, 0}, {330, 0, 0}},    {{0, -90, 0}, {0, 270, 0}},       {{0, 360, 0}, {0, 0, 0}},
        {{89, 10, 20}, {89, 10, 20}},  {{45, 0, 170}, {45, 0, 170}},     {{-89, 359, 1}, {271, 359, 1}},
        {{120, 0, 0}, {60, 180, 180}}, {{0, 0, -45}, {0, 0, 315}},       {{270, 20, 0}, {270, 20, 0}},
    };
    for (const auto& c : cases) {
        Vector3 e = Quaternion::Euler(c.in).eulerAngles();
        for (int i = 0; i < 3; ++i) {
            // The range is half open: a full turn must come back as 0 and not as 360.
            EXPECT_GE(e[i], 0.0f) << c.in;
            EXPECT_LT(e[i], 360.0f) << c.in;
            // Comparing through DeltaAngle lets 359.999 match an expected 0, which a plain
            // subtraction would count as almost a whole turn apart.
            EXPECT_NEAR(Mathf::DeltaAngle(e[i], c.out[i]), 0.0f, 0.01f) << c.in << " gave " << e;
        }
        // Checks the rotation as a whole too, so the three angles are right together and not just
        // one by one.
        EXPECT_TRUE(SameRotation(Quaternion::Euler(e), Quaternion::Euler(c.in))) << c.in;
    }
}

TEST(QuaternionEuler, StraightUpOrDownKeepsTheRotation) {
    // Pitch of +-90: y and z turn about the same axis, so only the rotation is defined.
    const Vector3 cases[] = {{90, 30, 0}, {90, 30, 40}, {-90, 10, 70}, {89.99f, 123, 45}};
    for (Vector3 in : cases) {
        Quaternion q = Quaternion::Euler(in);
        Vector3 e = q.eulerAngles();
        // Compared as rotations because the returned y and z may split the turn differently from
        // the input. The wider tolerance allows for the precision lost close to the pole, as in
        // the 89.99 case.
        EXPECT_TRUE(SameRotation(Quaternion::Euler(e), q, 0.05f)) << in << " gave " << e;
    }
    // With no roll in the input, the whole turn is reported in y, so a yaw of 30 is still readable
    // when looking straight down.
    EXPECT_NEAR(Quaternion::Euler(90, 30, 0).eulerAngles().y, 30.0f, 0.01f);
}

TEST(QuaternionLookRotation, KnownForwardAndUpPairs) {
    // The up vector settles the roll. With forward kept and up pointing right, the roll is 270,
    // because a positive roll of 90 would carry up to the left. In the {0, -1, 1} row the view
    // drops as far as it advances, hence a pitch of 45.
    const struct { Vector3 forward, up; Vector3 euler; } cases[] = {
        {Vector3::forward, Vector3::up, {0, 0, 0}},
        {Vector3::right, Vector3::up, {0, 90, 0}},
        {Vector3::back, Vector3::up, {0, 180, 0}},
        {{0, -1, 1}, Vector3::up, {45, 0, 0}},
        {{1, 0, 1}, Vector3::up, {0, 45, 0}},
        {Vector3::forward, Vector3::right, {0, 0, 270}},
        {{0, 0, 5}, {0, 3, 0}, {0, 0, 0}},  // lengths do not matter
    };
    for (const auto& c : cases) {
        Quaternion q = Quaternion::LookRotation(c.forward, c.up);
        EXPECT_TRUE(SameRotation(q, Quaternion::Euler(c.euler))) << c.forward << " up " << c.up;
        EXPECT_TRUE(Near(q * Vector3::forward, c.forward.normalized()));
    }
    // A zero vector has no direction to look in, so the result is no rotation at all.
    EXPECT_TRUE(Quaternion::LookRotation(Vector3::zero).Equals(Quaternion::identity));
    // Up along forward: still looks the right way.
    EXPECT_TRUE(Near(Quaternion::LookRotation(Vector3::up) * Vector3::forward, Vector3::up));
    // Here up points exactly against forward and cannot fix the roll, so only the forward
    // direction is checked.
    EXPECT_TRUE(Near(Quaternion::LookRotation({0, 0, -2}, {0, 0, 1}) * Vector3::forward, Vector3::back));
}

TEST(QuaternionFromTo, TakesFromOntoTo) {
    // The opposite pairs are the hard ones: their cross product is zero and gives no axis, so some
    // perpendicular axis has to be chosen. The last pair needs no turn.
    const struct { Vector3 from, to; } cases[] = {
        {Vector3::forward, Vector3::right}, {Vector3::up, {1, 1, 0}},   {{1, 2, 3}, {-3, 0.5f, 2}},
        {Vector3::forward, Vector3::back},  {Vector3::up, Vector3::down}, {Vector3::right, Vector3::left},
        {{2, 0, 0}, {2, 0, 0}},
    };
    for (const auto& c : cases) {
        Quaternion q = Quaternion::FromToRotation(c.from, c.to);
        EXPECT_TRUE(Near(q * c.from.normalized(), c.to.normalized())) << c.from << " -> " << c.to;
        // Equal angles prove the shortest arc was taken. A rotation with extra twist about the
        // target could still carry from onto to, but it would turn further than the angle between
        // the vectors.
        EXPECT_NEAR(Quaternion::Angle(Quaternion::identity, q), Vector3::Angle(c.from, c.to), 0.01f);
    }
    // No direction can be read from a zero vector, so identity is returned.
    EXPECT_TRUE(Quaternion::FromToRotation(Vector3::zero, Vector3::up).Equals(Quaternion::identity));
}

TEST(QuaternionInterpolation, SlerpAndLerpMidpoints) {
    Quaternion a = Quaternion::identity, b = Quaternion::Euler(0, 90, 0);
    EXPECT_TRUE(SameRotation(Quaternion::Slerp(a, b, 0.5f), Quaternion::Euler(0, 45, 0)));
    // Lerp and Slerp agree at the midpoint by symmetry. Away from it they can differ, so the
    // quarter point below is checked for Slerp alone.
    EXPECT_TRUE(SameRotation(Quaternion::Lerp(a, b, 0.5f), Quaternion::Euler(0, 45, 0)));
    EXPECT_TRUE(SameRotation(Quaternion::Slerp(a, b, 0.25f), Quaternion::Euler(0, 22.5f, 0)));
    EXPECT_TRUE(SameRotation(Quaternion::Slerp(a, b, 7.0f), b));  // clamped
    // Without the clamp the turn carries on past b: twice 90 degrees is 180.
    EXPECT_TRUE(SameRotation(Quaternion::SlerpUnclamped(a, b, 2.0f), Quaternion::Euler(0, 180, 0)));
    // The same rotation written with the opposite sign still takes the short way.
    Quaternion negB(-b.x, -b.y, -b.z, -b.w);
    // Blending the raw components of a and negB would head the long way, so the sign has to be
    // evened out before interpolating.
    EXPECT_TRUE(SameRotation(Quaternion::Slerp(a, negB, 0.5f), Quaternion::Euler(0, 45, 0)));
    EXPECT_TRUE(SameRotation(Quaternion::Lerp(a, negB, 0.5f), Quaternion::Euler(0, 45, 0)));
}

TEST(QuaternionInterpolation, RotateTowardsStepsByDegrees) {
    Quaternion target = Quaternion::Euler(0, 90, 0);
    Quaternion step = Quaternion::RotateTowards(Quaternion::identity, target, 30);
    // The step is in degrees: 30 of the 90 are used and 60 remain. A step of 100 is larger than
    // the gap and stops on the target.
    EXPECT_NEAR(Quaternion::Angle(Quaternion::identity, step), 30.0f, 0.01f);
    EXPECT_NEAR(Quaternion::Angle(step, target), 60.0f, 0.01f);
    EXPECT_TRUE(SameRotation(Quaternion::RotateTowards(Quaternion::identity, target, 100), target));
}

TEST(QuaternionAlgebra, InverseAngleAxisAndAngle) {
    const Quaternion rotations[] = {Quaternion::Euler(10, 20, 30), Quaternion::Euler(-70, 200, 5),
                                    Quaternion::AngleAxis(33, {1, 1, 0})};
    Vector3 p(1, -2, 0.5f);
    for (Quaternion q : rotations) {
        EXPECT_TRUE(SameRotation(q * Quaternion::Inverse(q), Quaternion::identity));
        // Undoing the turn on a point also catches an inverse that is right only when multiplied
        // on one side.
        EXPECT_TRUE(Near(Quaternion::Inverse(q) * (q * p), p));
        float angle;
        Vector3 axis;
        // Writes both results through its arguments. They are checked by rebuilding the rotation,
        // since the opposite axis with the complementary angle would be equally correct.
        q.ToAngleAxis(angle, axis);
        EXPECT_NEAR(axis.magnitude(), 1.0f, 1e-5f);
        EXPECT_TRUE(SameRotation(Quaternion::AngleAxis(angle, axis), q));
    }
    EXPECT_NEAR(Quaternion::Angle(Quaternion::identity, Quaternion::Euler(0, 90, 0)), 90.0f, 0.01f);
    Quaternion q = Quaternion::Euler(0, 90, 0);
    // Negating all four components leaves the rotation unchanged, so the angle between the two is
    // 0 and not 360.
    EXPECT_FLOAT_EQ(Quaternion::Angle(q, Quaternion(-q.x, -q.y, -q.z, -q.w)), 0.0f);
    // Neither a zero axis nor a zero quaternion can be scaled to unit length. Both fall back to
    // identity instead of dividing by zero.
    EXPECT_TRUE(Quaternion::AngleAxis(45, Vector3::zero).Equals(Quaternion::identity));
    EXPECT_TRUE(Quaternion::Normalize(Quaternion(0, 0, 0, 0)).Equals(Quaternion::identity));
    EXPECT_TRUE(Quaternion::Euler(0, 90, 0) == Quaternion::AngleAxis(90, Vector3::up));
    EXPECT_FALSE(Quaternion::Euler(0, 90, 0) == Quaternion::Euler(0, 91, 0));
    EXPECT_THROW(q[4], ArgumentOutOfRangeException);
}

TEST(Matrix4x4Trs, InverseRoundTripsPointsAndDirections) {
    // The rows go from identity through uniform and uneven scale to a mirrored x axis, where the
    // determinant is negative and the sign has to be found again when the scale is read back.
    const struct { Vector3 pos; Vector3 euler; Vector3 scale; } cases[] = {
        {{0, 0, 0}, {0, 0, 0}, {1, 1, 1}},
        {{1, 2, 3}, {30, 45, 60}, {2, 2, 2}},
        {{-5, 0.5f, 10}, {-80, 190, 5}, {0.5f, 3, 1.5f}},
        {{100, -40, 7}, {0, 90, 0}, {-1, 1, 1}},
    };
    const Vector3 points[] = {{0, 0, 0}, {1, 0, 0}, {-3, 2.5f, 7}};
    for (const auto& c : cases) {
        Matrix4x4 m = Matrix4x4::TRS(c.pos, Quaternion::Euler(c.euler), c.scale);
        Matrix4x4 inv = m.inverse();
        for (Vector3 p : points) {
            EXPECT_TRUE(Near(inv.MultiplyPoint3x4(m.MultiplyPoint3x4(p)), p)) << c.pos;
            // MultiplyPoint divides by w while MultiplyPoint3x4 ignores the bottom row. For a TRS
            // matrix w is 1, so both must agree.
            EXPECT_TRUE(Near(inv.MultiplyPoint(m.MultiplyPoint(p)), p)) << c.pos;
            EXPECT_TRUE(Near(inv.MultiplyVector(m.MultiplyVector(p)), p)) << c.pos;
        }
        Matrix4x4 product = m * inv;
        for (int i = 0; i < 16; ++i) EXPECT_NEAR(product[i], Matrix4x4::identity[i], 1e-4f) << i;
        // Translation moves points, not directions.
        EXPECT_TRUE(Near(m.MultiplyPoint3x4(Vector3::zero), c.pos));
        // Scale acts before rotation, so forward is first stretched by scale.z and then turned.
        EXPECT_TRUE(Near(m.MultiplyVector(Vector3::forward),
                         Quaternion::Euler(c.euler) * Vector3(0, 0, c.scale.z)));
        // The parts come back out.
        EXPECT_TRUE(Near(m.GetPosition(), c.pos));
        // Also expects the mirrored row to give -1 on x, not a positive scale with a different
        // rotation.
        EXPECT_TRUE(Near(m.lossyScale(), c.scale));
        EXPECT_TRUE(SameRotation(m.rotation(), Quaternion::Euler(c.euler), 0.05f));
        EXPECT_TRUE(m.ValidTRS());
    }
}

TEST(Matrix4x4Trs, ProductAppliesRightHandSideFirst) {
    // Traced by hand: b takes (1, 1, 1) to (2, 2, 4), then a turns it to (4, 2, -2) and shifts it
    // to (5, 2, -2).
    Matrix4x4 a = Matrix4x4::TRS({1, 0, 0}, Quaternion::Euler(0, 90, 0), Vector3::one);
    Matrix4x4 b = Matrix4x4::TRS({0, 0, 2}, Quaternion::identity, {2, 2, 2});
    Vector3 p(1, 1, 1);
    EXPECT_TRUE(Near((a * b).MultiplyPoint3x4(p), a.MultiplyPoint3x4(b.MultiplyPoint3x4(p))));
    // A w of 1 lets the translation column take part; with 0 it would drop out.
    Vector4 v = (a * b) * Vector4(p.x, p.y, p.z, 1);
    EXPECT_TRUE(Near(Vector3(v), a.MultiplyPoint3x4(b.MultiplyPoint3x4(p))));
}

TEST(Matrix4x4Basics, ElementAccessTransposeAndSingularInverse) {
    Matrix4x4 m = Matrix4x4::Translate({7, 8, 9});
    // Arguments are row, then column, and the translation fills the last column. Flat index 14 is
    // column 3, row 2, from 3 * 4 + 2.
    EXPECT_FLOAT_EQ(m(0, 3), 7);
    EXPECT_FLOAT_EQ(m.m13, 8);
    EXPECT_FLOAT_EQ(m[14], 9);  // column-major
    EXPECT_EQ(m.GetColumn(3), Vector4(7, 8, 9, 1));
    EXPECT_EQ(m.transpose().GetRow(3), Vector4(7, 8, 9, 1));
    m(3, 0) = 5;
    EXPECT_FLOAT_EQ(m.m30, 5);
    EXPECT_THROW(m(4, 0), ArgumentOutOfRangeException);
    EXPECT_THROW(m[16], ArgumentOutOfRangeException);
    EXPECT_TRUE(Matrix4x4::identity.isIdentity());
    EXPECT_TRUE(Matrix4x4().Equals(Matrix4x4::zero));
    EXPECT_FLOAT_EQ(Matrix4x4::Scale({2, 3, 4}).determinant(), 24.0f);
    // A scale of 0 on y flattens space and cannot be undone, so callers get the zero matrix, not
    // an exception or infinities.
    EXPECT_TRUE(Matrix4x4::Scale({1, 0, 1}).inverse().Equals(Matrix4x4::zero));
}

TEST(Matrix4x4Basics, PerspectiveMapsNearAndFarPlanes) {
    // The camera looks along -z, and depth runs from -1 at the near plane to 1 at the far plane.
    // At distance 1 a 90-degree view reaches 1 up and, at 2:1, 2 sideways, so (2, 1, -1) lands in
    // the corner.
    Matrix4x4 p = Matrix4x4::Perspective(90, 2, 1, 100);
    EXPECT_TRUE(Near(p.MultiplyPoint({0, 0, -1}), {0, 0, -1}));
    EXPECT_TRUE(Near(p.MultiplyPoint({0, 0, -100}), {0, 0, 1}));
    EXPECT_TRUE(Near(p.MultiplyPoint({2, 1, -1}), {1, 1, -1}));  // edge of a 90-degree, 2:1 view
    // This places an object at the first point facing the second. It is not a view matrix, which
    // would hold the inverse.
    Matrix4x4 look = Matrix4x4::LookAt({1, 1, 1}, {1, 1, 5}, Vector3::up);
    EXPECT_TRUE(Near(look.MultiplyVector(Vector3::forward), Vector3::forward));
    EXPECT_TRUE(Near(look.GetPosition(), {1, 1, 1}));
}

}  // namespace
}  // namespace hs
