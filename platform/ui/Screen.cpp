/*
 * Forwards each query to the current World's input at the time of the call, so nothing here needs
 * refreshing after a change.
 */
#include "platform/ui/Screen.h"

#include "platform/engine/World.h"

namespace hs::ui {

int Screen::width() { return engine::World::Current().input().screenWidth(); }
int Screen::height() { return engine::World::Current().input().screenHeight(); }
Rect Screen::safeArea() { return engine::World::Current().input().safeArea(); }
engine::ScreenOrientation Screen::orientation() { return engine::World::Current().input().orientation(); }

}  // namespace hs::ui
