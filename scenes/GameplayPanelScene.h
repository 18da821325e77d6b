#pragma once

namespace hs {

namespace ui {
class Button;
}

// The room scene's gameplay panel: the reticle, both roles' button sets
// with their movement groups and the shoot button, the paint, pose and
// settings panels, and the two drag panels, under one canvas.
struct GameplayPanelScene {
    static constexpr const char* SpectateButtonName = "Btn_Spectate";

    // Returns the hider's spectate button, which the spectating scene binds.
    static ui::Button* Build();
};

}  // namespace hs
