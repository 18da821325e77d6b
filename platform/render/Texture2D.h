#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/Exception.h"
#include "platform/render/Texture.h"

namespace hs::render {

class RenderTexture;

// A texture the CPU may read and write when isReadable (an imported
// texture without read access is not): every read or write of texels
// through this interface then throws TextureNotReadableException. Blits
// and copies work either way.
class Texture2D final : public Texture {
public:
    Texture2D(int width, int height, TextureFormat format = TextureFormat::RGBA32) : Texture(width, height, format) {}
    static std::shared_ptr<Texture2D> Create(int width, int height, TextureFormat format = TextureFormat::RGBA32) {
        return std::make_shared<Texture2D>(width, height, format);
    }

    bool isReadable() const { return readable_; }
    void SetReadable(bool readable) { readable_ = readable; }

    Color GetPixel(int x, int y) const;
    Color GetPixelBilinear(float u, float v) const;
    void SetPixel(int x, int y, Color c);
    void SetPixels(const std::vector<Color>& colors);  // row by row from the bottom
    std::vector<Color32> GetPixels32() const;
    std::vector<std::uint8_t> GetRawTextureData() const;
    void Fill(Color c);
    void Apply() {}  // uploads are immediate here

    // Reads the rectangle (x, y, width, height) of the active render target
    // into this texture at (destX, destY). No active target, or a rectangle
    // outside either image, throws.
    void ReadPixels(int x, int y, int width, int height, int destX, int destY);

private:
    void CheckReadable() const;

    bool readable_ = true;
};

class TextureNotReadableException : public InvalidOperationException {
public:
    explicit TextureNotReadableException(const std::string& name);
    std::string TypeName() const override { return "TextureNotReadableException"; }
};

}  // namespace hs::render
