#pragma once

// Enumerations shared across the game's subsystems. They live at the bottom of
// the game so that lower folders (text, rooms) can name match and player
// states without including the classes that own them.

#include <cstdint>
#include <string>

namespace hs {

// Match and room-listing state; the number is the "GameState" session property.
enum class GameState : std::int32_t {
    Lobby = 0,
    GameInProgress = 1,
    GameEnded = 2,
};

// Basic: a caught hider becomes a spectator. Infection: it becomes a hunter.
enum class GameplayMode : std::int32_t {
    Basic = 0,
    Infection = 1,
};

enum class GameplayRoundResult : std::int32_t {
    None = 0,
    HuntersWin = 1,
    HidersWin = 2,
};

// A player's role. The player object aliases it as PlayerSpawner::PlayerEnsemble.
enum class PlayerEnsemble : std::int32_t {
    Hider = 0,
    Hunter = 1,
};

// The player object aliases it as PlayerSpawner::PlayerLifeState.
enum class PlayerLifeState : std::int32_t {
    Alive = 0,
    Spectator = 1,
};

// How the local player steers: keyboard axes and keys, or the on-screen
// stick and buttons. The input manager aliases it as InputManager::InputMode;
// the room flow carries it as a setting.
enum class InputMode : std::int32_t {
    PC = 0,
    Mobile = 1,
};

// Names for formatting and logs; a value outside the enumeration gives "",
// which formatting prints as the number.
std::string ToString(GameState value);
std::string ToString(GameplayMode value);
std::string ToString(GameplayRoundResult value);
std::string ToString(PlayerEnsemble value);
std::string ToString(PlayerLifeState value);
std::string ToString(InputMode value);

}  // namespace hs
