/*
 * Copies pixels between textures on the CPU. Blit accepts any two sizes and resamples when they
 * differ, while CopyTexture insists on equal sizes; both hand equal-sized images to CopyImage.
 */
#include "platform/render/Graphics.h"

#include <string>

#include "platform/core/Exception.h"

namespace hs::render {

namespace {
// Both images must have the same size, as the loop runs over the source's extent. Equal formats
// are copied whole; otherwise each pixel goes through Get and Set to be converted.
void CopyImage(const Image& from, Image& to) {
    if (from.format() == to.format()) {
        to = from;
        return;
    }
    for (int y = 0; y < from.height(); ++y) {
        for (int x = 0; x < from.width(); ++x) to.Set(x, y, from.Get(x, y));
    }
}
}  // namespace

void Graphics::Blit(const Texture& source, RenderTexture& dest) {
    const Image& from = source.image();
    Image& to = dest.image();
    // With equal sizes the source's filter and wrap modes play no part.
    if (from.width() == to.width() && from.height() == to.height()) {
        CopyImage(from, to);
        return;
    }
    for (int y = 0; y < to.height(); ++y) {
        // Samples at pixel centres: a height of 4 gives 0.125, 0.375, 0.625 and 0.875.
        float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(to.height());
        for (int x = 0; x < to.width(); ++x) {
            float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(to.width());
            Color c = source.filterMode == FilterMode::Point
                          ? from.SamplePoint(u, v, source.wrapModeU, source.wrapModeV)
                          : from.SampleBilinear(u, v, source.wrapModeU, source.wrapModeV);
            to.Set(x, y, c);
        }
    }
}

void Graphics::CopyTexture(const Texture& source, Texture& dest) {
    // Checked before anything is written, so a throw leaves dest unchanged.
    if (source.width() != dest.width() || source.height() != dest.height()) {
        throw ArgumentException("CopyTexture needs images of one size (" + std::to_string(source.width()) + "x" +
                                    std::to_string(source.height()) + " to " + std::to_string(dest.width()) + "x" +
                                    std::to_string(dest.height()) + ").",
                                "dest");
    }
    CopyImage(source.image(), dest.image());
}

}  // namespace hs::render
