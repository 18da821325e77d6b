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
    Color32(Color c);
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
};

}  // namespace hs
