#pragma once

#include <memory>

#include "platform/render/Texture.h"

namespace hs::render {

// A render target. The CPU reads it only by making it active and calling
// Texture2D::ReadPixels, as on a device. The active target and the pool of
// temporary targets belong to the current World.
class RenderTexture final : public Texture {
public:
    RenderTexture(int width, int height, int depthBits = 0, TextureFormat format = TextureFormat::RGBA32)
        : Texture(width, height, format), depth_(depthBits) {}
    static std::shared_ptr<RenderTexture> Create(int width, int height, int depthBits = 0,
                                                 TextureFormat format = TextureFormat::RGBA32) {
        return std::make_shared<RenderTexture>(width, height, depthBits, format);
    }

    int depth() const { return depth_; }

    // Null when none is active (the screen).
    static RenderTexture* active();
    static void SetActive(RenderTexture* target);

    // A target from the World's pool (a released one of the same size,
    // depth and format when there is one, cleared to zero), and back.
    static std::shared_ptr<RenderTexture> GetTemporary(int width, int height, int depthBits = 0,
                                                       TextureFormat format = TextureFormat::RGBA32);
    static void ReleaseTemporary(const std::shared_ptr<RenderTexture>& target);
    // Targets handed out and not yet released, for tests that look for leaks.
    static int TemporaryCountInUse();

private:
    int depth_ = 0;
};

}  // namespace hs::render
