/*
 * Checks the random generator in two ways: exact replay from a seed or a saved state, and the
 * bounds and spread of what it draws. The seeds are fixed, so the statistical tests see the same
 * numbers on every run and cannot fail by chance now and then. Tests that need an extreme draw set
 * the generator's state directly instead of waiting for it to come up.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <set>
#include <vector>

#include "platform/core/Exception.h"
#include "platform/core/Random.h"

namespace hs {
namespace {

// Takes the generator by reference, so the caller's sequence moves on by n draws.
std::vector<std::uint32_t> Draws(Random& r, int n) {
    std::vector<std::uint32_t> out;
    for (int i = 0; i < n; ++i) out.push_back(r.NextUInt());
    return out;
}

TEST(Random, SeedsReplayAndInstancesAreIndependent) {
    Random a(42), b(42), other(43);
    EXPECT_EQ(Draws(a, 50), Draws(b, 50));
    EXPECT_NE(Draws(a, 50), Draws(other, 50));

    // Drawing from one World's generator leaves another's sequence alone.
    Random host(1), client(1);
    Draws(host, 10);
    Random fresh(1);
    EXPECT_EQ(Draws(client, 10), Draws(fresh, 10));

    // By now a has made 100 draws; InitState must bring it back to where a new generator with that
    // seed starts.
    a.InitState(42);
    Random c(42);
    EXPECT_EQ(a.Range(0, 1000), c.Range(0, 1000));
    const Random::State saved = a.state();
    const float next = a.value();
    a.SetState(saved);
    EXPECT_EQ(a.value(), next);
    EXPECT_THROW(a.SetState({0, 0, 0, 0}), ArgumentException);
}

TEST(Random, IntegerRangeExcludesMax) {
    struct Case {
        int min, max;
        std::set<int> values;
    };
    const Case cases[] = {
        {0, 3, {0, 1, 2}},
        {-2, 1, {-2, -1, 0}},
        {5, 5, {5}},
        {3, 0, {1, 2, 3}},  // reversed: (max, min]
        {0, 1, {0}},
    };
    Random r(9);
    for (const auto& c : cases) {
        std::set<int> seen;
        // With at most three values to find, 300 draws leave practically no chance of missing one,
        // so equality checks both that nothing is absent and that nothing lies outside the range.
        for (int i = 0; i < 300; ++i) seen.insert(r.Range(c.min, c.max));
        EXPECT_EQ(seen, c.values) << c.min << ", " << c.max;
    }
    // The span here is 2^32 - 1, too wide for an int. The results are dropped: the calls only have
    // to return.
    for (int i = 0; i < 100; ++i) {
        r.Range(INT_MIN, INT_MAX);
        r.Range(INT_MAX, INT_MIN);
    }
}

TEST(Random, IntegerRangeIsRoughlyUniform) {
    Random r(2024);
    int counts[10] = {};
    for (int i = 0; i < 20000; ++i) ++counts[r.Range(0, 10)];
    // Each bucket expects 2000 hits with a standard deviation of about 42, so the limits sit more
    // than four deviations away.
    for (int n : counts) {
        EXPECT_GT(n, 1800);
        EXPECT_LT(n, 2200);
    }
}

TEST(Random, FloatRangeIncludesBothEnds) {
    // States whose next draw is the lowest and the highest value.
    const Random::State lowest{0, 1, 1, 0};
    const Random::State highest{0, 1, 1, 0x7FFFF0};
    Random r;
    r.SetState(lowest);
    EXPECT_EQ(r.value(), 0.0f);
    r.SetState(highest);
    EXPECT_EQ(r.value(), 1.0f);
    // Every draw moves the state on, so it is set again before each check.
    r.SetState(lowest);
    EXPECT_EQ(r.Range(0.1f, 1.0f), 0.1f);
    r.SetState(highest);
    EXPECT_EQ(r.Range(0.1f, 1.0f), 1.0f);
    r.SetState(highest);
    // With the ends reversed, the highest draw still gives the second argument.
    EXPECT_EQ(r.Range(2.0f, -2.0f), -2.0f);

    r.InitState(5);
    for (int i = 0; i < 1000; ++i) {
        const float v = r.Range(0.1f, 1.0f);
        ASSERT_GE(v, 0.1f);
        ASSERT_LE(v, 1.0f);
        const float u = r.value();
        ASSERT_GE(u, 0.0f);
        ASSERT_LE(u, 1.0f);
    }
    EXPECT_EQ(r.Range(3.5f, 3.5f), 3.5f);
}

TEST(Random, GeometryIsUniformAndWithinBounds) {
    Random r(77);
    const int n = 20000;
    int innerCircle = 0, innerSphere = 0;
    for (int i = 0; i < n; ++i) {
        const Vector2 c = r.insideUnitCircle();
        const float c2 = c.x * c.x + c.y * c.y;
        ASSERT_LE(c2, 1.0f + 1e-5f);
        // c2 is the squared radius, so 0.25 stands for half the radius. The area inside is 0.5 *
        // 0.5 = 0.25 of the disc, and the volume 0.5 cubed = 0.125 of the ball.
        if (c2 < 0.25f) ++innerCircle;

        const Vector3 s = r.insideUnitSphere();
        const float s2 = s.x * s.x + s.y * s.y + s.z * s.z;
        ASSERT_LE(s2, 1.0f + 1e-5f);
        if (s2 < 0.25f) ++innerSphere;

        const Vector3 o = r.onUnitSphere();
        ASSERT_NEAR(o.x * o.x + o.y * o.y + o.z * o.z, 1.0f, 1e-5f);

        const Quaternion q = r.rotation();
        ASSERT_NEAR(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w, 1.0f, 1e-5f);
    }
    // Uniform by area and volume: a quarter of the disc and an eighth of the
    // ball lie within half the radius.
    EXPECT_NEAR(innerCircle / double(n), 0.25, 0.02);
    EXPECT_NEAR(innerSphere / double(n), 0.125, 0.015);
}

TEST(Random, ColorHsvStaysInItsRanges) {
    Random r(11);
    // Each minimum equals its maximum, which leaves one possible colour: hue 0 at full saturation
    // and value. Alpha is not given and must come out as 1.
    const Color red = r.ColorHSV(0, 0, 1, 1, 1, 1);
    EXPECT_EQ(red.r, 1.0f);
    EXPECT_EQ(red.g, 0.0f);
    EXPECT_EQ(red.b, 0.0f);
    EXPECT_EQ(red.a, 1.0f);
    for (int i = 0; i < 500; ++i) {
        const Color c = r.ColorHSV(0, 1, 0, 1, 0.5f, 1, 0.25f, 0.75f);
        for (float channel : {c.r, c.g, c.b}) {
            ASSERT_GE(channel, 0.0f);
            ASSERT_LE(channel, 1.0f);
        }
        ASSERT_GE(std::max({c.r, c.g, c.b}), 0.5f - 1e-6f);  // value is the largest channel
        ASSERT_GE(c.a, 0.25f);
        ASSERT_LE(c.a, 0.75f);
    }
}

}  // namespace
}  // namespace hs
