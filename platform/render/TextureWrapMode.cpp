/*
 * Maps coordinates and texel indices outside a texture back into it, with one function for
 * normalised floats and one for whole texels. Both are pure and switch on the same modes; a value
 * outside the enum falls through to clamping.
 */
#include "platform/render/TextureWrapMode.h"

#include <cmath>

namespace hs::render {

namespace {
float Clamp01(float t) { return t < 0 ? 0 : (t > 1 ? 1 : t); }
}  // namespace

float WrapCoordinate(TextureWrapMode mode, float t) {
    if (!std::isfinite(t)) return 0;
    switch (mode) {
        // floor rounds down, so negatives wrap too: -0.25 - (-1) = 0.75.
        case TextureWrapMode::Repeat: return t - std::floor(t);
        case TextureWrapMode::Clamp: return Clamp01(t);
        case TextureWrapMode::Mirror: {
            float m = t - 2.0f * std::floor(t * 0.5f);  // 0..2
            // For t = 1.25, m is 1.25 and the result 0.75; for t = -0.25, m is 1.75 and the result
            // 0.25.
            return 1.0f - std::fabs(m - 1.0f);
        }
        case TextureWrapMode::MirrorOnce: return Clamp01(std::fabs(t));
    }
    return Clamp01(t);
}

int WrapTexel(TextureWrapMode mode, int index, int size) {
    // Also keeps a size of 0 away from the modulo below.
    if (size <= 1) return 0;
    auto clamp = [size](int i) { return i < 0 ? 0 : (i >= size ? size - 1 : i); };
    switch (mode) {
        case TextureWrapMode::Repeat: {
            int m = index % size;
            // The remainder takes the sign of the index: for size 4, index -1 gives -1, then 3.
            return m < 0 ? m + size : m;
        }
        case TextureWrapMode::Clamp: return clamp(index);
        case TextureWrapMode::Mirror: {
            int period = 2 * size;
            int m = index % period;
            if (m < 0) m += period;
            // The edge texel appears twice: for size 4, indices 3 and 4 both give 3, and 5 gives
            // 2.
            return m < size ? m : period - 1 - m;
        }
        // Index -1 mirrors to 0 and -2 to 1, so texel 0 also appears twice.
        case TextureWrapMode::MirrorOnce: return clamp(index < 0 ? -index - 1 : index);
    }
    return clamp(index);
}

}  // namespace hs::render
