#pragma once

#include <memory>

#include "platform/core/Color.h"
#include "platform/core/Vector4.h"

namespace hs::render {
class Texture;
}

namespace hs::paint {

// How a stroke's colour meets the texel under it. The index is the number
// that travels in a stroke record; k below is the stroke's strength at the
// texel (shape x hardness x opacity x normal weight x colour alpha), and
// every channel's change is scaled by its channel weight.
//   0 AlphaBlend      rgb towards the colour by k; alpha towards 1 by k
//   1 Additive        rgb + colour x k; alpha towards 1 by k
//   2 Subtractive     rgb - colour x k; alpha towards 1 by k
//   3 Multiply        rgb x lerp(1, colour, k); alpha unchanged
//   4 Replace         all four towards the colour by k without its alpha
//   5 ReplaceOriginal all four back towards the initial image by k
//   6 ReplaceCustom   all four towards the blend colour by k
// The kernel and the blend texture are carried for modes that sample
// around the texel; none of these does.
struct BlendMode {
    static constexpr int AlphaBlend = 0;
    static constexpr int Additive = 1;
    static constexpr int Subtractive = 2;
    static constexpr int Multiply = 3;
    static constexpr int Replace = 4;
    static constexpr int ReplaceOriginal = 5;
    static constexpr int ReplaceCustom = 6;
    static constexpr int Count = 7;

    int index = AlphaBlend;
    Color color = Color::white;
    std::shared_ptr<render::Texture> texture;
    float kernel = 0;
    Vector4 channels{1, 1, 1, 1};

    static BlendMode Of(int index) {
        BlendMode mode;
        mode.index = index;
        return mode;
    }
    bool IsKnown() const { return index >= 0 && index < Count; }

    // dst after a stroke of colour src at strength k; original is the
    // initial texel (for ReplaceOriginal). Inline: the painter runs it for
    // every texel it touches. Its callers build with -ffp-contract=off so
    // the bytes do not depend on the target.
    Color Blend(Color dst, Color src, float k, Color original) const {
        const float kr = k * channels.x, kg = k * channels.y, kb = k * channels.z, ka = k * channels.w;
        switch (index) {
            case AlphaBlend:
                return {Towards(dst.r, src.r, kr), Towards(dst.g, src.g, kg), Towards(dst.b, src.b, kb),
                        Towards(dst.a, 1.0f, ka)};
            case Additive:
                return {dst.r + src.r * kr, dst.g + src.g * kg, dst.b + src.b * kb, Towards(dst.a, 1.0f, ka)};
            case Subtractive:
                return {dst.r - src.r * kr, dst.g - src.g * kg, dst.b - src.b * kb, Towards(dst.a, 1.0f, ka)};
            case Multiply:
                return {dst.r * Towards(1.0f, src.r, kr), dst.g * Towards(1.0f, src.g, kg),
                        dst.b * Towards(1.0f, src.b, kb), dst.a};
            case Replace:
                return {Towards(dst.r, src.r, kr), Towards(dst.g, src.g, kg), Towards(dst.b, src.b, kb),
                        Towards(dst.a, src.a, ka)};
            case ReplaceOriginal:
                return {Towards(dst.r, original.r, kr), Towards(dst.g, original.g, kg),
                        Towards(dst.b, original.b, kb), Towards(dst.a, original.a, ka)};
            case ReplaceCustom:
                return {Towards(dst.r, color.r, kr), Towards(dst.g, color.g, kg), Towards(dst.b, color.b, kb),
                        Towards(dst.a, color.a, ka)};
            default: return dst;
        }
    }

private:
    static float Towards(float from, float to, float t) { return from + (to - from) * t; }
};

}  // namespace hs::paint
