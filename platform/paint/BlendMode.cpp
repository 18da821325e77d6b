/*
 * Mixes one stroke colour into one texel, with the mode index choosing the formula and the channel
 * weights scaling the strength separately for red, green, blue and alpha.
 */
#include "platform/paint/BlendMode.h"

namespace hs::paint {

namespace {
// t is not clamped: 0 gives from, 1 gives to, and values outside that range overshoot.
float Towards(float from, float to, float t) { return from + (to - from) * t; }
}  // namespace

Color BlendMode::Blend(Color dst, Color src, float k, Color original) const {
    const float kr = k * channels.x, kg = k * channels.y, kb = k * channels.z, ka = k * channels.w;
    Color out = dst;
    switch (index) {
        case AlphaBlend:
            out = {Towards(dst.r, src.r, kr), Towards(dst.g, src.g, kg), Towards(dst.b, src.b, kb),
                   Towards(dst.a, 1.0f, ka)};
            break;
        case Additive:
            // The sum is not limited here, so a channel can pass 1.
            out = {dst.r + src.r * kr, dst.g + src.g * kg, dst.b + src.b * kb, Towards(dst.a, 1.0f, ka)};
            break;
        case Subtractive:
            out = {dst.r - src.r * kr, dst.g - src.g * kg, dst.b - src.b * kb, Towards(dst.a, 1.0f, ka)};
            break;
        case Multiply:
            // A weight of 0 gives factor 1 and keeps the channel. With dst 0.8, src 0.5 and kr 0.5
            // the factor is 0.75 and the result 0.6.
            out = {dst.r * Towards(1.0f, src.r, kr), dst.g * Towards(1.0f, src.g, kg),
                   dst.b * Towards(1.0f, src.b, kb), dst.a};
            break;
        case Replace:
            out = {Towards(dst.r, src.r, kr), Towards(dst.g, src.g, kg), Towards(dst.b, src.b, kb),
                   Towards(dst.a, src.a, ka)};
            break;
        case ReplaceOriginal:
            out = {Towards(dst.r, original.r, kr), Towards(dst.g, original.g, kg), Towards(dst.b, original.b, kb),
                   Towards(dst.a, original.a, ka)};
            break;
        case ReplaceCustom:
            out = {Towards(dst.r, color.r, kr), Towards(dst.g, color.g, kg), Towards(dst.b, color.b, kb),
                   Towards(dst.a, color.a, ka)};
            break;
        // An unknown index leaves the texel as it was.
        default: break;
    }
    return out;
}

}  // namespace hs::paint
