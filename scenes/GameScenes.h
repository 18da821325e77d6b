#pragma once

#include <string_view>

#include "platform/engine/Scene.h"
#include "platform/engine/World.h"

namespace hs {

// The game's scenes, built by code where an editor would have saved them.
class GameScenes {
public:
    static constexpr std::string_view MainMenu = "MainMenu";
    static constexpr std::string_view Lobby = "Lobby";
    static constexpr std::string_view Refresh = "Refresh";
    static constexpr int MainMenuBuildIndex = 0;
    static constexpr int LobbyBuildIndex = 1;
    static constexpr int RefreshBuildIndex = 2;
    // Places for the players' characters in the lobby.
    static constexpr int LobbySpawnPointCount = 16;
    static constexpr float LobbySpawnRadius = 6;
    // The match's phase timers as the room configures them, in seconds.
    static constexpr float SelectingHuntersSeconds = 5;
    static constexpr float HuntersAreCommingSeconds = 10;
    static constexpr float GameplaySearchSeconds = 120;
    static constexpr float RevealOtherHidersSeconds = 5;

    // Registers every scene with `world`.
    static void Register(engine::World& world);

    // The room flow with its loading overlay, the services kept for the
    // whole run, and the menu itself under its splash screen.
    static void BuildMainMenu(engine::Scene& scene);
    // The room every session loads: where the players stand.
    static void BuildLobby(engine::Scene& scene);
    // The room's match objects: its state, timers, result, board, maps,
    // hunter zone and the mover, wired into the match's phase chain.
    static void BuildMatch(engine::Scene& scene);
    // The short scene between an account's deletion and a fresh main menu.
    static void BuildRefresh(engine::Scene& scene);
};

}  // namespace hs
