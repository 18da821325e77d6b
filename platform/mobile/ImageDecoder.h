#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace hs::mobile {

// A decoded picture: 8-bit RGBA rows, top row first.
struct DecodedImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;

    bool empty() const { return width == 0 || height == 0; }
};

// Pictures come from addresses in the remote configuration: their header is
// checked against these bounds before any pixel is decoded.
struct ImageLimits {
    int maxWidth = 2048;
    int maxHeight = 2048;
    std::size_t maxPixels = 2048u * 2048u;
};

struct ImageDecodeResult {
    DecodedImage image;
    std::string error;  // empty exactly on success

    bool ok() const { return error.empty(); }
};

// Decodes a PNG file held in memory. Anything else, a broken file or one
// beyond the limits gives an error and no picture.
ImageDecodeResult DecodeImage(std::string_view bytes, const ImageLimits& limits = {});

}  // namespace hs::mobile
