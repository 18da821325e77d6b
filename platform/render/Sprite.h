/*
 * Gives a name to a texture that several sprites may share.
 */
#pragma once

#include <memory>
#include <string>

#include "platform/render/Texture2D.h"

namespace hs::render {

struct Sprite {
    std::string name;
    std::shared_ptr<Texture2D> texture;
};

}  // namespace hs::render
