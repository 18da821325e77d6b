#pragma once

#include "platform/core/Rect.h"
#include "platform/engine/Input.h"

namespace hs::ui {

// The current World's screen, as its device side reports it: size in
// pixels, the safe area (the part clear of notches and rounded corners, in
// pixels from the lower-left corner) and the orientation.
class Screen {
public:
    static int width();
    static int height();
    static Rect safeArea();
    static engine::ScreenOrientation orientation();
};

}  // namespace hs::ui
