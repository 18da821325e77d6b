#pragma once

#include "platform/core/Vector2.h"
#include "platform/engine/Behaviour.h"

namespace hs::paint {

// The mouse as a painting pointer: held while painting is on and its
// button is down.
class PointerMouse : public engine::Behaviour {
public:
    bool painting = true;
    int button = 0;

    bool PaintingHeld() const;
    Vector2 Position() const;
};

}  // namespace hs::paint
