/*
 * A four-float colour value with constants, blending and per-channel arithmetic, usable in
 * constant expressions except for the members defined elsewhere. It converts implicitly to and
 * from Vector4, and the == operator relies on that to borrow Vector4's tolerance. Alpha takes part
 * in arithmetic like the other channels, so callers must restore it when they want an opaque
 * result.
 */
#pragma once

#include "platform/core/Vector4.h"

namespace hs {

// Linear floats, usually 0..1 (HDR colours go above 1).
struct Color {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    // A default Color is fully transparent black, while the three-argument constructor below gives
    // alpha 1.
    float a = 0.0f;

    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}
    // Maps x, y, z, w to r, g, b, a. The constructor and the operator must keep the same order for
    // a round trip to preserve the colour.
    constexpr Color(Vector4 v) : r(v.x), g(v.y), b(v.z), a(v.w) {}
    constexpr operator Vector4() const { return {r, g, b, a}; }

    // Only declared here, because Color is still incomplete inside its own body; the inline
    // constexpr definitions follow the struct.
    static const Color white;
    static const Color black;
    static const Color red;
    static const Color green;
    static const Color blue;
    static const Color clear;
    static const Color grey;
    static const Color gray;
    static const Color yellow;
    static const Color cyan;
    static const Color magenta;

    // Throws ArgumentOutOfRangeException outside 0..3.
    float& operator[](int index);
    float operator[](int index) const;

    // r, g, b through the sRGB curve; alpha unchanged.
    Color linear() const;
    // The inverse of linear(), with alpha again left alone.
    Color gamma() const;
    // Ignores alpha. RGBToHSV uses the result as the colour's value.
    constexpr float maxColorComponent() const {
        float m = r > g ? r : g;
        return m > b ? m : b;
    }
    // The weights add up to 1, so white gives about 1 and a grey keeps its level; alpha is not
    // counted.
    constexpr float grayscale() const { return 0.299f * r + 0.587f * g + 0.114f * b; }

    // Exact comparison, unlike the == operator, so tiny rounding differences count and a NaN
    // channel never equals anything.
    constexpr bool Equals(const Color& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }

    static Color Lerp(Color a, Color b, float t);
    // t outside 0..1 extrapolates: from 0.2 to 0.6, t = 2 gives 0.2 + 0.4 * 2 = 1.0. Lerp clamps t
    // and then calls this.
    static constexpr Color LerpUnclamped(Color a, Color b, float t) {
        return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
    }
    // Hue, saturation and value all in 0..1.
    static void RGBToHSV(Color rgbColor, float& h, float& s, float& v);
    // Opaque; with hdr false the result is clamped to 0..1.
    static Color HSVToRGB(float h, float s, float v, bool hdr = true);
};

inline constexpr Color Color::white{1.0f, 1.0f, 1.0f, 1.0f};
inline constexpr Color Color::black{0.0f, 0.0f, 0.0f, 1.0f};
inline constexpr Color Color::red{1.0f, 0.0f, 0.0f, 1.0f};
inline constexpr Color Color::green{0.0f, 1.0f, 0.0f, 1.0f};
inline constexpr Color Color::blue{0.0f, 0.0f, 1.0f, 1.0f};
inline constexpr Color Color::clear{0.0f, 0.0f, 0.0f, 0.0f};
inline constexpr Color Color::grey{0.5f, 0.5f, 0.5f, 1.0f};
inline constexpr Color Color::gray{0.5f, 0.5f, 0.5f, 1.0f};
// Not pure yellow: the engine's is a warmer, slightly darker tone.
inline constexpr Color Color::yellow{1.0f, 0.921568632f, 0.0156862754f, 1.0f};
inline constexpr Color Color::cyan{0.0f, 1.0f, 1.0f, 1.0f};
inline constexpr Color Color::magenta{1.0f, 0.0f, 1.0f, 1.0f};

// No clamping in these operators: adding two opaque colours gives alpha 2.
constexpr Color operator+(Color a, Color b) { return {a.r + b.r, a.g + b.g, a.b + b.b, a.a + b.a}; }
constexpr Color operator-(Color a, Color b) { return {a.r - b.r, a.g - b.g, a.b - b.b, a.a - b.a}; }
constexpr Color operator*(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }
// Scales alpha too, so halving an opaque colour also makes it half transparent.
constexpr Color operator*(Color a, float f) { return {a.r * f, a.g * f, a.b * f, a.a * f}; }
constexpr Color operator*(float f, Color a) { return {a.r * f, a.g * f, a.b * f, a.a * f}; }
constexpr Color operator/(Color a, float f) { return {a.r / f, a.g / f, a.b / f, a.a / f}; }
// Same tolerance as Vector4's ==.
constexpr bool operator==(Color a, Color b) { return Vector4(a) == Vector4(b); }
constexpr bool operator!=(Color a, Color b) { return !(a == b); }

}  // namespace hs
