#pragma once

namespace hs {

namespace engine {
class GameObject;
}
class SettingsPanel;

// The settings panel on `parent`: the look-sensitivity slider with its
// percentage, the sounds, music and haptics switches and the home button.
// The main menu's shows main-menu-only buttons instead of home (the caller
// adds them to disableButtons); the room's shows home.
struct SettingsPanelScene {
    static SettingsPanel* Build(engine::GameObject& parent, bool isMainMenuPanel);
};

}  // namespace hs
