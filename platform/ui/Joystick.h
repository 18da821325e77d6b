#pragma once

#include "platform/core/Vector2.h"
#include "platform/engine/Behaviour.h"

namespace hs::ui {

// An on-screen stick. The device side (the touch layer, a test, a scripted
// player) sets where the thumb is; the game reads both axes in [-1, 1].
class Joystick : public engine::Behaviour {
public:
    float Horizontal() const { return value_.x; }
    float Vertical() const { return value_.y; }
    Vector2 Direction() const { return value_; }
    // Each axis clamped to [-1, 1]; a value that is not a number reads as 0.
    void SetValue(Vector2 value);
    void Release() { value_ = Vector2{}; }

private:
    Vector2 value_;
};

}  // namespace hs::ui
