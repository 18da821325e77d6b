#pragma once

#include "platform/core/Color.h"
#include "platform/engine/SceneEvent.h"
#include "platform/ui/Selectable.h"

namespace hs::ui {

// A colour chooser: the colour it shows, set by code or by the player, and
// an event on every real change.
class ColorPalette : public Selectable {
public:
    engine::SceneEvent<Color> onColorChanged;

    const Color& color() const { return color_; }
    // Raises onColorChanged when the colour differs; a colour with a
    // component that is not a number is ignored.
    void SetColor(Color color);
    void SetColorWithoutNotify(Color color);
    // What a player's touch on the palette does: only while it can be used.
    void Choose(Color color);

private:
    Color color_ = Color::white;
};

}  // namespace hs::ui
