#pragma once

#include "foundation/Singleton.h"

namespace hs {

// Starts loads of the scenes gameplay returns to when no room flow does it.
// Each load replaces the loaded scenes on a later frame and is not awaited.
class SceneLoader : public SingletonPersistent<SceneLoader> {
public:
    static constexpr const char* MAIN_MENU = "MainMenu";
    static constexpr const char* LOBBY = "Lobby";  // the room scene itself loads by build index
    static constexpr const char* PLAYGROUND = "Playground";

    void LoadMainMenu();
    void LoadPlayground();
};

}  // namespace hs
