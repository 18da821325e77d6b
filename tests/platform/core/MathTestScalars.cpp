/*
 * Checks the scalar helpers in Mathf, mostly with tables of inputs and results worked out
 * beforehand. The cases gather where such helpers tend to differ: wrap-around at 360 degrees,
 * negative input, halves, equal ends, infinities and NaN. SmoothDamp is the one helper here that
 * carries state, through a velocity the caller keeps between frames, so it is tested both as
 * single steps and as a run.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "platform/core/Mathf.h"

namespace hs {
namespace {

// Also serves the Repeat and PingPong tables, where target holds the length and nothing is an
// angle.
struct AngleCase {
    float current, target, expected;
};

TEST(MathfAngles, DeltaAngleIsShortestSignedDifference) {
    // Differences lie above -180 and up to 180 inclusive, so both 180 and -180 come out as +180.
    // From 350 to 10 the raw gap of -340 wraps to 20.
    const AngleCase cases[] = {
        {0, 90, 90},    {0, 270, -90},  {350, 10, 20},  {10, 350, -20}, {0, 180, 180},
        {0, -180, 180}, {720, 0, 0},    {0, 540, 180},  {-90, 90, 180}, {45, 44, -1},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(Mathf::DeltaAngle(c.current, c.target), c.expected, 1e-4f) << c.current << " -> " << c.target;
}

TEST(MathfAngles, AngleStepsGoTheShortWayRound) {
    // Results are not wrapped back into one turn: half of the 20-degree gap added to 350 gives
    // 360, not 0.
    EXPECT_NEAR(Mathf::LerpAngle(350, 10, 0.5f), 360.0f, 1e-4f);
    EXPECT_NEAR(Mathf::LerpAngle(10, 350, 2.0f), -10.0f, 1e-4f);  // t is clamped
    EXPECT_NEAR(Mathf::MoveTowardsAngle(350, 10, 5), 355.0f, 1e-4f);
    // Once the step covers the gap, the target is returned as it was passed in, so this gives 10
    // and not 370.
    EXPECT_NEAR(Mathf::MoveTowardsAngle(350, 10, 30), 10.0f, 1e-4f);
}

TEST(MathfRanges, RepeatAndPingPong) {
    // The length itself is excluded, so 5 over 5 gives 0, and negatives wrap upward: -0.5 over 2
    // gives 1.5.
    const AngleCase repeat[] = {{3, 2.5f, 0.5f}, {-0.5f, 2, 1.5f}, {5, 5, 0}, {-5, 5, 0}, {7.25f, 1, 0.25f}};
    for (const auto& c : repeat) EXPECT_NEAR(Mathf::Repeat(c.current, c.target), c.expected, 1e-5f) << c.current;
    // One full cycle is twice the length. At 3 with length 2 the value has reached 2 and come back
    // to 1.
    const AngleCase pingPong[] = {{3, 2, 1}, {5, 2, 1}, {1.5f, 2, 1.5f}, {4, 2, 0}, {-1, 2, 1}};
    for (const auto& c : pingPong) EXPECT_NEAR(Mathf::PingPong(c.current, c.target), c.expected, 1e-5f) << c.current;
}

TEST(MathfRanges, MoveTowardsStopsAtTargetAndNegativeStepsBackOff) {
    // A negative step moves away from the target: -3 takes 0 to -3 when heading for 10.
    const struct { float current, target, maxDelta, expected; } cases[] = {
        {0, 10, 3, 3}, {0, 10, 20, 10}, {10, 0, 3, 7}, {0, 10, -3, -3}, {4, 4, 1, 4},
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(Mathf::MoveTowards(c.current, c.target, c.maxDelta), c.expected) << c.current << " " << c.maxDelta;
}

TEST(MathfRanges, ClampLerpAndInverseLerp) {
    EXPECT_EQ(Mathf::Clamp(5, 0, 3), 3);
    EXPECT_FLOAT_EQ(Mathf::Clamp(0.5f, 0, 1), 0.5f);  // mixed int and float picks float
    EXPECT_FLOAT_EQ(Mathf::Clamp(-2.5, 0, 1), 0.0f);
    EXPECT_EQ(Mathf::Max(1, 7, 3), 7);
    EXPECT_FLOAT_EQ(Mathf::Min(2, 0.5f), 0.5f);
    EXPECT_FLOAT_EQ(Mathf::Lerp(0, 10, 1.5f), 10.0f);
    EXPECT_FLOAT_EQ(Mathf::LerpUnclamped(0, 10, 1.5f), 15.0f);
    EXPECT_FLOAT_EQ(Mathf::InverseLerp(10, 20, 15), 0.5f);
    EXPECT_FLOAT_EQ(Mathf::InverseLerp(10, 20, 30), 1.0f);
    // Equal ends leave no span to divide by, so the answer is 0 wherever the value lies.
    EXPECT_FLOAT_EQ(Mathf::InverseLerp(5, 5, 7), 0.0f);
    EXPECT_FLOAT_EQ(Mathf::Sign(0.0f), 1.0f);
    EXPECT_FLOAT_EQ(Mathf::Sign(-0.001f), -1.0f);
}

TEST(MathfSmoothDamp, MatchesTheSpringTable) {
    // The speed cap limits the distance considered to maxSpeed * smoothTime. In the capped row
    // that is 2 instead of 10, so the output is a fifth of the first row's.
    const struct { float current, target, velocity, smoothTime, maxSpeed, dt, output, newVelocity; } cases[] = {
        {0, 10, 0, 1, Mathf::Infinity, 0.1f, 0.1726341f, 3.2757886f},
        {0, 10, 0, 0.3f, Mathf::Infinity, 0.02f, 0.0795709f, 7.7807287f},
        {0, 10, 0, 1, 2, 0.1f, 0.0345268f, 0.6551577f},  // speed capped at 2
        {5, -5, -3, 0.5f, Mathf::Infinity, 0.05f, 4.7045239f, -8.5170505f},
        {9.99f, 10, 5, 1, Mathf::Infinity, 0.1f, 10.0f, 0.0f},  // would overshoot: lands and stops
    };
    for (const auto& c : cases) {
        // A copy, because SmoothDamp overwrites the velocity it is given and the table is const.
        float velocity = c.velocity;
        float output = Mathf::SmoothDamp(c.current, c.target, velocity, c.smoothTime, c.maxSpeed, c.dt);
        EXPECT_NEAR(output, c.output, 1e-4f) << c.current << " -> " << c.target;
        EXPECT_NEAR(velocity, c.newVelocity, 1e-3f) << c.current << " -> " << c.target;
    }
}

TEST(MathfSmoothDamp, ConvergesWithoutOvershootAndSurvivesAFrameWithNoTime) {
    float value = 0, velocity = 0;
    for (int i = 0; i < 300; ++i) {
        value = Mathf::SmoothDamp(value, 10, velocity, 0.5f, Mathf::Infinity, 1.0f / 60.0f);
        // Checked on each frame, since an overshoot that later settles would not show in the final
        // value.
        ASSERT_LE(value, 10.0f);
    }
    EXPECT_NEAR(value, 10.0f, 1e-3f);

    // Already there, zero delta time: the velocity must stay a number.
    float v = 0;
    // On arrival the velocity is worked out over the frame time, where zero movement over zero
    // time would give NaN and spoil the following frames.
    EXPECT_FLOAT_EQ(Mathf::SmoothDamp(3, 3, v, 0.2f, Mathf::Infinity, 0.0f), 3.0f);
    EXPECT_TRUE(std::isfinite(v));

    float angleVelocity = 0;
    float angle = Mathf::SmoothDampAngle(350, 10, angleVelocity, 0.1f, Mathf::Infinity, 0.05f);
    EXPECT_GT(angle, 350.0f);  // heads up through 360, not down through 180
}

TEST(MathfRounding, HalvesGoToEven) {
    // The last row guards against adding 0.5 and flooring: near ten million floats are 1 apart, so
    // 10000001.5 cannot be held and would become 10000002.
    const struct { float value; int expected; } cases[] = {
        {0.5f, 0}, {1.5f, 2}, {2.5f, 2}, {3.5f, 4}, {-0.5f, 0}, {-1.5f, -2}, {-2.5f, -2},
        {2.4f, 2}, {2.6f, 3}, {-2.6f, -3}, {1e7f + 1, 10000001},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Mathf::RoundToInt(c.value), c.expected) << c.value;
        EXPECT_FLOAT_EQ(Mathf::Round(c.value), static_cast<float>(c.expected)) << c.value;
    }
}

TEST(MathfRounding, FloorCeilAndSaturation) {
    EXPECT_EQ(Mathf::FloorToInt(-1.5f), -2);
    EXPECT_EQ(Mathf::CeilToInt(-1.5f), -1);
    EXPECT_EQ(Mathf::FloorToInt(2.999f), 2);
    EXPECT_EQ(Mathf::CeilToInt(2.001f), 3);
    // Converting an out-of-range float to int is undefined in C++, so large values stop at the int
    // limits and NaN becomes 0.
    EXPECT_EQ(Mathf::RoundToInt(1e20f), INT_MAX);
    EXPECT_EQ(Mathf::FloorToInt(-Mathf::Infinity), INT_MIN);
    EXPECT_EQ(Mathf::CeilToInt(std::nanf("")), 0);
}

TEST(MathfMisc, ApproximatelyScalesWithMagnitude) {
    // The allowed gap grows with the values: half a unit passes at a million, while 0.00001 fails
    // at 1. Next to zero only the tiniest floats count as equal.
    EXPECT_TRUE(Mathf::Approximately(1.0f, 1.0f + 1e-7f));
    EXPECT_FALSE(Mathf::Approximately(1.0f, 1.00001f));
    EXPECT_TRUE(Mathf::Approximately(0.0f, 1e-45f));
    EXPECT_FALSE(Mathf::Approximately(0.0f, 1e-30f));
    EXPECT_TRUE(Mathf::Approximately(1000000.0f, 1000000.5f));
}

TEST(MathfMisc, PowersOfTwo) {
    EXPECT_FALSE(Mathf::IsPowerOfTwo(0));
    EXPECT_FALSE(Mathf::IsPowerOfTwo(-8));
    EXPECT_TRUE(Mathf::IsPowerOfTwo(1));
    EXPECT_TRUE(Mathf::IsPowerOfTwo(64));
    EXPECT_FALSE(Mathf::IsPowerOfTwo(65));
    EXPECT_EQ(Mathf::NextPowerOfTwo(5), 8);
    EXPECT_EQ(Mathf::NextPowerOfTwo(8), 8);
    EXPECT_EQ(Mathf::NextPowerOfTwo(0), 0);
    // The next power, 2^31, does not fit in an int, so here the result is smaller than the input.
    EXPECT_EQ(Mathf::NextPowerOfTwo(INT_MAX), 1 << 30);
    EXPECT_EQ(Mathf::ClosestPowerOfTwo(5), 4);
    EXPECT_EQ(Mathf::ClosestPowerOfTwo(7), 8);
}

TEST(MathfMisc, GammaCurveRoundTripsAndKeepsEnds) {
    EXPECT_FLOAT_EQ(Mathf::GammaToLinearSpace(0), 0);
    EXPECT_NEAR(Mathf::GammaToLinearSpace(1), 1, 1e-6f);
    EXPECT_NEAR(Mathf::GammaToLinearSpace(0.5f), 0.214041f, 1e-5f);
    // The samples cover both the straight piece of the curve near black and the power piece above
    // it.
    for (float v : {0.001f, 0.02f, 0.3f, 0.75f})
        EXPECT_NEAR(Mathf::LinearToGammaSpace(Mathf::GammaToLinearSpace(v)), v, 1e-5f) << v;
}

TEST(MathfMisc, PerlinNoiseIsBoundedSmoothAndRepeatable) {
    for (float x = -20; x < 20; x += 0.37f)
        for (float y = -3; y < 3; y += 0.53f) {
            float n = Mathf::PerlinNoise(x, y);
            ASSERT_GE(n, 0.0f);
            ASSERT_LE(n, 1.0f);
            ASSERT_EQ(n, Mathf::PerlinNoise(x, y));
            // A jump between neighbouring cells would exceed 0.01 over so small a step.
            ASSERT_NEAR(n, Mathf::PerlinNoise(x + 0.001f, y), 0.01f);
        }
    EXPECT_FLOAT_EQ(Mathf::PerlinNoise(3, 7), 0.5f);  // lattice points are flat
    // The pattern repeats after 256 units, and 257.3 is 1.3 plus 256. The tolerance covers the
    // digits lost at the larger coordinate.
    EXPECT_NEAR(Mathf::PerlinNoise(1.3f, 2.7f), Mathf::PerlinNoise(257.3f, 2.7f), 1e-4f);
    EXPECT_FLOAT_EQ(Mathf::PerlinNoise(Mathf::Infinity, 1), 0.5f);
}

}  // namespace
}  // namespace hs
