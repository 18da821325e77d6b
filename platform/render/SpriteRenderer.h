/*
 * Adds a shared sprite, null until set, and a colour to what Renderer keeps.
 */
#pragma once

#include <memory>

#include "platform/core/Color.h"
#include "platform/render/Renderer.h"
#include "platform/render/Sprite.h"

namespace hs::render {

class SpriteRenderer final : public Renderer {
public:
    std::shared_ptr<Sprite> sprite;
    Color color = Color::white;
};

}  // namespace hs::render
