#pragma once

namespace hs::camera {
class Camera;
}

namespace hs {

// The camera the player looks through: the local player's rig's camera,
// else the first enabled camera in the loaded scenes; null when none.
struct MainCamera {
    static camera::Camera* Find();
};

}  // namespace hs
