#pragma once

namespace hs {

// The room scene's gameplay panel: the reticle, both roles' button sets
// with their movement groups and the shoot button, the paint, pose and
// settings panels, and the two drag panels, under one canvas.
struct GameplayPanelScene {
    static void Build();
};

}  // namespace hs
