#pragma once

#include <string>

#include "platform/core/Vector2.h"

namespace hs::camera {

// One axis of a camera rig: its value, the value it recentres to, and the
// range the value keeps to. A wrapping axis (a horizontal orbit, a pan)
// comes back in at the other end of its range; the others are clamped.
struct InputAxis {
    float Value = 0;
    float Center = 0;
    Vector2 Range{-180, 180};
    bool Wrap = false;

    // The value kept inside the range (wrapped or clamped).
    float ClampValue(float value) const;
    void Recenter() { Value = Center; }
};

}  // namespace hs::camera
