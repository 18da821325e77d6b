/*
 * Covers the vector, rectangle, box, plane, ray and colour types, with expected numbers small
 * enough to work out by hand. Much of it fixes the edges of each type's rules: which borders count
 * as inside, what zero-length input returns, and where rounding or clamping happens. Equals is
 * used where a result must be exact, while == on float vectors and colours, and Near, leave room
 * for float error. Several tests change one object step by step, so the order of statements inside
 * them matters.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/Bounds.h"
#include "platform/core/Color.h"
#include "platform/core/Color32.h"
#include "platform/core/Exception.h"
#include "platform/core/Plane.h"
#include "platform/core/Ray.h"
#include "platform/core/Rect.h"
#include "platform/core/Vector2Int.h"
#include "platform/core/Vector3Int.h"
#include "platform/core/Vector4.h"
#include "tests/platform/core/MathTestSupport.h"

namespace hs {
namespace {

using mathtest::Near;

TEST(Vectors, EqualityAllowsFloatErrorAndEqualsIsExact) {
    // An offset of 1e-6 is several float steps at 1, so b really holds a different x. The 1e-4
    // used below is already too much for ==.
    Vector3 a(1, 2, 3), b(1 + 1e-6f, 2, 3);
    EXPECT_TRUE(a == b);
    EXPECT_FALSE(a.Equals(b));
    EXPECT_TRUE(a != Vector3(1.0001f, 2, 3));
    EXPECT_TRUE(Vector2(1, 1) == Vector2(1, 1 + 1e-6f));
    EXPECT_TRUE(Vector4(1, 1, 1, 1) != Vector4(1, 1, 1, 1.001f));
}

TEST(Vectors, NormalizeMagnitudeAndConversions) {
    EXPECT_TRUE(Near(Vector3(3, 4, 0).normalized(), {0.6f, 0.8f, 0}));
    EXPECT_FLOAT_EQ(Vector3(3, 4, 0).magnitude(), 5);
    EXPECT_TRUE(Vector3(1e-6f, 0, 0).normalized().Equals(Vector3::zero));  // too short for a direction
    EXPECT_TRUE(Vector2(0, 0).normalized().Equals(Vector2::zero));
    Vector3 v(2, 0, 0);
    // Changes v in place, unlike normalized(), which returns a new vector.
    v.Normalize();
    EXPECT_TRUE(v.Equals(Vector3::right));

    Vector3 fromV2 = Vector2(1, 2);
    EXPECT_TRUE(fromV2.Equals({1, 2, 0}));
    Vector2 fromV3 = Vector3(1, 2, 3);
    EXPECT_TRUE(fromV3.Equals({1, 2}));
    Vector3 fromInt = Vector3Int(1, -2, 3);
    EXPECT_TRUE(fromInt.Equals({1, -2, 3}));
    // Halves go to the even neighbour, so 1.5 and 2.5 both become 2.
    EXPECT_EQ(Vector3Int::RoundToInt({1.5f, 2.5f, -0.6f}), Vector3Int(2, 2, -1));
    // Floor goes towards minus infinity, so -0.5 gives -1 and not 0.
    EXPECT_EQ(Vector2Int::FloorToInt({-0.5f, 1.9f}), Vector2Int(-1, 1));
}

TEST(Vectors, AnglesFollowTheLeftHandedAxes) {
    EXPECT_FLOAT_EQ(Vector3::Angle(Vector3::forward, Vector3::right), 90);
    // The sign follows the third argument: seen along up, turning from forward to right counts as
    // positive, the same way as a positive yaw.
    EXPECT_FLOAT_EQ(Vector3::SignedAngle(Vector3::forward, Vector3::right, Vector3::up), 90);
    EXPECT_FLOAT_EQ(Vector3::SignedAngle(Vector3::forward, Vector3::left, Vector3::up), -90);
    EXPECT_FLOAT_EQ(Vector3::Angle(Vector3::zero, Vector3::up), 0);
    // Almost exactly opposite vectors push the cosine to its limit of -1, where rounding must not
    // lead to NaN.
    EXPECT_NEAR(Vector3::Angle({1, 0, 0}, {-1, 1e-7f, 0}), 180, 1e-3f);
    EXPECT_FLOAT_EQ(Vector2::SignedAngle(Vector2::right, Vector2::up), 90);
    EXPECT_FLOAT_EQ(Vector2::SignedAngle(Vector2::up, Vector2::right), -90);
}

TEST(Vectors, ProjectReflectClampAndMove) {
    // The length of the second vector cancels out: the dot product 10 over the squared length 25,
    // times 5, gives 2.
    EXPECT_TRUE(Near(Vector3::Project({1, 2, 3}, {0, 5, 0}), {0, 2, 0}));
    EXPECT_TRUE(Vector3::Project({1, 2, 3}, Vector3::zero).Equals(Vector3::zero));
    EXPECT_TRUE(Near(Vector3::ProjectOnPlane({1, 2, 3}, Vector3::up), {1, 0, 3}));
    EXPECT_TRUE(Near(Vector3::Reflect({1, -1, 0}, Vector3::up), {1, 1, 0}));
    EXPECT_TRUE(Near(Vector3::ClampMagnitude({0, 0, 10}, 2), {0, 0, 2}));
    EXPECT_TRUE(Near(Vector3::ClampMagnitude({0, 0, 1}, 2), {0, 0, 1}));
    EXPECT_TRUE(Near(Vector3::MoveTowards(Vector3::zero, {10, 0, 0}, 3), {3, 0, 0}));
    // A step longer than the gap lands exactly on the target, hence the exact comparison.
    EXPECT_TRUE(Vector3::MoveTowards(Vector3::zero, {1, 0, 0}, 3).Equals({1, 0, 0}));
    EXPECT_TRUE(Near(Vector3::Lerp({0, 0, 0}, {10, 0, 0}, 2), {10, 0, 0}));
    EXPECT_TRUE(Near(Vector3::Min({1, 5, 3}, {2, 4, 3}), {1, 4, 3}));
    EXPECT_TRUE(Near(Vector3::Scale({1, 2, 3}, {2, 2, 2}), {2, 4, 6}));
    EXPECT_FLOAT_EQ(Vector2::Distance({0, 0}, {3, 4}), 5);
}

TEST(Vectors, SlerpTurnsAndScalesAndRotateTowardsSteps) {
    EXPECT_TRUE(Near(Vector3::Slerp(Vector3::forward, Vector3::right, 0.5f), {0.7071068f, 0, 0.7071068f}));
    // Length is blended apart from direction: halfway between 1 and 3 is 2.
    EXPECT_NEAR(Vector3::Slerp(Vector3::forward, Vector3::right * 3, 0.5f).magnitude(), 2, 1e-5f);
    Vector3 half = Vector3::Slerp(Vector3::forward, Vector3::back, 0.5f);  // any perpendicular will do
    EXPECT_NEAR(half.magnitude(), 1, 1e-5f);
    EXPECT_NEAR(Vector3::Dot(half, Vector3::forward), 0, 1e-5f);
    // The two limits work separately. The turn is capped at PI / 6 radians, which is 30 degrees of
    // the 90, and the length may grow by 0.5, from 1 towards 2.
    Vector3 step = Vector3::RotateTowards(Vector3::forward, Vector3::right * 2, Mathf::PI / 6, 0.5f);
    EXPECT_NEAR(Vector3::Angle(Vector3::forward, step), 30, 1e-3f);
    EXPECT_NEAR(step.magnitude(), 1.5f, 1e-5f);
}

TEST(Vectors, SmoothDampArrivesWithoutOvershoot) {
    Vector3 position(0, 0, 0), velocity;
    const Vector3 target(4, -2, 1);
    for (int i = 0; i < 240; ++i) {
        position = Vector3::SmoothDamp(position, target, velocity, 0.3f, Mathf::Infinity, 1.0f / 60.0f);
        // The remaining way must keep pointing along the target. Passing it would turn the dot
        // product negative, and the small margin absorbs float error.
        ASSERT_GE(Vector3::Dot(target - position, target), -1e-4f) << i;
    }
    EXPECT_TRUE(Near(position, target, 1e-3f));
    // The speed cap applies to the whole vector.
    Vector3 v;
    // A top speed of 1 for 0.1 s allows 0.1 in total. Capping x and y separately could let the
    // diagonal go further.
    Vector3 next = Vector3::SmoothDamp(Vector3::zero, {100, 100, 0}, v, 1, 1, 0.1f);
    EXPECT_LE(next.magnitude(), 0.1f);
}

TEST(Vectors, IndexersCheckTheirRange) {
    Vector3 v(1, 2, 3);
    // The indexer gives write access to the component itself, so z changes.
    v[2] = 9;
    EXPECT_FLOAT_EQ(v.z, 9);
    EXPECT_FLOAT_EQ(Vector4(1, 2, 3, 4)[3], 4);
    EXPECT_THROW(v[3], ArgumentOutOfRangeException);
    // Negative indexes must be refused as well as those past the end.
    EXPECT_THROW(v[-1], ArgumentOutOfRangeException);
    EXPECT_THROW(Vector2()[2], ArgumentOutOfRangeException);
    EXPECT_THROW(Vector3Int()[3], ArgumentOutOfRangeException);
    EXPECT_THROW(Color()[4], ArgumentOutOfRangeException);
}

TEST(RectTest, ContainsTakesMinEdgesAndLeavesMaxEdges) {
    Rect r(0, 0, 10, 5);
    // Leaving out the max edges means that side-by-side rectangles never both claim a point: (10,
    // 2) belongs to one starting at x = 10.
    const struct { Vector2 point; bool inside; } cases[] = {
        {{0, 0}, true},     {{5, 2.5f}, true}, {{10, 2}, false}, {{2, 5}, false},
        {{-0.001f, 1}, false}, {{9.999f, 4.999f}, true},
    };
    for (const auto& c : cases) EXPECT_EQ(r.Contains(c.point), c.inside) << c.point;

    // Starting at (10, 5) with negative sizes it runs back to (0, 0). Its min edge lies beyond its
    // max edge, so nothing is inside unless the extra argument permits inverted rectangles.
    Rect inverted(10, 5, -10, -5);  // spans the same area
    EXPECT_FALSE(inverted.Contains({5, 2}));
    EXPECT_TRUE(inverted.Contains({5, 2}, true));
}

TEST(RectTest, OverlapsNeedsSharedArea) {
    Rect r(0, 0, 10, 10);
    EXPECT_TRUE(r.Overlaps({5, 5, 10, 10}));
    EXPECT_FALSE(r.Overlaps({10, 0, 5, 5}));  // touching edges only
    EXPECT_TRUE(r.Overlaps({2, 2, 1, 1}));    // inside
    // Covers 5 to 20 on both axes once its edges are put in order, so it shares the 5 to 10 corner
    // with r.
    Rect inverted(20, 20, -15, -15);
    EXPECT_FALSE(r.Overlaps(inverted));
    EXPECT_TRUE(r.Overlaps(inverted, true));
}

TEST(RectTest, EdgesAndCorners) {
    // The arguments are edges, while Rect stores a position and size: 5 - 1 gives width 4 and 10 -
    // 2 gives height 8.
    Rect r = Rect::MinMaxRect(1, 2, 5, 10);
    EXPECT_TRUE(r.Equals({1, 2, 4, 8}));
    EXPECT_TRUE(r.center().Equals({3, 6}));
    // Moving the left edge from 1 to 0 widens the rectangle from 4 to 5. SetCenter below moves it
    // without resizing, so its min is half of 5 by 8 below zero.
    r.SetXMin(0);  // keeps xMax
    EXPECT_FLOAT_EQ(r.xMax(), 5);
    EXPECT_FLOAT_EQ(r.width, 5);
    r.SetCenter({0, 0});
    EXPECT_TRUE(r.min().Equals({-2.5f, -4}));
    // Normalized coordinates are held to 0 to 1 in both directions: the 2 counts as 1 and gives y
    // = 20, and below, a y of -5 gives 0.
    EXPECT_TRUE(Rect::NormalizedToPoint({0, 0, 10, 20}, {0.5f, 2}).Equals({5, 20}));
    EXPECT_TRUE(Rect::PointToNormalized({0, 0, 10, 20}, {5, -5}).Equals({0.5f, 0}));
}

TEST(BoundsTest, ContainsIncludesFaces) {
    // The second argument is the full size, so the box reaches half of it to either side of the
    // centre.
    Bounds b({0, 0, 0}, {2, 4, 6});
    EXPECT_TRUE(b.min().Equals({-1, -2, -3}));
    EXPECT_TRUE(b.max().Equals({1, 2, 3}));
    const struct { Vector3 point; bool inside; } cases[] = {
        {{0, 0, 0}, true}, {{1, 2, 3}, true}, {{-1, -2, -3}, true}, {{1.001f, 0, 0}, false}, {{0, 0, -3.5f}, false},
    };
    for (const auto& c : cases) EXPECT_EQ(b.Contains(c.point), c.inside) << c.point;
}

TEST(BoundsTest, EncapsulateIntersectsAndClosestPoint) {
    Bounds b({0, 0, 0}, {2, 2, 2});
    // Only the face that falls short moves: x now runs from -1 to 3, and the other faces stay.
    b.Encapsulate(Vector3(3, 0, 0));
    EXPECT_TRUE(b.min().Equals({-1, -1, -1}));
    EXPECT_TRUE(b.max().Equals({3, 1, 1}));
    // This box reaches from 4.5 to 5.5 in y, which lifts the top to 5.5.
    b.Encapsulate(Bounds({0, 5, 0}, {1, 1, 1}));
    EXPECT_TRUE(b.max().Equals({3, 5.5f, 1}));

    Bounds unit({0, 0, 0}, {2, 2, 2});
    EXPECT_TRUE(unit.Intersects(Bounds({2, 0, 0}, {2, 2, 2})));  // touching faces
    EXPECT_FALSE(unit.Intersects(Bounds({2.01f, 0, 0}, {2, 2, 2})));
    EXPECT_TRUE(unit.ClosestPoint({0.5f, 0.2f, 0}).Equals({0.5f, 0.2f, 0}));
    EXPECT_TRUE(unit.ClosestPoint({5, 0.5f, -9}).Equals({1, 0.5f, -1}));
    // The nearest point is (1, 0, 0), 2 away, and the squared distance is 4.
    EXPECT_FLOAT_EQ(unit.SqrDistance({3, 0, 0}), 4);
    // The amount is added to the whole size, so a size of 2 becomes 4 with 1 more on either side.
    unit.Expand(2);
    EXPECT_TRUE(unit.size().Equals({4, 4, 4}));
}

TEST(PlaneTest, RaycastSideAndClosestPoint) {
    // The normal is passed with length 5 and must be stored with length 1, or the distances below
    // would be scaled.
    Plane ground(Vector3::up * 5, Vector3::zero);
    EXPECT_TRUE(ground.normal.Equals(Vector3::up));
    // Starts at a value that no call below returns, so a Raycast that fails to write it is
    // noticed.
    float enter = -1;
    EXPECT_TRUE(ground.Raycast(Ray({1, 3, 1}, {0, -2, 0}), enter));
    // The distance is 3 because Ray shortens its direction to unit length. Measured in the raw (0,
    // -2, 0) it would be 1.5.
    EXPECT_FLOAT_EQ(enter, 3);
    EXPECT_FALSE(ground.Raycast(Ray({0, 3, 0}, Vector3::right), enter));  // parallel
    EXPECT_FLOAT_EQ(enter, 0);
    EXPECT_FALSE(ground.Raycast(Ray({0, 3, 0}, Vector3::up), enter));  // plane behind
    // A miss behind the origin still reports the signed distance, so callers must look at the
    // return value before using enter.
    EXPECT_FLOAT_EQ(enter, -3);

    Plane raised(Vector3::up, Vector3(0, 2, 0));
    EXPECT_TRUE(raised.GetSide({0, 3, 0}));
    EXPECT_FALSE(raised.GetSide({0, 1, 0}));
    // Distance is signed: y = -1 lies 3 below the plane at y = 2, on the side away from the
    // normal.
    EXPECT_FLOAT_EQ(raised.GetDistanceToPoint({7, -1, 7}), -3);
    EXPECT_TRUE(Near(raised.ClosestPointOnPlane({7, -1, 7}), {7, 2, 7}));
    // Three points: a -> b -> c clockwise seen from above gives an up normal.
    EXPECT_TRUE(Near(Plane(Vector3::zero, Vector3::forward, Vector3::right).normal, Vector3::up));
}

TEST(RayTest, DirectionIsUnitLength) {
    Ray ray({1, 1, 1}, {0, 0, 10});
    EXPECT_TRUE(ray.direction().Equals(Vector3::forward));
    EXPECT_TRUE(Near(ray.GetPoint(2.5f), {1, 1, 3.5f}));
    // Directions set later are normalized as well, so GetPoint keeps measuring in real distance.
    ray.SetDirection({-3, 0, 0});
    EXPECT_TRUE(ray.direction().Equals(Vector3::left));
}

TEST(ColorTest, Color32RoundTripsEveryByteAndRoundsToNearest) {
    for (int i = 0; i < 256; ++i) {
        auto byte = static_cast<std::uint8_t>(i);
        // The second channel runs backwards, so a mix-up between channels shows.
        Color32 original(byte, static_cast<std::uint8_t>(255 - i), byte, 255);
        Color asColor = original;
        // Dividing by 255 and multiplying back may land just under the whole number, so the
        // conversion must round and not cut off.
        Color32 back = asColor;
        ASSERT_TRUE(back == original) << i;
    }
    Color32 clamped = Color(2.0f, -1.0f, 0.5f, 1.0f);
    EXPECT_EQ(clamped, Color32(255, 0, 128, 255));  // 127.5 goes to the even 128
    // NaN becomes 0, while 25.5 and 229.5 round to the even 26 and 230.
    EXPECT_EQ(Color32(Color(0.1f, std::nanf(""), 0.9f, 0.0f)), Color32(26, 0, 230, 0));
    // Unlike the conversion from Color, Lerp between bytes drops the fraction: 127.5 gives 127 and
    // an alpha of 0.5 gives 0.
    EXPECT_EQ(Color32::Lerp({0, 0, 0, 0}, {255, 100, 10, 1}, 0.5f), Color32(127, 50, 5, 0));
}

TEST(ColorTest, HsvConversionsBothWays) {
    // Hue is a fraction of a full turn, so green sits at a third. Greys and black have no hue or
    // saturation, and both are reported as 0.
    const struct { Color rgb; float h, s, v; } cases[] = {
        {Color::red, 0, 1, 1},         {Color::green, 1.0f / 3, 1, 1}, {Color::blue, 2.0f / 3, 1, 1},
        {Color::magenta, 5.0f / 6, 1, 1}, {{0.5f, 0.25f, 0.25f}, 0, 0.5f, 0.5f}, {Color::grey, 0, 0, 0.5f},
        {Color::black, 0, 0, 0},
    };
    for (const auto& c : cases) {
        float h, s, v;
        Color::RGBToHSV(c.rgb, h, s, v);
        EXPECT_NEAR(h, c.h, 1e-5f);
        EXPECT_NEAR(s, c.s, 1e-5f);
        EXPECT_NEAR(v, c.v, 1e-5f);
        EXPECT_TRUE(Color::HSVToRGB(c.h, c.s, c.v) == c.rgb) << c.h << " " << c.s << " " << c.v;
    }
    EXPECT_FLOAT_EQ(Color::HSVToRGB(0, 0, 2).r, 2);  // HDR kept
    // With the last argument false, the result is limited to 1.
    EXPECT_FLOAT_EQ(Color::HSVToRGB(0.1f, 0.5f, 2, false).r, 1);
    EXPECT_TRUE(Color::HSVToRGB(1.0f, 1, 1) == Color::red);  // hue wraps
}

TEST(ColorTest, LinearGammaLerpAndComponents) {
    Color c(0.5f, 0.25f, 1.0f, 0.3f);
    Color lin = c.linear();
    EXPECT_NEAR(lin.r, 0.214041f, 1e-5f);
    // Alpha is coverage and not light, so the curve leaves it alone.
    EXPECT_FLOAT_EQ(lin.a, 0.3f);
    EXPECT_TRUE(lin.gamma() == c);
    EXPECT_FLOAT_EQ(c.maxColorComponent(), 1.0f);
    // Alpha stays 1 because black is opaque too.
    EXPECT_TRUE(Color::Lerp(Color::black, Color::white, 0.5f) == Color(0.5f, 0.5f, 0.5f, 1));
    EXPECT_TRUE(Color::Lerp(Color::black, Color::white, 3) == Color::white);
    EXPECT_TRUE(Color::clear == Color(0, 0, 0, 0));
    // The named yellow is not the pure mix of full red and green, so the two cannot be swapped.
    EXPECT_FALSE(Color::yellow == Color(1, 1, 0, 1));
}

}  // namespace
}  // namespace hs
