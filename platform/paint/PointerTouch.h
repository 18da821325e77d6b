#pragma once

#include <vector>

#include "platform/core/Vector2.h"
#include "platform/engine/Behaviour.h"

namespace hs::paint {

// Fingers as painting pointers, while this component is enabled.
class PointerTouch : public engine::Behaviour {
public:
    struct HeldTouch {
        int fingerId = 0;
        Vector2 screenPosition;
    };
    // Fingers that are down this frame (not ended or cancelled), in the
    // order they went down; none while disabled.
    std::vector<HeldTouch> HeldTouches() const;
    bool AnyHeld() const { return !HeldTouches().empty(); }
};

}  // namespace hs::paint
