#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>

namespace hs {

// Single-precision scalar helpers with the engine's semantics: angles in
// degrees where the name says Angle, Sign(0) == 1, rounding to even, and
// clamps that take any mix of int and float (float wins, as in game code).
struct Mathf {
    static constexpr float PI = 3.14159274f;
    static constexpr float Deg2Rad = PI * 2.0f / 360.0f;
    static constexpr float Rad2Deg = 1.0f / Deg2Rad;
    // Smallest positive (denormal) float.
    static constexpr float Epsilon = 1.401298e-45f;
    static constexpr float Infinity = std::numeric_limits<float>::infinity();
    static constexpr float NegativeInfinity = -std::numeric_limits<float>::infinity();

    // ---- clamps, min, max (float when any argument is floating) ----
    template <class A, class B, class C>
    static constexpr auto Clamp(A value, B min, C max) {
        using T = Common<A, B, C>;
        T v = static_cast<T>(value), lo = static_cast<T>(min), hi = static_cast<T>(max);
        if (v < lo) return lo;
        if (v > hi) return hi;
        return v;
    }
    static constexpr float Clamp01(float value) { return value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value); }

    template <class A, class B, class... Rest>
    static constexpr auto Min(A a, B b, Rest... rest) {
        using T = Common<A, B, Rest...>;
        T result = static_cast<T>(a);
        for (T v : {static_cast<T>(b), static_cast<T>(rest)...}) result = v < result ? v : result;
        return result;
    }
    template <class A, class B, class... Rest>
    static constexpr auto Max(A a, B b, Rest... rest) {
        using T = Common<A, B, Rest...>;
        T result = static_cast<T>(a);
        for (T v : {static_cast<T>(b), static_cast<T>(rest)...}) result = v > result ? v : result;
        return result;
    }

    static constexpr float Abs(float f) { return f < 0.0f ? -f : f; }
    static constexpr int Abs(int value) { return value < 0 ? -value : value; }
    // 1 for zero and positive values, -1 for negative ones.
    static constexpr float Sign(float f) { return f >= 0.0f ? 1.0f : -1.0f; }

    // ---- interpolation ----
    static constexpr float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
    static constexpr float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
    // Interpolates along the shorter way round the circle.
    static float LerpAngle(float a, float b, float t);
    // 0 when a == b (there is no meaningful answer then).
    static constexpr float InverseLerp(float a, float b, float value) {
        return a != b ? Clamp01((value - a) / (b - a)) : 0.0f;
    }
    static float SmoothStep(float from, float to, float t);
    static float MoveTowards(float current, float target, float maxDelta);
    static float MoveTowardsAngle(float current, float target, float maxDelta);
    // Critically damped spring towards target; currentVelocity carries state
    // between calls. maxSpeed caps the speed (Infinity for none).
    static float SmoothDamp(float current, float target, float& currentVelocity, float smoothTime,
                            float maxSpeed, float deltaTime);
    static float SmoothDampAngle(float current, float target, float& currentVelocity, float smoothTime,
                                 float maxSpeed, float deltaTime);

    // ---- angles and ranges ----
    // Shortest signed difference target - current, in (-180, 180].
    static float DeltaAngle(float current, float target);
    // t wrapped into [0, length].
    static float Repeat(float t, float length);
    static float PingPong(float t, float length);
    static bool Approximately(float a, float b);

    // ---- rounding (halves go to the even neighbour) ----
    static float Round(float f);
    static float Floor(float f) { return std::floor(f); }
    static float Ceil(float f) { return std::ceil(f); }
    // Out-of-range values saturate and NaN gives 0, so a bad float never
    // turns into undefined behaviour.
    static int RoundToInt(float f);
    static int FloorToInt(float f);
    static int CeilToInt(float f);

    // ---- functions ----
    static float Sqrt(float f) { return std::sqrt(f); }
    static float Pow(float f, float p) { return std::pow(f, p); }
    static float Exp(float power) { return std::exp(power); }
    static float Log(float f) { return std::log(f); }
    static float Log(float f, float p) { return std::log(f) / std::log(p); }
    static float Log10(float f) { return std::log10(f); }
    static float Sin(float f) { return std::sin(f); }
    static float Cos(float f) { return std::cos(f); }
    static float Tan(float f) { return std::tan(f); }
    static float Asin(float f) { return std::asin(f); }
    static float Acos(float f) { return std::acos(f); }
    static float Atan(float f) { return std::atan(f); }
    static float Atan2(float y, float x) { return std::atan2(y, x); }

    // False for zero and negative values.
    static constexpr bool IsPowerOfTwo(int value) { return value > 0 && (value & (value - 1)) == 0; }
    // Smallest power of two >= value; 0 for values <= 0, and 2^30 for values
    // above it (no larger power of two is an int).
    static int NextPowerOfTwo(int value);
    static int ClosestPowerOfTwo(int value);

    // sRGB transfer curve, both ways.
    static float GammaToLinearSpace(float value);
    static float LinearToGammaSpace(float value);

    // Smooth 2D gradient noise, roughly in [0, 1], repeating every 256 units.
    static float PerlinNoise(float x, float y);

private:
    template <class... T>
    using Common = std::conditional_t<(std::is_floating_point_v<T> || ...), float, std::common_type_t<T...>>;
};

}  // namespace hs
