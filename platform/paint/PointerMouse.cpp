/*
 * Reads the current World's input at each call; Position answers even when the button is up or the
 * component disabled.
 */
#include "platform/paint/PointerMouse.h"

#include "platform/engine/World.h"

namespace hs::paint {

bool PointerMouse::PaintingHeld() const {
    return painting && enabled() && engine::World::Current().input().GetMouseButton(button);
}

Vector2 PointerMouse::Position() const { return engine::World::Current().input().mousePosition(); }

}  // namespace hs::paint
