#pragma once

#include <string>

#include "platform/ui/Graphic.h"

namespace hs::ui {

// A sprite drawn in its rectangle. Sprites are named, not loaded: the
// headless UI only needs to know which one is shown and how much of it.
class Image : public Graphic {
public:
    enum class Type { Simple, Sliced, Tiled, Filled };

    const std::string& sprite() const { return sprite_; }
    void SetSprite(std::string spriteName) { sprite_ = std::move(spriteName); }
    Type type() const { return type_; }
    void SetType(Type type) { type_ = type; }
    // The shown part of a filled image, clamped to 0..1.
    float fillAmount() const { return fillAmount_; }
    void SetFillAmount(float amount);

private:
    std::string sprite_;
    Type type_ = Type::Simple;
    float fillAmount_ = 1.0f;
};

}  // namespace hs::ui
