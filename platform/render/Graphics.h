#pragma once

#include "platform/render/RenderTexture.h"
#include "platform/render/Texture.h"

namespace hs::render {

class Graphics {
public:
    // Draws the whole source over the whole target: texel for texel when
    // the sizes match, else sampled at the target's texel centres with the
    // source's filter and wrap modes. Formats convert (floats clamp into a
    // byte target).
    static void Blit(const Texture& source, RenderTexture& dest);
    // The whole image, unchanged; sizes must match (ArgumentException).
    static void CopyTexture(const Texture& source, Texture& dest);
};

}  // namespace hs::render
