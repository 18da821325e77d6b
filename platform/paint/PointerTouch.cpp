/*
 * Filters the current World's touches down to fingers still on the screen, keeping the input's
 * order and building a new list at each call.
 */
#include "platform/paint/PointerTouch.h"

#include "platform/engine/World.h"

namespace hs::paint {

std::vector<PointerTouch::HeldTouch> PointerTouch::HeldTouches() const {
    std::vector<HeldTouch> held;
    if (!enabled()) return held;
    for (const engine::Touch& t : engine::World::Current().input().touches()) {
        if (t.phase == engine::TouchPhase::Ended || t.phase == engine::TouchPhase::Canceled) continue;
        held.push_back({t.fingerId, t.position});
    }
    return held;
}

}  // namespace hs::paint
