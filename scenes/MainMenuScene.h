#pragma once

#include <string_view>

namespace hs {

namespace engine {
class GameObject;
}
class MainMenuManager;

// The main menu's canvas: the menu and user-name behaviours, the terms,
// welcome, edit, main and settings panels with their buttons, a root for
// each room panel, and the splash screen over all of it.
struct MainMenuScene {
    // Panel roots, found by name under the menu.
    static constexpr std::string_view MenuName = "MainMenu";
    static constexpr std::string_view MainPanelName = "MainPanel";
    static constexpr std::string_view CreateRoomPanelName = "CreateRoomPanel";
    static constexpr std::string_view JoinRoomPanelName = "JoinRoomPanel";
    static constexpr std::string_view SettingsPanelName = "SettingsPanel";
    static constexpr std::string_view TermsPanelName = "TermsPanel";
    static constexpr std::string_view WelcomePanelName = "WelcomePanel";
    static constexpr std::string_view EditPanelName = "EditPanel";
    static constexpr std::string_view SplashName = "SplashScreen";

    // What the menu's builder made, for the builders of the room panels.
    struct Panels {
        MainMenuManager* menu = nullptr;
        engine::GameObject* main = nullptr;
        engine::GameObject* createRoom = nullptr;
        engine::GameObject* joinRoom = nullptr;
        engine::GameObject* settings = nullptr;
    };

    static Panels Build();
    // The panel root named so under the current World's menu (nullptr
    // when there is no menu or no such panel).
    static engine::GameObject* FindPanel(std::string_view name);
};

}  // namespace hs
