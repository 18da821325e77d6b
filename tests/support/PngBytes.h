/*
 * Encodes a flat image in memory with libpng's simplified API, for tests that need PNG data
 * without a file.
 */
#pragma once

#include <png.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace hs::testing {

// A PNG file of one flat colour, as a server would send it.
inline std::string PngBytes(int width, int height, std::uint8_t value = 0x7F) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGBA;
    // Four bytes per pixel, all set to `value`, so alpha gets it too and the default is a
    // half-transparent grey.
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * 4, value);
    png_alloc_size_t size = 0;
    // Without a buffer this call only reports the size needed, and the second one writes.
    png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr);
    std::string out(size, '\0');
    png_image_write_to_memory(&image, out.data(), &size, 0, pixels.data(), 0, nullptr);
    out.resize(size);
    return out;
}

}  // namespace hs::testing
