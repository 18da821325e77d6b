/*
 * Stores the stick's position with each axis limited on its own, so a diagonal can reach (1, 1).
 */
#include "platform/ui/Joystick.h"

#include <algorithm>
#include <cmath>

namespace hs::ui {

void Joystick::SetValue(Vector2 value) {
    auto axis = [](float v) { return std::isnan(v) ? 0.0f : std::clamp(v, -1.0f, 1.0f); };
    value_ = Vector2{axis(value.x), axis(value.y)};
}

}  // namespace hs::ui
