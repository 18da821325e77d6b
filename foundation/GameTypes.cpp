/*
 * Turns the shared enumerations into their enumerator names, one overload per type, so the
 * argument's type picks the table. The switches have no default, which lets a compiler that warns
 * about unhandled enumerators point here when one is added without a name.
 */
#include "foundation/GameTypes.h"

namespace hs {

std::string ToString(GameState value) {
    switch (value) {
        case GameState::Lobby: return "Lobby";
        case GameState::GameInProgress: return "GameInProgress";
        case GameState::GameEnded: return "GameEnded";
    }
    // Reached when the number has no enumerator, as with static_cast<GameState>(7); the other
    // overloads end the same way.
    return {};
}

std::string ToString(GameplayMode value) {
    switch (value) {
        case GameplayMode::Basic: return "Basic";
        case GameplayMode::Infection: return "Infection";
    }
    return {};
}

std::string ToString(GameplayRoundResult value) {
    switch (value) {
        case GameplayRoundResult::None: return "None";
        case GameplayRoundResult::HuntersWin: return "HuntersWin";
        case GameplayRoundResult::HidersWin: return "HidersWin";
    }
    return {};
}

std::string ToString(PlayerEnsemble value) {
    switch (value) {
        case PlayerEnsemble::Hider: return "Hider";
        case PlayerEnsemble::Hunter: return "Hunter";
    }
    return {};
}

std::string ToString(PlayerLifeState value) {
    switch (value) {
        case PlayerLifeState::Alive: return "Alive";
        case PlayerLifeState::Spectator: return "Spectator";
    }
    return {};
}

std::string ToString(InputMode value) {
    switch (value) {
        case InputMode::PC: return "PC";
        case InputMode::Mobile: return "Mobile";
    }
    return {};
}

}  // namespace hs
