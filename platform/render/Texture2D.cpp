/*
 * Gives the CPU access to a texture's texels, with CheckReadable as the first step of each such
 * method, before arguments are checked or texels touched. The work itself is passed on to the
 * image in the base class. ReadPixels takes its source from RenderTexture::active(), so a target
 * must be made active before the call.
 */
#include "platform/render/Texture2D.h"

#include "platform/render/RenderTexture.h"

namespace hs::render {

TextureNotReadableException::TextureNotReadableException(const std::string& name)
    : InvalidOperationException("Texture '" + name + "' is not readable.") {}

void Texture2D::CheckReadable() const {
    if (!readable_) throw TextureNotReadableException(name);
}

Color Texture2D::GetPixel(int x, int y) const {
    CheckReadable();
    // Reads pass the wrap modes along with the coordinates; SetPixel hands its coordinates on
    // without them.
    return image().Fetch(x, y, wrapModeU, wrapModeV);
}

Color Texture2D::GetPixelBilinear(float u, float v) const {
    CheckReadable();
    return image().SampleBilinear(u, v, wrapModeU, wrapModeV);
}

void Texture2D::SetPixel(int x, int y, Color c) {
    CheckReadable();
    image().Set(x, y, c);
}

void Texture2D::SetPixels(const std::vector<Color>& colors) {
    CheckReadable();
    // Checked before the first write, so a wrong size leaves the texture as it was. The factors
    // are widened first so that the product is not computed in int.
    if (colors.size() != static_cast<std::size_t>(width()) * static_cast<std::size_t>(height())) {
        throw ArgumentException("The array holds " + std::to_string(colors.size()) + " colours, not one per texel.",
                                "colors");
    }
    for (int y = 0; y < height(); ++y) {
        // With a width of 4, texel (1, 2) takes colors[2 * 4 + 1], which is colors[9].
        for (int x = 0; x < width(); ++x) image().Set(x, y, colors[static_cast<std::size_t>(y * width() + x)]);
    }
}

std::vector<Color32> Texture2D::GetPixels32() const {
    CheckReadable();
    std::vector<Color32> out;
    out.reserve(static_cast<std::size_t>(width()) * static_cast<std::size_t>(height()));
    for (int y = 0; y < height(); ++y) {
        // The same row order as SetPixels, so index y * width + x finds a texel in either array.
        for (int x = 0; x < width(); ++x) out.push_back(image().Get32(x, y));
    }
    return out;
}

std::vector<std::uint8_t> Texture2D::GetRawTextureData() const {
    CheckReadable();
    return image().Bytes();
}

void Texture2D::Fill(Color c) {
    CheckReadable();
    image().Fill(c);
}

void Texture2D::ReadPixels(int x, int y, int w, int h, int destX, int destY) {
    CheckReadable();
    RenderTexture* source = RenderTexture::active();
    if (!source) throw InvalidOperationException("ReadPixels needs an active render target.");
    const Image& from = source->image();
    // Both rectangles are checked before any texel is copied, so a throw leaves this texture
    // unchanged. A rectangle may touch the edge: x = 6 with w = 2 fits a width of 8. An empty one
    // passes and copies nothing.
    if (w < 0 || h < 0 || x < 0 || y < 0 || x + w > from.width() || y + h > from.height()) {
        throw ArgumentOutOfRangeException("rect");
    }
    if (destX < 0 || destY < 0 || destX + w > width() || destY + h > height()) {
        throw ArgumentOutOfRangeException("destX");
    }
    for (int j = 0; j < h; ++j) {
        for (int i = 0; i < w; ++i) image().Set(destX + i, destY + j, from.Get(x + i, y + j));
    }
}

}  // namespace hs::render
