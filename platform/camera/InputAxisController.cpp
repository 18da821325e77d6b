/*
 * Keeps a list of named switches, searched in order by exact name; an unknown name reads as off.
 */
#include "platform/camera/InputAxisController.h"

namespace hs::camera {

void InputAxisController::AddController(std::string name, bool enabled) {
    // A name already present is only switched, so adding it again makes no duplicate.
    if (!SetControllerEnabled(name, enabled)) Controllers.push_back({std::move(name), enabled});
}

bool InputAxisController::SetControllerEnabled(std::string_view name, bool enabled) {
    bool found = false;
    // The loop runs on after a match, so entries sharing a name in the public list change
    // together.
    for (Controller& c : Controllers)
        if (c.Name == name) {
            c.Enabled = enabled;
            found = true;
        }
    return found;
}

bool InputAxisController::IsControllerEnabled(std::string_view name) const {
    for (const Controller& c : Controllers)
        if (c.Name == name) return c.Enabled;
    return false;
}

}  // namespace hs::camera
