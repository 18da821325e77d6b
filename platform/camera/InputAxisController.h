#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Behaviour.h"

namespace hs::camera {

// The device's look input for a camera rig, one named controller per axis
// ("Look X (Pan)", "Look Orbit Y", ...). Headless, nothing feeds the axes;
// what the game reads and sets is which controllers are on.
class InputAxisController : public engine::Behaviour {
public:
    struct Controller {
        std::string Name;
        bool Enabled = true;
    };
    std::vector<Controller> Controllers;

    void AddController(std::string name, bool enabled = true);
    // False when no controller has that name.
    bool SetControllerEnabled(std::string_view name, bool enabled);
    bool IsControllerEnabled(std::string_view name) const;
};

}  // namespace hs::camera
