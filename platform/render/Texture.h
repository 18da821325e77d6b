#pragma once

#include <string>

#include "platform/render/Image.h"

namespace hs::render {

// What 2D textures and render targets share: a size, a format, a wrap mode
// per axis, a filter and their texels. Textures are held by shared_ptr.
class Texture {
public:
    virtual ~Texture() = default;
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    std::string name;
    TextureWrapMode wrapModeU = TextureWrapMode::Repeat;
    TextureWrapMode wrapModeV = TextureWrapMode::Repeat;
    FilterMode filterMode = FilterMode::Bilinear;

    int width() const { return image_.width(); }
    int height() const { return image_.height(); }
    TextureFormat format() const { return image_.format(); }
    void SetWrapMode(TextureWrapMode mode) { wrapModeU = wrapModeV = mode; }

    // The device side: blits, copies and the painter work here whether or
    // not the CPU may read the texture.
    const Image& image() const { return image_; }
    Image& image() { return image_; }

protected:
    Texture(int width, int height, TextureFormat format) : image_(width, height, format) {}

private:
    Image image_;
};

}  // namespace hs::render
