#pragma once

#include "platform/core/Color.h"
#include "platform/engine/Behaviour.h"

namespace hs::ui {

// Something drawn by the UI: a colour (its alpha is combined with the
// canvas groups above) and whether the pointer can land on it.
class Graphic : public engine::Behaviour {
public:
    const Color& color() const { return color_; }
    void SetColor(const Color& color) { color_ = color; }
    bool raycastTarget() const { return raycastTarget_; }
    void SetRaycastTarget(bool target) { raycastTarget_ = target; }

    // Drawn at all: enabled on an active object, with some alpha left.
    bool IsVisible() const;

protected:
    Graphic() = default;

private:
    Color color_ = Color::white;
    bool raycastTarget_ = true;
};

}  // namespace hs::ui
