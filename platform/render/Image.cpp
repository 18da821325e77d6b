/*
 * Stores texels in one of two row-major arrays, float colours or bytes, chosen by the format at
 * construction. Single-texel access goes through Index, which checks bounds; the samplers turn u,
 * v into texel indices, let Fetch wrap them and end in Get. Fill and Bytes work on the array the
 * format picks.
 */
#include "platform/render/Image.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/core/Exception.h"

namespace hs::render {

namespace {
constexpr int kMaxSize = 16384;

// Far outside the image only the fraction matters; keep the index
// arithmetic inside int range. A non-finite coordinate reads as 0.
float Tame(float t) {
    constexpr float kLimit = 1 << 20;
    if (!std::isfinite(t)) return 0;
    return t < -kLimit ? -kLimit : (t > kLimit ? kLimit : t);
}

// RFloat keeps red alone: (0.5, 0.2, 0.7, 0) is stored as (0.5, 0, 0, 1). Every write to the float
// array passes through here, so reads need no fix-up.
Color Narrow(TextureFormat format, Color c) {
    if (format == TextureFormat::RFloat) return {c.r, 0, 0, 1};
    return c;
}
}  // namespace

Image::Image(int width, int height, TextureFormat format) : width_(width), height_(height), format_(format) {
    if (width < 1 || width > kMaxSize) throw ArgumentOutOfRangeException("width");
    if (height < 1 || height > kMaxSize) throw ArgumentOutOfRangeException("height");
    // At most 16384 * 16384 = 268,435,456 texels, so the int that Index returns cannot overflow.
    std::size_t n = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    if (IsFloatFormat(format)) {
        floats_.assign(n, Narrow(format, Color(0, 0, 0, 0)));
    } else {
        bytes_.assign(n, Color32());
    }
}

// In an image 4 wide, (1, 2) is 2 * 4 + 1 = 9. A default-made image has width 0, so any index
// throws.
int Image::Index(int x, int y) const {
    if (x < 0 || x >= width_) throw ArgumentOutOfRangeException("x");
    if (y < 0 || y >= height_) throw ArgumentOutOfRangeException("y");
    return y * width_ + x;
}

Color Image::Get(int x, int y) const {
    int i = Index(x, y);
    return IsFloatFormat(format_) ? floats_[i] : Color(bytes_[i]);
}

void Image::Set(int x, int y, Color c) {
    int i = Index(x, y);
    if (IsFloatFormat(format_)) {
        floats_[i] = Narrow(format_, c);
    } else {
        bytes_[i] = Color32(c);
    }
}

void Image::Fill(Color c) {
    if (IsFloatFormat(format_)) {
        std::fill(floats_.begin(), floats_.end(), Narrow(format_, c));
    } else {
        std::fill(bytes_.begin(), bytes_.end(), Color32(c));
    }
}

Color Image::Fetch(int x, int y, TextureWrapMode wrapU, TextureWrapMode wrapV) const {
    return Get(WrapTexel(wrapU, x, width_), WrapTexel(wrapV, y, height_));
}

Color Image::SampleBilinear(float u, float v, TextureWrapMode wrapU, TextureWrapMode wrapV) const {
    // An empty image has no texel to fetch; Get would throw.
    if (empty()) return Color::clear;
    u = Tame(u);
    v = Tame(v);
    // The half shift puts whole numbers on texel centres. With width 4, u = 0.5 gives fx = 1.5:
    // texels 1 and 2, half each.
    float fx = u * static_cast<float>(width_) - 0.5f;
    float fy = v * static_cast<float>(height_) - 0.5f;
    // Floor, not a cast, which rounds towards zero: at u = 0, fx = -0.5 must give texel -1 with
    // weight 0.5, and the wrap mode then resolves -1.
    float x0f = std::floor(fx);
    float y0f = std::floor(fy);
    float tx = fx - x0f;
    float ty = fy - y0f;
    int x0 = static_cast<int>(x0f);
    int y0 = static_cast<int>(y0f);
    Color c00 = Fetch(x0, y0, wrapU, wrapV);
    Color c10 = Fetch(x0 + 1, y0, wrapU, wrapV);
    Color c01 = Fetch(x0, y0 + 1, wrapU, wrapV);
    Color c11 = Fetch(x0 + 1, y0 + 1, wrapU, wrapV);
    Color bottom = Color::LerpUnclamped(c00, c10, tx);
    Color top = Color::LerpUnclamped(c01, c11, tx);
    return Color::LerpUnclamped(bottom, top, ty);
}

Color Image::SamplePoint(float u, float v, TextureWrapMode wrapU, TextureWrapMode wrapV) const {
    if (empty()) return Color::clear;
    u = Tame(u);
    v = Tame(v);
    // Kept inside int's range before the conversion; wrapping folds it back.
    constexpr float kTexelLimit = 1 << 30;
    // With u at Tame's limit of 2^20 and width 16384 the product is 2^34, so Tame alone does not
    // keep it within int.
    int x = static_cast<int>(std::clamp(std::floor(u * static_cast<float>(width_)), -kTexelLimit, kTexelLimit));
    int y = static_cast<int>(std::clamp(std::floor(v * static_cast<float>(height_)), -kTexelLimit, kTexelLimit));
    return Fetch(x, y, wrapU, wrapV);
}

std::vector<std::uint8_t> Image::Bytes() const {
    std::vector<std::uint8_t> out;
    if (IsFloatFormat(format_)) {
        out.resize(floats_.size() * sizeof(Color));
        if (!out.empty()) std::memcpy(out.data(), floats_.data(), out.size());
    } else {
        out.resize(bytes_.size() * sizeof(Color32));
        if (!out.empty()) std::memcpy(out.data(), bytes_.data(), out.size());
    }
    return out;
}

}  // namespace hs::render
