#pragma once

#include <cstdint>

#include "platform/core/Color.h"

namespace hs {

// 8 bits a channel. From Color each channel is clamped to 0..1, scaled by 255
// and rounded to the nearest byte (halves to even); to Color it is byte / 255.
struct Color32 {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    std::uint8_t a = 0;

    constexpr Color32() = default;
    constexpr Color32(std::uint8_t r_, std::uint8_t g_, std::uint8_t b_, std::uint8_t a_)
        : r(r_), g(g_), b(b_), a(a_) {}
    Color32(Color c) : r(ToByte(c.r)), g(ToByte(c.g)), b(ToByte(c.b)), a(ToByte(c.a)) {}
    constexpr operator Color() const { return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f}; }

    // Throws ArgumentOutOfRangeException outside 0..3.
    std::uint8_t& operator[](int index);
    std::uint8_t operator[](int index) const;

    // Per channel, t clamped to 0..1, rounded down as the engine does.
    static Color32 Lerp(Color32 a, Color32 b, float t);
    static Color32 LerpUnclamped(Color32 a, Color32 b, float t);

    constexpr bool Equals(const Color32& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
    friend constexpr bool operator==(Color32 x, Color32 y) { return x.Equals(y); }
    friend constexpr bool operator!=(Color32 x, Color32 y) { return !x.Equals(y); }

    // One channel of a Color: Mathf::Round on 0..255 without its general
    // path (painting converts every texel it touches, so this is inline):
    // the fraction of a float this small is exact.
    static std::uint8_t ToByte(float channel) {
        if (!(channel > 0.0f)) return 0;  // also NaN
        if (channel >= 1.0f) return 255;
        float scaled = channel * 255.0f;
        int whole = static_cast<int>(scaled);
        float fraction = scaled - static_cast<float>(whole);
        if (fraction > 0.5f || (fraction == 0.5f && (whole & 1) != 0)) ++whole;
        return static_cast<std::uint8_t>(whole);
    }
};

}  // namespace hs
