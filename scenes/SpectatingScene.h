#pragma once

#include "platform/engine/GameObject.h"

namespace hs {

namespace ui {
class Button;
}

// The room's spectating: the panel with the watched player's name and its
// buttons, the spectating camera, and the late-join spectator's template.
struct SpectatingScene {
    // Above every player rig's cameras, so that it has the view once on.
    static constexpr int SpectatingPriority = 20;

    // The panel, the room's spectating camera and the manager.
    // `spectateButton`, when given, starts an alive hider's watching.
    static void Build(ui::Button* spectateButton = nullptr);
    // The late-join spectator object: its world camera, spectating camera
    // and see-through manager.
    static void BuildLateJoinSpectator(engine::GameObject& root);
    // An orbiting spectating camera under `parent`, with its controller.
    static engine::GameObject* BuildSpectatingCamera(engine::GameObject& parent);
};

}  // namespace hs
