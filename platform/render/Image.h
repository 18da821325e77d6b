#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/Color.h"
#include "platform/core/Color32.h"
#include "platform/render/TextureFormat.h"
#include "platform/render/TextureWrapMode.h"

namespace hs::render {

// The texels of a texture as the device holds them: row 0 at the bottom,
// x to the right. Every texel starts zero, so nothing reads uninitialised.
class Image {
public:
    Image() = default;
    // Sizes must be 1..16384; else ArgumentOutOfRangeException.
    Image(int width, int height, TextureFormat format);

    int width() const { return width_; }
    int height() const { return height_; }
    TextureFormat format() const { return format_; }
    bool empty() const { return width_ == 0; }

    // Indices outside the image throw ArgumentOutOfRangeException.
    Color Get(int x, int y) const;
    void Set(int x, int y, Color c);
    Color32 Get32(int x, int y) const { return Color32(Get(x, y)); }
    void Fill(Color c);

    // Texel fetch with the index wrapped per axis.
    Color Fetch(int x, int y, TextureWrapMode wrapU, TextureWrapMode wrapV) const;
    // u, v in texture space (0..1 spans the image, texel centres at
    // (i + 0.5) / size); bilinear between the four nearest texel centres,
    // with the indices wrapped per axis. A non-finite coordinate reads as 0.
    Color SampleBilinear(float u, float v, TextureWrapMode wrapU, TextureWrapMode wrapV) const;
    Color SamplePoint(float u, float v, TextureWrapMode wrapU, TextureWrapMode wrapV) const;

    // The storage, byte for byte (floats in their in-memory form).
    std::vector<std::uint8_t> Bytes() const;

    // Direct texel access for the painter's inner loops.
    Color32* texels32() { return bytes_.data(); }
    Color* texelsFloat() { return floats_.data(); }
    const Color32* texels32() const { return bytes_.data(); }
    const Color* texelsFloat() const { return floats_.data(); }

private:
    int Index(int x, int y) const;

    int width_ = 0;
    int height_ = 0;
    TextureFormat format_ = TextureFormat::RGBA32;
    std::vector<Color32> bytes_;
    std::vector<Color> floats_;
};

}  // namespace hs::render
