/*
 * Turns PNG bytes into RGBA pixels through libpng's simplified API, in two steps: the header is
 * read and measured first, and pixel memory is allocated only if the size is acceptable.
 */
#include "platform/mobile/ImageDecoder.h"

#include <png.h>

#include <cstring>

namespace hs::mobile {

ImageDecodeResult DecodeImage(std::string_view bytes, const ImageLimits& limits) {
    ImageDecodeResult result;
    // The length test must come first, since the signature check reads 8 bytes.
    if (bytes.size() < 8 || png_sig_cmp(reinterpret_cast<png_const_bytep>(bytes.data()), 0, 8) != 0) {
        result.error = "Not a PNG picture";
        return result;
    }
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
        // The message lives inside `image`, so it is copied before the cleanup.
        result.error = std::string("Broken picture: ") + image.message;
        png_image_free(&image);
        return result;
    }
    const auto width = static_cast<std::size_t>(image.width);
    const auto height = static_cast<std::size_t>(image.height);
    // Both sides are bounded before they are multiplied. By default 2048x2048 just passes, with
    // 4194304 pixels.
    if (width == 0 || height == 0 || width > static_cast<std::size_t>(limits.maxWidth) ||
        height > static_cast<std::size_t>(limits.maxHeight) || width * height > limits.maxPixels) {
        result.error = "Picture of " + std::to_string(width) + "x" + std::to_string(height) + " exceeds the limits";
        png_image_free(&image);
        return result;
    }
    image.format = PNG_FORMAT_RGBA;
    // Four bytes per pixel, so 2048x2048 takes 16777216 bytes.
    std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(image));
    // A row stride of 0 means tightly packed rows, top row first.
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
        result.error = std::string("Broken picture: ") + image.message;
        png_image_free(&image);
        return result;
    }
    result.image.width = static_cast<int>(width);
    result.image.height = static_cast<int>(height);
    result.image.rgba = std::move(pixels);
    return result;
}

}  // namespace hs::mobile
