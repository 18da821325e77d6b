/*
 * Provides indexed access and blending for byte colours. Both blends meet in LerpByte, channel by
 * channel; Lerp only limits t first.
 */
#include "platform/core/Color32.h"

#include "platform/core/MathDetail.h"

namespace hs {

namespace {
constexpr std::uint8_t Color32::*const kFields[] = {&Color32::r, &Color32::g, &Color32::b, &Color32::a};

std::uint8_t LerpByte(std::uint8_t a, std::uint8_t b, float t) {
    // Stays within 0..255 for t in 0..1; clamp for unclamped t.
    float value = static_cast<float>(a) + (static_cast<float>(b) - a) * t;
    // Must come before the cast, since converting a negative or NaN float to an unsigned byte is
    // undefined.
    if (!(value > 0.0f)) return 0;  // also NaN
    // The cast drops the fraction: halfway from 0 to 255 is 127.5 and becomes 127.
    return static_cast<std::uint8_t>(Mathf::Min(value, 255.0f));
}
}  // namespace

std::uint8_t& Color32::operator[](int index) { return detail::Component(*this, kFields, index, "Color32"); }
std::uint8_t Color32::operator[](int index) const { return detail::Component(*this, kFields, index, "Color32"); }

Color32 Color32::Lerp(Color32 x, Color32 y, float t) { return LerpUnclamped(x, y, Mathf::Clamp01(t)); }

Color32 Color32::LerpUnclamped(Color32 x, Color32 y, float t) {
    return {LerpByte(x.r, y.r, t), LerpByte(x.g, y.g, t), LerpByte(x.b, y.b, t), LerpByte(x.a, y.a, t)};
}

}  // namespace hs
