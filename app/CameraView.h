#pragma once

#include <optional>
#include <string>

#include "player/LocalCameraAim.h"

namespace hs {

// What one phone's camera shows, for the headless room: it turns the local
// camera rig the way the phone's player looks, says through which camera
// the phone looks and whose names are on its screen, and finds what is
// wrong with that picture. Each runs in the phone's World.
struct CameraView {
    // The rig's axes follow the look: the orbit for a hider, pan and tilt
    // for a hunter.
    static void Follow(const LocalCameraAim& look);
    static std::string Describe();
    // Why the view is wrong (no local rig, another player's camera live, a
    // name shown that this player may not see), or nothing.
    static std::optional<std::string> Problem();
};

}  // namespace hs
