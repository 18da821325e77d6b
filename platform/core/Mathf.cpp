/*
 * Implements the scalar math that is too long for the header: angles, smoothing, rounding, powers
 * of two, colour curves and noise. The angle functions reduce differences with Repeat and then
 * work on plain numbers, so their results are not wrapped back into one turn. The float-to-int
 * conversions share one saturating cast, and the noise reads a permutation table built at compile
 * time.
 */
#include "platform/core/Mathf.h"

#include <array>
#include <cstdint>
#include <string>

#include "platform/core/Exception.h"
#include "platform/core/MathDetail.h"

namespace hs {

float Mathf::LerpAngle(float a, float b, float t) {
    // From 350 to 10 the difference -340 wraps to 20, so halfway gives 360 rather than 180.
    float delta = Repeat(b - a, 360.0f);
    if (delta > 180.0f) delta -= 360.0f;
    return a + delta * Clamp01(t);
}

float Mathf::SmoothStep(float from, float to, float t) {
    t = Clamp01(t);
    // The curve 3t² - 2t³ is flat at both ends: t = 0.25 becomes 0.15625.
    t = -2.0f * t * t * t + 3.0f * t * t;
    return to * t + from * (1.0f - t);
}

float Mathf::MoveTowards(float current, float target, float maxDelta) {
    // Returning the target within reach prevents overshoot. A negative maxDelta fails this test
    // and moves away from the target.
    if (Abs(target - current) <= maxDelta) return target;
    return current + Sign(target - current) * maxDelta;
}

float Mathf::MoveTowardsAngle(float current, float target, float maxDelta) {
    float deltaAngle = DeltaAngle(current, target);
    if (-maxDelta < deltaAngle && deltaAngle < maxDelta) return target;
    // Aims at the equivalent of target nearest to current: from 350 to 10 with maxDelta 5 this
    // gives 355, while a step over 20 returns 10 itself.
    return MoveTowards(current, current + deltaAngle, maxDelta);
}

float Mathf::SmoothDamp(float current, float target, float& currentVelocity, float smoothTime, float maxSpeed,
                        float deltaTime) {
    // Must come first: it raises smoothTime in place, and maxChange below uses the raised value.
    auto [omega, exp] = detail::SpringFor(smoothTime, deltaTime);
    float change = current - target;
    float originalTo = target;

    float maxChange = maxSpeed * smoothTime;
    change = Clamp(change, -maxChange, maxChange);
    // The spring pulls towards this nearer target when the speed limit bites; originalTo keeps the
    // real one for the overshoot test.
    target = current - change;

    float temp = (currentVelocity + omega * change) * deltaTime;
    currentVelocity = (currentVelocity - omega * temp) * exp;
    float output = target + (change + temp) * exp;

    // Never overshoot. Arriving stops the spring; the velocity is set to zero
    // outright because (output - originalTo) / deltaTime is 0/0 in a frame
    // with no time.
    if ((originalTo - current > 0.0f) == (output > originalTo)) {
        output = originalTo;
        currentVelocity = 0.0f;
    }
    return output;
}

float Mathf::SmoothDampAngle(float current, float target, float& currentVelocity, float smoothTime, float maxSpeed,
                             float deltaTime) {
    // Replaces target with its nearest equivalent, so 350 to 10 springs towards 370.
    target = current + DeltaAngle(current, target);
    return SmoothDamp(current, target, currentVelocity, smoothTime, maxSpeed, deltaTime);
}

float Mathf::DeltaAngle(float current, float target) {
    float delta = Repeat(target - current, 360.0f);
    if (delta > 180.0f) delta -= 360.0f;
    return delta;
}

// The floor makes negative t wrap upwards: -30 with length 360 gives 330. The clamp absorbs
// rounding error, and a tiny negative t can round to length itself.
float Mathf::Repeat(float t, float length) { return Clamp(t - std::floor(t / length) * length, 0.0f, length); }

float Mathf::PingPong(float t, float length) {
    // One full cycle is there and back: with length 3, t = 4 gives 3 - |4 - 3| = 2.
    t = Repeat(t, length * 2.0f);
    return length - Abs(t - length);
}

bool Mathf::Approximately(float a, float b) {
    // The tolerance grows with the larger operand, about 0.001 at 1000. The Epsilon term keeps it
    // above zero, without which 0 would not match 0.
    return Abs(b - a) < Max(0.000001f * Max(Abs(a), Abs(b)), Epsilon * 8.0f);
}

float Mathf::Round(float f) {
    // Exact in double: the fraction of a float is representable there.
    double d = f;
    double lower = std::floor(d);
    double fraction = d - lower;
    if (fraction > 0.5) return static_cast<float>(lower + 1.0);
    if (fraction < 0.5) return static_cast<float>(lower);
    // Exactly half: 2.5 has the even lower 2 and stays there, 3.5 goes up to 4, and -2.5 has lower
    // -3 and goes up to -2.
    return static_cast<float>(std::fmod(lower, 2.0) == 0.0 ? lower : lower + 1.0);
}

namespace {
int SaturateToInt(float f) {
    if (std::isnan(f)) return 0;
    // The bound is 2^31, which a float holds exactly, unlike the largest int. -2^31 itself is a
    // valid int and passes on to the cast.
    if (f >= 2147483648.0f) return std::numeric_limits<int>::max();
    if (f < -2147483648.0f) return std::numeric_limits<int>::min();
    return static_cast<int>(f);
}
}  // namespace

int Mathf::RoundToInt(float f) { return SaturateToInt(Round(f)); }
int Mathf::FloorToInt(float f) { return SaturateToInt(std::floor(f)); }
int Mathf::CeilToInt(float f) { return SaturateToInt(std::ceil(f)); }

int Mathf::NextPowerOfTwo(int value) {
    if (value <= 0) return 0;
    // 64 bits wide, so the shift can pass 2^30 without overflowing.
    std::int64_t p = 1;
    while (p < value) p <<= 1;
    // 2^31 does not fit; the largest int power of two is the closest answer.
    return p > std::numeric_limits<int>::max() ? (1 << 30) : static_cast<int>(p);
}

int Mathf::ClosestPowerOfTwo(int value) {
    if (value <= 0) return 0;
    std::int64_t next = 1;
    while (next < value) next <<= 1;
    std::int64_t prev = next > 1 ? next >> 1 : 1;
    // A tie goes to the lower power: 6 is 2 away from both 4 and 8 and gives 4.
    std::int64_t best = next - value < value - prev ? next : prev;
    return best > std::numeric_limits<int>::max() ? (1 << 30) : static_cast<int>(best);
}

float Mathf::GammaToLinearSpace(float value) {
    // Negative input also takes this straight segment, so pow gets no negative base.
    if (value <= 0.04045f) return value / 12.92f;
    return std::pow((value + 0.055f) / 1.055f, 2.4f);
}

float Mathf::LinearToGammaSpace(float value) {
    if (value <= 0.0031308f) return value * 12.92f;
    return 1.055f * std::pow(value, 1.0f / 2.4f) - 0.055f;
}

namespace {

// Fixed permutation so that noise is the same on every run and every peer.
constexpr std::array<std::uint8_t, 256> MakePermutation() {
    std::array<std::uint8_t, 256> p{};
    for (int i = 0; i < 256; ++i) p[i] = static_cast<std::uint8_t>(i);
    std::uint32_t state = 0x9E3779B9u;
    // Shuffles by swapping each slot with one at or below it, so every value 0-255 stays in the
    // table exactly once. Changing the seed, the shifts or the loop order changes all noise.
    for (int i = 255; i > 0; --i) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        int j = static_cast<int>(state % static_cast<std::uint32_t>(i + 1));
        std::uint8_t tmp = p[i];
        p[i] = p[j];
        p[j] = tmp;
    }
    return p;
}
constexpr std::array<std::uint8_t, 256> kPermutation = MakePermutation();

// Masking makes cell 256 the same as cell 0, so the noise joins up where it repeats.
int Hash(int x, int y) { return kPermutation[(kPermutation[x & 255] + y) & 255]; }

// Lattice cell of a whole-number float, modulo 256, without an int overflow.
int Wrap256(float whole) {
    // fmod keeps the sign of its input, so cell -1 comes out as -1 and is moved to 255.
    double cell = std::fmod(static_cast<double>(whole), 256.0);
    return static_cast<int>(cell < 0 ? cell + 256.0 : cell) & 255;
}

// Slope and curvature are zero at 0 and 1, which hides the seams between cells.
float Fade(float t) { return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f); }

float Gradient(int hash, float x, float y) {
    switch (hash & 7) {
        case 0: return x + y;
        case 1: return -x + y;
        case 2: return x - y;
        case 3: return -x - y;
        case 4: return x;
        case 5: return -x;
        case 6: return y;
        default: return -y;
    }
}

}  // namespace

float Mathf::PerlinNoise(float x, float y) {
    if (!std::isfinite(x) || !std::isfinite(y)) return 0.5f;
    float fx = std::floor(x), fy = std::floor(y);
    int ix = Wrap256(fx), iy = Wrap256(fy);
    float dx = x - fx, dy = y - fy;
    float u = Fade(dx), v = Fade(dy);
    // Each corner's gradient is applied to the offset from that corner. At whole coordinates the
    // offset and both weights are zero, so the result is 0.5.
    float n00 = Gradient(Hash(ix, iy), dx, dy);
    float n10 = Gradient(Hash(ix + 1, iy), dx - 1.0f, dy);
    float n01 = Gradient(Hash(ix, iy + 1), dx, dy - 1.0f);
    float n11 = Gradient(Hash(ix + 1, iy + 1), dx - 1.0f, dy - 1.0f);
    float n = LerpUnclamped(LerpUnclamped(n00, n10, u), LerpUnclamped(n01, n11, u), v);
    // Gradients of length up to sqrt(2) keep n within about -1..1.
    return Clamp01(n * 0.5f + 0.5f);
}

namespace detail {
// Component in MathDetail.h calls this when its range check fails; it is declared noreturn, so it
// must leave by throwing.
void ThrowBadIndex(const char* typeName) {
    throw ArgumentOutOfRangeException("index", std::string("Invalid ") + typeName + " index!");
}
}  // namespace detail

}  // namespace hs
