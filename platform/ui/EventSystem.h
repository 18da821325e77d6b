#pragma once

#include "platform/engine/Behaviour.h"

namespace hs::ui {

// The scene's pointer dispatcher as game code asks it: is a pointer over
// the user interface? The headless UI's pointers are VirtualPointers; one
// is over the interface while it hovers an object the pointer can reach.
class EventSystem : public engine::Behaviour {
public:
    // The first enabled one in the current World's loaded scenes, or null.
    static EventSystem* current();
    // -1 the mouse, 0.. a finger id.
    bool IsPointerOverGameObject(int pointerId = -1) const;
};

}  // namespace hs::ui
